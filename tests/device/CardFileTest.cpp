/*
 * Tests the card file, a list of card items stored with two master card numbers. It checks the
 * layout CardFileBytes writes against fixtures, round trips through DeviceRecord::SaveCardList and
 * LoadCardList, and the reading rules of LoadCardFile and LoadCardFileBytes. Loading hands the
 * master cards back through the two reference parameters. A successful read overwrites them, even
 * with empty values, while a missing or refused file leaves them as passed in.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "FileTestSupport.h"
#include "device/CardFile.h"
#include "device/DeviceFileError.h"
#include "device/DeviceRecord.h"

namespace {

class CardFileTest : public ::testing::Test {
protected:
    // Builds a file name inside the fixture's temporary directory, which is removed with the
    // fixture after each test.
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(CardFileTest, WrittenLayoutIsByteExact) {
    const QByteArray empty = CardFileBytes({}, {}, {});
    // On a mismatch the produced bytes are printed as text, so the differing part can be read in
    // the failure message.
    EXPECT_EQ(empty, ReadBytes(DeviceFixture("layout_cards_empty.acd"))) << Utf16Text(empty);

    const CardList cards = {CardItem(QStringLiteral("1"), QStringLiteral("12345678")),
                             CardItem(QStringLiteral("32"), QStringLiteral("87654321"),
                                       QStringLiteral("O'Brien & Co"))};
    const QByteArray two =
        CardFileBytes(cards, QStringLiteral("00000001"), QStringLiteral("16777214"));
    EXPECT_EQ(two, ReadBytes(DeviceFixture("layout_cards_two.acd"))) << Utf16Text(two);
}

TEST_F(CardFileTest, EmptyListRoundTrip) {
    DeviceRecord::SaveCardList({}, QString(), Path("empty.acd"), QString());
    // Non-empty starting values show that an empty file clears both master cards instead of
    // leaving them as they were.
    QString add = QStringLiteral("x"), del = QStringLiteral("y");
    const CardList cards = DeviceRecord::LoadCardList(Path("empty.acd"), add, del);
    EXPECT_TRUE(cards.empty());
    EXPECT_TRUE(add.isEmpty());
    EXPECT_TRUE(del.isEmpty());
}

TEST_F(CardFileTest, ThousandCardsRoundTripInOrder) {
    CardList cards;
    for (int i = 0; i < 1000; ++i) {
        // User codes cycle through 1..32, and card numbers count down in steps of 7, padded to
        // eight digits: i = 0 gives "16777214" and i = 999 gives "16770221". Every third card gets
        // an owner with characters XML must escape.
        cards.emplace_back(QString::number(i % 32 + 1),
                           QStringLiteral("%1").arg(16777214 - i * 7, 8, 10, QLatin1Char('0')),
                           i % 3 == 0 ? QStringLiteral("Owner <%1> & \"co\"").arg(i) : QString());
    }
    cards.push_back(cards.front());  // a duplicate stays
    DeviceRecord::SaveCardList(cards, QStringLiteral("00000011"), Path("many.acd"),
                                QStringLiteral("00000022"));
    QString add, del;
    const CardList loaded = DeviceRecord::LoadCardList(Path("many.acd"), add, del);
    // Comparing the whole lists checks the order and that the duplicate at the end was not merged
    // away.
    EXPECT_EQ(loaded, cards);
    EXPECT_EQ(add, QStringLiteral("00000011"));
    EXPECT_EQ(del, QStringLiteral("00000022"));
}

TEST_F(CardFileTest, AMissingFileGivesAnEmptyListAndKeepsTheMasterCards) {
    QString add = QStringLiteral("11111111"), del = QStringLiteral("22222222");
    EXPECT_TRUE(LoadCardFile(Path("nothing.acd"), add, del).empty());
    EXPECT_EQ(add, QStringLiteral("11111111"));
    EXPECT_EQ(del, QStringLiteral("22222222"));
}

TEST_F(CardFileTest, ReadingRules) {
    {
        QString add, del;
        const CardList cards = LoadCardFile(DeviceFixture("cards_duplicates.acd"), add, del);
        // Three cards come back in file order; the first and third share card number 12345678, and
        // both are kept.
        ASSERT_EQ(cards.size(), 3u);
        EXPECT_EQ(cards[0],
                  CardItem(QStringLiteral("1"), QStringLiteral("12345678"), QStringLiteral("a")));
        EXPECT_EQ(cards[1].CardNo(), QStringLiteral("00000002"));
        EXPECT_EQ(cards[2],
                  CardItem(QStringLiteral("3"), QStringLiteral("12345678"), QStringLiteral("c")));
        EXPECT_EQ(add, QStringLiteral("11111111"));
        EXPECT_EQ(del, QStringLiteral("22222222"));
    }
    {
        QString add = QStringLiteral("old"), del = QStringLiteral("old");
        const CardList cards = LoadCardFile(DeviceFixture("cards_missing_attrs.acd"), add, del);
        // An element with no attributes reads as a default CardItem, and one without a card number
        // gets an empty number; del comes back empty instead of keeping "old", while add takes the
        // file's value.
        const CardList expected = {CardItem(QStringLiteral("5"), QStringLiteral("12345678")),
                                    CardItem(QStringLiteral("6"), QString()), CardItem()};
        EXPECT_EQ(cards, expected);
        EXPECT_EQ(add, QStringLiteral("11111111"));
        EXPECT_TRUE(del.isEmpty());
    }
    const struct {
        const char* file;
        bool invalidFile;  // otherwise the parser's error
    } failures[] = {
        {"cards_wrong_root.acd", true}, {"cards_no_accesscontrol.acd", true},
        {"cards_malformed.acd", false}, {"read_not_xml.ddx", false},
        {"read_truncated.ddx", true},   {"read_empty.ddx", false},
    };
    // For each refused file the error's kind must match, and the master cards "A" and "D" passed
    // in must survive, so a failed load changes nothing the caller handed over.
    for (const auto& f : failures) {
        SCOPED_TRACE(f.file);
        QString add = QStringLiteral("A"), del = QStringLiteral("D");
        try {
            LoadCardFile(DeviceFixture(f.file), add, del);
            ADD_FAILURE() << "loaded";
        } catch (const DeviceFileError& e) {
            EXPECT_EQ(e.IsInvalidFile(), f.invalidFile) << e.what();
        }
        EXPECT_EQ(add, QStringLiteral("A"));
        EXPECT_EQ(del, QStringLiteral("D"));
    }
}

// Two card lists in one file: the restore would write the first and drop the second silently.
TEST_F(CardFileTest, ASecondAccessControlElementIsRefused) {
    const QByteArray list =
        "<AccessControl MCard_Add=\"11111111\" MCard_Del=\"22222222\">"
        "<Access CardNo=\"00000001\" UserCode=\"1\" CardOwner=\"\"/></AccessControl>";
    QString add = QStringLiteral("A"), del = QStringLiteral("D");
    try {
        // The same well-formed list twice inside one Root must throw, while the single list below
        // loads, so the element count alone decides.
        LoadCardFileBytes("<Root>" + list + list + "</Root>", add, del);
        ADD_FAILURE() << "loaded";
    } catch (const DeviceFileError& e) {
        EXPECT_EQ(e.EnglishText(), "Invalid file: more than one <AccessControl> element");
    }
    EXPECT_EQ(add, QStringLiteral("A"));
    EXPECT_EQ(LoadCardFileBytes("<Root>" + list + "</Root>", add, del).size(), 1u);
}

TEST_F(CardFileTest, AFailedSaveThrows) {
    // A path in a folder that does not exist cannot be written, and the failure comes out as
    // DeviceFileError rather than a silent return.
    EXPECT_THROW(SaveCardFile(Path("missing/x.acd"), {}, {}, {}), DeviceFileError);
}
