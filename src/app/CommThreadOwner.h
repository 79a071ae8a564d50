#pragma once
// Ownership of the one communication thread and the link state the pages use:
// StartCommThread, StopCommThread, CommThread and DeviceLinked.

#include "CommThread.h"

#include <QString>
#include <memory>

class CommThreadOwner {
public:
    CommThreadOwner() = default;
    ~CommThreadOwner();
    CommThreadOwner(const CommThreadOwner&) = delete;
    CommThreadOwner& operator=(const CommThreadOwner&) = delete;

    // Used by the next StartCommThread. A non-empty device path is opened
    // instead of the COM port's device.
    void SetPortSettings(int comPort, int baud, const QString& devicePath);
    // Called on the communication thread, once per new link.
    void SetNewDeviceCallback(TRS485CommThread::NewDeviceCallback callback);

    // Creates and starts the thread when there is none.
    void StartCommThread();
    // Asks the thread to end and destroys it once it has (the port is closed
    // by then). Afterwards there is no thread.
    void StopCommThread();

    TRS485CommThread* CommThread() const { return m_thread.get(); }
    // The thread exists, reports a link, and the model begins with "KV450".
    bool DeviceLinked() const;

    static bool IsValidModel(const QString& model);

private:
    std::unique_ptr<TRS485CommThread> m_thread;
    int m_comPort = 1;
    int m_baud = 9615;
    QString m_devicePath;
    TRS485CommThread::NewDeviceCallback m_callback;
};
