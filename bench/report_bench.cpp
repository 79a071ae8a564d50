// Renders the device configuration report of a record with 32 name entries and 32 call buttons
// to PDF, with the pictures the window prints (DIP switch pictures, button pictures and the
// figure of the panel configuration), and prints the time per rendering, the page count and the
// size of the file. With a file name argument, also writes the PDF there.

#include "device/DeviceRecord.h"
#include "report/DeviceReportSources.h"
#include "report/ReportRenderer.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>

#include <chrono>
#include <cstdio>

constexpr int kRounds = 10;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // Main S04 with extensions D24 and S04: 32 buttons, one per flat.
    const PanelConfig panels{QStringLiteral("S04"), QStringLiteral("D24"), QStringLiteral("S04")};
    DeviceRecord device;
    device.SetModel(QStringLiteral("KV450"));
    device.SetProjectName(QStringLiteral("Bench Project"));
    device.SetNameListModel(panels.PanelString());
    for (int n = 1; n <= 32; ++n) {
        auto item = std::make_unique<NameEntry>();
        item->SetAddress(n);
        item->SetRoomNo(QString::number(100 + n));
        item->SetOwnerName(QStringLiteral("Resident %1").arg(n));
        item->SetBtnIndex(n);
        item->SetBtnPos(panels.IndexToPos(n));
        device.AddNameListItem(std::move(item));
    }

    // The first rendering draws the DIP pictures once (they are kept); it is counted apart.
    const auto render = [&device] { return ReportPdfBytes(DeviceReportOf(device)); };
    auto start = std::chrono::steady_clock::now();
    QByteArray pdf = render();
    const std::chrono::duration<double, std::milli> first =
        std::chrono::steady_clock::now() - start;

    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i)
        pdf = render();
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    QBuffer sink;  // only measured on
    QPdfWriter measure(&sink);
    ApplyReportPageLayout(measure);
    const int pages = ReportPageCount(DeviceReportOf(device), measure);
    std::printf(
        "device report (%d pages, 32 rows, real pictures): first rendering %.1f ms, then "
        "%.1f ms per rendering (%d rounds), PDF %lld bytes\n",
        pages, first.count(), elapsed.count() / kRounds, kRounds,
        static_cast<long long>(pdf.size()));

    if (argc > 1 && !WriteReportPdf(DeviceReportOf(device), QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
