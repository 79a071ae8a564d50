#pragma once
// What the device report takes besides the record, as the window shows it: the large DIP switch
// pictures, the button pictures and the panel figure of the panel configuration (all painted as
// vector drawings by the window's own picture code, so they stay sharp on paper and small in a
// PDF). Used by the NameList page's Print button and by `kv450ctl report`, so both print the
// same report; the reports of the Debug page take their DIP switch pictures from here too.

#include "device/ButtonLayout.h"
#include "report/DeviceReport.h"

#include <functional>

class DeviceRecord;

// The height of a table row with a DIP switch picture: the picture in it is 21 mm wide, so its
// switch numbers can be read on paper.
inline constexpr double kDipRowMm = 13.5;

// The DIP switch picture of a user code 1..32; empty outside.
ReportPicture DipReportPicture(int userCode);

// The DIP switch picture of each user code, the picture of each button number of `panels` and
// the panel figure (captions in the current language).
DeviceReportPictures DeviceReportPicturesFor(const PanelConfig& panels);

// The input of FillReportData for a record that holds what is to be printed: the pictures of
// the record's panel string, `cusLabel` as the custom label mapping (empty: reported strings
// unchanged), made now by the user running the program.
DeviceReportInput DeviceReportInputFor(const DeviceRecord& device,
                                       std::function<QString(QString)> cusLabel = {});

// FillReportData and BuildDeviceReport with that input.
Report DeviceReportOf(const DeviceRecord& device, const DeviceReportOptions& options = {},
                      std::function<QString(QString)> cusLabel = {});
