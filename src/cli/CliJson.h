#pragma once
// The JSON of kv450ctl's --json: one key name per thing in every command, states and choices as
// English words, never translated (the manual page lists every command's keys).
//
//   masterCardAdd, masterCardDelete   the two master cards (info, cards list, cards masters)
//   cardCount                         the number of user cards (info, cards list)
//   userCode                          a user code as a number (cards list, check, diagnose)
//   workVoltage, standbyVoltage       volts, null when not measured (info, diagnose)

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class DeviceRecord;
struct ParamSpec;

// Prints the document, indented, on standard output.
void PrintJson(const QJsonObject& document);

// Volts rounded to hundredths; null when not measured (not above 0).
QJsonValue VoltageJson(double volts);

// The nine parameters by name (monTime ... ringNum): timings in seconds, choices as words
// ("enabled", "normallyOpen", "twice"); a value outside a choice's items as "unknown".
QJsonObject ParamsJson(const DeviceRecord& device);
// One parameter's value as ParamsJson gives it: a choice as its word, a timing as its number.
QJsonValue ParamValueJson(const ParamSpec& param, int value);

// {"masterCardAdd": ..., "masterCardDelete": ...}
QJsonObject MastersJson(const QString& add, const QString& del);
