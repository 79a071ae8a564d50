#include "Startup.h"

#include "LanguageTexts.h"
#include "MainForm.h"
#include "Settings.h"
#include "SplashWindow.h"

#include <QApplication>
#include <cstdio>

void PrepareSettings(Settings& settings, const QString& localeAbbreviation) {
    CreateDefaultSettings(settings, localeAbbreviation);
    LoadSettings(settings);
}

StartOptions ParseStartOptions(const QStringList& arguments) {
    StartOptions options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--simulate")) {
            options.simulate = true;
        } else if (arg == QLatin1String("--port")) {
            if (i + 1 >= arguments.size()) {
                options.error = QStringLiteral("--port needs a device path");
                return options;
            }
            options.port = arguments.at(++i);
        } else if (arg.startsWith(QLatin1String("--port="))) {
            options.port = arg.mid(7);
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
        } else {
            options.error = QStringLiteral("unknown argument: %1").arg(arg);
            return options;
        }
    }
    if (options.simulate && !options.port.isEmpty())
        options.error = QStringLiteral("--simulate and --port exclude each other");
    return options;
}

QString StartUsage() {
    return QStringLiteral(
        "Usage: kv450config [--simulate | --port PATH]\n"
        "  --simulate   start a simulated door station and link to it\n"
        "  --port PATH  use this serial device for this run (overrides Config.xml);\n"
        "               tcp://HOST:PORT or rfc2217://HOST:PORT for a serial device server\n");
}

int RunConfigTool(int& argc, char** argv) {
    // The options are read before the window system is touched, so --help
    // and a bad command line work without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const StartOptions options = ParseStartOptions(arguments);
    if (options.help) {
        std::fputs(qPrintable(StartUsage()), stdout);
        return 0;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "kv450config: %s\n%s", qPrintable(options.error),
                     qPrintable(StartUsage()));
        return 2;
    }

    QApplication app(argc, argv);
    Settings settings;
    PrepareSettings(settings, LocaleLanguageAbbreviation());
    QCoreApplication::setApplicationName(QStringLiteral("kv450config"));

    TSplashWindow splash(FindProgramFile(QStringLiteral("Splash.bmp")));
    splash.show();
    QApplication::processEvents();

    TMainForm form(settings, options.port);
    if (options.simulate) {
        QString error;
        if (!form.StartSimulation(&error)) {
            std::fprintf(stderr, "kv450config: cannot start the simulated door station: %s\n",
                         qPrintable(error));
            return 1;
        }
        std::fprintf(stderr, "kv450config: simulated door station on %s\n",
                     qPrintable(form.Link().DevicePath()));
    }
    form.SetSplash(&splash);
    form.show();
    return QApplication::exec();
}
