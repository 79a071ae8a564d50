#include "FleetReport.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<FleetOperation, const char*>, 4> kOperationWords{{
    {FleetOperation::Status, "status"},
    {FleetOperation::Backup, "backup"},
    {FleetOperation::Check, "check"},
    {FleetOperation::Drift, "drift"},
}};

}  // namespace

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

QString FleetOperationWord(FleetOperation operation) {
    for (const auto& [known, word] : kOperationWords) {
        if (known == operation)
            return QLatin1String(word);
    }
    return {};
}

std::optional<FleetOperation> ParseFleetOperationWord(const QString& word) {
    for (const auto& [known, text] : kOperationWords) {
        if (word == QLatin1String(text))
            return known;
    }
    return std::nullopt;
}

QString StationOutcomeWord(StationOutcome outcome) {
    switch (outcome) {
    case StationOutcome::Succeeded:
        return QStringLiteral("succeeded");
    case StationOutcome::Failed:
        return QStringLiteral("failed");
    case StationOutcome::Differs:
        return QStringLiteral("differs");
    case StationOutcome::NotArchived:
        return QStringLiteral("not-archived");
    case StationOutcome::Cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}

QString ArchivedStateWord(ArchivedState state) {
    switch (state) {
    case ArchivedState::Unknown:
        return QStringLiteral("unknown");
    case ArchivedState::Same:
        return QStringLiteral("same");
    case ArchivedState::Differs:
        return QStringLiteral("differs");
    case ArchivedState::NotArchived:
        return QStringLiteral("not-archived");
    }
    return {};
}
