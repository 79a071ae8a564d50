#pragma once
// The comparison of a card list (a card file, the card file page) with the cards a door station
// holds: which cards only the list has, which only the station, which both hold under other
// user codes, and the two master cards when they differ. The card sync (ops) and the station
// history share it.
//
// Card numbers compare as they stand, trimmed of blanks. User codes compare as two digits ("5"
// and "05" are the same). A master card that is empty counts as unset, as "00000000" does. A
// card listed twice counts once, with its first user code. Each list comes in ascending order
// of card numbers.

#include <QString>

#include <optional>
#include <vector>

#include "device/DeviceRecord.h"

// A card list and its two master cards, as a card file or a card read of the station holds
// them ("00000000" or empty for an unset master card).
struct CardHolding {
    CardList cards;
    QString masterAdd;
    QString masterDel;
};

struct CardUserCodeChange {
    QString cardNo;
    QString stationUserCode;
    QString listUserCode;
    bool operator==(const CardUserCodeChange&) const = default;
};

struct MasterCardChange {
    QString station;
    QString list;
    bool operator==(const MasterCardChange&) const = default;
};

struct CardComparison {
    CardList onlyInList;     // each with the list's user code
    CardList onlyOnStation;  // each with the station's user code
    std::vector<CardUserCodeChange> userCodeChanged;
    std::optional<MasterCardChange> masterAdd;  // set only when the two differ
    std::optional<MasterCardChange> masterDel;

    // No user card differs (the master cards aside).
    bool SameCards() const {
        return onlyInList.empty() && onlyOnStation.empty() && userCodeChanged.empty();
    }
    bool SameMasters() const { return !masterAdd && !masterDel; }
    bool Same() const { return SameCards() && SameMasters(); }
};

CardComparison CompareCards(const CardHolding& station, const CardHolding& list);

// A comparison as rows, the way the history's differences and kv450ctl's card lines show it.
enum class CardDifferenceKind {
    OnlyInList,       // "+": the card and the list's user code
    OnlyOnStation,    // "-": the card and the station's user code
    UserCodeChanged,  // "~": the card and both user codes
    MasterAdd,        // "master-add": both master cards, no card number
    MasterDel,        // "master-del"
};

struct CardDifference {
    CardDifferenceKind kind = CardDifferenceKind::OnlyInList;
    QString cardNo;   // empty for a master card
    QString station;  // the station's user code or master card; empty for OnlyInList
    QString list;     // the list's; empty for OnlyOnStation
    bool operator==(const CardDifference&) const = default;
};

// The rows in the comparison's order: "+", "-", "~", then the two master cards.
std::vector<CardDifference> CardDifferences(const CardComparison& comparison);
// "+", "-", "~", "master-add", "master-del".
QString CardDifferenceWord(CardDifferenceKind kind);

// A user code as the comparison reads it: one or two digits as two ("5" -> "05"), anything
// else trimmed as it stands.
QString ComparedUserCode(const QString& userCode);
// A master card as the comparison reads it: trimmed, "00000000" when empty.
QString ComparedMasterCard(const QString& cardNo);
