/*
 * Converts between QString and the byte strings of one selectable code page shared by the whole
 * process. The page name lives in a function-local static guarded by a mutex. Each conversion
 * copies the name under the lock, then converts without holding it, and falls back to windows-1252
 * when no converter exists for the name. Encoding turns characters the page lacks into '?'. The
 * helpers built on it test whether text fits, pass text through the page and back, or cut text to
 * a byte budget.
 */
#include "codepage/BusCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <mutex>

namespace {

constexpr char kDefaultPage[] = "windows-1252";
constexpr char kDefaultChar = '?';
// What the converters put in for a character the page cannot hold. It is never the trail byte
// of a double-byte character in the supported pages.
constexpr char kSubstituteByte = 0x1A;

std::mutex& PageMutex() {
    static std::mutex m;
    return m;
}

QByteArray& PageName() {
    static QByteArray name = kDefaultPage;
    return name;
}

// Returns a copy, so callers convert outside the lock.
QByteArray CurrentPage() {
    std::lock_guard<std::mutex> lock(PageMutex());
    return PageName();
}

QByteArray EncodeRaw(const QByteArray& page, QStringView text) {
    QStringEncoder encoder(page.constData(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        encoder = QStringEncoder(kDefaultPage, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

}  // namespace

QString AnsiToUnicodeStr(const QByteArray& ansi) {
    QStringDecoder decoder(CurrentPage().constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        decoder = QStringDecoder(kDefaultPage, QStringConverter::Flag::Stateless);
    return decoder.decode(ansi);
}

QByteArray UnicodeToAnsiStr(const QString& text) {
    const QByteArray page = CurrentPage();
    QByteArray bytes = EncodeRaw(page, text);
    // Fast path: with no substitute byte, every character was encoded as it is.
    if (!bytes.contains(kSubstituteByte))
        return bytes;
    // With no U+001A in the text, every 0x1A byte is a substitute and becomes '?'.
    if (!text.contains(QChar(kSubstituteByte))) {
        bytes.replace(kSubstituteByte, kDefaultChar);
        return bytes;
    }
    // The text holds a real U+001A: convert one code point at a time to tell them apart.
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is converted as one code point; a lone high surrogate at the end is
        // converted alone.
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QStringView ch = QStringView(text).mid(i, len);
        QByteArray part = EncodeRaw(page, ch);
        // Only a real U+001A keeps its 0x1A byte.
        if (ch != QStringView(u"\u001A"))
            part.replace(kSubstituteByte, kDefaultChar);
        out += part;
        i += len;
    }
    return out;
}

bool SetBusCodePage(const QByteArray& name) {
    const bool known =
        QStringEncoder(name.constData()).isValid() && QStringDecoder(name.constData()).isValid();
    std::lock_guard<std::mutex> lock(PageMutex());
    // An unknown name resets the page to windows-1252 rather than keeping the previous page.
    PageName() = known ? name : QByteArray(kDefaultPage);
    return known;
}

QByteArray BusCodePage() {
    return CurrentPage();
}

QByteArray BusCodePageForLanguage(const QString& threeLetterCode) {
    const QString code = threeLetterCode.toUpper();
    if (code == u"RUS")
        return "windows-1251";
    if (code == u"TRK")
        return "windows-1254";
    if (code == u"SKY")
        return "windows-1250";
    if (code == u"CHS")
        return "GBK";
    if (code == u"CHT")
        return "Big5";
    return kDefaultPage;
}

bool FitsBusCodePage(const QString& text) {
    return InBusCodePage(text) == text;
}

QString InBusCodePage(const QString& text) {
    return AnsiToUnicodeStr(UnicodeToAnsiStr(text));
}

QString LeftInBusBytes(const QString& text, qsizetype maxBytes) {
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        // Bytes are counted one character at a time. With GBK and maxBytes 3, "a中b" takes 1 + 2 =
        // 3 bytes, and b would make 4, so "a中" is returned.
        bytes += UnicodeToAnsiStr(text.mid(i, length)).size();
        if (bytes > maxBytes)
            return text.left(i);
        i += length;
    }
    return text;
}
