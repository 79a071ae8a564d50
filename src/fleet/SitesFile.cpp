/*
 * Parses and checks the fleet's sites file. The JSON is parsed with Qt, then its shape and each
 * station's keys, name and port are checked; the first problem throws a Failure naming the file
 * and a line. Qt's parser reports only a byte offset and its objects keep no positions. So
 * LineOfOffset turns the parse error's offset into a line, and StationLines rescans the raw bytes
 * to find where each station begins. Names with path separators are rewritten and noted rather
 * than refused.
 */
#include "fleet/SitesFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include "lang/BoundedInput.h"
#include "lang/Failure.h"
#include "link/NetAddress.h"

namespace {

// These are the only keys a station may carry, and each of them must hold a string.
const QStringList kStationKeys{QStringLiteral("name"), QStringLiteral("port"),
                               QStringLiteral("serial")};

// The 1-based line of a byte offset.
int LineOfOffset(const QByteArray& bytes, qsizetype offset) {
    offset = std::clamp<qsizetype>(offset, 0, bytes.size());
    return 1 + int(std::count(bytes.begin(), bytes.begin() + offset, '\n'));
}

// The line on which each element of the "stations" array begins, in order: the document is
// scanned for values that open at depth 2 (inside the top object's array), strings skipped.
// Only called on a document that parsed and whose one key is "stations".
std::vector<int> StationLines(const QByteArray& bytes) {
    std::vector<int> lines;
    int depth = 0;
    int line = 1;
    bool inString = false;
    bool escaped = false;
    bool expectValue = false;  // inside the array, after "[" or ","
    for (const char c : bytes) {
        if (c == '\n')
            ++line;
        // Braces, brackets and commas inside strings must not count, and an escaped quote does not
        // end the string.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (depth == 2 && expectValue && !blank && c != ']') {
            lines.push_back(line);
            expectValue = false;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
            if (depth == 2 && c == '[')
                expectValue = true;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 2) {
            expectValue = true;
        }
    }
    return lines;
}

[[noreturn]] void Refuse(const QString& fileName, int line, const QString& reason) {
    throw Failure(QString(), QStringLiteral("%1: line %2: %3").arg(fileName).arg(line).arg(reason));
}

// Why a port is not one the fleet can reach; empty when it is.
QString PortProblem(const QString& port) {
    if (IsNetworkPortPath(port)) {
        QString why;
        // A network address counts when ParseNetAddress accepts it; otherwise the reason it gives
        // is returned.
        return ParseNetAddress(port, &why) ? QString() : why;
    }
    // A device path needs something after "/dev/", so "/dev/" alone is refused.
    if (port.startsWith(QLatin1String("/dev/")) && port.size() > 5)
        return {};
    return QStringLiteral(
               "\"%1\" is no port: give tcp://HOST:PORT, rfc2217://HOST:PORT or a "
               "device path /dev/...")
        .arg(port);
}

}  // namespace

SitesList ParseSites(const QByteArray& raw, const QString& fileName) {
    QByteArray bytes = raw;
    // These three leading bytes are dropped before parsing, so the parser's offset and the line
    // scan work on the same bytes.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        Refuse(fileName, LineOfOffset(bytes, error.offset), error.errorString());
    const QJsonObject top = document.object();
    if (!document.isObject() || !top.value(QStringLiteral("stations")).isArray())
        Refuse(fileName, 1, QStringLiteral("the document must be {\"stations\": [...]}"));
    for (const QString& key : top.keys()) {
        if (key != QLatin1String("stations"))
            Refuse(fileName, 1, QStringLiteral("unknown key \"%1\"").arg(key));
    }
    const QJsonArray stations = top.value(QStringLiteral("stations")).toArray();
    if (stations.isEmpty())
        Refuse(fileName, 1, QStringLiteral("the list of stations is empty"));

    const std::vector<int> lines = StationLines(bytes);
    SitesList list;
    QSet<QString> names;  // folded to lower case: the backup files must not collide
    for (qsizetype i = 0; i < stations.size(); ++i) {
        const int line = i < qsizetype(lines.size()) ? lines[size_t(i)] : 1;
        const QString where = QStringLiteral("station %1").arg(i + 1);
        if (!stations[i].isObject())
            Refuse(fileName, line, where + QStringLiteral(" is no object"));
        const QJsonObject station = stations[i].toObject();
        for (const QString& key : station.keys()) {
            if (!kStationKeys.contains(key))
                Refuse(fileName, line, where + QStringLiteral(": unknown key \"%1\"").arg(key));
            if (!station.value(key).isString())
                Refuse(fileName, line, where + QStringLiteral(": \"%1\" must be a text").arg(key));
        }
        Site site;
        site.name = station.value(QStringLiteral("name")).toString().trimmed();
        site.port = station.value(QStringLiteral("port")).toString().trimmed();
        site.serial = station.value(QStringLiteral("serial")).toString().trimmed();
        // A missing name or port reads as an empty string above, so absence and emptiness are
        // refused alike.
        if (site.name.isEmpty())
            Refuse(fileName, line, where + QStringLiteral(" has no name"));
        if (site.port.isEmpty())
            Refuse(fileName, line, QStringLiteral("\"%1\" has no port").arg(site.name));
        // This is checked before mending, so a leading dot cannot be mended away; it also covers
        // "." and "..".
        if (site.name.startsWith(QLatin1Char('.')))
            Refuse(fileName, line,
                   QStringLiteral("the name \"%1\" cannot be a file name (it starts with \".\")")
                       .arg(site.name));
        if (site.name.contains(QLatin1Char('/')) || site.name.contains(QLatin1Char('\\'))) {
            QString mended = site.name;
            mended.replace(QLatin1Char('/'), QLatin1Char('-'));
            mended.replace(QLatin1Char('\\'), QLatin1Char('-'));
            list.notes << QStringLiteral(
                              "%1: line %2: the name \"%3\" holds a path separator; it "
                              "is used as \"%4\"")
                              .arg(fileName)
                              .arg(line)
                              .arg(site.name, mended);
            site.name = mended;
        }
        if (site.name.contains(QChar(0)))
            Refuse(fileName, line, QStringLiteral("the name holds a NUL character"));
        // Names are compared in lower case and after mending, so "A/B" and "a-b" collide because
        // their backup files would share a name.
        if (names.contains(site.name.toLower()))
            Refuse(fileName, line, QStringLiteral("the name \"%1\" is given twice").arg(site.name));
        names.insert(site.name.toLower());
        if (const QString problem = PortProblem(site.port); !problem.isEmpty())
            Refuse(fileName, line, QStringLiteral("\"%1\": %2").arg(site.name, problem));
        list.sites.push_back(site);
    }
    return list;
}

SitesList ReadSitesFile(const QString& fileName) {
    QByteArray bytes;
    QString error;
    // ReadFileUpTo reads at most kMaxInputFileBytes. A larger file is refused without parsing, and
    // a read failure falls through to the throw below with the reader's message.
    switch (ReadFileUpTo(fileName, kMaxInputFileBytes, &bytes, &error)) {
        case BoundedRead::Ok:
            return ParseSites(bytes, fileName);
        case BoundedRead::TooLarge:
            throw Failure(QString(),
                          fileName + QStringLiteral(": ") + TooLargeDetail(kMaxInputFileBytes));
        case BoundedRead::Failed:
            break;
    }
    throw Failure(QString(), fileName + QStringLiteral(": ") + error);
}
