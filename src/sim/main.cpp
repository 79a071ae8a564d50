// kv450sim: a simulated door station on a pseudo-terminal. Prints the device path to open,
// then serves until SIGINT/SIGTERM or "quit" on standard input (the end of standard input
// does not stop it).

#include "sim/SimConsole.h"
#include "sim/SimulatedDoorStation.h"
#include "sim/StateJson.h"
#include "sim/StationListener.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <poll.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// Set by a console "quit" or by a stop signal. Both the console loop and the main thread's wait
// end when they see it.
std::atomic<bool> g_quit{false};

void PrintLine(FILE* stream, const QString& text) {
    if (text.isEmpty())
        return;
    // Flushed at once so a process reading the output gets each line, such as the device path, as
    // soon as it is printed.
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stream);
}

// Reads command lines from standard input until "quit", the end of input or g_quit.
void ConsoleLoop(SimulatedDoorStation& station, const QString& saveDefault) {
    QByteArray pending;
    while (!g_quit) {
        pollfd pfd{STDIN_FILENO, POLLIN, 0};
        // The 100 ms timeout lets the loop check g_quit ten times a second, so a signal ends this
        // thread even when no input arrives.
        if (::poll(&pfd, 1, 100) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A read error ends the loop here too, and neither case sets g_quit.
        if (n <= 0)
            return;  // end of input: keep serving, stop listening
        pending.append(buffer, n);
        qsizetype eol;
        // pending can hold several complete lines and one partial line; the partial line waits for
        // its newline. Text left without a newline when input ends is never run.
        while ((eol = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(pending.left(eol));
            pending.remove(0, eol + 1);
            const ConsoleResult result = RunConsoleCommand(station, line, saveDefault);
            // A successful command's message goes to stdout and a failed one's to stderr; empty
            // messages are not printed.
            PrintLine(result.ok ? stdout : stderr, result.message);
            if (result.quit) {
                g_quit = true;
                return;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Block the stop signals before any thread starts; the main thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads started later inherit this mask, so SIGINT and SIGTERM are never handled
    // asynchronously and stay pending until sigtimedwait below takes them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writes to a closed pipe or socket return an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kv450sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KV450_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "A simulated KV450 door station on a pseudo-terminal. Prints the device path to open, "
            "then serves until interrupted.\nCommands on standard input:\n  ") +
        ConsoleHelp().join(QStringLiteral("\n  ")));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption stateOption(
        QStringLiteral("state"), QStringLiteral("Load the station's state from a JSON file."),
        QStringLiteral("FILE"));
    const QCommandLineOption saveOption(
        QStringLiteral("save"), QStringLiteral("Write the station's state to a JSON file on exit."),
        QStringLiteral("FILE"));
    const QCommandLineOption linkOption(
        QStringLiteral("link"),
        QStringLiteral("Path of the symbolic link to the pseudo-terminal "
                       "(default: a private temporary folder)."),
        QStringLiteral("PATH"));
    const QCommandLineOption baudOption(
        QStringLiteral("baud"), QStringLiteral("Pace every byte at this rate (0: unpaced)."),
        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption modelOption(QStringLiteral("model"),
                                         QStringLiteral("Model text the station reports."),
                                         QStringLiteral("TEXT"));
    const QCommandLineOption traceOption(
        QStringLiteral("trace-interval"),
        QStringLiteral("Milliseconds between traced transfers while tracing (0: only on request)."),
        QStringLiteral("MS"), QStringLiteral("1000"));
    const QCommandLineOption blankOption(
        QStringLiteral("blank"),
        QStringLiteral("Start from an empty station instead of the demo data."));
    const QCommandLineOption listenOption(
        QStringLiteral("listen"),
        QStringLiteral("Also serve the station on the network, one client at a time, as a serial "
                       "device server would (port 0: any free port). Prints the address to name "
                       "after the device path."),
        QStringLiteral("HOST:PORT"));
    const QCommandLineOption rfc2217Option(
        QStringLiteral("rfc2217"),
        QStringLiteral("With --listen: speak Telnet with the serial-port option (RFC 2217) "
                       "instead of raw TCP."));
    const QCommandLineOption faultOption(
        QStringLiteral("fault"),
        QStringLiteral("Start with a fault set, as the console's \"fault NAME ARG\" sets it "
                       "(for example --fault \"keep-old 30\"); may be given more than once."),
        QStringLiteral("NAME [ARG]"));
    parser.addOptions({stateOption, saveOption, linkOption, baudOption, modelOption, traceOption,
                       blankOption, listenOption, rfc2217Option, faultOption});
    parser.process(app);

    // Exit code 2 is used for bad command-line input and 1 for failures at run time (start,
    // listen, save).
    DeviceState state = parser.isSet(blankOption) ? DeviceState::Blank() : DeviceState::Defaults();
    QString error;
    if (parser.isSet(stateOption) && !LoadStateFile(parser.value(stateOption), state, &error)) {
        PrintLine(stderr, QStringLiteral("kv450sim: %1").arg(error));
        return 2;
    }
    bool baudOk = false;
    // The option defaults to "0", so leaving it out means unpaced. A negative or non-numeric rate
    // is refused.
    const int baud = parser.value(baudOption).toInt(&baudOk);
    if (!baudOk || baud < 0) {
        PrintLine(stderr, QStringLiteral("kv450sim: --baud needs a rate"));
        return 2;
    }

    bool traceOk = false;
    const int traceInterval = parser.value(traceOption).toInt(&traceOk);
    if (!traceOk || traceInterval < 0) {
        PrintLine(stderr, QStringLiteral("kv450sim: --trace-interval needs milliseconds"));
        return 2;
    }

    SimFaults faults;
    // Each value is split at its first space; for example, "keep-old 30" gives name "keep-old" and
    // argument "30", and a value with no space gets an empty argument.
    for (const QString& fault : parser.values(faultOption)) {
        const QString text = fault.trimmed();
        const qsizetype gap = text.indexOf(QLatin1Char(' '));
        const QString name = gap < 0 ? text : text.left(gap);
        const QString arg = gap < 0 ? QString() : text.mid(gap + 1).trimmed();
        if (!ApplyNamedFault(faults, name, arg, &error)) {
            PrintLine(stderr, QStringLiteral("kv450sim: --fault: %1").arg(error));
            return 2;
        }
    }

    // Every setting from the command line is applied before Start.
    SimulatedDoorStation station(state);
    station.SetFaults(faults);
    station.SetTraceInterval(traceInterval);
    if (parser.isSet(modelOption))
        station.SetModel(parser.value(modelOption));
    station.SetBaudRate(baud);
    if (parser.isSet(linkOption))
        station.SetLinkPath(parser.value(linkOption));
    if (!station.Start(&error)) {
        PrintLine(stderr, QStringLiteral("kv450sim: %1").arg(error));
        return 1;
    }
    // The device path is always printed first and the listener's address after it, as the help
    // text says.
    PrintLine(stdout, station.DevicePath());
    std::unique_ptr<StationListener> listener;
    if (parser.isSet(listenOption)) {
        // The listener opens the station's device path for each client, so it is created only
        // after the station has started.
        listener = std::make_unique<StationListener>(
            station.DevicePath(), parser.isSet(rfc2217Option) ? StationListener::Mode::Rfc2217
                                                              : StationListener::Mode::RawTcp);
        if (!listener->Listen(parser.value(listenOption), &error)) {
            PrintLine(stderr, QStringLiteral("kv450sim: %1").arg(error));
            // From here on, early exits stop the station that was already started.
            station.Stop();
            return 1;
        }
        PrintLine(stdout, listener->Address());
    } else if (parser.isSet(rfc2217Option)) {
        PrintLine(stderr, QStringLiteral("kv450sim: --rfc2217 needs --listen"));
        station.Stop();
        return 2;
    }

    const QString saveFile = parser.value(saveOption);
    // station and saveFile are captured by reference; the join below runs before either goes out
    // of scope.
    std::thread console([&station, &saveFile] { ConsoleLoop(station, saveFile); });
    while (!g_quit) {
        const timespec tick{0, 100'000'000};
        // The 100 ms timed wait also notices a g_quit set by the console. A signal sets g_quit,
        // which the console loop picks up at its next poll.
        if (sigtimedwait(&stopSignals, nullptr, &tick) > 0)
            g_quit = true;
    }
    // Shutdown order: the console thread is joined, then the listener drops its client and closes
    // its copy of the line, then the station stops.
    console.join();
    if (listener)
        listener->Stop();
    station.Stop();
    // Saved only when --save was given, from the state the station holds after serving has ended.
    // A failure exits with 1.
    if (!saveFile.isEmpty() && !SaveStateFile(station.State(), saveFile, &error)) {
        PrintLine(stderr, QStringLiteral("kv450sim: save failed: %1").arg(error));
        return 1;
    }
    return 0;
}
