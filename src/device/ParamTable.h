#pragma once
// The nine timing and behaviour parameters of the door station, once: the language key of each
// caption and description, the range the station takes, the default of a new record, and for the
// four choices the language keys of their items. The parameter page builds its rows from it,
// the record takes its defaults from it, the download checks its ranges, and the reports and
// kv450ctl print its captions.

#include <QString>

#include <span>
#include <vector>

class DeviceRecord;

struct ParamSpec {
    const char* editorName;      // the page's editor: "Edit_MonTime", "CB_MonSpeak"...
    const char* captionKey;      // "Label_PMonitorTiming"
    const char* descriptionKey;  // "Label_FMonitorTiming"
    int minimum;
    int maximum;
    int defaultValue;
    // A choice: the item keys in list order; item i stands for the value minimum + i.
    // A number when empty.
    std::vector<const char*> itemKeys;
    const qint32& (DeviceRecord::*get)() const;
    void (DeviceRecord::*set)(const qint32&);

    bool IsChoice() const { return !itemKeys.empty(); }
    bool InRange(int value) const { return value >= minimum && value <= maximum; }
};

// The nine parameters in the order of the page and of the 0x30 request.
std::span<const ParamSpec> ParamTable();

int ParamValue(const DeviceRecord& device, const ParamSpec& param);
void SetParamValue(DeviceRecord& device, const ParamSpec& param, int value);

// Every parameter of the record at its default.
void SetDefaultParams(DeviceRecord& device);

// The parameters of the record outside their ranges, in table order.
std::vector<const ParamSpec*> ParamsOutOfRange(const DeviceRecord& device);
