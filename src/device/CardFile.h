#pragma once

#include <QByteArray>
#include <QString>

#include "Device.h"

// The access card file's bytes (UTF-16 LE with BOM) and text.
QString CardFileText(const TCardList& cards, const QString& mCardAdd, const QString& mCardDel);
QByteArray CardFileBytes(const TCardList& cards, const QString& mCardAdd, const QString& mCardDel);

// Writes the card file atomically; throws DeviceFileError on failure.
void SaveCardFile(const QString& fileName, const TCardList& cards, const QString& mCardAdd,
                  const QString& mCardDel);

// Reads a card file. A missing file gives an empty list and leaves the master card outputs as
// they were. Throws DeviceFileError (APP_InvalidFile for a wrong structure, the parser's
// message for text that is not XML); the outputs are then unchanged.
TCardList LoadCardFile(const QString& fileName, QString& mCardAdd, QString& mCardDel);
TCardList LoadCardFileBytes(const QByteArray& bytes, QString& mCardAdd, QString& mCardDel);
