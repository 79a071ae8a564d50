// The parts of the monitor checks and of the trace that need no door station: how one exchange
// becomes a row, the exports, the trace row store and its table model, and the order of the
// steps of Start and Stop Trace.

#include <gtest/gtest.h>

#include <QFile>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>

#include <optional>

#include "lang/LanguageTexts.h"
#include "link/Frame.h"
#include "link/TraceCommands.h"
#include "ops/DiagnosticOps.h"
#include "ops/ExportText.h"
#include "ops/LinkLoss.h"
#include "ops/TraceOps.h"
#include "ops/TraceRows.h"
#include "ops/TraceTableModel.h"
#include "support/QStringPrint.h"

namespace {

using Kind = MonitorCheckKind;
using State = MonitorState;

// A runner that answers every request with the given reply frame payload (code, payload), or
// fails the exchange when `succ` is false.
CommandRunner Answering(bool succ, quint8 code = 0, QByteArray payload = {}) {
    // Captures its arguments by value, so each returned runner keeps its own scripted reply.
    return [=](DeviceCommand&) {
        ExchangeResult result;
        result.succeeded = succ;
        // A failed exchange is reported as a time-out.
        result.timedOut = !succ;
        // With code 0 the exchange succeeds but carries no reply object; this is the
        // "acknowledged, no reply object" case, which gives Error.
        if (succ && code != 0)
            result.reply = ParseReply(BuildFrameBytes(code, payload));
        return result;
    };
}

TEST(CheckMonitor, OnlyAValidReplyAboutTheAskedMonitorCounts) {
    // Each case has a label, the check kind, the scripted runner and the expected state. Any reply
    // of the wrong class, or not about monitor 5, must give Error.
    const struct {
        const char* what;
        Kind kind;
        CommandRunner run;
        State state;
    } cases[] = {
        {"online", Kind::OnlineCheck, Answering(true, 0x95, "050"), State::Online},
        {"offline", Kind::OnlineCheck, Answering(true, 0x95, "051"), State::Offline},
        {"time-out", Kind::OnlineCheck, Answering(false), State::Error},
        {"acknowledged, no reply object", Kind::OnlineCheck, Answering(true), State::Error},
        {"reply of another class", Kind::OnlineCheck, Answering(true, 0x97, "05ABCD"),
         State::Error},
        {"reply about another monitor", Kind::OnlineCheck, Answering(true, 0x95, "060"),
         State::Error},
        {"diagnose online", Kind::Diagnose,
         Answering(true, 0x97, QByteArray::fromHex("3035050F0400")), State::Online},
        {"diagnose offline", Kind::Diagnose,
         Answering(true, 0x97, QByteArray::fromHex("303580808080")), State::Offline},
        {"diagnose with an online reply", Kind::Diagnose, Answering(true, 0x95, "050"),
         State::Error},
    };
    for (const auto& c : cases) {
        // Every case asks about monitor 5 with no names.
        const MonitorCheckRow row = CheckMonitor(c.run, c.kind, 5, {});
        EXPECT_EQ(row.online, c.state) << c.what;
        // Voltages are read only by a diagnose that finds the monitor online.
        EXPECT_EQ(row.workVoltage.has_value(), c.kind == Kind::Diagnose && c.state == State::Online)
            << c.what;
    }
}

// Switches the process's texts to a few translated ones for one test.
class TranslatedTexts {
public:
    // Writes the given lines to Language.DEU in a temporary directory, loads them as UTF-8 and
    // reads them into the process-wide texts. A failed open or load marks the test failed but does
    // not stop it.
    explicit TranslatedTexts(const QByteArray& lines) {
        const QString file = m_dir.filePath(QStringLiteral("Language.DEU"));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(lines);
        out.close();
        EXPECT_TRUE(CurrentLanguageTexts().LoadLanguageFile(file, "UTF-8"));
        CurrentLanguageTexts().ReadLanguageStrings();
    }
    // Restores the default texts so later tests see untranslated words.
    ~TranslatedTexts() { CurrentLanguageTexts() = LanguageTexts(); }

private:
    // The directory, and with it the language file, lives as long as this object.
    QTemporaryDir m_dir;
};

// One row per state. The error row has no room or name, and the offline and error rows have no
// voltages.
std::vector<MonitorCheckRow> SampleRows() {
    MonitorCheckRow online{3, "0201", "Clark", State::Online, 18.24, 20.04};
    MonitorCheckRow offline{12, "0302", "Evans", State::Offline, std::nullopt, std::nullopt};
    MonitorCheckRow error{32, "", "", State::Error, std::nullopt, std::nullopt};
    return {online, offline, error};
}

TEST(MonitorCheckExport, FourAndSixFieldsWithTranslatedHeaderAndStateWords) {
    const TranslatedTexts german(
        "Field_Query_DebugAddress=Benutzercode\r\nField_Query_DebugRoomNo=Raum\r\n"
        "Field_Query_DebugName=Name\r\nField_Query_DebugOnline=Status\r\n"
        "Field_Query_DebugWorkVoltage=Betrieb\r\nField_Query_DebugStandbyVoltage=Ruhe\r\n"
        "APP_Online=Erreichbar\r\nAPP_Offline=Getrennt\r\nAPP_ReadError=Fehler\r\n");
    const auto rows = SampleRows();
    // The online check exports four fields. User code 3 is zero-padded to "03", and the state
    // words come from the translated texts.
    EXPECT_EQ(MonitorCheckExportLines(Kind::OnlineCheck, rows),
              (QStringList{"Benutzercode\tRaum\tName\tStatus", "03\t0201\tClark\tErreichbar",
                           "12\t0302\tEvans\tGetrennt", "32\t\t\tFehler"}));
    // Diagnose adds work voltage then standby voltage before the state. Voltages not read become
    // empty fields.
    EXPECT_EQ(MonitorCheckExportLines(Kind::Diagnose, rows),
              (QStringList{"Benutzercode\tRaum\tName\tBetrieb\tRuhe\tStatus",
                           "03\t0201\tClark\t18.24\t20.04\tErreichbar",
                           "12\t0302\tEvans\t\t\tGetrennt", "32\t\t\t\t\tFehler"}));
}

// At or below 0 V a voltage was not measured (the formula goes below 0 for the smallest
// readings): empty like one not read.
TEST(MonitorVoltageText, ShortestFormAndEmptyWhenNotMeasured) {
    const struct {
        std::optional<double> volts;
        const char* text;
    } cases[] = {{std::nullopt, ""}, {0.0, ""},      {20.04, "20.04"}, {12.5, "12.5"},
                 {20.0, "20"},       {2.48, "2.48"}, {-1.81, ""},      {0.01, "0.01"}};
    // Zero and negative values give empty text like a missing one. 20.0 prints as "20" and 12.5
    // keeps one decimal.
    for (const auto& c : cases)
        EXPECT_EQ(MonitorVoltageText(c.volts), QString::fromLatin1(c.text)) << c.text;
}

TEST(ExportFile, CrLfLinesInTheBusCodePage) {
    const QStringList lines = {QStringLiteral("a\tb"), QStringLiteral("M\u00fcller\t")};
    // Every line ends with CR LF, including the last.
    EXPECT_EQ(ExportFileText(lines), QStringLiteral("a\tb\r\nM\u00fcller\t\r\n"));
    // The single-byte code page turns ü into the one byte 0xFC.
    EXPECT_EQ(ExportFileBytes(lines), QByteArray("a\tb\r\nM\xfcller\t\r\n"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.TXT"));
    WriteExportFile(file, lines);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The written file holds exactly the bytes ExportFileBytes gives.
    EXPECT_EQ(in.readAll(), ExportFileBytes(lines));
}

// Trace records as the communication thread makes them.
TraceRecords Records(const std::vector<QByteArray>& payloads) {
    TraceRecords records;
    for (const QByteArray& p : payloads) {
        // Builds a class 0x91 frame around each payload and parses it like a received trace frame.
        auto reply = ParseReply(BuildFrameBytes(0x91, p));
        // The static_cast expects ParseReply to give a Reply91TraceFrame for class 0x91. The
        // released pointer's ownership moves into records.
        records.emplace_back(static_cast<Reply91TraceFrame*>(reply.release()));
        // A fixed time keeps the time column predictable: 13:05:07.042.
        records.back()->SetCmdTime(QTime(13, 5, 7, 42));
    }
    return records;
}

// A full trace frame whose row fields read Success, 05, 01, 31, 0AFF in the tests below.
const QByteArray kFrame = QByteArray::fromHex("30300501310AFF");

TEST(TraceRowStore, RowsNumberingTimeAndShortFrames) {
    TraceRowStore store;
    // Short payloads, including an empty one, still become rows.
    store.Append(Records({kFrame, QByteArray::fromHex("303305"), QByteArray(), kFrame}));
    ASSERT_EQ(store.Size(), 4);
    EXPECT_EQ(TraceRowFields(store.At(0)),
              (QStringList{"1", "13:05:07.042", "Success", "05", "01", "31", "0AFF"}));
    EXPECT_EQ(TraceRowFields(store.At(1)),
              (QStringList{"2", "13:05:07.042", "Test", "", "", "", ""}));
    // The empty payload still takes number 3.
    EXPECT_EQ(store.At(2).no, 3);

    store.Append(Records({kFrame}));  // a second Start: numbering goes on
    EXPECT_EQ(store.At(4).no, 5);
    store.Clear();  // Clear Trace: the next row is number 1
    EXPECT_TRUE(store.IsEmpty());
    store.Append(Records({kFrame}));
    EXPECT_EQ(store.At(0).no, 1);

    const QStringList lines = store.ExportLines();
    ASSERT_EQ(lines.size(), 2);
    // The header has the same seven fields as each row line.
    EXPECT_EQ(lines[0], QStringLiteral("No.\tTime\tTransfer Statu\tSource Address\t"
                                       "Destination Address\tCommand Code\tCommand Data"));
    EXPECT_EQ(lines[1], QStringLiteral("1\t13:05:07.042\tSuccess\t05\t01\t31\t0AFF"));
}

TEST(TraceRowStore, ThreeRowsExportAsFourLinesOfSevenFields) {
    TraceRowStore store;
    // The short frame still exports seven fields, the missing ones empty.
    store.Append(Records({kFrame, QByteArray::fromHex("3031"), kFrame}));
    const QStringList lines = store.ExportLines();
    ASSERT_EQ(lines.size(), 4);
    for (const QString& line : lines)
        EXPECT_EQ(line.split(QLatin1Char('\t')).size(), 7) << line.toStdString();
}

TEST(TraceRowStore, KeepsTheNewestRowsAndSaysSoOnce) {
    // Holds at most 5 rows.
    TraceRowStore store(5);
    // 4 records fit, so nothing is dropped and there is no notice.
    EXPECT_EQ(store.Append(Records({kFrame, kFrame, kFrame, kFrame})), 0);
    EXPECT_FALSE(store.TakeDropNotice());
    // 4 + 3 = 7 rows exceed 5, so the two oldest (numbers 1 and 2) go, leaving rows 3 to 7.
    EXPECT_EQ(store.Append(Records({kFrame, kFrame, kFrame})), 2);
    EXPECT_EQ(store.Size(), 5);
    EXPECT_EQ(store.At(0).no, 3);
    EXPECT_EQ(store.At(4).no, 7);
    EXPECT_TRUE(store.DroppedRows());
    // The notice is given once after the first drop.
    EXPECT_TRUE(store.TakeDropNotice());
    store.Append(Records({kFrame}));
    // Row 8 drops row 3, but the notice is not repeated.
    EXPECT_FALSE(store.TakeDropNotice());  // once
    // A batch larger than the table keeps its newest records.
    EXPECT_EQ(store.Append(Records(std::vector<QByteArray>(12, kFrame))), 12);
    // The batch gets numbers 9 to 20 and only 16 to 20 stay. The 12 dropped are the 5 rows held
    // before plus the 7 oldest of the batch.
    EXPECT_EQ(store.At(0).no, 16);
    EXPECT_EQ(store.At(4).no, 20);
    store.Clear();
    // Clear also resets the dropped state.
    EXPECT_FALSE(store.DroppedRows());
}

TEST(TraceTableModel, AppendsRemovesOldestAndFiltersBySource) {
    // A model that holds at most 4 rows.
    TraceTableModel model(nullptr, 4);
    QStringList events;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) {
                         events << QStringLiteral("inserted %1-%2").arg(first).arg(last);
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int first, int last) {
                         events << QStringLiteral("removed %1-%2").arg(first).arg(last);
                     });
    model.AppendBatch(Records({kFrame, QByteArray::fromHex("30300A0131"), kFrame}));
    model.AppendBatch(Records({kFrame, kFrame}));  // full: the oldest row goes first
    // 3 + 2 = 5 exceeds 4, so row 0 is removed before the insert and the two new rows land at 2
    // and 3.
    EXPECT_EQ(events, (QStringList{"inserted 0-2", "removed 0-0", "inserted 2-3"}));
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.columnCount(), 7);
    // The oldest row left is number 2, the frame with source 0A.
    EXPECT_EQ(model.data(model.index(0, TraceTableModel::ColNo)).toString(), QStringLiteral("2"));
    EXPECT_EQ(model.data(model.index(0, TraceTableModel::ColSrc)).toString(), QStringLiteral("0A"));
    EXPECT_EQ(model.data(model.index(0, TraceTableModel::ColTime)).toString(),
              QStringLiteral("13:05:07.042"));
    // RawValueRole gives the number as a qint64, not as text.
    EXPECT_EQ(model.data(model.index(0, TraceTableModel::ColNo), TraceTableModel::RawValueRole),
              QVariant(qint64(2)));
    EXPECT_EQ(model.headerData(TraceTableModel::ColCode, Qt::Horizontal).toString(),
              QStringLiteral("Command Code"));

    QSortFilterProxyModel bySource;
    bySource.setSourceModel(&model);
    bySource.setFilterKeyColumn(TraceTableModel::ColSrc);
    bySource.setFilterFixedString(QStringLiteral("0A"));
    // Filtering on the source column leaves only row number 2.
    EXPECT_EQ(bySource.rowCount(), 1);

    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    model.AppendBatch(Records({kFrame}));
    // Clear restarts numbering at 1.
    EXPECT_EQ(model.data(model.index(0, TraceTableModel::ColNo)).toString(), QStringLiteral("1"));
}

// A link watch as a script: whether the link comes back, and whether it was told to give up.
class ScriptedWatch : public LinkWatch {
public:
    explicit ScriptedWatch(bool comesBack) : m_comesBack(comesBack) {}
    bool WaitForLinkBack(std::chrono::milliseconds,
                         const std::function<bool()>& giveUp) const override {
        // Counts every wait. giveUp is asked once; if it says yes, that is recorded and the link
        // is reported as not back.
        ++waits;
        if (giveUp && giveUp()) {
            gaveUp = true;
            return false;
        }
        return m_comesBack;
    }
    // Mutable because WaitForLinkBack is const.
    mutable int waits = 0;
    mutable bool gaveUp = false;

private:
    bool m_comesBack;
};

// A progress that asks to cancel once the wait for the link has begun.
class CancelWhileWaiting : public OpProgress {
public:
    void Step(const QString&) override {}
    // Latches true once a wait has begun.
    void WaitingForLink(bool waiting) override { waited = waited || waiting; }
    // Cancels only after the wait began, so the steps before the lost link never cancel.
    bool CancelRequested() override { return cancel && waited; }
    bool cancel = false;
    bool waited = false;
};

// The ride-out of a lost link as a script: user code 2's first exchange fails with the link
// lost. The link back: that exchange is repeated and the check goes on. The link staying away,
// or Cancel while it is waited for: the check stops with the lost link, no Error row. A runner
// without a watch cannot wait: the lost exchange is that user code's Error, as before.
TEST(LinkLoss, ALostExchangeIsRepeatedOnceTheLinkIsBackOrTheCheckStops) {
    // Per case: whether the runner has a watch, whether the link comes back, whether Cancel is
    // pressed, the expected row states and whether LinkLost is thrown.
    const struct {
        const char* name;
        bool watched;
        bool comesBack;
        bool cancel;
        std::vector<State> rows;
        bool lost;
    } cases[] = {
        {"link back", true, true, false, {State::Online, State::Online, State::Online}, false},
        {"link gone for good", true, false, false, {State::Online}, true},
        {"cancel while waiting", true, true, true, {State::Online}, true},
        {"no watch", false, false, false, {State::Online, State::Error, State::Online}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedWatch watch(c.comesBack);
        int exchanges = 0;
        const CommandRunner::Exchange exchange = [&](DeviceCommand& request) {
            ++exchanges;
            const auto& monitor = dynamic_cast<const Request95MonitorOnline&>(request);
            ExchangeResult result;
            // User code 1 uses exchange 1, so exchange 2 is user code 2's first attempt. A repeat
            // is exchange 3 and succeeds.
            if (monitor.MonitorAddress() == 2 && exchanges == 2) {
                result.timedOut = true;
                result.linkLost = true;
                return result;
            }
            result.succeeded = true;
            // A reply about the asked monitor, e.g. "010" for monitor 1.
            result.reply = ParseReply(
                BuildFrameBytes(0x95, "0" + QByteArray::number(monitor.MonitorAddress()) + "0"));
            return result;
        };
        // With nullptr the runner has no watch and cannot wait for the link.
        const CommandRunner run(exchange, c.watched ? &watch : nullptr);
        CancelWhileWaiting progress;
        progress.cancel = c.cancel;
        std::vector<State> rows;
        std::optional<QString> failure;
        try {
            RunMonitorCheck(run, Kind::OnlineCheck, 1, 3, {}, progress, {},
                            [&](const MonitorCheckRow& row) { rows.push_back(row.online); });
        } catch (const LinkLost& lost) {
            // LinkLost ends the check; its text counts the user codes checked so far.
            failure = lost.Text();
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(failure.has_value(), c.lost);
        if (c.lost) {
            EXPECT_EQ(*failure,
                      "The connection to the door station was lost. 1 of 3 user codes were "
                      "checked; the others were not checked.");
            // Only user code 1 was checked, and the lost exchange was the last one sent.
            EXPECT_EQ(exchanges, 2) << "nothing asked after the lost exchange";
        }
        // Only a watched runner waits, and exactly once.
        EXPECT_EQ(watch.waits, c.watched ? 1 : 0);
        EXPECT_EQ(watch.gaveUp, c.cancel);
        EXPECT_EQ(progress.waited, c.watched);
    }
}

// A trace link whose every step is written down.
struct ScriptedTraceLink {
    QStringList steps;
    bool stopAcknowledged = true;
    std::vector<QByteArray> captured;

    TraceLink Link() {
        // Returns four callables in order: the exchange, the tracing switch, taking the captured
        // frames, and clearing the capture list.
        return {[this](DeviceCommand& request) {
                    // Logs the class in hex, the time-out and whether a reply is wanted.
                    steps << QStringLiteral("send %1 %2 %3")
                                 .arg(request.CmdCode(), 2, 16)
                                 .arg(request.TimeOutLen())
                                 .arg(int(request.WantReturnData()));
                    ExchangeResult r;
                    // Only the stop request (class 0x92) can be refused.
                    r.succeeded = request.CmdCode() != 0x92 || stopAcknowledged;
                    return r;
                },
                [this](bool on) { steps << QStringLiteral("tracing %1").arg(int(on)); },
                [this] {
                    steps << QStringLiteral("take %1").arg(captured.size());
                    TraceRecords records = Records(captured);
                    // Taking empties the list, so a second take logs 0.
                    captured.clear();
                    return records;
                },
                [this] { steps << QStringLiteral("clear"); }};
    }
};

TEST(TraceOps, StartAndStopInTheirOrder) {
    ScriptedTraceLink script;
    StartTrace(script.Link());
    // Start sends 0x90 with a 2000 ms time-out and no reply wanted, clears the capture list, and
    // only then turns tracing on.
    EXPECT_EQ(script.steps, (QStringList{"send 90 2000 0", "clear", "tracing 1"}));

    TraceRowStore rows;
    const TraceBatchSink sink = [&](const TraceRecords& r) { rows.Append(r); };
    script.steps.clear();
    script.captured = {kFrame, kFrame};  // still in the capture list when Stop is pressed
    EXPECT_TRUE(StopTrace(script.Link(), sink));
    EXPECT_EQ(script.steps,
              (QStringList{"tracing 0", "take 2", "send 92 500 0", "take 0", "clear"}));
    EXPECT_EQ(rows.Size(), 2);

    script.steps.clear();
    script.stopAcknowledged = false;
    script.captured = {kFrame};
    EXPECT_FALSE(StopTrace(script.Link(), sink));
    // A refused stop skips the clear.
    EXPECT_EQ(script.steps, (QStringList{"tracing 0", "take 1", "send 92 500 0", "take 0"}));
    // The frame taken before the refused stop still reached the sink: 2 + 1 = 3 rows.
    EXPECT_EQ(rows.Size(), 3);
}

}  // namespace
