#pragma once
// What the device report takes besides the record, as the window shows it: the large DIP switch
// pictures and the button pictures of the panel configuration (both painted as vector drawings
// by the window's own picture code, so they stay sharp on paper and small in a PDF) and the
// texts of the Mon Speak and Mon Unlock items. Used by
// the NameList page's Print button and by `kv450ctl report`, so both print the same report.

#include "ButtonLayout.h"
#include "DeviceReport.h"

#include <functional>

class DeviceRecord;

// The DIP switch picture of each user code and the picture of each button number of `panels`.
DeviceReportPictures DeviceReportPicturesFor(const PanelConfig& panels);

// The input of FillReportData for a record that holds what is to be printed: the parameter
// texts of the record's values, the pictures of the record's panel string, and `cusLabel` as the
// custom label mapping (empty: reported strings unchanged).
DeviceReportInput DeviceReportInputFor(const DeviceRecord& device,
                                       std::function<QString(QString)> cusLabel = {});

// FillReportData and BuildDeviceReport with that input.
Report DeviceReportOf(const DeviceRecord& device, std::function<QString(QString)> cusLabel = {});
