#pragma once

// Access card commands, codes 0xC0 to 0xC9.

#include "DeviceCmd.h"
#include "InfoCmds.h"

#include <QString>

#include <array>

// The door station's card number for "no card".
inline constexpr char kNoCardNo[] = "16777215";
// Cards a card request or a card-list reply holds at most.
constexpr int kMaxCardsPerCmd = 21;

// Card number text (up to 8 decimal digits) to 4 offset-BCD bytes; throws TCmdPayloadError
// for anything else.
QByteArray CardNoToBytes(const QString& cardNo);
// 4 bytes to the card number text: each byte - 0x30 as two upper-case hexadecimal digits.
QString BytesToCardNo(const QByteArray& bytes);
// User code text 0..99 to its 2 bytes (32 sent as 0, 0 sent as 0x99); throws TCmdPayloadError
// for anything else.
QByteArray UserCodeToBytes(const QString& userCode);
// 2 bytes to the user code text (0 reads as 32, 0x99 as 0), at least two digits.
QString BytesToUserCode(quint8 high, quint8 low);

// 0xC0 access information.
class TDeviceCmd_C0_S : public TDeviceCmdImpl<TDeviceCmd_C0_S, TParamVerOnlyCmd> {};

class TDeviceCmd_C0_R : public TDeviceCmdImpl<TDeviceCmd_C0_R> {
public:
    void DoParse() override;
    int CardCount() const { return FCardCount; }
    void SetCardCount(int v) { FCardCount = v; }
    // "00000000" when none is set.
    const QString& MCard_Del() const { return FMCard_Del; }
    void SetMCard_Del(const QString& v) { FMCard_Del = v; }
    const QString& MCard_Add() const { return FMCard_Add; }
    void SetMCard_Add(const QString& v) { FMCard_Add = v; }
    bool HavAccess() const { return FHavAccess; }
    void SetHavAccess(bool v) { FHavAccess = v; }

private:
    int FCardCount = 0;
    QString FMCard_Del;
    QString FMCard_Add;
    bool FHavAccess = false;
};

// 0xC1 read one frame (0..66) of the card list.
class TDeviceCmd_C1_S : public TDeviceCmdImpl<TDeviceCmd_C1_S> {
public:
    static constexpr int kLastFrameNo = 66;
    void DoPacking() override;
    int FrameNo() const { return FFrameNo; }
    void SetFrameNo(int v) { FFrameNo = v; }

private:
    int FFrameNo = 0;
};

// Cards with their user codes, as the 0xC1 reply reads them and 0xC4 / 0xC7 send them.
class TCardListFields {
public:
    // CardNos/RoomNos are valid for 0 .. CardCount()-1 (an index outside 0..20 gives an empty
    // text).
    int CardCount() const { return FCardCount; }
    QString CardNos(int index) const;
    QString RoomNos(int index) const;
    // Appends a card; false (and nothing stored) when 21 are held already.
    bool AddCard(const QString& CardNo, const QString& RoomNo);

protected:
    std::array<QString, kMaxCardsPerCmd> FCardNos;
    std::array<QString, kMaxCardsPerCmd> FRoomNos;
    int FCardCount = 0;
};

// The cards held in the reply (AddCard builds a reply in code).
class TDeviceCmd_C1_R : public TDeviceCmdImpl<TDeviceCmd_C1_R>, public TCardListFields {
public:
    static constexpr int kLastFrameMaxRecords = 10;
    void DoParse() override;
    int FrameNo() const { return FFrameNo; }
    void SetFrameNo(int v) { FFrameNo = v; }

private:
    int FFrameNo = 0;
};

// 0xC2 clear all user cards.
class TDeviceCmd_C2_S : public TDeviceCmdImpl<TDeviceCmd_C2_S, TParamVerOnlyCmd> {};
class TDeviceCmd_C2_R : public TDeviceCmdImpl<TDeviceCmd_C2_R, TDeviceCmd_Ret> {};

// 0xC3 delete cards by number.
class TDeviceCmd_C3_S : public TDeviceCmdImpl<TDeviceCmd_C3_S> {
public:
    void DoPacking() override;
    // False (and nothing stored) when the command already holds 21 cards.
    bool AddCard(const QString& CardNo);
    int CardCount() const { return FCardCount; }
    QString CardNos(int index) const;

private:
    std::array<QString, kMaxCardsPerCmd> FCardNos;
    int FCardCount = 0;
};
class TDeviceCmd_C3_R : public TDeviceCmdImpl<TDeviceCmd_C3_R, TDeviceCmd_Ret> {};

// Cards with their user codes, the payload of 0xC4 and 0xC7.
class TCardListCmd : public TBaseDeviceCmd, public TCardListFields {
public:
    void DoPacking() override;
};

// 0xC4 add cards with their user codes (up to 15 per frame).
class TDeviceCmd_C4_S : public TDeviceCmdImpl<TDeviceCmd_C4_S, TCardListCmd> {
public:
    static constexpr int kCardsPerFrame = 15;
};
class TDeviceCmd_C4_R : public TDeviceCmdImpl<TDeviceCmd_C4_R, TDeviceCmd_Ret> {};

// 0xC5 set the master card for adding.
class TDeviceCmd_C5_S : public TDeviceCmdImpl<TDeviceCmd_C5_S> {
public:
    void DoPacking() override;
    const QString& MCard_Add() const { return FMCard_Add; }
    void SetMCard_Add(const QString& v) { FMCard_Add = v; }

private:
    QString FMCard_Add;
};
class TDeviceCmd_C5_R : public TDeviceCmdImpl<TDeviceCmd_C5_R, TDeviceCmd_Ret> {};

// 0xC6 set the master card for deleting.
class TDeviceCmd_C6_S : public TDeviceCmdImpl<TDeviceCmd_C6_S> {
public:
    void DoPacking() override;
    const QString& MCard_Del() const { return FMCard_Del; }
    void SetMCard_Del(const QString& v) { FMCard_Del = v; }

private:
    QString FMCard_Del;
};
class TDeviceCmd_C6_R : public TDeviceCmdImpl<TDeviceCmd_C6_R, TDeviceCmd_Ret> {};

// 0xC7 add cards with their user codes (the single-card dialog sends one).
class TDeviceCmd_C7_S : public TDeviceCmdImpl<TDeviceCmd_C7_S, TCardListCmd> {};
class TDeviceCmd_C7_R : public TDeviceCmdImpl<TDeviceCmd_C7_R, TDeviceCmd_Ret> {};

// 0xC8 read the card last swiped at the reader.
class TDeviceCmd_C8_S : public TDeviceCmdImpl<TDeviceCmd_C8_S, TParamVerOnlyCmd> {};

class TDeviceCmd_C8_R : public TDeviceCmdImpl<TDeviceCmd_C8_R> {
public:
    void DoParse() override;
    // Empty when nothing was swiped.
    const QString& CardNo() const { return FCardNo; }
    void SetCardNo(const QString& v) { FCardNo = v; }

private:
    QString FCardNo;
};

// 0xC9 forget the last swiped card.
class TDeviceCmd_C9_S : public TDeviceCmdImpl<TDeviceCmd_C9_S, TParamVerOnlyCmd> {};
class TDeviceCmd_C9_R : public TDeviceCmdImpl<TDeviceCmd_C9_R, TDeviceCmd_Ret> {};
