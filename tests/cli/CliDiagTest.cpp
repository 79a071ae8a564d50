// kv450ctl check, diagnose and trace run as a program against a simulated door station.

#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "CtlStation.h"
#include "device/DeviceFile.h"
#include "device/DeviceRecord.h"
#include "link/Frame.h"
#include "sim/SimulatedDoorStation.h"
#include "support/SampleRecord.h"

namespace {

// The header lines of check and diagnose. Fields are separated by tabs, and each later line
// follows this column order.
const QString kCheckHeader = QStringLiteral("User Code\tRoom No.\tName Label\tOnline");
const QString kDiagnoseHeader =
    QStringLiteral("User Code\tRoom No.\tName Label\tWorking Voltage\tStandby Voltage\tOnline");

// The stations of these tests send trace frames only when the test injects them.
constexpr int kInjectedTraceOnly = 0;

// Joins with newlines and adds a final one, as the tool ends every line.
QString Lines(const QStringList& lines) {
    return lines.join('\n') + '\n';
}

TEST(CliCheck, DefaultRangeOfTheSimulatedStationPrintsTheExportText) {
    // Without a range, eight user codes are checked. The simulated station reports 05 Offline and
    // 07 Error. The error gives exit 1 but still prints every line.
    const CtlRun run = Ctl({"--simulate", "check"});
    // User code 7's answer cannot be read: every line is printed, and the run fails.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_EQ(run.err, "kv450ctl: 1 of 8 user codes gave no valid answer (Error)\n");
    EXPECT_EQ(run.out, Lines({kCheckHeader, "01\t\t\tOnline", "02\t\t\tOnline", "03\t\t\tOnline",
                              "04\t\t\tOnline", "05\t\t\tOffline", "06\t\t\tOnline",
                              "07\t\t\tError", "08\t\t\tOnline"}));
}

TEST(CliCheck, DiagnoseWithNamesFromADeviceFile) {
    DeviceState state = DeviceState::Blank();
    // Printed at two decimals, the 2.475 V working voltage reads 2.48.
    state.Monitor(1) = SimMonitor{true, 655, 128};  // 20.04 V standby, 2.475 V working
    state.Monitor(3) = SimMonitor{true, 0, 600};    // standby not measured
    // A garbled answer becomes an Error line and exit 1. Monitor 2 is not set and shows as
    // Offline.
    state.Monitor(4) = SimMonitor{true, 1, 1, SimMonitorAnswer::Garbled};
    Station station(state, kInjectedTraceOnly);
    ASSERT_TRUE(station.started);

    QTemporaryDir dir;
    const QString ddx = dir.filePath(QStringLiteral("names.ddx"));
    DeviceRecord device;
    // Entries for codes 1 and 2 give rooms "0101" and "0102" and names "Flat 1" and "Flat 2".
    // Codes without an entry get empty room and name fields.
    for (int a : {1, 2}) {
        device.AddNameListItem(
            MakeEntry(a, QStringLiteral("010%1").arg(a), QStringLiteral("Flat %1").arg(a)));
    }
    SaveDeviceFile(device, ddx);

    const CtlRun run = station.Run({"diagnose", "1-4", "--names", ddx});
    EXPECT_EQ(run.exitCode, 1) << "user code 4 gave no valid answer";
    EXPECT_EQ(run.out, Lines({kDiagnoseHeader, "01\t0101\tFlat 1\t2.48\t20.04\tOnline",
                              "02\t0102\tFlat 2\t\t\tOffline", "03\t\t\t18.24\t\tOnline",
                              "04\t\t\t\t\tError"}));

    // For code 3 alone: an answer without errors, so exit 0, and the unmeasured standby voltage is
    // null in the JSON.
    const CtlRun json = station.Run({"diagnose", "3", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(doc.value("command").toString(), QStringLiteral("diagnose"));
    const QJsonArray rows = doc.value("rows").toArray();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject row = rows.at(0).toObject();
    EXPECT_EQ(row.value("userCode").toInt(), 3);
    EXPECT_EQ(row.value("online").toString(), QStringLiteral("online"));
    EXPECT_DOUBLE_EQ(row.value("workVoltage").toDouble(), 18.24);
    EXPECT_TRUE(row.value("standbyVoltage").isNull());
}

// A lost link is no monitor's Error. The line pulled at user code 3 for a second is ridden out:
// every line as without it. Pulled for good, the run stops there with the lost link and exit 1:
// the lines of the user codes checked, none for the rest.
TEST(CliCheck, ALostLinkIsRiddenOutOrEndsTheRunWithoutErrorLines) {
    DeviceState state = DeviceState::Blank();
    // All four monitors answer with the same readings, so every line equals `line`.
    for (int a = 1; a <= 4; ++a)
        state.Monitor(a) = SimMonitor{true, 655, 600};
    const QString line = QStringLiteral("\t\t\t18.24\t20.04\tOnline");
    const QStringList all = {kDiagnoseHeader, "01" + line, "02" + line, "03" + line, "04" + line};
    const struct {
        const char* name;
        int downMs;
        int exitCode;
        QStringList out;
        QString err;
    } cases[] = {
        {"pulled for a second", 1000, 0, all, QString()},
        {"pulled for good", 0, 1, all.mid(0, 3),
         "kv450ctl: The connection to the door station was lost. 2 of 4 user codes were "
         "checked; the others were not checked.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Station station(state, kInjectedTraceOnly);
        ASSERT_TRUE(station.started);
        // The station hangs up on request 0x97 after letting two through, so the third user code
        // is cut off. With hangUpForMs 0 the line stays down, and the run ends after codes 1 and
        // 2. With 1000 ms, the tool must ride the hang-up out.
        station.sim.UpdateFaults([&](SimFaults& f) {
            f.hangUpOnCode = 0x97;
            f.hangUpSkip = 2;
            f.hangUpForMs = c.downMs;
        });
        const CtlRun run = station.Run({"diagnose", "1-4"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_EQ(run.out, Lines(c.out));
        EXPECT_EQ(run.err, c.err);
    }
}

// A voltage at or below 0 V was not measured: empty in the text lines, null in the JSON.
TEST(CliCheck, VoltagesAtOrBelowZeroAreNotMeasured) {
    // Each row pairs one monitor's raw standby and work readings with the expected texts. Standby
    // 56 gives 0.03, while work 55 is at or below 0 V and blank.
    const struct {
        int standby, work;
        const char *standbyText, *workText;
    } cases[] = {{655, 600, "20.04", "18.24"},
                 {0, 20, "", ""},
                 {1, 1, "", ""},
                 {56, 55, "0.03", ""},
                 {20, 700, "", "21.58"}};
    DeviceState state = DeviceState::Blank();
    const int count = int(std::size(cases));
    for (int i = 0; i < count; ++i)
        state.Monitor(i + 1) = SimMonitor{true, cases[i].standby, cases[i].work};
    Station station(state, kInjectedTraceOnly);
    ASSERT_TRUE(station.started);
    const QString range = QStringLiteral("1-%1").arg(count);
    const CtlRun text = station.Run({"diagnose", range});
    const CtlRun json = station.Run({"diagnose", range, "--json"});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    ASSERT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QStringList lines = text.out.split('\n', Qt::SkipEmptyParts);
    const QJsonArray rows =
        QJsonDocument::fromJson(json.out.toUtf8()).object().value("rows").toArray();
    // One header line, plus one line per monitor.
    ASSERT_EQ(lines.size(), count + 1);
    ASSERT_EQ(rows.size(), count);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(testing::Message() << cases[i].standby << " " << cases[i].work);
        const QStringList fields = lines[i + 1].split('\t');
        // Fields 3 and 4 are work and standby, as in kDiagnoseHeader. value() returns an empty
        // string for a missing field, so a short line fails instead of crashing.
        EXPECT_EQ(fields.value(3), QString::fromLatin1(cases[i].workText));
        EXPECT_EQ(fields.value(4), QString::fromLatin1(cases[i].standbyText));
        const QJsonObject row = rows.at(i).toObject();
        for (const auto& [key, expected] : {std::pair{"workVoltage", cases[i].workText},
                                            std::pair{"standbyVoltage", cases[i].standbyText}}) {
            const QJsonValue value = row.value(QLatin1String(key));
            // An empty expected text means the JSON value must be null. Otherwise it must equal
            // the text read as a number.
            if (*expected == 0)
                EXPECT_TRUE(value.isNull()) << key;
            else
                EXPECT_DOUBLE_EQ(value.toDouble(), QByteArray(expected).toDouble()) << key;
        }
    }
}

TEST(CliCheck, RangeEdgesAndUsageErrors) {
    Station station(DeviceState::Defaults(), kInjectedTraceOnly);
    ASSERT_TRUE(station.started);
    // A one-code range at the top edge.
    const CtlRun last = station.Run({"check", "32-32"});
    EXPECT_EQ(last.exitCode, 0) << last.err.toStdString();
    EXPECT_EQ(last.out, Lines({kCheckHeader, "32\t\t\tOnline"}));
    // A range that starts above its end is a usage error: nothing is asked.
    station.sim.ClearReceivedFrames();
    // A reversed range is a usage error: the message suggests the swapped range, and nothing is
    // sent.
    const CtlRun none = station.Run({"check", "9-8"});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.out.isEmpty());
    EXPECT_TRUE(none.err.contains("\"9-8\" starts above its end: give 8-9"))
        << none.err.toStdString();
    EXPECT_TRUE(station.sim.ReceivedRequests().empty());

    // Each must exit 2 with nothing on standard output. The cases include ranges outside 1 to 32,
    // non-numbers, two ranges, --names without a file, a non-numeric --seconds, an extra argument
    // and -o without a file.
    const QList<QStringList> usage = {
        {"check", "0-5"},      {"check", "1-33"},       {"check", "a-b"},
        {"check", "1-2", "3"}, {"diagnose", "--names"}, {"trace", "--seconds", "x"},
        {"trace", "extra"},    {"trace", "-o"},
    };
    for (const QStringList& args : usage) {
        const CtlRun run = station.Run(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << args.join(' ').toStdString();
    }
    // A names file that does not exist is a failure (exit 1), not a usage error.
    const CtlRun missing = station.Run({"check", "--names", "/nonexistent/names.ddx"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(missing.err.isEmpty());
}

// kv450ctl trace started in the background; the test injects frames once the trace is on.
class TraceRun {
public:
    // Clears the received frames, then starts the tool on the station's port without waiting for
    // it to end.
    TraceRun(Station& station, const QStringList& args) : m_station(station) {
        station.sim.ClearReceivedFrames();
        StartCtl(m_process, station.PortArgs(args));
    }
    // A trace still running when a test ends early, such as after a failed ASSERT, is killed and
    // reaped.
    ~TraceRun() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // The trace counts as started once request 0x90 reached the station, within 20 seconds.
    bool WaitForStart() { return m_station.sim.WaitForRequest(0x90, 20000); }
    void Interrupt() { ::kill(pid_t(m_process.processId()), SIGINT); }
    // Polls up to 100 times at 200 ms each, about 20 seconds in all. Output read here is kept in
    // m_out, and Finish passes it on so none is lost.
    bool WaitForOutputLines(int count) {
        for (int i = 0; i < 100 && m_out.count('\n') < count; ++i) {
            m_process.waitForReadyRead(200);
            m_out += QString::fromUtf8(m_process.readAllStandardOutput());
        }
        return m_out.count('\n') >= count;
    }
    // Returns a default CtlRun if the tool has not ended within 30 seconds.
    CtlRun Finish() {
        if (!m_process.waitForFinished(30000))
            return {};
        return Finished(m_process, m_out);
    }

private:
    Station& m_station;
    QProcess m_process;
    QString m_out;
};

// A time of day with milliseconds: HH:MM:SS.mmm.
const QRegularExpression kTimeField(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$"));

TEST(CliTrace, PrintsEachTracedFrameAndWritesTheExportForNSeconds) {
    Station station(DeviceState::Defaults(), kInjectedTraceOnly);
    ASSERT_TRUE(station.started);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("trace.TXT"));
    // --seconds 3 ends the trace by itself, and -o also writes the export file.
    TraceRun trace(station, {"trace", "--seconds", "3", "-o", file});
    ASSERT_TRUE(trace.WaitForStart());
    station.sim.InjectTrace(QByteArray::fromHex("30300501310AFF"));
    station.sim.InjectTrace(QByteArray::fromHex("30310105"));  // too short: empty fields
    station.sim.InjectTrace(QByteArray::fromHex("3032000721"));
    const CtlRun run = trace.Finish();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Even a timed end must send the stop request 0x92.
    EXPECT_TRUE(station.sim.WaitForRequest(0x92, 1000)) << "the stop was sent";

    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << run.out.toStdString();
    // The fields after the time are number, status, source, destination, code and data, as in the
    // export header. Numbering starts at 1, and a short frame keeps its line with status Test and
    // empty fields.
    const QStringList expected[] = {{"1", "Success", "05", "01", "31", "0AFF"},
                                    {"2", "Test", "", "", "", ""},
                                    {"3", "Test", "00", "07", "21", ""}};
    for (int i = 0; i < 3; ++i) {
        QStringList fields = lines[i].split('\t');
        ASSERT_EQ(fields.size(), 7) << lines[i].toStdString();
        // takeAt removes the time field, which changes from run to run, before the rest is
        // compared.
        EXPECT_TRUE(kTimeField.match(fields.takeAt(1)).hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(fields, expected[i]);
    }

    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // The export is the header plus the same lines, each ended by CR LF and read as Latin-1.
    EXPECT_EQ(QString::fromLatin1(exported.readAll()),
              QStringLiteral("No.\tTime\tTransfer Status\tSource Address\tDestination Address\t"
                             "Command Code\tCommand Data\r\n") +
                  lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// A trace frame with a wrong checksum is a line of its own: status Damaged, no addresses, its
// bytes as received as the data; standard error ends with how many there were.
TEST(CliTrace, DamagedFramesArePrintedAsSuchAndCounted) {
    Station station(DeviceState::Defaults(), kInjectedTraceOnly);
    ASSERT_TRUE(station.started);
    TraceRun trace(station, {"trace", "--seconds", "3"});
    ASSERT_TRUE(trace.WaitForStart());
    const QByteArray good = QByteArray::fromHex("30300501310AFF");
    const QByteArray bad = QByteArray::fromHex("30300702330A");
    station.sim.InjectTrace(good);
    // Waiting for each line before switching the fault makes sure the fault covers exactly the two
    // bad frames.
    ASSERT_TRUE(trace.WaitForOutputLines(1));
    station.sim.UpdateFaults([](SimFaults& f) { f.corruptChecksum = true; });
    station.sim.InjectTrace(bad);
    station.sim.InjectTrace(bad);
    ASSERT_TRUE(trace.WaitForOutputLines(3));
    station.sim.ClearFaults();
    station.sim.InjectTrace(good);
    const CtlRun run = trace.Finish();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "2 damaged frames (wrong checksum)\n");

    // The expected damaged hex is rebuilt the way the fault is expected to change the frame: the
    // 0x91 frame of `bad` with its second-to-last byte one higher.
    QByteArray received = StuffedFrame(0x91, bad);
    received[received.size() - 2] = char(quint8(received.at(received.size() - 2)) + 1);
    const QString receivedHex = QString::fromLatin1(received.toHex().toUpper());
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << run.out.toStdString();
    const QStringList expected[] = {{"1", "Success", "05", "01", "31", "0AFF"},
                                    {"2", "Damaged", "", "", "", receivedHex},
                                    {"3", "Damaged", "", "", "", receivedHex},
                                    {"4", "Success", "05", "01", "31", "0AFF"}};
    for (int i = 0; i < 4; ++i) {
        QStringList fields = lines[i].split('\t');
        ASSERT_EQ(fields.size(), 7) << lines[i].toStdString();
        EXPECT_TRUE(kTimeField.match(fields.takeAt(1)).hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(fields, expected[i]);
    }
}

TEST(CliTrace, CtrlCStillStopsTheTrace) {
    Station station(DeviceState::Defaults(), kInjectedTraceOnly);
    ASSERT_TRUE(station.started);
    TraceRun trace(station, {"trace"});
    ASSERT_TRUE(trace.WaitForStart());
    station.sim.InjectTrace(QByteArray::fromHex("30300501310AFF"));
    ASSERT_TRUE(trace.WaitForOutputLines(1));
    // SIGINT after one line: the stop must still be sent, tracing must end, and the exit must be 0
    // with only that line printed.
    trace.Interrupt();
    const CtlRun run = trace.Finish();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(station.sim.WaitForRequest(0x92, 1000)) << "the stop was sent";
    EXPECT_FALSE(station.sim.State().tracing);
    EXPECT_EQ(run.out.count('\n'), 1);
}

TEST(CliTrace, AFailedStopIsReportedWithExitOne) {
    Station station(DeviceState::Defaults(), kInjectedTraceOnly);
    ASSERT_TRUE(station.started);
    // The station goes quiet after the trace start request, so the stop gets no answer. --seconds
    // 0 ends the trace at once.
    station.sim.UpdateFaults([](SimFaults& f) { f.quietAfterCode = 0x90; });
    const CtlRun run = station.Run({"trace", "--seconds", "0"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Stopping the trace failed. Please try again!")))
        << run.err.toStdString();
}

}  // namespace
