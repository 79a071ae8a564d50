#include "ApplyChecks.h"

#include <algorithm>

#include "BusCodePage.h"
#include "DeviceRecord.h"
#include "DownloadOps.h"
#include "InfoCommands.h"
#include "LanguageTexts.h"
#include "RecordChecks.h"
#include "RecordCompare.h"

namespace {

constexpr int kUserCodes = 32;
constexpr int kStationTagBytes = 20;  // what the station keeps of a project or device name

bool HasControlCharacter(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// A text sent in `maxBytes` bytes of the bus code page: what is wrong with it beyond what
// MendRecordTexts mends.
void CheckBusText(QStringList& lines, const QString& where, const QString& text, int maxBytes) {
    if (HasControlCharacter(text))
        lines << QStringLiteral("%1: \"%2\" holds a control character").arg(where, text);
    const qsizetype bytes = UnicodeToAnsiStr(text).size();
    if (bytes > maxBytes) {
        lines << QStringLiteral("%1: \"%2\" is %3 bytes, the station keeps %4")
                     .arg(where, text)
                     .arg(bytes)
                     .arg(maxBytes);
    }
}

}  // namespace

QStringList ApplyTextProblems(const DeviceRecord& record) {
    // The texts a download sends, copied: MendRecordTexts says what it would change.
    DeviceRecord texts;
    texts.SetProjectName(record.ProjectName());
    texts.SetDeviceName(record.DeviceName());
    const EntriesByUserCode entries = NameEntriesByUserCode(record);
    for (int code = 1; code <= kUserCodes; ++code) {
        if (!entries[code] || !IsCompleteEntry(*entries[code]))
            continue;
        auto copy = std::make_unique<NameEntry>();
        copy->SetAddress(code);
        copy->SetRoomNo(entries[code]->RoomNo());
        copy->SetOwnerName(entries[code]->OwnerName());
        texts.AddNameListItem(std::move(copy));
    }

    QStringList lines;
    for (const TextMend& mend : MendRecordTexts(texts))
        lines << QStringLiteral("%1: \"%2\" -> \"%3\"").arg(mend.where, mend.before, mend.after);
    CheckBusText(lines, Lang("Label_PProjectName"), record.ProjectName(), kStationTagBytes);
    CheckBusText(lines, Lang("Label_PBlockName"), record.DeviceName(), kStationTagBytes);
    for (const auto& item : texts.NameList()) {
        const int code = item->Address();
        CheckBusText(
            lines,
            QStringLiteral("%1 %2").arg(Lang("Field_Query_NameListAddress"), UserCodeKey(code)),
            NameListEntryText(entries[code]->RoomNo(), entries[code]->OwnerName()),
            kNameEntryMaxBytes);
    }
    return lines;
}

std::optional<OpFailure> ApplyTextRefusal(const DeviceRecord& record) {
    const QStringList lines = ApplyTextProblems(record);
    if (lines.isEmpty())
        return std::nullopt;
    return OpFailure(QString(),
                     QStringLiteral("Texts the door station cannot hold as they stand (code page "
                                    "%1; \"[\" and \"]\" are not allowed in a room number):\n")
                             .arg(QString::fromLatin1(BusCodePage())) +
                         lines.join(QLatin1Char('\n')) +
                         QStringLiteral("\n\nNothing was written to the door station."));
}
