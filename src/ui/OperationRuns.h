#pragma once
// How the window's station commands are recorded in the history: one helper per kind of
// operation, each giving the StationCommand::record of its command. The helpers capture the
// command's locals by reference (the record, the list read, the rows checked): what they
// describe is read when the operation has ended.

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "ops/CardOps.h"
#include "ops/DiagnosticOps.h"
#include "ops/OperationEntries.h"

class DeviceRecord;

// An upload or a download: the record as the snapshot (the station's identity with it), and
// `summary` when it succeeded.
RecordedRun DeviceRun(OperationKind kind, const DeviceRecord& device, const QString& summary);

// A card list read from the station (read, backup, the list before an add or an import): the
// list as the snapshot when it was read, "N cards read" ("N cards saved to a card file" for a
// backup) when it succeeded.
RecordedRun CardListRun(OperationKind kind, const std::optional<DeviceCards>& read);

// A change of the station's cards (restore, download, add, delete, clear, master cards):
// `summary` of a success asked when it has ended; `handledFailure` the failure a command showed
// in its own box (a card batch that stopped part-way); `written`, when given, the list sent
// (restore, download of a card list) as the snapshot of a success.
RecordedRun CardChangeRun(OperationKind kind, std::function<QString()> summary,
                          const std::exception_ptr* handledFailure = nullptr,
                          const CardList* written = nullptr);

// Apply and card Synchronise use DeviceRun and CardChangeRun, with the failure of a write the
// station did not keep as their handledFailure.

// An online check or diagnose: every row reached as the readings, also when it stopped early.
RecordedRun MonitorCheckRun(MonitorCheckKind kind, const std::vector<MonitorCheckRow>& rows,
                            int start, int end);
