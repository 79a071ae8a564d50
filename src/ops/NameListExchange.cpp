/*
 * Moves name-list rows between the record table, name-list files and a sorted order. Import reads
 * plain-text lines split at the first space, or CSV records with an optional header. It keeps the
 * values of the first kNameListFileLines records and stores them into the rows, cut to the maximum
 * lengths. MendNameListRows then changes what the station cannot hold, and the result reports
 * changed, cut and replaced rows. Export writes one line per row, padded with blank lines to
 * kNameListFileLines, with control characters as spaces. The table functions copy rows out and
 * write back only the changed rows' room number and name.
 */
#include "ops/NameListExchange.h"

#include "ops/RecordChecks.h"

#include "codepage/BusCodePage.h"
#include "device/CsvReader.h"
#include "device/DeviceFileError.h"
#include "device/FileIo.h"
#include "device/RecordTable.h"
#include "device/TextDecoding.h"
#include "lang/LanguageTexts.h"
#include "ops/ExportText.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace {

constexpr int kLineCut = 20;           // a text line longer than this is cut...
constexpr int kLineCutWithSpace = 21;  // ...to this when it has a space
const QString kJoin = QStringLiteral("@@");
constexpr QChar kReplacement(0xFFFD);

// The first `length` characters, never ending in half of a surrogate pair.
QString CutText(const QString& text, int length) {
    if (text.size() <= length)
        return text;
    // Example: a length of 20 with a high surrogate at index 19 gives 19 characters, dropping the
    // whole pair, so the result can be one shorter than asked.
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

// Each line end (CR LF, CR or LF) as one space.
QString LineEndsAsSpaces(QString value) {
    // CR LF is replaced before the lone CR and LF, so it becomes one space rather than two.
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

// A line end inside a value would shift every following user code by a line, and other control
// characters (a name read from the door station, or from a long file with a few of them) would
// make the written file read as no text at all: each is written as a space.
QString OneLine(const QString& text) {
    return NonTextControlsAsSpaces(LineEndsAsSpaces(text));
}

[[noreturn]] void RefuseFile(const QString& why) {
    throw DeviceFileError::InvalidFile(why);
}

// Lines ended by CR, LF or both; a last line end does not start another line.
QStringList SplitLines(QString text) {
    // CR LF becomes LF first, so "a\r\nb" splits into two lines, not three. Only one empty last
    // line is dropped: "a\n\n" gives "a" and an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    QStringList lines = text.split(QChar(u'\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// ---- CSV ----------------------------------------------------------------------------------

QString Caption(QString text) {
    // Example: "Room No.:" becomes "room no.:", loses the colon and then the dot, and ends as
    // "room no".
    text = text.simplified().toLower();
    while (text.endsWith(u'.') || text.endsWith(u':'))
        text.chop(1);
    return text;
}

bool IsCsvHeader(const QStringList& record) {
    const QStringList roomCaptions{QStringLiteral("room"),
                                   QStringLiteral("room no"),
                                   QStringLiteral("roomno"),
                                   QStringLiteral("room number"),
                                   QStringLiteral("room nr"),
                                   Caption(Lang("Field_Query_NameListRoom")),
                                   Caption(Lang("Label_Report_RoomNo"))};
    const QStringList nameCaptions{QStringLiteral("name"), QStringLiteral("name label"),
                                   Caption(Lang("Field_Query_NameListName")),
                                   Caption(Lang("Label_Report_NameLabel"))};
    // Either column alone marks a header: a room caption in the first field or a name caption in
    // the second, the English words or the captions in the language in force.
    return (!record.isEmpty() && roomCaptions.contains(Caption(record.at(0)))) ||
           (record.size() > 1 && nameCaptions.contains(Caption(record.at(1))));
}

// ---- import into the rows ------------------------------------------------------------------

struct ImportedValue {
    QString roomNo;
    QString name;
    bool cut = false;
};

ImportedValue FromTextLine(QString line) {
    ImportedValue value;
    // Example: a 21-character line with a space is cut to 21, which leaves it whole, so `cut`
    // compares lengths rather than assuming a cut. A 25-character line without a space is cut to
    // 20.
    if (line.size() > kLineCut) {
        const qsizetype before = line.size();
        line = CutText(line, line.contains(u' ') ? kLineCutWithSpace : kLineCut);
        value.cut = line.size() < before;
    }
    // Split at the first space only: "12 A B" gives room "12" and name "A B"; a line without a
    // space is all name with an empty room number.
    const qsizetype space = line.indexOf(u' ');
    value.roomNo = space < 0 ? QString() : line.left(space);
    value.name = space < 0 ? line : line.mid(space + 1);
    return value;
}

// A record's fields as the name list takes them: line ends inside quotes as spaces, trimmed.
QStringList NameListFields(const CsvRecord& record) {
    QStringList fields;
    for (const QString& field : record.fields)
        fields << LineEndsAsSpaces(field).trimmed();
    return fields;
}

ImportedValue FromCsvFields(const QStringList& fields) {
    ImportedValue value;
    // A missing field gives an empty string, and fields after the second are ignored.
    value.roomNo = fields.value(0);
    value.name = fields.value(1);
    return value;
}

void Store(ImportedValue value, int row, NameListRows& rows, NameListImportResult& result) {
    // When either value is too long both go through CutText, which leaves the one within its limit
    // unchanged.
    if (value.roomNo.size() > kRoomNoMaxLength || value.name.size() > kNameMaxLength) {
        value.roomNo = CutText(value.roomNo, kRoomNoMaxLength);
        value.name = CutText(value.name, kNameMaxLength);
        value.cut = true;
    }
    NameListRow& target = rows[std::size_t(row)];
    if (target.roomNo != value.roomNo || target.name != value.name)
        result.changedRows.push_back(row);
    if (value.cut)
        result.cutRows.push_back(row);
    // U+FFFD marks characters the decoding could not read, so such rows are reported.
    if (value.roomNo.contains(kReplacement) || value.name.contains(kReplacement))
        result.replacedRows.push_back(row);
    target.roomNo = value.roomNo;
    target.name = value.name;
    ++result.rowsRead;
}

}  // namespace

// ---- export --------------------------------------------------------------------------------

QByteArray NameListFileBytes(const NameListRows& rows, NameListExportResult* result) {
    QString text;
    // Example: 3 rows give 32 lines, 29 of them a single space; 40 rows give 40 lines. The import
    // splits " " and " name" back into an empty room number and the name.
    const std::size_t count = std::max<std::size_t>(rows.size(), kNameListFileLines);
    for (std::size_t i = 0; i < count; ++i) {
        if (i < rows.size())
            text += OneLine(rows[i].roomNo) + u' ' + OneLine(rows[i].name);
        else
            text += u' ';
        text += QStringLiteral("\r\n");
    }
    bool unicode = false;
    QByteArray bytes = TextFileBytes(text, &unicode);
    if (result)
        result->unicode = unicode;
    return bytes;
}

NameListExportResult ExportNameList(const QString& fileName, const NameListRows& rows) {
    NameListExportResult result;
    // The result is filled while the bytes are built, before the write; when the write throws, no
    // result is returned.
    WriteFileAtomically(fileName, NameListFileBytes(rows, &result));
    return result;
}

// ---- import --------------------------------------------------------------------------------

NameListImportResult ImportNameListBytes(const QByteArray& bytes, bool csv, NameListRows& rows) {
    NameListImportResult result;
    result.csv = csv;
    // The values of the first 32 lines; the rest are only counted.
    std::vector<ImportedValue> values;
    int valuesRead = 0;
    // Every value is counted, but only the first kNameListFileLines are kept.
    const auto take = [&](ImportedValue value) {
        if (valuesRead++ < kNameListFileLines)
            values.push_back(std::move(value));
    };
    if (csv) {
        CsvReader reader(bytes);
        bool first = true;
        while (const std::optional<CsvRecord> record = reader.Next()) {
            const QStringList fields = NameListFields(*record);
            // Only the first record is tested as a header. A skipped header is not a value, so it
            // counts neither toward the 32 nor toward linesIgnored.
            if (first && IsCsvHeader(fields))
                result.headerSkipped = true;
            else
                take(FromCsvFields(fields));
            first = false;
        }
    } else {
        // Bytes with no mark are read in the bus code page.
        for (const QString& line : SplitLines(DecodeTextFile(bytes, UnmarkedText::BusCodePage)))
            take(FromTextLine(line));
    }
    // Example: 40 lines give linesIgnored 8. With only 20 rows and 32 values, rows 0 to 19 are
    // stored and the other 12 values are dropped without being counted as ignored.
    const int usable = std::min<int>(kNameListFileLines, int(rows.size()));
    result.linesIgnored = std::max(0, valuesRead - kNameListFileLines);
    // The copy lets changes be judged against the table as it was before both the store and the
    // mending.
    const NameListRows before = rows;
    std::vector<int> read;
    for (int i = 0; i < int(values.size()) && i < usable; ++i) {
        Store(values[std::size_t(i)], i, rows, result);
        read.push_back(i);
    }
    // What the door station cannot hold is changed here, where the user is told, not on the
    // bus later without a word: every row the file gave, whether it differed from the table or
    // not.
    result.mends = MendNameListRows(rows, read);
    // Recomputed because the mending can change rows after Store judged them, including rows Store
    // found unchanged.
    result.changedRows.clear();
    for (int i : read) {
        const NameListRow& was = before[std::size_t(i)];
        const NameListRow& now = rows[std::size_t(i)];
        if (was.roomNo != now.roomNo || was.name != now.name)
            result.changedRows.push_back(i);
    }
    return result;
}

NameListImportResult ImportNameList(const QString& fileName, NameListRows& rows) {
    const QFileInfo info(fileName);
    // This early refusal applies only to an existing plain file; the read below catches the rest.
    if (info.exists() && info.isFile() && info.size() > kNameListFileMaxBytes)
        RefuseFile(FormatLangText(Lang("APP_FileLargerThan1MiB"), fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw DeviceFileError::Plain(
            FormatLangTexts(Lang("APP_FileCannotOpen"), {fileName, file.errorString()}));
    // The size is checked again on what is read: the file may be growing, or not a plain file.
    const QByteArray bytes = file.read(kNameListFileMaxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw DeviceFileError::Plain(
            FormatLangTexts(Lang("APP_FileCannotRead"), {fileName, file.errorString()}));
    if (bytes.size() > kNameListFileMaxBytes)
        RefuseFile(FormatLangText(Lang("APP_FileLargerThan1MiB"), fileName));
    // Only a "csv" suffix, in any case, is read as CSV; every other name is read as a text file.
    const bool csv = info.suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0;
    return ImportNameListBytes(bytes, csv, rows);
}

// ---- sorting -------------------------------------------------------------------------------

std::vector<int> SortNameList(NameListRows& rows, NameListSortKey key) {
    return SortNameList(rows, key, QCollator());
}

std::vector<int> SortNameList(NameListRows& rows, NameListSortKey key,
                              const QCollator& systemCollator) {
    // A copy, so making it case-insensitive leaves the caller's collator unchanged.
    QCollator collator(systemCollator);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto keyOf = [key](const NameListRow& row) -> const QString& {
        return key == NameListSortKey::RoomNo ? row.roomNo : row.name;
    };

    // Rows with an empty key go after all keyed rows in their old order, and the stable sort keeps
    // rows with equal keys in their old order. Example by name: "b", "", "A" becomes "A", "b", "".
    std::vector<std::size_t> keyed, unkeyed;
    for (std::size_t i = 0; i < rows.size(); ++i)
        (keyOf(rows[i]).isEmpty() ? unkeyed : keyed).push_back(i);
    std::stable_sort(keyed.begin(), keyed.end(), [&](std::size_t a, std::size_t b) {
        return collator.compare(keyOf(rows[a]), keyOf(rows[b])) < 0;
    });
    keyed.insert(keyed.end(), unkeyed.begin(), unkeyed.end());

    // Only room number and name move with the sort; address, FDDip and the button fields stay with
    // the row position.
    QStringList pairs;
    for (std::size_t i : keyed)
        pairs << rows[i].roomNo + kJoin + rows[i].name;

    std::vector<int> changed;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString& pair = pairs.at(qsizetype(i));
        // The pair is split at the first "@@" to get the room number and the name back.
        const qsizetype at = pair.indexOf(kJoin);
        const QString roomNo = pair.left(at);
        const QString name = pair.mid(at + kJoin.size());
        if (rows[i].roomNo != roomNo || rows[i].name != name)
            changed.push_back(int(i));
        rows[i].roomNo = roomNo;
        rows[i].name = name;
    }
    // The indices of rows whose room number or name changed, ready for WriteNameListRows.
    return changed;
}

// ---- the name list table -------------------------------------------------------------------

namespace {
const QString kAddress = QStringLiteral("Address");
const QString kRoomNo = QStringLiteral("RoomNo");
const QString kName = QStringLiteral("Name");
const QString kFDDip = QStringLiteral("FDDip");
const QString kBtnPos = QStringLiteral("BtnPos");
const QString kBtnIndex = QStringLiteral("BtnIndex");
}  // namespace

NameListRows ReadNameListRows(const RecordTable& table) {
    const auto text = [&table](int row, const QString& field) {
        const int column = table.FieldIndex(field);
        // A field missing from the table reads as an empty string.
        return column < 0 ? QString() : table.RowValue(row, column).toString();
    };
    NameListRows rows;
    for (int row = 0; row < table.RecordCount(); ++row) {
        NameListRow r;
        r.address = text(row, kAddress);
        r.roomNo = text(row, kRoomNo);
        r.name = text(row, kName);
        r.fdDip = text(row, kFDDip);
        r.btnPos = text(row, kBtnPos);
        const QString index = text(row, kBtnIndex);
        // An empty BtnIndex becomes -1; text that is not a number becomes 0 through toInt.
        r.btnIndex = index.isEmpty() ? -1 : index.toInt();
        rows.push_back(r);
    }
    return rows;
}

void WriteNameListRows(RecordTable& table, const NameListRows& rows,
                       const std::vector<int>& changedRows) {
    table.CheckBrowseMode();
    const DatasetControlsDisabler frozen(table);
    for (int row : changedRows) {
        // A row outside either the rows or the table's records is skipped rather than written.
        if (row < 0 || row >= int(rows.size()) || row >= table.RecordCount())
            continue;
        // Record numbers count from 1 while rows count from 0.
        table.SetRecNo(row + 1);
        table.Edit();
        table.SetFieldAsString(kRoomNo, rows[std::size_t(row)].roomNo);
        table.SetFieldAsString(kName, rows[std::size_t(row)].name);
        table.Post();
    }
    table.First();
}
