/*
 * Carries out one fleet operation on one station. RunStationJob builds a StationJob, which opens
 * the station's own bus link, reads the identity and checks the serial. It then runs the status or
 * drift comparison, the backup or the check. From the connection on, every exchange goes through a
 * runner that throws StationCancelled once cancel is set, while JobProgress relays steps and
 * progress to the observer. Each part fills the StationRow and, when recording is on, records an
 * entry through the context's recorder; EndWith turns a caught error into a Failed or Cancelled
 * row.
 */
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
#include "ops/OperationEntries.h"
#include "ops/Outcome.h"
#include "ops/UploadOps.h"

namespace {

// Connect waits for the link in slices of this length, so cancel and the deadline are looked at
// about every 50 ms.
constexpr std::chrono::milliseconds kCancelPoll{50};

// Thrown by the exchange once Cancel was asked for: the operation stops before its next
// exchange, whatever it is. The history records it as the failure of what it stopped; the row
// says Cancelled.
struct StationCancelled : Failure {
    StationCancelled() : Failure(QStringLiteral("APP_FleetStopped"), QString()) {}
};

// Whether the operation that ended with `error` (read as `outcome`) was stopped by Cancel.
bool StoppedByCancel(const Outcome& outcome, const std::exception_ptr& error) {
    if (outcome.kind == OutcomeKind::Cancelled)
        return true;
    // The exception is rethrown only to test its type; any other kind is swallowed and counts as
    // no cancel. Callers pass an error taken from their own catch.
    try {
        std::rethrow_exception(error);
    } catch (const StationCancelled&) {
        return true;
    } catch (...) {
    }
    return false;
}

// Wraps a text that has no translation, such as a separator, a file name, a serial number or a
// message used as it stands.
BilingualText Same(const QString& text) {
    return BilingualText::Same(text);
}

const QString kSeparator = QStringLiteral("; ");

// The station's progress as the observer hears it; Cancel is seen between two exchanges.
class JobProgress final : public OpProgress {
public:
    JobProgress(FleetObserver& observer, int index, const std::atomic<bool>& cancel)
        : m_observer(observer), m_index(index), m_cancel(cancel) {}

    void Step(const QString& text) override { m_observer.StationStep(m_index, text); }
    void SetMaximum(int maximum) override {
        m_maximum = maximum;
        // A new maximum starts a new part, so the position goes back to 0 and the observer hears
        // it at once.
        m_position = 0;
        m_observer.StationProgress(m_index, m_position, m_maximum);
    }
    void Progress(int n) override {
        // A negative n advances by one, and any other value sets the position. After
        // SetMaximum(10), Progress(-1) twice gives 2 of 10, and Progress(7) gives 7 of 10.
        m_position = n < 0 ? m_position + 1 : n;
        m_observer.StationProgress(m_index, m_position, m_maximum);
    }
    bool CancelRequested() override { return m_cancel.load(); }
    void WaitingForLink(bool waiting) override {
        // The waiting text is sent only when waiting begins, not on every repeated report while it
        // lasts.
        if (waiting && !m_waiting)
            Step(Lang("APP_FleetLinkWaiting"));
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
    // m_shared is declared before m_link and so is built first; the link is bound to it. The
    // context, and the site inside it, are held by reference and must outlive the job.
    explicit StationJob(const StationJobContext& context)
        : m_context(context),
          m_site(context.site),
          m_link(m_shared),
          m_progress(context.observer, context.index, context.cancel) {
        m_row.name = m_site.name;
        m_row.port = m_site.port;
    }

    StationRow Run() {
        // Connect and ReadIdentity set the row themselves, and record what they record, before
        // returning false.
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
                // Drift leaves the switch and returns below, so every operation yields a kind.
                break;
        }
        return OperationKind::Drift;
    }

    // "fleet, Quayside Court A: " in front of every summary in the archive.
    QString Prefixed(const QString& text) const {
        return QStringLiteral("fleet, %1: %2").arg(m_site.name, text);
    }

    void Record(OperationEntry entry) {
        // With recording off, nothing is recorded, not even failures.
        if (!m_context.options.record)
            return;
        entry.summary = Prefixed(entry.summary);
        // The station comes from the entry's own identity, else the identity read from the
        // station, else the serial the sites file expects. So an entry made before the identity
        // was read still names the station when the file gives a serial.
        if (entry.station.serial.isEmpty())
            entry.station = m_identity;
        if (entry.station.serial.isEmpty())
            entry.station.serial = m_site.serial;
        m_context.recorder.Record(entry);
    }

    void Fail(const BilingualText& reason) {
        m_row.outcome = StationOutcome::Failed;
        m_row.summary = reason;
    }

    // The row's end for an error: Cancelled for a cancel, else Failed; the summary is the
    // outcome's message, as the failure of a part (`partKey`: "cards: ...") after what was
    // done before it (`done`: "record read; cards: ...") when they are given. Returns whether
    // it was a cancel.
    bool EndWith(const std::exception_ptr& error, const char* partKey = nullptr,
                 const BilingualText& done = {}) {
        const Outcome outcome = OutcomeOf(error);
        BilingualText summary = outcome.message;
        if (partKey)
            summary = BilingualLang("APP_FleetPartFailed", {BilingualLang(partKey), summary});
        if (!done.IsEmpty())
            summary = done + Same(kSeparator) + summary;
        // The row says Cancelled both for an outcome of kind Cancelled and for a StationCancelled
        // thrown by the wrapped runner.
        const bool cancelled = StoppedByCancel(outcome, error);
        m_row.outcome = cancelled ? StationOutcome::Cancelled : StationOutcome::Failed;
        m_row.summary = summary;
        return cancelled;
    }

    // An entry of a failure before anything was done on the station.
    void RecordFailure(const BilingualText& reason) {
        // The reason is put into an exception_ptr so that EntryFromOutcome records it like any
        // caught failure.
        Record(EntryFromOutcome(FirstKind(), std::make_exception_ptr(Failure(QString(), reason))));
    }

    bool Connect() {
        m_progress.Step(FormatLangText(Lang("APP_FleetConnecting"), m_site.port));
        m_link.SetPort(1, 9615, m_site.port);
        m_link.Start();
        // The deadline counts from the start of the link. The loop ends when the link is up,
        // cancel is set or the deadline passes.
        const auto deadline = std::chrono::steady_clock::now() + m_context.options.linkWait;
        QString reason;
        while (!m_link.WaitForLink(kCancelPoll, &reason)) {
            // Cancel is looked at before the deadline. A cancel while connecting is not recorded,
            // but a time-out is.
            if (m_context.cancel) {
                m_row.outcome = StationOutcome::Cancelled;
                m_row.summary = BilingualLang("APP_FleetCancelledConnecting");
                return false;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                Fail(Same(reason));
                RecordFailure(Same(reason));
                return false;
            }
        }
        // Every exchange from here on first looks at Cancel.
        const CommandRunner base = m_link.Runner();
        // base is copied into the wrapper and cancel is taken by reference, so each later exchange
        // through m_run first reads the runner's flag and throws before sending.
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
            // A cancel during the identity read is not recorded; any other failure is recorded as
            // the operation's first kind.
            if (!EndWith(error))
                Record(EntryFromOutcome(FirstKind(), error));
            return false;
        }
        // The identity is taken before the serial check, so the failure entry names the station
        // that answered, not the one expected.
        m_identity = IdentityOf(m_device);
        m_row.model = m_device.Model();
        m_row.serial = m_device.Serial();
        m_row.softwareVersion = m_device.SoftVersion();
        // A mismatch ends the job before any further exchange, so nothing is read or written for
        // the wrong station.
        if (!m_site.serial.isEmpty() && m_device.Serial() != m_site.serial) {
            Fail(BilingualLang("APP_FleetOtherSerial",
                               {Same(m_device.Serial()), Same(m_site.serial)}));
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
            // Unlike in ReadIdentity, a cancelled upload is also recorded, as a failure of `kind`.
            EndWith(error, "APP_FleetPartRecord");
            Record(EntryFromOutcome(kind, error));
            return false;
        }
        m_identity = IdentityOf(m_device);
        // Without access the card count stays empty, which the summaries show as no access.
        if (m_device.HaveAccess())
            m_row.cardCount = m_device.CardCount();
        return true;
    }

    // status and drift: the whole record read and compared with the last upload archived.
    void ReadAndCompare(OperationKind kind) {
        if (!Upload(kind))
            return;
        BilingualText comparison;
        bool compared = false;
        // compared stays false without an archive or when LastArchivedUpload throws a Failure.
        // Other exceptions leave the job and reach RunStationJob's catch.
        if (!m_context.options.archive) {
            comparison = BilingualLang("APP_FleetNotComparedNoArchive");
        } else {
            try {
                const std::optional<ArchivedUpload> baseline =
                    LastArchivedUpload(*m_context.options.archive, m_device.Serial());
                compared = true;
                if (!baseline) {
                    m_row.archived = ArchivedState::NotArchived;
                    comparison = BilingualLang("APP_FleetNeverArchived");
                } else {
                    m_row.baselineEntryId = baseline->entryId;
                    m_row.differences = CompareRecords(m_device, *baseline->record);
                    m_row.archived =
                        m_row.differences.empty() ? ArchivedState::Same : ArchivedState::Differs;
                    comparison = DifferenceText(*baseline);
                }
            } catch (const Failure& failure) {
                comparison = BilingualLang("APP_FleetNotCompared", {failure.Message()});
            }
        }
        const BilingualText read = m_row.cardCount
                                       ? BilingualLang("APP_FleetCards", {}, {*m_row.cardCount})
                                       : BilingualLang("APP_FleetNoAccess");
        m_row.summary = read + Same(kSeparator) + comparison;
        m_row.outcome = StationOutcome::Succeeded;
        // status succeeds whatever the comparison gave. drift maps the comparison to the outcome:
        // not compared is Failed, differences give Differs, no baseline gives NotArchived, and a
        // match stays Succeeded. drift's summary keeps only the comparison.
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
                : EntryFromOutcome(kind, {}, m_row.summary.english);
        // The record read is attached in either case. These entries are of kind Status or Drift,
        // while LastArchivedUpload takes only Upload entries as a baseline.
        AttachDeviceSnapshot(entry, m_device);
        Record(entry);
    }

    BilingualText DifferenceText(const ArchivedUpload& baseline) const {
        const BilingualText since = BilingualLang(
            "APP_FleetArchivedEntry", {Same(baseline.timeUtc.toUTC().toString(Qt::ISODate))},
            {baseline.entryId});
        if (m_row.differences.empty())
            return BilingualLang("APP_FleetSameAsArchived", {since});
        // Built per language source, so each language gets its own place names. A place named by
        // several differences appears once, in order of first appearance. The count passed stays
        // the number of differences: 3 differences in 2 places give a count of 3.
        const BilingualText places = BilingualText::Of([this](LangSource texts) {
            QStringList places;
            for (const RecordDifference& difference : m_row.differences) {
                const QString place = DifferencePlace(difference, texts);
                if (!places.contains(place))
                    places << place;
            }
            return places.join(QStringLiteral(", "));
        });
        return BilingualLang("APP_FleetDiffersFromArchived", {since, places},
                             {qint64(m_row.differences.size())});
    }

    QString OutputFile(const QString& suffix) const {
        // The station name becomes the file name; ParseSites has already refused names that cannot
        // serve as one.
        return QDir(m_context.options.outputDir).filePath(m_site.name + suffix);
    }

    // backup: the record, then the card list; each into the archive, and into the output
    // folder when there is one. A part that fails is the row's failure; the other part's
    // result stands.
    void Backup() {
        if (!Upload(OperationKind::Upload))
            return;
        std::vector<BilingualText> done{BilingualLang("APP_FleetRecordRead")};
        std::vector<BilingualText> problems;
        const bool toFiles = !m_context.options.outputDir.isEmpty();
        if (toFiles) {
            const QString file = OutputFile(QStringLiteral(".ddx"));
            try {
                m_device.SaveToFile(file);
                m_row.filesWritten << file;
                done.back() = BilingualLang("APP_FleetRecordReadInto", {Same(file)});
            } catch (const Failure& failure) {
                problems.push_back(failure.Message());
            }
        }
        // The upload is recorded even when writing the .ddx failed. The archive holds the record
        // either way, and the write problem fails the row at the end.
        OperationEntry upload = EntryFromOutcome(OperationKind::Upload, {}, done.back().english);
        AttachDeviceSnapshot(upload, m_device);
        Record(upload);

        if (!m_device.HaveAccess()) {
            done.push_back(BilingualLang("APP_FleetNoAccess"));
        } else {
            std::optional<DeviceCards> cards;
            try {
                cards = ReadDeviceCardList(m_run, m_progress);
            } catch (...) {
                const std::exception_ptr error = std::current_exception();
                Record(EntryFromOutcome(OperationKind::CardsBackup, error));
                // A failed card read stops the backup. The upload entry already recorded stands,
                // and the summary keeps what was done before the card part's reason.
                EndWith(error, "APP_FleetPartCards", JoinBilingual(done, kSeparator));
                return;
            }
            // No card list without a thrown error counts as no access, like a record without
            // access.
            if (!cards) {
                done.push_back(BilingualLang("APP_FleetNoAccess"));
            } else {
                const qint64 count = qint64(cards->cards.size());
                BilingualText text = BilingualLang("APP_FleetCardsRead", {}, {count});
                if (toFiles) {
                    const QString file = OutputFile(QStringLiteral(".acd"));
                    try {
                        SaveCardFile(file, cards->cards, cards->mCardAdd, cards->mCardDel);
                        m_row.filesWritten << file;
                        text = BilingualLang("APP_FleetCardsReadInto", {Same(file)}, {count});
                    } catch (const Failure& failure) {
                        problems.push_back(failure.Message());
                    }
                }
                m_row.cardCount = int(cards->cards.size());
                OperationEntry entry =
                    EntryFromOutcome(OperationKind::CardsBackup, {}, text.english);
                AttachCardSnapshot(entry, cards->cards, cards->mCardAdd, cards->mCardDel);
                Record(entry);
                done.push_back(text);
            }
        }
        // A file that could not be written fails the row, though both archive entries are already
        // recorded.
        if (!problems.empty()) {
            Fail(JoinBilingual(done, kSeparator) + Same(kSeparator) +
                 BilingualLang("APP_FleetNotWritten", {JoinBilingual(problems, kSeparator)}));
            return;
        }
        m_row.outcome = StationOutcome::Succeeded;
        m_row.summary = JoinBilingual(done, kSeparator);
    }

    // check: online check, then diagnose, of user codes 1 to 32; each into the archive. A user
    // code without a valid answer makes the check partly done and the row failed.
    void Check() {
        const DetectDevSwitch detectDev = [this](bool on) { m_link.SetDetectDev(on); };
        // An empty record, so the checks run without names from the station.
        const DeviceRecord noNames;
        std::vector<BilingualText> done;
        bool unanswered = false;
        for (const MonitorCheckKind kind :
             {MonitorCheckKind::OnlineCheck, MonitorCheckKind::Diagnose}) {
            const bool online = kind == MonitorCheckKind::OnlineCheck;
            const char* wordKey = online ? "APP_FleetOnlineCheck" : "APP_FleetDiagnose";
            const OperationKind entryKind =
                online ? OperationKind::OnlineCheck : OperationKind::Diagnose;
            std::vector<MonitorCheckRow> rows;
            std::exception_ptr error;
            try {
                // Rows are gathered as they arrive, so a check that fails part-way still records
                // the rows it got.
                RunMonitorCheck(m_run, kind, kFirstUserCode, kLastUserCode, NamesOfDevice(noNames),
                                m_progress, detectDev,
                                [&rows](const MonitorCheckRow& row) { rows.push_back(row); });
            } catch (...) {
                error = std::current_exception();
            }
            int counts[3] = {0, 0, 0};
            // The row's online value indexes the three counters directly, so it must lie in 0 to
            // 2; counts[2] holds the user codes without a valid answer.
            for (const MonitorCheckRow& row : rows)
                ++counts[int(row.online)];
            const BilingualText text =
                BilingualLang("APP_FleetCheckCounts", {BilingualLang(wordKey)},
                              {counts[0], counts[1], counts[2]});
            OperationEntry entry = EntryFromOutcome(entryKind, error, text.english, !rows.empty());
            // For example, 32 rows of which 3 gave no valid answer make the entry PartlyDone with
            // "3 of 32 user codes gave no valid answer", and the row ends Failed.
            if (!error && counts[2] > 0) {
                unanswered = true;
                entry.result = OperationResult::PartlyDone;
                entry.partWayReport = QStringLiteral("%1 of %2 user codes gave no valid answer")
                                          .arg(counts[2])
                                          .arg(rows.size());
            }
            AttachMonitorRows(entry, rows);
            Record(entry);
            // A failed online check ends the job, so the diagnose is skipped; the entry with its
            // rows is recorded first.
            if (error) {
                EndWith(error, wordKey, JoinBilingual(done, kSeparator));
                return;
            }
            done.push_back(text);
        }
        m_row.summary = JoinBilingual(done, kSeparator);
        // Unanswered user codes in either check fail the row, but both checks still run and are
        // recorded.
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
    // Anything thrown from building the job or from Run becomes a Failed row carrying the
    // outcome's message; this catch records nothing.
    try {
        StationJob job(context);
        return job.Run();
    } catch (...) {
        StationRow row;
        row.name = context.site.name;
        row.port = context.site.port;
        row.outcome = StationOutcome::Failed;
        row.summary = OutcomeOf(std::current_exception()).message;
        return row;
    }
}
