/*
 * Reads language files. FromBytes decodes bytes with DecodeText and then splits them with Parse
 * into a table keyed by case-folded name, the names as spelled in order, and a list of line
 * problems. Every lookup goes through NameKey. TextPlaceholders lists the printf directives used
 * to compare a translation with the English text. EnglishLanguageFileBytes writes the built-in
 * table out in the same file format.
 */
#include "lang/LanguageFile.h"

#include "lang/LangDefaults.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// False when the bytes are shorter than the prefix, so a one-byte file never matches a two-byte
// mark.
bool StartsWith(const QByteArray& bytes, std::initializer_list<unsigned char> prefix) {
    if (bytes.size() < static_cast<qsizetype>(prefix.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char b : prefix) {
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    }
    return true;
}

QString DecodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

}  // namespace

QString LanguageLines::DecodeText(const QByteArray& bytes, const QByteArray& codePageWithoutBom) {
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return DecodeWith(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3));
    if (StartsWith(bytes, {0xFF, 0xFE}))
        return DecodeWith(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2));
    if (StartsWith(bytes, {0xFE, 0xFF}))
        return DecodeWith(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2));

    // Any invalid sequence sets hasError, and then the whole input is decoded again in the code
    // page.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;

    // An unknown code page name gives an invalid decoder; Latin-1 then maps each byte to the code
    // point of the same value.
    QStringDecoder page(codePageWithoutBom.constData(), QStringConverter::Flag::Stateless);
    if (!page.isValid())
        return QString::fromLatin1(bytes);
    return page.decode(bytes);
}

LanguageLines LanguageLines::Parse(const QString& text) {
    LanguageLines lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    int number = 0;
    // The `<=` gives an empty text, or a text ending in a line end, one final empty line. The
    // break below ends the loop after that line.
    while (start <= size) {
        ++number;
        qsizetype end = start;
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = QStringView(text).sliced(start, end - start);
        // Only the first '=' splits the line: "a=b=c" gives the name "a" and the text "b=c".
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0) {
            const QString name = line.first(eq).toString();
            const QString key = NameKey(name);
            const auto first = lines.m_texts.constFind(key);
            // Duplicates are found by case-folded name, so "Ok" after "OK" is recorded as a
            // problem that points at the first line.
            if (first == lines.m_texts.constEnd()) {
                lines.m_texts.insert(key, Entry{line.sliced(eq + 1).toString(), number});
                lines.m_names.append(name);
            } else {
                lines.m_problems.append(
                    {number, QStringLiteral("\"%1\" repeats line %2; the first one counts")
                                 .arg(name)
                                 .arg(first->line)});
            }
        } else if (!line.trimmed().isEmpty()) {
            lines.m_problems.append({number, QStringLiteral("no \"=\" in the line; ignored")});
        }
        if (end >= size)
            break;
        // CR LF is one line end; a lone CR or LF is one too.
        start = end + ((text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n') ? 2 : 1);
    }
    return lines;
}

LanguageLines LanguageLines::FromBytes(const QByteArray& bytes,
                                       const QByteArray& codePageWithoutBom) {
    return Parse(DecodeText(bytes, codePageWithoutBom));
}

bool LanguageLines::Contains(const QString& name) const {
    return m_texts.contains(NameKey(name));
}

std::optional<QString> LanguageLines::Find(const QString& name) const {
    const auto it = m_texts.constFind(NameKey(name));
    if (it == m_texts.constEnd())
        return std::nullopt;
    return it->text;
}

int LanguageLines::LineOf(const QString& name) const {
    const auto it = m_texts.constFind(NameKey(name));
    return it == m_texts.constEnd() ? 0 : it->line;
}

QStringList TextPlaceholders(const QString& text) {
    // Flags, width, precision and length modifiers belong to the directive, so "%-5.2ld" counts as
    // one directive and "%%" as one.
    static const QRegularExpression directive(
        QStringLiteral("%[-+ #0]*[0-9]*(?:\\.[0-9]+)?(?:hh|h|ll|l|z|j|t|L)?[a-zA-Z%]"));
    QStringList found;
    for (auto it = directive.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

QString LanguageLines::NameKey(const QString& name) {
    // Case folding gives names that differ only in case the same key.
    return name.toCaseFolded();
}

QByteArray EnglishLanguageFileBytes() {
    QByteArray bytes("\xEF\xBB\xBF");
    // Each key and text is written as its raw UTF-8 bytes, with no escaping.
    for (const LangEntry& entry : LangDefaults())
        bytes += QByteArray(entry.key) + '=' + entry.text + "\r\n";
    return bytes;
}
