#pragma once
// The ports the window offers in its settings: what a COM number stands for and which serial
// devices there are (the COM dialog, the status bar).

#include <QString>
#include <QStringList>

// The serial device COMn stands for ("/dev/ttyUSB3" for COM4); empty below COM1.
QString ComPortDevice(int comPort);
// The serial devices present: the stable /dev/serial/by-id names (maker and serial number in
// them) first, then the plain devices, each sorted by name.
QStringList SerialDeviceChoices();
// True when the path names an existing serial device.
bool SerialDevicePresent(const QString& path);
