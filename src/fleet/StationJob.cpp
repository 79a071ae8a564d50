#include "fleet/StationJob.h"

#include <QDir>

#include <thread>

#include "device/CardFile.h"
#include "device/DeviceRecord.h"
#include "fleet/ArchivedBaseline.h"
#include "lang/Failure.h"
#include "link/CommShared.h"
#include "ops/BusLink.h"
#include "ops/CardOps.h"
#include "ops/DeviceInfoOps.h"
#include "ops/DiagnosticOps.h"
#include "ops/OpCancelled.h"
#include "ops/OperationEntries.h"
#include "ops/UploadOps.h"

namespace {

constexpr std::chrono::milliseconds kCancelPoll{50};

// Thrown by the exchange once Cancel was asked for: the operation stops before its next
// exchange, whatever it is.
struct StationCancelled : Failure {
    StationCancelled() : Failure(QString(), QStringLiteral("cancelled")) {}
};

bool IsCancel(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const StationCancelled&) {
        return true;
    } catch (const OpCancelled&) {
        return true;
    } catch (...) {
    }
    return false;
}

QString ErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure.Text();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown failure");
}

// The station's progress as the observer hears it; Cancel is seen between two exchanges.
class JobProgress final : public OpProgress {
public:
    JobProgress(FleetObserver& observer, int index, const std::atomic<bool>& cancel)
        : m_observer(observer), m_index(index), m_cancel(cancel) {}

    void Step(const QString& text) override { m_observer.StationStep(m_index, text); }
    void SetMaximum(int maximum) override {
        m_maximum = maximum;
        m_position = 0;
        m_observer.StationProgress(m_index, m_position, m_maximum);
    }
    void Progress(int n) override {
        m_position = n < 0 ? m_position + 1 : n;
        m_observer.StationProgress(m_index, m_position, m_maximum);
    }
    bool CancelRequested() override { return m_cancel.load(); }
    void WaitingForLink(bool waiting) override {
        if (waiting && !m_waiting)
            Step(QStringLiteral("the link is lost; waiting for it to come back"));
        m_waiting = waiting;
    }

private:
    FleetObserver& m_observer;
    int m_index;
    const std::atomic<bool>& m_cancel;
    int m_maximum = 0;
    int m_position = 0;
    bool m_waiting = false;
};

class StationJob {
public:
    explicit StationJob(const StationJobContext& context)
        : m_context(context),
          m_site(context.site),
          m_link(m_shared),
          m_progress(context.observer, context.index, context.cancel) {
        m_row.name = m_site.name;
        m_row.port = m_site.port;
    }

    StationRow Run() {
        if (!Connect() || !ReadIdentity())
            return std::move(m_row);
        switch (m_context.operation) {
            case FleetOperation::Status:
                ReadAndCompare(OperationKind::Status);
                break;
            case FleetOperation::Drift:
                ReadAndCompare(OperationKind::Drift);
                break;
            case FleetOperation::Backup:
                Backup();
                break;
            case FleetOperation::Check:
                Check();
                break;
        }
        return std::move(m_row);
    }

private:
    // The kind of entry an operation that ended before its work began is recorded as.
    OperationKind FirstKind() const {
        switch (m_context.operation) {
            case FleetOperation::Status:
                return OperationKind::Status;
            case FleetOperation::Backup:
                return OperationKind::Upload;
            case FleetOperation::Check:
                return OperationKind::OnlineCheck;
            case FleetOperation::Drift:
                break;
        }
        return OperationKind::Drift;
    }

    // "fleet, Quayside Court A: " in front of every summary in the archive.
    QString Prefixed(const QString& text) const {
        return QStringLiteral("fleet, %1: %2").arg(m_site.name, text);
    }

    void Record(OperationEntry entry) {
        if (!m_context.options.record)
            return;
        entry.summary = Prefixed(entry.summary);
        if (entry.station.serial.isEmpty())
            entry.station = m_identity;
        if (entry.station.serial.isEmpty())
            entry.station.serial = m_site.serial;
        m_context.recorder.Record(entry);
    }

    void Fail(const QString& reason) {
        m_row.outcome = StationOutcome::Failed;
        m_row.summary = reason;
    }

    // The row's end for an error: Cancelled for a cancel, else Failed with its text (after
    // `what`, e.g. "cards: ").
    void EndWith(const std::exception_ptr& error, const QString& what = {}) {
        if (IsCancel(error)) {
            m_row.outcome = StationOutcome::Cancelled;
            m_row.summary = what + ErrorText(error);
        } else {
            Fail(what + ErrorText(error));
        }
    }

    // An entry of a failure before anything was done on the station.
    void RecordFailure(const QString& reason) {
        OperationEntry entry =
            EntryFromOutcome(FirstKind(), std::make_exception_ptr(Failure(QString(), reason)));
        Record(entry);
    }

    bool Connect() {
        m_progress.Step(QStringLiteral("connecting to %1").arg(m_site.port));
        m_link.SetPort(1, 9615, m_site.port);
        m_link.Start();
        const auto deadline = std::chrono::steady_clock::now() + m_context.options.linkWait;
        QString reason;
        while (!m_link.WaitForLink(kCancelPoll, &reason)) {
            if (m_context.cancel) {
                m_row.outcome = StationOutcome::Cancelled;
                m_row.summary = QStringLiteral("cancelled while connecting");
                return false;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                Fail(reason);
                RecordFailure(reason);
                return false;
            }
        }
        // Every exchange from here on first looks at Cancel.
        const CommandRunner base = m_link.Runner();
        m_run = base.With([base, &cancel = m_context.cancel](DeviceCommand& request) {
            if (cancel)
                throw StationCancelled();
            return base(request);
        });
        return true;
    }

    // 0x31: model, serial, software version; the serial checked against the sites file's.
    bool ReadIdentity() {
        try {
            ReadDeviceInfo(m_run, m_device);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            EndWith(error);
            if (!IsCancel(error))
                RecordFailure(m_row.summary);
            return false;
        }
        m_identity = IdentityOf(m_device);
        m_row.model = m_device.Model();
        m_row.serial = m_device.Serial();
        m_row.softwareVersion = m_device.SoftVersion();
        if (!m_site.serial.isEmpty() && m_device.Serial() != m_site.serial) {
            Fail(QStringLiteral("the station reports serial %1, the sites file expects %2; "
                                "nothing was done")
                     .arg(m_device.Serial(), m_site.serial));
            RecordFailure(m_row.summary);
            return false;
        }
        return true;
    }

    // UploadAll into m_device; false (the row ended, an entry of `kind` recorded) on failure.
    bool Upload(OperationKind kind) {
        try {
            UploadAll(m_run, m_device, m_progress);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            EndWith(error, QStringLiteral("record: "));
            Record(EntryFromOutcome(kind, error));
            return false;
        }
        m_identity = IdentityOf(m_device);
        if (m_device.HaveAccess())
            m_row.cardCount = m_device.CardCount();
        return true;
    }

    // status and drift: the whole record read and compared with the last upload archived.
    void ReadAndCompare(OperationKind kind) {
        if (!Upload(kind))
            return;
        QString comparison;
        bool compared = false;
        if (!m_context.options.archive) {
            comparison = QStringLiteral("not compared: no archive");
        } else {
            try {
                const std::optional<ArchivedUpload> baseline =
                    LastArchivedUpload(*m_context.options.archive, m_device.Serial());
                compared = true;
                if (!baseline) {
                    m_row.archived = ArchivedState::NotArchived;
                    comparison = QStringLiteral("never archived");
                } else {
                    m_row.baselineEntryId = baseline->entryId;
                    m_row.differences = CompareRecords(m_device, *baseline->record);
                    m_row.archived =
                        m_row.differences.empty() ? ArchivedState::Same : ArchivedState::Differs;
                    comparison = DifferenceText(*baseline);
                }
            } catch (const Failure& failure) {
                comparison = QStringLiteral("not compared: ") + failure.Text();
            }
        }
        const QString read = m_row.cardCount ? QStringLiteral("%1 cards").arg(*m_row.cardCount)
                                             : QStringLiteral("no access control");
        m_row.summary = read + QStringLiteral("; ") + comparison;
        m_row.outcome = StationOutcome::Succeeded;
        if (kind == OperationKind::Drift) {
            if (!compared)
                m_row.outcome = StationOutcome::Failed;
            else if (m_row.archived == ArchivedState::Differs)
                m_row.outcome = StationOutcome::Differs;
            else if (m_row.archived == ArchivedState::NotArchived)
                m_row.outcome = StationOutcome::NotArchived;
            m_row.summary = comparison;
        }
        // The comparison is the drift's result: one that could not be made is no success.
        OperationEntry entry =
            m_row.outcome == StationOutcome::Failed
                ? EntryFromOutcome(kind, std::make_exception_ptr(Failure(QString(), comparison)))
                : EntryFromOutcome(kind, {}, m_row.summary);
        AttachDeviceSnapshot(entry, m_device);
        Record(entry);
    }

    QString DifferenceText(const ArchivedUpload& baseline) const {
        const QString since = QStringLiteral("entry %1 of %2")
                                  .arg(baseline.entryId)
                                  .arg(baseline.timeUtc.toUTC().toString(Qt::ISODate));
        if (m_row.differences.empty())
            return QStringLiteral("same as the upload archived (%1)").arg(since);
        QStringList places;
        for (const RecordDifference& difference : m_row.differences) {
            const QString place = DifferencePlace(difference);
            if (!places.contains(place))
                places << place;
        }
        return QStringLiteral("%1 differences from the upload archived (%2): %3")
            .arg(m_row.differences.size())
            .arg(since, places.join(QStringLiteral(", ")));
    }

    QString OutputFile(const QString& suffix) const {
        return QDir(m_context.options.outputDir).filePath(m_site.name + suffix);
    }

    // backup: the record, then the card list; each into the archive, and into the output
    // folder when there is one. A part that fails is the row's failure; the other part's
    // result stands.
    void Backup() {
        if (!Upload(OperationKind::Upload))
            return;
        QStringList done{QStringLiteral("record read")};
        QStringList problems;
        const bool toFiles = !m_context.options.outputDir.isEmpty();
        if (toFiles) {
            const QString file = OutputFile(QStringLiteral(".ddx"));
            try {
                m_device.SaveToFile(file);
                m_row.filesWritten << file;
                done.last() += QStringLiteral(" into ") + file;
            } catch (const Failure& failure) {
                problems << failure.Text();
            }
        }
        OperationEntry upload = EntryFromOutcome(OperationKind::Upload, {}, done.last());
        AttachDeviceSnapshot(upload, m_device);
        Record(upload);

        if (!m_device.HaveAccess()) {
            done << QStringLiteral("no access control");
        } else {
            std::optional<DeviceCards> cards;
            try {
                cards = ReadDeviceCardList(m_run, m_progress);
            } catch (...) {
                const std::exception_ptr error = std::current_exception();
                Record(EntryFromOutcome(OperationKind::CardsBackup, error));
                EndWith(error, done.join(QStringLiteral("; ")) + QStringLiteral("; cards: "));
                return;
            }
            if (!cards) {
                done << QStringLiteral("no access control");
            } else {
                QString text = QStringLiteral("%1 cards read").arg(cards->cards.size());
                if (toFiles) {
                    const QString file = OutputFile(QStringLiteral(".acd"));
                    try {
                        SaveCardFile(file, cards->cards, cards->mCardAdd, cards->mCardDel);
                        m_row.filesWritten << file;
                        text += QStringLiteral(" into ") + file;
                    } catch (const Failure& failure) {
                        problems << failure.Text();
                    }
                }
                m_row.cardCount = int(cards->cards.size());
                OperationEntry entry = EntryFromOutcome(OperationKind::CardsBackup, {}, text);
                AttachCardSnapshot(entry, cards->cards, cards->mCardAdd, cards->mCardDel);
                Record(entry);
                done << text;
            }
        }
        if (!problems.isEmpty()) {
            Fail(done.join(QStringLiteral("; ")) + QStringLiteral("; not written: ") +
                 problems.join(QStringLiteral("; ")));
            return;
        }
        m_row.outcome = StationOutcome::Succeeded;
        m_row.summary = done.join(QStringLiteral("; "));
    }

    // check: online check, then diagnose, of user codes 1 to 32; each into the archive. A user
    // code without a valid answer makes the check partly done and the row failed.
    void Check() {
        const DetectDevSwitch detectDev = [this](bool on) { m_link.SetDetectDev(on); };
        const DeviceRecord noNames;
        QStringList done;
        bool unanswered = false;
        for (const MonitorCheckKind kind :
             {MonitorCheckKind::OnlineCheck, MonitorCheckKind::Diagnose}) {
            const bool online = kind == MonitorCheckKind::OnlineCheck;
            const QString word =
                online ? QStringLiteral("online check") : QStringLiteral("diagnose");
            const OperationKind entryKind =
                online ? OperationKind::OnlineCheck : OperationKind::Diagnose;
            std::vector<MonitorCheckRow> rows;
            std::exception_ptr error;
            try {
                RunMonitorCheck(m_run, kind, kFirstUserCode, kLastUserCode, NamesOfDevice(noNames),
                                m_progress, detectDev,
                                [&rows](const MonitorCheckRow& row) { rows.push_back(row); });
            } catch (...) {
                error = std::current_exception();
            }
            int counts[3] = {0, 0, 0};
            for (const MonitorCheckRow& row : rows)
                ++counts[int(row.online)];
            const QString text = QStringLiteral("%1: %2 online, %3 offline, %4 no answer")
                                     .arg(word)
                                     .arg(counts[0])
                                     .arg(counts[1])
                                     .arg(counts[2]);
            OperationEntry entry = EntryFromOutcome(entryKind, error, text, !rows.empty());
            if (!error && counts[2] > 0) {
                unanswered = true;
                entry.result = OperationResult::PartlyDone;
                entry.partWayReport = QStringLiteral("%1 of %2 user codes gave no valid answer")
                                          .arg(counts[2])
                                          .arg(rows.size());
            }
            AttachMonitorRows(entry, rows);
            Record(entry);
            if (error) {
                done << word + QStringLiteral(": ");
                EndWith(error, done.join(QStringLiteral("; ")));
                return;
            }
            done << text;
        }
        m_row.summary = done.join(QStringLiteral("; "));
        m_row.outcome = unanswered ? StationOutcome::Failed : StationOutcome::Succeeded;
    }

    const StationJobContext& m_context;
    const Site& m_site;
    CommShared m_shared;
    BusLink m_link;
    JobProgress m_progress;
    CommandRunner m_run;
    DeviceRecord m_device;
    StationIdentity m_identity;
    StationRow m_row;
};

}  // namespace

StationRow RunStationJob(const StationJobContext& context) {
    try {
        StationJob job(context);
        return job.Run();
    } catch (...) {
        StationRow row;
        row.name = context.site.name;
        row.port = context.site.port;
        row.outcome = StationOutcome::Failed;
        row.summary = ErrorText(std::current_exception());
        return row;
    }
}
