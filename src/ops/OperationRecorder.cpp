#include "OperationRecorder.h"

#include <array>
#include <utility>

namespace {

template <typename T, size_t N>
QString WordOf(const std::array<std::pair<T, const char*>, N>& words, T value) {
    for (const auto& [known, word] : words) {
        if (known == value)
            return QLatin1String(word);
    }
    return {};
}

template <typename T, size_t N>
std::optional<T> ValueOf(const std::array<std::pair<T, const char*>, N>& words,
                         const QString& word) {
    for (const auto& [known, text] : words) {
        if (word == QLatin1String(text))
            return known;
    }
    return std::nullopt;
}

constexpr std::array<std::pair<OperationKind, const char*>, 15> kOperationWords{{
    {OperationKind::Upload, "upload"},
    {OperationKind::Download, "download"},
    {OperationKind::Apply, "apply"},
    {OperationKind::CardsRead, "cards-read"},
    {OperationKind::CardsBackup, "cards-backup"},
    {OperationKind::CardsRestore, "cards-restore"},
    {OperationKind::CardsSync, "cards-sync"},
    {OperationKind::CardsAdd, "cards-add"},
    {OperationKind::CardsDelete, "cards-delete"},
    {OperationKind::CardsClear, "cards-clear"},
    {OperationKind::CardsMasters, "cards-masters"},
    {OperationKind::OnlineCheck, "check"},
    {OperationKind::Diagnose, "diagnose"},
    {OperationKind::Status, "status"},
    {OperationKind::Drift, "drift"},
}};

constexpr std::array<std::pair<OperationResult, const char*>, 3> kResultWords{{
    {OperationResult::Succeeded, "succeeded"},
    {OperationResult::Failed, "failed"},
    {OperationResult::PartlyDone, "partly-done"},
}};

constexpr std::array<std::pair<SnapshotKind, const char*>, 3> kSnapshotWords{{
    {SnapshotKind::None, "none"},
    {SnapshotKind::DeviceFile, "device-file"},
    {SnapshotKind::CardFile, "card-file"},
}};

constexpr std::array<std::pair<MonitorState, const char*>, 3> kStateWords{{
    {MonitorState::Online, "online"},
    {MonitorState::Offline, "offline"},
    {MonitorState::Error, "error"},
}};

}  // namespace

QString OperationWord(OperationKind kind) {
    return WordOf(kOperationWords, kind);
}

std::optional<OperationKind> ParseOperationWord(const QString& word) {
    return ValueOf(kOperationWords, word);
}

QString ResultWord(OperationResult result) {
    return WordOf(kResultWords, result);
}

std::optional<OperationResult> ParseResultWord(const QString& word) {
    return ValueOf(kResultWords, word);
}

QString SnapshotKindWord(SnapshotKind kind) {
    return WordOf(kSnapshotWords, kind);
}

std::optional<SnapshotKind> ParseSnapshotKindWord(const QString& word) {
    return ValueOf(kSnapshotWords, word);
}

QString MonitorStateWord(MonitorState state) {
    return WordOf(kStateWords, state);
}

std::optional<MonitorState> ParseMonitorStateWord(const QString& word) {
    return ValueOf(kStateWords, word);
}
