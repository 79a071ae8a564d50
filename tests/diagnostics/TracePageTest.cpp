// The Trace page: numbering across Clear and a second Start, Stop keeping the last records, a
// failing stop keeping the page, the filter and the grid following the newest row.

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include "DiagnosticsTestSupport.h"
#include "diagnostics/TracePage.h"
#include "lang/LanguageTexts.h"
#include "link/Frame.h"
#include "ops/TraceTableModel.h"
#include "sim/SimulatedDoorStation.h"
#include "ui/BusyGuard.h"

namespace {

constexpr auto kTrace = PageIndexOf("Page_Trace");

// A traced transfer: status "0" (success), source, destination, command code, two data bytes.
QByteArray TracePayload(int src, int dest, int code) {
    QByteArray p("00");
    p.append(char(src));
    p.append(char(dest));
    p.append(char(code));
    p.append("\x0A\xFF", 2);
    return p;
}

class TracePageTest : public DiagnosticsPageTest {
protected:
    void SetUp() override {
        DiagnosticsPageTest::SetUp();
        Open();
        link.Station().SetTraceInterval(0);  // trace frames only when the test sends them
        frame->Pager()->setCurrentIndex(kTrace);
    }
    TracePage& Trace() const { return *static_cast<TracePage*>(Page(kTrace)); }
    QTableView* Grid() const { return On<QTableView>(kTrace, "Grid_Trace"); }
    int Rows() const { return int(Trace().Table().Store().Size()); }
    QList<qint64> Numbers() const {
        QList<qint64> numbers;
        for (qsizetype i = 0; i < Trace().Table().Store().Size(); ++i)
            numbers << Trace().Table().Store().At(i).no;
        return numbers;
    }
    // Sends `count` frames and waits until the page shows `expectedRows` rows.
    bool Send(int count, int expectedRows, int src = 5) {
        for (int i = 0; i < count; ++i)
            link.Station().InjectTrace(TracePayload(src, 1, 0x21 + i % 4));
        return WaitUntil([&] { return Rows() == expectedRows; });
    }
    void Click(const char* name) { On<QPushButton>(kTrace, name)->click(); }
};

TEST_F(TracePageTest, NumberingGoesOnAcrossASecondStartAndRestartsAfterClear) {
    Click("Btn_StartTrace");
    ASSERT_TRUE(Send(3, 3));
    Click("Btn_StopTrace");
    EXPECT_TRUE(On<QPushButton>(kTrace, "Btn_StartTrace")->isEnabled());
    Click("Btn_StartTrace");
    ASSERT_TRUE(Send(2, 5));
    EXPECT_EQ(Numbers(), (QList<qint64>{1, 2, 3, 4, 5}));
    Click("Btn_ClearTrace");  // while tracing: the trace goes on
    EXPECT_EQ(Rows(), 0);
    ASSERT_TRUE(Send(1, 1));
    EXPECT_EQ(Numbers(), QList<qint64>{1});
    const QString time = Grid()->model()->index(0, TraceTableModel::ColTime).data().toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$"))
                    .match(time)
                    .hasMatch())
        << time.toStdString();
    Click("Btn_StopTrace");
}

TEST_F(TracePageTest, StopKeepsTheRecordsStillCaptured) {
    Click("Btn_StartTrace");
    {
        BusyGuard busy;  // the timer skips its ticks: the records stay in the capture list
        for (int i = 0; i < 4; ++i)
            link.Station().InjectTrace(TracePayload(5, 1, 0x21));
        ASSERT_TRUE(WaitUntil([&] { return link.Station().BytesSent() > 0; }));
        Settle(300);
        EXPECT_EQ(Rows(), 0);
    }
    Trace().onStopTraceClicked();
    EXPECT_EQ(Rows(), 4);
    EXPECT_FALSE(link.Tracing());
}

TEST_F(TracePageTest, AFailingStopKeepsThePageAndSaysTryAgain) {
    Click("Btn_StartTrace");
    ASSERT_TRUE(Send(1, 1));
    link.Station().UpdateFaults([](SimFaults& f) { f.refuseAck = true; });
    frame->Pager()->setCurrentIndex(PageIndexOf("Page_Info"));  // leaving stops first
    EXPECT_EQ(frame->Pager()->currentIndex(), kTrace);
    EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::Info),
              QStringList{Lang("APP_StopTraceAgain")});
    EXPECT_TRUE(On<QPushButton>(kTrace, "Btn_StopTrace")->isEnabled());
    EXPECT_FALSE(On<QPushButton>(kTrace, "Btn_StartTrace")->isEnabled());
    // No more rows once the stop was tried.
    link.Station().InjectTrace(TracePayload(5, 1, 0x21));
    Settle(300);
    EXPECT_EQ(Rows(), 1);

    link.Station().ClearFaults();
    frame->Pager()->setCurrentIndex(PageIndexOf("Page_Info"));
    EXPECT_EQ(frame->Pager()->currentIndex(), int(PageIndexOf("Page_Info")));
    EXPECT_EQ(prompter.Count(ScriptedPrompter::Kind::Info), 1);
}

// With the station gone no stop can reach it: leaving the page ends the trace here, without a
// box, and the page says so in its notice. The station, once back, never heard a stop.
TEST_F(TracePageTest, WithTheLinkGoneLeavingEndsTheTraceWithoutAStop) {
    Click("Btn_StartTrace");
    ASSERT_TRUE(Send(2, 2));
    link.Station().ClearReceivedFrames();
    link.Station().HangUp();
    ASSERT_TRUE(WaitUntil([&] { return !link.DeviceLinked(); }));
    frame->Pager()->setCurrentIndex(PageIndexOf("Page_Info"));
    EXPECT_EQ(frame->Pager()->currentIndex(), int(PageIndexOf("Page_Info")));
    EXPECT_TRUE(prompter.History().empty());
    EXPECT_FALSE(link.Tracing());
    EXPECT_EQ(Rows(), 2);
    EXPECT_TRUE(On<QLabel>(kTrace, "Label_TraceNotice")
                    ->text()
                    .contains(Lang("APP_TraceEndedWithoutStop")));
    EXPECT_FALSE(On<QPushButton>(kTrace, "Btn_StopTrace")->isEnabled());

    ASSERT_TRUE(link.Station().Reconnect());
    ASSERT_TRUE(link.WaitForLink(std::chrono::seconds(15)));
    for (const QByteArray& request : link.Station().ReceivedRequests())
        EXPECT_NE(quint8(request.at(1)), 0x92);
    frame->SetLinkState(false);
    frame->SetLinkState(true);
    frame->Pager()->setCurrentIndex(kTrace);
    EXPECT_TRUE(On<QPushButton>(kTrace, "Btn_StartTrace")->isEnabled());
    Click("Btn_ClearTrace");
    EXPECT_TRUE(On<QLabel>(kTrace, "Label_TraceNotice")->isHidden());
}

// The frame the station sends for a payload, as it arrives when its checksum is spoiled.
QByteArray DamagedFrameHex(const QByteArray& payload) {
    QByteArray frame = StuffedFrame(0x91, payload);
    char& sum = frame[frame.size() - 2];
    sum = char(quint8(sum) + 1);
    return frame.toHex().toUpper();
}

// Trace frames with a wrong checksum are not dropped: the notice counts them, and with "Show
// damaged frames" they are rows of their own, status Damaged, their bytes in the data column.
TEST_F(TracePageTest, DamagedFramesAreCountedAndShownOnRequest) {
    Click("Btn_StartTrace");
    ASSERT_TRUE(Send(2, 2));
    link.Station().UpdateFaults([](SimFaults& f) { f.corruptChecksum = true; });
    for (int code : {0x31, 0x02, 0x33})  // 0x02: a doubled byte in the frame as sent
        link.Station().InjectTrace(TracePayload(7, 1, code));
    ASSERT_TRUE(WaitUntil([&] { return Rows() == 5; }));
    link.Station().ClearFaults();
    ASSERT_TRUE(Send(1, 6));

    auto* notice = On<QLabel>(kTrace, "Label_TraceNotice");
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(notice->text(), QStringLiteral("3 damaged frames (wrong checksum)"));
    const auto column = [this](int c) {
        QStringList cells;
        for (int r = 0; r < Grid()->model()->rowCount(); ++r)
            cells << Grid()->model()->index(r, c).data().toString();
        return cells;
    };
    EXPECT_EQ(column(TraceTableModel::ColNo), (QStringList{"1", "2", "6"}));

    On<QCheckBox>(kTrace, "Check_ShowDamagedFrames")->setChecked(true);
    EXPECT_EQ(column(TraceTableModel::ColNo), (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(column(TraceTableModel::ColSucc),
              (QStringList{"Success", "Success", "Damaged", "Damaged", "Damaged", "Success"}));
    EXPECT_EQ(column(TraceTableModel::ColSrc), (QStringList{"05", "05", "", "", "", "05"}));
    const QStringList data = column(TraceTableModel::ColData);
    EXPECT_EQ(data.mid(2, 3), (QStringList{DamagedFrameHex(TracePayload(7, 1, 0x31)),
                                           DamagedFrameHex(TracePayload(7, 1, 0x02)),
                                           DamagedFrameHex(TracePayload(7, 1, 0x33))}));
    // An address filter hides them again: they have no addresses.
    On<QLineEdit>(kTrace, "Edit_FilterSrc")->setText(QStringLiteral("05"));
    EXPECT_EQ(column(TraceTableModel::ColNo), (QStringList{"1", "2", "6"}));
    Click("Btn_StopTrace");
}

// Export writes the rows the grid shows while "Export only the rows shown" is ticked (the
// default), else every row, damaged frames included.
TEST_F(TracePageTest, TheExportWritesTheRowsShownOrAllRows) {
    Click("Btn_StartTrace");
    ASSERT_TRUE(Send(1, 1, 5));
    ASSERT_TRUE(Send(1, 2, 6));
    link.Station().UpdateFaults([](SimFaults& f) { f.corruptChecksum = true; });
    ASSERT_TRUE(Send(1, 3, 5));
    link.Station().ClearFaults();
    ASSERT_TRUE(Send(1, 4, 5));
    Click("Btn_StopTrace");
    On<QLineEdit>(kTrace, "Edit_FilterSrc")->setText(QStringLiteral("05"));
    EXPECT_TRUE(On<QCheckBox>(kTrace, "Check_ExportShownRows")->isChecked());

    QTemporaryDir dir;
    const struct {
        bool shownOnly;
        QStringList numbers;
    } cases[] = {{true, {"1", "4"}}, {false, {"1", "2", "3", "4"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownOnly ? "rows shown" : "all rows");
        On<QCheckBox>(kTrace, "Check_ExportShownRows")->setChecked(c.shownOnly);
        const QString path = dir.filePath(c.shownOnly ? "shown.TXT" : "all.TXT");
        prompter.PlanSaveFile(path);
        Trace().onExportTraceClicked();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromLatin1(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.takeFirst().startsWith(QStringLiteral("No.\t")));
        QStringList numbers;
        for (const QString& line : lines)
            numbers << line.section(u'\t', 0, 0);
        EXPECT_EQ(numbers, c.numbers);
        if (!c.shownOnly) {
            EXPECT_EQ(lines.at(2).section(u'\t', 2, 2), QStringLiteral("Damaged"));
        }
    }
}

TEST_F(TracePageTest, TheFilterHidesAndShowsRowsWithoutRemovingThem) {
    Click("Btn_StartTrace");
    for (int src : {5, 6, 5, 0x1F})
        link.Station().InjectTrace(TracePayload(src, src == 5 ? 1 : 2, 0x31));
    ASSERT_TRUE(WaitUntil([&] { return Rows() == 4; }));
    const struct {
        const char *src, *dest, *code;
        int shown;
    } cases[] = {{"05", "", "", 2}, {"1f", "", "", 1}, {"", "02", "", 2}, {"", "", "31", 4},
                 {"", "", "32", 0}, {"0", "", "", 3},  {"", "", "", 4}};
    for (const auto& c : cases) {
        On<QLineEdit>(kTrace, "Edit_FilterSrc")->setText(QString::fromLatin1(c.src));
        On<QLineEdit>(kTrace, "Edit_FilterDest")->setText(QString::fromLatin1(c.dest));
        On<QLineEdit>(kTrace, "Edit_FilterCode")->setText(QString::fromLatin1(c.code));
        EXPECT_EQ(Grid()->model()->rowCount(), c.shown) << c.src << c.dest << c.code;
        EXPECT_EQ(Rows(), 4);
    }
    // Rows arriving while a filter is set are filtered as they come.
    On<QLineEdit>(kTrace, "Edit_FilterSrc")->setText(QStringLiteral("05"));
    ASSERT_TRUE(Send(2, 6, 5));
    ASSERT_TRUE(Send(1, 7, 6));
    EXPECT_EQ(Grid()->model()->rowCount(), 4);
    On<QLineEdit>(kTrace, "Edit_FilterSrc")->clear();
    EXPECT_EQ(Grid()->model()->rowCount(), 7);
    Click("Btn_StopTrace");
}

TEST_F(TracePageTest, TheGridFollowsTheNewestRowOnlyWhileAtTheBottom) {
    frame->resize(900, 600);
    frame->show();
    QScrollBar* bar = Grid()->verticalScrollBar();
    Click("Btn_StartTrace");
    ASSERT_TRUE(Send(80, 80));
    Settle(150);
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    bar->setValue(0);  // the user scrolls back
    ASSERT_TRUE(Send(40, 120));
    Settle(150);
    EXPECT_EQ(bar->value(), 0);

    bar->setValue(bar->maximum());  // and down again
    ASSERT_TRUE(Send(40, 160));
    Settle(150);
    EXPECT_EQ(bar->value(), bar->maximum());
    const QModelIndex last = Grid()->indexAt(QPoint(5, Grid()->viewport()->height() - 3));
    EXPECT_EQ(last.row(), 159);
    Click("Btn_StopTrace");
}

}  // namespace
