/*
 * Converts access-card numbers and user codes between text and their bus bytes, and packs or
 * parses the payloads of card commands 0xC0 to 0xC8. Each payload starts with a parameter-version
 * byte. Requests follow it with a count or frame digit and fixed-size card records, and replies
 * are read back after RequirePayload checks the minimum length. CardListFields holds up to 21
 * card/user-code pairs that AddCard appends. Bad card numbers or user codes throw PayloadError
 * while packing.
 */
#include "link/CardCommands.h"

#include "link/Codecs.h"
#include "link/CommandPayload.h"
#include "station/UserCode.h"

namespace {

// True only for 1 to maxDigits ASCII digits. Since callers trim, leading and trailing spaces are
// tolerated, but signs or inner spaces are not.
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
        throw PayloadError("invalid card number: " + cardNo.toStdString());
    }
    return CheckedBcdBytes(digits.toLongLong(), 4);
}

QString BytesToCardNo(const QByteArray& bytes) {
    QString text;
    // Each byte has 0x30 taken off and is printed as two upper-case hex digits: 0x31 0x39 gives
    // "0109". Lower bytes wrap through the quint8 cast.
    for (char b : bytes) {
        text +=
            QString::number(static_cast<quint8>(b - 0x30), 16).toUpper().rightJustified(2, u'0');
    }
    return text;
}

QByteArray UserCodeToBytes(const QString& userCode) {
    const QString digits = userCode.trimmed();
    if (!IsDecimal(digits, 2)) {
        throw PayloadError("invalid user code: " + userCode.toStdString());
    }
    // CardUserCodeOnBus gives the bus value. Its high and low bytes are each sent with 0x30 added,
    // so a bus value of 5 becomes 0x30 0x35.
    const int u = CardUserCodeOnBus(digits.toInt());
    QByteArray bytes;
    bytes += static_cast<char>(((u >> 8) & 0xFF) + 0x30);
    bytes += static_cast<char>((u & 0xFF) + 0x30);
    return bytes;
}

QString BytesToUserCode(quint8 high, quint8 low) {
    // Removes the 0x30 offset from both bytes and joins them as high * 256 + low, so 0x31 0x32
    // gives 258. CardUserCodeFromBus and FormatUserCode then produce the text.
    const int u = static_cast<quint8>(high - 0x30) * 256 + static_cast<quint8>(low - 0x30);
    return FormatUserCode(CardUserCodeFromBus(u));
}

// ---- cards with user codes (0xC1 reply, 0xC4, 0xC7) ----

bool CardListFields::AddCard(const QString& CardNo, const QString& RoomNo) {
    if (m_cardCount >= kMaxCardsPerCmd)
        return false;
    m_cardNos[m_cardCount] = CardNo;
    m_roomNos[m_cardCount] = RoomNo;
    ++m_cardCount;
    return true;
}

QString CardListFields::CardNos(int index) const {
    return At(m_cardNos, index);
}
QString CardListFields::RoomNos(int index) const {
    return At(m_roomNos, index);
}

// ---- 0xC0 ----

void ReplyC0AccessInfo::DoParse() {
    // Layout: version byte, access flag ('1' for yes), a 2-byte BCD card count, then the add and
    // delete master cards of 4 bytes each. The no-card value is shown as "00000000".
    RequirePayload(12);
    const QByteArray& d = CmdData();
    SetParamVer(d.at(0));
    m_hasAccess = d.at(1) == '1';
    m_cardCount = static_cast<int>(BcdBytesToInt(d.mid(2, 2)));
    m_masterCardAdd = BytesToCardNo(d.mid(4, 4));
    m_masterCardDelete = BytesToCardNo(d.mid(8, 4));
    if (m_masterCardAdd == QLatin1String(kNoCardNo))
        m_masterCardAdd = QStringLiteral("00000000");
    if (m_masterCardDelete == QLatin1String(kNoCardNo))
        m_masterCardDelete = QStringLiteral("00000000");
}

// ---- 0xC1 ----

void RequestC1ReadCardFrame::DoPacking() {
    QByteArray d(1, ParamVer());
    d += OffsetDigit(m_frameNo);
    SetCmdData(d);
}

void ReplyC1CardFrame::DoParse() {
    RequirePayload(3);
    const QByteArray& d = CmdData();
    // The count restarts at zero, so parsing the same object twice does not append to earlier
    // cards.
    m_cardCount = 0;
    SetParamVer(d.at(0));
    // Byte 1 is skipped. Byte 2 is the frame number plus 0x30.
    m_frameNo = static_cast<quint8>(d.at(2)) - 0x30;
    // Partial trailing records are dropped: a 65-byte payload gives (65 - 3) / 6 = 10 records.
    // Frame 66 is capped at 10 records.
    int records = static_cast<int>((d.size() - 3) / 6);
    if (m_frameNo == RequestC1ReadCardFrame::kLastFrameNo && records > kLastFrameMaxRecords) {
        records = kLastFrameMaxRecords;
    }
    for (int i = 0; i < records && m_cardCount < kMaxCardsPerCmd; ++i) {
        const int at = 3 + 6 * i;
        const quint8 high = static_cast<quint8>(d.at(at + 4));
        const quint8 low = static_cast<quint8>(d.at(at + 5));
        if (high == 0xFF && (low == 0xFF || low == 0xFE))
            continue;  // empty or deleted slot
        const QString cardNo = BytesToCardNo(d.mid(at, 4));
        if (cardNo == QLatin1String(kNoCardNo))
            continue;
        // AddCard cannot refuse here, because the loop condition already stops at 21 cards.
        AddCard(cardNo, BytesToUserCode(high, low));
    }
}

// ---- 0xC3 ----

void RequestC3DeleteCards::DoPacking() {
    // Version byte, count digit, then 4 bytes per card number. An invalid number throws before
    // SetCmdData is reached.
    QByteArray d(1, ParamVer());
    d += OffsetDigit(m_cardCount);
    for (int i = 0; i < m_cardCount; ++i)
        d += CardNoToBytes(m_cardNos[i]);
    SetCmdData(d);
}

bool RequestC3DeleteCards::AddCard(const QString& CardNo) {
    if (m_cardCount >= kMaxCardsPerCmd)
        return false;
    m_cardNos[m_cardCount++] = CardNo;
    return true;
}

QString RequestC3DeleteCards::CardNos(int index) const {
    return At(m_cardNos, index);
}

// ---- 0xC4, 0xC7 ----

void CardListRequest::DoPacking() {
    // 6 bytes per card: 4 for the number, then 2 for the user code taken from m_roomNos.
    QByteArray d(1, ParamVer());
    d += OffsetDigit(m_cardCount);
    for (int i = 0; i < m_cardCount; ++i) {
        d += CardNoToBytes(m_cardNos[i]);
        d += UserCodeToBytes(m_roomNos[i]);
    }
    SetCmdData(d);
}

// ---- 0xC5, 0xC6 ----

void RequestC5SetAddMaster::DoPacking() {
    SetCmdData(QByteArray(1, ParamVer()) + CardNoToBytes(m_masterCardAdd));
}

void RequestC6SetDeleteMaster::DoPacking() {
    SetCmdData(QByteArray(1, ParamVer()) + CardNoToBytes(m_masterCardDelete));
}

// ---- 0xC8 ----

void ReplyC8Swipe::DoParse() {
    RequirePayload(5);
    SetParamVer(CmdData().at(0));
    // Bytes 1..4 hold the swiped card. The no-card value becomes an empty string.
    m_cardNo = BytesToCardNo(CmdData().mid(1, 4));
    if (m_cardNo == QLatin1String(kNoCardNo))
        m_cardNo.clear();
}
