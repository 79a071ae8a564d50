#pragma once
// Pieces shared by the Access Control page and the card dialogs: the access control check of
// their commands, the card file dialogs, the user code choice texts and the card reader poll.

#include "ops/CardNumbers.h"
#include "ui/Prompter.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class PageContext;
class QComboBox;
class DeviceRecord;

// The choice text of a user code: the code, then the room number and name of that flat from
// the record's name list when it has an entry ("01  101 Alice"); the code alone otherwise.
QString UserCodeText(const DeviceRecord& device, const QString& userCode);
// The same inside a sentence: "01 (101 Alice)", or the code alone.
QString UserCodeInText(const DeviceRecord& device, const QString& userCode);
// The room number and name of a user code's flat ("101 Alice"); empty when it has none.
QString FlatOfUserCode(const DeviceRecord& device, const QString& userCode);

// Fills a choice list with the 33 user codes (item data: the code) and keeps the chosen code.
void FillUserCodeChoices(QComboBox& box, const DeviceRecord& device);
// The code chosen ("00" when nothing is).
QString ChosenUserCode(const QComboBox& box);
void ChooseUserCode(QComboBox& box, const QString& userCode);

// The master cards as the record last read them from the station.
MasterCards RecordMasterCards(const DeviceRecord& device);

// In the preparation of a card command: asks the station for its access control (0xC0) with
// input held off; APP_NotSupportAccess (or the failed exchange's message) ends the command.
// Returns the station's user card count from the same reply (what a question says would go).
int RequireAccessControl(PageContext& context);

// "00000000" for a master card a file or list leaves empty, as the station shows an unset one.
QString ShownMasterCard(const QString& cardNo);

// The card file dialogs ("Access Card File|*.acd|All File|*.*") and the CSV dialogs.
FileDialogRequest OpenAccessDialog();
FileDialogRequest SaveAccessDialog();
FileDialogRequest OpenCsvDialog();
FileDialogRequest SaveCsvDialog();

// The card reader of the door station polled every `intervalMs` while running: one 0xC8 per
// tick (0xC9 after a swipe), never two at once, none while an operation holds the busy guard
// or without a linked station. Each swiped card is handed to the callback once.
class CardReaderPoll : public QObject {
    Q_OBJECT
public:
    using CardHandler = std::function<void(const QString& cardNo)>;
    CardReaderPoll(PageContext& context, int intervalMs, QObject* parent);

    void SetHandler(CardHandler handler) { m_handler = std::move(handler); }
    // Extra condition checked before each poll (a page that must be visible).
    void SetGate(std::function<bool()> gate) { m_gate = std::move(gate); }
    void Start() { m_timer.start(); }
    void Stop() { m_timer.stop(); }
    bool IsRunning() const { return m_timer.isActive(); }

    // 0xC9 while a station is linked; APP_CommError in an error box when it fails. Returns
    // whether the station forgot its last swipe.
    bool ResetCardScan();

    // One tick (the timer's slot).
    void Tick();

private:
    PageContext& m_context;
    QTimer m_timer;
    CardHandler m_handler;
    std::function<bool()> m_gate;
};

// Stops a reader poll for a scope and starts it again afterwards when it was running.
class PollPause {
public:
    explicit PollPause(CardReaderPoll& poll) : m_poll(poll), m_wasRunning(poll.IsRunning()) {
        m_poll.Stop();
    }
    ~PollPause() {
        if (m_wasRunning)
            m_poll.Start();
    }
    PollPause(const PollPause&) = delete;
    PollPause& operator=(const PollPause&) = delete;

private:
    CardReaderPoll& m_poll;
    bool m_wasRunning;
};
