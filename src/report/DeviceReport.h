#pragma once
// The device configuration report of the NameList page's Print button and of kv450ctl report:
// page one with the device, information, parameter and panel sections, then the ruled table of
// the user codes (the flats in use, or all 32 when asked for) over as many pages as it needs.
// Every page has the footer of ReportStamp.h; the table's pages carry the heading line too.
// The report data is filled from the device record just before printing (FillReportData) and
// turned into a Report (BuildDeviceReport).

#include "device/ParamTable.h"
#include "report/ReportModel.h"
#include "report/ReportStamp.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class DeviceRecord;

// The one row of device information.
struct ReportDeviceInfo {
    // Through the custom label mapping. What the station reports and a device file does not
    // hold (versions, serial number, voltages) reads "from file; not read from the station" for
    // a record that was not read from the station.
    QString Model, HDVersion, SoftVersion;
    QString SerialNo;
    QString WorkVoltage, StandbyVoltage;  // "12.50 V"; "Unknown" when the station measured none
    QString ProjectName, DeviceName;
    // The nine parameters as the Parameter page shows them: caption, and the value with its
    // unit or the text of the choice.
    std::vector<std::pair<QString, QString>> Params;
};

// One row per user code.
struct ReportNameRow {
    QString Address;  // "01" .. "32"
    QString RoomNo;
    QString Name;
    QString dipValue;  // the user code in decimal
    QString BtnPos;    // button position, "-1" for none
    qint32 BtnIndex = -1;
    ReportPicture DIPMap;  // large DIP switch picture of the user code
    ReportPicture BtnMap;  // small picture of the row's button; empty without a button
    QString BtnCall;       // "[BUTTON-n]" for a button, else empty

    // A flat in use has a room number, a name or a call button.
    bool InUse() const;
};
using ReportNameRows = std::vector<ReportNameRow>;

// The panel configuration as the NameList page shows it.
struct ReportPanels {
    ReportPicture figure;  // the panels with their captions and the button numbers
    QString cancelButton;  // "[BUTTON-n]" of the cancel button; empty without one
    QString manageButton;  // the same for the manage button
};

struct DeviceReportData {
    ReportDeviceInfo devInfo;
    ReportNameRows nameList;
    ReportPanels panels;
    ReportStation station;  // for the heading line and the footer
    ReportStamp stamp;
};

// Where the pictures come from: the caller's drawings. Any may be left empty (no picture).
struct DeviceReportPictures {
    // The large DIP switch picture of a user code 1..32.
    std::function<ReportPicture(int userCode)> dip;
    // The small picture of button number n >= 1 of the current panel configuration.
    std::function<ReportPicture(int buttonNumber)> button;
    // The panels of the current configuration.
    ReportPicture panels;
};

// What is taken from the window rather than the record.
struct DeviceReportInput {
    // The custom label mapping of reported model and version strings; empty = unchanged.
    std::function<QString(QString)> cusLabel;
    DeviceReportPictures pictures;
    ReportStamp stamp = ReportStamp::Now();
};

// What the user chose to print.
struct DeviceReportOptions {
    bool allFlats = false;  // every user code 1..32, not only the flats in use
};


// A measured voltage as the report shows it ("12.50 V"), "Unknown" for none.
QString ReportVoltageText(double volts);

// Whether the record holds what only the station reports (versions, serial number, voltages).
bool HoldsStationInfo(const DeviceRecord& device);

// Fills the report data from the record. The name list gets one row for every user code 1..32
// in order; a user code the record lacks gives a row with empty room number and name.
DeviceReportData FillReportData(const DeviceRecord& device, const DeviceReportInput& input);

// The report, every text in the current language.
Report BuildDeviceReport(const DeviceReportData& data, const DeviceReportOptions& options = {});
