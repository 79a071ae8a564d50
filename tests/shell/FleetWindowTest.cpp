// The Fleet dialog of the window against simulated door stations on 127.0.0.1 (as in
// tests/fleet): a sites file of three stations, one of them dead; a backup fills the rows and
// the archive; an invalid sites file keeps the list; Cancel ends a run with the rows saying so;
// "Open in workspace" links the window to the station; in a Russian window the rows speak
// Russian while the archive keeps English.

#include "FleetStations.h"
#include "archive/Archive.h"
#include "fleetui/FleetDialog.h"
#include "lang/LanguageTexts.h"
#include "support/MainWindowFixture.h"
#include "support/NetPeer.h"
#include "support/QStringPrint.h"
#include "ui/EnabledWithReason.h"
#include "workspace/WorkspaceFrame.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QTableWidget>

#include <chrono>

namespace {

QByteArray SitesJson(const std::vector<Site>& sites) {
    QByteArray json = "{\"stations\": [\n";
    for (std::size_t i = 0; i < sites.size(); ++i)
        json += QStringLiteral("  {\"name\": \"%1\", \"port\": \"%2\"}%3\n")
                    .arg(sites[i].name, sites[i].port, i + 1 < sites.size() ? "," : "")
                    .toUtf8();
    return json + "]}\n";
}

class FleetWindowTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        m_previousArchive = qgetenv("KV450_ARCHIVE");
        location.filePath = Path(QStringLiteral("archive.sqlite"));
        qputenv("KV450_ARCHIVE", location.filePath.toUtf8());
        first = NetStation::Start("5000000001");
        second = NetStation::Start("5000000002");
        sites = {{"North Gate", first->Address(), {}},
                 {"Dead", QStringLiteral("tcp://127.0.0.1:%1").arg(NetPeer::UnusedPort()), {}},
                 {"South Gate", second->Address(), {}}};
    }
    void TearDown() override {
        form.reset();  // the dialog ends its run before the stations go
        first.reset();
        second.reset();
        qputenv("KV450_ARCHIVE", m_previousArchive);
        MainWindowFixture::TearDown();
    }

    // The window's Fleet dialog, opened through File > Fleet.
    FleetDialog& OpenFleet() {
        MakeForm();
        Child<QAction>(form.get(), "MM_File_Fleet")->trigger();
        FleetDialog* fleet = form->FleetWindow();
        EXPECT_NE(fleet, nullptr);
        EXPECT_TRUE(fleet->isVisible());
        EXPECT_FALSE(fleet->isModal());
        return *fleet;
    }
    void OpenSites(FleetDialog& fleet, const QString& file) {
        prompter.PlanOpenFile(file);
        Child<QAbstractButton>(&fleet, "Btn_FleetOpenSites")->click();
    }
    static QString Cell(FleetDialog& fleet, int row, int column) {
        QTableWidgetItem* item = fleet.Table()->item(row, column);
        return item ? item->text() : QString();
    }
    static QStringList States(FleetDialog& fleet) {
        QStringList states;
        for (int row = 0; row < fleet.Table()->rowCount(); ++row)
            states << Cell(fleet, row, FleetDialog::kState);
        return states;
    }

    ArchiveLocation location;
    std::unique_ptr<NetStation> first, second;
    std::vector<Site> sites;

private:
    QByteArray m_previousArchive;
};

// Backup of three stations, one dead, the folder question cancelled (the archive only): the
// window stays usable while it runs, the buttons say why they wait, and the rows end with two
// succeeded and one failed with its reason; the archive holds the two uploads.
TEST_F(FleetWindowTest, BackupEndsWithEachStationsResultAndFillsTheArchive) {
    FleetDialog& fleet = OpenFleet();
    auto* backup = Child<QAbstractButton>(&fleet, "Btn_FleetBackup");
    EXPECT_FALSE(backup->isEnabled());
    EXPECT_EQ(DisabledReason(backup), Lang("APP_FleetNoSites"));
    OpenSites(fleet, WriteFile("sites.json", SitesJson(sites)));
    ASSERT_EQ(fleet.Table()->rowCount(), 3);
    EXPECT_EQ(Cell(fleet, 1, FleetDialog::kName), QStringLiteral("Dead"));
    ASSERT_TRUE(backup->isEnabled());

    backup->click();
    EXPECT_EQ(prompter.Count(ScriptedPrompter::Kind::Folder), 1);
    ASSERT_TRUE(fleet.Running());
    EXPECT_FALSE(backup->isEnabled());
    EXPECT_EQ(DisabledReason(backup), Lang("APP_FleetRunning"));
    EXPECT_TRUE(Child<QAbstractButton>(&fleet, "Btn_FleetCancel")->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return !fleet.Running(); }, std::chrono::seconds(60)));

    EXPECT_EQ(States(fleet), (QStringList{Lang("Label_FleetSucceeded"), Lang("Label_FleetFailed"),
                                          Lang("Label_FleetSucceeded")}));
    EXPECT_FALSE(Cell(fleet, 1, FleetDialog::kSummary).isEmpty());
    EXPECT_TRUE(backup->isEnabled());
    EXPECT_TRUE(prompter.Texts(ScriptedPrompter::Kind::Error).isEmpty());
    const std::unique_ptr<Archive> archive = Archive::Open(location);
    for (const char* serial : {"5000000001", "5000000002"}) {
        const std::vector<ArchiveListing> entries = archive->List(QString::fromLatin1(serial));
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const ArchiveListing& e) {
            return e.operation == QStringLiteral("upload") &&
                   e.result == QStringLiteral("succeeded");
        })) << serial;
    }
}

// A sites file that does not parse shows its line and reason; the list shown stays.
TEST_F(FleetWindowTest, AnInvalidSitesFileShowsItsLineAndKeepsTheList) {
    FleetDialog& fleet = OpenFleet();
    const QString good = WriteFile("sites.json", SitesJson(sites));
    OpenSites(fleet, good);
    ASSERT_EQ(fleet.Table()->rowCount(), 3);
    OpenSites(fleet, WriteFile("broken.json", "{\"stations\": [\n  {\"name\": \"A\"}\n]}\n"));
    const QStringList errors = prompter.Texts(ScriptedPrompter::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("line 2"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].startsWith(Lang("APP_FleetSitesInvalid"))) << errors[0].toStdString();
    EXPECT_EQ(fleet.SitesFile(), good);
    ASSERT_EQ(fleet.Table()->rowCount(), 3);
    EXPECT_EQ(Cell(fleet, 2, FleetDialog::kName), QStringLiteral("South Gate"));
}

class FleetCancelWindowTest : public FleetWindowTest {
protected:
    // A dialog of its own whose stations wait for an answer as long as the test runs: only
    // Cancel (or closing) ends the run. One station at a time: the second never starts.
    std::unique_ptr<FleetDialog> SilentFleet() {
        FleetWindowSetup setup;
        setup.options.archive = location;
        setup.options.jobs = 1;
        setup.options.linkWait = std::chrono::hours(1);
        auto fleet = CreateForm<FleetDialog>(nullptr, std::move(setup));
        fleet->show();
        OpenSites(*fleet,
                  WriteFile("silent.json", SitesJson({{"Silent", silent.Address(), {}},
                                                      {"North Gate", first->Address(), {}}})));
        Child<QAbstractButton>(fleet.get(), "Btn_FleetStatus")->click();
        EXPECT_TRUE(WaitUntil(
            [&] { return Cell(*fleet, 0, FleetDialog::kState) == Lang("Label_FleetRunning"); }));
        return fleet;
    }

    NetPeer silent;  // accepts (the kernel does) and never answers
};

// Cancel during a run ends it; the rows say that they were cancelled.
TEST_F(FleetCancelWindowTest, CancelEndsTheRunWithTheRowsSayingSo) {
    ASSERT_TRUE(silent.Ok());
    const std::unique_ptr<FleetDialog> fleet = SilentFleet();
    ASSERT_TRUE(fleet->Running());
    auto* cancel = Child<QAbstractButton>(fleet.get(), "Btn_FleetCancel");
    cancel->click();
    EXPECT_FALSE(cancel->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return !fleet->Running(); }));
    EXPECT_EQ(States(*fleet),
              (QStringList{Lang("Label_FleetCancelled"), Lang("Label_FleetCancelled")}));
    EXPECT_FALSE(Cell(*fleet, 0, FleetDialog::kSummary).isEmpty());
    EXPECT_TRUE(first->station->ReceivedRequests().empty());
}

// A Russian window: the step of a station being connected to, and the summaries of a cancel, in
// Russian.
TEST_F(FleetCancelWindowTest, ARussianWindowShowsRussianStepsAndSummaries) {
    ASSERT_TRUE(silent.Ok());
    ASSERT_TRUE(SelectLanguage(CurrentLanguageTexts(), QStringLiteral("RUS"),
                               {QStringLiteral(KV450_RESOURCES_DIR "/lang")}));
    ASSERT_NE(Lang("APP_FleetConnecting"), EnglishLang("APP_FleetConnecting"));
    const std::unique_ptr<FleetDialog> fleet = SilentFleet();
    const QString connecting = FormatLangText(Lang("APP_FleetConnecting"), silent.Address());
    EXPECT_TRUE(connecting.startsWith(QStringLiteral("подключение"))) << connecting.toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Cell(*fleet, 0, FleetDialog::kStep) == connecting; }))
        << Cell(*fleet, 0, FleetDialog::kStep).toStdString();
    Child<QAbstractButton>(fleet.get(), "Btn_FleetCancel")->click();
    ASSERT_TRUE(WaitUntil([&] { return !fleet->Running(); }));
    EXPECT_EQ(Cell(*fleet, 0, FleetDialog::kSummary), Lang("APP_FleetCancelledConnecting"));
    EXPECT_EQ(Cell(*fleet, 1, FleetDialog::kSummary), Lang("APP_FleetNotStarted"));
    EXPECT_EQ(Cell(*fleet, 0, FleetDialog::kState), Lang("Label_FleetCancelled"));
}

// Closing the dialog while it runs cancels the run and waits for its end.
TEST_F(FleetCancelWindowTest, ClosingTheDialogEndsTheRun) {
    ASSERT_TRUE(silent.Ok());
    const std::unique_ptr<FleetDialog> fleet = SilentFleet();
    ASSERT_TRUE(fleet->Running());
    fleet->close();
    EXPECT_FALSE(fleet->Running());
    EXPECT_TRUE(first->station->ReceivedRequests().empty());
}

// "Open in workspace" links the window to the selected station's address; with unsaved
// changes the save question comes first, and Cancel there keeps the port.
TEST_F(FleetWindowTest, OpenInWorkspaceLinksTheWindowToTheStation) {
    FleetDialog& fleet = OpenFleet();
    form->Activated();
    OpenSites(fleet, WriteFile("sites.json", SitesJson(sites)));
    auto* open = Child<QAbstractButton>(&fleet, "Btn_FleetOpenInWorkspace");
    EXPECT_EQ(DisabledReason(open), Lang("APP_FleetNoRow"));
    fleet.Table()->selectRow(2);
    ASSERT_TRUE(open->isEnabled());

    form->DefDeviceWorkFrame()->SetDataChanged();
    prompter.PlanYesNoCancel(YesNoCancel::Cancel);
    open->click();
    EXPECT_EQ(prompter.Count(ScriptedPrompter::Kind::YesNoCancel), 1);
    EXPECT_EQ(form->PortOverride(), NoPort());

    form->DefDeviceWorkFrame()->ClearDataChanged();
    open->click();
    EXPECT_EQ(form->PortOverride(), second->Address());
    ASSERT_TRUE(WaitUntil([&] { return form->DeviceLinked(); }, std::chrono::seconds(30)));
    EXPECT_EQ(form->Link().DevicePath(), second->Address());
}

// A backup in a Russian window: the row's summary in Russian, the archive's entries in
// English, as kv450ctl --json and the History dialog read them.
TEST_F(FleetWindowTest, ARussianWindowShowsRussianSummariesAndTheArchiveKeepsEnglish) {
    ASSERT_TRUE(SelectLanguage(CurrentLanguageTexts(), QStringLiteral("RUS"),
                               {QStringLiteral(KV450_RESOURCES_DIR "/lang")}));
    FleetWindowSetup setup;
    setup.options.archive = location;
    auto fleet = CreateForm<FleetDialog>(nullptr, std::move(setup));
    fleet->show();
    OpenSites(*fleet, WriteFile("one.json", SitesJson({{"North Gate", first->Address(), {}}})));
    Child<QAbstractButton>(fleet.get(), "Btn_FleetBackup")->click();
    ASSERT_TRUE(WaitUntil([&] { return !fleet->Running(); }, std::chrono::seconds(60)));
    ASSERT_EQ(Cell(*fleet, 0, FleetDialog::kState), Lang("Label_FleetSucceeded"));

    const int cards = first->station->State().CardCount();
    EXPECT_EQ(Cell(*fleet, 0, FleetDialog::kSummary),
              QStringLiteral("данные считаны; считано карт: %1").arg(cards));
    const std::unique_ptr<Archive> archive = Archive::Open(location);
    QStringList summaries;
    for (const ArchiveListing& entry : archive->List(QStringLiteral("5000000001")))
        summaries << entry.summary;
    EXPECT_EQ(summaries,
              (QStringList{QStringLiteral("fleet, North Gate: record read"),
                           QStringLiteral("fleet, North Gate: %1 cards read").arg(cards)}));
}

}  // namespace
