// The card number rules and the card file page's list without a door station: the checks in
// their orders, merges with duplicates and the 1000-row limit, the card file and CSV round trips.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "device/CardFile.h"
#include "device/DeviceFileError.h"
#include "link/CardCommands.h"
#include "ops/CardFileList.h"
#include "ops/CardNumbers.h"
#include "ops/CardOps.h"
#include "support/QStringPrint.h"

namespace {

const MasterCards kMasters{QStringLiteral("11111111"), QStringLiteral("12222222")};
const MasterCards kUnsetMasters{QStringLiteral("00000000"), QStringLiteral("00000000")};

QString Card(int n) {
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

CardList Cards(int first, int count, const QString& userCode = QStringLiteral("01")) {
    CardList cards;
    for (int i = 0; i < count; ++i)
        cards.emplace_back(userCode, Card(first + i));
    return cards;
}

}  // namespace

// One table for the three checks: each column is the key the check gives for the text.
TEST(CardNumbers, EveryCheckInItsOrder) {
    struct Case {
        const char* text;
        const MasterCards* masters;
        const char* dialogUser;    // CheckUserCardNo (trims)
        const char* dialogMaster;  // CheckMasterCardNo (trims, no master comparison)
        const char* fileValidate;  // ValidateCardNo (as it stands, master comparison first)
    } cases[] = {
        {"16777214", &kMasters, "", "", ""},
        {"00000001", &kMasters, "", "", ""},
        {"16777215", &kMasters, "APP_CardNoRangeError", "APP_CardNoRangeError",
         "APP_CardNoRangeError"},
        {"99999999", &kMasters, "APP_CardNoRangeError", "APP_CardNoRangeError",
         "APP_CardNoRangeError"},
        {"1234567", &kMasters, "APP_CardNoLengthError", "APP_CardNoLengthError",
         "APP_CardNoLengthError"},
        {"123456789", &kMasters, "APP_CardNoLengthError", "APP_CardNoLengthError",
         "APP_CardNoLengthError"},
        {"1234567A", &kMasters, "APP_CardNoMustBeNumber", "APP_CardNoMustBeNumber",
         "APP_CardNoMustBeNumber"},
        // Length before digits before range.
        {"9999999A9", &kMasters, "APP_CardNoLengthError", "APP_CardNoLengthError",
         "APP_CardNoLengthError"},
        {"9999999A", &kMasters, "APP_CardNoMustBeNumber", "APP_CardNoMustBeNumber",
         "APP_CardNoMustBeNumber"},
        // Blanks around the number: the dialogs trim, the file page does not.
        {" 12345678 ", &kMasters, "", "", "APP_CardNoLengthError"},
        {"", &kMasters, "APP_InputCardNo", "APP_InputMCard_Add", "APP_InputCardNo"},
        {"   ", &kMasters, "APP_InputCardNo", "APP_InputMCard_Add", "APP_CardNoLengthError"},
        // Master cards: last in the dialogs, second on the file page.
        {"11111111", &kMasters, "APP_UserManageCardSameError", "", "APP_UserManageCardSameError"},
        {" 12222222", &kMasters, "APP_UserManageCardSameError", "", "APP_CardNoLengthError"},
        {"00000000", &kUnsetMasters, "APP_UserManageCardSameError", "",
         "APP_UserManageCardSameError"},
        {"00000000", &kMasters, "", "", ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(CheckUserCardNo(text, *c.masters), QLatin1String(c.dialogUser)) << c.text;
        EXPECT_EQ(CheckMasterCardNo(text, "APP_InputMCard_Add"), QLatin1String(c.dialogMaster))
            << c.text;
        EXPECT_EQ(ValidateCardNo(text, *c.masters), QLatin1String(c.fileValidate)) << c.text;
    }
}

TEST(CardNumbers, CutAndUserCodes) {
    EXPECT_EQ(CutCardNo("1234567890"), "34567890");
    EXPECT_EQ(CutCardNo("1234"), "1234");
    const std::pair<const char*, const char*> codes[] = {
        {"00", "00"},  {"0", "00"},     {"5", "05"},      {"32", "32"},    {"33", nullptr},
        {"", nullptr}, {"-1", nullptr}, {"123", nullptr}, {"1a", nullptr},
    };
    for (const auto& [text, expected] : codes) {
        const auto code = NormalizeUserCode(QString::fromLatin1(text));
        if (expected)
            EXPECT_EQ(code.value_or("none"), QLatin1String(expected)) << text;
        else
            EXPECT_FALSE(code.has_value()) << text;
    }
}

TEST(CardListProblem, RefusesWhatTheStationCannotTake) {
    EXPECT_FALSE(CardListProblem(Cards(1, 20)).has_value());
    const struct {
        CardItem card;
        const char* key;
        const char* detail;
    } cases[] = {
        {CardItem("01", "1234567"), "APP_CardNoLengthError", " (1234567)"},
        {CardItem("01", "16777215"), "APP_CardNoRangeError", " (16777215)"},
        {CardItem("33", "12345678"), "APP_InvalidFile", " (12345678: 33)"},
        {CardItem("", "12345678"), "APP_InvalidFile", " (12345678: )"},
    };
    for (const auto& c : cases) {
        CardList cards = Cards(1, 3);
        cards.push_back(c.card);
        const auto problem = CardListProblem(cards);
        ASSERT_TRUE(problem.has_value()) << c.key;
        EXPECT_EQ(problem->LanguageKey(), QLatin1String(c.key));
        EXPECT_EQ(problem->Detail(), QLatin1String(c.detail));
    }
}

TEST(CardFileList, UserRowsFollowThePagesChecks) {
    CardFileList list;
    EXPECT_EQ(list.Add(CardItem("00", "9912345678"), kMasters), "");  // cut to its last 8
    EXPECT_TRUE(list.Contains("12345678"));
    EXPECT_EQ(list.Add(CardItem("03", "12345678"), kMasters), "APP_AlreadyExistsCardNo");
    EXPECT_EQ(list.Add(CardItem("03", "11111111"), kMasters), "APP_UserManageCardSameError");
    EXPECT_EQ(list.QuickAdd(" 12345678 ", "05", kMasters), "APP_AlreadyExistsCardNo");
    EXPECT_EQ(list.QuickAdd("1234", "05", kMasters), "APP_CardNoLengthError");
    EXPECT_EQ(list.QuickAdd(" 0010000001 ", "05", kMasters), "");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Rows()[1], CardItem("05", "10000001"));

    // Editing a row without changing its number posts; another row's number does not.
    EXPECT_EQ(list.Replace(0, CardItem("07", "12345678", "Ann"), kMasters), "");
    EXPECT_EQ(list.Replace(0, CardItem("07", "10000001"), kMasters), "APP_AlreadyExistsCardNo");
    EXPECT_EQ(list.Replace(0, CardItem("07", "05555555"), kMasters), "");
    EXPECT_FALSE(list.Contains("12345678"));
    EXPECT_TRUE(list.Contains("05555555"));
    list.Remove(0);
    EXPECT_FALSE(list.Contains("05555555"));
    EXPECT_EQ(list.Add(CardItem("00", "05555555"), kMasters), "");

    // The 1000-row limit comes first for a typed row, last for a scanned one.
    list.Append(Cards(100, 998));
    ASSERT_TRUE(list.IsFull());
    EXPECT_EQ(list.Add(CardItem("00", "12"), kMasters), "APP_MaxCardError");
    EXPECT_EQ(list.QuickAdd("12", "00", kMasters), "APP_CardNoLengthError");
    EXPECT_EQ(list.QuickAdd("04444444", "00", kMasters), "APP_MaxCardError");
}

TEST(CardFileList, MergesSkipDuplicatesAndStopAtTheLimit) {
    struct Case {
        const char* what;
        int before;       // rows 1 .. before already in the list
        CardList merge;  // what is appended
        int added, duplicates, overLimit;
    };
    CardList repeated = Cards(5000, 3);
    repeated.push_back(repeated.front());
    repeated.emplace_back("01", "0000005001");  // the same number once cut
    const Case cases[] = {
        {"all already there", 10, Cards(1, 10), 0, 10, 0},
        {"990 and 20 new", 990, Cards(5000, 20), 10, 0, 10},
        {"duplicates within the merge", 0, repeated, 3, 2, 0},
        {"full list", 1000, Cards(5000, 2), 0, 0, 2},
        {"1200 onto an empty list", 0, Cards(1, 1200), 1000, 0, 200},
    };
    for (const Case& c : cases) {
        CardFileList list;
        list.Append(Cards(1, c.before));
        const auto result = list.Append(c.merge);
        EXPECT_EQ(result.added, c.added) << c.what;
        EXPECT_EQ(result.duplicates, c.duplicates) << c.what;
        EXPECT_EQ(result.overLimit, c.overLimit) << c.what;
        EXPECT_EQ(result.LimitReached(), c.overLimit > 0) << c.what;
        EXPECT_EQ(list.Count(), c.before + c.added) << c.what;
    }
    // Open replaces the rows and keeps the numbers unique.
    CardFileList list;
    list.Append(Cards(1, 5));
    const auto opened = list.Load(repeated);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(opened.duplicates, 2);
    EXPECT_FALSE(list.Contains(Card(1)));
}

TEST(CardFileList, OwnersSurviveTheCardFile) {
    QTemporaryDir dir;
    CardFileList list;
    list.Append({CardItem("01", "00000001", "Åsa Öberg"),
                 CardItem("32", "00000002", "O'Neil, \"Jr\""), CardItem("00", "00000003")});
    const QString file = dir.filePath("owners.acd");
    SaveCardFile(file, list.ToCardList(), {}, {});
    QString add, del;
    CardFileList reopened;
    reopened.Load(LoadCardFile(file, add, del));
    EXPECT_EQ(reopened.Rows(), list.Rows());
    EXPECT_EQ(reopened.Rows()[1].CardOwner(), "O'Neil, \"Jr\"");
}

TEST(CardCsv, RoundTripKeepsEveryField) {
    const CardList cards = {
        CardItem("01", "00000001", "Åsa Öberg"), CardItem("32", "00000002", "O'Neil, \"Jr\""),
        CardItem("00", "00000003", "two\nlines"), CardItem("07", "16777214")};
    const QByteArray bytes = CardCsvBytes(cards);
    // UTF-8 with a byte-order mark: spreadsheet programs read non-ASCII owners right only so.
    EXPECT_TRUE(
        bytes.startsWith("\xEF\xBB\xBF" "Card No.,User Code,Owner\r\n00000001,01,\xC3\x85sa"));
    EXPECT_TRUE(bytes.contains("00000002,32,\"O'Neil, \"\"Jr\"\"\"\r\n"));
    const CsvRead read = ParseCardCsv(bytes);
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.cards, cards);

    QTemporaryDir dir;
    const QString file = dir.filePath("cards.csv");
    SaveCardCsv(file, cards);
    CardFileList list;
    list.Append({cards[1]});
    std::vector<CsvProblem> problems;
    const auto result = AppendCardCsv(list, file, &problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(result.added, 3);
    EXPECT_EQ(result.duplicates, 1);
    EXPECT_EQ(list.Count(), 4);
}

TEST(CardCsv, ReadsWhatSpreadsheetsWrite) {
    // Byte-order mark, semicolons, LF only, no owner column, an empty user code, blank lines.
    const CsvRead semicolons = ParseCardCsv(
        "\xEF\xBB\xBF"
        "Kartennr.;Code\n00000009;5\n\n;;\n00000010;\n");
    EXPECT_TRUE(semicolons.problems.empty());
    EXPECT_EQ(semicolons.cards,
              (CardList{CardItem("05", "00000009"), CardItem("00", "00000010")}));
    // No header: the first line is a card.
    EXPECT_EQ(ParseCardCsv("00000011,01,A\r\n").cards,
              (CardList{CardItem("01", "00000011", "A")}));
}

// The forms a spreadsheet saves in, read as the name-list import reads them (CsvReader.h):
// before, this import took UTF-8 and commas only, or ';' when the first line had no comma.
TEST(CardCsv, ReadsEverySpreadsheetFormLikeTheNameListImport) {
    const auto utf16 = [](const QString& text) {
        QByteArray bytes("\xFF\xFE");
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return bytes;
    };
    const CardList expected{CardItem("05", "00000009", QStringLiteral("M\u00fcller, A.")),
                            CardItem("07", "00000010", "Lee")};
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"tab separated",
         "Card No.\tUser Code\tOwner\r\n00000009\t05\tM\xC3\xBCller, A.\r\n"
         "00000010\t7\tLee\r\n"},
        {"UTF-16 with tabs",
         utf16(QStringLiteral("Card No.\tUser Code\tOwner\r\n00000009\t05\tM\u00fcller, A.\r\n"
                              "00000010\t07\tLee\r\n"))},
        {"semicolons, a comma in the first line, the bus code page",
         "Card No.;User Code;Owner, Name\n00000009;05;M\xFCller, A.\n00000010;07;Lee\n"},
        {"an empty line before the header",
         "\r\nCard;Code;Owner\r\n00000009;5;\"M\xC3\xBCller, A.\"\r\n"
         "00000010;07;Lee"},
    };
    for (const Case& c : cases) {
        const CsvRead read = ParseCardCsv(c.bytes);
        EXPECT_TRUE(read.problems.empty()) << c.what;
        EXPECT_EQ(read.cards, expected) << c.what;
    }
    // Bytes that are no text are refused as a file, not read as wrong lines.
    EXPECT_THROW(ParseCardCsv(QByteArray("00000009,05,\0\0\0", 15)), DeviceFileError);
    // Control characters of an owner become spaces: the list written as CSV reads back.
    const CsvRead controls = ParseCardCsv("00000009,05,Anne\x01Marie Smith and family\r\n");
    ASSERT_EQ(controls.cards.size(), 1u);
    EXPECT_EQ(controls.cards[0].CardOwner(), QStringLiteral("Anne Marie Smith and family"));
}

// The mark is read back as a mark: a file without a header keeps its first card.
TEST(CardCsv, TheByteOrderMarkIsNoPartOfTheFirstCard) {
    const CsvRead read = ParseCardCsv("\xEF\xBB\xBF" "00000011,01,\xC3\x85sa\r\n00000012,02,B\r\n");
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.cards, (CardList{CardItem("01", "00000011", QStringLiteral(u"\u00c5sa")),
                                    CardItem("02", "00000012", "B")}));
}

// A file of a great many wrong lines (a 4 MiB file of one-character lines holds 1.4 million)
// lists the first 20 and counts the others; a long wrong field is named by its beginning.
TEST(CardCsv, WrongLinesBeyondTwentyAreCountedNotListed) {
    QByteArray bytes = "Card No.\n" + QByteArray(300, '7') + "\n";
    for (int i = 0; i < 1398000; ++i)
        bytes += "x\n";
    ASSERT_LE(bytes.size(), 4 * 1024 * 1024);
    const CsvRead read = ParseCardCsv(bytes);
    EXPECT_TRUE(read.cards.empty());
    ASSERT_EQ(read.problems.size(), size_t(kMaxListedCsvProblems));
    EXPECT_EQ(read.unlistedProblems, 1398001 - kMaxListedCsvProblems);
    EXPECT_EQ(read.problems[0].value, QString(40, u'7') + u'\u2026');
    EXPECT_EQ(read.problems[19].line, 21);
    const QStringList lines = CsvProblemsText(read.problems, read.unlistedProblems).split(u'\n');
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines[1], "Line 3: Card No. length must be 8! (x)");
    EXPECT_EQ(lines[20], "... and 1397981 more lines with problems.");
}

TEST(CardCsv, WrongLinesAreReportedAndNothingIsAdded) {
    const QByteArray bytes =
        "Card No.,User Code,Owner\r\n"
        "00000001,01,fine\r\n"
        "12345,01,lost zeros\r\n"
        "00000003,\"40\",\"multi\nline\"\r\n"
        "1677721X,01,\r\n"
        "16777215,01,\r\n"
        ",02,no number\r\n";
    const CsvRead read = ParseCardCsv(bytes);
    EXPECT_TRUE(read.cards.empty());
    ASSERT_EQ(read.problems.size(), 5u);
    const std::pair<int, const char*> expected[] = {
        {3, "APP_CardNoLengthError"}, {4, "APP_InvalidFile"}, {6, "APP_CardNoMustBeNumber"},
        {7, "APP_CardNoRangeError"},  {8, "APP_InputCardNo"},
    };
    for (size_t i = 0; i < read.problems.size(); ++i) {
        EXPECT_EQ(read.problems[i].line, expected[i].first) << i;
        EXPECT_EQ(read.problems[i].key, QLatin1String(expected[i].second)) << i;
    }
    EXPECT_TRUE(
        CsvProblemsText(read.problems)
            .startsWith("Line 3: Card No. length must be 8! (12345)\nLine 4: Invalid file (40)"));

    QTemporaryDir dir;
    const QString file = dir.filePath("bad.csv");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    CardFileList list;
    list.Append(Cards(100, 2));
    std::vector<CsvProblem> problems;
    const auto result = AppendCardCsv(list, file, &problems);
    EXPECT_EQ(result.added, 0);
    EXPECT_EQ(problems.size(), 5u);
    EXPECT_EQ(list.Count(), 2);
}

// A station that reports five cards but delivers none: every frame up to 66 is asked for, an
// empty frame does not end the read, and the list holds what arrived.
TEST(ReadDeviceCardList, StopsAfterFrame66WhenCardsAreMissing) {
    std::vector<int> frames;
    const CommandRunner run = [&](DeviceCommand& request) {
        ExchangeResult result;
        result.succeeded = true;
        if (auto* read = dynamic_cast<RequestC1ReadCardFrame*>(&request)) {
            frames.push_back(read->FrameNo());
            auto reply = std::make_unique<ReplyC1CardFrame>();
            if (read->FrameNo() == 3)
                reply->AddCard("00000077", "04");
            result.reply = std::move(reply);
        } else {
            auto info = std::make_unique<ReplyC0AccessInfo>();
            info->SetHasAccess(true);
            info->SetCardCount(5);
            result.reply = std::move(info);
        }
        return result;
    };
    NoProgress quiet;
    const auto read = ReadDeviceCardList(run, quiet);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(frames.size(), size_t(kCardReadFrames));
    EXPECT_EQ(frames.back(), 66);
    EXPECT_EQ(read->cards, (CardList{CardItem("04", "00000077")}));
}
