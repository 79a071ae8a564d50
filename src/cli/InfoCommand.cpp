// kv450ctl info: identification, voltages, parameters and access summary of the door station.

#include "cli/BusCommand.h"
#include "cli/BusCommands.h"
#include "cli/CliJson.h"
#include "cli/CliTexts.h"
#include "device/DeviceRecord.h"
#include "device/ParamTable.h"
#include "lang/LanguageTexts.h"
#include "link/SupplyVoltage.h"
#include "ops/DeviceInfoOps.h"

namespace {

QString VoltageText(double volts) {
    return volts > 0 ? QString::asprintf("%.2f", RoundVoltsToHundredths(volts))
                     : Lang("APP_Unknown");
}

// The printed fields in their order, with the captions of the Information page and of the
// parameter table: label and text.
QList<std::pair<QString, QString>> InfoFields(const DeviceRecord& d) {
    // The identification fields come first, with the same captions the window uses, so the text
    // output reads like the Information page.
    QList<std::pair<QString, QString>> fields = {
        {CaptionText("Label_PModel"), d.Model()},
        {CaptionText("Label_PHardVersion"), d.HDVersion()},
        {CaptionText("Label_PSoftVersion"), d.SoftVersion()},
        {CaptionText("Label_PSerialNo"), d.Serial()},
        {CaptionText("Label_PWorkVoltage"), VoltageText(d.WorkVoltage())},
        {CaptionText("Label_PStandByVoltage"), VoltageText(d.StandbyVoltage())},
    };
    // One field per entry of ParamTable, in table order, each value rendered by ParamValueText as
    // the Parameter page shows it.
    for (const ParamSpec& param : ParamTable())
        fields.append({CaptionText(param.captionKey), ParamValueText(param, ParamValue(d, param))});
    // A station without access control shows "Not supported" and a card count of 0, whatever
    // CardCount holds.
    fields.append({CaptionText("Label_PAccessControl"),
                   Lang(d.HaveAccess() ? "APP_Support" : "APP_NotSupport")});
    fields.append({CaptionText("Label_PAccessCardNumber"),
                   QString::number(d.HaveAccess() ? d.CardCount() : 0)});
    // The master card values are printed as the record holds them.
    fields.append({CaptionText("Label_MasterCard_Add"), d.MasterCardAdd()});
    fields.append({CaptionText("Label_MasterCard_Delete"), d.MasterCardDelete()});
    return fields;
}

void PrintDeviceInfo(const DeviceRecord& d) {
    // One "Label: value" line per field, in the order InfoFields builds them.
    for (const auto& [label, value] : InfoFields(d))
        PrintOut(label + QStringLiteral(": ") + value);
}

// The same data as one JSON document, with numbers as numbers and states as words.
void PrintDeviceInfoJson(const DeviceRecord& d) {
    // The keys and words here are fixed English, never translated. The card count is 0 without
    // access control, as in the text output.
    PrintJson({
        {"model", d.Model()},
        {"hardwareVersion", d.HDVersion()},
        {"softwareVersion", d.SoftVersion()},
        {"serialNo", d.Serial()},
        {"workVoltage", VoltageJson(d.WorkVoltage())},
        {"standbyVoltage", VoltageJson(d.StandbyVoltage())},
        {"parameters", ParamsJson(d)},
        {"accessControl", d.HaveAccess() ? "supported" : "unsupported"},
        {"cardCount", d.HaveAccess() ? d.CardCount() : 0},
        {"masterCardAdd", d.MasterCardAdd()},
        {"masterCardDelete", d.MasterCardDelete()},
    });
}

}  // namespace

// The usage text, with the shared port options inserted from PortOptionsHelp between its two
// parts.
QString InfoCommandHelp() {
    return QStringLiteral(
               "Usage: kv450ctl [--port PATH | --com N | --simulate] info [--json] [--log]\n"
               "\n"
               "Waits up to 5 s for a linked KV450 door station, reads its information and\n"
               "parameters (command 0x31) and its access-control summary (0xC0), and prints one\n"
               "\"Label: value\" line each with the captions and texts of the window (English,\n"
               "or the language of --language): Model, Hardware Version, Software Version,\n"
               "Serial No., Working Voltage, Standby Voltage (volts with two decimals, or\n"
               "Unknown), the nine parameters as the Parameter page shows them (Monitor Timing:\n"
               "30 s ... Speak in Monitoring: Enabled ...), Access Control (Supported or Not\n"
               "supported), Access Card Count, Master Card (for Add), Master Card (for Delete).\n"
               "\n"
               "  --json   the same data as one JSON document, never translated: model,\n"
               "           hardwareVersion, softwareVersion, serialNo, workVoltage and\n"
               "           standbyVoltage (volts, or null), parameters (monTime ... ringNum:\n"
               "           seconds, or words such as \"enabled\"), accessControl (\"supported\"\n"
               "           or \"unsupported\"), cardCount, masterCardAdd, masterCardDelete\n"
               "\n") +
           PortOptionsHelp() +
           QStringLiteral(
               "\n"
               "Exit codes: 0 success, 1 the door station did not answer or refused, 2 usage "
               "error.\n");
}

int RunInfoCommand(const QStringList& args) {
    const QString command = QStringLiteral("info");
    BusArgs parsed;
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("one JSON document"));
    // Help and usage errors end the run here with their own exit code.
    if (const auto done = ParseBusCommand(args, command, InfoCommandHelp, &parsed, {jsonOption}, 0))
        return *done;
    const bool json = parsed.IsSet(QStringLiteral("json"));

    // RunOnBus opens the link and passes the lambda a CommandRunner; the lambda's 0 is the success
    // code.
    return RunOnBus(parsed, [json](const CommandRunner& run) {
        DeviceRecord device;
        // Fills the record from the station before anything is printed, so output appears only
        // after the reads have returned.
        ReadDevicePropertyAndAccess(run, device);
        if (json)
            PrintDeviceInfoJson(device);
        else
            PrintDeviceInfo(device);
        return 0;
    });
}
