#pragma once
// The characters of a text file the user hands in (a name list, a spreadsheet's CSV export):
// by its byte-order mark when it has one, otherwise as the reader says; bytes that are no text
// are refused.

#include <QByteArray>
#include <QString>

// What a file without a byte-order mark is read as.
enum class UnmarkedText {
    BusCodePage,        // the bus code page
    Utf8OrBusCodePage,  // UTF-8 when the bytes are valid UTF-8, otherwise the bus code page
};

// The file's text: by its byte-order mark (UTF-8, UTF-16 LE or BE, UTF-32) when it has one,
// otherwise as `unmarked` says. Throws DeviceFileError (APP_InvalidFile, "not a text file") for
// bytes that are no text: a NUL character, or more than one character in twenty a control
// character that text files do not hold (see NonTextControlsAsSpaces).
QString DecodeTextFile(const QByteArray& bytes, UnmarkedText unmarked);

// The text with each control character that text files do not hold (NUL, and those below 0x20
// other than tab, LF, CR, form feed and the end-of-file mark 0x1A) as a space.
QString NonTextControlsAsSpaces(QString text);
