/*
 * Keeps the card list as a vector of rows plus a hash set of their numbers; every add, replace,
 * remove and clear changes both, so Contains agrees with the rows, and rows enter only through
 * Insert. It also writes the list as CSV and reads CSV files, taking a file whole or not at all,
 * so AppendCardCsv merges a file into a list only when every line passed.
 */
#include "ops/CardFileList.h"

#include <QStringList>
#include <optional>

#include "device/CsvReader.h"
#include "device/FileIo.h"
#include "device/TextDecoding.h"
#include "lang/LanguageTexts.h"

namespace {

// The user code given to a CSV line whose user code field is empty.
const QString kDefaultUserCode = QStringLiteral("00");
// A wrong field is named with at most this many characters.
constexpr qsizetype kMaxShownCsvValue = 40;

}  // namespace

// Tests neither fullness nor duplicates; each caller has done so before.
void CardFileList::Insert(CardItem card) {
    m_numbers.insert(card.CardNo());
    m_rows.push_back(std::move(card));
}

QString CardFileList::Add(const CardItem& card, const MasterCards& masters) {
    // Fullness is tested before the number here, unlike QuickAdd, so a full list reports
    // APP_MaxCardError even for a bad number.
    if (IsFull())
        return QStringLiteral("APP_MaxCardError");
    CardItem row = card;
    // Cut before the duplicate test, so "1234567890" becomes "34567890" and matches a row already
    // holding "34567890".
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
    // Trimmed before cutting, so spaces around the scan do not take up any of the 8 characters.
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
    // at() throws for a row outside the list before anything is changed.
    CardItem& current = m_rows.at(size_t(row));
    CardItem edited = card;
    edited.SetCardNo(CutCardNo(card.CardNo()));
    // An unchanged number skips the duplicate test, since the list holds it already in this very
    // row.
    const bool sameNumber = edited.CardNo() == current.CardNo();
    if (!sameNumber && Contains(edited.CardNo()))
        return QStringLiteral("APP_AlreadyExistsCardNo");
    const QString key = ValidateCardNo(edited.CardNo(), masters);
    if (!key.isEmpty())
        return key;
    // The set changes only after validation, so a refused edit leaves both the row and the set as
    // they were.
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

bool HasMasterCards(const MasterCards& masters) {
    const auto set = [](const QString& cardNo) {
        // An empty number and "00000000" both count as unset.
        return !cardNo.isEmpty() && cardNo != QLatin1String("00000000");
    };
    return set(masters.add) || set(masters.del);
}

CardFileList::AppendResult CardFileList::Append(const CardList& cards) {
    AppendResult result;
    // Capped at kMaxRows, since no more rows than that are ever added.
    m_rows.reserve(size_t(qMin(kMaxRows, Count() + int(cards.size()))));
    for (auto it = cards.begin(); it != cards.end(); ++it) {
        if (IsFull()) {
            // The cards from here to the end are counted without being looked at: a list at 997
            // rows given 10 new cards adds 3 and counts 7 as over the limit.
            result.overLimit = int(cards.end() - it);
            break;
        }
        CardItem card = *it;
        card.SetCardNo(CutCardNo(card.CardNo()));
        // Insert adds each number to the set, so a number repeated within the same merge is also
        // counted as a duplicate.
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
    // Only a field holding a comma, a quote or a line break is quoted, with quotes doubled: a"b
    // becomes "a""b".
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
    // The byte-order mark goes before the UTF-8 bytes of the whole text.
    static const QByteArray kUtf8Bom("\xEF\xBB\xBF");
    QString text = QStringLiteral("Card No.,User Code,Owner\r\n");
    for (const CardItem& card : cards) {
        text += CsvField(card.CardNo()) + u',' + CsvField(card.UserCode()) + u',' +
                CsvField(card.CardOwner()) + QStringLiteral("\r\n");
    }
    return kUtf8Bom + text.toUtf8();
}

void SaveCardCsv(const QString& fileName, const CardList& cards) {
    WriteFileAtomically(fileName, CardCsvBytes(cards));
}

CsvRead ParseCardCsv(const QByteArray& bytes) {
    CsvReader reader(bytes);
    CsvRead read;
    // A file of wrong lines names the first few and counts the rest, so that neither the list
    // kept nor the message grows with the file.
    const auto refuse = [&read](const CsvRecord& record, QString key, int field) {
        // Once the list holds kMaxListedCsvProblems entries, further wrong lines are only counted.
        if (int(read.problems.size()) >= kMaxListedCsvProblems) {
            ++read.unlistedProblems;
            return;
        }
        QString value = record.fields.value(field);
        // A long field is cut to 40 characters with an ellipsis added, so the list's size does not
        // grow with the file.
        if (value.size() > kMaxShownCsvValue)
            value = value.left(kMaxShownCsvValue) + u'\u2026';
        read.problems.push_back({record.line, std::move(key), std::move(value)});
    };
    bool first = true;
    while (const std::optional<CsvRecord> record = reader.Next()) {
        if (record->IsBlank())
            continue;
        const QString cardNo = record->fields.value(0).trimmed();
        // Only the first non-blank line may be a header, and only when its first field is not all
        // digits: "Card No." is skipped, "12345678" is read as a card.
        const bool header = first && !IsDigits(cardNo);
        first = false;
        if (header)
            continue;
        QString key =
            cardNo.isEmpty() ? QStringLiteral("APP_InputCardNo") : CheckCardNoSyntax(cardNo);
        if (!key.isEmpty()) {
            refuse(*record, key, 0);
            continue;
        }
        const QString userCodeText = record->fields.value(1).trimmed();
        // An empty user code reads as "00"; otherwise NormalizeUserCode decides, and nullopt
        // refuses the line on field 1.
        const auto userCode = userCodeText.isEmpty() ? std::optional<QString>(kDefaultUserCode)
                                                     : NormalizeUserCode(userCodeText);
        if (!userCode) {
            refuse(*record, QStringLiteral("APP_InvalidFile"), 1);
            continue;
        }
        // Once a line is wrong nothing is added: the cards after it are not kept.
        if (read.Refused())
            continue;
        // A control character that text files do not hold (nor the card file) becomes a space,
        // so that the list written as CSV reads back.
        read.cards.emplace_back(*userCode, cardNo,
                                NonTextControlsAsSpaces(record->fields.value(2)));
    }
    // Also drops the cards gathered before the first wrong line, so a refused read holds no cards.
    if (!read.problems.empty())
        read.cards.clear();
    return read;
}

QString CsvProblemsText(const std::vector<CsvProblem>& problems, int unlistedProblems) {
    QStringList lines;
    for (const CsvProblem& problem : problems) {
        lines << FormatLangTexts(Lang("APP_CsvLineProblem"),
                                 {QString::number(problem.line),
                                  Lang(problem.key.toLatin1().constData()), problem.value});
    }
    if (unlistedProblems > 0)
        lines << LangNumber("APP_CsvMoreProblems", unlistedProblems);
    return lines.join(u'\n');
}

CardFileList::AppendResult AppendCardCsv(CardFileList& list, const QString& fileName,
                                         std::vector<CsvProblem>* problems,
                                         int* unlistedProblems) {
    CsvRead read = ParseCardCsv(ReadFileBytes(fileName));
    if (problems)
        *problems = read.problems;
    if (unlistedProblems)
        *unlistedProblems = read.unlistedProblems;
    // A refused file appends nothing and returns zero counts, though its problems have already
    // been passed out.
    if (read.Refused())
        return {};
    return list.Append(read.cards);
}
