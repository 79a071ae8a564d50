// The one comparison of two stored snapshots (the History dialog's rows, kv450ctl history diff's
// lines): why two entries do not compare, naming them, and the differences of two device files
// and of two card files.

#include <gtest/gtest.h>

#include "archive/SnapshotComparison.h"
#include "lang/Failure.h"
#include "ops/OperationEntries.h"
#include "support/QStringPrint.h"
#include "support/SampleRecord.h"

namespace {

ArchivedEntry DeviceEntry(qint64 id, const QString& projectName) {
    DeviceRecord device;
    FillSampleRecord(device);
    device.SetProjectName(projectName);
    OperationEntry entry = EntryFromOutcome(OperationKind::Upload, nullptr);
    AttachDeviceSnapshot(entry, device);
    return {id, entry};
}

ArchivedEntry CardEntry(qint64 id, const CardList& cards, const QString& masterAdd,
                        const QString& masterDel) {
    OperationEntry entry = EntryFromOutcome(OperationKind::CardsBackup, nullptr);
    AttachCardSnapshot(entry, cards, masterAdd, masterDel);
    return {id, entry};
}

ArchivedEntry CheckEntry(qint64 id) {
    return {id, EntryFromOutcome(OperationKind::OnlineCheck, nullptr)};
}

ArchivedEntry DamagedEntry(qint64 id) {
    ArchivedEntry stored = DeviceEntry(id, QStringLiteral("North"));
    stored.entry.snapshot = "<Device";
    return stored;
}

TEST(SnapshotComparison, RefusesWhatDoesNotCompareNamingTheEntries) {
    const struct {
        const char* what;
        ArchivedEntry first;
        ArchivedEntry second;
        QString problemStart;
    } cases[] = {
        {"the first holds no snapshot", CheckEntry(3), DeviceEntry(4, "North"),
         "entry 3 (check) holds no snapshot"},
        {"the second holds no snapshot", DeviceEntry(4, "North"), CheckEntry(3),
         "entry 3 (check) holds no snapshot"},
        {"a snapshot its reader refuses", DeviceEntry(4, "North"), DamagedEntry(5),
         "the snapshot of entry 5 cannot be opened: "},
        {"a refused snapshot before two kinds", DamagedEntry(5), CardEntry(6, {}, {}, {}),
         "the snapshot of entry 5 cannot be opened: "},
        {"two kinds", DeviceEntry(4, "North"), CardEntry(6, {}, {}, {}),
         "entry 4 holds a device-file, entry 6 a card-file: only two of a kind compare"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString problem = ComparisonProblem(c.first, c.second);
        EXPECT_TRUE(problem.startsWith(c.problemStart)) << problem.toStdString();
        try {
            CompareSnapshots(c.first, c.second);
            ADD_FAILURE() << "compared";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.Text(), problem);
        }
    }
    EXPECT_EQ(SnapshotRefusal(DeviceEntry(4, "North")), QString());
    EXPECT_EQ(SnapshotRefusal(CheckEntry(3)), "entry 3 (check) holds no snapshot");
}

TEST(SnapshotComparison, TwoDeviceFilesDifferInTheirRecords) {
    const ArchivedEntry north = DeviceEntry(1, "North");
    const SnapshotComparison changed = CompareSnapshots(north, DeviceEntry(2, "South"));
    EXPECT_EQ(changed.kind, SnapshotKind::DeviceFile);
    EXPECT_FALSE(changed.Same());
    EXPECT_EQ(changed.Rows(),
              (std::vector<SnapshotDifference>{{"project", "DevProjectName", "North", "South"}}));
    const SnapshotComparison same = CompareSnapshots(north, north);
    EXPECT_TRUE(same.Same());
    EXPECT_TRUE(same.Rows().empty());
}

TEST(SnapshotComparison, TwoCardFilesDifferInTheRowsOfTheCardComparison) {
    const ArchivedEntry first =
        CardEntry(1, {{"01", "00000300"}, {"02", "00000100"}}, "11111111", "22222222");
    const ArchivedEntry second =
        CardEntry(2, {{"05", "00000300"}, {"07", "00000050"}}, "00000000", "22222222");
    const SnapshotComparison c = CompareSnapshots(first, second);
    EXPECT_EQ(c.kind, SnapshotKind::CardFile);
    EXPECT_FALSE(c.Same());
    EXPECT_EQ(c.Rows(), (std::vector<SnapshotDifference>{
                            {"+", "00000050", "", "07"},
                            {"-", "00000100", "02", ""},
                            {"~", "00000300", "01", "05"},
                            {"master-add", "", "11111111", "00000000"},
                        }));
    EXPECT_TRUE(CompareSnapshots(second, second).Same());
}

}  // namespace
