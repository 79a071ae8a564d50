/*
 * Turns the station's text and parameter limits into checks, mends and messages. StationTag and
 * StationNameEntry compute what the station would store. StationTextProblems compares every tag
 * and name-list entry with that, recording a TextMend only where they differ, and MendRecordTexts
 * writes the same results back into the record. MendNameListRows applies a lighter mend to
 * imported rows. The message builders return an empty string for empty input, so a caller can test
 * the message instead of the list.
 */
#include "ops/RecordChecks.h"

#include "codepage/BusCodePage.h"
#include "device/DeviceRecord.h"
#include "device/ParamTable.h"
#include "lang/LanguageTexts.h"
#include "link/InfoCommands.h"
#include "ops/DownloadOps.h"
#include "station/UserCode.h"

#include <functional>

namespace {

// Location text for a name-list mend: the name-list address caption, then the user code, a comma
// and the field caption.
QString EntryPlace(const QString& userCode, const char* fieldKey) {
    return QStringLiteral("%1 %2, %3")
        .arg(Lang("Field_Query_NameListAddress"), userCode, Lang(fieldKey));
}

// Notes a text the station would not store as it is; with `store`, changes it too.
void Note(TextMends& mends, TextPart part, const QString& where, const QString& before,
          const QString& after, const std::function<void(const QString&)>& store = {}) {
    // An unchanged text gives no mend and is never stored, so a list of mends holds only real
    // changes.
    if (after == before)
        return;
    mends.push_back({where, before, after, part});
    // Without a store callback only the mend is recorded; StationTextProblems relies on that to
    // leave the record untouched.
    if (store)
        store(after);
}

// The bus code page's version of the text with every control character as '?', as the frame
// code sends it.
QString StationChars(const QString& text) {
    QString out = InBusCodePage(text);
    for (QChar& c : out) {
        // Only code units below 0x20 are replaced; everything from 0x20 up stays as the code page
        // conversion left it.
        if (c.unicode() < 0x20)
            c = QLatin1Char('?');
    }
    return out;
}

// Length in bytes once encoded in the bus code page, which is what the station's limits count, not
// QString characters.
qsizetype BusBytes(const QString& text) {
    return UnicodeToAnsiStr(text).size();
}

// A long text shown in a message: its start and its length, so that a message box stays
// readable whatever a file holds.
QString Shown(const QString& text) {
    constexpr qsizetype kShownChars = 60;
    // Texts of up to 60 characters are shown whole; a longer one shows its first 40 characters and
    // its total length, so a 100-character text gives its first 40 and "100".
    if (text.size() <= kShownChars)
        return text;
    return FormatLangTexts(Lang("APP_TextShortened"),
                           {text.left(kShownChars - 20), QString::number(text.size())});
}

QStringList MendLines(const TextMends& mends) {
    QStringList lines;
    for (const TextMend& mend : mends)
        lines << QStringLiteral("%1: \"%2\" -> \"%3\"")
                     .arg(mend.where, Shown(mend.before), Shown(mend.after));
    return lines;
}

}  // namespace

QString ParamRangeText(const ParamSpec& param) {
    // A number shows as "minimum - maximum"; a choice lists each item with its value counted up
    // from minimum, so minimum 0 with two item keys gives "0 <first>, 1 <second>".
    if (!param.IsChoice())
        return QStringLiteral("%1 - %2").arg(param.minimum).arg(param.maximum);
    QStringList items;
    for (std::size_t i = 0; i < param.itemKeys.size(); ++i)
        items << QStringLiteral("%1 %2").arg(param.minimum + int(i)).arg(Lang(param.itemKeys[i]));
    return items.join(QStringLiteral(", "));
}

QStringList ParamRangeProblems(const DeviceRecord& device) {
    QStringList lines;
    // Lines follow the order ParamsOutOfRange returns and show the current value beside the
    // allowed range.
    for (const ParamSpec* param : ParamsOutOfRange(device)) {
        lines << QStringLiteral("%1: %2 (%3)")
                     .arg(Lang(param->captionKey))
                     .arg(ParamValue(device, *param))
                     .arg(ParamRangeText(*param));
    }
    return lines;
}

QString ParamRangeMessage(const QStringList& problems) {
    if (problems.isEmpty())
        return QString();
    // Heading, one line per problem, a blank line, then the instruction to correct them.
    return Lang("APP_ParamsOutOfRangeHead") + u'\n' + problems.join(QLatin1Char('\n')) +
           QStringLiteral("\n\n") + Lang("APP_ParamsNotSentUntilCorrected");
}

QString MendRoomNo(const QString& roomNo) {
    QString room = roomNo;
    // Brackets are swapped before the code page conversion, so "[" and "]" never reach the entry
    // text, where they would split room from name.
    room.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));
    return InBusCodePage(room);
}

QString StationTag(const QString& text) {
    // The tag limit counts bus bytes, and LeftInBusBytes cuts the converted text within that
    // budget.
    return LeftInBusBytes(StationChars(text), kTagMaxBytes);
}

StationEntry StationNameEntry(const QString& roomNo, const QString& name) {
    StationEntry entry{StationChars(MendRoomNo(roomNo)), StationChars(name)};
    // The budget for room and name is what remains after the bytes of an entry with an empty room
    // and an empty name.
    const qsizetype brackets = BusBytes(NameListEntryText({}, {}));
    // The room is cut against the whole remaining budget first, so the name absorbs any shortfall:
    // were the limit 20 bytes and the framing 2, a 5-byte room would leave 13 bytes for the name,
    // and a room of 18 bytes or more would leave none.
    entry.roomNo = LeftInBusBytes(entry.roomNo, kNameEntryMaxBytes - brackets);
    entry.name = LeftInBusBytes(entry.name, kNameEntryMaxBytes - brackets - BusBytes(entry.roomNo));
    return entry;
}

TextMends StationTextProblems(const DeviceRecord& device) {
    TextMends problems;
    // Both tags are compared with their station form; the mend's place is the field caption alone.
    Note(problems, TextPart::Tags, Lang("Label_PProjectName"), device.ProjectName(),
         StationTag(device.ProjectName()));
    Note(problems, TextPart::Tags, Lang("Label_PBlockName"), device.DeviceName(),
         StationTag(device.DeviceName()));
    // Each entry is checked field by field, so one entry can give a room mend, a name mend, or
    // both.
    for (const NameEntry* item : NameListItems(device)) {
        const QString code = FormatUserCode(item->Address());
        const StationEntry stored = StationNameEntry(item->RoomNo(), item->OwnerName());
        Note(problems, TextPart::NameList, EntryPlace(code, "Field_Query_NameListRoom"),
             item->RoomNo(), stored.roomNo);
        Note(problems, TextPart::NameList, EntryPlace(code, "Field_Query_NameListName"),
             item->OwnerName(), stored.name);
    }
    return problems;
}

TextMends TextMendsOf(const TextMends& mends, TextPart part) {
    TextMends of;
    for (const TextMend& mend : mends) {
        if (mend.part == part)
            of.push_back(mend);
    }
    return of;
}

TextMends MendRecordTexts(DeviceRecord& device) {
    TextMends mends = StationTextProblems(device);
    // With no problems the record is left exactly as it is.
    if (mends.empty())
        return mends;
    // Tags and entries are set through the same functions StationTextProblems used; a text whose
    // station form already equals it is set to the same text, so only the reported texts really
    // change.
    device.SetProjectName(StationTag(device.ProjectName()));
    device.SetDeviceName(StationTag(device.DeviceName()));
    for (const auto& item : device.NameList()) {
        const StationEntry stored = StationNameEntry(item->RoomNo(), item->OwnerName());
        item->SetRoomNo(stored.roomNo);
        item->SetOwnerName(stored.name);
    }
    return mends;
}

TextMends MendNameListRows(NameListRows& rows, const std::vector<int>& which) {
    TextMends mends;
    // Imported rows get only the room bracket swap and the code page conversion; unlike
    // StationNameEntry, control characters and byte lengths are left as they are.
    const auto mendRow = [&](NameListRow& row) {
        Note(mends, TextPart::NameList, EntryPlace(row.address, "Field_Query_NameListRoom"),
             row.roomNo, MendRoomNo(row.roomNo), [&](const QString& t) { row.roomNo = t; });
        Note(mends, TextPart::NameList, EntryPlace(row.address, "Field_Query_NameListName"),
             row.name, InBusCodePage(row.name), [&](const QString& t) { row.name = t; });
    };
    // An empty index list means every row; otherwise indexes outside the rows are skipped and the
    // rest are mended in the given order.
    if (which.empty()) {
        for (NameListRow& row : rows)
            mendRow(row);
    } else {
        for (int index : which) {
            if (index >= 0 && index < int(rows.size()))
                mendRow(rows[std::size_t(index)]);
        }
    }
    return mends;
}

QString TextMendMessage(const TextMends& mends) {
    if (mends.empty())
        return QString();
    // This message is fixed English text, not looked up in the language tables; the code page name
    // is inserted as Latin-1.
    return QStringLiteral(
               "Changed to what the door station can store (code page %1; \"[\" and "
               "\"]\" are not allowed in a room number):\n")
               .arg(QString::fromLatin1(BusCodePage())) +
           MendLines(mends).join(QLatin1Char('\n'));
}

QString StationTextMessage(const TextMends& problems) {
    if (problems.empty())
        return QString();
    // The byte limit in the text comes from kNameEntryMaxBytes, so the message follows the
    // constant.
    return QStringLiteral(
               "Texts the door station cannot store as they are (code page %1; a project or "
               "block name and a name-list entry \"[room]name\" hold %2 bytes; \"[\" and "
               "\"]\" are not allowed in a room number), each with what it would have to "
               "become:\n")
               .arg(QString::fromLatin1(BusCodePage()))
               .arg(kNameEntryMaxBytes) +
           MendLines(problems).join(QLatin1Char('\n'));
}
