// What a new user meets on the workspace pages: a way back from a refused name-list row,
// buttons that say why they cannot be used, values never changed or sent without a word, and
// editors that refuse what the door station cannot hold.

#include "device/DeviceRecord.h"
#include "device/RecordTableModel.h"
#include "lang/LanguageTexts.h"
#include "support/FrameFixture.h"
#include "support/SampleRecord.h"
#include "ui/BusyGuard.h"
#include "ui/InputRefusal.h"
#include "workspace/NameListEditor.h"
#include "workspace/NameListGrid.h"
#include "workspace/NameListPage.h"
#include "workspace/PanelSetupBox.h"
#include "workspace/ParamPage.h"
#include "workspace/WorkspacePages.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

namespace {

using Kind = ScriptedPrompter::Kind;

// Types a text key by key (also characters without a key code of their own).
void TypeText(QWidget* widget, const QString& text) {
    // Each character goes as a press and release pair with Qt::Key_unknown and the character as
    // the event text, so the widget takes it from the text alone; this is how characters such as
    // "€" or "日", which have no key code of their own, reach it. sendEvent is synchronous, so each
    // character is handled before the next is sent.
    for (qsizetype i = 0; i < text.size(); ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, 1));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text.mid(i, 1));
        QApplication::sendEvent(widget, &release);
    }
}

// The frame; the tests that need a station start it (link.Start()).
class FeedbackTest : public FrameFixture {
protected:
    // Only the frame is made here; no station runs, so the tests that need one call link.Start()
    // themselves.
    void SetUp() override {
        FrameFixture::SetUp();
        MakeFrame();
    }

    // The cast is not checked, so the page found under "Page_NameList" has to be a NameListPage.
    NameListPage& NameList() const {
        return *static_cast<NameListPage*>(frame->Page(PageIndexOf("Page_NameList")));
    }
    // User codes are 1-based and rows 0-based: user code 4 is model row 3. The result is setData's
    // own, so false means the model refused the value, which LeaveRefusedRow relies on.
    bool EditCell(int userCode, const char* field, const QVariant& value) {
        RecordTableModel* model = NameList().Editor().NameListModel();
        return model->setData(model->index(userCode - 1, model->ColumnOfField(field)), value);
    }
    // Reads through the table's RowValue rather than the model, so the test sees what the table
    // holds for that row.
    QString Cell(int userCode, const char* field) const {
        const auto& table = NameList().Editor().m_nameListTable;
        return table.RowValue(userCode - 1, table.FieldIndex(field)).toString();
    }
    // A row left refused: room 12345678 with an 11-character name.
    void LeaveRefusedRow() {
        // The 8-character room and the 10-character name fill the row's 18 characters, so the
        // 11-character name that follows is refused. The refused edit leaves the table in Edit
        // state, and the prompter is cleared so the tests count only their own prompts.
        ASSERT_TRUE(EditCell(4, "RoomNo", "12345678"));
        ASSERT_TRUE(EditCell(4, "Name", "ABCDEFGHIJ"));
        ASSERT_FALSE(EditCell(4, "Name", "ABCDEFGHIJK"));
        ASSERT_EQ(NameList().Editor().m_nameListTable.State(), DatasetState::Edit);
        prompter.Clear();
    }
};

// Escape on the grid must cancel the refused edit without a prompt: the table is back in Browse
// and the stored 10-character name is shown again.
TEST_F(FeedbackTest, EscapeGivesARefusedRowItsStoredValuesBack) {
    LeaveRefusedRow();
    auto* grid = Child<NameListGrid>(&NameList(), "Grid_NameList");
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(NameList().Editor().m_nameListTable.State(), DatasetState::Browse);
    EXPECT_EQ(Cell(4, "Name"), "ABCDEFGHIJ");
    EXPECT_TRUE(prompter.History().empty());
}

TEST_F(FeedbackTest, SaveMeetingARefusedRowNamesItAndOffersAWayOut) {
    LeaveRefusedRow();
    // No: back to the row; nothing else is asked, nothing saved, the edit stays.
    prompter.PlanYesNo(false);
    // Answering No makes the save return false before any file is asked for. The question names
    // the row with its user code padded to two digits ("User Code 04"), and the refused
    // 11-character name is still in the edit buffer.
    EXPECT_FALSE(RunCommand([&] { frame->SaveAs(); }));
    ASSERT_EQ(prompter.Count(Kind::YesNo), 1);
    EXPECT_TRUE(prompter.Texts(Kind::YesNo)[0].contains("User Code 04"));
    EXPECT_EQ(prompter.Count(Kind::SaveFile), 0) << "no file asked for before the row is settled";
    EXPECT_EQ(prompter.Count(Kind::Error), 0);
    EXPECT_EQ(NameList().Editor().m_nameListTable.FieldAsString("Name"), "ABCDEFGHIJK");

    // Yes: the edit is discarded and the save goes on with the stored values.
    prompter.Clear();
    // With Yes the refused edit is dropped; PlanSaveFile answers the file prompt that comes next,
    // and the file is written from the stored values.
    prompter.PlanYesNo(true);
    const QString path = dir.filePath("kept.ddx");
    prompter.PlanSaveFile(path);
    EXPECT_TRUE(RunCommand([&] { frame->SaveAs(); }));
    EXPECT_EQ(prompter.Count(Kind::Error), 0);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(NameList().Editor().m_nameListTable.State(), DatasetState::Browse);
    EXPECT_EQ(Cell(4, "Name"), "ABCDEFGHIJ");
}

TEST_F(FeedbackTest, StationButtonsAreOfferedOnlyWithALinkAndSayWhy) {
    const char* const buttons[] = {"Btn_Upload", "Btn_DownloadTags", "Btn_ParameterDownload",
                                   "Btn_DownloadMap", "Btn_DownloadNameList"};
    frame->SetSavePanelStr(NameList().Panels().CurrentPanelStr());
    NameList().Panels().UpdatePanelsAssigned();
    // The order false, true, false checks both directions of a link change. Each button has to be
    // enabled exactly when linked, and has to carry "Please connect device" in its tooltip exactly
    // when not.
    for (const bool linked : {false, true, false}) {
        frame->SetLinkState(linked);
        for (const char* name : buttons) {
            auto* button = Child<QPushButton>(&*frame, name);
            EXPECT_EQ(button->isEnabled(), linked) << name;
            EXPECT_EQ(button->toolTip().contains("Please connect device"), !linked) << name;
        }
    }
}

TEST_F(FeedbackTest, TypedValueOutsideTheRangeIsShownAndNotSentUnseen) {
    ASSERT_TRUE(link.Start());
    frame->SetLinkState(true);
    auto* spin = Child<QSpinBox>(&*frame, "Edit_MonTime");
    auto* edit = spin->findChild<QLineEdit*>();
    // setText bypasses the spin box's validator, so 5, below Monitor Timing's lowest value of 6,
    // reaches the box as typed.
    edit->setText("5");  // Monitor Timing takes 6 to 600
    // The whole parameter set is copied before the download so that any change the refused
    // download might make shows up in the comparison.
    const StationParams before = link.Station().State().params;
    Child<QPushButton>(&*frame, "Btn_ParameterDownload")->click();
    // The first download only moves the value to the bound and reports it with "-> 6"; nothing
    // reaches the station. The second click sends the value the user has now seen.
    EXPECT_EQ(spin->value(), 6);
    EXPECT_EQ(edit->text(), "6") << "put to the nearest bound, in the box";
    ASSERT_EQ(prompter.Count(Kind::Error), 1);
    EXPECT_TRUE(prompter.Texts(Kind::Error)[0].contains("Monitor Timing: 5 (6 - 600) -> 6"));
    EXPECT_EQ(prompter.Count(Kind::Info), 0);
    EXPECT_EQ(link.Station().State().params, before) << "nothing the user did not see is sent";

    // Seen now: the next download sends it.
    prompter.Clear();
    Child<QPushButton>(&*frame, "Btn_ParameterDownload")->click();
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{"Download success!"});
    EXPECT_EQ(link.Station().State().params.monTime, 6);
}

TEST_F(FeedbackTest, FileValuesOutsideTheRangesAreReportedOnceAndShownUntilCorrected) {
    // monTime 5 is below its range, monUnlock 7 is not one of the combo's choices, and the entry's
    // room holds brackets and its name holds "日". The single report shows each of them mended:
    // "[2]" becomes "(2)" and "日" becomes "?".
    DeviceRecord file;
    file.Params().monTime = 5;
    file.Params().monUnlock = 7;
    file.AddNameListItem(MakeEntry(2, "[2]", "Zo\u00eb \u65e5"));
    const QString path = dir.filePath("odd.ddx");
    file.SaveToFile(path);

    frame->show();
    frame->Pager()->setCurrentIndex(PageIndexOf("Page_Param"));
    prompter.PlanOpenFile(path);
    ASSERT_TRUE(RunCommand([&] { frame->LoadFromFile(); }));
    ASSERT_EQ(prompter.Count(Kind::Error), 1) << "one report when the file is opened";
    const QString report = prompter.Texts(Kind::Error)[0];
    EXPECT_TRUE(report.contains("Monitor Timing: 5 (6 - 600)"));
    EXPECT_TRUE(report.contains("Mon Unlock: 7 (0 Disable, 1 Enable"));
    EXPECT_TRUE(report.contains("User Code 02, Room No.: \"[2]\" -> \"(2)\""));
    EXPECT_TRUE(report.contains("User Code 02, Name: \"Zo\u00eb \u65e5\" -> \"Zo\u00eb ?\""));
    EXPECT_TRUE(frame->DataChanged()) << "the mended entries differ from the file";

    // The fields show the problem; storing keeps the file's values until they are corrected.
    auto* unlock = Child<QComboBox>(&*frame, "CB_MonUnlock");
    auto* monTime = Child<QSpinBox>(&*frame, "Edit_MonTime");
    // 7 has no item, so the combo shows none (index -1) and says the value in its tooltip. Storing
    // keeps 7 and 5 until the user picks other values.
    EXPECT_EQ(unlock->currentIndex(), -1);
    EXPECT_TRUE(unlock->toolTip().contains("Mon Unlock: 7"));
    EXPECT_EQ(monTime->findChild<QLineEdit*>()->text(), "5");
    EXPECT_TRUE(monTime->toolTip().contains("Monitor Timing: 5"));
    frame->StoreToDevice();
    EXPECT_EQ(frame->Device().Params().monUnlock, 7);
    EXPECT_EQ(frame->Device().Params().monTime, 5);
    EXPECT_EQ(prompter.Count(Kind::Error), 1);

    unlock->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt emits only for user interaction, so the
    // test emits it to stand for the user's choice.
    emit unlock->activated(2);
    EXPECT_TRUE(unlock->toolTip().isEmpty());
    monTime->setValue(45);  // the user's own value
    EXPECT_TRUE(monTime->toolTip().isEmpty());
    frame->StoreToDevice();
    EXPECT_EQ(frame->Device().Params().monUnlock, 2);
    EXPECT_EQ(frame->Device().Params().monTime, 45);
    // After the correction the box's minimum has to be the parameter's 6 again.
    EXPECT_EQ(monTime->minimum(), 6) << "the range is the parameter's again";
}

// A file with texts longer than the station stores (a hand-edited or generated one: the editors
// refuse them) is mended when it is opened, and told once, as kv450ctl download --mend does;
// nothing longer ever reaches the download.
TEST_F(FeedbackTest, TextsLongerThanTheStationStoresAreMendedAndToldOnOpen) {
    // Expected results: the 9998 P's are cut to 20, the block name is cut to its first 20
    // characters "A block name of thir", and with room "0102" (4 characters) the 20-character name
    // keeps 18 - 4 = 14, "Resident Longn".
    DeviceRecord file;
    file.SetProjectName(QString(9998, QChar(u'P')));
    file.SetDeviceName(QStringLiteral("A block name of thirty chars."));
    file.AddNameListItem([] {
        auto item = std::make_unique<NameEntry>();
        item->SetAddress(3);
        item->SetRoomNo("0102");
        item->SetOwnerName("Resident Longname123");
        return item;
    }());
    const QString path = dir.filePath("long.ddx");
    file.SaveToFile(path);

    prompter.PlanOpenFile(path);
    ASSERT_TRUE(RunCommand([&] { frame->LoadFromFile(); }));
    ASSERT_EQ(prompter.Count(Kind::Error), 1);
    const QString report = prompter.Texts(Kind::Error)[0];
    // The report names an overlong text by its length, "(9998 characters)", instead of quoting it,
    // which keeps the message under the 2000 characters checked below.
    EXPECT_TRUE(report.contains("(9998 characters)\" -> \"PPPPPPPPPPPPPPPPPPPP\""))
        << report.toStdString();
    EXPECT_TRUE(
        report.contains("Block Name: \"A block name of thirty chars.\" -> "
                        "\"A block name of thir\""));
    EXPECT_TRUE(
        report.contains("User Code 03, Name: \"Resident Longname123\" -> "
                        "\"Resident Longn\""));
    EXPECT_LT(report.size(), 2000) << "a message box, not the file";
    EXPECT_EQ(frame->Device().ProjectName(), QString(20, QChar(u'P')));
    EXPECT_EQ(Child<QLineEdit>(&*frame, "Edit_ProjectName")->text(), QString(20, QChar(u'P')));
    EXPECT_EQ(Cell(3, "Name"), "Resident Longn");
    EXPECT_TRUE(frame->DataChanged());
}

TEST_F(FeedbackTest, TextEditorsRefuseWhatTheBusCodePageCannotHold) {
    auto* project = Child<QLineEdit>(&*frame, "Edit_ProjectName");
    // The expected text keeps "ë" and "€", drops "日", "本" and "Ω", and keeps the blanks between
    // them, so it ends in two spaces. The widget's kv450Refused property has to mention "Ω".
    TypeText(project, QStringLiteral("Zo\u00eb \u20ac \u65e5\u672c \u03a9"));
    EXPECT_EQ(project->text(), QStringLiteral("Zo\u00eb \u20ac  "));
    EXPECT_TRUE(project->property("kv450Refused").toString().contains("\u03a9"))
        << "the refusal is said";

    // The grid's editors: room numbers refuse brackets too, names do not.
    auto* grid = Child<NameListGrid>(&NameList(), "Grid_NameList");
    RecordTableModel* model = NameList().Editor().NameListModel();
    // Rooms drop the brackets and "日" and keep only "1"; names keep "]" and drop only "Ω".
    const struct {
        const char* field;
        QString typed;
        QString kept;
    } cases[] = {{"RoomNo", "[1]\u65e5", "1"}, {"Name", "a]b\u03a9", "a]b"}};
    for (const auto& c : cases) {
        const QModelIndex index = model->index(0, model->ColumnOfField(c.field));
        // The editor is made directly through the delegate rather than opened by the view, so the
        // test deletes it itself.
        QWidget* editor = grid->itemDelegateForIndex(index)->createEditor(
            grid->viewport(), QStyleOptionViewItem(), index);
        auto* line = qobject_cast<QLineEdit*>(editor);
        ASSERT_NE(line, nullptr) << c.field;
        TypeText(line, c.typed);
        EXPECT_EQ(line->text(), c.kept) << c.field;
        delete editor;
    }
}

TEST_F(FeedbackTest, GridColumnsFitTheirLongestTextsAndResize) {
    auto* grid = Child<NameListGrid>(&NameList(), "Grid_NameList");
    RecordTableModel* model = NameList().Editor().NameListModel();
    QHeaderView* header = grid->horizontalHeader();
    const QFontMetrics metrics = grid->fontMetrics();
    const int room = model->ColumnOfField("RoomNo");
    const int name = model->ColumnOfField("Name");
    // Interactive lets the user resize the columns. Each width has to fit at least a sample text
    // plus 8 pixels, and a cell's tooltip holds its full text.
    EXPECT_EQ(header->sectionResizeMode(room), QHeaderView::Interactive);
    EXPECT_EQ(header->sectionResizeMode(name), QHeaderView::Interactive);
    EXPECT_GE(header->sectionSize(room), metrics.horizontalAdvance("1234567890") + 8);
    EXPECT_GE(header->sectionSize(name), metrics.horizontalAdvance("Resident 12") + 8);
    ASSERT_TRUE(EditCell(3, "RoomNo", "12345678"));
    EXPECT_EQ(model->index(2, room).data(Qt::ToolTipRole).toString(), "12345678");
}

TEST_F(FeedbackTest, AutoPositionBringsTheStartRowIntoView) {
    // The frame is shown so the grid has real geometry and visualRect can be compared with the
    // viewport.
    frame->show();
    frame->Pager()->setCurrentIndex(PageIndexOf("Page_NameList"));
    Child<QComboBox>(&*frame, "CB_MType")->setCurrentText("S04");
    Child<QComboBox>(&*frame, "CB_E1Type")->setCurrentText("---");
    Child<QSpinBox>(&*frame, "Edit_StartUserCode")->setValue(27);
    Child<QPushButton>(&*frame, "Btn_AutoGrid")->click();
    auto* grid = Child<NameListGrid>(&NameList(), "Grid_NameList");
    // User code 27 is model row 26. Auto positioning has to scroll it into view without any
    // prompt.
    const QModelIndex start = NameList().Editor().NameListModel()->index(26, 0);
    ASSERT_TRUE(prompter.History().empty());
    EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(start)))
        << "row 27 is in view";
}

}  // namespace

namespace {

// A number box says at once what it cannot take; a number above the range stays as typed (700
// does not become 70), is put to the maximum when the box is left, and is not sent unseen.
TEST_F(FeedbackTest, NumberBoxSaysWhatItCannotTakeWhereItIsTyped) {
    ASSERT_TRUE(link.Start());
    frame->SetLinkState(true);
    // 700 stays "700" and is not cut to "70"; the box says the range at once, and only the
    // download puts the value to 99 and reports it. "4x5" loses the "x", is refused as digits
    // only, and 45 is then sent without an error.
    const struct {
        const char* editor;
        const char* typed;
        QString kept;             // the box's text as typed
        QString saidAtBox;        // the refusal at the box
        QString shown;            // the box's text once left
        QString refusedDownload;  // the download's error; empty: sent
    } cases[] = {
        {"Edit_UnlockTime", "700", "700",
         "Unlock Timing: 700 (1 - 99)\n" + Lang("APP_ValueAboveRange"), "99",
         "Unlock Timing: 700 (1 - 99) -> 99"},
        {"Edit_MonTime", "6001", "6001",
         "Monitor Timing: 6001 (6 - 600)\n" + Lang("APP_ValueAboveRange"), "600",
         "Monitor Timing: 6001 (6 - 600) -> 600"},
        {"Edit_WaitTime", "4x5", "45", "Wait Timing (10 - 600)\n" + Lang("APP_DigitsOnly"), "45",
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editor);
        auto* spin = Child<QSpinBox>(&*frame, c.editor);
        auto* edit = spin->findChild<QLineEdit*>();
        // Selecting everything first makes the typed text replace what the box held.
        edit->selectAll();
        TypeText(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), c.kept);
        EXPECT_EQ(LastInputRefusal(spin), c.saidAtBox);
        const StationParams before = link.Station().State().params;
        prompter.Clear();
        Child<QPushButton>(&*frame, "Btn_ParameterDownload")->click();
        EXPECT_EQ(edit->text(), c.shown);
        // An empty refusedDownload marks the case that is sent; only the Wait Timing case has one,
        // so waitTime is what gets checked.
        if (c.refusedDownload.isEmpty()) {
            EXPECT_EQ(prompter.Count(Kind::Error), 0);
            EXPECT_EQ(link.Station().State().params.waitTime, c.shown.toInt());
        } else {
            ASSERT_EQ(prompter.Count(Kind::Error), 1);
            EXPECT_TRUE(prompter.Texts(Kind::Error)[0].contains(c.refusedDownload))
                << prompter.Texts(Kind::Error)[0].toStdString();
            EXPECT_EQ(link.Station().State().params, before) << "nothing unseen is sent";
        }
    }
}

// Room number and name share the 18 characters of the door station's entry: the cell editor
// takes what the other cell leaves and says why it takes no more; a longer text from a file can
// still be shortened.
TEST_F(FeedbackTest, NameCellEditorTakesOnlyWhatTheRowCanHold) {
    // Row 1's 8-character room leaves 10 for its name, and row 2's 10-character name leaves 8 for
    // its room.
    ASSERT_TRUE(EditCell(1, "RoomNo", "12345678"));
    ASSERT_TRUE(EditCell(2, "Name", "ABCDEFGHIJ"));
    {
        NameListEditor& editor = NameList().Editor();
        // Internal edit lets row 5 take 10 + 12 = 22 characters, more than the 18 a row holds.
        editor.SetInternalEdit(true);  // as a file can bring it
        ASSERT_TRUE(EditCell(5, "RoomNo", "1234567890"));
        ASSERT_TRUE(EditCell(5, "Name", "ABCDEFGHIJKL"));
        editor.SetInternalEdit(false);
    }
    const QString rowFull = Lang("APP_NameRoomNoLengthExceed");
    const struct {
        int userCode;
        const char* field;
        QString typed;
        QString kept;
        QString said;
    } cases[] = {
        {1, "Name", "ABCDEFGHIJKL", "ABCDEFGHIJ", rowFull},  // 8 + 10
        {2, "RoomNo", "123456789", "12345678", rowFull},     // 8 + 10
        {3, "RoomNo", "12345678901", "1234567890", LangNumber("APP_MaxCharacters", 10)},
        {4, "Name", "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQR", rowFull},  // 0 + 18
    };
    auto* grid = Child<NameListGrid>(&NameList(), "Grid_NameList");
    RecordTableModel* model = NameList().Editor().NameListModel();
    // setEditorData loads the cell's stored text into the editor; the returned unique_ptr owns and
    // deletes the editor.
    const auto openEditor = [&](int userCode, const char* field) {
        const QModelIndex index = model->index(userCode - 1, model->ColumnOfField(field));
        QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(index);
        QWidget* editor = delegate->createEditor(grid->viewport(), QStyleOptionViewItem(), index);
        delegate->setEditorData(editor, index);
        return std::unique_ptr<QLineEdit>(qobject_cast<QLineEdit*>(editor));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const auto line = openEditor(c.userCode, c.field);
        ASSERT_NE(line, nullptr);
        // Clearing first means each case types into an empty editor.
        line->clear();
        TypeText(line.get(), c.typed);
        EXPECT_EQ(line->text(), c.kept);
        EXPECT_EQ(LastInputRefusal(line.get()), c.said);
    }
    // 10 + 12 from a file: shorter is taken, longer is not.
    const auto line = openEditor(5, "Name");
    ASSERT_EQ(line->text(), "ABCDEFGHIJKL");
    // Opened at 12 characters, the editor accepts a shorter text and then takes typing back up to
    // 12: "X" is kept and "Y" is refused.
    QTest::keyClick(line.get(), Qt::Key_Backspace);
    EXPECT_EQ(line->text(), "ABCDEFGHIJK");
    TypeText(line.get(), "XY");
    EXPECT_EQ(line->text(), "ABCDEFGHIJKX");
    // Refusals are reported at the cell, through LastInputRefusal, and never as a message box.
    EXPECT_TRUE(prompter.History().empty()) << "said at the cell, no box";
}

}  // namespace
