// The Debug page: Online Check and Diagnose against the simulated door station, the grid, the
// summary, the exports, the diagnose report as PDF and DetectDev after an aborted check.

#include <QFile>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "DiagnosticsTestSupport.h"
#include "diagnostics/DebugPage.h"
#include "diagnostics/DebugTableModel.h"
#include "diagnostics/VoltageChart.h"
#include "lang/LanguageTexts.h"
#include "report/ReportRenderer.h"
#include "sim/SimulatedDoorStation.h"
#include "support/PdfText.h"
#include "ui/BusyGuard.h"

namespace {

constexpr auto kDebug = PageIndexOf("Page_Debug");

class DebugPageTest : public DiagnosticsPageTest {
protected:
    DebugPage& Debug() const { return *static_cast<DebugPage*>(Page(kDebug)); }
    QTableView* Grid() const { return On<QTableView>(kDebug, "Grid_Debug"); }
    QString Cell(int row, int column) const {
        return Grid()->model()->index(row, column).data().toString();
    }
    void SetRange(int start, int end) {
        On<QSpinBox>(kDebug, "Edit_StartAddr")->setValue(start);
        On<QSpinBox>(kDebug, "Edit_EndAddr")->setValue(end);
    }
    // Names for user codes 1 and 5 in the record, as the NameList page shows them.
    void GiveNames() {
        NameEntryList names;
        for (auto [code, room, name] : {std::tuple{1, "0101", "Adams"}, {5, "0201", "Clark"}}) {
            auto item = std::make_unique<NameEntry>();
            item->SetAddress(code);
            item->SetRoomNo(QString::fromLatin1(room));
            item->SetOwnerName(QString::fromLatin1(name));
            names.push_back(std::move(item));
        }
        frame->Device().SetNameList(std::move(names));
        frame->ShowRecord(kRecordNameList);
    }
    QStringList ExportLines(const QString& path) {
        prompter.PlanSaveFile(path);
        Debug().onExportDebugClicked();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QString text = QString::fromLatin1(file.readAll());
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        text.chop(2);
        return text.split(QStringLiteral("\r\n"));
    }
};

TEST_F(DebugPageTest, OneCheckShowsOnlineOfflineAndErrorRowsWithNamesAndASummary) {
    Open();
    GiveNames();
    SetRange(4, 8);
    On<QPushButton>(kDebug, "Btn_OnlineCheck")->click();

    // The default station: 4 and 6 online, 5 offline, 7 answers garbled, 8 online.
    const struct {
        QString address, roomNo, name, online;
    } expected[] = {{"04", "", "", "Online"},
                    {"05", "0201", "Clark", "Offline"},
                    {"06", "", "", "Online"},
                    {"07", "", "", "Error"},
                    {"08", "", "", "Online"}};
    ASSERT_EQ(Grid()->model()->rowCount(), 5);
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(Cell(r, DebugTableModel::ColAddress), expected[r].address);
        EXPECT_EQ(Cell(r, DebugTableModel::ColRoomNo), expected[r].roomNo);
        EXPECT_EQ(Cell(r, DebugTableModel::ColName), expected[r].name);
        EXPECT_EQ(Cell(r, DebugTableModel::ColOnline), expected[r].online);
        const QModelIndex dip = Grid()->model()->index(r, DebugTableModel::ColFDDip);
        EXPECT_FALSE(dip.data(Qt::DecorationRole).value<QImage>().isNull());
    }
    EXPECT_TRUE(Grid()->isColumnHidden(DebugTableModel::ColWorkVoltage));
    EXPECT_TRUE(On<VoltageChart>(kDebug, "Chart_Voltage")->isHidden());
    EXPECT_EQ(On<QLabel>(kDebug, "Label_DebugSummary")->text(),
              QStringLiteral("User Code 04 - 08:  Online 3,  Offline 1,  Error 1"));
    EXPECT_TRUE(link.DetectDev());
    EXPECT_TRUE(On<QPushButton>(kDebug, "Btn_ExportDebug")->isEnabled());
    EXPECT_TRUE(Child<QProgressBar>(frame.get(), "ProgressBar")->isHidden());
}

TEST_F(DebugPageTest, StartAboveEndSendsNothingAndSaysSo) {
    Open();
    SetRange(9, 8);
    auto* check = On<QPushButton>(kDebug, "Btn_OnlineCheck");
    EXPECT_FALSE(check->isEnabled());
    EXPECT_EQ(check->toolTip(), Lang("APP_StartAboveEnd"));
    link.Station().ClearReceivedFrames();
    Debug().onDiagnoseClicked();  // even when called
    Settle(200);
    EXPECT_TRUE(link.Station().ReceivedRequests().empty());
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
    EXPECT_EQ(On<QLabel>(kDebug, "Label_DebugSummary")->text(), Lang("APP_StartAboveEnd"));
    EXPECT_FALSE(On<QPushButton>(kDebug, "Btn_PrintDebug")->isEnabled());
}

TEST_F(DebugPageTest, ExportsFourFieldsAfterOnlineCheckAndSixAfterDiagnose) {
    Open();
    GiveNames();
    SetRange(5, 6);
    QTemporaryDir dir;
    const struct {
        const char* button;
        QStringList lines;
    } cases[] = {
        {"Btn_OnlineCheck",
         {"User Code\tRoom No.\tName Lable\tOnline", "05\t0201\tClark\tOffline", "06\t\t\tOnline"}},
        {"Btn_Diagnose",
         {"User Code\tRoom No.\tName Lable\tWorking Voltage\tStandby Voltage\tOnline",
          "05\t0201\tClark\t\t\tOffline", "06\t\t\t19.58\t21.54\tOnline"}},
    };
    for (const auto& c : cases) {
        On<QPushButton>(kDebug, c.button)->click();
        EXPECT_EQ(ExportLines(dir.filePath(QString::fromLatin1(c.button) + ".TXT")), c.lines)
            << c.button;
    }
    // A cancelled dialog writes nothing.
    Debug().onExportDebugClicked();
    EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::SaveFile).last(),
              QStringLiteral("Export Diagnose Result"));
}

TEST_F(DebugPageTest, DiagnoseShowsVoltagesAndChartAndPrintsTheReportToPdf) {
    Open();
    SetRange(1, 8);
    On<QPushButton>(kDebug, "Btn_Diagnose")->click();
    ASSERT_EQ(Grid()->model()->rowCount(), 8);
    EXPECT_FALSE(Grid()->isColumnHidden(DebugTableModel::ColWorkVoltage));
    // 8 is online with its standby voltage not measured: shown empty, as is the offline 5.
    EXPECT_EQ(Cell(7, DebugTableModel::ColStandbyVoltage), QString());
    EXPECT_EQ(Cell(4, DebugTableModel::ColWorkVoltage), QString());
    EXPECT_FALSE(Cell(0, DebugTableModel::ColWorkVoltage).isEmpty());
    EXPECT_EQ(On<VoltageChart>(kDebug, "Chart_Voltage")->Rows().size(), 8u);
    EXPECT_FALSE(On<VoltageChart>(kDebug, "Chart_Voltage")->isHidden());

    QTemporaryDir dir;
    const QString pdf = dir.filePath("diagnose.pdf");
    const Report report = Debug().DebugReport();
    ASSERT_EQ(report.parts.size(), 2u);  // the table, then the chart
    ASSERT_TRUE(WriteReportPdf(report, pdf));
    if (qEnvironmentVariableIsSet("KV450_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("KV450_KEEP_PDF"));
    // Ligatures ("ffl") as plain letters; captions may wrap inside their column.
    const QString shown =
        PdfPageTexts(pdf).join(QChar('\f')).normalized(QString::NormalizationForm_KC);
    for (const char* expected : {"Diagnose", "User", "Code", "Working", "Standby", "Voltage", "01",
                                 "05", "08", "Offline", "Error"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(expected))) << expected;
}

TEST_F(DebugPageTest, BothReportsNameTheStationAndCarryTheFooterOnEveryPage) {
    Open();
    for (const char* button : {"Btn_OnlineCheck", "Btn_Diagnose"}) {
        SCOPED_TRACE(button);
        SetRange(1, 32);
        On<QPushButton>(kDebug, button)->click();
        ASSERT_EQ(Grid()->model()->rowCount(), 32);
        DeviceRecord& device = frame->Device();
        device.SetProjectName(QStringLiteral("Harbour View"));
        device.SetDeviceName(QStringLiteral("Block C"));
        device.SetSerial(QStringLiteral("1217123456"));

        QTemporaryDir dir;
        const QString pdf = dir.filePath("check.pdf");
        ASSERT_TRUE(WriteReportPdf(Debug().DebugReport(), pdf));
        const QStringList pages = PdfPageTexts(pdf);
        ASSERT_GE(pages.size(), 2);  // 32 rows with readable DIP pictures take two pages
        const QString heading = QStringLiteral(
            "Project Name: Harbour View \u00b7 Block Name: Block C \u00b7 Serial No.: 1217123456");
        const QRegularExpression footer(
            QStringLiteral("Created: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d .*Serial No\\.: "
                           "1217123456\\s+Page %1 of %2\\s*$"));
        for (int p = 0; p < pages.size(); ++p) {
            const QStringList lines = pages[p].split(QChar('\n'), Qt::SkipEmptyParts);
            ASSERT_GE(lines.size(), 2);
            EXPECT_EQ(lines[1].trimmed(), heading) << "page " << p + 1;
            EXPECT_TRUE(pages[p].contains(
                QRegularExpression(footer.pattern().arg(p + 1).arg(pages.size()))))
                << pages[p].right(160).toStdString();
        }
    }
}

// A frame whose progress step aborts the command after a few rows, as a failure would.
class AbortingFrame : public WorkspaceFrame {
public:
    AbortingFrame(BusLink& link, int steps) : WorkspaceFrame(nullptr, link), m_steps(steps) {}
    void StepProgress(int n) override {
        detectDevDuring.push_back(Link().DetectDev());
        WorkspaceFrame::StepProgress(n);
        if (--m_steps < 0)
            SilentAbort();
    }
    std::vector<bool> detectDevDuring;

private:
    int m_steps;
};

TEST_F(DebugPageTest, AnAbortedCheckKeepsItsRowsSaysSoAndTurnsDetectDevBackOn) {
    auto* made = CreateFrame<AbortingFrame>(link, 3);  // position 0, then two rows
    Open(std::unique_ptr<WorkspaceFrame>(made));
    SetRange(1, 8);
    On<QPushButton>(kDebug, "Btn_OnlineCheck")->click();
    EXPECT_EQ(Grid()->model()->rowCount(), 3);
    EXPECT_TRUE(link.DetectDev());
    ASSERT_FALSE(made->detectDevDuring.empty());
    for (bool on : made->detectDevDuring)
        EXPECT_FALSE(on);
    EXPECT_TRUE(On<QLabel>(kDebug, "Label_DebugSummary")
                    ->text()
                    .startsWith(QStringLiteral("User Code 01 - 03 (01 - 08):")));
    EXPECT_TRUE(Child<QProgressBar>(frame.get(), "ProgressBar")->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A frame whose Cancel button the user clicks during a chosen progress step, while the check
// holds every other input off.
class CancellingFrame : public WorkspaceFrame {
public:
    CancellingFrame(BusLink& link, int step) : WorkspaceFrame(nullptr, link), m_step(step) {}
    void StepProgress(int n) override {
        WorkspaceFrame::StepProgress(n);
        if (++m_steps != m_step)
            return;
        auto* cancel = Child<QPushButton>(this, "Btn_CancelOperation");
        cancelOffered = !cancel->isHidden() && cancel->isEnabled();
        // The check button is out of reach meanwhile; Cancel is not.
        QTest::mouseClick(Child<QPushButton>(this, "Btn_OnlineCheck"), Qt::LeftButton);
        QTest::mouseClick(cancel, Qt::LeftButton);
        // The click is seen at once; the check ends after the user code running.
        cancelTaken = Progress().CancelRequested();
    }
    bool cancelOffered = false;
    bool cancelTaken = false;

private:
    int m_step;
    int m_steps = 0;
};

TEST_F(DebugPageTest, ACancelledDiagnoseKeepsTheRowsCheckedAndSaysWhatWasNot) {
    auto* made = CreateFrame<CancellingFrame>(link, 4);  // position 0, then three rows
    Open(std::unique_ptr<WorkspaceFrame>(made));
    frame->show();
    frame->Pager()->setCurrentIndex(kDebug);
    SetRange(1, 8);
    link.Station().ClearReceivedFrames();
    On<QPushButton>(kDebug, "Btn_Diagnose")->click();

    EXPECT_TRUE(made->cancelOffered);
    EXPECT_TRUE(made->cancelTaken);
    EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::Info),
              QStringList{"Cancelled: 3 of 8 user codes were checked; the others were not "
                          "checked."});
    EXPECT_EQ(prompter.Count(ScriptedPrompter::Kind::Error), 0);
    // The rows checked stay with their results; the user codes after them are not in the table.
    ASSERT_EQ(Grid()->model()->rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(Cell(r, DebugTableModel::ColOnline), QStringLiteral("Online"));
        EXPECT_FALSE(Cell(r, DebugTableModel::ColWorkVoltage).isEmpty());
    }
    EXPECT_EQ(On<VoltageChart>(kDebug, "Chart_Voltage")->Rows().size(), 3u);
    EXPECT_TRUE(On<QLabel>(kDebug, "Label_DebugSummary")
                    ->text()
                    .startsWith(QStringLiteral("User Code 01 - 03 (01 - 08):")));
    EXPECT_TRUE(On<QPushButton>(kDebug, "Btn_ExportDebug")->isEnabled());
    // Nothing left busy: the link probes again, the bar and Cancel are gone, input flows.
    EXPECT_TRUE(link.DetectDev());
    EXPECT_TRUE(Child<QProgressBar>(frame.get(), "ProgressBar")->isHidden());
    EXPECT_TRUE(Child<QPushButton>(frame.get(), "Btn_CancelOperation")->isHidden());
    EXPECT_FALSE(BusyGuard::Active());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    int checks = 0;
    for (const QByteArray& request : link.Station().ReceivedRequests())
        checks += quint8(request.at(1)) == 0x95 || quint8(request.at(1)) == 0x97;
    EXPECT_EQ(checks, 3) << "three user codes asked, no check started by the other click";
}

// A lost link is not the monitors' fault. The line pulled at user code 3 for a second is
// ridden out: every row as without it, no box. Pulled for good, the check stops at once with
// the lost link and what was done; the user codes not checked get no row, none of them Error.
TEST_F(DebugPageTest, ALostLinkIsRiddenOutOrStopsTheCheckWithoutErrorRows) {
    Open();
    SetRange(1, 8);
    const auto shown = [this] {
        QStringList rows;
        for (int r = 0; r < Grid()->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c : {DebugTableModel::ColAddress, DebugTableModel::ColOnline,
                          DebugTableModel::ColWorkVoltage, DebugTableModel::ColStandbyVoltage})
                cells << Cell(r, c);
            rows << cells.join(u'|');
        }
        return rows;
    };
    On<QPushButton>(kDebug, "Btn_Diagnose")->click();
    const QStringList plain = shown();
    ASSERT_EQ(plain.size(), 8);  // 7: the station cannot read that monitor's answer (Error)

    for (int downMs : {1000, 0}) {
        SCOPED_TRACE(downMs > 0 ? "pulled for a second" : "pulled for good");
        prompter.Clear();
        link.Station().ClearReceivedFrames();
        link.Station().UpdateFaults([downMs](SimFaults& f) {
            f.hangUpOnCode = 0x97;
            f.hangUpSkip = 2;
            f.hangUpForMs = downMs;
        });
        ASSERT_TRUE(On<QPushButton>(kDebug, "Btn_Diagnose")->isEnabled());
        On<QPushButton>(kDebug, "Btn_Diagnose")->click();
        // User code 3 was taken before the line went; once back, it is asked again.
        int asked = 0;
        for (const QByteArray& request : link.Station().ReceivedRequests())
            asked += quint8(request.at(1)) == 0x97 && request.at(5) == '3';
        EXPECT_EQ(asked, downMs > 0 ? 2 : 1);
        if (downMs > 0) {
            EXPECT_TRUE(prompter.History().empty())
                << prompter.Texts(ScriptedPrompter::Kind::Error).join('|').toStdString();
            EXPECT_EQ(shown(), plain);
        } else {
            EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::Error),
                      QStringList{"The connection to the door station was lost. 2 of 8 user "
                                  "codes were checked; the others were not checked."});
            EXPECT_EQ(shown(), plain.mid(0, 2));
            EXPECT_TRUE(On<QLabel>(kDebug, "Label_DebugSummary")
                            ->text()
                            .startsWith(QStringLiteral("User Code 01 - 02 (01 - 08):")));
        }
        EXPECT_TRUE(link.DetectDev());
        EXPECT_TRUE(Child<QProgressBar>(frame.get(), "ProgressBar")->isHidden());
        EXPECT_FALSE(BusyGuard::Active());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        link.Station().ClearFaults();
        if (!link.Station().LineUp()) {
            ASSERT_TRUE(link.Station().Reconnect());
        }
        ASSERT_TRUE(link.WaitForLink(std::chrono::seconds(15)));
        // What the main window's link monitor tells the frame when the station went and came.
        frame->SetLinkState(false);
        frame->SetLinkState(true);
    }
}

// A voltage that comes out at or below 0 V (the formula goes below 0 for readings under about
// 55) was not measured: empty in the grid, the export and the report, no bar in the chart.
TEST_F(DebugPageTest, VoltagesAtOrBelowZeroAreNotMeasuredEverywhere) {
    const struct {
        int standby, work;  // the monitor's readings
        const char *standbyText, *workText;
    } cases[] = {
        {655, 600, "20.04", "18.24"},
        {0, 20, "", ""},       // standby not measured; working -1.13 V
        {1, 1, "", ""},        // -1.81 V and -1.77 V
        {55, 54, "", ""},      // both round to 0.00 V
        {56, 55, "0.03", ""},  // working above standby: standby - 0.50 V, below 0
        {20, 700, "", "21.58"},
        {0, 600, "", "18.24"},
    };
    const int count = int(std::size(cases));
    Open();
    link.Station().UpdateState([&](DeviceState& state) {
        for (int i = 0; i < count; ++i)
            state.Monitor(i + 1) = SimMonitor{true, cases[i].standby, cases[i].work};
    });
    SetRange(1, count);
    On<QPushButton>(kDebug, "Btn_Diagnose")->click();
    ASSERT_EQ(Grid()->model()->rowCount(), count);
    const Report report = Debug().DebugReport();
    const ReportPart& table = report.parts.at(0);
    std::vector<const ReportBand*> reportRows;
    for (const ReportBand& band : table.bands) {
        if (band.kind == ReportBand::Kind::Row)
            reportRows.push_back(&band);
    }
    ASSERT_EQ(int(reportRows.size()), count);
    QTemporaryDir dir;
    const QStringList lines = ExportLines(dir.filePath("voltages.TXT"));
    ASSERT_EQ(lines.size(), count + 1);
    const std::vector<MonitorCheckRow> charted = On<VoltageChart>(kDebug, "Chart_Voltage")->Rows();
    ASSERT_EQ(int(charted.size()), count);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(testing::Message() << cases[i].standby << " " << cases[i].work);
        const QString standby = QString::fromLatin1(cases[i].standbyText);
        const QString work = QString::fromLatin1(cases[i].workText);
        EXPECT_EQ(Cell(i, DebugTableModel::ColStandbyVoltage), standby);
        EXPECT_EQ(Cell(i, DebugTableModel::ColWorkVoltage), work);
        const QStringList fields = lines[i + 1].split(u'\t');
        EXPECT_EQ(fields.value(3), work);
        EXPECT_EQ(fields.value(4), standby);
        // Report columns: user code, room, name, online, working, standby, DIP.
        EXPECT_EQ(reportRows[size_t(i)]->cells.at(4).text, work);
        EXPECT_EQ(reportRows[size_t(i)]->cells.at(5).text, standby);
        // The chart draws a bar only for a measured voltage.
        EXPECT_EQ(MeasuredVolts(charted[size_t(i)].standbyVoltage).has_value(), !standby.isEmpty());
        EXPECT_EQ(MeasuredVolts(charted[size_t(i)].workVoltage).has_value(), !work.isEmpty());
    }
}

TEST_F(DebugPageTest, WithoutALinkedStationTheChecksAreUnavailableAndSayWhy) {
    auto made = std::unique_ptr<WorkspaceFrame>(
        CreateFrame<WorkspaceFrame>(nullptr, link));  // the link is never started
    frame = std::move(made);
    frame->SetLinkState(false);
    for (const char* name : {"Btn_OnlineCheck", "Btn_Diagnose"}) {
        EXPECT_FALSE(On<QPushButton>(kDebug, name)->isEnabled()) << name;
        EXPECT_EQ(On<QPushButton>(kDebug, name)->toolTip(), Lang("Label_PDevUnLink"));
    }
    for (const char* name : {"Btn_PrintDebug", "Btn_ExportDebug"})
        EXPECT_EQ(On<QPushButton>(kDebug, name)->toolTip(), Lang("APP_NothingToOutput"));
}

}  // namespace
