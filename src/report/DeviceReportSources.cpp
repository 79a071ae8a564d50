#include "DeviceReportSources.h"

#include "ButtonPictures.h"
#include "DeviceRecord.h"
#include "DipPictures.h"

DeviceReportPictures DeviceReportPicturesFor(const PanelConfig& panels) {
    DeviceReportPictures pictures;
    pictures.dip = [](int userCode) {
        if (userCode < 1 || userCode > kFlatCount)
            return ReportPicture();
        return ReportPicture(
            [userCode](QPainter& painter, const QRectF& target) {
                PaintDipPicture(painter, userCode, target);
            },
            QSizeF(kDipPrintSize));
    };
    const int buttons = panels.Total();
    pictures.button = [panels, buttons](int number) {
        if (number < 1 || number > buttons)
            return ReportPicture();
        return ReportPicture(
            [panels, number](QPainter& painter, const QRectF& target) {
                PaintButtonPicture(painter, target, panels.main, panels.ext1, panels.ext2, number);
            },
            ButtonPictureSize(panels.main, panels.ext1, panels.ext2));
    };
    return pictures;
}

DeviceReportInput DeviceReportInputFor(const DeviceRecord& device,
                                       std::function<QString(QString)> cusLabel) {
    DeviceReportInput input;
    input.cusLabel = std::move(cusLabel);
    input.monSpeakText = MonSpeakText(device.Params().monSpeak);
    input.monUnlockText = MonUnlockText(device.Params().monUnlock);
    input.pictures = DeviceReportPicturesFor(PanelConfigFromString(device.NameListModel()));
    return input;
}

Report DeviceReportOf(const DeviceRecord& device, std::function<QString(QString)> cusLabel) {
    return BuildDeviceReport(
        FillReportData(device, DeviceReportInputFor(device, std::move(cusLabel))));
}
