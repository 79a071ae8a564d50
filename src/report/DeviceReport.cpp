#include "DeviceReport.h"

#include "DeviceRecord.h"
#include "LanguageTexts.h"
#include "ParamTable.h"

namespace {

constexpr int kUserCodeCount = 32;
// Row height of the user code table: all 32 rows fit on one page.
constexpr double kTableRowMm = 7.4;

// The text of item `value` of the choice parameter of that device-file name, as its box lists
// it; empty for a value outside the list.
QString ChoiceText(const char* name, int value) {
    const ParamSpec* param = FindParam(name);
    const char* key = param ? param->ItemKey(value) : nullptr;
    return key ? Lang(key) : QString();
}

const NameEntry* EntryOf(const DeviceRecord& device, int userCode) {
    for (const NameEntry* entry : NameListItems(device)) {
        if (entry && entry->Address() == userCode)
            return entry;
    }
    return nullptr;
}

}  // namespace

QString MonSpeakText(int value) {
    return ChoiceText("MonSpeak", value);
}

QString MonUnlockText(int value) {
    return ChoiceText("MonUnLock", value);
}

QString ReportVoltageText(double volts) {
    return volts > 0 ? QString::asprintf("%5.2f", volts) : Lang("APP_Unknown");
}

DeviceReportData FillReportData(const DeviceRecord& device, const DeviceReportInput& input) {
    const auto label = [&input](const QString& reported) {
        return input.cusLabel ? input.cusLabel(reported) : reported;
    };
    DeviceReportData data;
    ReportDeviceInfo& info = data.devInfo;
    info.Model = label(device.Model());
    info.HDVersion = label(device.HDVersion());
    info.SoftVersion = label(device.SoftVersion());
    info.SerialNo = device.Serial();
    info.WorkVoltage = ReportVoltageText(device.WorkVoltage());
    info.StandbyVoltage = ReportVoltageText(device.StandbyVoltage());
    info.ProjectName = device.ProjectName();
    info.DeviceName = device.DeviceName();
    const StationParams& params = device.Params();
    info.MonTime = params.monTime;
    info.CamerSwitchTime = params.cameraSwitchTime;
    info.WaitTime = params.waitTime;
    info.TalkTime = params.talkTime;
    info.UnlockTime = params.unlockTime;
    info.MonSpeak = input.monSpeakText;
    info.MonUnlock = input.monUnlockText;

    for (int userCode = 1; userCode <= kUserCodeCount; ++userCode) {
        ReportNameRow row;
        row.Address = QStringLiteral("%1").arg(userCode, 2, 10, QLatin1Char('0'));
        row.dipValue = QString::number(userCode);
        if (const NameEntry* entry = EntryOf(device, userCode)) {
            row.RoomNo = entry->RoomNo();
            row.Name = entry->OwnerName();
            row.BtnIndex = entry->BtnIndex();
            row.BtnPos = QString::number(entry->BtnPos());
        } else {
            row.BtnPos = QString::number(-1);
        }
        if (input.pictures.dip)
            row.DIPMap = input.pictures.dip(userCode);
        if (row.BtnIndex > 0) {
            if (input.pictures.button)
                row.BtnMap = input.pictures.button(row.BtnIndex);
            row.BtnCall = LangNumber("APP_BtnPosIndex", row.BtnIndex);
        }
        data.nameList.push_back(std::move(row));
    }
    return data;
}

Report BuildDeviceReport(const DeviceReportData& data) {
    const ReportDeviceInfo& info = data.devInfo;
    Report report;
    report.documentTitle = Lang("Label_Report_Title");

    ReportPart& first = report.parts.emplace_back();
    first.title = Lang("Label_Report_Title");
    first.AddSection(Lang("Label_Report_Device"),
                     {{Lang("Label_Report_ProjectName"), info.ProjectName},
                      {Lang("Label_Report_DeviceName"), info.DeviceName}});
    first.AddSection(Lang("Label_Report_Information"),
                     {{Lang("Label_Report_Model"), info.Model},
                      {Lang("Label_Report_HDVersion"), info.HDVersion},
                      {Lang("Label_Report_SoftVersion"), info.SoftVersion},
                      {Lang("Label_Report_SerialNo"), info.SerialNo},
                      {Lang("Label_Report_WorkVoltage"), info.WorkVoltage},
                      {Lang("Label_Report_StandByVoltage"), info.StandbyVoltage}});
    first.AddSection(
        Lang("Label_Report_Paramter"),
        {{Lang("Label_Report_MonitorTiming"), QString::number(info.MonTime)},
         {Lang("Label_Report_CameraSwitchTiming"), QString::number(info.CamerSwitchTime)},
         {Lang("Label_Report_WaitTiming"), QString::number(info.WaitTime)},
         {Lang("Label_Report_TalkTiming"), QString::number(info.TalkTime)},
         {Lang("Label_Report_UnLockTiming"), QString::number(info.UnlockTime)},
         {Lang("Label_Report_MonSpeak"), info.MonSpeak},
         {Lang("Label_Report_MonUnLock"), info.MonUnlock}});

    ReportPart& table = report.parts.emplace_back();
    table.title = Lang("Label_Report_Title2");
    table.ruled = true;
    table.columns = {{Lang("Label_Report_UserCode"), 1.2, Qt::AlignHCenter},
                     {Lang("Label_Report_RoomNo"), 1.6, Qt::AlignLeft},
                     {Lang("Label_Report_NameLabel"), 3.0, Qt::AlignLeft},
                     {Lang("Label_Report_MonitorDip"), 1.6, Qt::AlignHCenter},
                     {Lang("Label_Report_CallButton"), 2.6, Qt::AlignLeft}};
    for (const ReportNameRow& row : data.nameList) {
        table.AddRow({ReportCell(row.Address), ReportCell(row.RoomNo), ReportCell(row.Name),
                      ReportCell(row.DIPMap), ReportCell(row.BtnMap, row.BtnCall)},
                     kTableRowMm);
    }
    return report;
}
