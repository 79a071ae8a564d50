// kv450ctl, the command-line tool of the KV450 configuration tool.

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

#include "cli/CliCommand.h"
#include "cli/ReportCommand.h"

int main(int argc, char* argv[]) {
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    // A command that paints gets a GUI application, on the offscreen platform unless told
    // otherwise, so it runs without a display.
    std::unique_ptr<QCoreApplication> app;
    if (CliCommandPaints(words)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QuietPaintingNotices();
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("kv450ctl"));
    return RunCli(QCoreApplication::arguments().mid(1));
}
