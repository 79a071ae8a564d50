#pragma once

// The card list of the card file page without its grid: rows of card number (its last 8
// characters), user code and owner in insertion order, at most 1000, each card number once.
// Looking a number up is a hash look-up, so merging n cards costs O(n). The list also keeps the
// two master cards of its card file, so that they go back into the file it is saved to.

#include <QByteArray>
#include <QSet>
#include <QString>
#include <vector>

#include "device/DeviceRecord.h"
#include "ops/CardNumbers.h"

class CardFileList {
public:
    static constexpr int kMaxRows = 1000;

    // What a merge did: rows added, cards skipped because their number was in the list already
    // (or earlier in the same merge), and cards left out once the list held 1000 rows.
    struct AppendResult {
        int added = 0;
        int duplicates = 0;
        int overLimit = 0;
        bool LimitReached() const { return overLimit > 0; }
    };

    const CardList& Rows() const { return m_rows; }
    int Count() const { return int(m_rows.size()); }
    bool IsFull() const { return Count() >= kMaxRows; }
    bool Contains(const QString& cardNo) const { return m_numbers.contains(cardNo); }

    // One row as the user enters it, with the page's checks in its order: the list full
    // (APP_MaxCardError), the number cut to its last 8 characters, already in the list
    // (APP_AlreadyExistsCardNo), ValidateCardNo. Returns the key of the failure (nothing added)
    // or an empty text.
    QString Add(const CardItem& card, const MasterCards& masters);
    // The quick scan input: the text trimmed and cut; ValidateCardNo, then already in the list,
    // then full. Returns the key of the failure or an empty text. An empty field gives
    // APP_InputCardNo, which the page does not show (Enter on an empty field does nothing).
    QString QuickAdd(const QString& text, const QString& userCode, const MasterCards& masters);
    // An edited row: its number unchanged posts without the duplicate check.
    QString Replace(int row, const CardItem& card, const MasterCards& masters);
    void Remove(int row);
    // Empties the list of cards; the master cards stay.
    void Clear();

    // The master cards of the card file (empty texts when it holds none). New empties them, Open
    // takes the file's; the appends leave them to the page.
    const MasterCards& Masters() const { return m_masters; }
    void SetMasters(const MasterCards& masters) { m_masters = masters; }

    // Append From Device / Append From File: the cards in order, numbers cut to their last 8
    // characters, duplicates skipped, none beyond 1000 rows. No number check (as the page's
    // bulk loads).
    AppendResult Append(const CardList& cards);
    // Open: the list becomes the file's cards (as Append onto an empty list). When the result
    // says LimitReached the page shows APP_MaxCardError.
    AppendResult Load(const CardList& cards);

    // The list for the card file or a download, in row order, owners included.
    CardList ToCardList() const { return m_rows; }

private:
    void Insert(CardItem card);

    CardList m_rows;
    QSet<QString> m_numbers;
    MasterCards m_masters;
};

// Whether a card file or a station brings master cards: either one set (neither empty nor
// "00000000").
bool HasMasterCards(const MasterCards& masters);

// The card list as a CSV text: the header line "Card No.,User Code,Owner", then one line per
// row; UTF-8 with byte-order mark (spreadsheet programs read non-ASCII owners right only with
// it), CR LF line ends, fields quoted where they hold a comma, a quote or a line break.
QByteArray CardCsvBytes(const CardList& cards);
// Writes CardCsvBytes whole or not at all; throws DeviceFileError.
void SaveCardCsv(const QString& fileName, const CardList& cards);

// One line of a CSV file that cannot be taken: its 1-based line number in the file (the
// header is line 1) and the language key of the reason (a card number rule, or
// APP_InvalidFile for a user code outside 00 to 32).
struct CsvProblem {
    int line = 0;
    QString key;
    QString value;  // the field as it stood (a long one cut to its first 40 characters and "…")
};

// The most wrong lines a CSV read lists; the others are only counted.
constexpr int kMaxListedCsvProblems = 20;

// A CSV text read: the cards in order (owners included) or, when any line is wrong, the first
// kMaxListedCsvProblems wrong lines, the count of the others, and no cards. Encodings, separators and quotes as CsvReader.h reads them; throws
// DeviceFileError for bytes that are no text. Lines of blanks and separators are skipped; the
// first other line is a header unless its first field is a card number. Card number and user
// code are trimmed, an empty user code reads as "00"; the owner is kept as it stands, but for
// control characters (as spaces). Card numbers must meet the number rules as they stand (8
// digits below 16777215).
struct CsvRead {
    CardList cards;
    std::vector<CsvProblem> problems;
    int unlistedProblems = 0;
    bool Refused() const { return !problems.empty(); }
};
CsvRead ParseCardCsv(const QByteArray& bytes);

// The problems as lines "Line N: <message> (<value>)" in the current language, then
// APP_CsvMoreProblems when more were counted than listed.
QString CsvProblemsText(const std::vector<CsvProblem>& problems, int unlistedProblems = 0);

// Import CSV: reads the file (DeviceFileError when it cannot) and, only when every line is
// fine, appends its cards like Append From File. `problems` receives the wrong lines as
// ParseCardCsv lists them, `unlistedProblems` (when given) the count of the others.
CardFileList::AppendResult AppendCardCsv(CardFileList& list, const QString& fileName,
                                         std::vector<CsvProblem>* problems,
                                         int* unlistedProblems = nullptr);
