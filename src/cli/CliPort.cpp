#include "cli/CliPort.h"

#include "lang/Settings.h"
#include "link/PortFactory.h"
#include "ops/BusLink.h"

bool OpenCliLink(BusLink& link, const CliPortChoice& choice, QString* error, int waitMs) {
    // The window's settings: when no port is named, the port (the bus code page was taken from
    // them when the run started, StartCliTexts).
    Settings settings;
    settings.ReadSettingsFile();

    if (choice.simulate) {
        link.SetPort(1, 9615, QString());
        QString simError;
        if (!link.StartSimulation(&simError, false)) {
            *error = QStringLiteral("cannot start the simulated door station: ") + simError;
            return false;
        }
    } else if (!choice.path.isEmpty()) {
        link.SetPort(1, 9615, choice.path);
    } else if (choice.comPort > 0) {
        link.SetPort(choice.comPort, 9615, QString());
    } else {
        link.SetPort(settings.PortNum(), 9615, settings.Device());
    }
    link.Start();
    // A device that cannot be opened ends the run at once with its reason. A network port
    // tells its progress in the same text while it connects, and ends within its own
    // deadlines.
    const bool serial = PortKindOf(link.DevicePath()) != PortKind::Network;
    return link.WaitForLink(std::chrono::milliseconds(waitMs), error, false, serial);
}
