// kv450ctl info: identification, voltages, parameters and access summary of the door station.

#include "BusCommand.h"
#include "BusCommands.h"
#include "CliOutput.h"
#include "DeviceRecord.h"
#include "DeviceInfoOps.h"
#include "LanguageTexts.h"
#include "ParamTable.h"
#include "SupplyVoltage.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString VoltageText(double volts) {
    return volts > 0 ? QString::asprintf("%.2f", RoundVoltsToHundredths(volts))
                     : QStringLiteral("Unknown");
}

// The printed fields in their order: label and text. The parameters carry the captions of the
// parameter table.
QList<std::pair<QString, QString>> InfoFields(const DeviceRecord& d) {
    QList<std::pair<QString, QString>> fields = {
        {QStringLiteral("Model"), d.Model()},
        {QStringLiteral("Hardware Version"), d.HDVersion()},
        {QStringLiteral("Software Version"), d.SoftVersion()},
        {QStringLiteral("Serial No."), d.Serial()},
        {QStringLiteral("Work Voltage"), VoltageText(d.WorkVoltage())},
        {QStringLiteral("Standby Voltage"), VoltageText(d.StandbyVoltage())},
    };
    for (const ParamSpec& param : ParamTable())
        fields.append({Lang(param.captionKey), QString::number(ParamValue(d, param))});
    fields.append({QStringLiteral("Access Control"),
                   d.HaveAccess() ? QStringLiteral("Support") : QStringLiteral("Not Support")});
    fields.append({QStringLiteral("Access Card Number"),
                   d.HaveAccess() ? QString::number(d.CardCount()) : QStringLiteral("0")});
    fields.append({QStringLiteral("Master Card (for Add)"), d.MasterCardAdd()});
    fields.append({QStringLiteral("Master Card (for Delete)"), d.MasterCardDelete()});
    return fields;
}

void PrintDeviceInfo(const DeviceRecord& d) {
    for (const auto& [label, value] : InfoFields(d))
        PrintOut(label + QStringLiteral(": ") + value);
}

QJsonValue VoltageJson(double volts) {
    return volts > 0 ? QJsonValue(RoundVoltsToHundredths(volts)) : QJsonValue(QJsonValue::Null);
}

// The same data as one JSON document, with numbers as numbers.
void PrintDeviceInfoJson(const DeviceRecord& d) {
    QJsonObject params;
    for (const ParamSpec& param : ParamTable())
        params.insert(QString::fromLatin1(param.editorName).section(QLatin1Char('_'), 1),
                      ParamValue(d, param));
    const QJsonObject doc{
        {"model", d.Model()},
        {"hardwareVersion", d.HDVersion()},
        {"softwareVersion", d.SoftVersion()},
        {"serialNo", d.Serial()},
        {"workVoltage", VoltageJson(d.WorkVoltage())},
        {"standbyVoltage", VoltageJson(d.StandbyVoltage())},
        {"parameters", params},
        {"accessControl", d.HaveAccess()},
        {"cardCount", d.HaveAccess() ? d.CardCount() : 0},
        {"masterCardAdd", d.MasterCardAdd()},
        {"masterCardDelete", d.MasterCardDelete()},
    };
    cliout::Text(QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Indented)));
}

}  // namespace

QString InfoCommandHelp() {
    return QStringLiteral(
               "Usage: kv450ctl [--port PATH | --com N | --simulate] info [--json] [--log]\n"
               "\n"
               "Waits up to 5 s for a linked KV450 door station, reads its information and\n"
               "parameters (command 0x31) and its access-control summary (0xC0), and prints one\n"
               "\"Label: value\" line each: Model, Hardware Version, Software Version, Serial "
               "No.,\n"
               "Work Voltage, Standby Voltage (volts with two decimals, or Unknown), Monitor\n"
               "Timing, Camera Switch Timing, Wait Timing, Talk Timing, Unlock Timing, Mon Speak,\n"
               "Mon Unlock, Unlock Relay, Ring Numbers (the numbers the station stores), Access\n"
               "Control (Support or Not Support), Access Card Number, Master Card (for Add),\n"
               "Master Card (for Delete).\n"
               "\n"
               "  --json   the same data as one JSON document (voltages in volts or null,\n"
               "           the parameters by name)\n"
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
    if (const auto done = ParseBusCommand(args, command, InfoCommandHelp, &parsed, {jsonOption}, 0))
        return *done;
    const bool json = parsed.IsSet(QStringLiteral("json"));

    return RunOnBus(parsed, [json](const CommandRunner& run) {
        DeviceRecord device;
        ReadDevicePropertyAndAccess(run, device);
        if (json)
            PrintDeviceInfoJson(device);
        else
            PrintDeviceInfo(device);
        return 0;
    });
}
