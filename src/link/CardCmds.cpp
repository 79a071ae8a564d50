/*
 * Converts card numbers and user codes between text and bus bytes, and packs or parses the
 * payloads of card commands 0xC0 to 0xC8. Requests build, in DoPacking, a parameter-version byte,
 * a count or frame digit and fixed-size card records. Replies read that layout back in DoParse
 * once RequirePayload has checked the minimum length. TCardListFields keeps up to 21 card and
 * user-code pairs in parallel arrays for the 0xC1 reply and the 0xC4/0xC7 requests.
 */
#include "CardCmds.h"

#include "CmdPayload.h"
#include "Codecs.h"

namespace {

// Accepts only 1 to maxDigits ASCII digits. Callers trim first, so outer spaces pass, but a sign,
// an inner space or a decimal point fails.
bool IsDecimal(const QString& text, int maxDigits) {
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString At(const std::array<QString, kMaxCardsPerCmd>& list, int index) {
    return index >= 0 && index < kMaxCardsPerCmd ? list[index] : QString();
}

}  // namespace

QByteArray CardNoToBytes(const QString& cardNo) {
    const QString digits = cardNo.trimmed();
    if (!IsDecimal(digits, 8)) {
        throw TCmdPayloadError("invalid card number: " + cardNo.toStdString());
    }
    return CheckedBcdBytes(digits.toLongLong(), 4);
}

QString BytesToCardNo(const QByteArray& bytes) {
    QString text;
    // Each byte minus 0x30 becomes two hex digits, so 0x31 0x32 0x33 0x34 gives "01020304". Bytes
    // below 0x30 wrap around through the quint8 cast.
    for (char b : bytes) {
        text +=
            QString::number(static_cast<quint8>(b - 0x30), 16).toUpper().rightJustified(2, u'0');
    }
    return text;
}

QByteArray UserCodeToBytes(const QString& userCode) {
    const QString digits = userCode.trimmed();
    if (!IsDecimal(digits, 2)) {
        throw TCmdPayloadError("invalid user code: " + userCode.toStdString());
    }
    // Worked values: "05" is sent as 0x30 0x35, and "32" as 0x30 0x30. "00" maps to 0x99 and is
    // sent as 0x30 0xC9. For codes 0..99 the high byte is 0x30.
    int u = digits.toInt();
    if (u == 32) {
        u = 0;
    } else if (u == 0) {
        u = 0x99;
    }
    QByteArray bytes;
    bytes += static_cast<char>(((u >> 8) & 0xFF) + 0x30);
    bytes += static_cast<char>((u & 0xFF) + 0x30);
    return bytes;
}

QString BytesToUserCode(quint8 high, quint8 low) {
    // Undoes UserCodeToBytes: 0x30 0xC9 gives 0x99 and reads as "00", while 0x30 0x30 reads as
    // "32".
    int u = static_cast<quint8>(high - 0x30) * 256 + static_cast<quint8>(low - 0x30);
    if (u == 0) {
        u = 32;
    } else if (u == 0x99) {
        u = 0;
    }
    return IntToZeroPadStr(u, 2);
}

// ---- cards with user codes (0xC1 reply, 0xC4, 0xC7) ----

bool TCardListFields::AddCard(const QString& CardNo, const QString& RoomNo) {
    if (FCardCount >= kMaxCardsPerCmd)
        return false;
    FCardNos[FCardCount] = CardNo;
    FRoomNos[FCardCount] = RoomNo;
    ++FCardCount;
    return true;
}

QString TCardListFields::CardNos(int index) const {
    return At(FCardNos, index);
}
QString TCardListFields::RoomNos(int index) const {
    return At(FRoomNos, index);
}

// ---- 0xC0 ----

void TDeviceCmd_C0_R::DoParse() {
    // Payload layout: version byte, access flag ('1' means yes), a 2-byte BCD card count, then the
    // add and delete master cards of 4 bytes each.
    RequirePayload(12);
    const QByteArray& d = CmdData();
    SetParamVer(d.at(0));
    FHavAccess = d.at(1) == '1';
    FCardCount = static_cast<int>(BcdBytesToInt(d.mid(2, 2)));
    FMCard_Add = BytesToCardNo(d.mid(4, 4));
    FMCard_Del = BytesToCardNo(d.mid(8, 4));
    if (FMCard_Add == QLatin1String(kNoCardNo))
        FMCard_Add = QStringLiteral("00000000");
    if (FMCard_Del == QLatin1String(kNoCardNo))
        FMCard_Del = QStringLiteral("00000000");
}

// ---- 0xC1 ----

void TDeviceCmd_C1_S::DoPacking() {
    QByteArray d(1, ParamVer());
    d += OffsetDigit(FFrameNo);
    SetCmdData(d);
}

void TDeviceCmd_C1_R::DoParse() {
    RequirePayload(3);
    const QByteArray& d = CmdData();
    FCardCount = 0;
    SetParamVer(d.at(0));
    // Byte 1 is not read. Byte 2 holds the frame number offset by 0x30, and 6-byte records follow
    // it.
    FFrameNo = static_cast<quint8>(d.at(2)) - 0x30;
    // Integer division drops a partial trailing record: 62 payload bytes give (62 - 3) / 6 = 9
    // records. In frame 66 no more than 10 records are taken.
    int records = static_cast<int>((d.size() - 3) / 6);
    if (FFrameNo == TDeviceCmd_C1_S::kLastFrameNo && records > kLastFrameMaxRecords) {
        records = kLastFrameMaxRecords;
    }
    // Each record is 4 card bytes, then the high and low user-code bytes. Parsing stops once 21
    // cards are held.
    for (int i = 0; i < records && FCardCount < kMaxCardsPerCmd; ++i) {
        const int at = 3 + 6 * i;
        const quint8 high = static_cast<quint8>(d.at(at + 4));
        const quint8 low = static_cast<quint8>(d.at(at + 5));
        if (high == 0xFF && (low == 0xFF || low == 0xFE))
            continue;  // empty or deleted slot
        const QString cardNo = BytesToCardNo(d.mid(at, 4));
        if (cardNo == QLatin1String(kNoCardNo))
            continue;
        AddCard(cardNo, BytesToUserCode(high, low));
    }
}

// ---- 0xC3 ----

void TDeviceCmd_C3_S::DoPacking() {
    // Version byte, card-count digit, then 4 bytes per card. A bad card number throws before
    // SetCmdData is reached.
    QByteArray d(1, ParamVer());
    d += OffsetDigit(FCardCount);
    for (int i = 0; i < FCardCount; ++i)
        d += CardNoToBytes(FCardNos[i]);
    SetCmdData(d);
}

bool TDeviceCmd_C3_S::AddCard(const QString& CardNo) {
    if (FCardCount >= kMaxCardsPerCmd)
        return false;
    FCardNos[FCardCount++] = CardNo;
    return true;
}

QString TDeviceCmd_C3_S::CardNos(int index) const {
    return At(FCardNos, index);
}

// ---- 0xC4, 0xC7 ----

void TCardListCmd::DoPacking() {
    // Each card adds 6 bytes: 4 for its number and 2 for the user code held in FRoomNos.
    QByteArray d(1, ParamVer());
    d += OffsetDigit(FCardCount);
    for (int i = 0; i < FCardCount; ++i) {
        d += CardNoToBytes(FCardNos[i]);
        d += UserCodeToBytes(FRoomNos[i]);
    }
    SetCmdData(d);
}

// ---- 0xC5, 0xC6 ----

void TDeviceCmd_C5_S::DoPacking() {
    SetCmdData(QByteArray(1, ParamVer()) + CardNoToBytes(FMCard_Add));
}

void TDeviceCmd_C6_S::DoPacking() {
    SetCmdData(QByteArray(1, ParamVer()) + CardNoToBytes(FMCard_Del));
}

// ---- 0xC8 ----

void TDeviceCmd_C8_R::DoParse() {
    RequirePayload(5);
    SetParamVer(CmdData().at(0));
    FCardNo = BytesToCardNo(CmdData().mid(1, 4));
    if (FCardNo == QLatin1String(kNoCardNo))
        FCardNo.clear();
}
