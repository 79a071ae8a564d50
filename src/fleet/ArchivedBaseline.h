#pragma once
// The state a station was last known in: the last upload of its serial number the archive
// holds that succeeded and carries a device file (kv450ctl upload, the window's upload, a fleet
// backup). status and drift compare the station with it (RecordCompare.h).

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

#include "archive/ArchiveLocation.h"
#include "device/DeviceRecord.h"

struct ArchivedUpload {
    qint64 entryId = 0;
    QDateTime timeUtc;
    std::unique_ptr<DeviceRecord> record;
};

// Opens the archive on the calling thread, reads and closes it. Nothing when the archive holds
// no such upload of `serial`. Throws Failure when the archive cannot be used or its snapshot
// cannot be read.
std::optional<ArchivedUpload> LastArchivedUpload(const ArchiveLocation& location,
                                                 const QString& serial);
