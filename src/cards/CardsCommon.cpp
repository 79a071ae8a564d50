/*
 * Helpers shared by the card pages. User code texts are built by matching the code's number
 * against the addresses of the record's name list entries. The user code choice list is refilled
 * without losing its selection, and the card file dialog requests are built fresh on each call.
 * CardReaderPoll runs Tick on a timer. Each tick stops the timer for its whole run through a
 * PollPause, and it holds a BusyGuard only while the reader is polled.
 */
#include "cards/CardsCommon.h"

#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "ops/CardOps.h"
#include "station/UserCode.h"
#include "ui/Abort.h"
#include "ui/BusyGuard.h"
#include "ui/FileTypes.h"
#include "ui/PageContext.h"
#include "ui/StationCommand.h"

#include <QComboBox>

// The code is read as a decimal number, so "01" matches the entry with address 1. Text that is not
// a number, and any code of zero or below (such as "00"), never has a flat. Only the first entry
// with that address counts.
QString FlatOfUserCode(const DeviceRecord& device, const QString& userCode) {
    bool ok = false;
    const int address = userCode.toInt(&ok);
    if (!ok || address <= 0)
        return {};
    for (const NameEntry* item : NameListItems(device)) {
        if (item->Address() != address)
            continue;
        QStringList parts;
        // The room number and owner name are trimmed, and blank ones are dropped, so an entry with
        // both blank gives an empty string and callers show the code alone.
        for (const QString& part : {item->RoomNo().trimmed(), item->OwnerName().trimmed()})
            if (!part.isEmpty())
                parts << part;
        return parts.join(u' ');
    }
    return {};
}

QString UserCodeText(const DeviceRecord& device, const QString& userCode) {
    const QString flat = FlatOfUserCode(device, userCode);
    return flat.isEmpty() ? userCode : userCode + QStringLiteral("  ") + flat;
}

QString UserCodeInText(const DeviceRecord& device, const QString& userCode) {
    const QString flat = FlatOfUserCode(device, userCode);
    return flat.isEmpty() ? userCode : QStringLiteral("%1 (%2)").arg(userCode, flat);
}

void FillUserCodeChoices(QComboBox& box, const DeviceRecord& device) {
    // The current code is saved before the clear. A box that is still empty defaults to the
    // no-flat code.
    const QString chosen = box.count() > 0 ? ChosenUserCode(box) : FormatUserCode(kNoFlatUserCode);
    // Blocks the box's signals until the function returns, so clearing and refilling does not
    // report passing selection changes.
    const QSignalBlocker blocker(box);
    box.clear();
    for (int userCode = kNoFlatUserCode; userCode <= kLastUserCode; ++userCode) {
        const QString code = FormatUserCode(userCode);
        box.addItem(UserCodeText(device, code), code);
    }
    // Restores the saved code, or the first item when that code is no longer in the list.
    ChooseUserCode(box, chosen);
}

QString ChosenUserCode(const QComboBox& box) {
    const QVariant code = box.currentData();
    // An empty box or no current item gives invalid data, which is read as the no-flat code.
    return code.isValid() ? code.toString() : FormatUserCode(kNoFlatUserCode);
}

void ChooseUserCode(QComboBox& box, const QString& userCode) {
    const int index = box.findData(userCode);
    box.setCurrentIndex(index < 0 ? 0 : index);
}

MasterCards RecordMasterCards(const DeviceRecord& device) {
    return {device.MasterCardAdd(), device.MasterCardDelete()};
}

int RequireAccessControl(PageContext& context) {
    // The operation object lives only for the read and ends when the function returns.
    const PageOperation exchange(context);
    return ReadStationCardCount(context.Runner());
}

QString ShownMasterCard(const QString& cardNo) {
    return cardNo.isEmpty() ? QStringLiteral("00000000") : cardNo;
}

namespace {

// The file types in the language in force, when the dialog is asked for.
QString AccessFilter() {
    return FileTypes({kAccessFileType, kAllFilesType});
}

QString CsvFilter() {
    return FileTypes({{"Filter_CsvFile", "*.csv"}, kAllFilesType});
}

}  // namespace

FileDialogRequest OpenAccessDialog() {
    // For each file kind, the open and save requests differ only in the title and the final flag,
    // which is true for Open.
    return {Lang("Title_Open"), AccessFilter(), QStringLiteral("acd"), true};
}

FileDialogRequest SaveAccessDialog() {
    return {Lang("Title_Save"), AccessFilter(), QStringLiteral("acd"), false};
}

FileDialogRequest OpenCsvDialog() {
    return {Lang("Title_Open"), CsvFilter(), QStringLiteral("csv"), true};
}

FileDialogRequest SaveCsvDialog() {
    return {Lang("Title_Save"), CsvFilter(), QStringLiteral("csv"), false};
}

CardReaderPoll::CardReaderPoll(PageContext& context, int intervalMs, QObject* parent)
    : QObject(parent), m_context(context) {
    // The timer is only configured here; polling begins with Start().
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &CardReaderPoll::Tick);
}

bool CardReaderPoll::ResetCardScan() {
    // With no linked station, this returns false without an error box. Only a failed reset shows
    // APP_CommError.
    if (!m_context.DeviceLinked())
        return false;
    if (::ResetCardScan(m_context.Runner()))
        return true;
    ShowErrorBox(Lang("APP_CommError"));
    return false;
}

void CardReaderPoll::Tick() {
    // The gate is consulted only when one was set. A tick that finds a busy guard active simply
    // waits for the next timeout.
    if (BusyGuard::Active() || !m_context.DeviceLinked() || (m_gate && !m_gate()))
        return;
    // Off for the duration of one poll, so polls never overlap; on again however it ends.
    PollPause pause(*this);
    SwipeReading reading;
    {
        // The guard is scoped to the exchange alone, so it is released before the error box or the
        // handler runs. Meanwhile PollPause keeps the timer stopped until Tick returns.
        BusyGuard busy;
        reading = PollCardReader(m_context.Runner());
    }
    if (reading.resetFailed)
        ShowErrorBox(Lang("APP_CommError"));
    // Empty card numbers are ignored, and so are swipes when no handler is set.
    if (!reading.cardNo.isEmpty() && m_handler)
        m_handler(reading.cardNo);
}
