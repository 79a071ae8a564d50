// kv450_manual_shots: the pictures of the user manual, taken from the real window.
//   kv450_manual_shots OUTPUT_FOLDER [LANGUAGE]
// Opens the main window in the language (a code as "DEU"; default "ENU") on a simulated door
// station (as kv450config --simulate, unpaced), answers Yes to reading the new station, fills the
// Debug page by a diagnosis, the card file page from the station and the Trace page by a short
// trace, and writes each page (and the COM settings dialog) as a PNG file. Runs without a display
// (the offscreen platform unless another is asked for). Exit code 1 when a step does not come
// about.

#include "lang/LanguageTexts.h"
#include "lang/Settings.h"
#include "link/ComPortMap.h"
#include "shell/ComSettingsDialog.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "sim/SimulatedDoorStation.h"
#include "ui/BaseForms.h"
#include "ui/Prompter.h"
#include "workspace/WorkspaceFrame.h"
#include "workspace/WorkspacePages.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

// Answers every question as an installer showing the tool would: Yes to reading a new door
// station, No to every save question and to anything that erases; collects the boxes so the steps can wait for them.
class ShotPrompter : public Prompter {
public:
    void ShowErrorBox(const QString& text) override { m_errors << text; }
    void ShowInfoBox(const QString& text) override { m_infos << text; }
    void ShowFailureBox(const QString& text) override { m_errors << text; }
    bool ConfirmYesNo(const QString& text) override { return text == Lang("APP_ReadNewDevice"); }
    bool ConfirmDestructive(const QString&) override { return false; }
    YesNoCancel AskYesNoCancel(const QString&) override { return YesNoCancel::No; }
    QString OpenFileName(QWidget*, const FileDialogRequest&) override { return QString(); }
    QString SaveFileName(QWidget*, const FileDialogRequest&) override { return QString(); }
    QString ExistingFolder(QWidget*, const QString&) override { return QString(); }
    std::optional<QString> InputText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }

    bool Told(const QString& text) const { return m_infos.contains(text); }
    const QStringList& Errors() const { return m_errors; }

private:
    QStringList m_infos;
    QStringList m_errors;
};

// Runs the event loop until `done` holds; throws with `what` after `limitMs`.
void WaitFor(const std::function<bool()>& done, const char* what, int limitMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            throw std::runtime_error(std::string("timed out waiting for ") + what);
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// A few rounds of the event loop, so layouts and timers settle before a picture is taken.
void Settle() {
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

template <class T>
T* Find(QWidget& root, const char* name) {
    T* child = root.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr)
        throw std::runtime_error(std::string("no control ") + name);
    return child;
}

void Save(QWidget& widget, const QDir& folder, const char* name) {
    const QString file = folder.filePath(QString::fromLatin1(name));
    if (!widget.grab().save(file))
        throw std::runtime_error("cannot write " + file.toStdString());
}

void TakeShots(const QDir& out, const QString& language) {
    QTemporaryDir settingsFolder;
    Settings settings(settingsFolder.path(), settingsFolder.path());
    PrepareSettings(settings, language);
    if (CurrentLanguageTexts().CurrentCode() != language)
        throw std::runtime_error("no language file for " + language.toStdString());

    ShotPrompter prompter;
    ScopedPrompter scoped(prompter);
    SetFormExecHook([](BaseForm&) { return int(QDialog::Rejected); });

    SimulatedDoorStation station;
    station.SetTraceInterval(40);
    QString error;
    if (!station.Start(&error))
        throw std::runtime_error("simulated door station: " + error.toStdString());

    MainWindow form(settings, station.DevicePath());
    form.show();
    form.Activated();
    WaitFor([&] { return prompter.Told(Lang("APP_UploadSucc")); }, "the upload");
    form.onLinkMonitorTimer();
    WorkspaceFrame& frame = *form.DefDeviceWorkFrame();
    QTabWidget& pager = *frame.Pager();
    const auto show = [&](int page) {
        pager.setCurrentIndex(page);
        Settle();
    };

    show(PageIndexOf("Page_Info"));
    Save(form, out, "page-info.png");
    show(PageIndexOf("Page_Param"));
    Save(form, out, "page-param.png");
    show(PageIndexOf("Page_NameList"));
    Save(form, out, "page-namelist.png");

    show(PageIndexOf("Page_Access"));
    auto& accessPager = *Find<QTabWidget>(form, "AccessPager");
    accessPager.setCurrentIndex(0);
    Settle();
    Save(form, out, "page-access-device.png");
    accessPager.setCurrentIndex(1);
    Settle();
    Find<QPushButton>(form, "Btn_Importfromdevice")->click();
    WaitFor([&] { return prompter.Told(LangNumber("APP_ImportAccessSucc", 3)); },
            "the cards of the station");
    Settle();
    Save(form, out, "page-access-file.png");
    accessPager.setCurrentIndex(0);

    show(PageIndexOf("Page_Debug"));
    Find<QPushButton>(form, "Btn_Diagnose")->click();
    auto& debugGrid = *Find<QTableView>(form, "Grid_Debug");
    WaitFor([&] { return debugGrid.model()->rowCount() >= 8; }, "the diagnosis");
    debugGrid.scrollToTop();  // the flats with names
    Settle();
    Save(form, out, "page-debug.png");

    show(PageIndexOf("Page_Trace"));
    Find<QPushButton>(form, "Btn_StartTrace")->click();
    auto& traceGrid = *Find<QTableView>(form, "Grid_Trace");
    WaitFor([&] { return traceGrid.model()->rowCount() >= 12; }, "trace records");
    Find<QPushButton>(form, "Btn_StopTrace")->click();
    Settle();
    Save(form, out, "page-trace.png");

    show(PageIndexOf("Page_Info"));
    auto com = CreateForm<ComSettingsDialog>(&form, settings.PortNum(), settings.BaudRate(),
                                            QString(), ComPortDevicePath);
    com->show();
    Settle();
    Save(*com, out, "dialog-com.png");
    com->close();

    if (!prompter.Errors().isEmpty())
        throw std::runtime_error("the window said: " +
                                 prompter.Errors().join(QStringLiteral("; ")).toStdString());
    form.close();
    station.Stop();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fputs("Usage: kv450_manual_shots OUTPUT_FOLDER [LANGUAGE]\n", stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kv450config"));
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "kv450_manual_shots: cannot create %s\n", argv[1]);
        return 1;
    }
    try {
        TakeShots(out, argc == 3 ? QString::fromLatin1(argv[2]) : QStringLiteral("ENU"));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "kv450_manual_shots: %s\n", failure.what());
        return 1;
    }
    return 0;
}
