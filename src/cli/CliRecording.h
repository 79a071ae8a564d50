#pragma once
// The history of kv450ctl's bus commands: each run of upload, download, cards, check and
// diagnose is recorded in the archive (ArchiveRecorder) of --archive LOCATION, else of
// $KV450_ARCHIVE, else the default archive; --no-archive records nothing. Recording never
// changes a command's outcome: what goes wrong in it is one warning on standard error.

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "archive/ArchiveLocation.h"
#include "cli/CliArgs.h"
#include "ops/CommandRunner.h"
#include "ops/OperationEntries.h"
#include "ops/OperationRecorder.h"

class BusLink;

// The archive a command line names: --archive, else KV450_ARCHIVE, else the default. Nothing
// with the reason in *error when KV450_ARCHIVE cannot be read.
std::optional<ArchiveLocation> CliArchiveLocation(const BusArgs& parsed, QString* error);

// The recorder of a run: the archive's, or a NullRecorder with --no-archive.
std::unique_ptr<OperationRecorder> MakeCliRecorder(const BusArgs& parsed);

// As RunOnLink, and records the run afterwards (unless --no-archive). A station the entry does
// not know yet is asked for its serial number and model (one 0x31 exchange) after the run,
// unless the link was lost.
int RunOnLinkRecorded(const BusArgs& parsed, const RecordedRun& recorded,
                      const std::function<int(BusLink&)>& body);
// The same for a body that needs only the exchange (RunOnBus).
int RunOnBusRecorded(const BusArgs& parsed, const RecordedRun& recorded,
                     const std::function<int(const CommandRunner&)>& body);
