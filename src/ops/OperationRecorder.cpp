/*
 * Maps each operation kind, result, snapshot kind and monitor state to the word the archive
 * stores, and back. Each pair of functions reads one fixed table both ways, so a word and its
 * value can only change together.
 */
#include "ops/OperationRecorder.h"

#include "ops/WordTable.h"

namespace {

// Stored words: renaming one makes archived entries of that kind unknown to ParseOperationWord.
// Fifteen pairs, one per OperationKind value.
constexpr WordTable<OperationKind, 15> kOperationWords{{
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

constexpr WordTable<OperationResult, 3> kResultWords{{
    {OperationResult::Succeeded, "succeeded"},
    {OperationResult::Failed, "failed"},
    {OperationResult::PartlyDone, "partly-done"},
}};

constexpr WordTable<SnapshotKind, 3> kSnapshotWords{{
    {SnapshotKind::None, "none"},
    {SnapshotKind::DeviceFile, "device-file"},
    {SnapshotKind::CardFile, "card-file"},
}};

constexpr WordTable<MonitorState, 3> kStateWords{{
    {MonitorState::Online, "online"},
    {MonitorState::Offline, "offline"},
    {MonitorState::Error, "error"},
}};

}  // namespace

// WordOf and ValueOf search the same table, and its words are distinct, so a listed value turned
// into its word and parsed back gives the same value.
QString OperationWord(OperationKind kind) {
    return WordOf(kOperationWords, kind);
}

// A word absent from the table gives an empty optional.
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

// Parses the words written by MonitorStateWord, as in stored monitor readings.
std::optional<MonitorState> ParseMonitorStateWord(const QString& word) {
    return ValueOf(kStateWords, word);
}
