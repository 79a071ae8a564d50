// The CSV reader shared by the name-list and card imports: one table of inputs and the cells
// they read to.

#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

#include "codepage/BusCodePage.h"
#include "device/CsvReader.h"
#include "device/DeviceFileError.h"

namespace {

using Records = std::vector<QStringList>;

// Encodes text as UTF-16 with a leading byte-order mark, one QChar at a time in the chosen byte
// order: with bigEndian false, "ü" (0x00FC) becomes FF FE FC 00.
QByteArray Utf16(const QString& text, bool bigEndian) {
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1}
                           : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

// Calls Next until it returns an empty optional, which ends the input; the records are kept in
// reading order.
std::vector<CsvRecord> ReadAll(const QByteArray& bytes) {
    CsvReader reader(bytes);
    std::vector<CsvRecord> records;
    while (std::optional<CsvRecord> record = reader.Next())
        records.push_back(*record);
    return records;
}

// Records as one line of text for the failure message: [a|b][c], line ends as \r and \n.
std::string Show(const Records& records) {
    QString text;
    for (const QStringList& fields : records) {
        QString shown = fields.join(u'|');
        shown.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
        text += u'[' + shown + u']';
    }
    return text.toStdString();
}

// Drops the line numbers, so the records read compare with the expected field lists alone.
std::string Show(const std::vector<CsvRecord>& records) {
    Records fields;
    for (const CsvRecord& record : records)
        fields.push_back(record.fields);
    return Show(fields);
}

TEST(CsvReader, ReadsWhatSpreadsheetsWrite) {
    // The "not UTF-8" case expects byte FC to read as ü, which holds for windows-1252; under
    // another bus code page that case would fail for an unrelated reason.
    ASSERT_EQ(BusCodePage(), QByteArray("windows-1252"));
    struct Case {
        const char* what;
        QByteArray bytes;
        Records expected;
    };
    const Case cases[] = {
        // Line ends, with and without one after the last record.
        {"comma, no line end at the end", "a,b,c", {{"a", "b", "c"}}},
        {"CR LF with one at the end", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"LF", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"CR alone", "a;b\rc;d\r", {{"a", "b"}, {"c", "d"}}},
        {"nothing", "", {}},
        {"an empty line is a record", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"a line end only", "\r\n", {{""}}},
        // The separator: the most frequent of the first non-empty line outside quotes.
        {"semicolon", "1;Smith\n2;Lee", {{"1", "Smith"}, {"2", "Lee"}}},
        {"tab", "1\tA, B\tx\n2\tC", {{"1", "A, B", "x"}, {"2", "C"}}},
        {"more semicolons than commas", "a;b;c,d\n", {{"a", "b", "c,d"}}},
        {"a tie goes to the comma", "a;b,c\n", {{"a;b", "c"}}},
        {"then to the semicolon", "a;b\tc\n", {{"a", "b\tc"}}},
        {"empty first lines are passed over", "\r\n  \r\n1;2\r\n", {{""}, {"  "}, {"1", "2"}}},
        {"separators in quotes are not counted", "\"x,y,z\";w\n1;2", {{"x,y,z", "w"}, {"1", "2"}}},
        {"no separator: one column", "Smith\nLee", {{"Smith"}, {"Lee"}}},
        // Quotes.
        {"quoted separator", "\"101\",\"Smith, John\"", {{"101", "Smith, John"}}},
        {"doubled quote", "\"1\"\"A\";\"B\"", {{"1\"A", "B"}}},
        {"empty quoted field", "\"\",x", {{"", "x"}}},
        {"CR LF in quotes", "\"1\",\"A\r\nB\"\r\n2,C", {{"1", "A\r\nB"}, {"2", "C"}}},
        {"LF in quotes", "\"A\nB\"", {{"A\nB"}}},
        {"blanks before the quote dropped, text after it kept",
         "a,  \"b\" x,c",
         {{"a", "b x", "c"}}},
        {"a quote inside a field", "a\"b,c\"", {{"a\"b", "c\""}}},
        {"missing closing quote: the rest of the text", "a,\"bc\nd,e\n", {{"a", "bc\nd,e\n"}}},
        // Fields as they stand.
        {"blanks kept", " a , b ", {{" a ", " b "}}},
        {"empty fields", ",,\na,,b", {{"", "", ""}, {"a", "", "b"}}},
        {"one separator", ",", {{"", ""}}},
        // Encodings.
        {"UTF-8 byte-order mark",
         "\xEF\xBB\xBF"
         "a,M\xC3\xBCller",
         {{"a", "M\u00fcller"}}},
        {"UTF-8 without mark", "a,M\xC3\xBCller", {{"a", "M\u00fcller"}}},
        {"not UTF-8: the bus code page", "a;M\xFCller", {{"a", "M\u00fcller"}}},
        {"UTF-16 LE",
         Utf16(QStringLiteral("a;\u00fc\r\nb;c"), false),
         {{"a", "\u00fc"}, {"b", "c"}}},
        {"UTF-16 BE", Utf16(QStringLiteral("a\t\u20ac"), true), {{"a", "\u20ac"}}},
    };
    // Comparing the shown text lets a failure print both sides as readable lines, tagged with the
    // case's description.
    for (const Case& c : cases)
        EXPECT_EQ(Show(ReadAll(c.bytes)), Show(c.expected)) << c.what;
}

TEST(CsvReader, RecordsKnowTheirLineAndWhetherTheyAreBlank) {
    const std::vector<CsvRecord> records = ReadAll("h;x\r\n\"a\nb\";1\r\n\r\n ; \rc;\"\"\n");
    ASSERT_EQ(records.size(), 5u) << Show(records);
    const int lines[] = {1, 2, 4, 5, 6};
    const bool blank[] = {false, false, true, true, false};
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].line, lines[i]) << i;
        EXPECT_EQ(records[i].IsBlank(), blank[i]) << i;
    }
    // Blank means every field is empty or whitespace; a quote character is content, so the second
    // record is not blank.
    EXPECT_TRUE((CsvRecord{1, {" ", "\t", ""}}.IsBlank()));
    EXPECT_FALSE((CsvRecord{1, {"", "\""}}.IsBlank()));
}

TEST(CsvReader, BytesThatAreNoTextAreRefused) {
    // A NUL byte, a binary file header, a run of control characters, and UTF-16 text that decodes
    // to a NUL must each be refused when the reader is constructed, before any Next call.
    const QByteArray cases[] = {
        QByteArray("a,b\0c", 5), QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
        QByteArray("1,A\x01\x02\x03\x04\x05\x06\x07"),
        QByteArray("\xFF\xFE"
                   "1\0,\0\0\0",
                   8),  // UTF-16 with a NUL character
    };
    for (const QByteArray& bytes : cases) {
        try {
            CsvReader reader(bytes);
            ADD_FAILURE() << bytes.toHex(' ').toStdString() << " was read";
        } catch (const DeviceFileError& error) {
            EXPECT_TRUE(error.IsInvalidFile());
            EXPECT_EQ(error.Detail(), QStringLiteral("not a text file"));
        }
    }
    // A few control characters in a longer text are still text.
    EXPECT_EQ(ReadAll("00000001,01,Anne\x01Marie Smith\r\n").front().fields.value(2),
              QStringLiteral("Anne\x01Marie Smith"));
}

}  // namespace
