// The fault matrix of kv450ctl: every bus operation against a simulated door station showing
// each fault the operation can meet. kv450ctl links the station first; the fault starts with
// the operation's own exchanges (SimulatedDoorStation::ArmFaults after the link's model
// request, or after the request the operation needs before its own). Each cell says what the
// protocol makes of the fault: a failure with the operation's message and exit code 1, or a
// success where the retries recover (one dropped acknowledgement) or the fault does not touch
// the exchange (no reply is wanted, so a missing, late or corrupted reply changes nothing).
// Every cell ends within its deadline, taken from the time-out of the exchange the fault meets.
// The faults that take the link (no ready byte, the line pulled) are a lost link to the long
// operations: they wait for it (kLinkReturnWait) and then say so.
// The cells of one operation run side by side, each with its own station and kv450ctl.
// A download cut off part-way says what the station now holds.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "CtlStation.h"
#include "device/CardFile.h"
#include "device/DeviceRecord.h"
#include "ops/LinkLoss.h"
#include "support/FaultTable.h"
#include "support/SampleRecord.h"

namespace {

struct Cell {
    Fault fault;
    bool succeeds;
    const char* failure = nullptr;  // standard error when it is not the operation's own
};

struct Operation {
    const char* name;
    QStringList args;     // "{dir}": the test's folder, "{cell}": the cell's number
    quint8 armAfter;      // the faults start once the station has answered this request
    quint8 code;          // the first request the faults meet
    int timeOutMs;        // its time-out
    const char* success;  // on standard output when it succeeded
    const char* failure;  // standard error (after "kv450ctl: ") when it failed
    std::vector<Cell> cells;
    int armAnswers = 1;  // answers to armAfter before the faults start
};

bool TakesTheLink(Fault fault) {
    return fault == Fault::NoReadyByte || fault == Fault::HangUp;
}

// The ten faults every exchange can meet, each with what the protocol makes of it. `lost`: what
// a long operation says when the link is lost (nullptr for the others: their own failure).
std::vector<Cell> CommonCells(bool wantsReply, const char* lost) {
    std::vector<Cell> cells;
    for (Fault fault : {Fault::NoReadyByte, Fault::RefusedAck, Fault::DroppedAck1,
                        Fault::DroppedAcks3, Fault::DroppedAcksAll, Fault::MissingReply,
                        Fault::CorruptedChecksum, Fault::Noise, Fault::HangUp, Fault::LateReply})
        cells.push_back(
            {fault, FaultRecovered(fault, wantsReply), TakesTheLink(fault) ? lost : nullptr});
    return cells;
}
std::vector<Cell> ReplyCells(const char* lost = nullptr) {
    return CommonCells(true, lost);
}
std::vector<Cell> AckCells(const char* lost = nullptr) {
    return CommonCells(false, lost);
}

std::vector<Cell> With(std::vector<Cell> cells, Cell extra) {
    cells.push_back(extra);
    return cells;
}

constexpr quint8 kModelRequest = 0x37;
const char kUploadFail[] = "Upload failed. Please try again!";
const char kDownloadFail[] = "Download failed. Please try again!";
const char kCheckFail[] = "1 of 1 user codes gave no valid answer (Error)";
const char kLost[] = "The connection to the door station was lost.";
const char kCheckLost[] =
    "The connection to the door station was lost. 0 of 1 user codes were checked; the others "
    "were not checked.";

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> ops = {
        {"upload",
         {"upload", "-o", "{dir}/up{cell}.ddx"},
         kModelRequest,
         0x31,
         2000,
         "Upload succeeded!",
         kUploadFail,
         ReplyCells("The connection to the door station was lost. Nothing was read.")},
        {"parameter download",
         {"download", "{dir}/device.ddx", "--params"},
         kModelRequest,
         0x30,
         2000,
         "Download succeeded!",
         kDownloadFail,
         AckCells(kLost)},
        // The name list: the station has cleared it (0x35); the faults meet the first entry.
        {"name-list download",
         {"download", "{dir}/device.ddx", "--names"},
         0x35,
         0x33,
         5000,
         "Download succeeded!",
         kDownloadFail,
         AckCells("The connection to the door station was lost. Written: clearing of the name "
                  "list.")},
        // The card commands follow the access query (0xC0); the card read asks it once more.
        {"card backup",
         {"cards", "backup", "-o", "{dir}/cards{cell}.acd"},
         0xC0,
         0xC1,
         10000,
         "Backup of the access data completed.",
         kUploadFail,
         ReplyCells("The connection to the door station was lost. (0 of 3 cards were read; the "
                    "cards read were not used.)"),
         2},
        {"card restore",
         {"cards", "restore", "{dir}/restore.acd", "--yes"},
         0xC0,
         0xC2,
         10000,
         "Access data restored successfully.",
         "Clearing the access data failed. Please try again!",
         With(ReplyCells(kLost), {Fault::RefusedCardCode, false})},
        // The card add reads the station's cards (0xC1) to find the card before adding it.
        {"add card",
         {"cards", "add", "04444444", "05"},
         0xC1,
         0xC7,
         2000,
         "The card was added to the device.",
         kDownloadFail,
         With(ReplyCells(),
              {Fault::RefusedCardCode, false,
               "Download failed. Please try again! The door station answered \"0\": it refused "
               "the command (no access control, or a card number it does not take)."})},
        // A check goes on past a failed exchange: the user code's line says Error. The link
        // lost: no line, the lost link.
        {"online check",
         {"check", "1"},
         kModelRequest,
         0x95,
         3000,
         "01\t\t\tOnline",
         kCheckFail,
         ReplyCells(kCheckLost)},
        {"diagnose",
         {"diagnose", "1"},
         kModelRequest,
         0x97,
         3000,
         "01\t\t\t18.94\t19.9\tOnline",
         kCheckFail,
         ReplyCells(kCheckLost)},
        // Trace: the faults meet the stop (0x92) once the start (0x90) went through.
        {"trace stop",
         {"trace", "--seconds", "0"},
         0x90,
         0x92,
         500,
         "",
         "Stopping the trace failed. Please try again!",
         AckCells()},
    };
    return ops;
}

// The deadline of a cell: kv450ctl's start and link, then twice the caller's limit of the
// exchange the fault meets (its time-out and 2 s) for the failing exchange and the rest of
// the operation, and the wait for a lost link; generous, for a loaded machine.
qint64 DeadlineMs(const Operation& op, const Cell& cell) {
    const bool lost = TakesTheLink(cell.fault) && cell.failure != nullptr;
    return 15000 + 2 * (op.timeOutMs + 2000) + (lost ? qint64(kLinkReturnWait.count()) : 0);
}

void WriteInputFiles(const QString& dir) {
    DeviceRecord device;
    FillFewFlats(device, 3, "Flat");
    device.SaveToFile(dir + "/device.ddx");
    CardList cards;
    cards.emplace_back("01", "03333333", "Owner");
    SaveCardFile(dir + "/restore.acd", cards, "11111111", "22222222");
}

// One cell running: its station and kv450ctl.
struct CellRun {
    Cell cell;
    std::unique_ptr<Station> station;
    std::unique_ptr<QProcess> process;
    QElapsedTimer clock;
    qint64 tookMs = -1;
};

class CliFaultMatrix : public ::testing::TestWithParam<int> {};

TEST_P(CliFaultMatrix, EveryFaultEndsInTimeWithTheOperationsFailureOrItsRecovery) {
    const Operation& op = Operations()[size_t(GetParam())];
    SCOPED_TRACE(op.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteInputFiles(dir.path());
    std::vector<std::unique_ptr<CellRun>> runs;
    for (const Cell& cell : op.cells) {
        QStringList args;  // each cell writes its own files
        for (const QString& a : op.args)
            args << QString(a)
                        .replace("{dir}", dir.path())
                        .replace("{cell}", QString::number(runs.size()));
        auto run = std::make_unique<CellRun>();
        run->cell = cell;
        run->station = std::make_unique<Station>(DeviceState::Defaults());
        ASSERT_TRUE(run->station->started);
        run->station->sim.ArmFaults(op.armAfter, FaultFor(cell.fault, op.code, op.timeOutMs),
                                    op.armAnswers);
        run->process = std::make_unique<QProcess>();
        run->clock.start();
        StartCtl(*run->process, run->station->PortArgs(args));
        runs.push_back(std::move(run));
    }
    qint64 deadline = 0;
    for (const Cell& cell : op.cells)
        deadline = std::max(deadline, DeadlineMs(op, cell));
    QElapsedTimer all;
    all.start();
    bool running = true;
    while (running && all.elapsed() < deadline + 30000) {
        running = false;
        for (auto& run : runs) {
            if (run->tookMs >= 0)
                continue;
            if (run->process->waitForFinished(20))
                run->tookMs = run->clock.elapsed();
            else
                running = true;
        }
    }

    for (auto& run : runs) {
        const Cell& cell = run->cell;
        SCOPED_TRACE(FaultName(cell.fault));
        if (run->tookMs < 0) {
            run->process->kill();
            run->process->waitForFinished();
            ADD_FAILURE() << "kv450ctl did not end";
            continue;
        }
        EXPECT_LE(run->tookMs, DeadlineMs(op, cell));
        const auto [exitCode, out, err] = Finished(*run->process);
        ASSERT_NE(exitCode, -2) << "kv450ctl crashed";
        if (cell.succeeds) {
            EXPECT_EQ(exitCode, 0) << err.toStdString();
            EXPECT_TRUE(out.contains(op.success)) << out.toStdString();
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        } else {
            EXPECT_EQ(exitCode, 1) << out.toStdString();
            const QString failure = cell.failure ? cell.failure : op.failure;
            EXPECT_TRUE(err.startsWith("kv450ctl: " + failure)) << err.toStdString();
            // Never the success of a failed exchange.
            if (*op.success) {
                EXPECT_FALSE(out.contains(op.success)) << out.toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, CliFaultMatrix, ::testing::Range(0, int(Operations().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             QString name = Operations()[size_t(info.param)].name;
                             name.replace(' ', '_').replace('-', '_');
                             return name.toStdString();
                         });

// The line pulled at two points of a whole download: kv450ctl says what was written, the one
// part the station may or may not have taken, and what was not written.
TEST(CliDownloadCutOff, SaysWhatTheStationHolds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteInputFiles(dir.path());
    struct Case {
        int skip;  // 0x33 requests before the one the line is pulled at
        const char* err;
    };
    // The line stays down: the download waits for it, then says the link was lost.
    const Case cases[] = {
        {1,
         "kv450ctl: The connection to the door station was lost. Written: parameters, project "
         "name. Not confirmed (the station may or may not have taken it): device name. Not "
         "written: button map, clearing of the name list, name entries 1-3.\n"},
        {4,
         "kv450ctl: The connection to the door station was lost. Written: parameters, project "
         "name, device name, button map, clearing of the name list, name entry 1. Not confirmed "
         "(the station may or may not have taken it): name entry 2. Not written: name entry 3. "
         "The station's name list was cleared first: it holds only the name entries written.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skip);
        Station station(DeviceState::Defaults());
        ASSERT_TRUE(station.started);
        station.sim.UpdateFaults([&](SimFaults& f) {
            f.hangUpOnCode = 0x33;
            f.hangUpSkip = c.skip;
        });
        const CtlRun run = station.Run({"download", dir.filePath("device.ddx")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
}

}  // namespace
