/*
 * Tracks which planned download parts the station acknowledged and, when a part fails, builds a
 * detail saying what was written, what went out unconfirmed and what was not written. Send runs
 * one request without a reply wanted, with link loss ridden out, and appends the part to m_written
 * only on an acknowledgment, so m_written stays in send order. PartWayDetail builds the detail per
 * language on demand from m_planned and m_written, and the detail is left out when at most one
 * part was planned. DownloadPartsText names parts, merging consecutive name entries into user-code
 * runs.
 */
#include "ops/DownloadLedger.h"

#include <algorithm>
#include <exception>

#include "lang/LanguageTexts.h"
#include "ops/LinkLoss.h"
#include "ops/OpExchange.h"
#include "ops/OpFailure.h"

namespace {

QString PartName(const DownloadPart& part, LangSource texts) {
    switch (part.kind) {
        case DownloadPart::kParameters:
            return texts("APP_PartParameters");
        case DownloadPart::kProjectName:
            return texts("APP_PartProjectName");
        case DownloadPart::kDeviceName:
            return texts("APP_PartDeviceName");
        case DownloadPart::kButtonMap:
            return texts("APP_PartButtonMap");
        case DownloadPart::kNameListClear:
            return texts("APP_PartNameListClear");
        case DownloadPart::kNameEntry:
            break;
    }
    return FormatLangNumber(texts("APP_PartNameEntry"), part.userCode);
}

// User codes as runs: 2,3,4,7 -> "2-4,7".
QString CodeRuns(const std::vector<int>& codes) {
    QStringList runs;
    // Another trace: 5,6,9,10,11 gives "5-6,9-11"; only neighbours that rise by one are joined, so
    // 4,3 stays "4,3".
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

QString DownloadPartsText(const std::vector<DownloadPart>& parts, LangSource texts) {
    QStringList items;
    for (size_t i = 0; i < parts.size();) {
        if (parts[i].kind != DownloadPart::kNameEntry) {
            items << PartName(parts[i++], texts);
            continue;
        }
        std::vector<int> codes;
        for (; i < parts.size() && parts[i].kind == DownloadPart::kNameEntry; ++i)
            codes.push_back(parts[i].userCode);
        // A lone entry keeps its singular name, while entries 3 and 4 become one
        // APP_PartNameEntries item with "3-4".
        items << (codes.size() == 1
                      ? PartName(DownloadPart{DownloadPart::kNameEntry, codes[0]}, texts)
                      : FormatLangText(texts("APP_PartNameEntries"), CodeRuns(codes)));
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
        // With one planned part or none, there is nothing part-way to report, so the failure
        // carries no detail.
        if (m_planned.size() <= 1)
            throw LinkLost();
        throw LinkLost(PartWayDetails(part));
    } catch (const OpFailure&) {
        // Caught ahead of the std::exception branch, so an OpFailure passes through unchanged.
        throw;
    } catch (const std::exception& e) {
        // The frame could not be built (a value it cannot carry): nothing of this part went
        // out, and the failure still says what the station holds.
        const QString reason = QString::fromUtf8(e.what());
        const FailureDetail why = FailureDetail::Of([&](LangSource texts) {
            return QStringLiteral(" (%1: %2)").arg(PartName(part, texts), reason);
        });
        throw OpFailure(QStringLiteral("APP_DownloadFail"),
                        m_planned.size() <= 1 ? why : why + PartWayDetails(part, false));
    }
    if (acknowledged) {
        m_written.push_back(part);
        return;
    }
    if (m_planned.size() <= 1)
        throw OpFailure(QStringLiteral("APP_DownloadFail"));
    // The frame went out but was not acknowledged, so this part is named as not confirmed.
    throw OpFailure(QStringLiteral("APP_DownloadFail"), PartWayDetails(part));
}

FailureDetail DownloadLedger::PartWayDetails(DownloadPart failed, bool sent) const {
    return FailureDetail::Of([&](LangSource texts) { return PartWayDetail(failed, sent, texts); });
}

QString DownloadLedger::PartWayDetail(DownloadPart failed, bool sent, LangSource texts) const {
    std::vector<DownloadPart> notWritten;
    for (const DownloadPart& part : m_planned) {
        // When the failed part went out, it is reported as not confirmed, so it is kept out of the
        // not-written list.
        if ((!sent || !(part == failed)) && !Contains(m_written, part))
            notWritten.push_back(part);
    }
    const auto sentence = [texts](const char* key, const QString& parts) {
        return QLatin1Char(' ') + FormatLangText(texts(key), parts);
    };
    QString text =
        sentence("APP_PartWayWritten", m_written.empty() ? texts("APP_PartWayNothing")
                                                         : DownloadPartsText(m_written, texts));
    if (sent)
        text += sentence("APP_PartWayNotConfirmed", DownloadPartsText({failed}, texts));
    if (!notWritten.empty())
        text += sentence("APP_PartWayNotWritten", DownloadPartsText(notWritten, texts));

    const bool entriesMissing =
        std::any_of(notWritten.begin(), notWritten.end(),
                    [](const DownloadPart& p) { return p.kind == DownloadPart::kNameEntry; }) ||
        (sent && failed.kind == DownloadPart::kNameEntry);
    const DownloadPart clear{DownloadPart::kNameListClear};
    // Example: the plan holds parameters, name list clear, and entries 1 and 2; the clear was
    // written and entry 1 went unacknowledged, so the text adds that the name list was cleared.
    // Had the clear itself gone unconfirmed, the text would say the list may have been cleared.
    if (Contains(m_written, clear) && entriesMissing)
        text += QLatin1Char(' ') + texts("APP_PartWayNameListCleared");
    else if (sent && failed == clear)
        text += QLatin1Char(' ') + texts("APP_PartWayNameListMayBeCleared");
    return text;
}
