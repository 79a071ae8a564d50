#pragma once
// The two checks of the in-flat monitors on the Debug page, without widgets: Online Check
// (0x95) and Diagnose (0x97), one user code after the other, one result row per user code,
// and the lines of their export files. The Debug page and kv450ctl check / diagnose use them.
//
// A failed exchange never ends a check: it gives that user code an "Error" row and the check
// goes on with the next one. A lost link is no such failure (LinkLoss.h): the check waits for
// the link to come back and asks that user code again, or stops with LinkLost.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "ops/CommandRunner.h"
#include "ops/OpProgress.h"
#include "station/UserCode.h"

class DeviceRecord;

enum class MonitorCheckKind { OnlineCheck, Diagnose };

// The result table's `Online` field: 0 online, 1 offline, 2 error (no valid answer).
enum class MonitorState { Online = 0, Offline = 1, Error = 2 };

// One row of the result table (`m_debugTable`).
struct MonitorCheckRow {
    int userCode = 0;  // 1..32
    QString roomNo;    // from the name list
    QString name;
    MonitorState online = MonitorState::Error;
    // Read by Diagnose from an online monitor only; volts, rounded to hundredths. A value at
    // or below 0 stands for "not measured" (MeasuredVolts).
    std::optional<double> workVoltage;
    std::optional<double> standbyVoltage;

    // `Address`: the user code with two digits, "01" ... "32".
    QString Address() const;
    // `DipValue`: the monitor's DIP-switch value, the user code without leading zero.
    QString DipValue() const;
    bool operator==(const MonitorCheckRow&) const = default;
};

constexpr int kMonitorCheckTimeOutMs = 3000;

// Room number and name of a user code, as the name list holds them.
struct UserCodeName {
    QString roomNo;
    QString name;
};
using UserCodeNames = std::function<UserCodeName(int userCode)>;
// The names of a device record's name list (the record must outlive the lookup); user codes
// without an entry give empty texts.
UserCodeNames NamesOfDevice(const DeviceRecord& device);

// Turns the communication thread's `DetectDev` switch (link probing and model request). The
// checks turn it off before their first exchange and on again at every exit, aborts included.
using DetectDevSwitch = std::function<void(bool on)>;

// Receives each row as soon as it is known (the page appends and repaints it). An exception it
// throws ends the check; DetectDev is restored and the progress is done all the same.
using MonitorRowSink = std::function<void(const MonitorCheckRow&)>;

// One exchange for one user code (32 is sent as 0), 3000 ms, reply wanted. Online Check: a
// 0x95 reply says online or offline. Diagnose: a 0x97 reply says offline, or online with both
// voltages. A failed exchange, no reply, a reply of another class or a reply about another
// address gives Error.
MonitorCheckRow CheckMonitor(const CommandRunner& run, MonitorCheckKind kind, int userCode,
                             const UserCodeNames& names);

// The check over user codes start..end in rising order, both first limited to 1..32; nothing
// is sent when start > end. Progress: maximum end - start + 1 (0 when start > end), position
// 0, one step per user code, Done at every exit. Returns the rows in order. Before each user
// code it asks the progress whether to stop: OpCancelled APP_MonitorCheckCancelled with the
// user codes checked (their rows have reached the sink) and the number asked for. The link
// lost and not back within kLinkReturnWait: LinkLost with LinkLostCheckedText as its detail;
// the user codes not checked get no row (never an Error row).
std::vector<MonitorCheckRow> RunMonitorCheck(const CommandRunner& run, MonitorCheckKind kind,
                                             int start, int end, const UserCodeNames& names,
                                             OpProgress& progress, const DetectDevSwitch& detectDev,
                                             const MonitorRowSink& onRow = {});

// The detail of a check's LinkLost: " 12 of 32 user codes were checked; the others were not
// checked." in the current language.
QString LinkLostCheckedText(int done, int total);

// The word of the state in exports and data lines: APP_Online, APP_Offline, APP_ReadError.
QString MonitorStateText(MonitorState state);

// A monitor voltage that was measured: read, and above 0. A reading of 0 means "not measured"
// and gives 0; the formula gives 0 or less for the smallest readings too (a standby reading of
// 1 is -1.81 V), which no monitor runs on. Nothing otherwise: the grid, reports, exports and
// JSON show it empty, the chart draws no bar.
std::optional<double> MeasuredVolts(const std::optional<double>& volts);

// A monitor voltage as the grid, reports, chart and exports show it: the shortest decimal form
// with the system's decimal separator ("20.04", "12.5"); empty when it was not measured
// (MeasuredVolts).
QString MonitorVoltageText(const std::optional<double>& volts);

// The export's first line: the grid's column captions in the current language. Online Check:
// User Code, Room No., Name, Online; Diagnose: User Code, Room No., Name, Working Voltage,
// Standby Voltage, Online.
QStringList MonitorCheckExportHeader(MonitorCheckKind kind);
// The fields of one row in the same order.
QStringList MonitorCheckExportFields(MonitorCheckKind kind, const MonitorCheckRow& row);
// The whole export: the header line, then one line per row, fields joined by one tab each.
QStringList MonitorCheckExportLines(MonitorCheckKind kind,
                                    const std::vector<MonitorCheckRow>& rows);
