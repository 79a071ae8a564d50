// Renders the device configuration report of a record with 32 name entries to PDF and prints
// the time per rendering and the size of the file. With a file name argument, also writes the
// PDF there.

#include "Device.h"
#include "DeviceReport.h"
#include "ReportRenderer.h"

#include <QGuiApplication>
#include <QPainter>

#include <chrono>
#include <cstdio>

namespace {

// Stand-ins shaped like the real drawings: a row of six switches, a panel with a marker.
ReportPicture DipStandIn(int userCode) {
    return ReportPicture(
        [userCode](QPainter& painter, const QRectF& r) {
            painter.drawRect(r);
            const double w = r.width() / 6;
            for (int s = 0; s < 6; ++s) {
                const QRectF slot(r.left() + s * w + w * 0.2, r.top() + r.height() * 0.2, w * 0.6,
                                  r.height() * 0.6);
                painter.drawRect(slot);
                const bool on = s < 5 && ((userCode % 32) >> s) & 1;
                painter.fillRect(on ? slot.adjusted(0, 0, 0, -slot.height() / 2)
                                    : slot.adjusted(0, slot.height() / 2, 0, 0),
                                 Qt::black);
            }
        },
        QSizeF(391, 209));
}

ReportPicture ButtonStandIn(int number) {
    return ReportPicture(
        [number](QPainter& painter, const QRectF& r) {
            painter.drawRect(r);
            const double h = r.height() / 12;
            painter.fillRect(QRectF(r.left() + r.width() * 0.2, r.bottom() - (number + 1) % 10 * h,
                                    r.width() * 0.6, h * 0.6),
                             Qt::green);
        },
        QSizeF(44, 50));
}

}  // namespace

constexpr int kRounds = 10;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    TDevice_KV450 device;
    device.SetModel(QStringLiteral("KV450"));
    device.SetProjectName(QStringLiteral("Bench Project"));
    for (int n = 1; n <= 32; ++n) {
        auto item = std::make_unique<TNameListMapItem>();
        item->SetAddress(n);
        item->SetRoomNo(QString::number(100 + n));
        item->SetOwnerName(QStringLiteral("Resident %1").arg(n));
        item->SetBtnIndex(n);
        item->SetBtnPos(n);
        device.AddNameListItem(std::move(item));
    }
    DeviceReportInput input;
    input.monSpeakText = MonSpeakText(device.MonSpeak());
    input.monUnlockText = MonUnlockText(device.MonUnLock());
    input.pictures.dip = DipStandIn;
    input.pictures.button = ButtonStandIn;

    const auto measure = [&device](const DeviceReportInput& in, const char* what) {
        QByteArray pdf;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i)
            pdf = ReportPdfBytes(BuildDeviceReport(FillReportData(device, in)));
        const std::chrono::duration<double, std::milli> elapsed =
            std::chrono::steady_clock::now() - start;
        std::printf("device report, %s: %.1f ms per rendering (%d rounds), PDF %lld bytes\n", what,
                    elapsed.count() / kRounds, kRounds, static_cast<long long>(pdf.size()));
    };
    measure(input, "vector pictures");

    // The same pictures as bitmaps of the sizes the window's picture lists have.
    const auto bitmap = [](const ReportPicture& picture, QSize size) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        picture.Draw(painter, QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1));
        return ReportPicture(image);
    };
    DeviceReportInput bitmaps = input;
    bitmaps.pictures.dip = [bitmap](int userCode) {
        return bitmap(DipStandIn(userCode), QSize(391, 209));
    };
    bitmaps.pictures.button = [bitmap](int number) {
        return bitmap(ButtonStandIn(number), QSize(66, 50));
    };
    measure(bitmaps, "bitmap pictures");

    if (argc > 1 && !WriteReportPdf(BuildDeviceReport(FillReportData(device, input)),
                                    QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
