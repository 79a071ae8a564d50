/*
 * Runs the in-flat monitor checks one user code at a time and turns their rows into display and
 * export text. RunMonitorCheck clamps the range, switches DetectDev off through CheckScope and
 * wraps the runner with RidingOutLinkLoss. For each user code it calls CheckMonitor, which fills
 * room and name from the lookup and then calls AskOnline or AskVoltages. Each of those keeps the
 * row's Error state unless ReplyAbout accepts the reply. Rows go to the sink as they come and are
 * returned together, and the text helpers turn a row into tab-joined export fields.
 */
#include "ops/DiagnosticOps.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <memory>

#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "link/TraceCommands.h"
#include "ops/LinkLoss.h"
#include "ops/OpCancelled.h"
#include "ops/OpExchange.h"
#include "station/UserCode.h"

using ops_detail::Run;

namespace {

// A reply counts only when the exchange succeeded, the reply has the expected class and it names
// the asked user code in its bus form; anything else gives nullptr and the row stays Error.
template <class Reply>
const Reply* ReplyAbout(const ExchangeResult& result, int userCode) {
    if (!result.succeeded)
        return nullptr;
    const auto* reply = dynamic_cast<const Reply*>(result.reply.get());
    if (reply == nullptr || reply->MonitorAddress() != UserCodeOnBus(userCode))
        return nullptr;
    return reply;
}

void AskOnline(const CommandRunner& run, MonitorCheckRow& row) {
    Request95MonitorOnline request;
    request.SetFDAddr(row.userCode);
    const ExchangeResult result = Run(run, request, kMonitorCheckTimeOutMs, true);
    if (const auto* reply = ReplyAbout<Reply95MonitorOnline>(result, row.userCode))
        row.online = reply->Online() ? MonitorState::Online : MonitorState::Offline;
}

void AskVoltages(const CommandRunner& run, MonitorCheckRow& row) {
    Request97MonitorVoltages request;
    request.SetFDAddr(row.userCode);
    const ExchangeResult result = Run(run, request, kMonitorCheckTimeOutMs, true);
    const auto* reply = ReplyAbout<Reply97MonitorVoltages>(result, row.userCode);
    if (reply == nullptr)
        return;
    // An offline answer leaves both voltages empty, so Diagnose shows none for that user code.
    if (!reply->Online()) {
        row.online = MonitorState::Offline;
        return;
    }
    row.online = MonitorState::Online;
    row.workVoltage = reply->WorkVoltage();
    row.standbyVoltage = reply->StandByVoltage();
}

// Turns DetectDev off for its lifetime and finishes the progress, whatever way the check ends.
class CheckScope {
public:
    // The switch is held by reference, so the caller's DetectDevSwitch must outlive the scope.
    CheckScope(OpProgress& progress, const DetectDevSwitch& detectDev)
        : m_progress(progress), m_detectDev(detectDev) {
        if (m_detectDev)
            m_detectDev(false);
    }
    ~CheckScope() {
        m_progress.Done();
        if (m_detectDev)
            m_detectDev(true);
    }
    CheckScope(const CheckScope&) = delete;
    CheckScope& operator=(const CheckScope&) = delete;

private:
    OpProgress& m_progress;
    const DetectDevSwitch& m_detectDev;
};

}  // namespace

QString MonitorCheckRow::Address() const {
    return FormatUserCode(userCode);
}

QString MonitorCheckRow::DipValue() const {
    return QString::number(userCode);
}

// The loop does not stop at the first match, so when two entries share a user code, the last one
// gives the names.
UserCodeNames NamesOfDevice(const DeviceRecord& device) {
    return [&device](int userCode) {
        UserCodeName found;
        for (const NameEntry* item : NameListItems(device)) {
            if (item->Address() == userCode)
                found = {item->RoomNo(), item->OwnerName()};
        }
        return found;
    };
}

MonitorCheckRow CheckMonitor(const CommandRunner& run, MonitorCheckKind kind, int userCode,
                             const UserCodeNames& names) {
    MonitorCheckRow row;
    row.userCode = userCode;
    if (names) {
        const UserCodeName entry = names(userCode);
        row.roomNo = entry.roomNo;
        row.name = entry.name;
    }
    if (kind == MonitorCheckKind::OnlineCheck)
        AskOnline(run, row);
    else
        AskVoltages(run, row);
    return row;
}

std::vector<MonitorCheckRow> RunMonitorCheck(const CommandRunner& run, MonitorCheckKind kind,
                                             int start, int end, const UserCodeNames& names,
                                             OpProgress& progress, const DetectDevSwitch& detectDev,
                                             const MonitorRowSink& onRow) {
    // Clamping keeps the loop inside 1..32: start 0 and end 40 check 1..32, while start 10 and end
    // 5 give total max(0, -4) = 0 and send nothing.
    start = std::clamp(start, kFirstUserCode, kLastUserCode);
    end = std::clamp(end, kFirstUserCode, kLastUserCode);
    std::vector<MonitorCheckRow> rows;
    // Built before the first exchange and ahead of any throw below, so DetectDev is off for every
    // request, and its destructor restores it and finishes the progress on a cancel, a LinkLost or
    // a sink exception.
    CheckScope scope(progress, detectDev);
    const CommandRunner ridden = RidingOutLinkLoss(run, progress);
    const int total = std::max(0, end - start + 1);
    progress.SetMaximum(total);
    progress.Progress(0);
    for (int userCode = start; userCode <= end; ++userCode) {
        // Asked before each user code, so a cancel reports exactly the rows already checked and
        // handed to the sink.
        StopIfCancelled(progress, "APP_MonitorCheckCancelled", int(rows.size()), total);
        try {
            rows.push_back(CheckMonitor(ridden, kind, userCode, names));
        } catch (const LinkLost&) {
            // Only the count is added: when the link is lost at the 13th of 32 user codes, the
            // detail says 12 of 32, and that user code gets no row.
            throw LinkLost(LinkLostCheckedText(int(rows.size()), total));
        }
        if (onRow)
            onRow(rows.back());
        progress.Progress(-1);
    }
    return rows;
}

// The inner FormatLangNumber fills in the done count and the outer one the total; the leading
// space lets the text follow the failure's message.
QString LinkLostCheckedText(int done, int total) {
    return QLatin1Char(' ') +
           FormatLangNumber(FormatLangNumber(Lang("APP_LinkLostChecked"), done), total);
}

QString MonitorStateText(MonitorState state) {
    switch (state) {
        case MonitorState::Online:
            return Lang("APP_Online");
        case MonitorState::Offline:
            return Lang("APP_Offline");
        case MonitorState::Error:
            break;
    }
    return Lang("APP_ReadError");
}

std::optional<double> MeasuredVolts(const std::optional<double>& volts) {
    // The negated comparison also turns a NaN reading into nothing.
    if (!volts || !(*volts > 0.0))
        return std::nullopt;
    return volts;
}

QString MonitorVoltageText(const std::optional<double>& volts) {
    const std::optional<double> measured = MeasuredVolts(volts);
    if (!measured)
        return QString();
    QString text = QString::number(*measured, 'g', QLocale::FloatingPointShortest);
    // Under a locale whose separator is a comma, 20.04 becomes "20,04".
    const QString point = QLocale::system().decimalPoint();
    if (point != QStringLiteral("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

QStringList MonitorCheckExportHeader(MonitorCheckKind kind) {
    QStringList header = {Lang("Field_Query_DebugAddress"), Lang("Field_Query_DebugRoomNo"),
                          Lang("Field_Query_DebugName")};
    if (kind == MonitorCheckKind::Diagnose)
        header << Lang("Field_Query_DebugWorkVoltage") << Lang("Field_Query_DebugStandbyVoltage");
    header << Lang("Field_Query_DebugOnline");
    return header;
}

QStringList MonitorCheckExportFields(MonitorCheckKind kind, const MonitorCheckRow& row) {
    QStringList fields = {row.Address(), row.roomNo, row.name};
    if (kind == MonitorCheckKind::Diagnose)
        fields << MonitorVoltageText(row.workVoltage) << MonitorVoltageText(row.standbyVoltage);
    fields << MonitorStateText(row.online);
    return fields;
}

QStringList MonitorCheckExportLines(MonitorCheckKind kind,
                                    const std::vector<MonitorCheckRow>& rows) {
    const QString tab(QLatin1Char('\t'));
    QStringList lines = {MonitorCheckExportHeader(kind).join(tab)};
    for (const MonitorCheckRow& row : rows)
        lines << MonitorCheckExportFields(kind, row).join(tab);
    return lines;
}
