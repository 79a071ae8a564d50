#pragma once
// The COM settings dialog: COM1 to COM12, each shown with the device it maps
// to and whether that device exists, plus an optional explicit device path
// that overrides the mapping.

#include "ui/BaseForms.h"

#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QSpinBox;

class ComSettingsDialog : public BaseBoxForm {
    Q_OBJECT
public:
    // The device a COM port number maps to ("/dev/ttyUSB3" for COM4).
    using PortMapper = std::function<QString(int comPort)>;

    ComSettingsDialog(QWidget* owner, int comPort, int baudRate, const QString& devicePath,
                     PortMapper mapper);
    static constexpr int kClientWidth = 320;
    static constexpr int kClientHeight = 150;

    void ApplyLanguage() override;
    void AfterCreate() override;

    // The result after OK: port number (index + 1, 0 when nothing was chosen),
    // baud rate, explicit device path (empty: use the mapping).
    int ComPort() const { return m_comPort; }
    int BaudRate() const { return m_baudRate; }
    QString DevicePath() const { return m_devicePath; }

    QLabel* m_comPortLabel = nullptr;
    QComboBox* m_comPortEdit = nullptr;
    QLabel* m_baudRateLabel = nullptr;
    QSpinBox* m_baudRateEdit = nullptr;
    QLabel* m_comDeviceLabel = nullptr;  // mapping of the chosen entry
    QLabel* m_devicePathLabel = nullptr;
    QComboBox* m_devicePathEdit = nullptr;

protected:
    void OnOk() override;

private:
    // Captions as wide as their texts, the fields right of them, the dialog as wide as needed.
    void PlaceFields();
    void ShowMapping();

    PortMapper m_mapper;
    int m_comPort;
    int m_baudRate;
    QString m_devicePath;
};
