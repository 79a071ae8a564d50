#include "ReportCommand.h"

#include "CliCommand.h"
#include "CliOutput.h"
#include "Device.h"
#include "DeviceFile.h"
#include "DeviceFileError.h"
#include "DeviceReportSources.h"
#include "FileIo.h"
#include "ReportRenderer.h"

#include <QBuffer>
#include <QPdfWriter>

namespace {

const QString kCommand = QStringLiteral("report");
QtMessageHandler g_previousHandler = nullptr;

int Usage(const QString& message) {
    cliout::Error(message + QStringLiteral(" (see kv450ctl report --help)"));
    return kExitUsage;
}

// The offscreen platform's notice about the runtime folder says nothing about the report.
void DropPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

}  // namespace

void QuietPaintingNotices() {
    g_previousHandler = qInstallMessageHandler(DropPlatformNotices);
}

bool CliCommandPaints(const QStringList& args) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (IsGlobalValueOption(args.at(i)))
            ++i;
        else if (!IsGlobalFlag(args.at(i)))
            return args.at(i) == kCommand;
    }
    return false;
}

QString ReportCommandHelp() {
    return QStringLiteral(
        "Usage: kv450ctl report FILE.ddx -o FILE.pdf\n"
        "\n"
        "Writes the device configuration report of a device file as a PDF: page one with the\n"
        "device, information and parameter sections, page two with the table of the 32 user\n"
        "codes (room number, name, monitor DIP switches, call button). No door station and no\n"
        "display are needed. An existing PDF is replaced only when the new one is complete.\n"
        "\n"
        "Options:\n"
        "  -o, --output FILE.pdf   the PDF to write (required)\n"
        "\n"
        "Exit codes: 0 written, 1 the device file is missing or invalid or the PDF cannot be\n"
        "written (nothing is written then), 2 usage error.\n");
}

int RunReportCommand(const QStringList& args) {
    bool help = false;
    const QStringList rest = CommandArguments(args, kCommand, &help);
    if (help) {
        cliout::Text(ReportCommandHelp());
        return kExitOk;
    }
    QString input;
    QString output;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QString& arg = rest.at(i);
        if (arg == QLatin1String("-o") || arg == QLatin1String("--output")) {
            if (i + 1 >= rest.size() || rest.at(i + 1).isEmpty())
                return Usage(QStringLiteral("report: %1 needs a file name").arg(arg));
            if (!output.isEmpty())
                return Usage(QStringLiteral("report: more than one output file"));
            output = rest.at(++i);
        } else if (arg.startsWith(QLatin1String("--output="))) {
            output = arg.mid(int(qstrlen("--output=")));
        } else if (arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-")) {
            return Usage(QStringLiteral("report: unknown option '%1'").arg(arg));
        } else if (input.isEmpty()) {
            input = arg;
        } else {
            return Usage(QStringLiteral("report: more than one device file"));
        }
    }
    if (input.isEmpty())
        return Usage(QStringLiteral("report needs a device FILE"));
    if (output.isEmpty())
        return Usage(QStringLiteral("report needs the PDF file: -o FILE.pdf"));

    TDevice_KV450 device;
    QByteArray bytes;
    try {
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
        cliout::Error(e.IsInvalidFile() && e.Detail().isEmpty()
                          ? invalid.Text()
                          : invalid.Text() + QStringLiteral(": ") + e.Detail());
        return kExitFailure;
    }
    const Report report = DeviceReportOf(device);
    QString error;
    if (!WriteReportPdf(report, output, &error)) {
        cliout::Error(error);
        return kExitFailure;
    }
    QBuffer sink;  // only measured on, never painted
    QPdfWriter measure(&sink);
    ApplyReportPageLayout(measure);
    cliout::Line(QStringLiteral("%1: %2 pages").arg(output).arg(ReportPageCount(report, measure)));
    return kExitOk;
}
