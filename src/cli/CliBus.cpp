/*
 * Sets up and holds the bus connection for one run. Connect reads the settings file to set the bus
 * code page and chooses the device path by priority. It then starts the communication thread and
 * polls until a linked station reports the expected model or the wait runs out; on a timeout it
 * explains which stage fell short. Runner and TakeLogLines work on the thread that Connect
 * created, and the destructor stops that thread before the simulated station.
 */
#include "CliBus.h"

#include <chrono>
#include <thread>

#include "BusCodePage.h"
#include "ComPortMap.h"
#include "CommThread.h"
#include "Settings.h"
#include "SimulatedDoorStation.h"

namespace {
// The poll interval; a 5000 ms wait makes at most about 250 checks.
constexpr int kLinkPollMs = 20;
}

CliBus::CliBus() = default;

CliBus::~CliBus() {
    // The thread is stopped first, before the simulated station its device path may point to.
    if (m_thread)
        m_thread->Stop();
    if (m_sim)
        m_sim->Stop();
}

bool CliBus::Connect(const CliPortChoice& choice, QString* error, int waitMs) {
    // The window's settings: the bus code page and, when no port is named, the port.
    Settings settings;
    // The settings are read even when a port is named, because the code page always comes from
    // them.
    settings.ReadSettingsFile();
    // When no code page is set, it is derived from the settings' language.
    SetBusCodePage(settings.CodePage().isEmpty() ? BusCodePageForLanguage(settings.Language())
                                                 : settings.CodePage());

    // The device path is chosen in this order: simulation, --port, --com, the settings' device,
    // and then the settings' port number. ParseBusArgs lets only one of the first three through.
    if (choice.simulate) {
        m_sim = std::make_unique<SimulatedDoorStation>();
        QString simError;
        if (!m_sim->Start(&simError)) {
            *error = QStringLiteral("cannot start the simulated door station: ") + simError;
            return false;
        }
        m_devicePath = m_sim->DevicePath();
    } else if (!choice.path.isEmpty()) {
        m_devicePath = choice.path;
    } else if (choice.comPort > 0) {
        m_devicePath = ComPortDevicePath(choice.comPort);
    } else if (!settings.Device().isEmpty()) {
        m_devicePath = settings.Device();
    } else {
        m_devicePath = ComPortDevicePath(settings.PortNum());
    }

    m_thread = std::make_unique<TRS485CommThread>();
    m_thread->SetDevicePath(m_devicePath);
    m_thread->Start();

    // steady_clock keeps the deadline immune to wall-clock changes. With waitMs at 0 the loop
    // never runs and the code goes straight to the diagnosis.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // Success needs both a linked device and a model that starts with the expected prefix.
        if (m_thread->DeviceLinked() && m_thread->DeviceType().startsWith(QLatin1String("KV450")))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kLinkPollMs));
    }
    // The failure is explained from the earliest missing stage: port not open, no answer, no model
    // reported, then the wrong model.
    if (!m_thread->Connected()) {
        const QString why = m_thread->PortError();
        *error = why.isEmpty() ? QStringLiteral("cannot open %1").arg(m_devicePath) : why;
    } else if (!m_thread->DeviceLinked()) {
        *error = QStringLiteral("no door station answered on %1").arg(m_devicePath);
    } else if (m_thread->DeviceType().isEmpty()) {
        *error =
            QStringLiteral("the door station on %1 did not report its model").arg(m_devicePath);
    } else {
        *error = QStringLiteral("the door station on %1 is a %2, not a KV450")
                     .arg(m_devicePath, m_thread->DeviceType());
    }
    // The thread is left running on failure; the destructor stops it.
    return false;
}

CommandRunner CliBus::Runner() const {
    // Dereferences m_thread, so Connect must have created the thread first.
    return ThreadCommandRunner(*m_thread);
}

QStringList CliBus::TakeLogLines() {
    // Returns an empty list when no thread was ever created.
    return m_thread ? m_thread->TakeLogLines() : QStringList();
}
