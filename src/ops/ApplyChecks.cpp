/*
 * Checks the texts a download would send to the door station and turns any problem into readable
 * lines or a refusal. ApplyTextProblems builds a stripped copy of the record holding only the
 * texts that are sent, lets MendRecordTexts report what it would change, then checks each text for
 * control characters and for its byte length in the bus code page. ApplyTextRefusal turns a
 * non-empty problem list into an OpFailure whose message is built only when the detail is
 * formatted.
 */
#include "ops/ApplyChecks.h"

#include <algorithm>

#include "codepage/BusCodePage.h"
#include "device/DeviceRecord.h"
#include "device/RecordCompare.h"
#include "lang/LanguageTexts.h"
#include "link/InfoCommands.h"
#include "ops/DownloadOps.h"
#include "ops/RecordChecks.h"
#include "station/UserCode.h"

namespace {

constexpr int kStationTagBytes = 20;  // what the station keeps of a project or device name

bool HasControlCharacter(const QString& text) {
    // Any UTF-16 unit below 0x20, such as a tab or line feed, counts.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// A text sent in `maxBytes` bytes of the bus code page: what is wrong with it beyond what
// MendRecordTexts mends.
void CheckBusText(QStringList& lines, const QString& where, const QString& text, int maxBytes,
                  LangSource texts) {
    if (HasControlCharacter(text))
        lines << FormatLangTexts(texts("APP_ApplyTextControl"), {where, text});
    // Length is measured after conversion to the bus code page, so it counts the bytes that are
    // sent, not QString characters.
    const qsizetype bytes = UnicodeToAnsiStr(text).size();
    if (bytes > maxBytes) {
        // The numbers first: a "%d" in the text itself stays as it is.
        lines << FormatLangTexts(
            FormatLangNumber(FormatLangNumber(texts("APP_ApplyTextTooLong"), bytes), maxBytes),
            {where, text});
    }
}

}  // namespace

QStringList ApplyTextProblems(const DeviceRecord& record, LangSource texts) {
    // The texts a download sends, copied: MendRecordTexts says what it would change.
    DeviceRecord sent;
    sent.SetProjectName(record.ProjectName());
    sent.SetDeviceName(record.DeviceName());
    const EntriesByUserCode entries = NameEntriesByUserCode(record);
    // Only complete entries are copied, under their user code; codes with no entry or an
    // incomplete one are not sent, so they are not checked either.
    for (int code = 1; code <= kUserCodes; ++code) {
        if (!entries[code] || !IsCompleteEntry(*entries[code]))
            continue;
        auto copy = std::make_unique<NameEntry>();
        copy->SetAddress(code);
        copy->SetRoomNo(entries[code]->RoomNo());
        copy->SetOwnerName(entries[code]->OwnerName());
        sent.AddNameListItem(std::move(copy));
    }

    QStringList lines;
    // Mends are listed first; the checks below run on the record's own texts, not on the mended
    // ones.
    for (const TextMend& mend : MendRecordTexts(sent))
        lines << QStringLiteral("%1: \"%2\" -> \"%3\"").arg(mend.where, mend.before, mend.after);
    CheckBusText(lines, texts("Label_PProjectName"), record.ProjectName(), kStationTagBytes, texts);
    CheckBusText(lines, texts("Label_PBlockName"), record.DeviceName(), kStationTagBytes, texts);
    // Each item in sent was added above from a non-null complete entry, so entries[code] is valid
    // here; room number and owner name are checked together as NameListEntryText joins them.
    for (const auto& item : sent.NameList()) {
        const int code = item->Address();
        CheckBusText(
            lines,
            QStringLiteral("%1 %2").arg(texts("Field_Query_NameListAddress"), FormatUserCode(code)),
            NameListEntryText(entries[code]->RoomNo(), entries[code]->OwnerName()),
            kNameEntryMaxBytes, texts);
    }
    return lines;
}

std::optional<OpFailure> ApplyTextRefusal(const DeviceRecord& record) {
    // Called without a language source only to learn whether there are problems; the lines shown
    // come from the second call inside the detail.
    if (ApplyTextProblems(record).isEmpty())
        return std::nullopt;
    // The detail is a function of the language source, so the problem list is rebuilt in whichever
    // language is in use when the failure is shown.
    return OpFailure(QString(), FailureDetail::Of([&record](LangSource texts) {
                         return FormatLangText(texts("APP_ApplyTextRefused"),
                                               QString::fromLatin1(BusCodePage())) +
                                QLatin1Char('\n') +
                                ApplyTextProblems(record, texts).join(QLatin1Char('\n')) +
                                QStringLiteral("\n\n") + texts("APP_ApplyTextNothingWritten");
                     }));
}
