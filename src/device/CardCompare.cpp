/*
 * Compares a station's card holding with a list's. Both lists are indexed in ordered maps by
 * trimmed card number, and each map is then walked against the other. The master cards are
 * compared separately after normalising. CardDifferences flattens the result into rows, and
 * CardDifferenceWord gives each kind its marker.
 */
#include "device/CardCompare.h"

#include <map>

#include "station/UserCode.h"

namespace {

// The cards of a list by number (ascending), each with its first user code.
std::map<QString, QString> CardsByNumber(const CardList& cards) {
    std::map<QString, QString> byNumber;
    // emplace leaves an existing key alone, so a repeated card keeps the user code of its first
    // appearance.
    for (const CardItem& card : cards)
        byNumber.emplace(card.CardNo().trimmed(), ComparedUserCode(card.UserCode()));
    return byNumber;
}

std::optional<MasterCardChange> MasterChange(const QString& station, const QString& list) {
    // Both sides are normalised, so an empty card and "00000000" compare equal; a change reports
    // the normalised forms.
    const QString held = ComparedMasterCard(station);
    const QString wanted = ComparedMasterCard(list);
    if (held == wanted)
        return std::nullopt;
    return MasterCardChange{held, wanted};
}

}  // namespace

QString ComparedUserCode(const QString& userCode) {
    const QString code = userCode.trimmed();
    const std::optional<int> value = ParseCardUserCode(code);
    // A code that ParseCardUserCode accepts is rewritten by FormatUserCode ("5" gives "05"); any
    // other code compares as trimmed text.
    return value ? FormatUserCode(*value) : code;
}

QString ComparedMasterCard(const QString& cardNo) {
    const QString card = cardNo.trimmed();
    return card.isEmpty() ? QStringLiteral("00000000") : card;
}

CardComparison CompareCards(const CardHolding& station, const CardHolding& list) {
    CardComparison result;
    const std::map<QString, QString> held = CardsByNumber(station.cards);
    const std::map<QString, QString> wanted = CardsByNumber(list.cards);
    // The recorded cards carry the trimmed number and the normalised code, in the maps' ascending
    // key order.
    for (const auto& [cardNo, userCode] : wanted) {
        const auto it = held.find(cardNo);
        if (it == held.end())
            result.onlyInList.emplace_back(userCode, cardNo);
        else if (it->second != userCode)
            result.userCodeChanged.push_back({cardNo, it->second, userCode});
    }
    // This second pass finds the station cards that the list lacks.
    for (const auto& [cardNo, userCode] : held) {
        if (!wanted.contains(cardNo))
            result.onlyOnStation.emplace_back(userCode, cardNo);
    }
    result.masterAdd = MasterChange(station.masterAdd, list.masterAdd);
    result.masterDel = MasterChange(station.masterDel, list.masterDel);
    return result;
}

std::vector<CardDifference> CardDifferences(const CardComparison& c) {
    std::vector<CardDifference> rows;
    for (const CardItem& card : c.onlyInList)
        rows.push_back({CardDifferenceKind::OnlyInList, card.CardNo(), QString(), card.UserCode()});
    for (const CardItem& card : c.onlyOnStation)
        rows.push_back(
            {CardDifferenceKind::OnlyOnStation, card.CardNo(), card.UserCode(), QString()});
    for (const CardUserCodeChange& change : c.userCodeChanged)
        rows.push_back({CardDifferenceKind::UserCodeChanged, change.cardNo, change.stationUserCode,
                        change.listUserCode});
    if (c.masterAdd)
        rows.push_back(
            {CardDifferenceKind::MasterAdd, QString(), c.masterAdd->station, c.masterAdd->list});
    if (c.masterDel)
        rows.push_back(
            {CardDifferenceKind::MasterDel, QString(), c.masterDel->station, c.masterDel->list});
    return rows;
}

QString CardDifferenceWord(CardDifferenceKind kind) {
    switch (kind) {
        case CardDifferenceKind::OnlyInList:
            return QStringLiteral("+");
        case CardDifferenceKind::OnlyOnStation:
            return QStringLiteral("-");
        case CardDifferenceKind::UserCodeChanged:
            return QStringLiteral("~");
        case CardDifferenceKind::MasterAdd:
            return QStringLiteral("master-add");
        case CardDifferenceKind::MasterDel:
            // The case breaks to the return after the switch, so every path returns a value.
            break;
    }
    return QStringLiteral("master-del");
}
