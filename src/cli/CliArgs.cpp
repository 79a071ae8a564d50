#include "CliArgs.h"

#include <unistd.h>

#include <cstdio>

bool ParseBusArgs(const QStringList& args, const QString& command, BusArgs* parsed,
                  QString* error) {
    int portOptions = 0;
    bool commandSeen = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--port") || arg == QLatin1String("--com")) {
            if (i + 1 >= args.size()) {
                *error = arg + QStringLiteral(" needs a value");
                return false;
            }
            const QString value = args.at(++i);
            if (arg == QLatin1String("--port")) {
                if (value.isEmpty()) {
                    *error = QStringLiteral("--port needs a device path");
                    return false;
                }
                parsed->port.path = value;
            } else {
                bool ok = false;
                const int com = value.toInt(&ok);
                if (!ok || com < 1 || com > 12) {
                    *error = QStringLiteral("--com needs a port number from 1 to 12");
                    return false;
                }
                parsed->port.comPort = com;
            }
            ++portOptions;
        } else if (arg == QLatin1String("--simulate")) {
            parsed->port.simulate = true;
            ++portOptions;
        } else if (arg == QLatin1String("--log")) {
            parsed->log = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            parsed->help = true;
        } else if (!commandSeen && arg == command) {
            commandSeen = true;
        } else {
            parsed->rest << arg;
        }
    }
    if (portOptions > 1) {
        *error = QStringLiteral("give only one of --port, --com and --simulate");
        return false;
    }
    return true;
}

void PrintOut(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

void PrintErr(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

void PrintError(const QString& message) {
    PrintErr(QStringLiteral("kv450ctl: ") + message);
}

bool StdErrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

QString PortOptionsHelp() {
    return QStringLiteral(
        "Port (one of them, before or after the command):\n"
        "  --port PATH    the serial device of the RS-485 adapter, e.g. /dev/ttyUSB0, or a\n"
        "                 serial device server: tcp://HOST:PORT, rfc2217://HOST:PORT\n"
        "  --com N        COM port N (1 to 12), i.e. /dev/ttyUSB<N-1>\n"
        "  --simulate     a simulated door station started inside kv450ctl\n"
        "  (none of them) the port of the window's settings (Config.xml), else COM1\n"
        "Other options:\n"
        "  --log          write the bus traffic log (tick:   HEX bytes) to standard error at "
        "the end\n"
        "  --help         this text\n");
}
