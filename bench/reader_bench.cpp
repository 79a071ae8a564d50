// The file readers against wide and deep documents: the time the parser alone takes (which is
// what the readers did before they were bounded) and the time the bounded reader takes to
// refuse the same document. Prints one line per document; the last line is the ratio at the
// widest document.
#include <QDomDocument>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>

#include "device/DeviceFileError.h"
#include "device/XmlTree.h"
#include "lang/Settings.h"

namespace {

QByteArray Wide(int attributes) {
    QByteArray text = "<Root><Device";
    for (int i = 0; i < attributes; ++i)
        text += " a" + QByteArray::number(i, 36) + "=\"\"";
    return text + "/></Root>";
}

QByteArray Deep(int depth) {
    return "<Root>" + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth) +
           "</Root>";
}

double Ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

double ParserAlone(const QByteArray& bytes) {
    QElapsedTimer timer;
    timer.start();
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    return Ms(timer);
}

double DomAlone(const QByteArray& bytes) {
    QElapsedTimer timer;
    timer.start();
    QDomDocument document;
    document.setContent(bytes);
    return Ms(timer);
}

double Bounded(const QByteArray& bytes) {
    QElapsedTimer timer;
    timer.start();
    try {
        ParseXmlDocument(bytes);
    } catch (const DeviceFileError&) {
    }
    return Ms(timer);
}

double BoundedSettings(const QByteArray& bytes) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Config.xml")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return -1;
    file.close();
    QElapsedTimer timer;
    timer.start();
    Settings(dir.path(), {}).ReadSettingsFile();
    return Ms(timer);
}

}  // namespace

int main() {
    double before = 0;
    double after = 0;
    for (int attributes : {2500, 5000, 10000, 20000}) {
        const QByteArray bytes = Wide(attributes);
        before = ParserAlone(bytes);
        after = Bounded(bytes);
        std::printf("wide %6d attributes: parser alone %9.1f ms, bounded reader %7.3f ms\n",
                    attributes, before, after);
    }
    for (int depth : {2500, 5000, 10000, 20000}) {
        const QByteArray bytes = Deep(depth);
        std::printf("Config.xml %6d deep: DOM alone %9.1f ms, bounded settings reader %7.3f ms\n",
                    depth, DomAlone(bytes), BoundedSettings(bytes));
    }
    std::printf("ratio (20000 attributes, parser alone / bounded): %.0f\n", before / after);
    return 0;
}
