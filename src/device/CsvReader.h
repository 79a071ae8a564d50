#pragma once
// The one reader of a spreadsheet's CSV export, for every import that takes one (the name list,
// the card file list). It reads records as a spreadsheet writes them and leaves what the
// columns mean, and what a wrong value is, to each import.
//
// - Encoding: by the byte-order mark (UTF-8, UTF-16 LE or BE, UTF-32), otherwise UTF-8 when the
//   bytes are valid UTF-8, otherwise the bus code page; bytes that are no text are refused
//   (TextDecoding.h).
// - Separator: comma, semicolon or tab, whichever the first non-empty line holds most often
//   outside quotes (a tie goes to the comma, then the semicolon); a comma when it holds none.
// - Records end at CR LF, LF or CR. A field that starts with a quote (blanks before it are
//   dropped) runs to the next single quote and may hold separators, line breaks and doubled
//   quotes (one quote each); what follows the closing quote up to the separator is kept as it
//   stands. A quote inside an unquoted field is an ordinary character. A missing closing quote
//   takes the rest of the text into the field.
// - Fields are kept as they stand: not trimmed, line breaks inside quotes unchanged. A line
//   end after the last record does not start another one; an empty line is a record of one
//   empty field.
//
// The reader holds the decoded text and hands out one record at a time, so an import keeps
// only what it needs; the callers bound the file's size before they read it.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

struct CsvRecord {
    int line = 1;  // the line of the text the record starts on, 1-based
    QStringList fields;

    // Nothing but blanks and separators (spreadsheets write such lines for empty rows).
    bool IsBlank() const;
};

class CsvReader {
public:
    // Decodes the bytes and finds the separator. Throws DeviceFileError for bytes that are no
    // text.
    explicit CsvReader(const QByteArray& bytes);

    QChar Separator() const { return m_separator; }
    // The next record; nothing after the last.
    std::optional<CsvRecord> Next();

private:
    // Appends the line end at m_pos (CR LF counts as one) to `field` when given and moves past it.
    void TakeLineEnd(QString* field);

    QString m_text;
    QChar m_separator;
    qsizetype m_pos = 0;
    int m_line = 1;
};

// The separator of a CSV text as CsvReader chooses it.
QChar DetectCsvSeparator(QStringView text);
