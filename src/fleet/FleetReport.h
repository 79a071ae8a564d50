#pragma once
// What an operation across the fleet reports: one row per station, and the count of each
// outcome. The words (FleetOperationWord, StationOutcomeWord) are what kv450ctl prints and
// writes into its JSON: never change one. A row's summary and the summary line are texts of
// the language (the window and kv450ctl's lines show them in the language in force; the JSON
// and the history keep the English).

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "device/RecordCompare.h"
#include "lang/BilingualText.h"

// The operations across the list.
enum class FleetOperation {
    Status,  // "status": reachable, identity, card count, changed since the last upload
    Backup,  // "backup": the record and the card list read into the archive (and files)
    Check,   // "check": online check and diagnose of user codes 1-32 into the archive
    Drift,   // "drift": the record compared with the last upload archived
};

// How one station ended.
enum class StationOutcome {
    Succeeded,    // "succeeded"
    Failed,       // "failed": unreachable, another serial, an operation that failed
    Differs,      // "differs": drift found differences from the last upload archived
    NotArchived,  // "not-archived": drift found no upload of this station in the archive
    Cancelled,    // "cancelled": stopped by Cancel, or never started because of it
};

// Whether the station holds what its last archived upload holds (status and drift).
enum class ArchivedState {
    Unknown,      // not compared (other operations, or the station was not read)
    Same,         // "same"
    Differs,      // "differs"
    NotArchived,  // "not-archived": no upload of this serial in the archive
};

struct StationRow {
    QString name;  // the sites file's
    QString port;
    StationOutcome outcome = StationOutcome::Failed;
    // One line: what was done ("record read; 12 cards read"), or the reason of the failure.
    BilingualText summary;
    // What the station reported (empty when it was not reached).
    QString model;
    QString serial;
    QString softwareVersion;
    std::optional<int> cardCount;
    // status and drift: the comparison with the last upload archived.
    ArchivedState archived = ArchivedState::Unknown;
    qint64 baselineEntryId = 0;  // the archive entry compared with (0: none)
    RecordDifferences differences;
    // backup with an output folder: the files written.
    QStringList filesWritten;
};

struct FleetSummary {
    int stations = 0;
    int succeeded = 0;
    int failed = 0;
    int differs = 0;
    int notArchived = 0;
    int cancelled = 0;
};

FleetSummary SummarizeRows(const std::vector<StationRow>& rows);
// The summary in one line, the counts that are not zero beside succeeded and failed:
// "3 stations: 1 succeeded, 1 failed, 1 cancelled"; `texts` is where the words come from.
QString FleetSummaryLine(const FleetSummary& summary, LangSource texts = Lang);

QString FleetOperationWord(FleetOperation operation);
std::optional<FleetOperation> ParseFleetOperationWord(const QString& word);
QString StationOutcomeWord(StationOutcome outcome);
// "unknown", "same", "differs", "not-archived".
QString ArchivedStateWord(ArchivedState state);
