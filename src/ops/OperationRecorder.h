#pragma once
// How a bus operation tells what it did to whoever keeps a history of it. ops knows only this
// interface; the archive (src/archive, ArchiveRecorder) implements it, and the window, kv450ctl
// and the fleet plug the two together. An entry is a plain value: what was done, how it ended,
// which station, and what the station held (a device or card file's bytes, monitor readings).
//
// Recording never fails or delays a bus operation: Record never throws, and an implementation
// that cannot record says so through its own warning path (the caller shows it) and lets the
// operation's result stand. OperationEntries.h builds the entries from what an operation
// returned or threw.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

#include "ops/DiagnosticOps.h"

// What was done. The words (OperationWord) are stored in the archive: never change one.
enum class OperationKind {
    Upload,        // "upload": the whole record read
    Download,      // "download": a device file written
    Apply,         // "apply": the differences written and read back
    CardsRead,     // "cards-read": the card list read (cards list)
    CardsBackup,   // "cards-backup": the card list read into a card file
    CardsRestore,  // "cards-restore": a card file written to the station
    CardsSync,     // "cards-sync": the station's cards made equal to a card file
    CardsAdd,      // "cards-add"
    CardsDelete,   // "cards-delete"
    CardsClear,    // "cards-clear"
    CardsMasters,  // "cards-masters": the master cards read or set
    OnlineCheck,   // "check"
    Diagnose,      // "diagnose"
    Status,        // "status": the record read to see whether it changed (kv450ctl fleet)
    Drift,         // "drift": the record read and compared with the last upload archived
};

// How it ended ("succeeded", "failed", "partly-done").
enum class OperationResult { Succeeded, Failed, PartlyDone };

// What the snapshot's bytes are ("none", "device-file", "card-file").
enum class SnapshotKind { None, DeviceFile, CardFile };

// Which door station: serial number and model identify it; the names are what it was last
// called (empty when the operation did not read them).
struct StationIdentity {
    QString serial;
    QString model;
    QString projectName;
    QString deviceName;
    bool operator==(const StationIdentity&) const = default;
};

// One user code's monitor as an online check or diagnose found it; a voltage is empty when it
// was not measured.
struct MonitorReading {
    int userCode = 0;
    MonitorState state = MonitorState::Error;
    std::optional<double> workVoltage;
    std::optional<double> standbyVoltage;
    bool operator==(const MonitorReading&) const = default;
};

struct OperationEntry {
    OperationKind operation = OperationKind::Upload;
    OperationResult result = OperationResult::Succeeded;
    QString summary;        // one line in English: what was done, or the failure's message
    QString partWayReport;  // what was done and what was not, when it stopped part-way
    StationIdentity station;
    QDateTime timeUtc;     // when it ended
    QString operatorName;  // the login name
    QString host;          // this computer's name
    QString programVersion;
    SnapshotKind snapshotKind = SnapshotKind::None;
    QByteArray snapshot;  // the device file's or card file's bytes
    std::vector<MonitorReading> monitors;
};

class OperationRecorder {
public:
    virtual ~OperationRecorder() = default;
    // Keeps the entry. Never throws; a failure to keep it is a warning of the implementation's.
    virtual void Record(const OperationEntry& entry) = 0;
};

// Records nothing (recording turned off).
class NullRecorder final : public OperationRecorder {
public:
    void Record(const OperationEntry&) override {}
};

// The words of the values as the archive stores them and kv450ctl prints them; the Parse
// functions give nothing for a word they do not know.
QString OperationWord(OperationKind kind);
std::optional<OperationKind> ParseOperationWord(const QString& word);
QString ResultWord(OperationResult result);
std::optional<OperationResult> ParseResultWord(const QString& word);
QString SnapshotKindWord(SnapshotKind kind);
std::optional<SnapshotKind> ParseSnapshotKindWord(const QString& word);
// "online", "offline", "error".
QString MonitorStateWord(MonitorState state);
std::optional<MonitorState> ParseMonitorStateWord(const QString& word);
