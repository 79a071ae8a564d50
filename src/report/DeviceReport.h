#pragma once
// The device configuration report of the NameList page's Print button: page one with the
// device, information and parameter sections, page two with the ruled table of the 32 user
// codes. The report data is filled from the device record just before printing
// (FillReportData) and turned into a Report (BuildDeviceReport).

#include "ReportModel.h"

#include <QString>

#include <functional>
#include <vector>

class DeviceRecord;

// The one row of device information.
struct ReportDeviceInfo {
    QString Model, HDVersion, SoftVersion;  // through the custom label mapping
    QString SerialNo;
    QString WorkVoltage, StandbyVoltage;  // "%5.2f" of a measured voltage, else "Unknown"
    QString ProjectName, DeviceName;
    qint32 MonTime = 0, CamerSwitchTime = 0, WaitTime = 0, TalkTime = 0, UnlockTime = 0;
    QString MonSpeak, MonUnlock;  // the texts selected in the parameter boxes
};

// One row per user code.
struct ReportNameRow {
    QString Address;  // "01" .. "32"
    QString RoomNo;
    QString Name;
    QString dipValue;  // the user code in decimal
    QString BtnPos;  // button position, "-1" for none
    qint32 BtnIndex = -1;
    ReportPicture DIPMap;  // large DIP switch picture of the user code
    ReportPicture BtnMap;  // small picture of the row's button; empty without a button
    QString BtnCall;       // "[BUTTON-n]" for a button, else empty
};
using ReportNameRows = std::vector<ReportNameRow>;

struct DeviceReportData {
    ReportDeviceInfo devInfo;
    ReportNameRows nameList;
};

// Where the pictures come from: the caller's drawings. Either may be left empty (no picture).
struct DeviceReportPictures {
    // The large DIP switch picture of a user code 1..32.
    std::function<ReportPicture(int userCode)> dip;
    // The small picture of button number n >= 1 of the current panel configuration.
    std::function<ReportPicture(int buttonNumber)> button;
};

// What is taken from the window rather than the record.
struct DeviceReportInput {
    // The custom label mapping of reported model and version strings; empty = unchanged.
    std::function<QString(QString)> cusLabel;
    QString monSpeakText;   // the selected text of the Mon Speak box
    QString monUnlockText;  // the selected text of the Mon Unlock box
    DeviceReportPictures pictures;
};

// The texts of the Mon Speak and Mon Unlock boxes for a record value: the items of the
// parameter table (ParamTable.h), as the Parameter page lists them; empty for a value outside
// the lists.
QString MonSpeakText(int value);
QString MonUnlockText(int value);

// A measured voltage as the report shows it.
QString ReportVoltageText(double volts);

// Fills the report data from the record. The name list gets one row for every user code 1..32
// in order; a user code the record lacks gives a row with empty room number and name.
DeviceReportData FillReportData(const DeviceRecord& device, const DeviceReportInput& input);

// The two-page report, every label in the current language.
Report BuildDeviceReport(const DeviceReportData& data);
