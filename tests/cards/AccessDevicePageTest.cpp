// The Device Operation sub-page and the card dialogs against the simulated door station.

#include "CardsTestSupport.h"
#include "cards/CardDialogs.h"
#include "ui/EnabledWithReason.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace {

using Kind = ScriptedPrompter::Kind;

class DevicePageTest : public CardsPageTest {
protected:
    void Click(const char* name) { Child<QPushButton>(page, name)->click(); }

    // A card file with `count` cards and master cards 22222222 / 33333333.
    QString CardFile(int count) {
        const QString path = Path("cards.acd");
        SaveCardFile(path, MakeCards(count), QStringLiteral("22222222"),
                     QStringLiteral("33333333"));
        return path;
    }

    // Restore From File of `count` cards, the card view answered with `viewResult` and the
    // question that follows it with Yes.
    void Restore(int count, int viewResult = QDialog::Accepted) {
        prompter.PlanOpenFile(CardFile(count));
        if (viewResult == QDialog::Accepted)
            prompter.PlanYesNo(true);
        SetFormExecHook([this, viewResult](BaseForm& form) {
            auto& view = dynamic_cast<CardViewDialog&>(form);
            shownCards = view.CardNos();
            viewMasters = {view.m_masterCardAddLabel->text(), view.m_masterCardDeleteLabel->text()};
            viewHasCancel = !view.m_cancelButton->isHidden();
            return viewResult;
        });
        Click("Btn_RestoreAccess");
    }

    QStringList shownCards;
    QStringList viewMasters;
    bool viewHasCancel = false;
};

TEST_F(DevicePageTest, RestoreOfSixteenCardsClearsOnceAndWritesTwoFrames) {
    StartStation(StationWithCards(5));
    MakePage();
    Restore(16);
    EXPECT_EQ(prompter.Texts(Kind::YesNo),
              QStringList{"The 16 cards of the file replace the 5 cards on the door station. "
                          "Continue?"});
    EXPECT_EQ(prompter.DefaultsOffered(Kind::YesNo), std::vector<YesNoCancel>{YesNoCancel::No});
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{"Restore access data successed"});
    EXPECT_EQ(shownCards.size(), 16);
    EXPECT_EQ(viewMasters, (QStringList{"22222222", "33333333"}));
    EXPECT_TRUE(viewHasCancel) << "mode Download keeps OK and Cancel";
    EXPECT_EQ(context->codes, (std::vector<quint8>{0xC0, 0xC2, 0xC4, 0xC4}));
    EXPECT_EQ(context->progressMax, 5);
    const DeviceState state = Station().State();
    EXPECT_EQ(state.CardCount(), 16);
    EXPECT_TRUE(state.HasCard(2000015));
    EXPECT_EQ(state.masterCardAdd, 11111111) << "the file's master cards are not written";
    ExpectCleanedUp();
}

TEST_F(DevicePageTest, RestoreCancelledOrRefusedPartWay) {
    StartStation(StationWithCards(5));
    MakePage();
    // Cancel in the card view: nothing but the access query, no message.
    Restore(16, QDialog::Rejected);
    EXPECT_EQ(context->codes, std::vector<quint8>{0xC0});
    EXPECT_EQ(prompter.Count(Kind::Error) + prompter.Count(Kind::Info), 0);
    EXPECT_EQ(Station().State().CardCount(), 5);

    // The second frame refused with the result "0": the message says what the station answered
    // and how far the restore got.
    int frames = 0;
    context->beforeExchange = [&](quint8 code) {
        if (code == 0xC4 && ++frames == 2)
            Station().UpdateFaults([](SimFaults& f) { f.refusedCardCode = "0"; });
    };
    Restore(16);
    const QStringList errors = prompter.Texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0],
              "Download failed,Please try again! The door station answered \"0\": it refused "
              "the command (no access control, or a card number it does not take).\n"
              "15 of 16 cards were written and confirmed.\n"
              "1 more cards were sent, but the door station did not confirm them.\n"
              "The door station now holds 15 cards.");
    EXPECT_EQ(prompter.Count(Kind::Info), 0);
    EXPECT_EQ(Station().State().CardCount(), 15);
    ExpectCleanedUp();
}

// A cancel during a card list write stops between two frames: the information box says how many
// cards reached the station, which holds those and no others after its clear.
TEST_F(DevicePageTest, CancelledCardWritesSayHowManyCardsWereWritten) {
    StartStation(StationWithCards(5));
    MakePage();
    const struct {
        const char* command;
        std::function<void()> write;
    } cases[] = {
        {"Restore From File", [this] { Restore(100); }},
        {"Download To Device",
         [this] {
             prompter.PlanOpenFile(CardFile(100));
             Click("Btn_OpenAccessFile");
             prompter.PlanYesNo(true);
             Click("Btn_DownloadFile");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        prompter.Clear();
        context->codes.clear();
        context->offers = 0;
        context->progressSteps = 0;
        // Clicked during the fifth step: positions 2 and 3, the frames built, two frames written.
        context->cancelAtStep = 5;
        c.write();
        EXPECT_EQ(prompter.Count(Kind::Error), 0);
        const QStringList infos = prompter.Texts(Kind::Info);
        ASSERT_EQ(infos.size(), 1);
        EXPECT_TRUE(infos[0].startsWith("Cancelled: 30 of 100 cards were written"))
            << infos[0].toStdString();
        EXPECT_EQ(std::count(context->codes.begin(), context->codes.end(), 0xC4), 2);
        EXPECT_EQ(context->offers, 1) << "Cancel offered while the cards were written";
        const DeviceState state = Station().State();
        EXPECT_EQ(state.CardCount(), 30);
        EXPECT_TRUE(state.HasCard(2000029));
        EXPECT_FALSE(state.HasCard(2000030));
        ExpectCleanedUp();
    }
}

// The card view in mode Delete: the selected rows go from the last to the first.
TEST_F(DevicePageTest, CardViewDeletesSelectedRowsFromTheLast) {
    StartStation(StationWithCards(5));
    MakePage();
    QStringList left;
    QString countShown;
    SetFormExecHook([&](BaseForm& form) {
        auto& view = dynamic_cast<CardViewDialog&>(form);
        EXPECT_TRUE(view.m_cancelButton->isHidden());
        EXPECT_EQ(view.m_okButton->text(), QStringLiteral("Close"));
        EXPECT_EQ(view.m_cardCountLabel->text(), QStringLiteral("5"));
        for (int row : {1, 2, 4})
            view.m_accessGrid->item(row, 0)->setCheckState(Qt::Checked);
        context->codes.clear();
        prompter.PlanYesNo(true);
        view.onDeleteClicked();
        left = view.CardNos();
        countShown = view.m_cardCountLabel->text();
        return int(QDialog::Accepted);
    });
    Click("Btn_DeleteAccess");
    EXPECT_EQ(context->codes, (std::vector<quint8>{0xC3, 0xC3, 0xC3}));
    EXPECT_EQ(left, (QStringList{"10000000", "10000003"}));
    EXPECT_EQ(countShown, QStringLiteral("2")) << "the total follows the list";
    EXPECT_EQ(prompter.Texts(Kind::Info),
              QStringList{"Successed delete selected cards from device"});
    const DeviceState state = Station().State();
    EXPECT_EQ(state.CardCount(), 2);
    EXPECT_TRUE(state.HasCard(10000003));
    EXPECT_FALSE(state.HasCard(10000004));
    ExpectCleanedUp();
}

// Deleting in the card view, linked and not, with and without a selection.
TEST_F(DevicePageTest, CardViewDeletionCases) {
    struct Case {
        bool linked;
        bool selectFirst;
        QString message;  // an error when not linked, else an information
        int rowsLeft;
    } cases[] = {
        {true, false, "There no card selected", 3},
        {true, true, "Successed delete selected cards from device", 2},
        {false, true, "The device not connected", 3},
    };
    StartStation(StationWithCards(3));
    MakePage();
    RecordingPageContext unlinked;  // on a link that is never started
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        prompter.Clear();
        auto view = CreateForm<CardViewDialog>(c.linked ? *context : unlinked, nullptr);
        view->SetCardList(MakeCards(3));
        view->SetDeleted(true);
        EXPECT_EQ(view->m_deleteButton->isEnabled(), c.linked);
        EXPECT_EQ(view->m_deleteButton->toolTip().isEmpty(), c.linked);
        view->onSelectAllClicked();
        view->onDeselectAllClicked();
        if (c.selectFirst)
            view->m_accessGrid->item(0, 0)->setCheckState(Qt::Checked);
        prompter.PlanYesNo(true);
        view->onDeleteClicked();
        // Asked before anything is deleted; without a station or a selection there is nothing
        // to ask.
        EXPECT_EQ(prompter.Count(Kind::YesNo), c.linked && c.selectFirst ? 1 : 0);
        EXPECT_EQ(prompter.Texts(c.linked ? Kind::Info : Kind::Error), QStringList{c.message});
        EXPECT_EQ(view->m_accessGrid->rowCount(), c.rowsLeft);
        EXPECT_EQ(view->m_cardCountLabel->text(), QString::number(c.rowsLeft));
    }
}

TEST_F(DevicePageTest, ViewModeShowsOnlyClose) {
    StartStation(StationWithCards(0));
    MakePage();
    bool checked = false;
    SetFormExecHook([&](BaseForm& form) {
        auto& view = dynamic_cast<CardViewDialog&>(form);
        EXPECT_TRUE(view.m_deleteButton->isHidden());
        EXPECT_TRUE(view.m_selectAllButton->isHidden());
        EXPECT_TRUE(view.m_accessGrid->isColumnHidden(0));
        EXPECT_TRUE(view.m_cancelButton->isHidden());
        EXPECT_EQ(view.m_cardCountLabel->text(), QStringLiteral("0"));
        checked = true;
        return int(QDialog::Rejected);
    });
    Click("Btn_ViewCard");
    EXPECT_TRUE(checked);
    EXPECT_EQ(context->codes, (std::vector<quint8>{0xC0, 0xC0})) << "no card frame for 0 cards";
}

// The input dialog: a swipe at the station's reader fills the card number, never while an
// operation holds the bus; OK adds the card; the next showing starts empty with the same code.
TEST_F(DevicePageTest, InputDialogTakesTheSwipedCardAndAddsIt) {
    StartStation(StationWithCards(0));
    MakePage();
    int showings = 0;
    SetFormExecHook([&](BaseForm& form) {
        auto& input = dynamic_cast<CardInputDialog&>(form);
        if (++showings > 1) {
            EXPECT_TRUE(input.m_cardNoEdit->text().isEmpty());
            EXPECT_EQ(input.m_userCodeCombo->currentData().toString(), QStringLiteral("05"));
            return int(QDialog::Rejected);
        }
        input.show();  // activation: the reader is reset and polled
        EXPECT_TRUE(input.m_scanTimer->IsRunning());
        {
            BusyGuard busy;  // an operation runs: no poll
            Station().Swipe(1234567);
            Settle(600);
            EXPECT_TRUE(input.m_cardNoEdit->text().isEmpty());
        }
        EXPECT_TRUE(WaitUntil([&] { return input.m_cardNoEdit->text() == "01234567"; }));
        EXPECT_EQ(Station().State().swipedCard, DeviceState::kNoCard) << "reported once";

        // A number the checks refuse keeps the dialog open and the reader polled.
        input.m_cardNoEdit->setText("16777215");
        input.m_okButton->click();
        EXPECT_EQ(prompter.Texts(Kind::Error), QStringList{"Card No. outside the normal range!"});
        EXPECT_TRUE(input.m_scanTimer->IsRunning());
        input.m_cardNoEdit->setText("01234567");
        input.m_userCodeCombo->setCurrentIndex(5);
        input.m_okButton->click();
        input.hide();
        return input.result();
    });
    Click("Btn_AddAccess");
    EXPECT_EQ(showings, 2);
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{"This card is added to device"});
    const auto cards = Station().State().Cards();
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0], std::make_pair(qint64(1234567), 5));
}

// The master card dialog: a swipe fills the focused field (add, then delete); with neither
// focused it is lost; OK writes both, equal or not.
TEST_F(DevicePageTest, MasterCardDialogFollowsTheFocus) {
    StartStation(StationWithCards(0));
    MakePage();
    bool worked = false;
    SetFormExecHook([&](BaseForm& form) {
        auto& masters = dynamic_cast<MasterCardDialog&>(form);
        EXPECT_EQ(masters.m_cardAddEdit->text(), QStringLiteral("11111111"));
        masters.show();
        masters.activateWindow();
        EXPECT_TRUE(WaitUntil([&] { return masters.m_cardAddEdit->hasFocus(); }));
        Station().Swipe(701);
        EXPECT_TRUE(WaitUntil([&] { return masters.m_cardAddEdit->text() == "00000701"; }));
        EXPECT_TRUE(masters.m_cardDelEdit->hasFocus());
        Station().Swipe(701);
        EXPECT_TRUE(WaitUntil([&] { return masters.m_cardDelEdit->text() == "00000701"; }));
        masters.m_cancelButton->setFocus();
        Station().Swipe(702);
        EXPECT_TRUE(
            WaitUntil([&] { return Station().State().swipedCard == DeviceState::kNoCard; }));
        Settle(300);
        EXPECT_EQ(masters.m_cardAddEdit->text(), QStringLiteral("00000701"));
        EXPECT_EQ(masters.m_cardDelEdit->text(), QStringLiteral("00000701"));
        masters.m_okButton->click();
        worked = true;
        masters.hide();
        return masters.result();
    });
    Click("Btn_SettingManangerCard");
    EXPECT_TRUE(worked);
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{"Successed set this manange card"});
    EXPECT_EQ(Station().State().masterCardAdd, 701);
    EXPECT_EQ(Station().State().masterCardDel, 701);
}

TEST_F(DevicePageTest, BackupThenClearAfterTheQuestion) {
    StartStation(StationWithCards(3));
    MakePage();
    prompter.PlanSaveFile(Path("backup.acd"));
    Click("Btn_BackupAccess");
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{"Backup access data completed"});
    QString add, del;
    const CardList saved = LoadCardFile(Path("backup.acd"), add, del);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[2].CardNo(), QStringLiteral("10000002"));
    EXPECT_EQ(add, QStringLiteral("11111111"));
    ExpectCleanedUp();

    prompter.Clear();
    Click("Btn_ClearCard");  // the question answered No
    EXPECT_EQ(Station().State().CardCount(), 3);
    EXPECT_EQ(prompter.Count(Kind::Info), 0);
    prompter.PlanYesNo(true);
    Click("Btn_ClearCard");
    EXPECT_EQ(Station().State().CardCount(), 0);
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{"The acccess data have been removed!"});
}

// A file of more cards than the station holds is refused as it is read: the station keeps every
// card (nothing but the access query is sent) and no card view is shown.
TEST_F(DevicePageTest, RestoreOfMoreCardsThanTheStationHoldsErasesNothing) {
    StartStation(StationWithCards(312));
    MakePage();
    bool viewShown = false;
    SetFormExecHook([&](BaseForm&) {
        viewShown = true;
        return int(QDialog::Accepted);
    });
    prompter.PlanOpenFile(CardFile(1001));
    prompter.PlanYesNo(true);
    Click("Btn_RestoreAccess");
    EXPECT_EQ(prompter.Texts(Kind::Error),
              QStringList{"The file holds 1001 cards, but the door station takes at most 1000. "
                          "Nothing was changed."});
    EXPECT_FALSE(viewShown);
    EXPECT_EQ(context->codes, std::vector<quint8>{0xC0});
    EXPECT_EQ(Station().State().CardCount(), 312);
    ExpectCleanedUp();
}

// A card the station holds already is never moved to another flat without a word: the dialog
// says which user code holds it and asks (No is the default); under the same user code it is
// refused. The station's list is read when the dialog opens and again when its count changed.
TEST_F(DevicePageTest, AddingACardTheStationHoldsAsksBeforeMovingIt) {
    StartStation(StationWithCards(3));  // 10000001 belongs to user code 01
    MakePage();
    struct Step {
        const char* cardNo;
        int userCode;
        std::optional<bool> answer;  // the move question's answer; nothing: not asked
        QString error;
        int stationUserCode;  // of the card afterwards
    };
    const Step steps[] = {
        {"10000001", 5, std::nullopt, "", 1},  // unplanned: Enter's answer, No
        {"10000001", 1, std::nullopt, "This card No. already exist!", 1},
        {"10000001", 5, true, "", 5},
    };
    std::vector<std::vector<quint8>> sent;
    SetFormExecHook([&](BaseForm& form) -> int {
        auto& input = dynamic_cast<CardInputDialog&>(form);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.cardNo + std::to_string(step.userCode));
            prompter.Clear();
            context->codes.clear();
            if (step.answer)
                prompter.PlanYesNo(*step.answer);
            input.m_cardNoEdit->setText(QString::fromLatin1(step.cardNo));
            input.m_userCodeCombo->setCurrentIndex(step.userCode);
            input.m_okButton->click();
            sent.push_back(context->codes);
            const QStringList questions = prompter.Texts(Kind::YesNo);
            if (step.error.isEmpty()) {
                EXPECT_EQ(questions,
                          QStringList{"Card 10000001 is on the door station already, with user "
                                      "code 01. Move it to user code 05?"});
                EXPECT_EQ(prompter.DefaultsOffered(Kind::YesNo),
                          std::vector<YesNoCancel>{YesNoCancel::No});
            } else {
                EXPECT_TRUE(questions.isEmpty());
                EXPECT_EQ(prompter.Texts(Kind::Error), QStringList{step.error});
            }
            const auto cards = Station().State().Cards();
            EXPECT_EQ(cards.at(1), std::make_pair(qint64(10000001), step.stationUserCode));
        }
        // A card added at the station meanwhile (its master card): the count no longer
        // matches, so the list is read again and the new card is found.
        Station().UpdateState([](DeviceState& s) { s.AddCard(10000099, 9); });
        prompter.Clear();
        context->codes.clear();
        input.m_cardNoEdit->setText(QStringLiteral("10000099"));
        input.m_userCodeCombo->setCurrentIndex(5);
        input.m_okButton->click();
        EXPECT_EQ(prompter.Texts(Kind::YesNo).value(0).left(46),
                  QStringLiteral("Card 10000099 is on the door station already, "));
        EXPECT_EQ(Station().State().Cards().back(), std::make_pair(qint64(10000099), 9));
        return int(QDialog::Rejected);
    });
    Click("Btn_AddAccess");
    ASSERT_EQ(sent.size(), 3u);
    // Each OK asks the station's count; only a Yes sends the card.
    EXPECT_EQ(sent[0], std::vector<quint8>{0xC0});
    EXPECT_EQ(sent[1], std::vector<quint8>{0xC0});
    EXPECT_EQ(sent[2], (std::vector<quint8>{0xC0, 0xC7}));
    EXPECT_EQ(Station().State().CardCount(), 4);
    ExpectCleanedUp();
}

// The input dialog forgets a swipe made while it was away (during the success box): each
// showing resets the reader before it polls.
TEST_F(DevicePageTest, EachShowingOfTheInputDialogResetsTheReader) {
    StartStation(StationWithCards(0));
    MakePage();
    int showings = 0;
    SetFormExecHook([&](BaseForm& form) {
        auto& input = dynamic_cast<CardInputDialog&>(form);
        context->codes.clear();
        input.show();
        EXPECT_EQ(context->codes.empty() ? 0 : context->codes.front(), 0xC9)
            << "the reader reset before anything else";
        EXPECT_EQ(Station().State().swipedCard, DeviceState::kNoCard);
        if (++showings == 1) {
            input.m_cardNoEdit->setText(QStringLiteral("00004711"));
            input.m_okButton->click();
            EXPECT_FALSE(input.m_scanTimer->IsRunning()) << "no poll while it is away";
            // Swiped while the success box was up: still in the station's buffer.
            Station().Swipe(4712);
            Settle(400);
            EXPECT_EQ(Station().State().swipedCard, 4712);
            return input.result();
        }
        Settle(600);
        EXPECT_TRUE(input.m_cardNoEdit->text().isEmpty()) << "the earlier swipe is not taken";
        input.hide();
        return int(QDialog::Rejected);
    });
    Click("Btn_AddAccess");
    EXPECT_EQ(showings, 2);
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{"This card is added to device"});
}

TEST_F(DevicePageTest, ButtonsWaitForALinkedStation) {
    MakePage();
    for (const char* name : {"Btn_BackupAccess", "Btn_RestoreAccess", "Btn_ClearCard"}) {
        auto* button = Child<QPushButton>(page, name);
        EXPECT_FALSE(button->isEnabled()) << name;
        EXPECT_EQ(button->toolTip(), NoStationReason()) << name;
    }
    // Called all the same (the link went meanwhile): the message, nothing sent.
    Device().onClearCardClicked();
    EXPECT_EQ(prompter.Texts(Kind::Error), QStringList{"The device not connected"});
    EXPECT_TRUE(context->codes.empty());
}

}  // namespace
