#pragma once

// The card number rules of the card dialogs and of the card file page. Every check returns the
// language key of the first rule the text breaks, or an empty text when it passes.

#include <QString>

#include <optional>

// Card numbers are exactly this many decimal digits.
constexpr int kCardNoLength = 8;

// The two master cards of the station as the device record holds them ("00000000" when unset).
struct MasterCards {
    QString add;
    QString del;
};

// The card dialogs' check, on the text trimmed of surrounding blanks:
// empty: emptyKey (APP_InputCardNo for a user card, APP_InputMCard_Add / APP_InputMCard_Del for
// the master card fields), then length other than 8: APP_CardNoLengthError, a character
// outside 0-9: APP_CardNoMustBeNumber, not below "16777215": APP_CardNoRangeError, and for a
// user card only (masters given) equal to either master card: APP_UserManageCardSameError.
QString CheckDialogCardNo(const QString& text, const MasterCards* masters,
                          const char* emptyKey = "APP_InputCardNo");

// CheckDialogCardNo for a user card.
QString CheckUserCardNo(const QString& text, const MasterCards& masters);
// CheckDialogCardNo for one of the two master card fields (never compared with each other).
QString CheckMasterCardNo(const QString& text, const char* emptyKey);

// The card file page's check (ValidateCardNo), on the text as it is (not trimmed), in its own
// order: empty: APP_InputCardNo; equal to either master card: APP_UserManageCardSameError (the
// one failure that ends the whole action rather than only refusing the row); length other than
// 8: APP_CardNoLengthError; a character outside 0-9: APP_CardNoMustBeNumber; not below
// "16777215": APP_CardNoRangeError.
QString ValidateCardNo(const QString& cardNo, const MasterCards& masters);

// The number rules alone (length, digits, range), without the master cards and without
// trimming: what a card must meet to be written to the station.
QString CheckCardNoSyntax(const QString& cardNo);

// A card number field keeps only the last 8 characters of a longer text.
QString CutCardNo(const QString& text);

// A user code of one or two digits with a value 0 to 32, as the two-digit text "00" .. "32";
// nothing for anything else.
std::optional<QString> NormalizeUserCode(const QString& text);
