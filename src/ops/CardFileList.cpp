#include "CardFileList.h"

#include <QStringList>
#include <algorithm>

#include "FileIo.h"
#include "LanguageTexts.h"

namespace {

const QString kDefaultUserCode = QStringLiteral("00");

}  // namespace

void CardFileList::Insert(CardItem card) {
    m_numbers.insert(card.CardNo());
    m_rows.push_back(std::move(card));
}

QString CardFileList::Add(const CardItem& card, const MasterCards& masters) {
    if (IsFull())
        return QStringLiteral("APP_MaxCardError");
    CardItem row = card;
    row.SetCardNo(CutCardNo(card.CardNo()));
    if (Contains(row.CardNo()))
        return QStringLiteral("APP_AlreadyExistsCardNo");
    const QString key = ValidateCardNo(row.CardNo(), masters);
    if (key.isEmpty())
        Insert(std::move(row));
    return key;
}

QString CardFileList::QuickAdd(const QString& text, const QString& userCode,
                               const MasterCards& masters) {
    const QString cardNo = CutCardNo(text.trimmed());
    if (const QString key = ValidateCardNo(cardNo, masters); !key.isEmpty())
        return key;
    if (Contains(cardNo))
        return QStringLiteral("APP_AlreadyExistsCardNo");
    if (IsFull())
        return QStringLiteral("APP_MaxCardError");
    Insert(CardItem(userCode, cardNo));
    return {};
}

QString CardFileList::Replace(int row, const CardItem& card, const MasterCards& masters) {
    CardItem& current = m_rows.at(size_t(row));
    CardItem edited = card;
    edited.SetCardNo(CutCardNo(card.CardNo()));
    const bool sameNumber = edited.CardNo() == current.CardNo();
    if (!sameNumber && Contains(edited.CardNo()))
        return QStringLiteral("APP_AlreadyExistsCardNo");
    const QString key = ValidateCardNo(edited.CardNo(), masters);
    if (!key.isEmpty())
        return key;
    if (!sameNumber) {
        m_numbers.remove(current.CardNo());
        m_numbers.insert(edited.CardNo());
    }
    current = std::move(edited);
    return {};
}

void CardFileList::Remove(int row) {
    m_numbers.remove(m_rows.at(size_t(row)).CardNo());  // at(): a row outside the list throws
    m_rows.erase(m_rows.begin() + row);
}

void CardFileList::Clear() {
    m_rows.clear();
    m_numbers.clear();
}

CardFileList::AppendResult CardFileList::Append(const CardList& cards) {
    AppendResult result;
    m_rows.reserve(size_t(qMin(kMaxRows, Count() + int(cards.size()))));
    for (auto it = cards.begin(); it != cards.end(); ++it) {
        if (IsFull()) {
            result.overLimit = int(cards.end() - it);
            break;
        }
        CardItem card = *it;
        card.SetCardNo(CutCardNo(card.CardNo()));
        if (Contains(card.CardNo())) {
            ++result.duplicates;
            continue;
        }
        Insert(std::move(card));
        ++result.added;
    }
    return result;
}

CardFileList::AppendResult CardFileList::Load(const CardList& cards) {
    Clear();
    return Append(cards);
}

// ---- CSV ----

namespace {

QString CsvField(const QString& value) {
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n') &&
        !value.contains(u'\r'))
        return value;
    QString quoted = value;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

struct CsvRecord {
    int line = 0;  // where the record starts, 1-based
    QStringList fields;
};

// Splits the text into records; quoted fields may hold separators, quotes ("") and line
// breaks.
std::vector<CsvRecord> SplitCsv(const QString& text, QChar separator) {
    std::vector<CsvRecord> records;
    CsvRecord record{1, {}};
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    int line = 1;
    const auto endRecord = [&](int nextLine) {
        record.fields << field;
        // A line of blanks and separators only (spreadsheets leave such lines) is skipped.
        const bool blank = std::all_of(record.fields.begin(), record.fields.end(),
                                       [](const QString& f) { return f.trimmed().isEmpty(); });
        if (!blank)
            records.push_back(record);
        record = CsvRecord{nextLine, {}};
        field.clear();
        fieldStarted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                field += c;
            }
        } else if (c == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == separator) {
            record.fields << field;
            field.clear();
            fieldStarted = false;
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            continue;  // the LF ends the record
        } else if (c == u'\n' || c == u'\r') {
            ++line;
            endRecord(line);
        } else {
            field += c;
            if (!c.isSpace())
                fieldStarted = true;
        }
    }
    if (!field.isEmpty() || !record.fields.isEmpty())
        endRecord(line);
    return records;
}

bool IsDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

}  // namespace

QByteArray CardCsvBytes(const CardList& cards) {
    QString text = QStringLiteral("Card No.,User Code,Owner\r\n");
    for (const CardItem& card : cards) {
        text += CsvField(card.CardNo()) + u',' + CsvField(card.UserCode()) + u',' +
                CsvField(card.CardOwner()) + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

void SaveCardCsv(const QString& fileName, const CardList& cards) {
    WriteFileAtomically(fileName, CardCsvBytes(cards));
}

CsvRead ParseCardCsv(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QString firstLine = text.section(u'\n', 0, 0);
    const QChar separator =
        !firstLine.contains(u',') && firstLine.contains(u';') ? QChar(u';') : QChar(u',');

    CsvRead read;
    const std::vector<CsvRecord> records = SplitCsv(text, separator);
    for (size_t r = 0; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        const QString cardNo = record.fields.value(0).trimmed();
        if (r == 0 && !IsDigits(cardNo))
            continue;  // the header
        QString key =
            cardNo.isEmpty() ? QStringLiteral("APP_InputCardNo") : CheckCardNoSyntax(cardNo);
        if (!key.isEmpty()) {
            read.problems.push_back({record.line, key, record.fields.value(0)});
            continue;
        }
        const QString userCodeText = record.fields.value(1).trimmed();
        const auto userCode = userCodeText.isEmpty() ? std::optional<QString>(kDefaultUserCode)
                                                     : NormalizeUserCode(userCodeText);
        if (!userCode) {
            read.problems.push_back(
                {record.line, QStringLiteral("APP_InvalidFile"), record.fields.value(1)});
            continue;
        }
        read.cards.emplace_back(*userCode, cardNo, record.fields.value(2));
    }
    if (!read.problems.empty())
        read.cards.clear();
    return read;
}

QString CsvProblemsText(const std::vector<CsvProblem>& problems) {
    QStringList lines;
    for (const CsvProblem& problem : problems) {
        lines << QStringLiteral("Line %1: %2 (%3)")
                     .arg(problem.line)
                     .arg(Lang(problem.key.toLatin1().constData()), problem.value);
    }
    return lines.join(u'\n');
}

CardFileList::AppendResult AppendCardCsv(CardFileList& list, const QString& fileName,
                                         std::vector<CsvProblem>* problems) {
    CsvRead read = ParseCardCsv(ReadFileBytes(fileName));
    if (problems)
        *problems = read.problems;
    if (!read.problems.empty())
        return {};
    return list.Append(read.cards);
}
