#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The name=text lines of one language file.
//
// Bytes are decoded by their byte-order mark (UTF-8, UTF-16 LE, UTF-16 BE);
// without one, as UTF-8 when they are valid UTF-8, otherwise in the given
// code page. Lines end with CR LF, LF or CR. The name is everything before the
// first "=", the text everything after it; neither is trimmed and the text may
// be empty. Lines without "=" are ignored. Names are compared without regard to
// case, and of several lines with the same name the first one counts.
//
// A line without "=" and a repeated name are noted as problems with their line
// number, so whoever loads the file can say where it went wrong.
struct LanguageLineProblem {
    int line = 0;  // from 1
    QString what;
};

class LanguageLines {
public:
    LanguageLines() = default;

    static QString DecodeText(const QByteArray& bytes, const QByteArray& codePageWithoutBom);
    static LanguageLines Parse(const QString& text);
    static LanguageLines FromBytes(const QByteArray& bytes, const QByteArray& codePageWithoutBom);

    bool Contains(const QString& name) const;
    // The text of the first line with that name; nothing when no line has it.
    std::optional<QString> Find(const QString& name) const;
    // The line number of the first line with that name; 0 when no line has it.
    int LineOf(const QString& name) const;
    // Every name in the order of its first line, as spelled there.
    QStringList Names() const { return m_names; }
    QList<LanguageLineProblem> Problems() const { return m_problems; }
    int Count() const { return static_cast<int>(m_texts.size()); }
    bool IsEmpty() const { return m_texts.isEmpty(); }

private:
    struct Entry {
        QString text;
        int line = 0;
    };
    static QString NameKey(const QString& name);
    QHash<QString, Entry> m_texts;  // case-folded name -> its first line
    QStringList m_names;
    QList<LanguageLineProblem> m_problems;
};

// The printf-style directives of a text in order ("%d", "%s", "%%" ...). A
// translation must keep those of the English text, or filling it in goes wrong.
QStringList TextPlaceholders(const QString& text);

// The English language file as shipped: UTF-8 with a byte-order mark, one
// "key=text" line per text in table order, lines ending with CR LF.
QByteArray EnglishLanguageFileBytes();
