/*
 * Records each bus command's run in the operation archive once it ends. RunOnLinkRecorded runs the
 * body inside RunOnLink and catches whatever it throws. It builds the entry with EntryOfRun, asks
 * the station for its serial number and model when the entry lacks them, records it through
 * MakeCliRecorder, and then rethrows the failure. CliArchiveLocation chooses the archive, and
 * MakeCliRecorder falls back to a NullRecorder with a warning.
 */
#include "cli/CliRecording.h"

#include "archive/ArchiveRecorder.h"
#include "cli/BusCommand.h"
#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "ops/BusLink.h"
#include "ops/DeviceInfoOps.h"
#include "ops/LinkLoss.h"
#include "ops/OperationEntries.h"

namespace {

// Only a rethrow can test the stored exception's type. A null pointer and any other exception both
// give false.
bool LinkWasLost(const std::exception_ptr& error) {
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const LinkLost&) {
        return true;
    } catch (...) {
    }
    return false;
}

}  // namespace

// The order is --archive, then $KV450_ARCHIVE, then DefaultArchivePath(), so an empty option or
// variable falls through to the next.
std::optional<ArchiveLocation> CliArchiveLocation(const BusArgs& parsed, QString* error) {
    QString text = parsed.archive;
    if (text.isEmpty())
        text = qEnvironmentVariable("KV450_ARCHIVE");
    if (text.isEmpty())
        text = DefaultArchivePath();
    QString why;
    std::optional<ArchiveLocation> location = ParseArchiveLocation(text, &why);
    if (!location)
        *error = QStringLiteral("KV450_ARCHIVE: %1").arg(why);
    return location;
}

std::unique_ptr<OperationRecorder> MakeCliRecorder(const BusArgs& parsed) {
    if (parsed.noArchive)
        return std::make_unique<NullRecorder>();
    // The same warning function goes to ArchiveRecorder, so its own problems also end as one
    // warning line instead of a failure.
    const auto warn = [](const QString& warning) {
        PrintErr(QStringLiteral("kv450ctl: warning: ") + warning);
    };
    QString error;
    const std::optional<ArchiveLocation> location = CliArchiveLocation(parsed, &error);
    if (!location) {
        warn(FormatLangText(Lang("APP_NotRecordedInHistory"), error));
        return std::make_unique<NullRecorder>();
    }
    return std::make_unique<ArchiveRecorder>(*location, warn);
}

int RunOnBusRecorded(const BusArgs& parsed, const RecordedRun& recorded,
                     const std::function<int(const CommandRunner&)>& body) {
    return RunOnLinkRecorded(parsed, recorded, [&](BusLink& link) { return body(link.Runner()); });
}

int RunOnLinkRecorded(const BusArgs& parsed, const RecordedRun& recorded,
                      const std::function<int(BusLink&)>& body) {
    return RunOnLink(parsed, [&](BusLink& link) {
        const CommandRunner run = link.Runner();
        std::exception_ptr error;
        // Stays 1 when the body throws, and that is what is returned when the thrown failure is
        // the handled one.
        int code = 1;
        try {
            code = body(link);
        } catch (...) {
            error = std::current_exception();
        }
        // A failure the body handled itself, returning an exit code, still becomes the recorded
        // outcome of the run.
        if (!error && recorded.handledFailure)
            error = *recorded.handledFailure;
        if (!parsed.noArchive) {
            OperationEntry entry = EntryOfRun(recorded, error);
            // The extra exchange happens only when the entry has no serial number, and not after a
            // lost link, where it could only fail again.
            if (entry.station.serial.isEmpty() && !LinkWasLost(error)) {
                try {
                    DeviceRecord station;
                    ReadDeviceInfo(run, station);
                    entry.station.serial = station.Serial();
                    entry.station.model = station.Model();
                } catch (...) {
                    // The station is not known: the entry is kept without its serial number.
                }
            }
            MakeCliRecorder(parsed)->Record(entry);
        }
        // A failure the body already handled is not rethrown, so the body's exit code stands. Any
        // other failure goes on to the caller after it was recorded.
        if (error && !(recorded.handledFailure && error == *recorded.handledFailure))
            std::rethrow_exception(error);
        return code;
    });
}
