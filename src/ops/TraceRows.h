#pragma once
// The rows of the trace table (`m_traceTable`), one per traced bus transfer, and the trace
// export. Rows are numbered 1, 2, ... in the order they are appended; the numbering goes on
// across a second Start Trace and starts again at 1 after Clear. The table keeps at most
// kMaxRows rows: beyond that the oldest are dropped (their numbers are not reused). A trace
// frame that arrived with a wrong checksum is a row of its own, status Damaged, its bytes as
// received in the data column; the table counts them.

#include <QString>
#include <QStringList>
#include <QTime>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class Reply91TraceFrame;

using TraceRecords = std::vector<std::unique_ptr<Reply91TraceFrame>>;

// `TransSucc`: the traced transfer succeeded (status "0"), or not ("Test"), or the trace frame
// itself arrived damaged (a wrong checksum: nothing of it can be read).
enum class TraceStatus : quint8 { Success, Test, Damaged };

struct TraceRow {
    qint64 no = 0;  // `No`
    QTime time;     // `TraceTime`: when the communication thread decoded the frame
    TraceStatus status = TraceStatus::Test;  // its word follows the language (TraceStatusText)
    QString src;   // `SrcAddr`, two hexadecimal digits (empty for a short or damaged frame)
    QString dest;  // `DestAddr`
    QString code;  // `TransCode`
    QString data;  // `TransData`, hexadecimal text (a damaged frame: all its bytes as received)
};

// The text of a row's time: hours, minutes, seconds and milliseconds (hh:mm:ss.zzz).
QString TraceTimeText(const QTime& time);
// The status words in the current language: APP_Succ, APP_Test and APP_TraceDamaged. Taken
// once for many rows (an export), so the language table is not searched per row.
struct TraceStatusTexts {
    QString succ;
    QString test;
    QString damaged;
    static TraceStatusTexts Current();
    const QString& Of(TraceStatus status) const;
};
// The word of one status in the current language.
QString TraceStatusText(TraceStatus status);

// The row a record gives (its number set by the caller). A record decoded from a payload of
// 4 bytes or fewer has empty texts and shows "Test"; a damaged record shows "Damaged".
TraceRow MakeTraceRow(const Reply91TraceFrame& record, qint64 no);

// Which rows the Trace page shows: those whose source address, destination address and command
// code begin with the texts given (hexadecimal, either case; empty lets every row through), and
// the damaged rows only when asked for (they have no addresses: an address or code filter
// hides them all the same).
struct TraceRowFilter {
    QString src;  // upper case
    QString dest;
    QString code;
    bool showDamaged = false;

    bool Accepts(const TraceRow& row) const;
    // Whether any row may be hidden (a text set, or damaged rows hidden) among those of a table
    // holding `damagedRows` damaged rows.
    bool Hides(qsizetype damagedRows) const;
    bool operator==(const TraceRowFilter&) const = default;
};

class TraceRowStore {
public:
    static constexpr qsizetype kMaxRows = 1000000;

    explicit TraceRowStore(qsizetype maxRows = kMaxRows);

    // Appends one row per record, in order; time proportional to the batch. Returns how many
    // of the oldest rows had to be dropped to stay within the limit (0 almost always).
    qsizetype Append(const TraceRecords& records);
    qsizetype Append(const Reply91TraceFrame& record);
    // Drops the oldest `count` rows (at most all of them); returns how many went.
    qsizetype DropOldest(qsizetype count);
    // Empties the table; the next row is number 1.
    void Clear();

    qsizetype Size() const { return qsizetype(m_rows.size()); }
    bool IsEmpty() const { return m_rows.empty(); }
    const TraceRow& At(qsizetype index) const { return m_rows[std::size_t(index)]; }
    qsizetype MaxRows() const { return m_maxRows; }

    // Rows have been dropped since the last Clear.
    bool DroppedRows() const { return m_dropped; }
    // Damaged trace frames appended since the last Clear (dropped rows included).
    qsizetype DamagedCount() const { return m_damagedCount; }
    // True exactly once after the first drop since the last Clear, so the page says so once.
    bool TakeDropNotice();

    // The trace export: the seven column captions in the current language, then one line per
    // row (No, TraceTime with milliseconds, TransSucc, SrcAddr, DestAddr, TransCode,
    // TransData), fields joined by one tab each; only the rows `keep` accepts, when given.
    QStringList ExportLines(const std::function<bool(const TraceRow&)>& keep = {}) const;

private:
    void NoteDrop();

    std::deque<TraceRow> m_rows;
    qsizetype m_maxRows;
    qint64 m_nextNo = 1;
    qsizetype m_damagedCount = 0;
    bool m_dropped = false;
    bool m_dropNoticePending = false;
};

// The seven column captions (display labels) in the current language, in table order.
QStringList TraceColumnCaptions();
// The fields of one row in table order, as the grid, the export and kv450ctl trace show them.
QStringList TraceRowFields(const TraceRow& row);
QStringList TraceRowFields(const TraceRow& row, const TraceStatusTexts& texts);
