#pragma once
// Everything the simulated door station remembers. Texts are kept as the bytes the station
// stores (bus code page); the Text helpers convert them for people and for state files.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <utility>
#include <vector>

#include "station/StationParams.h"
#include "station/UserCode.h"

// The nine parameters (written by 0x30, read by 0x31) are the tool's own value type: they are
// plain numbers in wire order on both sides. The simulator keeps its own byte codec for them
// (InfoHandlers) and its own start values, a station as delivered rather than the tool's
// defaults for a new device file, so a fault in the tool's side still shows against it.
inline constexpr StationParams kSimStartParams{.monTime = 30,
                                               .cameraSwitchTime = 40,
                                               .waitTime = 30,
                                               .talkTime = 60,
                                               .unlockTime = 1,
                                               .monSpeak = 1,
                                               .monUnlock = 1,
                                               .unlockRelay = 0,
                                               .ringNum = 1};

// One slot of the card memory. Slots are never moved: deleting marks a slot, clearing
// empties them all, adding takes the first slot after the last one used.
struct SimCardSlot {
    enum class Kind { Empty, Card, Deleted };
    Kind kind = Kind::Empty;
    qint64 cardNo = 0;  // for Card and Deleted (a deleted slot keeps its old number)
    int userCode = 0;   // 0 (no flat) ..32
    bool operator==(const SimCardSlot&) const = default;
};

// How the door station answers a check (0x95, 0x97) of one monitor: as the monitor's state
// says, with a reply too short to read (a faulty line to the monitor), or not at all.
enum class SimMonitorAnswer { Normal, Garbled, Silent };

// One in-flat monitor as the door station sees it on the bus.
struct SimMonitor {
    bool online = false;
    int standbyReading = 0;  // 10-bit readings (0..1023) as the monitor reports them
    int workReading = 0;
    SimMonitorAnswer answer = SimMonitorAnswer::Normal;
    bool operator==(const SimMonitor&) const = default;
};

struct DeviceState {
    static constexpr qint64 kNoCard = 16777215;  // the station's value for "no card"
    static constexpr int kCardSlots = 1000;
    static constexpr int kCardsPerFrame = 15;
    static constexpr int kLastCardFrame = 66;  // frame 66 holds the last 10 slots
    static constexpr int kNameEntries = kUserCodes;
    static constexpr int kMonitors = kUserCodes;
    static constexpr int kMapBytes = 34;

    // Identification: version character of the 0x31 reply ('1' adds voltages and ring count).
    char paramVersion = '1';
    StationParams params = kSimStartParams;
    QByteArray hardwareVersion;  // up to 15 bytes
    QByteArray softwareVersion;  // up to 8 bytes
    QByteArray model;            // up to 10 bytes; 0x31 and 0x37 report it
    QByteArray serial;           // 10 decimal digits
    int standbyReading = 0;      // 10-bit supply readings of the station itself
    int workReading = 0;

    // Tags, panel configuration and call-button map, name list.
    QByteArray projectName;
    QByteArray deviceName;
    QByteArray panelString;  // 10 characters, e.g. "2S04S12---"
    QByteArray buttonMap = QByteArray(kMapBytes, char(0xFF));
    std::array<QByteArray, kNameEntries> names;  // names[a - 1] is address a; empty = none
    int updateAllCount = 0;                      // times 0x38 was received

    // Access control.
    bool haveAccess = true;
    std::vector<SimCardSlot> cardSlots = std::vector<SimCardSlot>(kCardSlots);
    qint64 masterCardAdd = kNoCard;
    qint64 masterCardDel = kNoCard;
    qint64 swipedCard = kNoCard;  // the swipe buffer

    // Monitors and trace.
    std::array<SimMonitor, kMonitors> monitors;  // monitors[a - 1] is address a
    bool tracing = false;

    bool operator==(const DeviceState&) const = default;

    // A plausible station: parameters, versions, a few names with buttons, cards, and among
    // user codes 1 to 8 monitors online, offline and one whose check fails (7, garbled).
    static DeviceState Defaults();
    // A blank station: no names, no cards, no monitors online.
    static DeviceState Blank();

    // Card memory.
    int CardCount() const;
    // Cards in slot order as (card number, user code).
    std::vector<std::pair<qint64, int>> Cards() const;
    bool HasCard(qint64 cardNo) const;
    // Adds a card or updates the user code of a stored one; false when the memory is full.
    // The "no card" value is ignored (true).
    bool AddCard(qint64 cardNo, int userCode);
    // Marks the slot of the card deleted; false when the card is not stored.
    bool DeleteCard(qint64 cardNo);
    void ClearCards();

    SimMonitor& Monitor(int address) { return monitors[size_t(address - 1)]; }
    const SimMonitor& Monitor(int address) const { return monitors[size_t(address - 1)]; }
    QByteArray& Name(int address) { return names[size_t(address - 1)]; }
    const QByteArray& Name(int address) const { return names[size_t(address - 1)]; }
};

// Bus bytes <-> text in the bus code page.
QString SimText(const QByteArray& busBytes);
QByteArray SimBytes(const QString& text);

// Card number as 8 digits ("00012345"); the "no card" value gives an empty text.
QString SimCardText(qint64 cardNo);
// 1 to 8 decimal digits -> number; -1 when the text is not such a number. Empty -> kNoCard.
qint64 SimParseCard(const QString& text);

// Supply voltages of the station as the PC computes them from the readings.
double SimStandbyVolts(int reading);
double SimWorkVolts(int reading);
