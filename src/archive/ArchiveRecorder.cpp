/*
 * Opens the archive at the first Record and keeps it for every later entry. Any refusal or thrown
 * error becomes one formatted warning through the sink and is never passed on to the caller.
 */
#include "archive/ArchiveRecorder.h"

#include "lang/Failure.h"
#include "lang/LanguageTexts.h"

ArchiveRecorder::ArchiveRecorder(ArchiveLocation location, WarningSink warn)
    : m_location(std::move(location)), m_warn(std::move(warn)) {}

ArchiveRecorder::~ArchiveRecorder() = default;

void ArchiveRecorder::Record(const OperationEntry& entry) {
    const auto warn = [this](const QString& why) {
        if (m_warn)
            m_warn(FormatLangText(Lang("APP_NotRecordedInHistory"), why));
    };
    try {
        // An archive that opened ReadOnly or Unavailable is kept, so each later entry warns again
        // without a new open.
        if (!m_archive)
            m_archive = Archive::Open(m_location);
        if (m_archive->GetState() != Archive::State::Writable) {
            warn(m_archive->Message());
            return;
        }
        m_lastEntryId = m_archive->Record(entry);
    } catch (const Failure& failure) {
        warn(failure.Text());
    } catch (const std::exception& e) {
        warn(QString::fromUtf8(e.what()));
    }
}
