// The File Operation sub-page against the station's cards: Compare with Station shows the card
// differences by group, Synchronise asks with the counts (No keeps everything) and then makes
// the station hold the list's cards, verified.

#include "CardsTestSupport.h"
#include "ui/DifferencesDialog.h"
#include "ui/EnabledWithReason.h"

#include <QPushButton>

#include <algorithm>

namespace {

using Kind = ScriptedPrompter::Kind;

class CardSyncPageTest : public CardsPageTest {
protected:
    // The station holds 00012345 (01), 00012346 (02) and 00777777 (00); the list holds
    // 00012345 (01), 00012346 (05) and 00099999 (03): one card added, one removed, one changed.
    void SetUp() override {
        // The station must be started before MakePage so the page's buttons see a linked station.
        CardsPageTest::SetUp();
        StartStation(DeviceState::Defaults());
        MakePage();
        const CardList list{{"01", "00012345", ""}, {"05", "00012346", ""}, {"03", "00099999", ""}};
        const QString file = Path("list.acd");
        // The list is saved with master cards 11111111 and 22222222 and opened through the page's
        // own Open button, with the file dialog answered by the prompter. The assertion stops
        // every test unless all three cards loaded.
        SaveCardFile(file, list, QStringLiteral("11111111"), QStringLiteral("22222222"));
        prompter.PlanOpenFile(file);
        Child<QPushButton>(page, "Btn_OpenAccessFile")->click();
        ASSERT_EQ(File().Cards().Count(), 3);
        // Clearing the prompter here means each test sees only the prompts its own clicks raise.
        prompter.Clear();
    }
    void Click(const char* name) { Child<QPushButton>(page, name)->click(); }

    // Sorted by card number, so comparisons do not depend on the order the station reports its
    // cards.
    std::vector<std::pair<qint64, int>> StationCards() {
        auto cards = Station().State().Cards();
        std::sort(cards.begin(), cards.end());
        return cards;
    }
};

TEST_F(CardSyncPageTest, CompareListsTheAddedRemovedAndChangedCardsByGroup) {
    int shown = 0;
    // The hook stands in for showing the differences dialog and returns Rejected, so nothing is
    // written.
    ScopedFormHook hook([&](BaseForm& form) {
        ++shown;
        auto* dialog = dynamic_cast<DifferencesDialog*>(&form);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        // The groups come in the order only-in-list, only-on-station, changed. Column 1 holds the
        // station's user code and column 2 the list's. For example, 00012346 shows 02 then 05,
        // 00099999 has only column 2 (03), and 00777777 has only column 1 (00).
        EXPECT_EQ(dialog->GroupCaptions(),
                  (QStringList{Lang("Label_DiffOnlyInList"), Lang("Label_DiffOnlyOnStation"),
                               Lang("Label_DiffUserCodeChanged")}));
        EXPECT_EQ(dialog->RowCount(), 3);
        EXPECT_EQ(dialog->RowTexts(0).first(), "00099999");
        EXPECT_TRUE(dialog->RowTexts(0).at(2).startsWith("03"));
        EXPECT_EQ(dialog->RowTexts(1).first(), "00777777");
        EXPECT_TRUE(dialog->RowTexts(1).at(1).startsWith("00"));
        EXPECT_EQ(dialog->RowTexts(2).first(), "00012346");
        EXPECT_TRUE(dialog->RowTexts(2).at(1).startsWith("02"));
        EXPECT_TRUE(dialog->RowTexts(2).at(2).startsWith("05"));
        // Read-only: nothing to choose.
        EXPECT_EQ(dialog->ChoiceBox(0), nullptr);
        return int(QDialog::Rejected);
    });
    Click("Btn_CompareCards");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(prompter.Count(Kind::Error), 0);
    ExpectCleanedUp();
}

// With no answer planned, the first click must leave the station exactly as before. The counts 1,
// 1, 1 are one card added, one removed and one changed.
TEST_F(CardSyncPageTest, SynchroniseAsksWithTheCountsAndNoKeepsEverything) {
    const auto before = StationCards();
    Click("Btn_SyncCards");
    const QStringList questions = prompter.Texts(Kind::YesNo);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], LangNumbers("APP_CardSyncConfirm", {1, 1, 1}));
    EXPECT_EQ(prompter.DefaultsOffered(Kind::YesNo), std::vector<YesNoCancel>{YesNoCancel::No});
    EXPECT_EQ(StationCards(), before);

    prompter.Clear();
    // Answered Yes, the station ends with exactly the list's cards: 00777777 is gone, 00012346
    // moves to user code 05, and 00099999 is added with 03.
    prompter.PlanYesNo(true);
    Click("Btn_SyncCards");
    EXPECT_EQ(prompter.Texts(Kind::Info),
              QStringList{LangNumbers("APP_CardSyncVerified", {1, 1, 1})});
    EXPECT_EQ(StationCards(),
              (std::vector<std::pair<qint64, int>>{{12345, 1}, {12346, 5}, {99999, 3}}));
    ExpectCleanedUp();
}

TEST_F(CardSyncPageTest, SynchroniseIsNotOfferedForAnEmptyListAndSaysWhy) {
    auto* sync = Child<QPushButton>(page, "Btn_SyncCards");
    EXPECT_TRUE(sync->isEnabled());
    // Answers No to the question that the New button raises, so the page's list is replaced by an
    // empty one.
    prompter.PlanYesNoCancel(YesNoCancel::No);
    Click("Btn_NewAccessFile");
    ASSERT_EQ(File().Cards().Count(), 0);
    EXPECT_FALSE(sync->isEnabled());
    EXPECT_EQ(DisabledReason(sync), Lang("APP_CardListEmpty"));
    // Compare still is: it shows what the station holds.
    EXPECT_TRUE(Child<QPushButton>(page, "Btn_CompareCards")->isEnabled());
}

}  // namespace
