// 0xC0..0xC9: access cards, master cards and the swipe buffer.

#include "link/Codecs.h"
#include "sim/StationHandlers.h"

namespace {

using namespace simwire;

constexpr char kSuccess = '1';
constexpr char kFailure = '0';  // access control not supported, bad card number
constexpr char kMemoryFull = '2';
// RecordCount refuses a payload claiming more cards than this, before any length check.
constexpr int kMaxCardsPerCommand = 21;

// A reply is '0' followed by the result character; kMemoryFull, for example, gives "02".
HandlerOutcome Result(char code) {
    return HandlerOutcome::Reply(QByteArray("0") + code);
}

// The refusal a result-code command gets before touching the state, if any.
std::optional<HandlerOutcome> Refusal(const HandlerContext& ctx) {
    // A configured refusal overrides the state check; only its first character is sent, so "2x"
    // replies "02".
    if (!ctx.faults.refusedCardCode.isEmpty()) {
        return Result(ctx.faults.refusedCardCode.at(0));
    }
    // Without access control, every command that would change the card memory reports kFailure.
    if (!ctx.state.haveAccess) {
        return Result(kFailure);
    }
    return std::nullopt;
}

HandlerOutcome AccessInfo(const QByteArray&, HandlerContext& ctx) {
    const DeviceState& s = ctx.state;
    QByteArray r("0");
    r.append(s.haveAccess ? '1' : '0');
    // Reply: '0', the access flag, the stored card count as 2 BCD bytes capped at 9999 (0 without
    // access), then both master cards.
    r += IntToBcdBytes(s.haveAccess ? qMin(s.CardCount(), 9999) : 0, 2);
    r += CardBytes(s.masterCardAdd) + CardBytes(s.masterCardDel);
    return HandlerOutcome::Reply(r);
}

// An empty slot is six 0xFF bytes; a deleted slot keeps its card number, followed by a two-byte
// marker in place of the user code.
QByteArray SlotRecord(const SimCardSlot& slot) {
    switch (slot.kind) {
        case SimCardSlot::Kind::Card:
            return CardBytes(slot.cardNo) + UserCodeBytes(slot.userCode);
        case SimCardSlot::Kind::Deleted:
            return CardBytes(slot.cardNo) + QByteArray("\xFF\xFE", 2);
        case SimCardSlot::Kind::Empty:
            break;
    }
    return QByteArray(6, char(0xFF));
}

HandlerOutcome ReadCardFrame(const QByteArray& p, HandlerContext& ctx) {
    if (p.size() < 2) {
        return HandlerOutcome::Refused();
    }
    // The frame number is the byte minus '0', so bytes above '9' reach later frames: 0x72 gives
    // frame 66, which starts at slot 990 and holds only 10 records.
    const int frame = quint8(p.at(1)) - 0x30;
    if (frame < 0) {
        return HandlerOutcome::Refused();
    }
    const int first = frame * DeviceState::kCardsPerFrame;
    const int slotCount = int(ctx.state.cardSlots.size());
    int count = 0;
    // Without access, or for a frame past the end, the reply carries zero records instead of a
    // refusal.
    if (ctx.state.haveAccess && first < slotCount) {
        count = qMin(DeviceState::kCardsPerFrame, slotCount - first);
    }
    QByteArray r("0");
    r.append(Digit(count));
    r.append(Digit(frame));
    for (int i = 0; i < count; ++i) {
        r += SlotRecord(ctx.state.cardSlots[size_t(first + i)]);
    }
    return HandlerOutcome::Reply(r);
}

HandlerOutcome ClearCards(const QByteArray&, HandlerContext& ctx) {
    if (auto refusal = Refusal(ctx)) {
        return *refusal;
    }
    ctx.state.ClearCards();
    return Result(kSuccess);
}

// The card count at P1 and `recordSize` bytes per card from P2; -1 when the payload does not
// hold them.
int RecordCount(const QByteArray& p, int recordSize) {
    if (p.size() < 2) {
        return -1;
    }
    // Example: 3 add records of 6 bytes need at least 2 + 18 = 20 payload bytes; a shorter payload
    // gives -1 and the command is refused.
    const int n = quint8(p.at(1)) - 0x30;
    if (n < 0 || n > kMaxCardsPerCommand || p.size() < 2 + n * recordSize) {
        return -1;
    }
    return n;
}

HandlerOutcome DeleteCards(const QByteArray& p, HandlerContext& ctx) {
    const int n = RecordCount(p, 4);
    if (n < 0) {
        return HandlerOutcome::Refused();
    }
    if (auto refusal = Refusal(ctx)) {
        return *refusal;
    }
    // Every number is decoded before anything is deleted, so one bad record fails the command and
    // leaves the memory untouched.
    std::vector<qint64> cards;
    for (int i = 0; i < n; ++i) {
        const qint64 card = CardFromBytes(p.mid(2 + 4 * i, 4));
        if (card < 0) {
            return Result(kFailure);
        }
        cards.push_back(card);
    }
    for (qint64 card : cards) {
        ctx.state.DeleteCard(card);  // deleting an unknown card is not an error
    }
    return Result(kSuccess);
}

HandlerOutcome AddCards(const QByteArray& p, HandlerContext& ctx) {
    const int n = RecordCount(p, 6);
    if (n < 0) {
        return HandlerOutcome::Refused();
    }
    if (auto refusal = Refusal(ctx)) {
        return *refusal;
    }
    std::vector<std::pair<qint64, int>> cards;
    for (int i = 0; i < n; ++i) {
        const int at = 2 + 6 * i;
        const qint64 card = CardFromBytes(p.mid(at, 4));
        const int userCode = UserCodeFromBytes(quint8(p.at(at + 4)), quint8(p.at(at + 5)));
        if (card < 0 || userCode < 0) {
            return Result(kFailure);
        }
        cards.emplace_back(card, userCode);
    }
    // Cards are added one at a time; if the memory fills partway, the cards already added stay and
    // the reply is kMemoryFull.
    for (const auto& [card, userCode] : cards) {
        if (!ctx.state.AddCard(card, userCode)) {
            return Result(kMemoryFull);
        }
    }
    return Result(kSuccess);
}

HandlerOutcome SetMasterCard(const QByteArray& p, HandlerContext& ctx, qint64 DeviceState::*which) {
    // The payload is the command byte followed by the 4 card bytes.
    if (p.size() < 5) {
        return HandlerOutcome::Refused();
    }
    if (auto refusal = Refusal(ctx)) {
        return *refusal;
    }
    const qint64 card = CardFromBytes(p.mid(1, 4));
    if (card < 0) {
        return Result(kFailure);
    }
    // "00000000" is how the PC shows an unset master card; it clears it.
    ctx.state.*which = card == 0 ? DeviceState::kNoCard : card;
    return Result(kSuccess);
}

HandlerOutcome ReadSwipe(const QByteArray&, HandlerContext& ctx) {
    // Without access the reply reads as no card, but the buffer itself is left as it is.
    const qint64 card = ctx.state.haveAccess ? ctx.state.swipedCard : DeviceState::kNoCard;
    return HandlerOutcome::Reply(QByteArray("0") + CardBytes(card));
}

HandlerOutcome ForgetSwipe(const QByteArray&, HandlerContext& ctx) {
    if (auto refusal = Refusal(ctx)) {
        return *refusal;
    }
    ctx.state.swipedCard = DeviceState::kNoCard;
    return Result(kSuccess);
}

}  // namespace

void RegisterCardHandlers(HandlerRegistry& registry) {
    registry.Add(0xC0, AccessInfo);
    registry.Add(0xC1, ReadCardFrame);
    registry.Add(0xC2, ClearCards);
    registry.Add(0xC3, DeleteCards);
    registry.Add(0xC4, AddCards);
    // The member pointer lets one handler set either master card.
    registry.Add(0xC5, [](const QByteArray& p, HandlerContext& ctx) {
        return SetMasterCard(p, ctx, &DeviceState::masterCardAdd);
    });
    registry.Add(0xC6, [](const QByteArray& p, HandlerContext& ctx) {
        return SetMasterCard(p, ctx, &DeviceState::masterCardDel);
    });
    // 0xC7 uses the same payload and gives the same replies as 0xC4.
    registry.Add(0xC7, AddCards);
    registry.Add(0xC8, ReadSwipe);
    registry.Add(0xC9, ForgetSwipe);
}
