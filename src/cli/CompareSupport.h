#pragma once
// What the comparing commands of kv450ctl share (diff, apply, cards diff, cards sync): the
// files read before the station is asked for anything, the question before a write, and the
// JSON document.

#include <QJsonObject>
#include <QString>

#include <optional>

#include "device/CardCompare.h"
#include "device/DeviceRecord.h"
#include "device/RecordCompare.h"

// A device file read into `device`. Nothing when it was read; otherwise the exit code (1) after
// the reason was printed (no such file, not a device file).
std::optional<int> ReadDeviceFileArg(const QString& fileName, DeviceRecord& device);
// The same for a card file, with its master cards.
std::optional<int> ReadCardFileArg(const QString& fileName, CardHolding& cards);

// Whether standard input is a terminal: a question can be asked there.
bool StdInIsTerminal();

// Before a write: with --yes it goes on; on a terminal it asks `question` with the default No;
// off a terminal it goes on unless `mustConfirm`, which then is a usage error naming `why`.
// Nothing when the write goes on; otherwise the exit code (1 when the answer was no, 2 for the
// usage error).
std::optional<int> ConfirmWrite(const QString& command, const QString& question, bool yes,
                                bool mustConfirm, const QString& why);

// The document on standard output, indented.
void PrintJsonObject(const QJsonObject& object);

// The lines of kv450ctl diff: "PART<TAB>KEY<TAB>STATION<TAB>FILE", one per difference.
QStringList RecordDifferenceLines(const RecordDifferences& differences);
// The lines of kv450ctl cards diff: "+<TAB>CARD<TAB>USER" (only in the list), "-<TAB>CARD<TAB>USER"
// (only on the station), "~<TAB>CARD<TAB>STATION_USER<TAB>LIST_USER", then "master-add" and
// "master-del" with both cards when they differ.
QStringList CardComparisonLines(const CardComparison& comparison);
