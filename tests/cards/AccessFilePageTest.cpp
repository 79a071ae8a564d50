// The File Operation sub-page: the card grid, the card file, the merges, CSV, the quick scan
// input and the download, and its save question through the sub-page switch and the main
// window.

#include "CardsTestSupport.h"
#include "lang/LanguageTexts.h"
#include "support/MainWindowFixture.h"
#include "ui/EnabledWithReason.h"
#include "workspace/WorkspaceFrame.h"
#include "workspace/WorkspacePages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <functional>
#include <optional>

namespace {

using Kind = ScriptedPrompter::Kind;

class FilePageTest : public CardsPageTest {
protected:
    void Click(const char* name) { Child<QPushButton>(page, name)->click(); }
    void ShowFilePage() {
        Child<QTabWidget>(page, "AccessPager")->setCurrentIndex(AccessPage::kSubPageFile);
    }
    void QuickScan(const QString& text) {
        Child<QLineEdit>(page, "Edit_QuickCardNo")->setText(text);
        File().QuickScanInput();
    }
    QString CardCount() const { return Child<QLabel>(page, "Label_CardCount")->text(); }
    QString Cell(int row, int column) const {
        auto* grid = Child<QTableView>(page, "Grid_Access");
        return grid->model()->index(row, column).data().toString();
    }
    QString CardFile(const char* name, const CardList& cards) {
        SaveCardFile(Path(name), cards, QString(), QString());
        return Path(name);
    }
};

TEST_F(FilePageTest, QuickScanTakesEachNumberOnceAndChecksItInOrder) {
    MakePage();
    struct Case {
        QString typed;
        QString error;  // empty: added
    } cases[] = {
        {" 12345678 ", ""},
        {"12345678", "This card No. already exist!"},
        {"9912345679", ""},  // the last 8 digits
        {"1234567", "Card No. length must be 8!"},
        {"1234567a", "Card No. must be composed of numbers!"},
        {"16777215", "Card No. outside the normal range!"},
        {"11111111", "The user card can't be same as master card!"},
    };
    int rows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        prompter.Clear();
        QuickScan(c.typed);
        rows += c.error.isEmpty();
        EXPECT_EQ(prompter.Texts(Kind::Error),
                  c.error.isEmpty() ? QStringList() : QStringList{c.error});
        EXPECT_EQ(Child<QLineEdit>(page, "Edit_QuickCardNo")->text().isEmpty(), c.error.isEmpty());
        EXPECT_EQ(CardCount(), QString::number(rows));
    }
    EXPECT_EQ(Cell(1, 1), QStringLiteral("12345679"));
    EXPECT_TRUE(File().AccessFileChanged());
}

// Rows typed into the grid: a new row posts once its number passes the checks, an edited row
// keeps its place, Delete drops a new row without asking.
TEST_F(FilePageTest, GridRowsPostThroughTheChecks) {
    MakePage();
    auto* grid = Child<QTableView>(page, "Grid_Access");
    QAbstractItemModel& model = *grid->model();
    auto set = [&](int row, int column, const QString& value) {
        return model.setData(model.index(row, column), value, Qt::EditRole);
    };
    QuickScan("00000801");
    Click("Btn_AccessFileAdd");
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(Cell(1, 0), QStringLiteral("00"));
    EXPECT_EQ(CardCount(), QStringLiteral("1")) << "a new row counts once posted";

    const struct {
        int row;
        int column;
        QString value;
        QString error;  // empty: taken
        QString shown;  // the cell afterwards
    } steps[] = {
        {1, 2, "Carol", "", "Carol"},  // the owner of the new row, not posted yet
        {1, 1, "00000801", "This card No. already exist!", ""},
        {1, 1, "9900000802", "", "00000802"},  // posted with its last 8 digits
        {0, 1, "00000801", "", "00000801"},    // unchanged number: no duplicate message
        {0, 1, "00000802", "This card No. already exist!", "00000801"},
        {0, 1, "11111111", "The user card can't be same as master card!", "00000801"},
        {0, 0, "07", "", "07"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.value.toStdString());
        prompter.Clear();
        EXPECT_EQ(set(step.row, step.column, step.value), step.error.isEmpty());
        EXPECT_EQ(prompter.Texts(Kind::Error),
                  step.error.isEmpty() ? QStringList() : QStringList{step.error});
        EXPECT_EQ(Cell(step.row, step.column), step.shown);
    }
    EXPECT_EQ(CardCount(), QStringLiteral("2"));
    EXPECT_EQ(File().Cards().Rows().at(1).CardOwner(), QStringLiteral("Carol"));

    // A new row goes without a question; a posted one after one.
    Click("Btn_AccessFileAdd");
    Click("Btn_AccessFileDelete");
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(prompter.Count(Kind::YesNo), 0);
    grid->setCurrentIndex(model.index(0, 1));
    prompter.PlanYesNo(true);
    Click("Btn_AccessFileDelete");
    EXPECT_EQ(CardCount(), QStringLiteral("1"));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("00000802"));
    prompter.PlanYesNo(true);
    Click("Btn_ClearFileCard");
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(File().AccessFileChanged());
}

// Appends stop at 1000 rows and say what was added and what was left out.
TEST_F(FilePageTest, AppendFromDeviceFillsUpToTheLimit) {
    StartStation(StationWithCards(20));
    MakePage();
    prompter.PlanOpenFile(CardFile("many.acd", MakeCards(990)));
    Click("Btn_ImportfromFile");
    EXPECT_EQ(CardCount(), QStringLiteral("990"));

    // The same file again: every card is there already.
    prompter.Clear();
    prompter.PlanOpenFile(Path("many.acd"));
    Click("Btn_ImportfromFile");
    EXPECT_EQ(prompter.Texts(Kind::Info),
              QStringList{"Import completed, 0 cards added\n990 cards were in the list already "
                          "and were skipped."});

    prompter.Clear();
    Click("Btn_Importfromdevice");
    EXPECT_EQ(prompter.Texts(Kind::Info),
              QStringList{"Import completed, 10 cards added\n10 cards were left out: the list "
                          "holds at most 1000 cards."});
    EXPECT_EQ(CardCount(), QStringLiteral("1000"));
    EXPECT_TRUE(File().AccessFileChanged()) << "the appended cards are not saved yet";
    ExpectCleanedUp();
}

TEST_F(FilePageTest, OwnersSurviveSaveOpenCsvAndDownload) {
    StartStation(StationWithCards(0));
    MakePage();
    const QByteArray csv =
        "Card No.,User Code,Owner\r\n00000101,01,Alice\r\n00000102,02,\"Bob, Jr.\"\r\n";
    prompter.PlanOpenFile(WriteFile("in.csv", csv));
    Click("Btn_ImportCardCsv");
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{"Import completed, 2 cards added"});
    EXPECT_EQ(Cell(1, 2), QStringLiteral("Bob, Jr."));

    // Saved to a card file, opened again: owners kept.
    prompter.PlanSaveFile(Path("owners.acd"));
    Click("Btn_SaveAccessFile");
    EXPECT_FALSE(File().AccessFileChanged());
    Click("Btn_NewAccessFile");
    EXPECT_EQ(CardCount(), QStringLiteral("0"));
    prompter.PlanOpenFile(Path("owners.acd"));
    Click("Btn_OpenAccessFile");
    EXPECT_EQ(Cell(0, 2), QStringLiteral("Alice"));
    EXPECT_EQ(Child<QLabel>(page, "Label_CurrentAccessFile")->text(), Path("owners.acd"));

    // Downloaded: the station takes the cards, the list keeps its owners.
    prompter.Clear();
    prompter.PlanYesNo(true);
    Click("Btn_DownloadFile");
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{"Download success!"});
    EXPECT_EQ(Station().State().CardCount(), 2);
    EXPECT_EQ(Cell(1, 2), QStringLiteral("Bob, Jr."));

    // Exported as CSV: the same text as imported, after a UTF-8 byte-order mark.
    prompter.PlanSaveFile(Path("out.csv"));
    Click("Btn_ExportCardCsv");
    QFile out(Path("out.csv"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), "\xEF\xBB\xBF" + csv);

    // A file with bad lines adds nothing and names them.
    prompter.Clear();
    prompter.PlanOpenFile(
        WriteFile("bad.csv", "Card No.,User Code\r\n00000201,01\r\n1234,02\r\n00000203,40\r\n"));
    Click("Btn_ImportCardCsv");
    const QStringList errors = prompter.Texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("Line 3")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("Line 4")) << errors[0].toStdString();
    EXPECT_EQ(CardCount(), QStringLiteral("2"));
}

// A backup's master cards go with the list: Open, edits, Save and Save As keep them; a CSV file
// (which has none) leaves them alone; a second backup or the station with other master cards
// asks whether to take them (No, the default, keeps the list's).
TEST_F(FilePageTest, MasterCardsOfABackupSurviveOpenEditSaveAndImports) {
    StartStation(StationWithCards(2));  // master cards 11111111 / none
    MakePage();
    const QString backup = Path("backup.acd");
    SaveCardFile(backup, MakeCards(3), QStringLiteral("22222222"), QStringLiteral("33333333"));
    const auto masters = [](const QString& file) {
        QString add, del;
        LoadCardFile(file, add, del);
        return add + u'/' + del;
    };
    prompter.PlanOpenFile(backup);
    Click("Btn_OpenAccessFile");
    QuickScan("00000701");
    Click("Btn_SaveAccessFile");
    EXPECT_EQ(masters(backup), QStringLiteral("22222222/33333333"));
    QString add, del;
    EXPECT_EQ(LoadCardFile(backup, add, del).size(), 4u);

    const QByteArray csv = "00000702,02,Dora\r\n";
    prompter.PlanOpenFile(WriteFile("more.csv", csv));
    Click("Btn_ImportCardCsv");
    EXPECT_EQ(prompter.Count(Kind::YesNo), 0) << "a CSV file brings no master cards";
    prompter.PlanSaveFile(Path("copy.acd"));
    Click("Btn_SaveAsAccessFile");
    EXPECT_EQ(masters(Path("copy.acd")), QStringLiteral("22222222/33333333"));

    // Imports that bring other master cards: asked, No keeps, Yes takes.
    const QString other = Path("other.acd");
    SaveCardFile(other, MakeCards(1, 3000000), QStringLiteral("44444444"),
                 QStringLiteral("55555555"));
    struct Import {
        const char* button;
        std::optional<bool> answer;  // nothing: Enter's answer
        QString question;
        QString saved;  // the master cards saved afterwards
    };
    const Import imports[] = {
        {"Btn_ImportfromFile", std::nullopt,
         "The imported cards come with the master cards 44444444 (for adding) and 55555555 (for "
         "deleting); the list has 22222222 and 33333333. Replace the list's master cards with "
         "them?",
         "22222222/33333333"},
        {"Btn_ImportfromFile", true, "", "44444444/55555555"},
        {"Btn_Importfromdevice", std::nullopt,
         "The imported cards come with the master cards 11111111 (for adding) and 00000000 (for "
         "deleting); the list has 44444444 and 55555555. Replace the list's master cards with "
         "them?",
         "44444444/55555555"},
    };
    for (const Import& i : imports) {
        SCOPED_TRACE(i.button);
        prompter.Clear();
        if (QLatin1String(i.button) == QLatin1String("Btn_ImportfromFile"))
            prompter.PlanOpenFile(other);
        if (i.answer)
            prompter.PlanYesNo(*i.answer);
        Click(i.button);
        const QStringList questions = prompter.Texts(Kind::YesNo);
        ASSERT_EQ(questions.size(), 1);
        if (!i.question.isEmpty()) {
            EXPECT_EQ(questions[0], i.question);
        }
        EXPECT_EQ(prompter.DefaultsOffered(Kind::YesNo), std::vector<YesNoCancel>{YesNoCancel::No});
        Click("Btn_SaveAccessFile");
        EXPECT_EQ(masters(Path("copy.acd")), i.saved);
    }
    // New starts a list without master cards.
    Click("Btn_NewAccessFile");
    prompter.PlanSaveFile(Path("new.acd"));
    QuickScan("00000703");
    Click("Btn_SaveAccessFile");
    EXPECT_EQ(masters(Path("new.acd")), QStringLiteral("/"));
}

// Download To Device posts the row being edited first: a row its checks refuse stops the
// download before anything is sent (the row stays to be mended); a good one goes with the list.
TEST_F(FilePageTest, DownloadPostsTheRowBeingEditedFirst) {
    StartStation(StationWithCards(4));
    MakePage();
    QuickScan("00000801");
    struct Case {
        const char* typed;
        QString error;  // empty: posted and downloaded
        int stationCards;
    } cases[] = {
        {"1234", "Card No. length must be 8!", 4},
        {"00000802", "", 2},
    };
    auto* grid = Child<QTableView>(page, "Grid_Access");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompter.Clear();
        context->codes.clear();
        Click("Btn_AccessFileAdd");  // the new row's card number in its editor
        QList<QLineEdit*> editors = grid->viewport()->findChildren<QLineEdit*>();
        editors.removeIf([](QLineEdit* e) { return e->isHidden(); });  // closed, not yet gone
        ASSERT_EQ(editors.size(), 1);
        editors.front()->setText(QString::fromLatin1(c.typed));
        if (c.error.isEmpty())
            prompter.PlanYesNo(true);  // the list replaces the station's cards
        Click("Btn_DownloadFile");
        if (c.error.isEmpty()) {
            EXPECT_EQ(prompter.Texts(Kind::Error), QStringList());
            EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{"Download success!"});
            EXPECT_EQ(CardCount(), QStringLiteral("2"));
        } else {
            EXPECT_EQ(prompter.Texts(Kind::Error), QStringList{c.error});
            EXPECT_EQ(prompter.Count(Kind::Info), 0);
            EXPECT_TRUE(context->codes.empty()) << "nothing sent";
            EXPECT_EQ(grid->model()->rowCount(), 2) << "the row stays to be mended";
            Click("Btn_AccessFileDelete");  // the pending row goes without a question
        }
        EXPECT_EQ(Station().State().CardCount(), c.stationCards);
    }
    EXPECT_TRUE(Station().State().HasCard(802));
}

// Every question before cards or unsaved changes go says how many and has No as its default
// (Cancel for the save question): Enter's answer (what an unplanned question gets here) loses
// nothing.
TEST_F(FilePageTest, EveryEraseQuestionSaysHowManyAndDefaultsToNo) {
    StartStation(StationWithCards(5));
    MakePage();
    for (const char* card : {"00000101", "00000102", "00000103"})
        QuickScan(card);
    auto* grid = Child<QTableView>(page, "Grid_Access");
    struct Case {
        const char* what;
        std::function<void()> act;
        Kind kind;
        QString question;
        YesNoCancel defaultAnswer;
    };
    const Case cases[] = {
        {"Clear All", [&] { Click("Btn_ClearFileCard"); }, Kind::YesNo,
         "All 3 cards of the list will be removed. Continue?", YesNoCancel::No},
        {"Delete",
         [&] {
             grid->setCurrentIndex(grid->model()->index(1, 1));
             Click("Btn_AccessFileDelete");
         },
         Kind::YesNo, "Card 00000102 will be removed from the list. Continue?", YesNoCancel::No},
        {"Download To Device", [&] { Click("Btn_DownloadFile"); }, Kind::YesNo,
         "The 3 cards of the list replace the 5 cards on the door station. Continue?",
         YesNoCancel::No},
        {"New", [&] { Click("Btn_NewAccessFile"); }, Kind::YesNoCancel,
         "The access data changed,Do you want save?\n"
         "No discards the unsaved changes of the list of 3 cards.",
         YesNoCancel::Cancel},
        {"Open", [&] { Click("Btn_OpenAccessFile"); }, Kind::YesNoCancel,
         "The access data changed,Do you want save?\n"
         "No discards the unsaved changes of the list of 3 cards.",
         YesNoCancel::Cancel},
        {"Clear Card", [&] { Click("Btn_ClearCard"); }, Kind::YesNo,
         "All 5 cards on the door station will be deleted. Continue?", YesNoCancel::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.Clear();
        c.act();
        EXPECT_EQ(prompter.Texts(c.kind), QStringList{c.question});
        EXPECT_EQ(prompter.DefaultsOffered(c.kind), std::vector<YesNoCancel>{c.defaultAnswer});
        EXPECT_EQ(CardCount(), QStringLiteral("3"));
        EXPECT_EQ(Station().State().CardCount(), 5);
        EXPECT_FALSE(context->cancelOffered);
    }
}

// A CSV file of a great many wrong lines names the first 20 and counts the others.
TEST_F(FilePageTest, ACsvFileOfManyWrongLinesNamesTwentyAndCountsTheRest) {
    MakePage();
    QByteArray bytes = "Card No.,User Code\r\n";
    for (int i = 0; i < 200000; ++i)
        bytes += "12,01\r\n";
    prompter.PlanOpenFile(WriteFile("wrong.csv", bytes));
    Click("Btn_ImportCardCsv");
    const QStringList errors = prompter.Texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    const QStringList lines = errors[0].split(u'\n');
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[0], QStringLiteral("Invalid file"));
    EXPECT_EQ(lines[1], QStringLiteral("Line 2: Card No. length must be 8! (12)"));
    EXPECT_EQ(lines[20], QStringLiteral("Line 21: Card No. length must be 8! (12)"));
    EXPECT_EQ(lines[21], QStringLiteral("... and 199980 more lines with problems."));
    EXPECT_EQ(CardCount(), QStringLiteral("0"));
}

TEST_F(FilePageTest, SaveQuestionOnTheSwitchAndCancelledSave) {
    MakePage();
    ShowFilePage();
    QuickScan("00000301");
    ASSERT_TRUE(File().AccessFileChanged());
    auto* pager = Child<QTabWidget>(page, "AccessPager");

    // Cancel stays on the File Operation sub-page.
    prompter.PlanYesNoCancel(YesNoCancel::Cancel);
    pager->setCurrentIndex(AccessPage::kSubPageDevice);
    EXPECT_EQ(pager->currentIndex(), int(AccessPage::kSubPageFile));
    EXPECT_EQ(prompter.Texts(Kind::YesNoCancel),
              QStringList{"The access data changed,Do you want save?"});

    // Save with the dialog cancelled writes nothing and keeps the change.
    Click("Btn_SaveAccessFile");
    EXPECT_TRUE(File().AccessFileChanged());
    // Yes with a cancelled dialog stays too; No goes.
    prompter.PlanYesNoCancel(YesNoCancel::Yes);
    pager->setCurrentIndex(AccessPage::kSubPageDevice);
    EXPECT_EQ(pager->currentIndex(), int(AccessPage::kSubPageFile));
    prompter.PlanYesNoCancel(YesNoCancel::No);
    pager->setCurrentIndex(AccessPage::kSubPageDevice);
    EXPECT_EQ(pager->currentIndex(), int(AccessPage::kSubPageDevice));
}

TEST_F(FilePageTest, StationControlsWaitForALinkAndDownloadSaysSo) {
    MakePage();
    for (const char* name : {"Btn_DownloadFile", "Btn_Importfromdevice"}) {
        EXPECT_FALSE(Child<QPushButton>(page, name)->isEnabled()) << name;
        EXPECT_EQ(Child<QPushButton>(page, name)->toolTip(), NoStationReason());
    }
    EXPECT_FALSE(Child<QCheckBox>(page, "Chk_ScanFromDevice")->isEnabled());
    File().onDownloadFileClicked();
    EXPECT_EQ(prompter.Texts(Kind::Error), QStringList{"The device not connected"});
    EXPECT_EQ(prompter.Count(Kind::Info), 0);
}

TEST_F(FilePageTest, EmptyListDownloadSendsNothingAndSaysSuccess) {
    StartStation(StationWithCards(4));
    MakePage();
    Click("Btn_DownloadFile");
    EXPECT_TRUE(context->codes.empty());
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{"Download success!"});
    EXPECT_EQ(Station().State().CardCount(), 4);
}

// A card swiped at the reader lands in the list while the sub-page is in front, not otherwise.
TEST_F(FilePageTest, ScanFromDeviceActsOnlyWhileTheSubPageShows) {
    StartStation(StationWithCards(0));
    MakePage();
    ShowFilePage();
    auto* scan = Child<QCheckBox>(page, "Chk_ScanFromDevice");
    scan->click();
    ASSERT_TRUE(scan->isChecked());
    Station().Swipe(401);
    EXPECT_TRUE(WaitUntil([&] { return CardCount() == "1"; }));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("00000401"));

    prompter.PlanYesNoCancel(YesNoCancel::No);
    Child<QTabWidget>(page, "AccessPager")->setCurrentIndex(AccessPage::kSubPageDevice);
    Station().Swipe(402);
    Settle(500);
    EXPECT_EQ(CardCount(), QStringLiteral("1"));
}

TEST_F(FilePageTest, UserCodesShowTheFlatOfTheNameList) {
    MakePage();
    auto item = std::make_unique<NameEntry>();
    item->SetAddress(1);
    item->SetRoomNo("101");
    item->SetOwnerName("Alice");
    context->device.AddNameListItem(std::move(item));
    page->RecordChanged(kRecordNameList);
    auto* codes = Child<QComboBox>(page, "CB_QuickUserCode");
    ASSERT_EQ(codes->count(), 33);
    EXPECT_EQ(codes->itemText(1), QStringLiteral("01  101 Alice"));
    EXPECT_EQ(codes->itemText(2), QStringLiteral("02"));
    codes->setCurrentIndex(1);
    QuickScan("00000501");
    EXPECT_EQ(Cell(0, 0), QStringLiteral("01  101 Alice"));
    EXPECT_EQ(File().Cards().Rows().at(0).UserCode(), QStringLiteral("01"));
}

// The main window asks about the unsaved card list before it closes.
class CardsWindowTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        MakeForm();
    }
};

TEST_F(CardsWindowTest, ClosingWithAnUnsavedCardListAsksFirst) {
    auto* access = dynamic_cast<AccessPage*>(
        form->DefDeviceWorkFrame()->Page(PageIndexOf("Page_Access")));
    ASSERT_NE(access, nullptr);
    Child<QLineEdit>(access, "Edit_QuickCardNo")->setText("00000601");
    access->FilePage().QuickScanInput();

    prompter.PlanYesNoCancel(YesNoCancel::Cancel);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(prompter.Texts(Kind::YesNoCancel),
              QStringList{"The access data changed,Do you want save?"});

    const QString path = dir.filePath("closing.acd");
    prompter.PlanYesNoCancel(YesNoCancel::Yes);
    prompter.PlanSaveFile(path);
    EXPECT_TRUE(form->close());
    QString add, del;
    const CardList saved = LoadCardFile(path, add, del);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].CardNo(), QStringLiteral("00000601"));
}

}  // namespace
