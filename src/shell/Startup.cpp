/*
 * Parses the command line, then builds the application, settings, splash and main window in that
 * order and runs the event loop. --help and --version are answered, and a bad command line is
 * rejected, before any QApplication exists, returning 0, 0 and 2. A simulated station that fails
 * to start returns 1. The splash is shown and events are processed before the main window is
 * constructed, and it is handed to the window only afterwards, just before the window is shown.
 */
#include "shell/Startup.h"

#include "lang/LanguageTexts.h"
#include "lang/Settings.h"
#include "shell/MainWindow.h"
#include "shell/SplashWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

void PrepareSettings(Settings& settings, const QString& localeAbbreviation) {
    CreateDefaultSettings(settings, localeAbbreviation);
    LoadSettings(settings);
}

StartOptions ParseStartOptions(const QStringList& arguments) {
    StartOptions options;
    QCommandLineParser parser;
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("a simulated door station"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("the port"),
                                  QStringLiteral("PATH"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("this text"));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("the version"));
    parser.addOptions({simulate, port, help, version});
    // When parsing fails only error is set; every other field keeps its default.
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        return options;
    }
    options.simulate = parser.isSet(simulate);
    options.port = parser.value(port);
    options.help = parser.isSet(help);
    options.version = parser.isSet(version);
    // The checks are exclusive, so only the first problem found is reported. parser.value returns
    // the last --port when it is given twice, which is why the count is checked separately.
    if (!parser.positionalArguments().isEmpty())
        options.error =
            QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
    else if (parser.values(port).size() > 1)
        options.error = QStringLiteral("give --port only once");
    else if (options.simulate && parser.isSet(port))
        options.error = QStringLiteral("--simulate and --port exclude each other");
    return options;
}

QString StartUsage() {
    return QStringLiteral(
        "Usage: kv450config [--simulate | --port PATH] [--version]\n"
        "  --simulate   start a simulated door station and link to it\n"
        "  --port PATH  use this serial device for this run (overrides Config.xml);\n"
        "               tcp://HOST:PORT or rfc2217://HOST:PORT for a serial device server\n"
        "  --version    print the version and exit\n"
        "  --help       this text\n");
}

int RunConfigTool(int& argc, char** argv) {
    // The options are read before the window system is touched, so --help
    // and a bad command line work without a display.
    QStringList arguments;
    // argv[0] is kept because QCommandLineParser::parse treats the first element as the program
    // name.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const StartOptions options = ParseStartOptions(arguments);
    if (options.help) {
        std::fputs(qPrintable(StartUsage()), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kv450config %s\n", KV450_VERSION);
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
    // The desktop file that starts it (window icon and grouping on Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kv450.kv450config"));

    SplashWindow splash(FindProgramFile(QStringLiteral("Splash.bmp")));
    splash.show();
    // Lets the splash paint before the main window's construction keeps the event loop from
    // running.
    QApplication::processEvents();

    MainWindow form(settings, options.port);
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
