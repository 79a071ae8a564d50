// kv450ctl as a script can trust it: files that would corrupt the station are refused before
// anything is sent (or mended on request, saying so), saves never destroy what they are aimed
// at, hostile files are refused with their name and reason, exit codes and JSON keys hold to
// one table each, and the texts are the window's in the language asked for.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <set>
#include <thread>

#include "CtlStation.h"
#include "device/DeviceFile.h"
#include "device/DeviceRecord.h"
#include "support/PdfText.h"

namespace {

// The requests that change what the station holds: parameters, tags and entries, clearing the
// name list.
bool AnythingWritten(const SimulatedDoorStation& sim) {
    for (const QByteArray& request : sim.ReceivedRequests()) {
        const quint8 code = quint8(request.at(1));
        if (code == 0x30 || code == 0x33 || code == 0x35)
            return true;
    }
    return false;
}

// A device file with one entry for user code 1 and the given tags.
QString WriteDevice(const QString& path, const QString& project, const QString& block,
                    const QString& room, const QString& name) {
    DeviceRecord device;
    device.SetNameListModel("1S04------");
    device.SetProjectName(project);
    device.SetDeviceName(block);
    auto item = std::make_unique<NameEntry>();
    item->SetAddress(1);
    item->SetRoomNo(room);
    item->SetOwnerName(name);
    device.AddNameListItem(std::move(item));
    SaveDeviceFile(device, path);
    return path;
}

mode_t Mode(const QString& path) {
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

void Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

// A room number with "]" or "[", a name outside the bus code page and texts longer than the
// station stores would reach it changed (the next upload reads room "2" and name "A]Name") or
// cut without a word, or end the download part-way. download refuses such a file before anything
// is sent, naming each text with what it would have to become; --mend sends it as the window
// mends it on Open, and says so.
TEST(CliStationTexts, RefusedBeforeAnythingIsSentOrMendedOnRequest) {
    const QString longBlock(9998, QChar(u'B'));
    const struct {
        const char* what;
        QString project, block, room, name;
        const char* told;  // a line of the refusal and of the note
        // What the station holds after --mend.
        QByteArray project2, block2, entry2;
    } cases[] = {
        {"room with ]", "P", "B", "2]A", "Name", "Room No.: \"2]A\" -> \"2)A\"", "P", "B",
         "[2)A]Name"},
        {"room with [", "P", "B", "[101", "Ann", "Room No.: \"[101\" -> \"(101\"", "P", "B",
         "[(101]Ann"},
        {"name outside the code page", "P", "B", "1", "\u03a9mega",
         "Name: \"\u03a9mega\" -> \"?mega\"", "P", "B", "[1]?mega"},
        {"project name of 30 characters", QString(30, QChar(u'P')), "B", "1", "A",
         "Project Name: \"PPPPPPPPPPPPPPPPPPPPPPPPPPPPPP\" -> \"PPPPPPPPPPPPPPPPPPPP\"",
         QByteArray(20, 'P'), "B", "[1]A"},
        {"block name of 300 characters", "P", QString(300, QChar(u'B')), "1", "A",
         "(300 characters)", "P", QByteArray(20, 'B'), "[1]A"},
        {"block name of 9998 characters", "P", longBlock, "1", "A", "(9998 characters)", "P",
         QByteArray(20, 'B'), "[1]A"},
        {"entry longer than 20 bytes", "P", "B", "0102", "Resident Longname123",
         "Name: \"Resident Longname123\" -> \"Resident Longn\"", "P", "B", "[0102]Resident Longn"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file =
            WriteDevice(dir.filePath("texts.ddx"), c.project, c.block, c.room, c.name);
        Station station(DeviceState::Defaults());
        ASSERT_TRUE(station.started);
        const DeviceState before = station.sim.State();

        const CtlRun refused = station.Run({"download", file});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
        EXPECT_TRUE(refused.err.startsWith("kv450ctl: " + file +
                                           ": Texts the door station "
                                           "cannot store as they are"))
            << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QString::fromUtf8(c.told))) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains("nothing was sent")) << refused.err.toStdString();
        EXPECT_FALSE(AnythingWritten(station.sim));
        EXPECT_EQ(station.sim.State(), before);

        const CtlRun mended = station.Run({"download", file, "--mend"});
        EXPECT_EQ(mended.exitCode, 0) << mended.err.toStdString();
        EXPECT_EQ(mended.out, "Download succeeded!\n");
        EXPECT_TRUE(
            mended.err.startsWith("kv450ctl: note: Changed to what the door station "
                                  "can store"))
            << mended.err.toStdString();
        EXPECT_TRUE(mended.err.contains(QString::fromUtf8(c.told))) << mended.err.toStdString();
        const DeviceState after = station.sim.State();
        EXPECT_EQ(after.projectName, c.project2);
        EXPECT_EQ(after.deviceName, c.block2);
        EXPECT_EQ(after.Name(1), c.entry2);
    }
}

// Only the parts that are sent are judged: a long tag does not stop a parameter download.
TEST(CliStationTexts, OnlyThePartsSentAreJudged) {
    QTemporaryDir dir;
    const QString file =
        WriteDevice(dir.filePath("tags.ddx"), QString(40, QChar(u'P')), "B", "1", "A");
    Station station(DeviceState::Defaults());
    ASSERT_TRUE(station.started);
    const CtlRun params = station.Run({"download", file, "--params", "--names"});
    EXPECT_EQ(params.exitCode, 0) << params.err.toStdString();
    EXPECT_TRUE(params.err.isEmpty()) << params.err.toStdString();
    const CtlRun tags = station.Run({"download", file, "--tags"});
    EXPECT_EQ(tags.exitCode, 1);
    EXPECT_TRUE(tags.err.contains("Project Name:")) << tags.err.toStdString();
}

// Saving onto what is no plain file: a FIFO and a character device are written into and stay
// what they are; a folder is refused with its reason before the station is asked.
TEST(CliSaves, FifoAndDeviceNodeAreWrittenIntoAndFoldersRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ddx = WriteDevice(dir.filePath("s.ddx"), "P", "B", "1", "A");

    const QString fifo = dir.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray received;
    std::thread reader([&] {
        QFile in(fifo);
        if (in.open(QIODevice::ReadOnly))
            received = in.readAll();
    });
    const CtlRun report = Ctl({"report", ddx, "-o", fifo});
    reader.join();
    EXPECT_EQ(report.exitCode, 0) << report.err.toStdString();
    EXPECT_TRUE(received.startsWith("%PDF")) << received.left(20).toStdString();
    EXPECT_TRUE(S_ISFIFO(Mode(fifo)));

    // A node of /dev/null: mknod needs root (the tests run as root here; skipped elsewhere).
    const QString node = dir.filePath("null");
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        const CtlRun upload = Ctl({"--simulate", "upload", "-o", node});
        EXPECT_EQ(upload.exitCode, 0) << upload.err.toStdString();
        EXPECT_TRUE(S_ISCHR(Mode(node)));
        const CtlRun pdf = Ctl({"report", ddx, "-o", node});
        EXPECT_EQ(pdf.exitCode, 0) << pdf.err.toStdString();
        EXPECT_TRUE(S_ISCHR(Mode(node)));
    } else {
        std::cout << "  (no device node: mknod: " << std::strerror(errno) << ")\n";
    }

    const QString folder = dir.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QStringList& args : {QStringList{"--simulate", "cards", "backup", "-o", folder},
                                    QStringList{"--simulate", "upload", "-o", folder},
                                    QStringList{"report", ddx, "-o", folder}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CtlRun run = Ctl(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(folder + ": it is a folder")) << run.err.toStdString();
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
}

// Files that expand (an entity used many times), and a device file with two Device elements, are
// refused by every command that reads them, with the file's name and the reason; nothing is
// sent.
TEST(CliHostileFiles, RefusedWithTheFileNameAndTheReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString access =
        QStringLiteral("<Access CardNo=\"00000001\" UserCode=\"1\" CardOwner=\"\"/>").repeated(10);
    const QString cards = dir.filePath("bomb.acd");
    Put(cards, (QStringLiteral("<!DOCTYPE Root [<!ENTITY m '") + access +
                QStringLiteral("'>]><Root><AccessControl MCard_Add=\"1\" MCard_Del=\"2\">") +
                QStringLiteral("&m;").repeated(100000) + QStringLiteral("</AccessControl></Root>"))
                   .toUtf8());
    const QString ok = WriteDevice(dir.filePath("ok.ddx"), "P", "B", "1", "A");
    QFile okFile(ok);
    ASSERT_TRUE(okFile.open(QIODevice::ReadOnly));
    const QByteArray okBytes = okFile.readAll().mid(2);  // without the byte-order mark
    okFile.close();
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(okBytes.constData()),
                                            okBytes.size() / 2);
    const auto utf16 = [](const QString& t) {
        return QByteArray("\xFF\xFE") +
               QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
    };
    const qsizetype root = text.indexOf("<Root>");
    const QString entity = dir.filePath("entity.ddx");
    Put(entity,
        utf16(text.left(root) + "<!DOCTYPE Root [<!ENTITY x \"y\">]>\r\n" + text.mid(root)));
    const qsizetype from = text.indexOf("<Device ");
    const qsizetype to = text.indexOf("</Device>") + 9;
    const QString twice = dir.filePath("two.ddx");
    Put(twice, utf16(text.left(to) + text.mid(from, to - from) + text.mid(to)));

    const QString kEntity = QStringLiteral(
        ": Invalid file: the document declares the entity \"%1\" (the files of this program use "
        "no entities)\n");
    const struct {
        QStringList args;
        QString err;
    } cases[] = {
        {{"cards", "restore", cards, "--yes"}, cards + kEntity.arg("m")},
        {{"show", cards}, cards + kEntity.arg("m")},
        {{"show", entity}, entity + kEntity.arg("x")},
        {{"download", entity}, entity + kEntity.arg("x")},
        {{"check", "1", "--names", entity}, entity + kEntity.arg("x")},
        {{"report", entity, "-o", dir.filePath("r.pdf")},
         "Invalid file: " + entity + kEntity.arg("x").mid(QStringLiteral(": Invalid file").size())},
        {{"download", twice}, twice + ": Invalid file: more than one <Device> element\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        Station station(DeviceState::Defaults());
        ASSERT_TRUE(station.started);
        const DeviceState before = station.sim.State();
        const CtlRun run = station.Run(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "kv450ctl: " + c.err);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_FALSE(AnythingWritten(station.sim));
        EXPECT_EQ(station.sim.State(), before);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("r.pdf")));
}

// Every exit code a script meets, as one table: the command line, the code, and a piece of what
// standard error says. Usage errors (2) come at once, before any port is opened.
TEST(CliExitCodes, OneTable) {
    const struct {
        QStringList args;
        int code;
        const char* err;
    } cases[] = {
        {{"--simulate", "info"}, 0, ""},
        {{"--port", "tcp://127.0.0.1:99999", "info"},
         2,
         "the port must be a number from 1 to 65535"},
        {{"--port", "tcp://127.0.0.1", "info"}, 2, "the port number is missing (HOST:PORT)"},
        {{"--port", "rfc2217://:4001", "info"}, 2, "the host name is missing or malformed"},
        {{"info", "--port", "tcp://[::1", "--json"}, 2, "write an IPv6 address as [ADDRESS]:PORT"},
        {{"--language", "XYZ", "info"},
         2,
         "give one of ENU, FRA, DEU, ITA, PTG, ESP, TRK, SKY, RUS"},
        {{"show", "x.ddx", "--language", "CHS"}, 2, "unknown language \"CHS\""},
        {{"--simulate", "cards", "add", "12345"}, 2, "The card number must have 8 digits!"},
        {{"--simulate", "cards", "delete", "1234567A"}, 2, "must contain digits only"},
        {{"--simulate", "cards", "add", "16777215"}, 2, "The card number is out of range!"},
        {{"--simulate", "cards", "masters", "123", "00000001"}, 2, "must have 8 digits"},
        {{"--simulate", "check", "8-1"}, 2, "\"8-1\" starts above its end: give 1-8"},
        {{"--simulate", "diagnose", "5-2"}, 2, "starts above its end"},
        {{"--simulate", "check", "0-3"}, 2, "no range of user codes"},
        {{"--simulate", "cards", "add", "11111111"}, 1, "can't be the same as a master card"},
        {{"--simulate", "check", "7"}, 1, "1 of 1 user codes gave no valid answer (Error)"},
        {{"--simulate", "diagnose", "6-7"}, 1, "1 of 2 user codes gave no valid answer (Error)"},
        {{"download", "/nonexistent/x.ddx"}, 1, "no such file: /nonexistent/x.ddx"},
        {{"--simulate", "check", "1-2"}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CtlRun run = Ctl(c.args);
        EXPECT_EQ(run.exitCode, c.code) << run.err.toStdString();
        if (*c.err)
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.err))) << run.err.toStdString();
        else
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        if (c.code == 2) {
            EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        }
    }
    // The help tells the same.
    for (const char* command : {"check", "diagnose"}) {
        const CtlRun help = Ctl({command, "--help"});
        EXPECT_TRUE(help.out.contains("1 a user code without\na valid answer")) << command;
    }
}

// The key names of every command's JSON, as one table: each output is parsed and its keys (and
// those of its nested objects and array items) compared with the table's row. The same thing has
// the same key everywhere, and states are words.
TEST(CliJson, KeysOfEveryCommandAsOneTable) {
    using Keys = std::set<QString>;
    const Keys masters = {"masterCardAdd", "masterCardDelete"};
    const Keys row = {"userCode", "roomNo", "name", "online"};
    Keys diagnoseRow = row;
    diagnoseRow.insert({"workVoltage", "standbyVoltage"});
    const struct {
        QStringList args;
        Keys top;
        const char* nested;  // an object or an array of objects inside, or none
        Keys nestedKeys;
    } cases[] = {
        {{"info"},
         {"model", "hardwareVersion", "softwareVersion", "serialNo", "workVoltage",
          "standbyVoltage", "parameters", "accessControl", "cardCount", "masterCardAdd",
          "masterCardDelete"},
         "parameters",
         {"monTime", "cameraSwitchTime", "waitTime", "talkTime", "unlockTime", "monSpeak",
          "monUnlock", "unlockRelay", "ringNum"}},
        {{"cards", "list"},
         {"masterCardAdd", "masterCardDelete", "cardCount", "cards"},
         "cards",
         {"cardNo", "userCode"}},
        {{"cards", "masters"}, masters, nullptr, {}},
        {{"cards", "masters", "00000001", "00000002"}, masters, nullptr, {}},
        {{"check", "1-2"}, {"command", "from", "to", "rows"}, "rows", row},
        {{"diagnose", "1-2"}, {"command", "from", "to", "rows"}, "rows", diagnoseRow},
    };
    const auto keysOf = [](const QJsonObject& object) {
        const QStringList keys = object.keys();
        return Keys(keys.begin(), keys.end());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CtlRun run = Ctl(QStringList{"--simulate"} + c.args + QStringList{"--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        QJsonParseError error;
        const QJsonObject doc = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
        EXPECT_EQ(keysOf(doc), c.top);
        if (c.nested == nullptr)
            continue;
        const QJsonValue inner = doc.value(QString::fromLatin1(c.nested));
        if (inner.isObject()) {
            EXPECT_EQ(keysOf(inner.toObject()), c.nestedKeys);
        } else {
            ASSERT_FALSE(inner.toArray().isEmpty());
            for (const QJsonValue& item : inner.toArray())
                EXPECT_EQ(keysOf(item.toObject()), c.nestedKeys);
        }
        // Never translated.
        const CtlRun german =
            Ctl(QStringList{"--simulate", "--language", "DEU"} + c.args + QStringList{"--json"});
        EXPECT_EQ(german.out, run.out);
    }
}

// States and choices are words, numbers are numbers.
TEST(CliJson, StatesAndChoicesAreWords) {
    const CtlRun info = Ctl({"--simulate", "info", "--json"});
    const QJsonObject doc = QJsonDocument::fromJson(info.out.toUtf8()).object();
    EXPECT_EQ(doc.value("accessControl").toString(), "supported");
    EXPECT_EQ(doc.value("cardCount").toInt(), 3);
    const QJsonObject params = doc.value("parameters").toObject();
    EXPECT_EQ(params.value("monTime").toInt(), 30);
    EXPECT_EQ(params.value("monSpeak").toString(), "enabled");
    EXPECT_EQ(params.value("unlockRelay").toString(), "normallyOpen");
    EXPECT_EQ(params.value("ringNum").toString(), "once");

    const CtlRun check = Ctl({"--simulate", "check", "4-7", "--json"});
    EXPECT_EQ(check.exitCode, 1);
    QStringList states;
    for (const QJsonValue& row :
         QJsonDocument::fromJson(check.out.toUtf8()).object().value("rows").toArray())
        states << row.toObject().value("online").toString();
    EXPECT_EQ(states, (QStringList{"online", "offline", "online", "error"}));
}

// The window's captions and choice texts, in the language asked for; English by default, with
// the corrections of its language file ("Unlock Timing", not "UnLock Timing").
TEST(CliLanguage, TheWindowsWordsInTheLanguageAskedFor) {
    const CtlRun english = Ctl({"--simulate", "info"});
    EXPECT_EQ(english.exitCode, 0) << english.err.toStdString();
    for (const char* line :
         {"Working Voltage: 13.65\n", "Monitor Timing: 30 s\n", "Unlock Timing: 1 s\n",
          "Speak in Monitoring: Enabled\n", "Unlock Relay: Normally Open\n",
          "Access Control: Supported\n", "Access Card Count: 3\n"})
        EXPECT_TRUE(english.out.contains(QLatin1String(line))) << line;

    const CtlRun german = Ctl({"--simulate", "info", "--language", "deu"});
    EXPECT_EQ(german.exitCode, 0) << german.err.toStdString();
    for (const char* line : {"Sprechen beim Beobachten: Ein\n", "Zutrittskontrolle: Unterstützt\n"})
        EXPECT_TRUE(german.out.contains(QString::fromUtf8(line))) << line;

    const CtlRun check = Ctl({"--simulate", "check", "1"});
    EXPECT_TRUE(check.out.startsWith("User Code\tRoom No.\tName Label\tOnline\n"))
        << check.out.toStdString();

    QTemporaryDir dir;
    const QString ddx = WriteDevice(dir.filePath("s.ddx"), "P", "B", "1", "A");
    const QString pdf = dir.filePath("s.pdf");
    ASSERT_EQ(Ctl({"report", ddx, "-o", pdf}).exitCode, 0);
    const QString text = PdfPageTexts(pdf).join('\n');
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains("Unlock Timing")) << text.toStdString();
    for (const char* typo : {"Paramter", "UnLock Timing", "Mon UnLock"})
        EXPECT_FALSE(text.contains(QLatin1String(typo))) << typo;
}
