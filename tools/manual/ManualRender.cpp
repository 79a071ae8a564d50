// kv450manual: renders the user manual from Markdown to PDF.
//   kv450manual MANUAL.md IMAGE_FOLDER OUTPUT.pdf
// Runs without a display (the offscreen platform unless another is asked for).

#include "MarkdownPdf.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("Usage: kv450manual MANUAL.md IMAGE_FOLDER OUTPUT.pdf\n", stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString error =
        WriteManualPdf({QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                        QString::fromLocal8Bit(argv[3]), QString()});
    if (!error.isEmpty()) {
        std::fprintf(stderr, "kv450manual: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
