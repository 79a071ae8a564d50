// Operations across simulated stations reached over TCP: three that answer, one where nothing
// listens, one that accepts and never answers, one that hangs up part-way, one with another
// serial than the sites file says. The rows, the archive's entries and the backup files.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <map>

#include "FleetStations.h"
#include "device/CardFile.h"
#include "device/DeviceRecord.h"
#include "support/NetPeer.h"
#include "support/QStringPrint.h"

namespace {

// A station whose line goes down during the name list (the fourth 0x36) and stays down.
SimFaults HangUpPartWay() {
    SimFaults faults;
    faults.hangUpOnCode = 0x36;
    faults.hangUpSkip = 3;
    return faults;
}

// The outcomes by station name.
std::map<QString, StationOutcome> Outcomes(const std::vector<StationRow>& rows) {
    std::map<QString, StationOutcome> outcomes;
    for (const StationRow& row : rows)
        outcomes[row.name] = row.outcome;
    return outcomes;
}

const StationRow& RowOf(const std::vector<StationRow>& rows, const QString& name) {
    for (const StationRow& row : rows) {
        if (row.name == name)
            return row;
    }
    static const StationRow none;
    ADD_FAILURE() << "no row " << name.toStdString();
    return none;
}

// Counts of (operation, result) words among entries.
int Count(const std::vector<ArchiveListing>& entries, const char* operation, const char* result) {
    return int(std::count_if(entries.begin(), entries.end(), [&](const ArchiveListing& e) {
        return e.operation == QLatin1String(operation) && e.result == QLatin1String(result);
    }));
}

class FleetBackupTest : public FleetArchiveTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        FleetArchiveTest::SetUp();
        good = NetStation::Start("1000000001");
        partWay = NetStation::Start("1000000002");
        partWay->station->SetFaults(HangUpPartWay());
        wrongSerial = NetStation::Start("1000000003");
        ASSERT_TRUE(silent.Ok());
        sites = {
            {"Quayside Court A", good->Address(), "1000000001"},
            {"Dead", QStringLiteral("tcp://127.0.0.1:%1").arg(NetPeer::UnusedPort()), {}},
            {"Silent", silent.Address(), {}},
            {"Part-way", partWay->Address(), {}},
            {"Wrong serial", wrongSerial->Address(), "1999999999"},
        };
    }

    std::unique_ptr<NetStation> good, partWay, wrongSerial;
    NetPeer silent;  // accepts (the kernel does) and never answers
    std::vector<Site> sites;
};

// Every station ends with its own row whatever the others do, with --jobs 1 as with 8; only
// what was read is archived as read, and only its files are written.
TEST_P(FleetBackupTest, EachStationEndsWithItsOwnRowAndOnlyWhatWasReadIsKept) {
    FleetOptions options = Options(GetParam());
    options.outputDir = Folder(QStringLiteral("backups"));
    ASSERT_TRUE(QDir().mkpath(options.outputDir));
    FleetRunner runner(sites, options);
    RowRecorder observer;
    const std::vector<StationRow> rows = runner.Run(FleetOperation::Backup, observer);

    ASSERT_EQ(rows.size(), sites.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].name, sites[i].name);
    const std::map<QString, StationOutcome> expected{
        {"Quayside Court A", StationOutcome::Succeeded},
        {"Dead", StationOutcome::Failed},
        {"Silent", StationOutcome::Failed},
        {"Part-way", StationOutcome::Failed},
        {"Wrong serial", StationOutcome::Failed}};
    EXPECT_EQ(Outcomes(rows), expected);
    EXPECT_EQ(observer.finished.size(), sites.size());
    EXPECT_TRUE(observer.warnings.isEmpty()) << (observer.warnings.join('\n')).toStdString();

    const StationRow& ok = RowOf(rows, "Quayside Court A");
    EXPECT_EQ(ok.serial, QStringLiteral("1000000001"));
    EXPECT_FALSE(ok.model.isEmpty());
    EXPECT_EQ(ok.cardCount, good->station->State().CardCount());
    EXPECT_TRUE(RowOf(rows, "Part-way").summary.shown.startsWith(QStringLiteral("record: ")))
        << (RowOf(rows, "Part-way").summary.shown).toStdString();
    EXPECT_TRUE(RowOf(rows, "Wrong serial").summary.shown.contains(QStringLiteral("1999999999")));
    EXPECT_FALSE(RowOf(rows, "Dead").summary.shown.isEmpty());
    EXPECT_FALSE(RowOf(rows, "Silent").summary.shown.isEmpty());

    // The files: the good station's two, nothing of the others.
    const QDir out(options.outputDir);
    EXPECT_EQ(out.entryList(QDir::Files, QDir::Name),
              QStringList({"Quayside Court A.acd", "Quayside Court A.ddx"}));
    DeviceRecord saved;
    saved.LoadFromFile(out.filePath("Quayside Court A.ddx"));
    EXPECT_EQ(saved.UploadSerial(), QStringLiteral("1000000001"));
    QString add, del;
    EXPECT_EQ(int(LoadCardFile(out.filePath("Quayside Court A.acd"), add, del).size()),
              good->station->State().CardCount());

    // The archive: the good station's record and cards as read; the part-way one's upload as
    // failed, never as read; the wrong station touched is recorded as failed under its serial.
    const auto goodEntries = Entries("1000000001");
    EXPECT_EQ(Count(goodEntries, "upload", "succeeded"), 1);
    EXPECT_EQ(Count(goodEntries, "cards-backup", "succeeded"), 1);
    const auto partEntries = Entries("1000000002");
    EXPECT_EQ(Count(partEntries, "upload", "failed"), 1);
    EXPECT_EQ(Count(partEntries, "upload", "succeeded"), 0);
    const auto wrongEntries = Entries("1000000003");
    ASSERT_EQ(wrongEntries.size(), 1u);
    EXPECT_EQ(wrongEntries[0].result, QStringLiteral("failed"));
    const auto all = Entries();
    EXPECT_EQ(Count(all, "upload", "failed"), 4);  // dead, silent, part-way, wrong serial
    EXPECT_EQ(Count(all, "upload", "succeeded"), 1);
    for (const ArchiveListing& entry : all)
        EXPECT_TRUE(entry.summary.startsWith(QStringLiteral("fleet, ")))
            << (entry.summary).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Jobs, FleetBackupTest, ::testing::Values(8, 1),
                         [](const auto& info) { return "Jobs" + std::to_string(info.param); });

using FleetDriftTest = FleetArchiveTest;

// A backup, then one station changed in its state: drift names the change, the unchanged one
// is the same, a station never backed up is reported as such; status tells the same without
// failing.
TEST_F(FleetDriftTest, FindsTheChangeSinceTheLastBackup) {
    auto changed = NetStation::Start("2000000001");
    auto same = NetStation::Start("2000000002");
    auto fresh = NetStation::Start("2000000003");
    const std::vector<Site> backedUp{{"Changed", changed->Address(), {}},
                                     {"Same", same->Address(), {}}};
    RowRecorder observer;
    for (const StationRow& row :
         FleetRunner(backedUp, Options()).Run(FleetOperation::Backup, observer))
        ASSERT_EQ(row.outcome, StationOutcome::Succeeded) << (row.summary.shown).toStdString();

    changed->station->UpdateState([](DeviceState& s) { s.params.unlockTime += 1; });
    std::vector<Site> all = backedUp;
    all.push_back({"Fresh", fresh->Address(), {}});
    const std::vector<StationRow> drift =
        FleetRunner(all, Options()).Run(FleetOperation::Drift, observer);
    const std::map<QString, StationOutcome> expected{{"Changed", StationOutcome::Differs},
                                                     {"Same", StationOutcome::Succeeded},
                                                     {"Fresh", StationOutcome::NotArchived}};
    EXPECT_EQ(Outcomes(drift), expected);
    const StationRow& row = RowOf(drift, "Changed");
    ASSERT_EQ(row.differences.size(), 1u);
    EXPECT_EQ(row.differences[0].part, RecordPart::Param);
    EXPECT_EQ(row.differences[0].key, QStringLiteral("UnLockTime"));
    EXPECT_NE(row.baselineEntryId, 0);
    EXPECT_EQ(RowOf(drift, "Fresh").archived, ArchivedState::NotArchived);

    // The drift's own entries do not become the state compared with: a second drift finds the
    // same difference.
    const std::vector<StationRow> status =
        FleetRunner(all, Options()).Run(FleetOperation::Status, observer);
    EXPECT_EQ(RowOf(status, "Changed").outcome, StationOutcome::Succeeded);
    EXPECT_EQ(RowOf(status, "Changed").archived, ArchivedState::Differs);
    EXPECT_EQ(RowOf(status, "Same").archived, ArchivedState::Same);
    EXPECT_EQ(RowOf(status, "Fresh").archived, ArchivedState::NotArchived);
    EXPECT_EQ(Count(Entries("2000000001"), "drift", "succeeded"), 1);
    EXPECT_EQ(Count(Entries("2000000001"), "status", "succeeded"), 1);
}

using FleetCancelTest = FleetArchiveTest;

class CancelAtStart : public RowRecorder {
public:
    FleetRunner* runner = nullptr;
    void StationStarted(int) override { runner->Cancel(); }
};

// Cancel during the first station: it stops, the others never start, nothing is archived as
// read.
TEST_F(FleetCancelTest, StopsTheRunningStationAndStartsNoOther) {
    auto a = NetStation::Start("3000000001");
    auto b = NetStation::Start("3000000002");
    FleetRunner runner({{"A", a->Address(), {}}, {"B", b->Address(), {}}}, Options(1));
    CancelAtStart observer;
    observer.runner = &runner;
    const std::vector<StationRow> rows = runner.Run(FleetOperation::Backup, observer);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].outcome, StationOutcome::Cancelled) << (rows[0].summary.shown).toStdString();
    EXPECT_EQ(rows[1].outcome, StationOutcome::Cancelled) << (rows[1].summary.shown).toStdString();
    EXPECT_EQ(Count(Entries(), "upload", "succeeded"), 0);
    EXPECT_TRUE(b->station->ReceivedRequests().empty());
}

class CancelDuringUpload : public RowRecorder {
public:
    FleetRunner* runner = nullptr;
    void StationProgress(int, int position, int) override {
        if (position >= 3)
            runner->Cancel();
    }
};

// Cancel during an upload: the station stops after the exchange that was running; its upload
// is archived as failed, never as read, and no file is written.
TEST_F(FleetCancelTest, StopsAnUploadAfterTheCurrentExchange) {
    auto a = NetStation::Start("3000000003");
    FleetOptions options = Options(1);
    options.outputDir = Folder(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(options.outputDir));
    FleetRunner runner({{"A", a->Address(), {}}}, options);
    CancelDuringUpload observer;
    observer.runner = &runner;
    const std::vector<StationRow> rows = runner.Run(FleetOperation::Backup, observer);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].outcome, StationOutcome::Cancelled) << rows[0].summary.shown.toStdString();
    const auto entries = Entries("3000000003");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].operation, QStringLiteral("upload"));
    EXPECT_NE(entries[0].result, QStringLiteral("succeeded"));
    EXPECT_TRUE(QDir(options.outputDir).isEmpty());
    // 0x31 for the identity, then the upload's first parts: far fewer than a whole upload.
    EXPECT_LT(a->station->ReceivedRequests().size(), 10u);
}

using FleetCheckTest = FleetArchiveTest;

// check: online check and diagnose each into the archive with their readings; a user code
// without a valid answer (the default station's 7) fails the row and the entries are partly
// done, not succeeded.
TEST_F(FleetCheckTest, RecordsBothChecksAndFailsOnUnansweredUserCodes) {
    auto blank = NetStation::Start("4000000001", DeviceState::Blank());
    auto garbled = NetStation::Start("4000000002");
    RowRecorder observer;
    const std::vector<StationRow> rows =
        FleetRunner({{"Blank", blank->Address(), {}}, {"Garbled", garbled->Address(), {}}},
                    Options())
            .Run(FleetOperation::Check, observer);
    EXPECT_EQ(RowOf(rows, "Blank").outcome, StationOutcome::Succeeded)
        << (RowOf(rows, "Blank").summary.shown).toStdString();
    EXPECT_EQ(RowOf(rows, "Garbled").outcome, StationOutcome::Failed);
    EXPECT_EQ(Count(Entries("4000000001"), "check", "succeeded"), 1);
    EXPECT_EQ(Count(Entries("4000000001"), "diagnose", "succeeded"), 1);
    EXPECT_EQ(Count(Entries("4000000002"), "check", "partly-done"), 1);
    EXPECT_EQ(Count(Entries("4000000002"), "diagnose", "partly-done"), 1);
    const std::unique_ptr<Archive> archive = Archive::Open(location);
    const auto listed = archive->List(QStringLiteral("4000000001"));
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(archive->Entry(listed.back().id)->entry.monitors.size(), 32u);
}

}  // namespace
