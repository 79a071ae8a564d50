/*
 * Turns bytes into text. A byte-order mark picks the decoder; otherwise UTF-8 is tried when
 * allowed, with the bus code page as the fallback. Unmarked bytes with a zero byte are refused
 * before decoding, and decoded text that looks binary is refused after.
 */
#include "device/TextDecoding.h"

#include <QStringConverter>
#include <QStringDecoder>

#include <optional>

#include "codepage/BusCodePage.h"
#include "device/DeviceFileError.h"

namespace {

bool IsNonTextControl(QChar c) {
    // 0x1A, the end-of-file mark, stays text along with tab, LF, CR and form feed.
    return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f' &&
           c.unicode() != 0x1A;
}

[[noreturn]] void RefuseNotText() {
    throw DeviceFileError::InvalidFile(QStringLiteral("not a text file"));
}

// Not text: NUL characters, or more than one character in twenty a control character other
// than the usual white space.
bool LooksBinary(const QString& text) {
    qsizetype controls = 0;
    for (const QChar c : text) {
        if (c.unicode() == 0)
            return true;
        if (IsNonTextControl(c))
            ++controls;
    }
    // "More than one in twenty" in integers: 100 characters with 6 controls is binary (120 > 100);
    // with 5 it is not (100 > 100 is false).
    return controls * 20 > text.size();
}

}  // namespace

QString NonTextControlsAsSpaces(QString text) {
    for (QChar& c : text) {
        if (IsNonTextControl(c))
            c = u' ';
    }
    return text;
}

QString DecodeTextFile(const QByteArray& bytes, UnmarkedText unmarked) {
    const std::optional<QStringConverter::Encoding> marked =
        QStringConverter::encodingForData(bytes);
    QString text;
    if (marked) {
        QStringDecoder decoder(*marked);
        text = decoder.decode(bytes);
    } else {
        // A zero byte in an unmarked file is refused before any decoding.
        if (bytes.contains('\0'))
            RefuseNotText();
        bool decoded = false;
        if (unmarked == UnmarkedText::Utf8OrBusCodePage) {
            QStringDecoder utf8(QStringConverter::Utf8);
            text = utf8.decode(bytes);
            // Invalid UTF-8 falls back to the bus code page instead of failing.
            decoded = !utf8.hasError();
        }
        if (!decoded)
            text = AnsiToUnicodeStr(bytes);
    }
    if (LooksBinary(text))
        RefuseNotText();
    return text;
}
