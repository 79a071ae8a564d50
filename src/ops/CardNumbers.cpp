/*
 * Holds the card number rules shared by the dialogs, the card file page and the station writes;
 * each check returns the language key of the first rule broken, or an empty text. The dialog check
 * trims first and tests the master cards last, while ValidateCardNo tests the master cards before
 * the number rules, so one text can give different keys on the two paths.
 */
#include "ops/CardNumbers.h"

#include "station/UserCode.h"

namespace {

// The station's value for "no card"; valid numbers compare below it character by character.
const QString kNoCardText = QStringLiteral("16777215");

// An empty text passes here, because the loop finds nothing to refuse; callers check the length
// first.
bool AllDigits(const QString& text) {
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool IsMaster(const QString& text, const MasterCards& masters) {
    return text == masters.add || text == masters.del;
}

QString LengthDigitsRange(const QString& text) {
    if (text.size() != kCardNoLength)
        return QStringLiteral("APP_CardNoLengthError");
    if (!AllDigits(text))
        return QStringLiteral("APP_CardNoMustBeNumber");
    // QString::compare orders text character by character, which matches numeric order only
    // because length and digits were checked first: "16777214" passes, while "16777215" and
    // "20000000" are refused.
    if (text.compare(kNoCardText) >= 0)
        return QStringLiteral("APP_CardNoRangeError");
    return {};
}

}  // namespace

QString CheckDialogCardNo(const QString& text, const MasterCards* masters, const char* emptyKey) {
    const QString cardNo = text.trimmed();
    if (cardNo.isEmpty())
        return QLatin1String(emptyKey);
    QString key = LengthDigitsRange(cardNo);
    // Master cards are compared only after the number rules pass, so a malformed text that equals
    // a master card still reports the number-rule key.
    if (key.isEmpty() && masters && IsMaster(cardNo, *masters))
        key = QStringLiteral("APP_UserManageCardSameError");
    return key;
}

QString CheckUserCardNo(const QString& text, const MasterCards& masters) {
    return CheckDialogCardNo(text, &masters);
}

QString CheckMasterCardNo(const QString& text, const char* emptyKey) {
    return CheckDialogCardNo(text, nullptr, emptyKey);
}

// Not trimmed: " 1234567" has 8 characters, passes the master check and then fails on digits with
// APP_CardNoMustBeNumber.
QString ValidateCardNo(const QString& cardNo, const MasterCards& masters) {
    if (cardNo.isEmpty())
        return QStringLiteral("APP_InputCardNo");
    if (IsMaster(cardNo, masters))
        return QStringLiteral("APP_UserManageCardSameError");
    return LengthDigitsRange(cardNo);
}

QString CheckCardNoSyntax(const QString& cardNo) {
    return LengthDigitsRange(cardNo);
}

QString CutCardNo(const QString& text) {
    // Example: "0012345678" (10 characters) becomes "12345678"; a shorter text comes back as is,
    // not padded.
    return text.size() > kCardNoLength ? text.right(kCardNoLength) : text;
}

std::optional<QString> NormalizeUserCode(const QString& text) {
    // ParseCardUserCode decides which texts are taken, and FormatUserCode then builds the result
    // from the parsed number, so the output depends only on the number, not on how it was written.
    const std::optional<int> code = ParseCardUserCode(text);
    if (!code)
        return std::nullopt;
    return FormatUserCode(*code);
}
