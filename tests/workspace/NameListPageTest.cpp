// The NameList page driven as a user would: panel boxes, automatic layout, the row rules, the
// checks before a download, and the record shown and stored again.

#include "device/DeviceRecord.h"
#include "device/RecordTableModel.h"
#include "lang/LanguageTexts.h"
#include "link/InfoCommands.h"
#include "ops/BusLink.h"
#include "support/FindChild.h"
#include "support/RecordingPageContext.h"
#include "support/SampleRecord.h"
#include "support/WindowTestSupport.h"
#include "ui/ButtonPictures.h"
#include "workspace/ButtonChoices.h"
#include "workspace/NameListEditor.h"
#include "workspace/NameListPage.h"
#include "workspace/PanelSetupBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A request the page sent, with the fields of a 0x33 frame.
struct Sent {
    // Holds the command code of every request, whatever its type; the remaining fields are filled
    // only for name frames (Request33WriteNameFrame).
    quint8 code;
    // Stays 0 for any request that is not a name frame; the downloads below expect '2' for a map
    // frame and '3' for the name-list frame checked after the entries.
    char frameType;
    QByteArray mapType;
    QByteArray mapStr;
    // -1 marks a request that is not a name frame, so a test can tell "no address" apart from
    // address 0.
    int address;
    QString text;
};

// The station of the page context: each exchange succeeds and is noted in `sent`.
std::function<ExchangeResult(DeviceCommand&)> Succeeding(std::vector<Sent>& sent) {
    // `sent` is captured by reference, so it must stay alive while the page can still send; the
    // fixture keeps it as a member next to the context.
    return [&sent](DeviceCommand& cmd) {
        // Starts from the defaults so that a request of any other type is recorded with its code
        // alone.
        Sent s{cmd.CmdCode(), 0, {}, {}, -1, {}};
        // dynamic_cast gives null for every other command type, which leaves those requests with
        // the defaults set above.
        if (auto* c33 = dynamic_cast<Request33WriteNameFrame*>(&cmd)) {
            s.frameType = c33->FrameType();
            s.mapType = c33->MapType();
            s.mapStr = c33->MapStr();
            s.address = c33->NameListAddr();
            s.text = c33->NameStr();
        }
        sent.push_back(s);
        // Every exchange reports success, so each download runs through to its "Download success!"
        // message unless a check on the page stops it first.
        ExchangeResult result;
        result.succeeded = true;
        return result;
    };
}

// Each test gets a fresh page on a recording context, with the inherited prompter collecting every
// message the page shows.
class NameListPageTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The answer is installed before the page is built, so no request the page sends can miss
        // the `sent` list.
        context.answer = Succeeding(sent);
        page = std::make_unique<NameListPage>(context, nullptr);
        // Gives the page a fixed size, so the tests that measure heights, positions and grid
        // pixels always start from the same geometry.
        page->resize(740, 470);
        // The panel rules are tried with a linked station; the link itself has its own test.
        page->LinkChanged(true);
    }

    // Row values by user code (the table is in user-code order unless sorted).
    QVariant Value(int userCode, const char* field) const {
        // Looks the row up by its Address field rather than by row index, because a sorted table
        // no longer has user code u in row u - 1.
        const auto& table = page->Editor().m_nameListTable;
        for (int row = 0; row < table.RecordCount(); ++row) {
            // Address holds the user code as two-digit text, so "07" parses to 7; when no row
            // matches, the caller gets an invalid QVariant.
            if (table.RowValue(row, table.FieldIndex("Address")).toString().toInt() == userCode) {
                return table.RowValue(row, table.FieldIndex(QString::fromLatin1(field)));
            }
        }
        return {};
    }
    // -1 is the table's value for "no button"; a missing row would read as 0 here instead.
    int BtnIndex(int userCode) const { return Value(userCode, "BtnIndex").toInt(); }
    // Parsed through the value's text form; an empty or missing value comes out as 0, not -1.
    int BtnPos(int userCode) const { return Value(userCode, "BtnPos").toString().toInt(); }

    // An edit of one cell through the grid's model, as the grid makes it.
    bool EditCell(int userCode, const char* field, const QVariant& value) {
        // Goes through the model, so the page's row rules (length check, button lookup) run
        // exactly as they do for a grid edit.
        RecordTableModel* model = page->Editor().NameListModel();
        // The row is user code minus one, which holds only while the table is unsorted; setData
        // returns false when the page refuses the edit.
        return model->setData(model->index(userCode - 1, model->ColumnOfField(field)), value);
    }

    // The main type is set first and the first extension before the second: an empty first
    // extension forces the second box to "---", so setting the boxes in the other order could lose
    // the second choice.
    void SelectPanels(const QString& main, const QString& ext1, const QString& ext2) {
        Child<QComboBox>(&*page, "CB_MType")->setCurrentText(main);
        Child<QComboBox>(&*page, "CB_E1Type")->setCurrentText(ext1);
        Child<QComboBox>(&*page, "CB_E2Type")->setCurrentText(ext2);
    }

    // setChecked does not emit Qt's clicked signal, so the slot is called by hand to make the page
    // see the new state; the start is set after that and the button click runs the assignment.
    void AutoPosition(int start, bool control) {
        Child<QCheckBox>(&*page, "Chk_GMButton")->setChecked(control);
        page->Panels().onGMButtonClicked();
        // The page may move this start afterwards when the buttons would run past user code 32, so
        // read the box back for the start it actually used.
        Child<QSpinBox>(&*page, "Edit_StartUserCode")->setValue(start);
        Child<QPushButton>(&*page, "Btn_AutoGrid")->click();
    }

    // The map and name-list downloads are always expected to be enabled or disabled together; a
    // mismatch records a failure, and the map button's state is what gets returned.
    bool DownloadsEnabled() const {
        EXPECT_EQ(Child<QPushButton>(&*page, "Btn_DownloadMap")->isEnabled(),
                  Child<QPushButton>(&*page, "Btn_DownloadNameList")->isEnabled());
        return Child<QPushButton>(&*page, "Btn_DownloadMap")->isEnabled();
    }

    // Declared before `sent`, so it is destroyed after it; `page` is declared last and is
    // destroyed first.
    RecordingPageContext context;
    std::vector<Sent> sent;
    std::unique_ptr<NameListPage> page;
};

// Position of each button of S04 + S12, indexed by button number minus one: button 9 sits at
// position 20, button 16 at 31.
const std::vector<int> kS04S12Positions{4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31};

// The boxes show design values, but their button counts stay 0 until a choice is made, which keeps
// both downloads and both control selectors disabled.
TEST_F(NameListPageTest, StartsWithDesignValuesAnd32EmptyRows) {
    EXPECT_EQ(Child<QComboBox>(&*page, "CB_MType")->currentText(), "S04");
    EXPECT_EQ(Child<QComboBox>(&*page, "CB_E1Type")->currentText(), "S12");
    EXPECT_EQ(Child<QComboBox>(&*page, "CB_E2Type")->currentText(), "---");
    EXPECT_EQ(page->Panels().m_mTypeBtnCount + page->Panels().m_e1TypeBtnCount +
                  page->Panels().m_e2TypeBtnCount,
              0);
    EXPECT_FALSE(DownloadsEnabled());
    EXPECT_FALSE(Child<QComboBox>(&*page, "ICB_Cancel")->isEnabled());
    EXPECT_FALSE(Child<QComboBox>(&*page, "ICB_GM")->isEnabled());
    ASSERT_EQ(page->Editor().m_nameListTable.RecordCount(), 32);
    for (int u = 1; u <= 32; ++u) {
        // Column 0 holds the user code as two-digit text, e.g. "07" for user code 7.
        EXPECT_EQ(page->Editor().m_nameListTable.RowValue(u - 1, 0).toString(),
                  QString("%1").arg(u, 2, 10, QChar('0')));
        // Each DIP-switch value starts equal to its user code.
        EXPECT_EQ(Value(u, "FDDip").toString(), QString::number(u));
        EXPECT_EQ(BtnIndex(u), -1);
        EXPECT_EQ(BtnPos(u), -1);
        EXPECT_TRUE(Value(u, "RoomNo").toString().isEmpty());
    }
    // The current record is the first row, user code 1.
    EXPECT_EQ(page->Editor().m_nameListTable.RecNo(), 1);
}

// Button Auto Position for S04 + S12 (16 buttons) with the starts and options of the table.
TEST_F(NameListPageTest, AutoPositionAssignsConsecutiveButtons) {
    // firstNumber is the button of the user code at expectedStart; flats is how many user codes
    // receive a button.
    struct Case {
        int start;
        bool control;
        int expectedStart;
        int firstNumber;
        int flats;
    };
    // Start 30 with 16 buttons would pass 32, so the page moves the start to 17 (17 + 16 - 1 =
    // 32). With control buttons, buttons 1 and 2 are taken, leaving 14 for the flats; start 20
    // would end at 33, and the page again picks 17.
    for (const Case c :
         {Case{1, false, 1, 1, 16}, Case{5, false, 5, 1, 16}, Case{30, false, 17, 1, 16},
          Case{1, true, 1, 3, 14}, Case{20, true, 17, 3, 14}}) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " control " << c.control);
        SelectPanels("S04", "S12", "---");
        // Reset on every loop pass, so the check below proves that this particular run reported a
        // change.
        context.dataChanged = 0;
        AutoPosition(c.start, c.control);
        EXPECT_EQ(Child<QSpinBox>(&*page, "Edit_StartUserCode")->value(), c.expectedStart);
        for (int u = 1; u <= 32; ++u) {
            const int offset = u - c.expectedStart;
            if (offset >= 0 && offset < c.flats) {
                EXPECT_EQ(BtnIndex(u), c.firstNumber + offset) << u;
                // In the control case user code 1 gets button 3, whose position is
                // kS04S12Positions[2] = 6.
                EXPECT_EQ(BtnPos(u), kS04S12Positions[c.firstNumber + offset - 1]) << u;
            } else {
                EXPECT_EQ(BtnIndex(u), -1) << u;
                EXPECT_EQ(BtnPos(u), -1) << u;
            }
        }
        // After the assignment the current record is the row of the start user code.
        EXPECT_EQ(page->Editor().m_nameListTable.FieldAsString("Address").toInt(), c.expectedStart);
        EXPECT_EQ(page->Panels().CancelButton(), c.control ? std::optional<int>(1) : std::nullopt);
        EXPECT_EQ(page->Panels().ManageButton(), c.control ? std::optional<int>(2) : std::nullopt);
        EXPECT_EQ(Child<QComboBox>(&*page, "ICB_Cancel")->isEnabled(), c.control);
        EXPECT_TRUE(DownloadsEnabled());
        // The saved string is the panel count followed by three three-letter types, with "---" for
        // an empty slot.
        EXPECT_EQ(context.savePanelStr, "2S04S12---");
        EXPECT_GT(context.dataChanged, 0);
        // The picture lists follow the configuration: 16 buttons and None.
        EXPECT_EQ(page->Panels().ButtonImages().Count(), 16);
        // 16 button entries plus " None", which sits last (index 16) and carries -1 as its data.
        ASSERT_EQ(Child<QComboBox>(&*page, "ICB_Cancel")->count(), 17);
        EXPECT_EQ(Child<QComboBox>(&*page, "ICB_Cancel")->itemText(0), " [BUTTON-1]");
        EXPECT_EQ(Child<QComboBox>(&*page, "ICB_Cancel")->itemText(16), " None");
        EXPECT_EQ(Child<QComboBox>(&*page, "ICB_Cancel")->itemData(16).toInt(), -1);
    }
    // None of the five runs may prompt the user.
    EXPECT_EQ(prompter.History().size(), 0u);
}

// D08 + D24 + D24 make 8 + 24 + 24 = 56 buttons, more than the 32 flats.
TEST_F(NameListPageTest, AutoPositionRefusesMoreThan32Buttons) {
    SelectPanels("D08", "D24", "D24");
    AutoPosition(1, false);
    EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::Error),
              QStringList{"Invalid,out of system range (32 flats Max)"});
    for (int u = 1; u <= 32; ++u) {
        EXPECT_EQ(BtnIndex(u), -1);
    }
    EXPECT_FALSE(DownloadsEnabled());
    // A refused layout saves no panel string.
    EXPECT_TRUE(context.savePanelStr.isEmpty());
}

// Changing a panel disables the downloads; putting back the panels of the last layout makes them
// available again without running Auto Position.
TEST_F(NameListPageTest, PanelChangeDisablesDownloadsUntilTheLastLayoutIsBack) {
    SelectPanels("S04", "S12", "---");
    AutoPosition(1, false);
    ASSERT_TRUE(DownloadsEnabled());
    Child<QComboBox>(&*page, "CB_E1Type")->setCurrentText("S08");
    EXPECT_FALSE(DownloadsEnabled());
    EXPECT_TRUE(Child<QPushButton>(&*page, "Btn_AutoGrid")->isEnabled());
    // The count follows the box at once, even though the assignment is not redone.
    EXPECT_EQ(page->Panels().m_e1TypeBtnCount, 8);
    // The assignment and the picture lists stay as they were.
    EXPECT_EQ(BtnIndex(16), 16);
    EXPECT_EQ(page->Panels().ButtonImages().Count(), 16);
    Child<QComboBox>(&*page, "CB_E1Type")->setCurrentText("S12");
    EXPECT_TRUE(DownloadsEnabled());
}

// D08 + D24 + S12: the second extension box is usable only while a first extension is chosen.
TEST_F(NameListPageTest, NoFirstExtensionForcesAndDisablesTheSecond) {
    SelectPanels("D08", "D24", "S12");
    EXPECT_TRUE(Child<QComboBox>(&*page, "CB_E2Type")->isEnabled());
    EXPECT_EQ(page->Panels().m_e2TypeBtnCount, 12);
    Child<QComboBox>(&*page, "CB_E1Type")->setCurrentText("---");
    EXPECT_EQ(Child<QComboBox>(&*page, "CB_E2Type")->currentText(), "---");
    EXPECT_FALSE(Child<QComboBox>(&*page, "CB_E2Type")->isEnabled());
    EXPECT_EQ(page->Panels().m_e1TypeBtnCount, 0);
    EXPECT_EQ(page->Panels().m_e2TypeBtnCount, 0);
    // With only the main panel left, the count drops to 1 and both extension slots read "---".
    EXPECT_EQ(page->Panels().CurrentPanelStr(), "1D08------");
    Child<QComboBox>(&*page, "CB_E1Type")->setCurrentText("D16");
    EXPECT_TRUE(Child<QComboBox>(&*page, "CB_E2Type")->isEnabled());
    // Choosing a first extension again re-enables the second box, and the label Map_KV450_2 gets a
    // picture.
    EXPECT_FALSE(Child<QLabel>(&*page, "Map_KV450_2")->pixmap().isNull());
}

// Unticking the control box clears both control buttons and disables their selectors.
TEST_F(NameListPageTest, ClearingControlButtonEmptiesBothSelectors) {
    SelectPanels("S04", "S12", "---");
    AutoPosition(1, true);
    ASSERT_EQ(page->Panels().CancelButton(), 1);
    Child<QCheckBox>(&*page, "Chk_GMButton")->setChecked(false);
    // Called by hand for the same reason as in AutoPosition: setChecked emits no clicked signal.
    page->Panels().onGMButtonClicked();
    EXPECT_FALSE(page->Panels().CancelButton().has_value());
    EXPECT_FALSE(page->Panels().ManageButton().has_value());
    EXPECT_FALSE(Child<QComboBox>(&*page, "ICB_Cancel")->isEnabled());
}

// The button pictures arriving in the cancel and manage selectors do not push the rest of the
// panel configuration down.
TEST_F(NameListPageTest, SelectorsKeepTheirHeightWhenThePicturesArrive) {
    // The page is shown and its events processed so that widget geometry is laid out before
    // anything is measured.
    page->show();
    QApplication::processEvents();
    const int selectorHeight = Child<QComboBox>(&*page, "ICB_Cancel")->height();
    const int downloadTop =
        Child<QPushButton>(&*page, "Btn_DownloadMap")->mapTo(page.get(), QPoint(0, 0)).y();
    SelectPanels("S04", "S12", "---");
    AutoPosition(1, true);
    QApplication::processEvents();
    EXPECT_EQ(Child<QComboBox>(&*page, "ICB_Cancel")->height(), selectorHeight);
    EXPECT_EQ(Child<QComboBox>(&*page, "ICB_GM")->height(), selectorHeight);
    EXPECT_EQ(Child<QPushButton>(&*page, "Btn_DownloadMap")->mapTo(page.get(), QPoint(0, 0)).y(),
              downloadTop);
    // The kept height must still be at least the selector's size hint, so the pictures never end
    // up clipped.
    EXPECT_GE(Child<QComboBox>(&*page, "ICB_Cancel")->height(),
              Child<QComboBox>(&*page, "ICB_Cancel")->sizeHint().height());
}

// The 18-letter limit applies to the room number and the name added together.
TEST_F(NameListPageTest, RoomNumberAndNameTogetherAtMost18Characters) {
    ASSERT_TRUE(EditCell(1, "RoomNo", "12345678"));
    context.dataChanged = 0;
    // 8 + 10 = 18 letters: accepted and reported as a data change.
    EXPECT_TRUE(EditCell(1, "Name", "ABCDEFGHIJ"));  // 8 + 10
    EXPECT_EQ(Value(1, "Name").toString(), "ABCDEFGHIJ");
    EXPECT_GT(context.dataChanged, 0);
    EXPECT_TRUE(prompter.History().empty());

    // 8 + 11 = 19 letters: setData returns false and the page shows one error.
    EXPECT_FALSE(EditCell(1, "Name", "ABCDEFGHIJK"));  // 8 + 11
    // The message names the row and the way out.
    const QStringList errors = prompter.Texts(ScriptedPrompter::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(
        errors[0].startsWith("Total length of roomno plus the name can't exceed 18 letters"));
    EXPECT_TRUE(errors[0].contains("User Code 01"));
    EXPECT_TRUE(errors[0].contains("Escape"));
    // The row stays in editing with what was typed; the posted row is unchanged.
    EXPECT_EQ(page->Editor().m_nameListTable.State(), DatasetState::Edit);
    EXPECT_EQ(page->Editor().m_nameListTable.FieldAsString("Name"), "ABCDEFGHIJK");
    page->Editor().m_nameListTable.Cancel();
    EXPECT_EQ(Value(1, "Name").toString(), "ABCDEFGHIJ");
}

TEST_F(NameListPageTest, ProgramWritesSkipTheLengthCheck) {
    // While the internal-edit flag is set, posts skip the length check: here 10 + 20 = 30 letters
    // go through with no prompt.
    page->Editor().SetInternalEdit(true);
    page->Editor().m_nameListTable.First();
    page->Editor().m_nameListTable.Edit();
    page->Editor().m_nameListTable.SetFieldAsString("RoomNo", "1234567890");
    page->Editor().m_nameListTable.SetFieldAsString("Name", "A name of twenty ch.");
    page->Editor().m_nameListTable.Post();
    page->Editor().SetInternalEdit(false);
    EXPECT_TRUE(prompter.History().empty());
    // The next manual post of that row is refused.
    EXPECT_FALSE(EditCell(1, "RoomNo", "123456789"));
    EXPECT_EQ(prompter.Count(ScriptedPrompter::Kind::Error), 1);
}

// Button 9 of S04 + S12 is at position 20 (kS04S12Positions[8]); button -1 clears both the number
// and the position.
TEST_F(NameListPageTest, ButtonNumberChoosesThePosition) {
    SelectPanels("S04", "S12", "---");
    AutoPosition(1, false);
    ASSERT_TRUE(EditCell(20, "BtnIndex", 9));
    EXPECT_EQ(BtnPos(20), 20);
    ASSERT_TRUE(EditCell(1, "BtnIndex", -1));
    EXPECT_EQ(BtnIndex(1), -1);
    EXPECT_EQ(BtnPos(1), -1);
}

// Clear Call Buttons says how many user codes lose their button and has No as its default;
// Yes clears them and keeps the names; with no button left there is nothing to ask.
TEST_F(NameListPageTest, ClearCallButtonsAsksWithNoAsTheDefaultAndKeepsNames) {
    SelectPanels("S04", "S12", "---");
    AutoPosition(1, false);
    ASSERT_TRUE(EditCell(2, "RoomNo", "101"));
    auto* clear = Child<QPushButton>(&*page, "Btn_ClearNameList");
    // No answer is planned, so the prompter gives the default answer, No, and the buttons stay
    // where they are.
    clear->click();  // unplanned: Enter's answer, No
    EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::YesNo),
              QStringList{"The call buttons of 16 user codes will be removed. Continue?"});
    EXPECT_EQ(prompter.DefaultsOffered(ScriptedPrompter::Kind::YesNo),
              std::vector<YesNoCancel>{YesNoCancel::No});
    EXPECT_EQ(BtnIndex(1), 1);

    prompter.Clear();
    prompter.PlanYesNo(true);
    clear->click();
    for (int u = 1; u <= 32; ++u) {
        EXPECT_EQ(BtnIndex(u), -1);
        EXPECT_EQ(BtnPos(u), -1);
    }
    EXPECT_EQ(Value(2, "RoomNo").toString(), "101");
    // Clearing leaves the current record on user code 1.
    EXPECT_EQ(page->Editor().m_nameListTable.RecNo(), 1);

    prompter.Clear();
    // With no button left the page asks nothing.
    clear->click();
    EXPECT_TRUE(prompter.History().empty());
}

TEST_F(NameListPageTest, ShowAndStoreGiveTheSameMap) {
    DeviceRecord& device = context.device;
    // D08 + D24 + S12 give 8 + 24 + 12 = 44 buttons.
    device.SetNameListModel("3D08D24S12");
    device.AddNameListItem(MakeEntry(1, "101", "Ann", 3, 1));
    device.AddNameListItem(MakeEntry(7, "107", "Bob", 12, 13));
    device.AddNameListItem(MakeEntry(32, "B-32", "Carla Z", 44, 55));
    // An entry with no room, no name and no button, stored as it stands.
    device.AddNameListItem(MakeEntry(9, "", "", -1, -1));
    // With D08 as the main panel, position 0 is shown as cancel button 1 and position 4 as manage
    // button 2.
    device.SetCancelBtnPos(0);
    device.SetGMBtnPos(4);
    // The map and model are captured before the page shows them, so the store below can be
    // compared with them byte for byte.
    const QByteArray map = device.GetNameListMapStr();
    const QString model = device.NameListModel();

    page->ShowNameList();
    EXPECT_EQ(Child<QComboBox>(&*page, "CB_MType")->currentText(), "D08");
    EXPECT_EQ(Child<QComboBox>(&*page, "CB_E1Type")->currentText(), "D24");
    EXPECT_EQ(Child<QComboBox>(&*page, "CB_E2Type")->currentText(), "S12");
    EXPECT_EQ(page->Panels().m_mTypeBtnCount + page->Panels().m_e1TypeBtnCount +
                  page->Panels().m_e2TypeBtnCount,
              44);
    EXPECT_TRUE(DownloadsEnabled());
    EXPECT_TRUE(Child<QCheckBox>(&*page, "Chk_GMButton")->isChecked());
    EXPECT_EQ(page->Panels().CancelButton(), 1);
    EXPECT_EQ(page->Panels().ManageButton(), 2);
    EXPECT_EQ(Value(7, "RoomNo").toString(), "107");
    EXPECT_EQ(Value(7, "Name").toString(), "Bob");
    // The stored button number and position are shown as they are for a known configuration.
    EXPECT_EQ(BtnIndex(7), 12);
    EXPECT_EQ(BtnPos(32), 55);
    EXPECT_EQ(page->Panels().ButtonImages().Count(), 44);
    EXPECT_FALSE(Child<QLabel>(&*page, "Map_KV450_3")->pixmap().isNull());

    page->StoreNameList();
    EXPECT_EQ(device.NameListModel(), model);
    EXPECT_EQ(device.GetNameListMapStr(), map);
    // Storing writes every one of the 32 rows, although only four entries were added.
    EXPECT_EQ(device.NameList().size(), 32u);
    EXPECT_EQ(device.CancelBtnPos(), 0);
    EXPECT_EQ(device.GMBtnPos(), 4);
}

TEST_F(NameListPageTest, UnknownPanelStringShowsNoPanelsAndNoButtons) {
    // All-zero, unknown-type, unreadable and empty strings are all refused by the whole-string
    // reading, so the page shows no panels at all.
    for (const char* model : {"0000000000", "2S04XYZ---", "garbage", ""}) {
        SCOPED_TRACE(model);
        DeviceRecord& device = context.device;
        device.ClearNameList();
        device.SetNameListModel(QString::fromLatin1(model));
        device.AddNameListItem(MakeEntry(2, "12", "Dora", 1, 4));
        // User codes 0 and 33 are outside 1..32 and do not appear; only user code 2 keeps its
        // name.
        device.AddNameListItem(MakeEntry(0, "00", "Nobody", 1, 4));
        device.AddNameListItem(MakeEntry(33, "33", "Nobody", 2, 5));
        device.SetCancelBtnPos(4);
        page->ShowNameList();
        for (QComboBox* box :
             {Child<QComboBox>(&*page, "CB_MType"), Child<QComboBox>(&*page, "CB_E1Type"),
              Child<QComboBox>(&*page, "CB_E2Type")}) {
            EXPECT_EQ(box->currentText(), "---");
        }
        // No panels means no pictures, and the selector list holds only " None".
        EXPECT_EQ(page->Panels().ButtonImages().Count(), 0);
        EXPECT_EQ(page->Panels().ButtonItems().Items().size(), 1u);  // only None
        EXPECT_FALSE(DownloadsEnabled());
        EXPECT_EQ(Value(2, "Name").toString(), "Dora");
        EXPECT_EQ(BtnIndex(2), -1);
        EXPECT_EQ(BtnPos(2), -1);
        // The control box is ticked, yet no cancel button is shown, because no panel is chosen
        // that could provide it.
        EXPECT_TRUE(Child<QCheckBox>(&*page, "Chk_GMButton")->isChecked());
        EXPECT_FALSE(page->Panels().CancelButton().has_value());
        EXPECT_EQ(page->Editor().m_nameListTable.RecordCount(), 32);
        for (int u = 1; u <= 32; ++u) {
            if (u != 2) {
                EXPECT_TRUE(Value(u, "Name").toString().isEmpty()) << u;
            }
        }
    }
}

// S04 + S12: every stored position is looked up among the buttons this configuration really has.
TEST_F(NameListPageTest, StoredPositionThatNoButtonHasShowsNoButton) {
    DeviceRecord& device = context.device;
    device.SetNameListModel("2S04S12---");
    // S04 has no left column, so position 0 names no button.
    device.AddNameListItem(MakeEntry(1, "1", "A", 1, 0));   // slot 0 is not on a single column
    device.AddNameListItem(MakeEntry(2, "2", "B", 2, 40));  // beyond the panels
    // The stored position wins over the stored number 9: position 6 is button 3.
    device.AddNameListItem(MakeEntry(3, "3", "C", 9, 6));   // position 6 is button 3
    // Position 33 is beyond the last button (31), so no manage button is shown.
    device.SetGMBtnPos(33);
    page->ShowNameList();
    EXPECT_EQ(BtnIndex(1), -1);
    EXPECT_EQ(BtnIndex(2), -1);
    EXPECT_EQ(BtnIndex(3), 3);
    EXPECT_EQ(BtnPos(3), 6);
    EXPECT_FALSE(page->Panels().ManageButton().has_value());
}

TEST_F(NameListPageTest, DownloadChecksRefuseBadAssignments) {
    // The page only sends while the context reports a link.
    context.linked = true;
    SelectPanels("S04", "S12", "---");
    AutoPosition(1, false);

    // User code 3 already has button 3 from the layout, so this makes a duplicate.
    ASSERT_TRUE(EditCell(20, "BtnIndex", 3));  // user code 3 has button 3 too
    Child<QPushButton>(&*page, "Btn_DownloadMap")->click();
    EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::Error),
              QStringList{"The button position duplicate!"});
    EXPECT_TRUE(sent.empty());

    prompter.Clear();
    ASSERT_TRUE(EditCell(20, "BtnIndex", -1));
    // The duplicate is cleared first; with control buttons on, both selectors are then set to None
    // (-1).
    AutoPosition(1, true);
    Child<QComboBox>(&*page, "ICB_Cancel")
        ->setCurrentIndex(Child<QComboBox>(&*page, "ICB_Cancel")->findData(-1));
    Child<QComboBox>(&*page, "ICB_GM")
        ->setCurrentIndex(Child<QComboBox>(&*page, "ICB_GM")->findData(-1));
    // Two control selectors both left at None are reported as a duplicate as well, and nothing is
    // sent.
    Child<QPushButton>(&*page, "Btn_DownloadNameList")->click();
    EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::Error),
              QStringList{"The button position duplicate!"});
    EXPECT_TRUE(sent.empty());

    prompter.Clear();
    Child<QComboBox>(&*page, "ICB_GM")
        ->setCurrentIndex(
            Child<QComboBox>(&*page, "ICB_GM")->findData(3));  // user code 1 has button 3
    Child<QPushButton>(&*page, "Btn_DownloadMap")->click();
    EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::Error),
              QStringList{"The button position duplicate!"});

    prompter.Clear();
    // With every panel slot empty the download is refused before anything is sent.
    SelectPanels("---", "---", "---");
    AutoPosition(1, false);
    Child<QPushButton>(&*page, "Btn_DownloadMap")->click();
    EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::Error),
              QStringList{"Invalid!!! Pre-setting panel is neccessary"});
    EXPECT_TRUE(sent.empty());
}

TEST_F(NameListPageTest, DownloadMapSendsTheStoredMap) {
    context.linked = true;
    SelectPanels("S04", "S12", "---");
    AutoPosition(1, true);
    // A single 0x33 frame with frame type '2' carries the panel string and the map.
    Child<QPushButton>(&*page, "Btn_DownloadMap")->click();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 0x33);
    EXPECT_EQ(sent[0].frameType, '2');
    EXPECT_EQ(sent[0].mapType, "2S04S12---");
    // 32 bytes, one per user code, then the cancel and manage positions; 0xFF means "no button"
    // and any other byte is 0x30 plus the position.
    QByteArray expected(34, char(0xFF));
    for (int u = 1; u <= 14; ++u) {
        // User code u holds button u + 2, whose position is kS04S12Positions[u + 1]; for user code
        // 1 that is button 3 at position 6, byte 0x36.
        expected[u - 1] = char(0x30 + kS04S12Positions[u + 1]);
    }
    // The cancel button is at position 4 (0x34) and the manage button at position 5 (0x35); user
    // codes 15 to 32 keep 0xFF.
    expected[32] = char(0x30 + 4);
    expected[33] = char(0x30 + 5);
    // Compared as hex, so a failure prints readable bytes.
    EXPECT_EQ(sent[0].mapStr.toHex(), expected.toHex());
    EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::Info), QStringList{"Download success!"});
}

TEST_F(NameListPageTest, DownloadNameListSendsEveryEntryWithARoomOrAName) {
    context.linked = true;
    SelectPanels("S04", "S12", "---");
    AutoPosition(1, false);
    ASSERT_TRUE(EditCell(32, "RoomNo", "A1"));
    ASSERT_TRUE(EditCell(32, "Name", "Eve"));
    ASSERT_TRUE(EditCell(5, "Name", "No room"));
    ASSERT_TRUE(EditCell(7, "RoomNo", "0702"));
    // The "update all" question is answered No.
    prompter.PlanYesNo(false);
    Child<QPushButton>(&*page, "Btn_DownloadNameList")->click();
    ASSERT_EQ(sent.size(), 4u);
    // The first request is a 0x35; then comes one name frame for each entry with a room number or
    // a name, with the text written as "[room]name".
    EXPECT_EQ(sent[0].code, 0x35);
    // In user-code order: a name alone, a room number alone, both.
    EXPECT_EQ(sent[1].address, 5);
    EXPECT_EQ(sent[1].text, "[]No room");
    EXPECT_EQ(sent[2].address, 7);
    EXPECT_EQ(sent[2].text, "[0702]");
    EXPECT_EQ(sent[3].code, 0x33);
    EXPECT_EQ(sent[3].frameType, '3');
    // The fourth frame is the one for user code 32, which has both a room number and a name; it
    // carries frame type '3' and address 0.
    EXPECT_EQ(sent[3].address, 0);
    EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::YesNo),
              QStringList{"Do you want update all the device now?"});
    EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::Info), QStringList{"Download success!"});
}

TEST_F(NameListPageTest, DownloadsDoNothingWithoutALinkedDevice) {
    SelectPanels("S04", "S12", "---");
    AutoPosition(1, false);
    ASSERT_TRUE(DownloadsEnabled());
    // The link goes: both downloads are offered no more, and say why; it comes back: offered.
    page->LinkChanged(false);
    EXPECT_FALSE(DownloadsEnabled());
    EXPECT_TRUE(Child<QPushButton>(&*page, "Btn_DownloadMap")
                    ->toolTip()
                    .contains(QStringLiteral("Please connect device")));
    page->LinkChanged(true);
    EXPECT_TRUE(DownloadsEnabled());
    EXPECT_TRUE(Child<QPushButton>(&*page, "Btn_DownloadMap")->toolTip().isEmpty());
    // The context has no station: each download says so and sends nothing.
    Child<QPushButton>(&*page, "Btn_DownloadMap")->click();
    Child<QPushButton>(&*page, "Btn_DownloadNameList")->click();
    EXPECT_TRUE(sent.empty());
    // The context has no station, so each download shows the language text APP_DeviceOnlineError
    // once and shows nothing else.
    EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::Error),
              QStringList(2, Lang("APP_DeviceOnlineError")));
    EXPECT_EQ(prompter.History().size(), 2u);
}

// The grid shows the DIP switch and the call-button picture of each row.
TEST_F(NameListPageTest, GridPaintsTheRowPictures) {
    // The grid is drawn into an image and its cells are checked pixel by pixel.
    SelectPanels("S04", "S12", "---");
    AutoPosition(1, false);
    page->show();
    RecordTableModel* model = page->Editor().NameListModel();
    QTableView* grid = Child<NameListGrid>(&*page, "Grid_NameList");
    const QImage shot = grid->viewport()->grab().toImage();
    // Counts the pixels of a cell that match the predicate, clipped to the image, since a cell can
    // reach past the visible viewport.
    const auto countPixels = [&](const QRect& cell, auto predicate) {
        int n = 0;
        for (int y = cell.top(); y <= cell.bottom() && y < shot.height(); ++y) {
            for (int x = cell.left(); x <= cell.right() && x < shot.width(); ++x) {
                n += predicate(shot.pixel(x, y));
            }
        }
        return n;
    };
    const QRect dip = grid->visualRect(model->index(0, model->ColumnOfField("FDDip")));
    // The DIP-switch cell of user code 1 must hold more than 200 strongly red pixels.
    EXPECT_GT(countPixels(dip, [](QRgb c) { return qRed(c) > 170 && qGreen(c) < 70; }), 200);
    const QRect button = grid->visualRect(model->index(0, model->ColumnOfField("BtnIndex")));
    EXPECT_GT(countPixels(button, [](QRgb c) { return c == kButtonMarkerColor; }), 5);
    // A flat without button shows no picture.
    const QRect none = grid->visualRect(model->index(20, model->ColumnOfField("BtnIndex")));
    if (none.isValid() && none.bottom() < shot.height()) {
        EXPECT_EQ(countPixels(none, [](QRgb c) { return c == kButtonMarkerColor; }), 0);
    }
}

TEST_F(NameListPageTest, EnterMovesToTheNextCell) {
    page->show();
    RecordTableModel* model = page->Editor().NameListModel();
    QTableView* grid = Child<NameListGrid>(&*page, "Grid_NameList");
    const int room = model->ColumnOfField("RoomNo");
    grid->setCurrentIndex(model->index(2, room));
    // Enter on a cell that is not being edited only moves the current cell one column to the
    // right.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(grid, &enter);
    EXPECT_EQ(grid->currentIndex(), model->index(2, room + 1));

    // Enter in an editor stores the text and goes on to the next cell.
    grid->setCurrentIndex(model->index(2, room));
    grid->edit(model->index(2, room));
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The room-number editor is limited to 10 characters.
    EXPECT_EQ(editor->maxLength(), 10);
    editor->setText("A-12");
    QApplication::sendEvent(editor, &enter);
    EXPECT_EQ(Value(3, "RoomNo").toString(), "A-12");
    EXPECT_EQ(grid->currentIndex().column(), room + 1);
}

// The "Button Position" cell is chosen from the picture list of the last layout.
TEST_F(NameListPageTest, ButtonCellEditorOffersThePictureList) {
    SelectPanels("S04", "S12", "---");
    AutoPosition(1, false);
    page->show();
    RecordTableModel* model = page->Editor().NameListModel();
    QTableView* grid = Child<NameListGrid>(&*page, "Grid_NameList");
    // Row 19 is user code 20, which has no button, so the editor opens on " None".
    const QModelIndex cell = model->index(19, model->ColumnOfField("BtnIndex"));
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* editor = grid->viewport()->findChild<QComboBox*>("ButtonPositionEditor");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->count(), 17);
    // Entry 4 is button 5, whose position is 12.
    EXPECT_EQ(editor->itemText(4), " [BUTTON-5]");
    EXPECT_FALSE(editor->itemIcon(4).isNull());
    EXPECT_EQ(editor->itemText(16), " None");
    EXPECT_EQ(editor->currentData().toInt(), -1);  // user code 20 has no button
    editor->setCurrentIndex(4);
    // Qt emits activated only for user actions, not for setCurrentIndex, so the signal is emitted
    // by hand to commit the choice.
    emit editor->activated(4);
    EXPECT_EQ(BtnIndex(20), 5);
    EXPECT_EQ(BtnPos(20), 12);
}

// The name list editor alone, with panel choices set by the test: where a button sits and
// which control buttons count, it asks of the choices and of nothing else.
class FixedChoices : public ButtonChoices {
public:
    // Each answer comes from a public member that a test sets directly.
    PanelConfig SelectedPanels() const override { return panels; }
    bool ControlButtonsOn() const override { return control; }
    std::optional<int> CancelButton() const override { return cancel; }
    std::optional<int> ManageButton() const override { return manage; }

    // S04 + S12 by default, the same configuration the page tests use.
    PanelConfig panels{QStringLiteral("S04"), QStringLiteral("S12"), QStringLiteral("---")};
    bool control = false;
    std::optional<int> cancel;
    std::optional<int> manage;
};

class NameListEditorTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // `host` is declared before `editor`, so it is destroyed after it.
        editor = std::make_unique<NameListEditor>(context, &host);
        // The choices are set before the table is built, so the editor asks them from the start.
        editor->SetButtonChoices(choices);
        editor->InitNameListTable();
    }

    bool EditButton(int userCode, int number) {
        RecordTableModel* model = editor->NameListModel();
        return model->setData(model->index(userCode - 1, model->ColumnOfField("BtnIndex")), number);
    }
    int BtnPos(int userCode) const {
        const RecordTable& table = editor->m_nameListTable;
        return table.RowValue(userCode - 1, table.FieldIndex("BtnPos")).toString().toInt();
    }

    RecordingPageContext context;
    FixedChoices choices;
    QWidget host;  // the page: holds the grid, outlives the editor
    std::unique_ptr<NameListEditor> editor;
};

TEST_F(NameListEditorTest, ButtonPositionIsWhereTheChosenPanelsHaveIt) {
    const PanelConfig single{QStringLiteral("S04"), QStringLiteral("S12"), QStringLiteral("---")};
    const PanelConfig dual{QStringLiteral("D08"), QStringLiteral("D24"), QStringLiteral("S04")};
    // Button 3 sits at a different position in each configuration, so each pass shows which
    // configuration the editor actually used.
    ASSERT_NE(single.IndexToPos(3), dual.IndexToPos(3));
    for (const PanelConfig& panels : {single, dual}) {
        SCOPED_TRACE(panels.PanelString().toStdString());
        choices.panels = panels;
        ASSERT_TRUE(EditButton(5, 3));
        EXPECT_EQ(BtnPos(5), panels.IndexToPos(3));
        // Button -1 clears the position in either configuration.
        ASSERT_TRUE(EditButton(5, -1));
        EXPECT_EQ(BtnPos(5), -1);
    }
}

TEST_F(NameListEditorTest, CheckCountsTheControlButtonsOnlyWhenTicked) {
    ASSERT_TRUE(EditButton(1, 3));
    choices.cancel = 3;
    choices.manage = 4;
    // User code 1 has button 3 and so does the cancel button, but with control buttons off the
    // control buttons are not counted and the check passes.
    EXPECT_TRUE(RunCommand([this] { editor->CheckButtonPositions(); }));
    choices.control = true;
    // With control buttons on, the repeated button 3 fails the check with a single duplicate
    // message.
    EXPECT_FALSE(RunCommand([this] { editor->CheckButtonPositions(); }));
    EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::Error),
              QStringList{"The button position duplicate!"});
    // No panels chosen: nothing to send to.
    prompter.Clear();
    // With all three slots empty the check fails and shows exactly one error.
    choices.panels =
        PanelConfig{QStringLiteral("---"), QStringLiteral("---"), QStringLiteral("---")};
    choices.control = false;
    EXPECT_FALSE(RunCommand([this] { editor->CheckButtonPositions(); }));
    EXPECT_EQ(prompter.Count(ScriptedPrompter::Kind::Error), 1);
}

}  // namespace
