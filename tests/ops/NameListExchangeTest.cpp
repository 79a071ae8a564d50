// The name list exchange: the text file and CSV import, export, sorting, refused files.

#include "codepage/BusCodePage.h"
#include "device/DeviceFileError.h"
#include "device/RecordTable.h"
#include "ops/NameListExchange.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// 32 rows as the page has them; odd user codes have a button.
NameListRows Rows(int count = 32) {
    NameListRows rows;
    for (int n = 1; n <= count; ++n) {
        NameListRow row;
        row.address = QStringLiteral("%1").arg(n, 2, 10, QChar('0'));
        row.fdDip = QString::number(n);
        row.roomNo = QStringLiteral("old%1").arg(n);
        row.name = QStringLiteral("Old name %1").arg(n);
        row.btnIndex = n % 2 ? n : -1;
        row.btnPos = QString::number(n % 2 ? 48 + n : -1);
        rows.push_back(row);
    }
    return rows;
}

void ExpectButtonsUntouched(const NameListRows& rows) {
    const NameListRows fresh = Rows(int(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].address, fresh[i].address);
        EXPECT_EQ(rows[i].fdDip, fresh[i].fdDip);
        EXPECT_EQ(rows[i].btnIndex, fresh[i].btnIndex);
        EXPECT_EQ(rows[i].btnPos, fresh[i].btnPos);
    }
}

// Restores the default bus code page after a test that changes it.
struct CodePageGuard {
    ~CodePageGuard() { SetBusCodePage("windows-1252"); }
};

class NameListExchangeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    void WriteBytes(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QTemporaryDir m_dir;
    CodePageGuard m_pageGuard;
};

TEST_F(NameListExchangeTest, ExportThenImportRestoresRoomNumbersAndNames) {
    struct Case {
        const char* page;
        QString name;
        bool unicode;  // expected: written as UTF-8 with byte-order mark
    };
    const Case cases[] = {
        {"windows-1252", QStringLiteral("Resident"), false},
        {"windows-1252", QStringLiteral("M\u00fcller"), false},
        {"windows-1252", QStringLiteral("\u0418\u0432\u0430\u043d\u043e\u0432"), true},
        {"windows-1251", QStringLiteral("\u0418\u0432\u0430\u043d\u043e\u0432"), false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetBusCodePage(c.page));
        NameListRows rows = Rows();
        rows[0].name = c.name;
        rows[4].roomNo.clear();  // an empty row gives a line of a single space
        rows[4].name.clear();
        rows[7].roomNo.clear();
        const QString file = Path(QStringLiteral("names.txt"));
        EXPECT_EQ(ExportNameList(file, rows).unicode, c.unicode) << c.page;

        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), c.unicode);
        EXPECT_EQ(bytes.count("\r\n"), 32);
        EXPECT_TRUE(bytes.contains("\r\n \r\n"));
        EXPECT_TRUE(bytes.endsWith("\r\n"));

        NameListRows imported = Rows();
        for (NameListRow& row : imported) {
            row.roomNo = QStringLiteral("x");
            row.name = QStringLiteral("y");
        }
        const NameListImportResult result = ImportNameList(file, imported);
        EXPECT_EQ(result.rowsRead, 32);
        EXPECT_EQ(result.changedRows.size(), 32u);
        EXPECT_TRUE(result.cutRows.empty());
        // What the door station cannot hold comes in as it would be stored, and is named.
        EXPECT_EQ(result.mends.size(), c.unicode ? 1u : 0u) << c.page;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(imported[i].roomNo, rows[i].roomNo) << c.page << " row " << i;
            EXPECT_EQ(imported[i].name, InBusCodePage(rows[i].name)) << c.page << " row " << i;
        }
        ExpectButtonsUntouched(imported);
    }

    // A line end inside a value cannot shift the following user codes.
    NameListRows rows = Rows();
    rows[3].name = QStringLiteral("Line\r\nbreak");
    rows[4].roomNo = QStringLiteral("4\n5");
    const QByteArray bytes = NameListFileBytes(rows);
    EXPECT_EQ(bytes.count('\n'), 32);
    NameListRows imported = Rows();
    ImportNameListBytes(bytes, false, imported);
    EXPECT_EQ(imported[3].name, QStringLiteral("Line break"));
    EXPECT_EQ(imported[4].roomNo, QStringLiteral("4"));
    EXPECT_EQ(imported[31].name, rows[31].name);

    // Control characters (from the door station, or a long file with a few of them) are written
    // as spaces: a short exported file full of them would otherwise read as no text at all.
    NameListRows controls = Rows();
    for (NameListRow& row : controls) {
        row.roomNo = QStringLiteral("1\x01\x1B");
        row.name = QString(QChar(0)) + QStringLiteral("\x14\x14\x14\x14\tA");
    }
    NameListRows back = Rows();
    ImportNameListBytes(NameListFileBytes(controls), false, back);
    EXPECT_EQ(back[0].roomNo, QStringLiteral("1"));
    EXPECT_EQ(back[0].name, QStringLiteral("       \tA"));
}

TEST_F(NameListExchangeTest, ImportCutsAndSplitsLines) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool csv;
        QString roomNo, name;
        bool cut = false;
        bool header = false;
    };
    const Case cases[] = {
        {"room and name", "101 Resident\r\n", false, "101", "Resident"},
        {"no space: all name", "Resident", false, "", "Resident"},
        {"leading space", " Resident\n", false, "", "Resident"},
        {"spaces in the name", "7 Anna Maria\r", false, "7", "Anna Maria"},
        {"empty line", "\r\n2 B\r\n", false, "", ""},
        {"25 characters without space", "ABCDEFGHIJKLMNOPQRSTUVWXY", false, "",
         "ABCDEFGHIJKLMNOPQRST", true},
        {"25 characters with a space: 21 kept", "101 ABCDEFGHIJKLMNOPQRSTU", false, "101",
         "ABCDEFGHIJKLMNOPQ", true},
        {"no 18-character check", "1 ABCDEFGHIJKLMNOPQRS", false, "1", "ABCDEFGHIJKLMNOPQRS"},
        {"room longer than its field", "12345678901 X", false, "1234567890", "X", true},
        {"UTF-8 byte-order mark",
         "\xEF\xBB\xBF"
         "5 M\xC3\xBCller",
         false, "5", QStringLiteral("M\u00fcller")},
        {"UTF-16 byte-order mark",
         QByteArray("\xFF\xFE"
                    "5\0 \0Z\0",
                    8),
         false, "5", "Z"},
        {"no mark: the code page", "5 M\xFCller", false, "5", QStringLiteral("M\u00fcller")},
        {"csv comma", "101,Smith\r\n", true, "101", "Smith"},
        {"csv semicolon", "101;Smith", true, "101", "Smith"},
        {"csv tab", "101\tSmith, John\tx", true, "101", "Smith, John"},
        {"csv UTF-16 with tabs",
         QByteArray("\xFF\xFE"
                    "1\0\t\0Z\0",
                    8),
         true, "1", "Z"},
        {"csv quoted separator", "\"101\",\"Smith, John\"", true, "101", "Smith, John"},
        {"csv doubled quote", "\"1\"\"A\";\"B\"", true, "1\"A", "B"},
        {"csv line end in quotes", "\"1\",\"A\r\nB\"\r\n2,C", true, "1", "A B"},
        {"csv more columns", "101, Smith ,x,y", true, "101", "Smith"},
        {"csv one column", "101", true, "101", ""},
        {"csv header", "Room No.;Name\r\n5;Lee", true, "5", "Lee", false, true},
        {"csv header by name", "Flat,name\n5,Lee", true, "5", "Lee", false, true},
        {"csv UTF-8 with mark",
         "\xEF\xBB\xBF"
         "101,M\xC3\xBCller",
         true, "101", QStringLiteral("M\u00fcller")},
        {"csv UTF-8 without mark", "101,M\xC3\xBCller", true, "101", QStringLiteral("M\u00fcller")},
        {"csv not UTF-8: the code page", "101,M\xFCller", true, "101",
         QStringLiteral("M\u00fcller")},
        {"csv name too long", "1,ABCDEFGHIJKLMNOPQRSTUVWXYZ", true, "1", "ABCDEFGHIJKLMNOPQRST",
         true},
    };
    for (const Case& c : cases) {
        NameListRows rows = Rows();
        const NameListImportResult result = ImportNameListBytes(c.bytes, c.csv, rows);
        EXPECT_EQ(rows[0].roomNo, c.roomNo) << c.what;
        EXPECT_EQ(rows[0].name, c.name) << c.what;
        EXPECT_EQ(!result.cutRows.empty() && result.cutRows.front() == 0, c.cut) << c.what;
        EXPECT_EQ(result.headerSkipped, c.header) << c.what;
        EXPECT_EQ(result.csv, c.csv) << c.what;
        ASSERT_FALSE(result.changedRows.empty()) << c.what;
        EXPECT_EQ(result.changedRows.front(), 0) << c.what;
        // Only the rows the file covers change, and never a button.
        EXPECT_EQ(rows[5].name, QStringLiteral("Old name 6")) << c.what;
        ExpectButtonsUntouched(rows);
    }
}

TEST_F(NameListExchangeTest, ImportCoversOnlyTheFilesLinesUpTo32) {
    NameListRows rows = Rows();
    // Row 2 gets the values it already has: not reported as changed.
    NameListImportResult result = ImportNameListBytes("1 A\r2 B\nold3 Old name 3\r\n", false, rows);
    EXPECT_EQ(result.rowsRead, 3);
    EXPECT_EQ(result.changedRows, (std::vector<int>{0, 1}));
    EXPECT_EQ(rows[1].roomNo, QStringLiteral("2"));
    EXPECT_EQ(rows[3].roomNo, QStringLiteral("old4"));

    QByteArray many;
    for (int i = 1; i <= 40; ++i)
        many += QByteArray::number(i) + " N\r\n";
    rows = Rows();
    result = ImportNameListBytes(many, false, rows);
    EXPECT_EQ(result.rowsRead, 32);
    EXPECT_EQ(result.linesIgnored, 8);
    EXPECT_EQ(rows[31].roomNo, QStringLiteral("32"));

    NameListRows shortTable = Rows(5);
    result = ImportNameListBytes(many, false, shortTable);
    EXPECT_EQ(result.rowsRead, 5);
    EXPECT_EQ(shortTable[4].roomNo, QStringLiteral("5"));

    // A CSV file is chosen by its name.
    const QString csv = Path(QStringLiteral("Names.CSV"));
    WriteBytes(csv, "Room;Name\r\n1;Lee\r\n");
    rows = Rows();
    result = ImportNameList(csv, rows);
    EXPECT_TRUE(result.csv);
    EXPECT_EQ(rows[0].name, QStringLiteral("Lee"));
    EXPECT_EQ(rows[1].name, QStringLiteral("Old name 2"));
}

TEST_F(NameListExchangeTest, BadFilesAreRefusedAndChangeNothing) {
    const QString big = Path(QStringLiteral("big.txt"));
    WriteBytes(big, QByteArray(kNameListFileMaxBytes + 1, 'a'));
    const QString binary = Path(QStringLiteral("picture.txt"));
    WriteBytes(binary, QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
    const QString controls = Path(QStringLiteral("controls.txt"));
    WriteBytes(controls, QByteArray("1 A\x01\x02\x03\x04\x05\x06\x07", 10));
    const QString utf16Nul = Path(QStringLiteral("utf16.txt"));
    WriteBytes(utf16Nul, QByteArray("\xFF\xFE"
                                    "1\0\0\0",
                                    6));

    struct Case {
        QString file;
        bool invalidFile;  // refused as not a name list; else the system's message
        const char* detail;
    };
    const Case cases[] = {
        {Path(QStringLiteral("missing.txt")), false, "No such file"},
        {m_dir.path(), false, ""},
        {big, true, "1 MiB"},
        {binary, true, "not a text file"},
        {controls, true, "not a text file"},
        {utf16Nul, true, "not a text file"},
    };
    for (const Case& c : cases) {
        NameListRows rows = Rows();
        try {
            ImportNameList(c.file, rows);
            ADD_FAILURE() << c.file.toStdString() << " was read";
        } catch (const DeviceFileError& error) {
            EXPECT_EQ(error.IsInvalidFile(), c.invalidFile) << c.file.toStdString();
            EXPECT_TRUE(error.Detail().contains(QString::fromLatin1(c.detail)))
                << error.Detail().toStdString();
        }
        EXPECT_EQ(rows, Rows());
    }

    EXPECT_THROW(ExportNameList(Path(QStringLiteral("no/such/folder.txt")), Rows()),
                 DeviceFileError);
}

TEST_F(NameListExchangeTest, SortMovesOnlyRoomNumbersAndNames) {
    const QCollator english{QLocale(QLocale::English, QLocale::UnitedStates)};
    struct Case {
        const char* what;
        NameListSortKey key;
        std::vector<std::pair<QString, QString>> before, after;
    };
    const Case cases[] = {
        {"room numbers as text",
         NameListSortKey::RoomNo,
         {{"9", "Nine"}, {"10", "Ten"}, {"2", "Two"}, {"1", "One"}},
         {{"1", "One"}, {"10", "Ten"}, {"2", "Two"}, {"9", "Nine"}}},
        {"empty room numbers last in their order",
         NameListSortKey::RoomNo,
         {{"", "Z"}, {"B2", "b"}, {"", "A"}, {"a1", "a"}},
         {{"a1", "a"}, {"B2", "b"}, {"", "Z"}, {"", "A"}}},
        {"names without regard to case",
         NameListSortKey::Name,
         {{"1", "bob"}, {"2", ""}, {"3", "Alice"}, {"4", "carl"}},
         {{"3", "Alice"}, {"1", "bob"}, {"4", "carl"}, {"2", ""}}},
        {"@@ in a room number splits there",
         NameListSortKey::RoomNo,
         {{"2", "B"}, {"1@@x", "A"}},
         {{"1", "x@@A"}, {"2", "B"}}},
    };
    for (const Case& c : cases) {
        NameListRows rows = Rows(int(c.before.size()));
        for (std::size_t i = 0; i < rows.size(); ++i)
            std::tie(rows[i].roomNo, rows[i].name) = c.before[i];
        SortNameList(rows, c.key, english);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].roomNo, c.after[i].first) << c.what << " row " << i;
            EXPECT_EQ(rows[i].name, c.after[i].second) << c.what << " row " << i;
        }
        ExpectButtonsUntouched(rows);
    }

    // The system's collation; rows already in order are not reported as changed.
    NameListRows rows = Rows(3);
    rows[0].roomNo = QStringLiteral("9");
    rows[1].roomNo = QStringLiteral("10");
    rows[2].roomNo = QStringLiteral("99");
    EXPECT_EQ(SortNameList(rows, NameListSortKey::RoomNo), (std::vector<int>{0, 1}));
    EXPECT_EQ(rows[0].roomNo, QStringLiteral("10"));
    EXPECT_EQ(rows[1].roomNo, QStringLiteral("9"));
}

TEST_F(NameListExchangeTest, TableRowsReadAndWrittenBack) {
    RecordTable table(QStringLiteral("Query_NameList"));
    table.SetFields(
        {TextField(QStringLiteral("Address"), 2), TextField(QStringLiteral("RoomNo"), 10),
         TextField(QStringLiteral("Name"), 20), TextField(QStringLiteral("FDDip"), 10),
         TextField(QStringLiteral("BtnPos"), 10), IntegerField(QStringLiteral("BtnIndex"))});
    table.CreateDataSet();
    const NameListRows source = Rows(3);
    for (const NameListRow& row : source) {
        table.Append();
        table.SetFieldAsString(QStringLiteral("Address"), row.address);
        table.SetFieldAsString(QStringLiteral("RoomNo"), row.roomNo);
        table.SetFieldAsString(QStringLiteral("Name"), row.name);
        table.SetFieldAsString(QStringLiteral("FDDip"), row.fdDip);
        table.SetFieldAsString(QStringLiteral("BtnPos"), row.btnPos);
        if (row.btnIndex >= 0)
            table.SetFieldAsInteger(QStringLiteral("BtnIndex"), row.btnIndex);
        table.Post();
    }
    NameListRows rows = ReadNameListRows(table);
    ASSERT_EQ(rows, source);

    int posts = 0;
    table.afterPost = [&posts](RecordTable&) { ++posts; };
    const std::vector<int> changed =
        ImportNameListBytes("1 A\r\nold2 Old name 2\r\n", false, rows).changedRows;
    WriteNameListRows(table, rows, changed);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(ReadNameListRows(table), rows);
    EXPECT_EQ(table.RecNo(), 1);
}

}  // namespace
