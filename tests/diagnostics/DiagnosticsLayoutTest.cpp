// The Debug and Trace pages in the main window at its fixed size with every text 40% longer
// than English, filled from the simulated door station: nothing is clipped, nothing leaves the
// window. With KV450_SHOT_DIR set, the pages are also written there as PNG files.

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>

#include "diagnostics/TracePage.h"
#include "lang/LangDefaults.h"
#include "ops/TraceTableModel.h"
#include "sim/SimulatedDoorStation.h"
#include "support/LayoutCheck.h"
#include "support/MainWindowFixture.h"
#include "workspace/WorkspaceFrame.h"
#include "workspace/WorkspacePages.h"

namespace {

// Checks that the Debug and Trace pages fit the main window when the longer language file is in
// use. The Debug page is checked empty and again after a diagnose, and the Trace page after five
// injected records; each check fails if Misfits reports any widget against the window. The station
// is started and the link is polled until it is linked, before any page is switched.
class DiagnosticsLayout : public MainWindowFixture {};

TEST_F(DiagnosticsLayout, BothPagesFitTheMainWindowWithLongerTexts) {
    UseLanguageFile(LongerLanguageFile());
    ASSERT_TRUE(station.Start());
    // With interval 0 the station sends trace frames only when injected, so the store below counts
    // exactly the five sent.
    station.SetTraceInterval(0);
    MainWindow& window = MakeForm(station.DevicePath());
    WorkspaceFrame* frame = window.DefDeviceWorkFrame();
    frame->ApplyLanguage();
    window.show();
    window.Activated();
    // The link monitor handler is called by hand on each poll, and the wait also needs one
    // prompter entry.
    ASSERT_TRUE(WaitUntil([&] {
        window.onLinkMonitorTimer();
        return frame->DeviceLinked() && prompter.History().size() >= 1;
    }));
    const QString shotDir = qEnvironmentVariable("KV450_SHOT_DIR");
    auto look = [&](int index, const char* shot) {
        Settle(50);
        const QStringList misfits = Misfits(frame->Pager()->widget(index), &window);
        EXPECT_TRUE(misfits.isEmpty()) << shot << ": " << misfits.join(", ").toStdString();
        // Screenshots are written only when KV450_SHOT_DIR is set and not empty.
        if (!shotDir.isEmpty())
            window.grab().save(QDir(shotDir).filePath(QString::fromLatin1(shot) + ".png"));
    };

    frame->Pager()->setCurrentIndex(PageIndexOf("Page_Debug"));
    QWidget* debug = frame->Page(PageIndexOf("Page_Debug"));
    look(PageIndexOf("Page_Debug"), "debug_long_empty");
    Child<QSpinBox>(debug, "Edit_EndAddr")->setValue(32);
    Child<QAbstractButton>(debug, "Btn_Diagnose")->click();
    look(PageIndexOf("Page_Debug"), "debug_long_diagnose");

    frame->Pager()->setCurrentIndex(PageIndexOf("Page_Trace"));
    auto* trace = static_cast<TracePage*>(frame->Page(PageIndexOf("Page_Trace")));
    trace->onStartTraceClicked();
    for (int i = 0; i < 5; ++i)
        station.InjectGeneratedTrace();
    // Waits for exactly the five injected records before measuring the page.
    ASSERT_TRUE(WaitUntil([&] { return trace->Table().Store().Size() == 5; }));
    look(PageIndexOf("Page_Trace"), "trace_long");
    // The trace is stopped before the window closes.
    trace->onStopTraceClicked();
    window.close();
}

}  // namespace
