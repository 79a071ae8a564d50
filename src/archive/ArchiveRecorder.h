#pragma once
// The recorder the window and kv450ctl hand to their operations: it keeps each entry in the
// archive at its location, opened at the first entry. Whatever goes wrong (the archive cannot
// be opened, is only read, or refuses an entry) becomes one warning through the sink, and the
// operation's result stands.

#include <functional>
#include <memory>

#include "archive/Archive.h"
#include "ops/OperationRecorder.h"

class ArchiveRecorder final : public OperationRecorder {
public:
    using WarningSink = std::function<void(const QString& warning)>;

    ArchiveRecorder(ArchiveLocation location, WarningSink warn);
    ~ArchiveRecorder() override;

    void Record(const OperationEntry& entry) override;

    // The id of the last entry kept (0 before any).
    qint64 LastEntryId() const { return m_lastEntryId; }

private:
    ArchiveLocation m_location;
    WarningSink m_warn;
    std::unique_ptr<Archive> m_archive;
    qint64 m_lastEntryId = 0;
};
