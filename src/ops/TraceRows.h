#pragma once
// The rows of the trace table (`m_traceTable`), one per traced bus transfer, and the trace
// export. Rows are numbered 1, 2, ... in the order they are appended; the numbering goes on
// across a second Start Trace and starts again at 1 after Clear. The table keeps at most
// kMaxRows rows: beyond that the oldest are dropped (their numbers are not reused).

#include <QString>
#include <QStringList>
#include <QTime>
#include <deque>
#include <memory>
#include <vector>

class Reply91TraceFrame;

using TraceRecords = std::vector<std::unique_ptr<Reply91TraceFrame>>;

struct TraceRow {
    qint64 no = 0;  // `No`
    QTime time;     // `TraceTime`: when the communication thread decoded the frame
    bool succ = false;  // `TransSucc`: shown as APP_Succ or APP_Test in the language in force
    QString src;    // `SrcAddr`, two hexadecimal digits (empty for a short frame)
    QString dest;   // `DestAddr`
    QString code;   // `TransCode`
    QString data;   // `TransData`, hexadecimal text
};

// The text of a row's time: hours, minutes, seconds and milliseconds (hh:mm:ss.zzz).
QString TraceTimeText(const QTime& time);
// The status words: APP_Succ and APP_Test in the language in force.
struct TraceStatusTexts {
    QString succ;
    QString test;
    static TraceStatusTexts Current();
    const QString& Of(const TraceRow& row) const { return row.succ ? succ : test; }
};

// The row a record gives (its number set by the caller). A record decoded from a payload of
// 4 bytes or fewer has empty texts and shows "Test".
TraceRow MakeTraceRow(const Reply91TraceFrame& record, qint64 no);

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
    // True exactly once after the first drop since the last Clear, so the page says so once.
    bool TakeDropNotice();

    // The trace export: the seven column captions in the current language, then one line per
    // row (No, TraceTime with milliseconds, TransSucc, SrcAddr, DestAddr, TransCode,
    // TransData), fields joined by one tab each.
    QStringList ExportLines() const;

private:
    void NoteDrop();

    std::deque<TraceRow> m_rows;
    qsizetype m_maxRows;
    qint64 m_nextNo = 1;
    bool m_dropped = false;
    bool m_dropNoticePending = false;
};

// The seven column captions (display labels) in the current language, in table order.
QStringList TraceColumnCaptions();
// The fields of one row in table order, as the grid, the export and kv450ctl trace show them
// (the status in the language in force, or in `texts`).
QStringList TraceRowFields(const TraceRow& row);
QStringList TraceRowFields(const TraceRow& row, const TraceStatusTexts& texts);
