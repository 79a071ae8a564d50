#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// The name=text lines of one language file.
//
// Bytes are decoded by their byte-order mark (UTF-8, UTF-16 LE, UTF-16 BE);
// without one, as UTF-8 when they are valid UTF-8, otherwise in the given
// code page. Lines end with CR LF, LF or CR. The name is everything before the
// first "=", the text everything after it; neither is trimmed and the text may
// be empty. Lines without "=" are ignored. Names are compared without regard to
// case, and of several lines with the same name the first one counts.
class LanguageLines {
public:
    LanguageLines() = default;

    static QString DecodeText(const QByteArray& bytes, const QByteArray& codePageWithoutBom);
    static LanguageLines Parse(const QString& text);
    static LanguageLines FromBytes(const QByteArray& bytes, const QByteArray& codePageWithoutBom);

    bool Contains(const QString& name) const;
    // The text of the first line with that name; nothing when no line has it.
    std::optional<QString> Find(const QString& name) const;
    int Count() const { return static_cast<int>(m_texts.size()); }
    bool IsEmpty() const { return m_texts.isEmpty(); }

private:
    static QString NameKey(const QString& name);
    QHash<QString, QString> m_texts;  // case-folded name -> text of the first line
};

// The English language file as shipped: UTF-8 with a byte-order mark, one
// "key=text" line per text in table order, lines ending with CR LF.
QByteArray EnglishLanguageFileBytes();
