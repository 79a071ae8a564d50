// The NameList page's export, import, sorting and Print buttons, clicked as a user would, with
// the file dialogs answered by the scripted prompter.

#include "codepage/BusCodePage.h"
#include "device/DeviceFile.h"
#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "ops/BusLink.h"
#include "report/ReportPreview.h"
#include "report/ReportRenderer.h"
#include "support/FindChild.h"
#include "support/PdfText.h"
#include "support/RecordingPageContext.h"
#include "support/SampleRecord.h"
#include "support/WindowTestSupport.h"
#include "workspace/NameListEditor.h"
#include "workspace/NameListPage.h"
#include "workspace/PanelSetupBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Main S04, extensions D24 and S04: 32 buttons, button n for user code n.
const PanelConfig kPanels{QStringLiteral("S04"), QStringLiteral("D24"), QStringLiteral("S04")};

QString RoomOf(int userCode) {
    return QString::number(100 + userCode);
}
QString NameOf(int userCode) {
    return QStringLiteral("Resident %1").arg(userCode);
}

void FillDevice(DeviceRecord& device) {
    device.SetModel(QStringLiteral("KV450"));
    device.SetSerial(QStringLiteral("SN-7781"));
    device.SetProjectName(QStringLiteral("Harbour View"));
    device.SetDeviceName(QStringLiteral("Block C"));
    device.SetNameListModel(kPanels.PanelString());
    device.Params().monSpeak = 1;
    device.Params().monUnlock = 2;
    for (int n = 1; n <= 32; ++n)
        device.AddNameListItem(MakeEntry(n, RoomOf(n), NameOf(n), n, kPanels.IndexToPos(n)));
}

// The page in the tests' page context, showing 32 flats; the labels of model KV450 mapped.
class NameListExchangeTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        context.cusLabels.insert(QStringLiteral("KV450"), QStringLiteral("Door Unit 450"));
        FillDevice(context.device);
        page = std::make_unique<NameListPage>(context, nullptr);
        page->ShowNameList();
        context.dataChanged = 0;
    }

    QString Cell(int row, const char* field) const {
        const auto& table = page->Editor().m_nameListTable;
        return table.RowValue(row, table.FieldIndex(QString::fromLatin1(field))).toString();
    }
    QString Room(int userCode) const { return Cell(userCode - 1, "RoomNo"); }
    QString Name(int userCode) const { return Cell(userCode - 1, "Name"); }
    int Button(int userCode) const { return Cell(userCode - 1, "BtnIndex").toInt(); }

    // Room number and name of a row written as the grid writes them.
    void SetRow(int userCode, const QString& room, const QString& name) {
        auto& table = page->Editor().m_nameListTable;
        table.SetRecNo(userCode);
        table.Edit();
        table.SetFieldAsString(QStringLiteral("RoomNo"), room);
        table.SetFieldAsString(QStringLiteral("Name"), name);
        table.Post();
    }

    void Click(const char* button) {
        QPushButton* b = Child<QPushButton>(&*page, button);
        ASSERT_TRUE(b->isEnabled()) << button;
        b->click();
    }

    RecordingPageContext context;
    std::unique_ptr<NameListPage> page;
};

TEST_F(NameListExchangeTest, ExportThenImportRestoresEveryRowIncludingCyrillic) {
    // A Russian installer's bus code page holds the name.
    const QByteArray page1252 = BusCodePage();
    SetBusCodePage("windows-1251");
    struct Restore {
        QByteArray page;
        ~Restore() { SetBusCodePage(page); }
    } restore{page1252};
    SetRow(5, QStringLiteral("105"), QStringLiteral("Иванов Пётр"));
    const QString chosen = dir.filePath(QStringLiteral("list"));  // the suffix is added
    prompter.PlanSaveFile(chosen);
    Click("Btn_ExportNameList");
    EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::SaveFile),
              QStringList{QStringLiteral("Export Name List")});
    EXPECT_EQ(prompter.Count(ScriptedPrompter::Kind::Error), 0);
    ASSERT_TRUE(QFile::exists(chosen + QStringLiteral(".TXT")));
    EXPECT_FALSE(page->Editor().InternalEdit());

    // Everything else is overwritten, then read back from the file.
    for (int u = 1; u <= 32; ++u)
        SetRow(u, QStringLiteral("x"), QStringLiteral("y"));
    context.dataChanged = 0;
    prompter.PlanOpenFile(chosen + QStringLiteral(".TXT"));
    prompter.PlanYesNo(true);  // the file replaces every row
    Click("Btn_ImportNameList");
    EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::OpenFile),
              QStringList{QStringLiteral("Import Name List")});
    EXPECT_TRUE(prompter.Texts(ScriptedPrompter::Kind::Info).isEmpty());  // nothing to report
    for (int u = 1; u <= 32; ++u) {
        SCOPED_TRACE(u);
        EXPECT_EQ(Room(u), RoomOf(u));
        EXPECT_EQ(Name(u), u == 5 ? QStringLiteral("Иванов Пётр") : NameOf(u));
        EXPECT_EQ(Button(u), u);
    }
    EXPECT_EQ(context.dataChanged, 32);  // each changed row marks the workspace changed
    EXPECT_FALSE(page->Editor().InternalEdit());
    EXPECT_EQ(page->Editor().m_nameListTable.RecNo(), 1);
}

// Under the Western page the export keeps a Cyrillic name (UTF-8 with a byte-order mark); the
// import then says that the station cannot hold it, and which entry was changed.
TEST_F(NameListExchangeTest, ImportNamesTheEntriesTheBusCodePageCannotHold) {
    ASSERT_EQ(BusCodePage(), QByteArray("windows-1252"));
    SetRow(5, QStringLiteral("105"), QStringLiteral("Иванов"));
    const QString chosen = dir.filePath(QStringLiteral("list.TXT"));
    prompter.PlanSaveFile(chosen);
    Click("Btn_ExportNameList");
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("\xEF\xBB\xBF")) << "written as UTF-8";
    file.close();

    prompter.PlanOpenFile(chosen);
    prompter.PlanYesNo(true);  // row 5 is replaced
    Click("Btn_ImportNameList");
    const QStringList infos = prompter.Texts(ScriptedPrompter::Kind::Info);
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos.first().contains(QStringLiteral("05"))) << infos.first().toStdString();
    EXPECT_EQ(Name(5), QStringLiteral("??????"));
}

TEST_F(NameListExchangeTest, ImportReportsTheRowsItCutAndTheLinesItIgnored) {
    struct Case {
        const char* file;
        QByteArray bytes;
        std::vector<std::pair<QString, QString>> rows;  // user codes 1.. after the import
        QStringList reported;                           // parts of the report, empty: none
    };
    QByteArray longFile;
    for (int i = 1; i <= 34; ++i)
        longFile += QByteArray::number(200 + i) + " Flat\r\n";
    const Case cases[] = {
        {"plain.txt",
         "7 Short\r\nABCDEFGHIJKLMNOPQRSTUVWXY\r\n 12345678901234567890123\r\n",
         {{"7", "Short"}, {"", "ABCDEFGHIJKLMNOPQRST"}, {"", "12345678901234567890"}},
         {QStringLiteral("user codes: 02, 03")}},
        {"sheet.csv",
         "Room No.;Name\r\n\"A-1\";\"Smith; John\"\r\n12345678901;Long Room\r\n",
         {{"A-1", "Smith; John"}, {"1234567890", "Long Room"}},
         {QStringLiteral("user codes: 02")}},
        {"long.txt", longFile, {{"201", "Flat"}}, {QStringLiteral("2 line(s) after the 32nd")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        prompter.Clear();
        prompter.PlanOpenFile(WriteFile(QString::fromLatin1(c.file), c.bytes));
        prompter.PlanYesNo(true);  // filled rows are replaced
        Click("Btn_ImportNameList");
        EXPECT_EQ(prompter.Count(ScriptedPrompter::Kind::Error), 0);
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(Room(int(i) + 1), c.rows[i].first) << i;
            EXPECT_EQ(Name(int(i) + 1), c.rows[i].second) << i;
            EXPECT_EQ(Button(int(i) + 1), int(i) + 1);  // buttons are never touched
        }
        const QStringList infos = prompter.Texts(ScriptedPrompter::Kind::Info);
        ASSERT_EQ(infos.size(), 1);
        for (const QString& part : c.reported)
            EXPECT_TRUE(infos[0].contains(part)) << infos[0].toStdString();
    }
}

// An import that would replace rows holding a room number or a name says how many first; No
// (the default) keeps every row, Yes takes the file. Rows that were empty are not counted.
TEST_F(NameListExchangeTest, ImportOverFilledRowsAsksFirstWithNoAsTheDefault) {
    SetRow(2, QString(), QString());
    SetRow(3, QString(), QString());
    context.dataChanged = 0;
    // Rows 1 to 3 change; row 1 held "101 Resident 1", rows 2 and 3 were empty; row 4 stays.
    const QString file = WriteFile(QStringLiteral("three.txt"),
                                   "1 Ann\r\n2 Bob\r\n3 Cid\r\n104 Resident 4\r\n");
    prompter.PlanOpenFile(file);
    Click("Btn_ImportNameList");  // unplanned: Enter's answer, No
    EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::YesNo),
              QStringList{QStringLiteral(
                  "The file replaces the room numbers and names of 1 user codes. Continue?")});
    EXPECT_EQ(prompter.DefaultsOffered(ScriptedPrompter::Kind::YesNo),
              std::vector<YesNoCancel>{YesNoCancel::No});
    EXPECT_EQ(Room(1), RoomOf(1));
    EXPECT_TRUE(Name(2).isEmpty());
    EXPECT_EQ(context.dataChanged, 0);

    prompter.Clear();
    prompter.PlanOpenFile(file);
    prompter.PlanYesNo(true);
    Click("Btn_ImportNameList");
    EXPECT_EQ(Room(1) + u' ' + Name(1), QStringLiteral("1 Ann"));
    EXPECT_EQ(Name(3), QStringLiteral("Cid"));
    EXPECT_EQ(Name(4), NameOf(4));
    EXPECT_EQ(context.dataChanged, 3);

    // Nothing filled is replaced: no question.
    prompter.Clear();
    prompter.PlanOpenFile(file);
    Click("Btn_ImportNameList");
    EXPECT_EQ(prompter.Count(ScriptedPrompter::Kind::YesNo), 0);
}

TEST_F(NameListExchangeTest, SortingMovesRoomsAndNamesButButtonsStayWithTheirUserCodes) {
    SetRow(1, QStringLiteral("9"), QStringLiteral("bravo"));
    SetRow(2, QString(), QStringLiteral("Alpha"));
    SetRow(3, QStringLiteral("10"), QStringLiteral("charlie"));
    context.dataChanged = 0;
    prompter.PlanYesNo(true);  // each sort asks first
    prompter.PlanYesNo(true);

    Click("Btn_SortByRoomNo");
    // Text order ("10" before "9"); the row without a room number goes to the end.
    EXPECT_EQ(Room(1), QStringLiteral("10"));
    EXPECT_EQ(Name(1), QStringLiteral("charlie"));
    EXPECT_EQ(Room(2), QStringLiteral("104"));
    EXPECT_EQ(Room(30), QStringLiteral("132"));
    EXPECT_EQ(Room(31), QStringLiteral("9"));
    EXPECT_EQ(Name(32), QStringLiteral("Alpha"));
    EXPECT_TRUE(Room(32).isEmpty());
    EXPECT_GT(context.dataChanged, 0);

    Click("Btn_SortByName");
    // Without regard to case: Alpha, bravo, charlie, then the residents.
    EXPECT_EQ(Name(1), QStringLiteral("Alpha"));
    EXPECT_EQ(Name(2), QStringLiteral("bravo"));
    EXPECT_EQ(Room(2), QStringLiteral("9"));
    EXPECT_EQ(Name(3), QStringLiteral("charlie"));
    for (int u = 1; u <= 32; ++u) {
        EXPECT_EQ(Cell(u - 1, "Address").toInt(), u);
        EXPECT_EQ(Button(u), u);
    }
    EXPECT_EQ(prompter.Count(ScriptedPrompter::Kind::YesNo), 2);
    EXPECT_EQ(prompter.History().size(), 2u);
}

TEST_F(NameListExchangeTest, AFileThatCannotBeReadOrWrittenChangesNothing) {
    const QString before = Room(1) + Name(1) + Room(32) + Name(32);
    const std::vector<QString> unreadable{dir.filePath(QStringLiteral("missing.txt")), dir.path()};
    for (const QString& path : unreadable) {
        SCOPED_TRACE(path.toStdString());
        prompter.Clear();
        prompter.PlanOpenFile(path);
        Click("Btn_ImportNameList");
        const QStringList errors = prompter.Texts(ScriptedPrompter::Kind::Error);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains(path)) << errors[0].toStdString();
    }
    const QString target = dir.filePath(QStringLiteral("no/such/folder/list.TXT"));
    prompter.Clear();
    prompter.PlanSaveFile(target);
    Click("Btn_ExportNameList");
    EXPECT_EQ(prompter.Count(ScriptedPrompter::Kind::Error), 1);
    EXPECT_FALSE(QFile::exists(target));

    // Cancelled dialogs do nothing at all.
    prompter.Clear();
    Click("Btn_ImportNameList");
    Click("Btn_ExportNameList");
    EXPECT_EQ(prompter.Count(ScriptedPrompter::Kind::Error), 0);

    EXPECT_EQ(Room(1) + Name(1) + Room(32) + Name(32), before);
    EXPECT_EQ(context.dataChanged, 0);
    EXPECT_FALSE(page->Editor().InternalEdit());
}

TEST_F(NameListExchangeTest, PrintShowsTheReportOfTheRecordAsThePageHoldsIt) {
    SetRow(7, QStringLiteral("107"), QStringLiteral("Петрова"));
    const Report report = page->BuildPrintReport();
    EXPECT_EQ(context.stored, 1);
    // The table reached the record first.
    EXPECT_EQ(NameListItems(context.device).at(6)->OwnerName(), QStringLiteral("Петрова"));

    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(WriteReportPdf(report, pdf));
    const QStringList pages = PdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 3);  // the configuration, then 32 flats on two pages
    EXPECT_TRUE(pages[0].contains(QStringLiteral("DOOR STATION CONFIGURATION")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Door Unit 450")));  // custom label
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Harbour View")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Enabled")));           // Mon Speak 1
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Enable and close")));  // Mon Unlock 2
    EXPECT_TRUE(pages[1].contains(QStringLiteral("USER CODE PROGRAMMING TABLE")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Петрова")));
    const QString table = pages[1] + pages[2];
    for (int u = 1; u <= 32; ++u) {
        const QString code = QStringLiteral("%1").arg(u, 2, 10, QChar('0'));
        EXPECT_TRUE(
            table.contains(QRegularExpression(QStringLiteral("(^|\\n)\\s*%1\\s").arg(code))))
            << code.toStdString();
        EXPECT_TRUE(table.contains(QStringLiteral("[BUTTON-%1]").arg(u))) << u;
    }

    // The button opens the preview with all pages.
    int previewPages = -1;
    QTimer::singleShot(0, [&previewPages] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        if (auto* widget = preview->findChild<QPrintPreviewWidget*>()) {
            widget->updatePreview();
            previewPages = widget->pageCount();
        }
        preview->reject();
    });
    Click("Btn_Print");
    EXPECT_EQ(previewPages, 3);
    EXPECT_EQ(prompter.Count(ScriptedPrompter::Kind::Error), 0);
}

TEST_F(NameListExchangeTest, ThePreviewListsTheFlatsInUseOrAll32) {
    // Eight flats in use: the table fits on one page.
    for (const auto& entry : context.device.NameList()) {
        if (entry->Address() <= 8)
            continue;
        entry->SetRoomNo(QString());
        entry->SetOwnerName(QString());
        entry->SetBtnIndex(-1);
        entry->SetBtnPos(-1);
    }
    page->ShowNameList();
    std::vector<int> pageCounts;
    QString caption;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        QCheckBox* allFlats = ReportOptionBox(*preview);
        if (widget && allFlats) {
            caption = allFlats->text();
            widget->updatePreview();
            pageCounts.push_back(widget->pageCount());
            allFlats->setChecked(true);
            pageCounts.push_back(widget->pageCount());
        }
        preview->reject();
    });
    Click("Btn_Print");
    EXPECT_EQ(caption, Lang("Label_Report_AllFlats"));
    EXPECT_EQ(pageCounts, (std::vector<int>{2, 3}));
    EXPECT_EQ(context.stored, 1);  // stored once, not again for the second report
}

}  // namespace
