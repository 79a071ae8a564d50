// What a device file or an import may bring in that the door station cannot take: found when it
// comes in, named, and mended so that the station gets what the user saw; and the serial number
// of a station kept as it is sent.

#include "codepage/BusCodePage.h"

#include <algorithm>
#include <tuple>

#include "device/DeviceRecord.h"
#include "device/ParamTable.h"
#include "lang/LanguageTexts.h"
#include "ops/DeviceInfoOps.h"
#include "ops/DownloadOps.h"
#include "ops/RecordChecks.h"
#include "ops/UploadOps.h"
#include "support/SampleRecord.h"
#include "support/StationFixture.h"

namespace {

class CodePage {
public:
    explicit CodePage(const char* page) { SetBusCodePage(page); }
    ~CodePage() { SetBusCodePage("windows-1252"); }
};

TEST(RecordTextMends, RoomBracketsAndCharactersOutsideTheCodePage) {
    const CodePage page("windows-1252");
    const struct {
        QString room, name, room2, name2;
    } cases[] = {
        {"0102", "Zo\u00eb M\u00fcller \u20ac", "0102", "Zo\u00eb M\u00fcller \u20ac"},  // fits
        {"[1]", "Ann", "(1)", "Ann"},
        {"A]B", "x]y", "A)B", "x]y"},  // a "]" in a name does no harm
        {"12", "\u65e5\u672c \u03a9", "12", "?? ?"},
        {"\u03a9", "", "?", ""},
    };
    for (const auto& c : cases) {
        DeviceRecord device;
        device.AddNameListItem(MakeEntry(7, c.room, c.name));
        const TextMends mends = MendRecordTexts(device);
        EXPECT_EQ(device.NameList()[0]->RoomNo(), c.room2);
        EXPECT_EQ(device.NameList()[0]->OwnerName(), c.name2);
        const std::size_t expected = (c.room != c.room2 ? 1u : 0u) + (c.name != c.name2 ? 1u : 0u);
        ASSERT_EQ(mends.size(), expected) << c.room.toStdString();
        // The message names every entry changed, with what it was and what it is now.
        const QString message = TextMendMessage(mends);
        for (const TextMend& m : mends) {
            EXPECT_TRUE(m.where.startsWith("User Code 07, ")) << m.where.toStdString();
            EXPECT_TRUE(message.contains(m.before));
        }
        EXPECT_EQ(message.isEmpty(), mends.empty());
    }

    // The tags too; under another code page other characters fit.
    DeviceRecord device;
    device.SetProjectName("\u0411\u043b\u043e\u043a");
    EXPECT_EQ(MendRecordTexts(device).size(), 1u);
    EXPECT_EQ(device.ProjectName(), "????");
    const CodePage cyrillic("windows-1251");
    device.SetProjectName("\u0411\u043b\u043e\u043a");
    EXPECT_TRUE(MendRecordTexts(device).empty());
}

// What the station would not store as it is: found without changing the record, each text with
// what it would have to become, and made so by MendRecordTexts (the window on Open, kv450ctl
// download --mend); the mended record has nothing left to find.
TEST(StationTexts, EachTextWithWhatItWouldHaveToBecome) {
    const QString longTag(9998, QChar(u'T'));
    const struct {
        const char* page;
        QString project, room, name;
        QString project2, room2, name2;
    } cases[] = {
        {"windows-1252", "Tower", "2]A", "Name", "Tower", "2)A", "Name"},
        {"windows-1252", "Tower", "[101", "Name", "Tower", "(101", "Name"},
        {"windows-1252", "ABCDEFGHIJKLMNOPQRSTU", "1", "A", "ABCDEFGHIJKLMNOPQRST", "1", "A"},
        {"windows-1252", longTag, "1", "A", QString(20, QChar(u'T')), "1", "A"},
        // "[" room "]" name holds 20 bytes: the name is cut first.
        {"windows-1252", "", "0102", "Resident Longname123", "", "0102", "Resident Longn"},
        {"windows-1252", "", "12", "Exactly sixteen!", "", "12", "Exactly sixteen!"},
        {"windows-1252", "", "", "Twenty characters ok", "", "", "Twenty characters "},
        {"windows-1252", "", "1234567890123456789", "Ann", "", "123456789012345678", ""},
        {"windows-1252", "A\tB", "1", "C\nD", "A?B", "1", "C?D"},  // as the frame sends them
        {"windows-1252", "", "7", "x]y", "", "7", "x]y"},          // harmless in a name
        // Double-byte characters take two bytes and are never split.
        {"GBK", QString(11, QChar(0x4e2d)), "1", QString(10, QChar(0x6587)),
         QString(10, QChar(0x4e2d)), "1", QString(8, QChar(0x6587))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.project.left(30).toStdString() + " / " + c.room.toStdString());
        const CodePage page(c.page);
        DeviceRecord device;
        device.SetProjectName(c.project);
        device.AddNameListItem(MakeEntry(9, c.room, c.name));
        const TextMends problems = StationTextProblems(device);
        EXPECT_EQ(device.ProjectName(), c.project) << "only found, not changed";
        EXPECT_EQ(device.NameList()[0]->RoomNo(), c.room);
        std::size_t expected = 0;
        for (const auto& [before, after, part] :
             {std::tuple{c.project, c.project2, TextPart::Tags},
              std::tuple{c.room, c.room2, TextPart::NameList},
              std::tuple{c.name, c.name2, TextPart::NameList}}) {
            if (before == after)
                continue;
            ++expected;
            const auto found = std::find_if(problems.begin(), problems.end(),
                                            [&](const TextMend& m) { return m.before == before; });
            ASSERT_NE(found, problems.end());
            EXPECT_EQ(found->after, after);
            EXPECT_EQ(found->part, part);
        }
        EXPECT_EQ(problems.size(), expected);
        EXPECT_EQ(StationTextMessage(problems).isEmpty(), problems.empty());

        EXPECT_EQ(MendRecordTexts(device), problems);
        EXPECT_EQ(device.ProjectName(), c.project2);
        EXPECT_EQ(device.NameList()[0]->RoomNo(), c.room2);
        EXPECT_EQ(device.NameList()[0]->OwnerName(), c.name2);
        EXPECT_TRUE(StationTextProblems(device).empty());
    }
}

// A name of 200,000 characters is mended to what the station holds, and the message about it
// stays short enough for a message box.
TEST(StationTexts, AVeryLongNameIsCutAndShownShort) {
    const CodePage page("windows-1252");
    DeviceRecord device;
    device.SetDeviceName(QString(200000, QChar(u'b')));
    device.AddNameListItem(MakeEntry(1, "", QString(200000, QChar(u'n'))));
    const TextMends mends = MendRecordTexts(device);
    ASSERT_EQ(mends.size(), 2u);
    EXPECT_EQ(device.DeviceName(), QString(20, QChar(u'b')));
    EXPECT_EQ(device.NameList()[0]->OwnerName(), QString(18, QChar(u'n')));
    const QString message = TextMendMessage(mends);
    EXPECT_LT(message.size(), 1000);
    EXPECT_TRUE(message.contains("(200000 characters)")) << message.toStdString();
}

TEST(RecordTextMends, ImportedRowsAreMendedAndNamed) {
    const CodePage page("windows-1252");
    NameListRows rows(32);
    for (int i = 0; i < 32; ++i)
        rows[std::size_t(i)].address = QStringLiteral("%1").arg(i + 1, 2, 10, QChar(u'0'));
    const QByteArray file =
        "\xEF\xBB\xBF" + QStringLiteral("[12] Ann\r\n\u65e5 Bob\r\nok fine\r\n").toUtf8();
    const NameListImportResult result = ImportNameListBytes(file, false, rows);
    EXPECT_EQ(rows[0].roomNo, "(12)");
    EXPECT_EQ(rows[1].roomNo, "?");
    EXPECT_EQ(rows[2].roomNo, "ok");
    ASSERT_EQ(result.mends.size(), 2u);
    EXPECT_EQ(result.mends[0].where, "User Code 01, Room No.");
    EXPECT_EQ(result.mends[1].where, "User Code 02, Room No.");
}

TEST(ParamRanges, EachFieldWithItsRangeInTheCurrentLanguage) {
    DeviceRecord device;
    EXPECT_TRUE(ParamRangeProblems(device).isEmpty());
    EXPECT_TRUE(ParamRangeMessage({}).isEmpty());
    device.Params().monTime = 5;
    device.Params().monUnlock = 7;
    const QStringList problems = ParamRangeProblems(device);
    EXPECT_EQ(problems,
              (QStringList{"Monitor Timing: 5 (6 - 600)",
                           "Mon Unlock: 7 (0 Disable, 1 Enable, 2 Enable and close, 3 Enable and "
                           "close in 5s)"}));
}

// A room number with "]" would be split wrongly by the next upload; mended on the way in, the
// entry survives download and upload unchanged.
TEST_F(OpsStationTest, MendedEntryComesBackAsItWasSent) {
    StartStation(DeviceState::Defaults());
    DeviceRecord device;
    device.AddNameListItem(MakeEntry(3, "1]2", "Ann"));
    ASSERT_EQ(MendRecordTexts(device).size(), 1u);
    RecordingProgress progress;
    DownloadNameListAndUpdate(Runner(), device, progress, {});
    DeviceRecord uploaded;
    UploadAll(Runner(), uploaded, progress);
    bool found = false;
    for (const NameEntry* item : NameListItems(uploaded)) {
        if (item->Address() == 3) {
            found = true;
            EXPECT_EQ(item->RoomNo(), "1)2");
            EXPECT_EQ(item->OwnerName(), "Ann");
        }
    }
    EXPECT_TRUE(found);
}

// A serial number that is not all digits is kept (trimmed), so a new station of that kind is
// told apart from the one in the record.
TEST_F(OpsStationTest, SerialWithLettersIsKept) {
    DeviceState state = DeviceState::Defaults();
    state.serial = "1217AB345 ";
    StartStation(state);
    DeviceRecord device;
    device.SetSerial("1217000001");
    ReadDeviceInfo(Runner(), device);
    EXPECT_EQ(device.Serial(), "1217AB345");
}

}  // namespace
