/*
 * Turns a device record into report data, then that data into a two-part Report. FillReportData
 * takes the station information from the record, or a "not read" or "from file" marker when the
 * record holds none of it. It also fills the parameter rows, one name row per user code
 * 1..kUserCodes and the control-button texts of the record's panel string. The pictures in the
 * input are only stored here, never drawn. BuildDeviceReport then lays out page one with
 * ConfigurationPart and the user-code table with FlatsPart. The options change only whether the
 * table skips flats not in use.
 */
#include "report/DeviceReport.h"

#include "device/ButtonLayout.h"
#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "report/DeviceReportSources.h"
#include "station/UserCode.h"

namespace {

// The panel figure on page one: tall enough for the button numbers beside the keys to be read.
constexpr double kPanelFigureMm = 75;

// Linear search of the record's name list that skips null items. The first entry whose address
// equals the user code wins, so a later entry with the same address is never seen. Returns nullptr
// when none matches.
const NameEntry* EntryOf(const DeviceRecord& device, int userCode) {
    for (const NameEntry* entry : NameListItems(device)) {
        if (entry && entry->Address() == userCode)
            return entry;
    }
    return nullptr;
}

// One row per ParamTable entry, in table order: the translated caption, and the value of that
// parameter in `params` as ParamValueText formats it.
std::vector<std::pair<QString, QString>> ParamRows(const StationParams& params) {
    std::vector<std::pair<QString, QString>> rows;
    for (const ParamSpec& param : ParamTable())
        rows.emplace_back(Lang(param.captionKey), ParamValueText(param, param.ValueIn(params)));
    return rows;
}

// "[BUTTON-n]" of a control button stored at `position`; empty for none.
QString ControlButtonText(const PanelConfig& panels, int position) {
    // A negative position means no button. PosToIndex turns a stored position into its button
    // number, and a number below 1 also counts as none. The empty text then makes
    // ConfigurationPart leave that line out.
    const int number = position >= 0 ? panels.PosToIndex(position) : -1;
    return number >= 1 ? LangNumber("APP_BtnPosIndex", number) : QString();
}

// Page one, in fixed order: the device, information and parameter sections, then the panel
// heading. The figure row and the two control-button lines follow the heading, each only when it
// is non-empty.
ReportPart ConfigurationPart(const DeviceReportData& data) {
    const ReportDeviceInfo& info = data.devInfo;
    ReportPart part;
    part.title = Lang("Label_Report_Title");
    part.AddSection(Lang("Label_Report_Device"),
                    {{Lang("Label_Report_ProjectName"), info.ProjectName},
                     {Lang("Label_PBlockName"), info.DeviceName}});
    part.AddSection(Lang("Label_Report_Information"),
                    {{Lang("Label_Report_Model"), info.Model},
                     {Lang("Label_Report_HDVersion"), info.HDVersion},
                     {Lang("Label_Report_SoftVersion"), info.SoftVersion},
                     {Lang("Label_Report_SerialNo"), info.SerialNo},
                     {Lang("Label_Report_WorkVoltage"), info.WorkVoltage},
                     {Lang("Label_Report_StandByVoltage"), info.StandbyVoltage}});
    part.AddSection(Lang("Label_Report_Paramter"), info.Params);
    part.AddHeading(Lang("Label_GBNameListConfigPanel"));
    // An empty figure (the caller supplied no panels drawing) adds no row. Otherwise the row is at
    // least kPanelFigureMm tall.
    if (!data.panels.figure.IsEmpty())
        part.AddRow({ReportCell(data.panels.figure)}, kPanelFigureMm);
    if (!data.panels.cancelButton.isEmpty())
        part.AddLabelValue(Lang("Label_PCancelBtn"), data.panels.cancelButton);
    if (!data.panels.manageButton.isEmpty())
        part.AddLabelValue(Lang("Label_PManageBtn"), data.panels.manageButton);
    return part;
}

// The user-code table: five ruled columns whose widths are relative shares, for example 1.4 of
// 10.0 in total for the user-code column. Each row is kDipRowMm tall so the DIP picture fills it.
ReportPart FlatsPart(const DeviceReportData& data, const DeviceReportOptions& options) {
    ReportPart part;
    part.title = Lang("Label_Report_Title2");
    part.subtitle = ReportHeadingLine(data.station);
    part.ruled = true;
    part.columns = {{Lang("Label_Report_UserCode"), 1.4, Qt::AlignHCenter},
                    {Lang("Label_Report_RoomNo"), 1.6, Qt::AlignLeft},
                    {Lang("Label_Report_NameLabel"), 2.8, Qt::AlignLeft},
                    {Lang("Label_Report_MonitorDip"), 1.6, Qt::AlignHCenter},
                    {Lang("Label_Report_CallButton"), 2.6, Qt::AlignLeft}};
    // Counts the rows actually added. When some are skipped, a note with the count follows the
    // table. Example: 32 rows with 5 in use and allFlats off gives 5 rows and a note with 5; with
    // allFlats on, listed equals the size and no note is added.
    int listed = 0;
    for (const ReportNameRow& row : data.nameList) {
        if (!options.allFlats && !row.InUse())
            continue;
        // The last cell holds the button picture with "[BUTTON-n]" beside it; both are empty for a
        // row without a button.
        part.AddRow({ReportCell(row.Address), ReportCell(row.RoomNo), ReportCell(row.Name),
                     ReportCell(row.DIPMap), ReportCell(row.BtnMap, row.BtnCall)},
                    kDipRowMm);
        ++listed;
    }
    if (listed < int(data.nameList.size()))
        part.AddNote(LangNumber("Label_Report_FlatsInUse", listed));
    return part;
}

}  // namespace

bool ReportNameRow::InUse() const {
    // A room number or name made only of whitespace does not count. BtnIndex starts at -1, so only
    // a positive index that FillReportData copied from an entry marks a button.
    return !RoomNo.trimmed().isEmpty() || !Name.trimmed().isEmpty() || BtnIndex > 0;
}

QString ReportVoltageText(double volts) {
    if (volts <= 0)
        return Lang("APP_Unknown");
    // Two decimals, then a space and the unit: 12.5 gives "12.50 V". Zero or a negative value
    // means nothing was measured.
    return QString::asprintf("%.2f", volts) + QLatin1Char(' ') + Lang("Label_UnitVolts");
}

// Any one of these fields being set is enough to treat the record as read from the station.
bool HoldsStationInfo(const DeviceRecord& device) {
    return !device.Serial().isEmpty() || !device.HDVersion().isEmpty() ||
           !device.SoftVersion().isEmpty() || device.WorkVoltage() > 0 ||
           device.StandbyVoltage() > 0;
}

DeviceReportData FillReportData(const DeviceRecord& device, const DeviceReportInput& input) {
    // Without a mapping the reported string passes through unchanged. Only the model and the two
    // versions go through it; names and serial do not.
    const auto label = [&input](const QString& reported) {
        return input.cusLabel ? input.cusLabel(reported) : reported;
    };
    DeviceReportData data;
    ReportDeviceInfo& info = data.devInfo;
    info.Model = label(device.Model());
    info.ProjectName = device.ProjectName();
    info.DeviceName = device.DeviceName();
    if (HoldsStationInfo(device)) {
        info.HDVersion = label(device.HDVersion());
        info.SoftVersion = label(device.SoftVersion());
        info.SerialNo = device.Serial();
        info.WorkVoltage = ReportVoltageText(device.WorkVoltage());
        info.StandbyVoltage = ReportVoltageText(device.StandbyVoltage());
    } else {
        // Blank fields and "Unknown" would look like a station that answered with nothing.
        const QString notRead =
            Lang(device.DeviceFile().isEmpty() ? "Label_Report_NotRead" : "Label_Report_FromFile");
        // The model is the only field kept when the record has one; every other station-only field
        // takes the marker.
        if (info.Model.isEmpty())
            info.Model = notRead;
        info.HDVersion = info.SoftVersion = info.SerialNo = notRead;
        info.WorkVoltage = info.StandbyVoltage = notRead;
    }
    info.Params = ParamRows(device.Params());

    // A row is made for every user code in ascending order, whatever the record holds, so nameList
    // always has kUserCodes rows and row i belongs to user code i+1.
    for (int userCode = 1; userCode <= kUserCodes; ++userCode) {
        ReportNameRow row;
        row.Address = FormatUserCode(userCode);
        row.dipValue = QString::number(userCode);
        if (const NameEntry* entry = EntryOf(device, userCode)) {
            row.RoomNo = entry->RoomNo();
            row.Name = entry->OwnerName();
            row.BtnIndex = entry->BtnIndex();
            row.BtnPos = QString::number(entry->BtnPos());
        } else {
            // "-1" stands for no button position when the record has no entry for this user code.
            row.BtnPos = QString::number(-1);
        }
        if (input.pictures.dip)
            row.DIPMap = input.pictures.dip(userCode);
        // BtnCall is set even when no button picture function was given; then only the picture
        // stays empty.
        if (row.BtnIndex > 0) {
            if (input.pictures.button)
                row.BtnMap = input.pictures.button(row.BtnIndex);
            row.BtnCall = LangNumber("APP_BtnPosIndex", row.BtnIndex);
        }
        data.nameList.push_back(std::move(row));
    }

    // The panel string is parsed once here, and both control-button positions are resolved against
    // it.
    const PanelConfig panels = PanelConfigFromString(device.NameListModel());
    data.panels.figure = input.pictures.panels;
    data.panels.cancelButton = ControlButtonText(panels, device.CancelBtnPos());
    data.panels.manageButton = ControlButtonText(panels, device.GMBtnPos());
    data.station = ReportStationOf(device);
    data.stamp = input.stamp;
    return data;
}

// Two parts, configuration first and then the table. Each starts on its own page, and the footer
// comes from the station and the stamp.
Report BuildDeviceReport(const DeviceReportData& data, const DeviceReportOptions& options) {
    Report report;
    report.documentTitle = Lang("Label_Report_Title");
    report.parts.push_back(ConfigurationPart(data));
    report.parts.push_back(FlatsPart(data, options));
    report.footer = ReportFooterFor(data.station, data.stamp);
    return report;
}
