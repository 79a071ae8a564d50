/*
 * Converts trace records into numbered rows and keeps them in a bounded store. MakeTraceRow fixes
 * each row's status and shares the common two-digit texts. TraceRowStore appends rows in order,
 * drops the oldest beyond its limit, counts damaged records and raises a one-time drop notice. The
 * filter, field and export helpers turn stored rows into text, looking the status words up in the
 * current language.
 */
#include "ops/TraceRows.h"

#include <algorithm>
#include <array>

#include "lang/LanguageTexts.h"
#include "link/TraceCommands.h"

namespace {

constexpr int kSuccessStatus = 0x30;  // the character "0"

// The 256 two-digit texts "00" ... "FF", shared by every row (no allocation per row).
const QString& SharedHexText(const QString& text) {
    // Built once on first use: entry b holds b in uppercase hexadecimal padded to two digits, so
    // 10 gives "0A".
    static const std::array<QString, 256> table = [] {
        std::array<QString, 256> t;
        for (int b = 0; b < 256; ++b)
            t[std::size_t(b)] =
                QString::number(b, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        return t;
    }();
    // The table's copy is returned only when the text is exactly its canonical uppercase form, so
    // rows share one QString; anything else, such as "0a" or a three-character text, is returned
    // as given.
    if (text.size() == 2) {
        bool ok = false;
        const int b = text.toInt(&ok, 16);
        if (ok && b >= 0 && b < 256 && table[std::size_t(b)] == text)
            return table[std::size_t(b)];
    }
    return text;
}

}  // namespace

QString TraceTimeText(const QTime& time) {
    return time.isValid() ? time.toString(QStringLiteral("hh:mm:ss.zzz")) : QString();
}

TraceStatusTexts TraceStatusTexts::Current() {
    return {Lang("APP_Succ"), Lang("APP_Test"), Lang("APP_TraceDamaged")};
}

const QString& TraceStatusTexts::Of(TraceStatus status) const {
    switch (status) {
        // Test, and any other status value, falls through to the test word.
        case TraceStatus::Success:
            return succ;
        case TraceStatus::Damaged:
            return damaged;
        case TraceStatus::Test:
            break;
    }
    return test;
}

QString TraceStatusText(TraceStatus status) {
    return TraceStatusTexts::Current().Of(status);
}

TraceRow MakeTraceRow(const Reply91TraceFrame& record, qint64 no) {
    TraceRow row;
    row.no = no;
    row.time = record.CmdTime();
    // A damaged record is Damaged whatever its status byte; otherwise only the status character
    // 0x30 counts as success.
    if (record.IsDamaged())
        row.status = TraceStatus::Damaged;
    else
        row.status =
            record.TransSucc() == kSuccessStatus ? TraceStatus::Success : TraceStatus::Test;
    row.src = SharedHexText(record.SrcAddr());
    row.dest = SharedHexText(record.DestAddr());
    row.code = SharedHexText(record.TransCode());
    row.data = record.TransData();
    return row;
}

// A limit below 1 is raised to 1, so the store always keeps at least the newest row.
TraceRowStore::TraceRowStore(qsizetype maxRows) : m_maxRows(std::max<qsizetype>(1, maxRows)) {}

void TraceRowStore::NoteDrop() {
    // The notice is armed only by the first drop since Clear; later drops just keep m_dropped set.
    if (!m_dropped)
        m_dropNoticePending = true;
    m_dropped = true;
}

qsizetype TraceRowStore::DropOldest(qsizetype count) {
    // A negative count drops nothing and a count above the size drops everything; a drop is noted
    // only when a row actually goes.
    const qsizetype drop = std::clamp<qsizetype>(count, 0, Size());
    if (drop > 0) {
        m_rows.erase(m_rows.begin(), m_rows.begin() + drop);
        NoteDrop();
    }
    return drop;
}

qsizetype TraceRowStore::Append(const TraceRecords& records) {
    // Null records are skipped entirely: they get no row, no number and no damaged count.
    std::vector<const Reply91TraceFrame*> present;
    present.reserve(records.size());
    for (const auto& record : records) {
        if (record)
            present.push_back(record.get());
    }
    // A batch larger than the whole table keeps only its newest records; the ones left out
    // still take their numbers.
    const qsizetype count = qsizetype(present.size());
    // Worked case with a limit of 10, 8 rows and 15 records: skip is 5, DropOldest(8 + 15 - 5 -
    // 10) removes all 8, the first 5 records only use up numbers, 10 rows are added and 13 is
    // returned.
    const qsizetype skip = std::max<qsizetype>(0, count - m_maxRows);
    const qsizetype dropped = DropOldest(Size() + count - skip - m_maxRows) + skip;
    if (skip > 0)
        NoteDrop();
    m_nextNo += skip;
    for (const Reply91TraceFrame* record : present)
        m_damagedCount += record->IsDamaged() ? 1 : 0;
    for (qsizetype i = skip; i < count; ++i)
        m_rows.push_back(MakeTraceRow(*present[std::size_t(i)], m_nextNo++));
    return dropped;
}

qsizetype TraceRowStore::Append(const Reply91TraceFrame& record) {
    // Makes room for exactly one row; below the limit the count is negative and nothing is
    // dropped.
    const qsizetype dropped = DropOldest(Size() + 1 - m_maxRows);
    m_damagedCount += record.IsDamaged() ? 1 : 0;
    m_rows.push_back(MakeTraceRow(record, m_nextNo++));
    return dropped;
}

void TraceRowStore::Clear() {
    m_rows.clear();
    // Numbering, the damaged count and both drop flags restart along with the rows.
    m_nextNo = 1;
    m_damagedCount = 0;
    m_dropped = false;
    m_dropNoticePending = false;
}

bool TraceRowStore::TakeDropNotice() {
    // Reading the notice clears it, so each first drop is reported once.
    const bool pending = m_dropNoticePending;
    m_dropNoticePending = false;
    return pending;
}

QStringList TraceRowStore::ExportLines(const std::function<bool(const TraceRow&)>& keep) const {
    const QString tab(QLatin1Char('\t'));
    // The status words are looked up once for the whole export rather than once per row.
    const TraceStatusTexts texts = TraceStatusTexts::Current();
    QStringList lines;
    lines.reserve(Size() + 1);
    // The caption line always comes first, even when no row is kept; a null keep function keeps
    // every row.
    lines << TraceColumnCaptions().join(tab);
    for (const TraceRow& row : m_rows) {
        if (!keep || keep(row))
            lines << TraceRowFields(row, texts).join(tab);
    }
    return lines;
}

bool TraceRowFilter::Accepts(const TraceRow& row) const {
    // Damaged rows are hidden only while showDamaged is off; the address and code filters are
    // prefix matches, so empty filters match everything.
    if (row.status == TraceStatus::Damaged && !showDamaged)
        return false;
    return row.src.startsWith(src) && row.dest.startsWith(dest) && row.code.startsWith(code);
}

bool TraceRowFilter::Hides(qsizetype damagedRows) const {
    // True when any text filter is set, or when damaged rows exist while hidden, that is, whenever
    // fewer rows may be shown than are stored.
    return !src.isEmpty() || !dest.isEmpty() || !code.isEmpty() ||
           (damagedRows > 0 && !showDamaged);
}

QStringList TraceColumnCaptions() {
    return {Lang("Field_Query_TraceNo"),        Lang("Field_Query_TraceTraceTime"),
            Lang("Field_Query_TraceTransSucc"), Lang("Field_Query_TraceSrcAddr"),
            Lang("Field_Query_TraceDestAddr"),  Lang("Field_Query_TraceTransCode"),
            Lang("Field_Query_TraceTransData")};
}

QStringList TraceRowFields(const TraceRow& row) {
    // Looks the status words up on each call; the two-argument form lets a caller reuse one
    // lookup.
    return TraceRowFields(row, TraceStatusTexts::Current());
}

QStringList TraceRowFields(const TraceRow& row, const TraceStatusTexts& texts) {
    return {QString::number(row.no),
            TraceTimeText(row.time),
            texts.Of(row.status),
            row.src,
            row.dest,
            row.code,
            row.data};
}
