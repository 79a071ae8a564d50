/*
 * Builds the pictures and the FillReportData input for a record. Each picture is a ReportPicture
 * that wraps a painting lambda and a natural size. The lambdas capture the panel configuration,
 * the number and the captions by value, so they can still be drawn after these functions return.
 * DeviceReportOf chains DeviceReportInputFor, FillReportData and BuildDeviceReport.
 */
#include "report/DeviceReportSources.h"

#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "station/UserCode.h"
#include "ui/ButtonPictures.h"
#include "ui/DipPictures.h"

ReportPicture DipReportPicture(int userCode) {
    // A user code outside the valid range gives an empty picture, which draws nothing.
    if (!IsUserCode(userCode))
        return ReportPicture();
    return ReportPicture(
        [userCode](QPainter& painter, const QRectF& target) {
            PaintDipPicture(painter, userCode, target);
        },
        QSizeF(kDipPrintSize));
}

DeviceReportPictures DeviceReportPicturesFor(const PanelConfig& panels) {
    DeviceReportPictures pictures;
    pictures.dip = DipReportPicture;
    const int buttons = panels.Total();
    // Button numbers outside 1..Total() give an empty picture. Every valid button shares one
    // natural size, taken from the three panels.
    pictures.button = [panels, buttons](int number) {
        if (number < 1 || number > buttons)
            return ReportPicture();
        return ReportPicture(
            [panels, number](QPainter& painter, const QRectF& target) {
                PaintButtonPicture(painter, target, panels.main, panels.ext1, panels.ext2, number);
            },
            ButtonPictureSize(panels.main, panels.ext1, panels.ext2));
    };
    // The captions are translated now and copied into the drawing, so the figure keeps the
    // language in force when the input was built.
    const std::array<QString, 3> captions = {Lang("Label_PMainPanel"), Lang("Label_PExtendPanel1"),
                                             Lang("Label_PExtendPanel2")};
    pictures.panels = ReportPicture(
        [panels, captions](QPainter& painter, const QRectF& target) {
            PaintPanelFigure(painter, target, panels, captions);
        },
        PanelFigureSize(panels));
    return pictures;
}

DeviceReportInput DeviceReportInputFor(const DeviceRecord& device,
                                       std::function<QString(QString)> cusLabel) {
    DeviceReportInput input;
    // An empty cusLabel makes FillReportData leave reported strings unchanged.
    input.cusLabel = std::move(cusLabel);
    input.pictures = DeviceReportPicturesFor(PanelConfigFromString(device.NameListModel()));
    return input;
}

Report DeviceReportOf(const DeviceRecord& device, const DeviceReportOptions& options,
                      std::function<QString(QString)> cusLabel) {
    return BuildDeviceReport(
        FillReportData(device, DeviceReportInputFor(device, std::move(cusLabel))), options);
}
