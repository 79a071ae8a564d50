#pragma once
// The name list without the door station: export to and import from a text file, import of a
// spreadsheet's CSV file, and sorting by room number or name. All work on a plain list of rows
// (one per user code, in table order), so the NameList page feeds in its table and writes back
// the room numbers and names of the rows that changed.
//
// The text file: one line per user code, room number, one space, name; lines ended by CR LF.
// It is written as the exports are (ExportText.h): in the bus code page when every character
// fits, otherwise as UTF-8 with a byte-order mark. Reading takes a byte-order mark (UTF-8, UTF-16,
// UTF-32) at its word and a file without one in the bus code page.

#include "ops/TextMend.h"
#include "station/UserCode.h"

#include <QString>

#include <vector>

class QCollator;
class RecordTable;

// One row of the name list table (m_nameListTable). Only room number and name are ever changed
// here; user code, DIP value and button stay with their row.
struct NameListRow {
    QString address;  // user code, "01" .. "32"
    QString roomNo;
    QString name;
    QString fdDip;   // user code in decimal
    QString btnPos;  // button position, "-1" for none
    int btnIndex = -1;

    bool operator==(const NameListRow&) const = default;
};
using NameListRows = std::vector<NameListRow>;

inline constexpr int kNameListFileLines = kUserCodes;
inline constexpr int kRoomNoMaxLength = 10;
inline constexpr int kNameMaxLength = 20;
// Larger files are refused unread.
inline constexpr qint64 kNameListFileMaxBytes = 1024 * 1024;

// ---- export --------------------------------------------------------------------------------

struct NameListExportResult {
    bool unicode = false;  // written as UTF-8 with byte-order mark (a character did not fit)
};

// The file's content: one line per row, at least 32 lines (missing rows give " "). A line end
// or another control character (tab excepted) inside a room number or name is written as a space,
// so that the file always reads back.
QByteArray NameListFileBytes(const NameListRows& rows, NameListExportResult* result = nullptr);

// Writes the file; an existing file is replaced only when everything was written. Throws
// DeviceFileError (DeviceFile.h) with the file name and the system's message.
NameListExportResult ExportNameList(const QString& fileName, const NameListRows& rows);

// ---- import --------------------------------------------------------------------------------

struct NameListImportResult {
    int rowsRead = 0;      // rows written from the file (line i to row i)
    int linesIgnored = 0;  // lines after the 32nd
    bool csv = false;
    bool headerSkipped = false;     // a CSV caption line was recognised
    std::vector<int> changedRows;   // rows whose room number or name changed (0-based)
    std::vector<int> cutRows;       // rows whose line or value was cut to fit
    std::vector<int> replacedRows;  // rows with characters the file's encoding could not give
    // Room numbers and names changed to what the door station can hold ("[" and "]" in a room
    // number, characters outside the bus code page); TextMendMessage says which.
    TextMends mends;
};

// Reads a name list file into the rows: line i (0-based, up to the 32nd) goes to row i. A text
// line longer than 20 characters is cut to 20 characters, or to 21 when it has a space; it is
// split at its first space into room number and name (no space: all of it is the name). Room
// numbers and names are then cut to 10 and 20 characters. Rows past the file's last line and
// every button are left alone. A file whose name ends in ".csv" is read as a spreadsheet's
// CSV export instead (CsvReader.h): room number and name in the first two columns, each
// trimmed, line ends inside quotes as spaces; a first record with a room or name caption is
// skipped.
// Throws DeviceFileError for a file that cannot be read, is larger than 1 MiB or is not text;
// the rows are then untouched.
NameListImportResult ImportNameList(const QString& fileName, NameListRows& rows);

// The same on the file's bytes.
NameListImportResult ImportNameListBytes(const QByteArray& bytes, bool csv, NameListRows& rows);

// ---- sorting -------------------------------------------------------------------------------

enum class NameListSortKey { RoomNo, Name };

// Sorts the room numbers and names over the rows: rows with a key first, ordered by the key
// as text without regard to letter case in the collator's order (the system's by default),
// then the rows without a key in their previous order. Each pair travels as one text joined by
// "@@" and is split at the first "@@" again, so "@@" inside a room number moves its rest into
// the name. Returns the rows whose room number or name changed.
std::vector<int> SortNameList(NameListRows& rows, NameListSortKey key);
std::vector<int> SortNameList(NameListRows& rows, NameListSortKey key, const QCollator& collator);

// ---- the name list table -------------------------------------------------------------------

// The rows of a name list table (columns Address, RoomNo, Name, FDDip, BtnPos, BtnIndex).
NameListRows ReadNameListRows(const RecordTable& table);
// Writes room number and name of the given rows back into the table, one edit and post each,
// with the grids suspended; the table ends on its first row.
void WriteNameListRows(RecordTable& table, const NameListRows& rows,
                       const std::vector<int>& changedRows);
