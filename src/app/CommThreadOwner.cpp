/*
 * Keeps at most one communication thread, configured from the port settings and callback stored
 * beforehand. Settings changed while a thread runs take effect only at the next StartCommThread
 * after a StopCommThread.
 */
#include "CommThreadOwner.h"

CommThreadOwner::~CommThreadOwner() {
    StopCommThread();
}

void CommThreadOwner::SetPortSettings(int comPort, int baud, const QString& devicePath) {
    m_comPort = comPort;
    m_baud = baud;
    m_devicePath = devicePath;
}

void CommThreadOwner::SetNewDeviceCallback(TRS485CommThread::NewDeviceCallback callback) {
    m_callback = std::move(callback);
}

void CommThreadOwner::StartCommThread() {
    if (m_thread)
        return;
    auto thread = std::make_unique<TRS485CommThread>();
    thread->SetComPort(m_comPort);
    thread->SetBaud(m_baud);
    thread->SetDevicePath(m_devicePath);
    if (m_callback)
        thread->SetNewDeviceCallback(m_callback);
    thread->Start();
    // The thread is stored only once Start has been called, so CommThread() returns null until
    // then.
    m_thread = std::move(thread);
}

void CommThreadOwner::StopCommThread() {
    if (!m_thread)
        return;
    // Stop asks the thread to end and waits until its body has finished and
    // the port is closed.
    m_thread->Stop();
    m_thread.reset();
}

bool CommThreadOwner::DeviceLinked() const {
    return m_thread && m_thread->DeviceLinked() && IsValidModel(m_thread->DeviceType());
}

// Only the first five characters are compared: "KV450-X" passes, while "KV45" or an empty model do
// not.
bool CommThreadOwner::IsValidModel(const QString& model) {
    return model.left(5) == QLatin1String("KV450");
}
