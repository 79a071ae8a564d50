#pragma once
// The nine timing and behaviour parameters of the door station, once: the name each one has in
// the device file, the language key of its caption and description, the range the station
// takes, its unit, the default of a new record, and for the four choices the language keys of
// their items, with the field of StationParams that holds it. The parameter page builds its
// rows from it, the record takes its defaults from it, the device file reads and writes the
// parameters through it, the download checks its ranges, the configuration report prints its
// captions, units and choices, and kv450ctl its captions.

#include "station/StationParams.h"

#include <QAnyStringView>
#include <QString>

#include <span>
#include <vector>

class DeviceRecord;

struct ParamSpec {
    const char* name;            // the device file's attribute: "MonTime", "CamSwitchTime"...
    const char* editorName;      // the page's editor: "Edit_MonTime", "CB_MonSpeak"...
    const char* captionKey;      // "Label_PMonitorTiming"
    const char* descriptionKey;  // "Label_FMonitorTiming"
    int minimum;
    int maximum;
    int defaultValue;
    // The language key of the unit symbol of a number ("Label_UnitSeconds": "s"); none
    // (nullptr) for a choice.
    const char* unitKey;
    // A choice: the item keys in list order; item i stands for the value minimum + i.
    // A number when empty.
    std::vector<const char*> itemKeys;
    int StationParams::*field;

    bool IsChoice() const { return !itemKeys.empty(); }
    bool InRange(int value) const { return value >= minimum && value <= maximum; }
    // The key of the item that stands for `value`; nullptr for a number or a value outside
    // the list.
    const char* ItemKey(int value) const;

    int ValueIn(const StationParams& params) const { return params.*field; }
    void SetIn(StationParams& params, int value) const { params.*field = value; }
};

// The nine parameters in the order of the page and of the 0x30 request.
std::span<const ParamSpec> ParamTable();

// The parameter of that device-file name (exact spelling); nullptr for none.
const ParamSpec* FindParam(QAnyStringView name);

int ParamValue(const DeviceRecord& device, const ParamSpec& param);
void SetParamValue(DeviceRecord& device, const ParamSpec& param, int value);

// Every parameter at its default: what a new record holds.
StationParams DefaultParams();

// The parameters outside their ranges, in table order.
std::vector<const ParamSpec*> ParamsOutOfRange(const StationParams& params);
std::vector<const ParamSpec*> ParamsOutOfRange(const DeviceRecord& device);

// A parameter's value as the Parameter page shows it, in the current language: the number with
// its unit ("30 s") or the text of the choice ("Normally Open"); a value outside the choices as
// its number.
QString ParamValueText(const ParamSpec& param, int value);
