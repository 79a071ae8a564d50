// kv450ctl info: identification, voltages, parameters and access summary of the door station.

#include "BusCommand.h"
#include "BusCommands.h"
#include "Device.h"
#include "DeviceInfoOps.h"
#include "SupplyVoltage.h"

namespace {

QString VoltageText(double volts) {
    return volts > 0 ? QString::asprintf("%.2f", RoundVoltsToHundredths(volts))
                     : QStringLiteral("Unknown");
}

void PrintDeviceInfo(const TDevice_KV450& d) {
    const auto line = [](const char* label, const QString& value) {
        PrintOut(QLatin1String(label) + QStringLiteral(": ") + value);
    };
    const auto number = [](qint64 value) { return QString::number(value); };
    line("Model", d.Model());
    line("Hardware Version", d.HDVersion());
    line("Software Version", d.SoftVersion());
    line("Serial No.", d.Serial());
    line("Work Voltage", VoltageText(d.WorkVoltage()));
    line("Standby Voltage", VoltageText(d.StandbyVoltage()));
    line("Monitor Timing", number(d.MonTime()));
    line("Camera Switch Timing", number(d.CamSwitchTime()));
    line("Wait Timing", number(d.WaitTime()));
    line("Talk Timing", number(d.TalkTime()));
    line("Unlock Timing", number(d.UnLockTime()));
    line("Mon Speak", number(d.MonSpeak()));
    line("Mon Unlock", number(d.MonUnLock()));
    line("Unlock Relay", number(d.UnLockRelay()));
    line("Ring Numbers", number(d.RingNum()));
    line("Access Control",
         d.HaveAccess() ? QStringLiteral("Support") : QStringLiteral("Not Support"));
    line("Access Card Number", d.HaveAccess() ? number(d.CardCount()) : QStringLiteral("0"));
    line("Master Card (for Add)", d.MCard_Add());
    line("Master Card (for Delete)", d.MCard_Del());
}

}  // namespace

QString InfoCommandHelp() {
    return QStringLiteral(
               "Usage: kv450ctl [--port PATH | --com N | --simulate] info [--log]\n"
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
    if (const auto done = ParseBusCommand(args, command, InfoCommandHelp, &parsed))
        return *done;
    if (!parsed.rest.isEmpty())
        return UsageError(command,
                          QStringLiteral("unexpected argument \"%1\"").arg(parsed.rest.first()));

    return RunOnBus(parsed, [](const CommandRunner& run) {
        TDevice_KV450 device;
        ReadDevicePropertyAndAccess(run, device);
        PrintDeviceInfo(device);
        return 0;
    });
}
