// kv450ctl fleet run as a program against simulated stations on 127.0.0.1 (each behind its own
// listener): the lines, the exit codes, the JSON, the files and the archive; the refusals of
// the command line and of the sites file.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "CtlRun.h"
#include "FleetStations.h"
#include "support/NetPeer.h"

namespace {

class CliFleetTest : public FleetArchiveTest {
protected:
    // Writes a sites file of (name, port) pairs and returns its path.
    QString Sites(const std::vector<std::pair<QString, QString>>& stations) {
        QJsonArray list;
        for (const auto& [name, port] : stations)
            list.append(QJsonObject{{"name", name}, {"port", port}});
        const QString path = Folder(QStringLiteral("sites.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"stations", list}}).toJson());
        return path;
    }
    CtlRun Fleet(const QStringList& args) {
        return Ctl(QStringList{QStringLiteral("fleet")} + args +
                   QStringList{QStringLiteral("--archive"), location.filePath});
    }
    // The station lines (without the summary line), sorted: they come as stations finish.
    static QStringList StationLines(const QString& out) {
        QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.removeLast();
        for (QString& line : lines)
            line = line.section(QLatin1Char('\t'), 0, 1);
        lines.sort();
        return lines;
    }
};

// One good station, one where nothing listens, one that hangs up during the name list: a line
// each with its result, the summary, exit 1; --jobs 1 gives the same; the files and entries of
// the good station only.
TEST_F(CliFleetTest, BackupOfThreeStationsOneDeadOneFailingPartWay) {
    auto good = NetStation::Start("5000000001");
    auto partWay = NetStation::Start("5000000002");
    const QString sites =
        Sites({{"Good", good->Address()},
               {"Dead", QStringLiteral("tcp://127.0.0.1:%1").arg(NetPeer::UnusedPort())},
               {"Part/way", partWay->Address()}});
    const QStringList expected{"Dead\tfailed", "Good\tsucceeded", "Part-way\tfailed"};
    for (const QString& jobs : {QStringLiteral("8"), QStringLiteral("1")}) {
        SCOPED_TRACE(jobs.toStdString());
        SimFaults faults;
        faults.hangUpOnCode = 0x36;
        faults.hangUpSkip = 3;
        partWay->station->Reconnect();
        partWay->station->SetFaults(faults);
        const QString dir = Folder("out" + jobs);
        const CtlRun run = Fleet({"backup", sites, "--jobs", jobs, "-o", dir});
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_EQ(StationLines(run.out), expected) << run.out.toStdString();
        EXPECT_TRUE(run.out.endsWith(QStringLiteral("3 stations: 1 succeeded, 2 failed\n")))
            << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("\"Part-way\""))) << run.err.toStdString();
        EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name),
                  QStringList({"Good.acd", "Good.ddx"}));
    }
    const auto entries = Entries();
    const auto count = [&](const char* serial, const char* operation, const char* result) {
        return std::count_if(entries.begin(), entries.end(), [&](const ArchiveListing& e) {
            return e.serial == QLatin1String(serial) && e.operation == QLatin1String(operation) &&
                   e.result == QLatin1String(result);
        });
    };
    EXPECT_EQ(count("5000000001", "upload", "succeeded"), 2);
    EXPECT_EQ(count("5000000001", "cards-backup", "succeeded"), 2);
    EXPECT_EQ(count("5000000002", "upload", "failed"), 2);
    EXPECT_EQ(count("5000000002", "upload", "succeeded"), 0);
    EXPECT_EQ(count("", "upload", "failed"), 2);  // the dead one, serial unknown
}

// drift: exit 0 while nothing changed, 3 once a station was changed from outside (or one was
// never archived), with the difference in the JSON.
TEST_F(CliFleetTest, DriftExitCodesAndJson) {
    auto a = NetStation::Start("6000000001");
    auto b = NetStation::Start("6000000002");
    const QString sites = Sites({{"A", a->Address()}, {"B", b->Address()}});
    ASSERT_EQ(Fleet({"backup", sites}).exitCode, 0);
    const CtlRun same = Fleet({"drift", sites});
    EXPECT_EQ(same.exitCode, 0) << same.out.toStdString() << same.err.toStdString();
    EXPECT_TRUE(same.out.endsWith(QStringLiteral("2 stations: 2 succeeded, 0 failed\n")))
        << same.out.toStdString();

    b->station->UpdateState([](DeviceState& s) { s.projectName = "Renamed"; });
    const CtlRun run = Fleet({"drift", sites, "--json"});
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(doc["operation"].toString(), QStringLiteral("drift"));
    EXPECT_EQ(doc["summary"].toObject()["differs"].toInt(), 1);
    EXPECT_EQ(doc["summary"].toObject()["succeeded"].toInt(), 1);
    const QJsonArray stations = doc["stations"].toArray();
    ASSERT_EQ(stations.size(), 2);
    const QJsonObject rowB = stations[1].toObject();
    EXPECT_EQ(rowB["name"].toString(), QStringLiteral("B"));
    EXPECT_EQ(rowB["result"].toString(), QStringLiteral("differs"));
    EXPECT_EQ(rowB["archived"].toString(), QStringLiteral("differs"));
    EXPECT_EQ(rowB["serial"].toString(), QStringLiteral("6000000002"));
    const QJsonArray differences = rowB["differences"].toArray();
    ASSERT_EQ(differences.size(), 1);
    EXPECT_EQ(differences[0].toObject()["part"].toString(), QStringLiteral("project"));
    EXPECT_EQ(differences[0].toObject()["stationValue"].toString(), QStringLiteral("Renamed"));

    // A station never archived: reported as such, exit 3 too.
    auto fresh = NetStation::Start("6000000003");
    const CtlRun never =
        Fleet({"drift", Sites({{"A", a->Address()}, {"Fresh", fresh->Address()}})});
    EXPECT_EQ(never.exitCode, 3);
    EXPECT_TRUE(never.out.contains(QStringLiteral("Fresh\tnot-archived\t")))
        << never.out.toStdString();
}

// --language: each station's line and the summary line in that language, the result words as
// they are; the JSON and the archive keep English.
TEST_F(CliFleetTest, LinesInTheLanguageAskedForJsonAndArchiveInEnglish) {
    auto good = NetStation::Start("7000000001");
    const QString sites = Sites({{"Good", good->Address()}});
    const int cards = good->station->State().CardCount();
    const CtlRun run = Fleet({"--language", "RUS", "backup", sites});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("Good\tsucceeded\tданные считаны; считано карт: %1\n"
                                      "Панелей: 1; успешно: 1, ошибок: 0\n")
                           .arg(cards));
    const CtlRun json = Fleet({"--language", "RUS", "backup", sites, "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err.toStdString();
    const QJsonObject row =
        QJsonDocument::fromJson(json.out.toUtf8())["stations"].toArray()[0].toObject();
    EXPECT_EQ(row["summary"].toString(), QStringLiteral("record read; %1 cards read").arg(cards));
    for (const ArchiveListing& entry : Entries())
        EXPECT_TRUE(entry.summary == QLatin1String("fleet, Good: record read") ||
                    entry.summary == QStringLiteral("fleet, Good: %1 cards read").arg(cards))
            << entry.summary.toStdString();
}

struct RefusalCase {
    const char* what;
    QStringList args;  // "SITES" stands for a valid sites file, "BAD" for an invalid one
    int exitCode;
    const char* message;
};

// What the command line and the sites file refuse, before any station is asked.
TEST_F(CliFleetTest, RefusalsAndTheirExitCodes) {
    const QString valid = Sites({{"A", "tcp://127.0.0.1:1"}});
    const QString bad = Folder(QStringLiteral("bad.json"));
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "{\"stations\": [\n  {\"name\": \"A\", \"port\": \"tcp://h:1\"},\n"
            "  {\"name\": \"A\", \"port\": \"tcp://h:2\"}\n]}\n");
    }
    const RefusalCase cases[] = {
        {"no operation", {}, 2, "needs an operation"},
        {"no sites file", {"status"}, 2, "needs an operation"},
        {"unknown operation", {"restore", "SITES"}, 2, "unknown operation \"restore\""},
        {"jobs zero", {"status", "SITES", "--jobs", "0"}, 2, "--jobs"},
        {"jobs word", {"status", "SITES", "--jobs", "many"}, 2, "--jobs"},
        {"output with status", {"status", "SITES", "-o", "x"}, 2, "-o is only for backup"},
        {"a port", {"status", "SITES", "--port", "/dev/null"}, 2, "sites file"},
        {"too many", {"status", "SITES", "more"}, 2, "unexpected argument"},
        {"invalid sites file",
         {"status", "BAD"},
         1,
         "bad.json: line 3: the name \"A\" is given twice"},
        {"missing sites file", {"status", "/nonexistent.json"}, 1, "/nonexistent.json: "},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList args = c.args;
        args.replaceInStrings(QRegularExpression("^SITES$"), valid);
        args.replaceInStrings(QRegularExpression("^BAD$"), bad);
        const CtlRun run = Fleet(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
}

}  // namespace
