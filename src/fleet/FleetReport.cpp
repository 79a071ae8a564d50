/*
 * Maps the fleet enums to the fixed words kv450ctl prints and parses, through one constexpr table
 * each, so printing and parsing use the same pairs. It also condenses a list of station rows into
 * counts and one translated summary line.
 */
#include "fleet/FleetReport.h"

#include "ops/WordTable.h"

namespace {

constexpr WordTable<FleetOperation, 4> kOperationWords{{
    {FleetOperation::Status, "status"},
    {FleetOperation::Backup, "backup"},
    {FleetOperation::Check, "check"},
    {FleetOperation::Drift, "drift"},
}};

constexpr WordTable<StationOutcome, 5> kOutcomeWords{{
    {StationOutcome::Succeeded, "succeeded"},
    {StationOutcome::Failed, "failed"},
    {StationOutcome::Differs, "differs"},
    {StationOutcome::NotArchived, "not-archived"},
    {StationOutcome::Cancelled, "cancelled"},
}};

constexpr WordTable<ArchivedState, 4> kArchivedWords{{
    {ArchivedState::Unknown, "unknown"},
    {ArchivedState::Same, "same"},
    {ArchivedState::Differs, "differs"},
    {ArchivedState::NotArchived, "not-archived"},
}};

}  // namespace

// Each row lands in exactly one counter, because the switch covers each of the five outcomes, so
// the counters add up to stations.
FleetSummary SummarizeRows(const std::vector<StationRow>& rows) {
    FleetSummary summary;
    summary.stations = int(rows.size());
    for (const StationRow& row : rows) {
        switch (row.outcome) {
            case StationOutcome::Succeeded:
                ++summary.succeeded;
                break;
            case StationOutcome::Failed:
                ++summary.failed;
                break;
            case StationOutcome::Differs:
                ++summary.differs;
                break;
            case StationOutcome::NotArchived:
                ++summary.notArchived;
                break;
            case StationOutcome::Cancelled:
                ++summary.cancelled;
                break;
        }
    }
    return summary;
}

// Each part is a language text filled with its number. Succeeded and failed are always listed; the
// other counts appear only when above zero. The stations text is formatted with its count first
// and then takes the joined parts as its argument. For example, 3 stations with 2 succeeded, 0
// failed and 1 differing give the stations text for 3 followed by the three counted parts.
QString FleetSummaryLine(const FleetSummary& s, LangSource texts) {
    const auto count = [texts](const char* key, int n) { return FormatLangNumber(texts(key), n); };
    QStringList parts{count("APP_FleetCountSucceeded", s.succeeded),
                      count("APP_FleetCountFailed", s.failed)};
    if (s.differs > 0)
        parts << count("APP_FleetCountDiffer", s.differs);
    if (s.notArchived > 0)
        parts << count("APP_FleetCountNotArchived", s.notArchived);
    if (s.cancelled > 0)
        parts << count("APP_FleetCountCancelled", s.cancelled);
    return FormatLangText(count("APP_FleetStationsLine", s.stations),
                          parts.join(QStringLiteral(", ")));
}

QString FleetOperationWord(FleetOperation operation) {
    return WordOf(kOperationWords, operation);
}

std::optional<FleetOperation> ParseFleetOperationWord(const QString& word) {
    return ValueOf(kOperationWords, word);
}

QString StationOutcomeWord(StationOutcome outcome) {
    return WordOf(kOutcomeWords, outcome);
}

QString ArchivedStateWord(ArchivedState state) {
    return WordOf(kArchivedWords, state);
}
