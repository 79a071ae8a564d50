/*
 * Implements the report command: it reads a device file, builds its configuration report and
 * writes it as a PDF, with no door station link. It parses with ParseBusArgs directly and handles
 * help and usage errors itself. Reading the file and parsing it are separate steps, so a read
 * error keeps the system's reason while every parse error is reported as an invalid device file.
 * After writing, the page count is measured on a throwaway PDF writer in memory. CliCommandPaints
 * tells whether a command line is this command, and QuietPaintingNotices installs a message filter
 * that drops one runtime-folder warning.
 */
#include "cli/ReportCommand.h"

#include "cli/CliArgs.h"
#include "cli/CliCommand.h"
#include "cli/CliOutput.h"
#include "device/DeviceFile.h"
#include "device/DeviceFileError.h"
#include "device/DeviceRecord.h"
#include "device/FileIo.h"
#include "report/DeviceReportSources.h"
#include "report/ReportRenderer.h"

#include <QBuffer>
#include <QPdfWriter>

namespace {

const QString kCommand = QStringLiteral("report");
// The handler that was installed before DropPlatformNotices. Messages that are not dropped are
// passed on to it, and when it is null they go nowhere.
QtMessageHandler g_previousHandler = nullptr;

int Usage(const QString& message) {
    // Every usage error points to the help and exits with kExitUsage.
    cliout::Error(message + QStringLiteral(" (see kv450ctl report --help)"));
    return kExitUsage;
}

// The offscreen platform's notice about the runtime folder says nothing about the report.
void DropPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Only this one warning is dropped; every other message reaches the previous handler.
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

}  // namespace

void QuietPaintingNotices() {
    // The returned handler is kept so that DropPlatformNotices can pass other messages on to it.
    g_previousHandler = qInstallMessageHandler(DropPlatformNotices);
}

bool CliCommandPaints(const QStringList& args) {
    // True when the command word of the arguments is "report".
    return CommandWord(args) == kCommand;
}

QString ReportCommandHelp() {
    return QStringLiteral(
        "Usage: kv450ctl report FILE.ddx -o FILE.pdf [--all-flats]\n"
        "\n"
        "Writes the device configuration report of a device file as a PDF: page one with the\n"
        "device, information, parameter and panel sections, then the table of the user codes in\n"
        "use (room number, name, monitor DIP switches, call button). Every page says when it\n"
        "was made and by whom. No door station and no display are needed. An existing PDF is\n"
        "replaced only when the new one is complete.\n"
        "\n"
        "Options:\n"
        "  -o, --output FILE.pdf   the PDF to write (required)\n"
        "  --all-flats             list all 32 user codes, also those without room number,\n"
        "                          name or call button\n"
        "\n"
        "Exit codes: 0 written, 1 the device file is missing or invalid or the PDF cannot be\n"
        "written (nothing is written then), 2 usage error.\n");
}

int RunReportCommand(const QStringList& args) {
    BusArgs parsed;
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("the PDF to write"),
                                          QStringLiteral("the file name FILE.pdf"));
    const QCommandLineOption allFlatsOption(
        QStringLiteral("all-flats"),
        QStringLiteral("list all 32 user codes, not only those in use"));
    QString usage;
    // A parse error is printed with the command name in front and ends with the usage exit code.
    if (!ParseBusArgs(args, kCommand, {outputOption, allFlatsOption}, &parsed, &usage))
        return Usage(QStringLiteral("report: ") + usage);
    if (parsed.help) {
        cliout::Text(ReportCommandHelp());
        return kExitOk;
    }
    // Only one device file is accepted; an empty rest is caught below as a missing file.
    if (parsed.rest.size() > 1)
        return Usage(QStringLiteral("report: more than one device file"));
    const QStringList outputs = parsed.Values(QStringLiteral("output"));
    if (outputs.size() > 1)
        return Usage(QStringLiteral("report: more than one output file"));
    // value(0) gives an empty string when nothing was given, which the following checks turn into
    // usage errors.
    const QString input = parsed.rest.value(0);
    const QString output = outputs.value(0);
    if (input.isEmpty())
        return Usage(QStringLiteral("report needs a device FILE"));
    if (output.isEmpty())
        return Usage(QStringLiteral("report needs the PDF file: -o FILE.pdf"));

    DeviceRecord device;
    QByteArray bytes;
    try {
        // A read failure is printed with the system's reason and the file name, and nothing is
        // written.
        bytes = ReadFileBytes(input);
    } catch (const DeviceFileError& e) {
        cliout::Error(e.Text());  // the system's reason, with the file name
        return kExitFailure;
    }
    try {
        LoadDeviceFileBytes(device, bytes, input);
    } catch (const DeviceFileError& e) {
        // Whatever is wrong inside the file, it is no device file this program can print.
        const DeviceFileError invalid = DeviceFileError::InvalidFile(input);
        // A plain invalid-file error with no detail prints the invalid-file text alone. Any other
        // error is printed as the invalid-file text followed by its detail.
        cliout::Error(e.IsInvalidFile() && e.Detail().isEmpty()
                          ? invalid.Text()
                          : invalid.Text() + QStringLiteral(": ") + e.Detail());
        return kExitFailure;
    }
    const Report report = DeviceReportOf(
        device, DeviceReportOptions{.allFlats = parsed.IsSet(QStringLiteral("all-flats"))});
    QString error;
    // When WriteReportPdf fails, its error text is printed and the command exits with failure.
    if (!WriteReportPdf(report, output, &error)) {
        cliout::Error(error);
        return kExitFailure;
    }
    // The page count comes from a second writer laid out by ApplyReportPageLayout. That writer
    // only measures and paints nothing into the memory buffer.
    QBuffer sink;  // only measured on, never painted
    QPdfWriter measure(&sink);
    ApplyReportPageLayout(measure);
    cliout::Line(QStringLiteral("%1: %2 pages").arg(output).arg(ReportPageCount(report, measure)));
    return kExitOk;
}
