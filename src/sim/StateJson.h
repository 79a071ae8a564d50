#pragma once
// The simulated door station's state as JSON, for kv450sim --state/--save and for tests.
// Texts are written as text (through the bus code page), card numbers as 8-digit texts
// ("" for none), the button map as hexadecimal. Keys that are missing keep the values of the
// state the reader starts from, so a file may describe only what it cares about.

#include "sim/DeviceState.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

QJsonObject StateToJson(const DeviceState& state);
// Reads `json` over `state`; false with a message on a value of the wrong kind or out of
// range (the state is then left unchanged).
bool StateFromJson(const QJsonObject& json, DeviceState& state, QString* error);

bool SaveStateFile(const DeviceState& state, const QString& path, QString* error);
// Reads the file over `state` (start from DeviceState::Defaults() or Blank()).
bool LoadStateFile(const QString& path, DeviceState& state, QString* error);
