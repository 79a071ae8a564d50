#include "CardFileList.h"

#include <QStringList>
#include <optional>

#include "CsvReader.h"
#include "FileIo.h"
#include "LanguageTexts.h"
#include "TextDecoding.h"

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
    CsvReader reader(bytes);
    CsvRead read;
    bool first = true;
    while (const std::optional<CsvRecord> record = reader.Next()) {
        if (record->IsBlank())
            continue;
        const QString cardNo = record->fields.value(0).trimmed();
        const bool header = first && !IsDigits(cardNo);
        first = false;
        if (header)
            continue;
        QString key =
            cardNo.isEmpty() ? QStringLiteral("APP_InputCardNo") : CheckCardNoSyntax(cardNo);
        if (!key.isEmpty()) {
            read.problems.push_back({record->line, key, record->fields.value(0)});
            continue;
        }
        const QString userCodeText = record->fields.value(1).trimmed();
        const auto userCode = userCodeText.isEmpty() ? std::optional<QString>(kDefaultUserCode)
                                                     : NormalizeUserCode(userCodeText);
        if (!userCode) {
            read.problems.push_back(
                {record->line, QStringLiteral("APP_InvalidFile"), record->fields.value(1)});
            continue;
        }
        // A control character that text files do not hold (nor the card file) becomes a space,
        // so that the list written as CSV reads back.
        read.cards.emplace_back(*userCode, cardNo,
                                NonTextControlsAsSpaces(record->fields.value(2)));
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
