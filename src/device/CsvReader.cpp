/*
 * Splits decoded CSV text into records, one per call. The constructor decodes the bytes and picks
 * the separator. Each Next then scans from m_pos to the end of one record, moving m_pos and the
 * line counter forward through TakeLineEnd.
 */
#include "device/CsvReader.h"

#include <algorithm>

#include "device/TextDecoding.h"

namespace {

bool IsLineEnd(QChar c) {
    return c == u'\n' || c == u'\r';
}

}  // namespace

bool CsvRecord::IsBlank() const {
    return std::all_of(fields.begin(), fields.end(),
                       [](const QString& field) { return field.trimmed().isEmpty(); });
}

QChar DetectCsvSeparator(QStringView text) {
    int comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    bool lineHasText = false;
    // Only the first line with text decides the separator. Leading line ends are skipped, and so
    // are lines of spaces only, though a tab counts as text. Separators inside quotes are not
    // counted.
    for (const QChar c : text) {
        if (c == u'"') {
            quoted = !quoted;
            lineHasText = true;
        } else if (!quoted && IsLineEnd(c)) {
            if (lineHasText)
                break;
        } else if (!quoted) {
            comma += c == u',';
            semicolon += c == u';';
            tab += c == u'\t';
            lineHasText = lineHasText || c != u' ';
        }
    }
    // For example, two semicolons and two tabs give ';', and a line holding none of the three
    // gives ','.
    if (semicolon > comma && semicolon >= tab)
        return u';';
    if (tab > comma && tab > semicolon)
        return u'\t';
    return u',';
}

// m_text is declared before m_separator, so the text is decoded before the detection reads it.
CsvReader::CsvReader(const QByteArray& bytes)
    : m_text(DecodeTextFile(bytes, UnmarkedText::Utf8OrBusCodePage)),
      m_separator(DetectCsvSeparator(m_text)) {}

void CsvReader::TakeLineEnd(QString* field) {
    const bool crLf =
        m_text.at(m_pos) == u'\r' && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == u'\n';
    const qsizetype length = crLf ? 2 : 1;
    if (field)
        *field += QStringView(m_text).mid(m_pos, length);
    m_pos += length;
    ++m_line;
}

std::optional<CsvRecord> CsvReader::Next() {
    if (m_pos >= m_text.size())
        return std::nullopt;
    CsvRecord record;
    record.line = m_line;
    QString field;
    bool quoted = false;
    bool started = false;  // the field holds more than blanks, or was quoted
    while (m_pos < m_text.size()) {
        const QChar c = m_text.at(m_pos);
        if (quoted) {
            if (c == u'"' && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == u'"') {
                field += u'"';
                m_pos += 2;
            } else if (c == u'"') {
                quoted = false;
                ++m_pos;
            } else if (IsLineEnd(c)) {
                TakeLineEnd(&field);
            } else {
                field += c;
                ++m_pos;
            }
        } else if (c == u'"' && !started) {
            field.clear();
            quoted = true;
            started = true;
            ++m_pos;
        } else if (c == m_separator) {
            record.fields << field;
            field.clear();
            started = false;
            ++m_pos;
        } else if (IsLineEnd(c)) {
            TakeLineEnd(nullptr);
            break;
        } else {
            field += c;
            started = started || !c.isSpace();
            ++m_pos;
        }
    }
    // The last field is always added, so an empty line yields one empty field. A final line end
    // makes no extra record, because the next call finds m_pos at the end.
    record.fields << field;
    return record;
}
