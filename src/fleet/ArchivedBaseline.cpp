/*
 * Finds the newest archived device-file upload of a serial number: it opens the archive, walks the
 * serial's listing from its end, and loads the first succeeded Upload entry that carries a device
 * file into a new DeviceRecord.
 */
#include "fleet/ArchivedBaseline.h"

#include "archive/Archive.h"
#include "device/DeviceFile.h"
#include "lang/Failure.h"

std::optional<ArchivedUpload> LastArchivedUpload(const ArchiveLocation& location,
                                                 const QString& serial) {
    // An empty serial matches nothing, so the archive is not even opened.
    if (serial.isEmpty())
        return std::nullopt;
    const std::unique_ptr<Archive> archive = Archive::Open(location);
    if (archive->GetState() == Archive::State::Unavailable)
        throw Failure(QString(), archive->Message());
    const std::vector<ArchiveListing> listing = archive->List(serial);
    const QString upload = OperationWord(OperationKind::Upload);
    const QString succeeded = ResultWord(OperationResult::Succeeded);
    const QString deviceFile = SnapshotKindWord(SnapshotKind::DeviceFile);
    // The listing is walked backwards, so the first match is the one listed last; an entry whose
    // stored data cannot be fetched is skipped for an earlier one.
    for (auto it = listing.rbegin(); it != listing.rend(); ++it) {
        if (it->operation != upload || it->result != succeeded || it->snapshotKind != deviceFile)
            continue;
        const std::optional<ArchivedEntry> stored = archive->Entry(it->id);
        if (!stored)
            continue;
        ArchivedUpload found;
        found.entryId = it->id;
        found.timeUtc = it->timeUtc;
        found.record = std::make_unique<DeviceRecord>();
        LoadDeviceFileBytes(*found.record, stored->entry.snapshot,
                            QStringLiteral("archive entry %1").arg(it->id));
        return found;
    }
    return std::nullopt;
}
