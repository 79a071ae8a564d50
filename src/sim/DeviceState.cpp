/*
 * Builds the blank and demo start states of the simulated station and manages its card memory,
 * whose slots never move. Also converts between card numbers, bus-code-page bytes and display
 * texts. Supply readings become volts the way the PC computes them: a linear step plus a fixed
 * offset for each supply.
 */
#include "sim/DeviceState.h"

#include "codepage/BusCodePage.h"

#include <algorithm>

namespace {

// One reading step in volts: for example, 360 steps give 10.02 V before the offset is added.
constexpr double kReadingVolts = 57.0 / 2048.0;

}  // namespace

DeviceState DeviceState::Blank() {
    DeviceState s;
    s.hardwareVersion = "KV450-HW-V2.1";
    s.softwareVersion = "V2.05";
    s.model = "KV450-V2";
    s.serial = "1217123456";
    s.panelString = "0000000000";
    return s;
}

DeviceState DeviceState::Defaults() {
    DeviceState s = Blank();
    s.standbyReading = 360;  // 14.42 V
    s.workReading = 300;     // 13.65 V
    s.projectName = "Demo Project";
    s.deviceName = "Block A";
    // A main panel with 4 buttons and a 12-button extension; flats 1 to 4 on buttons 1 to 4,
    // which sit at positions 4 to 7 of the single-column main panel.
    s.panelString = "2S04S12---";
    const char* names[] = {"[0101]Adams", "[0102]Baker", "[0201]Clark", "[0202]Davis"};
    for (int a = 1; a <= 4; ++a) {
        s.Name(a) = names[a - 1];
        // Flat a gets the position byte '0' + 3 + a, so flat 1 maps to '4', matching positions 4
        // to 7.
        s.buttonMap[a - 1] = char(0x30 + 3 + a);
    }
    // On blank memory these fill slots 0, 1 and 2 in order; user code 0 means no flat.
    s.AddCard(12345, 1);
    s.AddCard(12346, 2);
    s.AddCard(777777, 0);
    s.masterCardAdd = 11111111;
    s.masterCardDel = 22222222;
    for (int a = 1; a <= 4; ++a) {
        SimMonitor& m = s.Monitor(a);
        m.online = true;
        m.standbyReading = 650 + a;
        m.workReading = 620 + a;
    }
    // 5 is offline; 6 and 8 online (8 with its standby voltage not measured); the station's
    // answer about 7 cannot be read; of the rest, 16 and 32 are online.
    s.Monitor(6) = SimMonitor{true, 700, 640};
    s.Monitor(7) = SimMonitor{true, 640, 600, SimMonitorAnswer::Garbled};
    s.Monitor(8) = SimMonitor{true, 0, 600};
    s.Monitor(16) = SimMonitor{true, 655, 610};
    s.Monitor(32) = SimMonitor{true, 660, 615};
    return s;
}

int DeviceState::CardCount() const {
    return int(std::count_if(cardSlots.begin(), cardSlots.end(), [](const SimCardSlot& slot) {
        return slot.kind == SimCardSlot::Kind::Card;
    }));
}

std::vector<std::pair<qint64, int>> DeviceState::Cards() const {
    std::vector<std::pair<qint64, int>> cards;
    for (const SimCardSlot& slot : cardSlots) {
        if (slot.kind == SimCardSlot::Kind::Card) {
            cards.emplace_back(slot.cardNo, slot.userCode);
        }
    }
    return cards;
}

bool DeviceState::HasCard(qint64 cardNo) const {
    return std::any_of(cardSlots.begin(), cardSlots.end(), [cardNo](const SimCardSlot& slot) {
        return slot.kind == SimCardSlot::Kind::Card && slot.cardNo == cardNo;
    });
}

bool DeviceState::AddCard(qint64 cardNo, int userCode) {
    // The no-card value is reported as added but never stored.
    if (cardNo == kNoCard) {
        return true;
    }
    // A card that is already stored keeps its slot; only its user code changes.
    for (SimCardSlot& slot : cardSlots) {
        if (slot.kind == SimCardSlot::Kind::Card && slot.cardNo == cardNo) {
            slot.userCode = userCode;
            return true;
        }
    }
    // The first slot after the last one ever used; when the end is reached, reuse the
    // first deleted slot.
    auto lastUsed = std::find_if(cardSlots.rbegin(), cardSlots.rend(), [](const SimCardSlot& s) {
        return s.kind != SimCardSlot::Kind::Empty;
    });
    // base() points one past the found slot; if no slot was ever used it equals begin(), so the
    // first card goes to slot 0. With slots 0 to 4 used and slot 2 deleted, the next card goes to
    // slot 5.
    auto target = lastUsed.base();  // the slot after the last used one
    if (target == cardSlots.end()) {
        // Only once the last slot is in use: the first slot not holding a card. False only when
        // all slots hold cards.
        target = std::find_if(cardSlots.begin(), cardSlots.end(), [](const SimCardSlot& s) {
            return s.kind != SimCardSlot::Kind::Card;
        });
        if (target == cardSlots.end()) {
            return false;
        }
    }
    *target = SimCardSlot{SimCardSlot::Kind::Card, cardNo, userCode};
    return true;
}

bool DeviceState::DeleteCard(qint64 cardNo) {
    for (SimCardSlot& slot : cardSlots) {
        if (slot.kind == SimCardSlot::Kind::Card && slot.cardNo == cardNo) {
            // Only the kind changes; the number stays, so frame reads still show it as deleted.
            slot.kind = SimCardSlot::Kind::Deleted;
            return true;
        }
    }
    return false;
}

void DeviceState::ClearCards() {
    // A default slot is Empty with number 0 and user code 0.
    std::fill(cardSlots.begin(), cardSlots.end(), SimCardSlot{});
}

QString SimText(const QByteArray& busBytes) {
    return AnsiToUnicodeStr(busBytes);
}

QByteArray SimBytes(const QString& text) {
    return UnicodeToAnsiStr(text);
}

QString SimCardText(qint64 cardNo) {
    if (cardNo == DeviceState::kNoCard) {
        return {};
    }
    return QString::number(cardNo).rightJustified(8, QLatin1Char('0'));
}

qint64 SimParseCard(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return DeviceState::kNoCard;
    }
    // Up to 8 characters, digits only, so signs and spaces inside are rejected. An 8-digit text
    // equal to kNoCard parses to the same value as an empty text.
    if (t.size() > 8 || !std::all_of(t.begin(), t.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        })) {
        return -1;
    }
    return t.toLongLong();
}

double SimStandbyVolts(int reading) {
    // Example: 360 * 57 / 2048 + 4.4 = 14.42 V; the work supply uses 5.3, so 300 gives 13.65 V.
    return reading * kReadingVolts + 4.4;
}

double SimWorkVolts(int reading) {
    return reading * kReadingVolts + 5.3;
}
