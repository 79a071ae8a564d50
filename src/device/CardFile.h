#pragma once

#include <QByteArray>
#include <QString>

#include "device/DeviceRecord.h"

struct XmlElement;

// The access card file's bytes (UTF-16 LE with BOM) and text.
QString CardFileText(const CardList& cards, const QString& mCardAdd, const QString& mCardDel);
QByteArray CardFileBytes(const CardList& cards, const QString& mCardAdd, const QString& mCardDel);

// Writes the card file atomically; throws DeviceFileError on failure.
void SaveCardFile(const QString& fileName, const CardList& cards, const QString& mCardAdd,
                  const QString& mCardDel);

// Reads a card file. A missing file gives an empty list and leaves the master card outputs as
// they were. Throws DeviceFileError (APP_InvalidFile for a wrong structure, the parser's
// message for text that is not XML); the outputs are then unchanged.
CardList LoadCardFile(const QString& fileName, QString& mCardAdd, QString& mCardDel);
CardList LoadCardFileBytes(const QByteArray& bytes, QString& mCardAdd, QString& mCardDel);
// The same from a document already parsed (with kCardFileMaxElements).
CardList LoadCardFileTree(const XmlElement& root, QString& mCardAdd, QString& mCardDel);

// The most cards a card file may hold. The card file page keeps 1000 and says so when a file
// has more, so a file somewhat over 1000 still reads; one far beyond is no card file.
inline constexpr qsizetype kMaxCardFileCards = 10000;
// The most elements of a card file (its cards and the elements around them).
inline constexpr qsizetype kCardFileMaxElements = kMaxCardFileCards + 16;
