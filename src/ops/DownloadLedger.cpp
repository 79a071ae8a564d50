#include "DownloadLedger.h"

#include <algorithm>
#include <exception>

#include "LinkLoss.h"
#include "OpExchange.h"
#include "OpFailure.h"

namespace {

QString PartName(const DownloadPart& part) {
    switch (part.kind) {
        case DownloadPart::kParameters:
            return QStringLiteral("parameters");
        case DownloadPart::kProjectName:
            return QStringLiteral("project name");
        case DownloadPart::kDeviceName:
            return QStringLiteral("device name");
        case DownloadPart::kButtonMap:
            return QStringLiteral("button map");
        case DownloadPart::kNameListClear:
            return QStringLiteral("clearing of the name list");
        case DownloadPart::kNameEntry:
            break;
    }
    return QStringLiteral("name entry %1").arg(part.userCode);
}

// User codes as runs: 2,3,4,7 -> "2-4,7".
QString CodeRuns(const std::vector<int>& codes) {
    QStringList runs;
    for (size_t i = 0; i < codes.size();) {
        size_t j = i;
        while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1)
            ++j;
        runs << (j == i ? QString::number(codes[i])
                        : QStringLiteral("%1-%2").arg(codes[i]).arg(codes[j]));
        i = j + 1;
    }
    return runs.join(QLatin1Char(','));
}

bool Contains(const std::vector<DownloadPart>& parts, const DownloadPart& part) {
    return std::find(parts.begin(), parts.end(), part) != parts.end();
}

}  // namespace

QString DownloadPartsText(const std::vector<DownloadPart>& parts) {
    QStringList items;
    for (size_t i = 0; i < parts.size();) {
        if (parts[i].kind != DownloadPart::kNameEntry) {
            items << PartName(parts[i++]);
            continue;
        }
        std::vector<int> codes;
        for (; i < parts.size() && parts[i].kind == DownloadPart::kNameEntry; ++i)
            codes.push_back(parts[i].userCode);
        items << (codes.size() == 1 ? PartName(DownloadPart{DownloadPart::kNameEntry, codes[0]})
                                    : QStringLiteral("name entries ") + CodeRuns(codes));
    }
    return items.join(QStringLiteral(", "));
}

DownloadLedger::DownloadLedger(std::vector<DownloadPart> planned) : m_planned(std::move(planned)) {}

void DownloadLedger::Send(const CommandRunner& run, DeviceCommand& request, int timeOutMs,
                          DownloadPart part) {
    NoProgress quiet;
    bool acknowledged = false;
    try {
        acknowledged =
            ops_detail::Run(RidingOutLinkLoss(run, quiet), request, timeOutMs, false).succeeded;
    } catch (const LinkLost&) {
        throw LinkLost(m_planned.size() <= 1 ? QString() : PartWayDetail(part));
    } catch (const OpFailure&) {
        throw;
    } catch (const std::exception& e) {
        // The frame could not be built (a value it cannot carry): nothing of this part went
        // out, and the failure still says what the station holds.
        const QString why = QStringLiteral(" (%1: %2)").arg(PartName(part), e.what());
        throw OpFailure(QStringLiteral("APP_DownloadFail"),
                        m_planned.size() <= 1 ? why : why + PartWayDetail(part, false));
    }
    if (acknowledged) {
        m_written.push_back(part);
        return;
    }
    if (m_planned.size() <= 1)
        throw OpFailure(QStringLiteral("APP_DownloadFail"));
    throw OpFailure(QStringLiteral("APP_DownloadFail"), PartWayDetail(part));
}

QString DownloadLedger::PartWayDetail(DownloadPart failed, bool sent) const {
    std::vector<DownloadPart> notWritten;
    for (const DownloadPart& part : m_planned) {
        if ((!sent || !(part == failed)) && !Contains(m_written, part))
            notWritten.push_back(part);
    }
    QString text;
    text += QStringLiteral(" Written: ") +
            (m_written.empty() ? QStringLiteral("nothing") : DownloadPartsText(m_written)) +
            QLatin1Char('.');
    if (sent)
        text += QStringLiteral(" Not confirmed (the station may or may not have taken it): ") +
                DownloadPartsText({failed}) + QLatin1Char('.');
    if (!notWritten.empty())
        text += QStringLiteral(" Not written: ") + DownloadPartsText(notWritten) + QLatin1Char('.');

    const bool entriesMissing =
        std::any_of(notWritten.begin(), notWritten.end(),
                    [](const DownloadPart& p) { return p.kind == DownloadPart::kNameEntry; }) ||
        (sent && failed.kind == DownloadPart::kNameEntry);
    const DownloadPart clear{DownloadPart::kNameListClear};
    if (Contains(m_written, clear) && entriesMissing) {
        text += QStringLiteral(
            " The station's name list was cleared first: it holds only the name entries written.");
    } else if (sent && failed == clear) {
        text += QStringLiteral(" The station's name list may have been cleared.");
    }
    return text;
}
