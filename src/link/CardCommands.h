#pragma once

// Access card commands, codes 0xC0 to 0xC9.

#include "link/DeviceCommand.h"
#include "link/InfoCommands.h"

#include <QString>

#include <array>

// The door station's card number for "no card".
inline constexpr char kNoCardNo[] = "16777215";
// Cards a card request or a card-list reply holds at most.
constexpr int kMaxCardsPerCmd = 21;

// Card number text (up to 8 decimal digits) to 4 offset-BCD bytes; throws PayloadError
// for anything else.
QByteArray CardNoToBytes(const QString& cardNo);
// 4 bytes to the card number text: each byte - 0x30 as two upper-case hexadecimal digits.
QString BytesToCardNo(const QByteArray& bytes);
// User code text 0..99 to its 2 bytes (32 sent as 0, 0 sent as 0x99); throws PayloadError
// for anything else.
QByteArray UserCodeToBytes(const QString& userCode);
// 2 bytes to the user code text (0 reads as 32, 0x99 as 0), at least two digits.
QString BytesToUserCode(quint8 high, quint8 low);

// 0xC0 access information.
class RequestC0ReadAccessInfo : public RegisteredCommand<RequestC0ReadAccessInfo, ParamVerRequest> {};

class ReplyC0AccessInfo : public RegisteredCommand<ReplyC0AccessInfo> {
public:
    void DoParse() override;
    int CardCount() const { return m_cardCount; }
    void SetCardCount(int v) { m_cardCount = v; }
    // "00000000" when none is set.
    const QString& MasterCardDelete() const { return m_masterCardDelete; }
    void SetMasterCardDelete(const QString& v) { m_masterCardDelete = v; }
    const QString& MasterCardAdd() const { return m_masterCardAdd; }
    void SetMasterCardAdd(const QString& v) { m_masterCardAdd = v; }
    bool HasAccess() const { return m_hasAccess; }
    void SetHasAccess(bool v) { m_hasAccess = v; }

private:
    int m_cardCount = 0;
    QString m_masterCardDelete;
    QString m_masterCardAdd;
    bool m_hasAccess = false;
};

// 0xC1 read one frame (0..66) of the card list.
class RequestC1ReadCardFrame : public RegisteredCommand<RequestC1ReadCardFrame> {
public:
    static constexpr int kLastFrameNo = 66;
    void DoPacking() override;
    int FrameNo() const { return m_frameNo; }
    void SetFrameNo(int v) { m_frameNo = v; }

private:
    int m_frameNo = 0;
};

// Cards with their user codes, as the 0xC1 reply reads them and 0xC4 / 0xC7 send them.
class CardListFields {
public:
    // CardNos/RoomNos are valid for 0 .. CardCount()-1 (an index outside 0..20 gives an empty
    // text).
    int CardCount() const { return m_cardCount; }
    QString CardNos(int index) const;
    QString RoomNos(int index) const;
    // Appends a card; false (and nothing stored) when 21 are held already.
    bool AddCard(const QString& CardNo, const QString& RoomNo);

protected:
    std::array<QString, kMaxCardsPerCmd> m_cardNos;
    std::array<QString, kMaxCardsPerCmd> m_roomNos;
    int m_cardCount = 0;
};

// The cards held in the reply (AddCard builds a reply in code).
class ReplyC1CardFrame : public RegisteredCommand<ReplyC1CardFrame>, public CardListFields {
public:
    static constexpr int kLastFrameMaxRecords = 10;
    void DoParse() override;
    int FrameNo() const { return m_frameNo; }
    void SetFrameNo(int v) { m_frameNo = v; }

private:
    int m_frameNo = 0;
};

// 0xC2 clear all user cards.
class RequestC2ClearCards : public RegisteredCommand<RequestC2ClearCards, ParamVerRequest> {};
class ReplyC2ClearCards : public RegisteredCommand<ReplyC2ClearCards, ResultReply> {};

// 0xC3 delete cards by number.
class RequestC3DeleteCards : public RegisteredCommand<RequestC3DeleteCards> {
public:
    void DoPacking() override;
    // False (and nothing stored) when the command already holds 21 cards.
    bool AddCard(const QString& CardNo);
    int CardCount() const { return m_cardCount; }
    QString CardNos(int index) const;

private:
    std::array<QString, kMaxCardsPerCmd> m_cardNos;
    int m_cardCount = 0;
};
class ReplyC3DeleteCards : public RegisteredCommand<ReplyC3DeleteCards, ResultReply> {};

// Cards with their user codes, the payload of 0xC4 and 0xC7.
class CardListRequest : public DeviceCommand, public CardListFields {
public:
    void DoPacking() override;
};

// 0xC4 add cards with their user codes (up to 15 per frame).
class RequestC4AddCards : public RegisteredCommand<RequestC4AddCards, CardListRequest> {
public:
    static constexpr int kCardsPerFrame = 15;
};
class ReplyC4AddCards : public RegisteredCommand<ReplyC4AddCards, ResultReply> {};

// 0xC5 set the master card for adding.
class RequestC5SetAddMaster : public RegisteredCommand<RequestC5SetAddMaster> {
public:
    void DoPacking() override;
    const QString& MasterCardAdd() const { return m_masterCardAdd; }
    void SetMasterCardAdd(const QString& v) { m_masterCardAdd = v; }

private:
    QString m_masterCardAdd;
};
class ReplyC5SetAddMaster : public RegisteredCommand<ReplyC5SetAddMaster, ResultReply> {};

// 0xC6 set the master card for deleting.
class RequestC6SetDeleteMaster : public RegisteredCommand<RequestC6SetDeleteMaster> {
public:
    void DoPacking() override;
    const QString& MasterCardDelete() const { return m_masterCardDelete; }
    void SetMasterCardDelete(const QString& v) { m_masterCardDelete = v; }

private:
    QString m_masterCardDelete;
};
class ReplyC6SetDeleteMaster : public RegisteredCommand<ReplyC6SetDeleteMaster, ResultReply> {};

// 0xC7 add cards with their user codes (the single-card dialog sends one).
class RequestC7AddCard : public RegisteredCommand<RequestC7AddCard, CardListRequest> {};
class ReplyC7AddCard : public RegisteredCommand<ReplyC7AddCard, ResultReply> {};

// 0xC8 read the card last swiped at the reader.
class RequestC8ReadSwipe : public RegisteredCommand<RequestC8ReadSwipe, ParamVerRequest> {};

class ReplyC8Swipe : public RegisteredCommand<ReplyC8Swipe> {
public:
    void DoParse() override;
    // Empty when nothing was swiped.
    const QString& CardNo() const { return m_cardNo; }
    void SetCardNo(const QString& v) { m_cardNo = v; }

private:
    QString m_cardNo;
};

// 0xC9 forget the last swiped card.
class RequestC9ResetSwipe : public RegisteredCommand<RequestC9ResetSwipe, ParamVerRequest> {};
class ReplyC9ResetSwipe : public RegisteredCommand<ReplyC9ResetSwipe, ResultReply> {};
