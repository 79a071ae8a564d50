// Hostile files against every reader of this program's files: huge, wide (many attributes on
// one element), deep, broken encodings, too many entries, and small files that would expand
// (an entity whose text is markup, used many times). Each is generated here, must be
// refused with its message, and its read time is printed (not asserted).
#include "device/CardFile.h"
#include "device/DeviceFile.h"
#include "device/DeviceFileError.h"
#include "device/DeviceRecord.h"
#include "lang/BoundedInput.h"
#include "lang/LanguageTexts.h"
#include "lang/Settings.h"
#include "ops/CardFileList.h"
#include "ops/NameListExchange.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <iomanip>
#include <iostream>

#include <gtest/gtest.h>

namespace {

enum class Reader { Device, Card, Settings, Language, NameList, CardCsv };

struct HostileCase {
    const char* name;
    Reader reader;
    std::function<QByteArray()> bytes;  // the content; empty with `size` for a sparse file
    qint64 size;                        // a file of this many zero bytes, unread when refused
    const char* message;                // DeviceFileError's English text, the settings problem,
                                        // or empty for a language file (refused without a word)
};

QByteArray Utf16(const QString& text) {
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

QString DeviceText(const QString& deviceAttributes, const QString& entries) {
    return QStringLiteral(
               "<Root><FileInfo PCName=\"pc\"/>"
               "<Device DeviceType=\"KV450\" MonTime=\"1\" CamSwitchTime=\"1\" "
               "UnLockTime=\"1\" WaitTime=\"1\" TalkTime=\"1\" MonSpeak=\"1\" "
               "MonUnLock=\"1\" UnLockRelay=\"1\" CancelBtnPos=\"1\" GMBtnPos=\"1\" "
               "RingNum=\"1\"%1><NameLists>%2</NameLists></Device></Root>")
        .arg(deviceAttributes, entries);
}

QString Entries(int count, const QString& ownerName = QStringLiteral("A")) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral(
                    "<NameList OwnerName=\"%1\" BtnIndex=\"0\" Address=\"%2\" "
                    "BtnPos=\"0\" RoomNo=\"1\"/>")
                    .arg(ownerName)
                    .arg(i + 1);
    return text;
}

// ` a0="" a1="" ...`: distinct names, so only the number of them is wrong.
QString ManyAttributes(int count) {
    QString text;
    text.reserve(count * 10);
    for (int i = 0; i < count; ++i)
        text += QStringLiteral(" a%1=\"\"").arg(i, 0, 36);
    return text;
}

QString Nested(int depth, const QString& inner = {}) {
    return QStringLiteral("<a>").repeated(depth) + inner + QStringLiteral("</a>").repeated(depth);
}

QString CardText(int cards, const QString& masterAttributes = {}) {
    QString text = QStringLiteral("<Root><AccessControl MCard_Add=\"1\" MCard_Del=\"2\"%1>")
                       .arg(masterAttributes);
    for (int i = 0; i < cards; ++i)
        text += QStringLiteral("<Access CardNo=\"%1\" UserCode=\"1\" CardOwner=\"\"/>")
                    .arg(i, 8, 10, QLatin1Char('0'));
    return text + QStringLiteral("</AccessControl></Root>");
}

// A small document whose entity "m" stands for `markup`, used `uses` times inside `open` ...
// `close`: parsed, it would hold `uses` times the elements of `markup`, far past the element
// bound that the raw text keeps to.
QString Expanding(const QString& markup, int uses, const QString& open, const QString& close) {
    return QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE Root [<!ENTITY m '%1'>]>\n")
               .arg(markup) +
           open + QStringLiteral("&m;").repeated(uses) + close;
}

constexpr qint64 kHuge = 300LL * 1024 * 1024;
const char* const kTooLarge = "Invalid file: larger than 4 MiB";
const char* const kWide = "Invalid file: an element with more than 64 attributes";
const char* const kDeep = "Invalid file: elements nested more than 64 levels deep";
const char* const kEncoding = "Invalid file: the text is not validly encoded";
const char* const kEntity =
    "Invalid file: the document declares the entity \"m\" (the files of this program use no "
    "entities)";

std::vector<HostileCase> Cases() {
    // UTF-8 and character references are checked by the parser itself; UTF-16 text is
    // decoded here and checked by the bounded scan.
    const QString loneSurrogate = QString(QChar(0xD800));
    const QString nul = QString(QChar(0));
    return {
        {"device huge", Reader::Device, nullptr, kHuge, kTooLarge},
        {"device just over 4 MiB", Reader::Device, nullptr, 4 * 1024 * 1024 + 1, kTooLarge},
        {"device 200000 attributes (UTF-8)", Reader::Device,
         [] { return DeviceText(ManyAttributes(200000), {}).toUtf8(); }, 0, kWide},
        {"device 100000 attributes (UTF-16)", Reader::Device,
         [] { return Utf16(DeviceText(ManyAttributes(100000), {})); }, 0, kWide},
        {"device nested 100000 deep", Reader::Device, [] { return Utf16(Nested(100000)); }, 0,
         kDeep},
        {"device 33 name entries", Reader::Device,
         [] { return Utf16(DeviceText({}, Entries(33))); }, 0,
         "Invalid file: more than 32 name entries"},
        {"device 900000 elements", Reader::Device,
         [] { return DeviceText({}, QStringLiteral("<N/>").repeated(900000)).toUtf8(); }, 0,
         "Invalid file: more than 256 elements"},
        {"device lone surrogate in a value", Reader::Device,
         [=] { return Utf16(DeviceText({}, Entries(1, QStringLiteral("A") + loneSurrogate))); }, 0,
         kEncoding},
        {"device UTF-8 encoded lone surrogate", Reader::Device,
         [] {
             return DeviceText({}, Entries(1, QStringLiteral("@")))
                 .toUtf8()
                 .replace("@", "\xED\xA0\x80");
         },
         0, "Encountered incorrectly encoded content. (line 1, column 2)"},
        {"device lone surrogate as a character reference", Reader::Device,
         [] { return Utf16(DeviceText({}, Entries(1, QStringLiteral("&#xD800;")))); }, 0,
         "Invalid character reference. (line 1, column 252)"},
        {"device NUL in an attribute name", Reader::Device,
         [=] {
             return Utf16(
                 DeviceText(QStringLiteral(" Mo") + nul + QStringLiteral("del=\"x\""), {}));
         },
         0, kEncoding},
        {"device expanding entity (UTF-16)", Reader::Device,
         [] {
             return Utf16(
                 Expanding(Entries(1), 200000,
                           DeviceText({}, {}).section(QStringLiteral("<NameLists>"), 0, 0) +
                               QStringLiteral("<NameLists>"),
                           QStringLiteral("</NameLists></Device></Root>")));
         },
         0, kEntity},
        {"device entity in a value", Reader::Device,
         [] {
             return (QStringLiteral("<!DOCTYPE Root [<!ENTITY m \"x\">]>") +
                     DeviceText({}, Entries(1, QStringLiteral("&m;"))))
                 .toUtf8();
         },
         0, kEntity},
        {"card huge", Reader::Card, nullptr, kHuge, kTooLarge},
        {"card expanding entity", Reader::Card,
         [] {
             return Expanding(
                        QStringLiteral("<Access CardNo=\"00000001\" UserCode=\"1\" "
                                       "CardOwner=\"\"/>")
                            .repeated(10),
                        100000,
                        QStringLiteral("<Root><AccessControl MCard_Add=\"1\" MCard_Del=\"2\">"),
                        QStringLiteral("</AccessControl></Root>"))
                 .toUtf8();
         },
         0, kEntity},
        {"card 200000 attributes", Reader::Card,
         [] { return CardText(0, ManyAttributes(200000)).toUtf8(); }, 0, kWide},
        {"card nested 100000 deep", Reader::Card, [] { return Nested(100000).toUtf8(); }, 0, kDeep},
        {"card 10001 cards", Reader::Card, [] { return Utf16(CardText(10001)); }, 0,
         "Invalid file: more than 10000 cards"},
        {"card lone low surrogate", Reader::Card,
         [] { return Utf16(CardText(1, QStringLiteral(" X=\"") + QChar(0xDC00) + u'"')); }, 0,
         kEncoding},
        {"settings huge", Reader::Settings, nullptr, kHuge, "larger than 4 MiB"},
        {"settings nested 100000 deep", Reader::Settings,
         [] {
             return (QStringLiteral("<Root>") + Nested(100000) + QStringLiteral("</Root>"))
                 .toUtf8();
         },
         0, "elements nested more than 64 levels deep"},
        {"settings 200000 attributes", Reader::Settings,
         [] {
             return (QStringLiteral("<Root><ComPort") + ManyAttributes(200000) +
                     QStringLiteral("/></Root>"))
                 .toUtf8();
         },
         0, "an element with more than 64 attributes"},
        {"settings NUL byte", Reader::Settings,
         [] { return QByteArray("<Root><ComPort PortNum=\"1\0\"/></Root>", 37); }, 0,
         "the text is not validly encoded"},
        {"settings expanding entity", Reader::Settings,
         [] {
             return Expanding(QStringLiteral("<Language Language=\"DEU\"/>"), 100000,
                              QStringLiteral("<Root>"), QStringLiteral("</Root>"))
                 .toUtf8();
         },
         0, "the document declares the entity \"m\" (the files of this program use no entities)"},
        {"language huge", Reader::Language, nullptr, kHuge, ""},
        {"name list huge", Reader::NameList, nullptr, kHuge, nullptr},
        {"card CSV huge", Reader::CardCsv, nullptr, kHuge, kTooLarge},
    };
}

// Reads the file with its reader and returns what it said.
QString ReadWith(Reader reader, const QString& path, const QString& folder) {
    try {
        switch (reader) {
            case Reader::Device: {
                DeviceRecord device;
                LoadDeviceFile(device, path);
                return QStringLiteral("(read)");
            }
            case Reader::Card: {
                QString add, del;
                LoadCardFile(path, add, del);
                return QStringLiteral("(read)");
            }
            case Reader::Settings: {
                Settings settings(folder, {});
                QString problem;
                const auto result = settings.ReadSettingsFile(&problem);
                return result == Settings::ReadResult::Ignored ? problem : QStringLiteral("(read)");
            }
            case Reader::Language: {
                LanguageTexts texts;
                return texts.LoadLanguageFile(path) ? QStringLiteral("(read)") : QString();
            }
            case Reader::NameList: {
                NameListRows rows;
                ImportNameList(path, rows);
                return QStringLiteral("(read)");
            }
            case Reader::CardCsv: {
                CardFileList list;
                AppendCardCsv(list, path, nullptr);
                return QStringLiteral("(read)");
            }
        }
    } catch (const DeviceFileError& e) {
        return e.EnglishText();
    }
    return {};
}

QString FileName(Reader reader) {
    switch (reader) {
        case Reader::Device:
            return QStringLiteral("hostile.ddx");
        case Reader::Card:
            return QStringLiteral("hostile.acd");
        case Reader::Settings:
            return QStringLiteral("Config.xml");
        case Reader::Language:
            return QStringLiteral("Language.ENU");
        case Reader::NameList:
            return QStringLiteral("names.txt");
        case Reader::CardCsv:
            return QStringLiteral("cards.csv");
    }
    return {};
}

TEST(HostileFiles, EachIsRefusedWithItsMessage) {
    for (const HostileCase& c : Cases()) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = QDir(dir.path()).filePath(FileName(c.reader));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.name;
            if (c.bytes)
                ASSERT_GT(file.write(c.bytes()), 0) << c.name;
            else
                ASSERT_TRUE(file.resize(c.size)) << c.name;  // sparse: nothing to write
        }
        QElapsedTimer timer;
        timer.start();
        const QString said = ReadWith(c.reader, path, dir.path());
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        std::cout << std::fixed << std::setprecision(2) << "  " << c.name << ": " << ms
                  << " ms: " << said.toStdString() << '\n';
        if (c.message == nullptr)  // the name-list reader's own wording, with the file name
            EXPECT_TRUE(said.endsWith(QStringLiteral("is larger than 1 MiB"))) << c.name;
        else
            EXPECT_EQ(said, QString::fromUtf8(c.message)) << c.name;
    }
}

// The bounds leave room for every real file: 32 entries, 1001 cards (the card file page keeps
// 1000 and says so), a settings file with a few unknown elements, UTF-16 text with pairs.
TEST(HostileFiles, RealFilesAtTheBoundsStillRead) {
    QTemporaryDir dir;
    const QString device = QDir(dir.path()).filePath(QStringLiteral("ok.ddx"));
    QFile out(device);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(Utf16(DeviceText(ManyAttributes(40),
                               Entries(32, QStringLiteral("\U0001F600 ") + QChar(0x00E9)))));
    out.close();
    DeviceRecord record;
    LoadDeviceFile(record, device);
    ASSERT_EQ(record.NameList().size(), 32u);
    EXPECT_EQ(record.NameList().front()->OwnerName(),
              QStringLiteral("\U0001F600 ") + QChar(0x00E9));

    const QString cards = QDir(dir.path()).filePath(QStringLiteral("ok.acd"));
    QFile cardOut(cards);
    ASSERT_TRUE(cardOut.open(QIODevice::WriteOnly));
    cardOut.write(Utf16(CardText(1001)));
    cardOut.close();
    QString add, del;
    EXPECT_EQ(LoadCardFile(cards, add, del).size(), 1001u);

    // Comments, processing instructions, CDATA, a DOCTYPE and quoted '>' and '=' are not
    // counted; only a DOCTYPE that declares an entity is refused.
    const QByteArray tricky =
        "<?xml version=\"1.0\"?><!-- <a a=1 b=2> --><!DOCTYPE Root [<!ATTLIST Root e CDATA "
        "\"x>y\">]><Root><![CDATA[<b c=\"d\">]]><ComPort PortNum=\"3\" Device=\"a=b>c\"/></Root>";
    EXPECT_EQ(XmlShapeProblem(QByteArrayView(tricky), 4), QString());
    QByteArray withEntity = tricky;
    withEntity.replace("<!ATTLIST Root e CDATA \"x>y\">", "<!ENTITY e \"x>y\">");
    EXPECT_EQ(XmlShapeProblem(QByteArrayView(withEntity), 4),
              "the document declares the entity \"e\" (the files of this program use no "
              "entities)");
}

}  // namespace
