/*
 * Tests how a DeviceRecord is written to and read from a device file. It compares the UTF-16 bytes
 * from DeviceFileBytes with fixtures, runs save-and-load round trips through SaveToFile and
 * LoadFromFile, and loads a table of fixture files that must load or be refused. Snapshot turns a
 * record into one string, so a test can compare it before and after a call. A refused load throws
 * DeviceFileError, as an invalid file or as a parser error, and must leave the record exactly as
 * it was; a failed save must leave both the old file and the record's file name untouched.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "FileTestSupport.h"
#include "device/DeviceFile.h"
#include "device/DeviceFileError.h"
#include "device/DeviceRecord.h"
#include "device/ParamTable.h"
#include "support/SampleRecord.h"

namespace {

DeviceFileInfo TestInfo() {
    DeviceFileInfo info;
    info.pcName = QStringLiteral("TESTPC");
    info.exportTime = QStringLiteral("2026-01-02 03:04:05");
    return info;
}

// Everything a device file stores, and the fields it must not touch, as one comparable text.
QString Snapshot(const DeviceRecord& d) {
    QString s = DeviceFileText(d, TestInfo());
    // The | separators keep neighbouring values from running together, so "ab" then "c" and "a"
    // then "bc" give different snapshots.
    s += d.SoftVersion() + u'|' + d.Serial() + u'|' + d.HDVersion() + u'|' + d.DeviceFile() + u'|' +
         QString::number(d.CardCount()) + u'|' + QString::number(d.HaveAccess()) + u'|' +
         d.MasterCardAdd() + u'|' + d.MasterCardDelete();
    return s;
}

class DeviceFileTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(DeviceFileTest, WrittenLayoutIsByteExact) {
    DeviceRecord fresh;
    const QByteArray freshBytes = DeviceFileBytes(fresh, TestInfo());
    // A record as constructed must produce the fresh fixture exactly.
    EXPECT_EQ(freshBytes, ReadBytes(DeviceFixture("layout_fresh.ddx"))) << Utf16Text(freshBytes);

    if (QLocale::system().decimalPoint() != QStringLiteral("."))
        GTEST_SKIP() << "the voltages are written with the system's decimal separator";
    DeviceRecord d;
    // Escaping is exercised on every written text: ampersand, quotes and angle brackets in the
    // names, a newline and a tab in an owner name, and the same kinds of characters in the
    // FileInfo PC name.
    d.SetProjectName(QStringLiteral("Tom & Jerry's"));
    d.SetDeviceName(QStringLiteral("A \"B\""));
    d.SetParams({.monTime = 600,
                 .cameraSwitchTime = 6,
                 .waitTime = 10,
                 .talkTime = 600,
                 .unlockTime = 99,
                 .monSpeak = 0,
                 .monUnlock = 3,
                 .unlockRelay = 1,
                 .ringNum = 4});
    d.SetNameListModel(QStringLiteral("2S04S12---"));
    d.SetCancelBtnPos(4);
    d.SetGMBtnPos(5);
    d.SetWorkVoltage(12.5);
    d.SetStandbyVoltage(0.25);
    d.SetModel(QStringLiteral("KV450-A"));
    d.AddNameListItem(MakeEntry(1, QStringLiteral("101"), QStringLiteral("Müller <Anna>"), 3, 6));
    d.AddNameListItem(MakeEntry(32, QString(), QStringLiteral("Line\nTwo\tTab")));
    DeviceFileInfo info;
    info.pcName = QStringLiteral("PC & <1>");
    info.exportTime = QStringLiteral("t");
    const QByteArray bytes = DeviceFileBytes(d, info);
    EXPECT_EQ(bytes, ReadBytes(DeviceFixture("layout_entries.ddx"))) << Utf16Text(bytes);
}

TEST_F(DeviceFileTest, FileInfoNamesThisComputerAndVersion) {
    // Now takes the export time from the clock, so only its presence is checked, while the version
    // is fixed.
    const DeviceFileInfo info = DeviceFileInfo::Now();
    EXPECT_FALSE(info.exportTime.isEmpty());
    EXPECT_EQ(info.version, QStringLiteral("V1.0"));
    DeviceRecord d;
    d.SaveToFile(Path("info.ddx"));
    const QByteArray bytes = ReadBytes(Path("info.ddx"));
    // The first two bytes are the byte-order mark; the rest is decoded as (size - 2) / 2 UTF-16
    // code units.
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("XMLFileVer=\"V1.0\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("<FileInfo PCName=\"")));
}

TEST_F(DeviceFileTest, RoundTripsRestoreEveryStoredField) {
    const auto roundTrip = [this](DeviceRecord& source, const char* name) {
        const QString path = Path(name);
        source.SaveToFile(path);
        // A successful save stores the path in the saving record, and a successful load does the
        // same in the loading record.
        EXPECT_EQ(source.DeviceFile(), path);
        DeviceRecord loaded;
        loaded.LoadFromFile(path);
        EXPECT_EQ(loaded.DeviceFile(), path);
        // Voltages are written but never read back.
        loaded.SetWorkVoltage(source.WorkVoltage());
        loaded.SetStandbyVoltage(source.StandbyVoltage());
        // Comparing the full rendered texts checks every stored field at once, so a field lost on
        // reading shows up as a text difference.
        EXPECT_EQ(DeviceFileText(loaded, TestInfo()), DeviceFileText(source, TestInfo()));
        return path;
    };

    DeviceRecord fresh;
    const QString freshPath = roundTrip(fresh, "fresh.ddx");
    const QByteArray bytes = ReadBytes(freshPath);
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // A fresh record's voltages of -1.0 are written as "-1", with no decimal part.
    EXPECT_TRUE(text.contains(QStringLiteral("WorkVoltage=\"-1\" StandbyVoltage=\"-1\"")));

    DeviceRecord full;
    FillSampleRecord(full);
    full.SetWorkVoltage(24.75);
    roundTrip(full, "full.ddx");
}

// Each parameter of the table is written under its name and read back into its own field: a
// value no other parameter holds shows a swapped or missing attribute.
TEST_F(DeviceFileTest, EachParameterTravelsUnderItsName) {
    const QString path = Path("one.ddx");
    for (const ParamSpec& param : ParamTable()) {
        SCOPED_TRACE(param.name);
        DeviceRecord d;
        // 1000 plus the parameter's index in the table: the first parameter gets 1000 and the
        // third 1002.
        const int value = 1000 + int(&param - ParamTable().data());
        param.SetIn(d.Params(), value);
        EXPECT_TRUE(DeviceFileText(d, TestInfo())
                        .contains(QStringLiteral(" %1=\"%2\"").arg(param.name).arg(value)));
        // Every round reuses one path, so each save replaces the previous round's file.
        d.SaveToFile(path);
        DeviceRecord back;
        back.LoadFromFile(path);
        EXPECT_EQ(back.Params(), d.Params());
    }
}

TEST_F(DeviceFileTest, TextsSurviveEscapingAndUnusableCharactersBecomeQuestionMarks) {
    DeviceRecord d;
    // Markup characters, a tab, CR LF, a trailing space and a character given as UTF-8 bytes must
    // all come back unchanged.
    d.SetProjectName(QStringLiteral("a&b<c>d\"e'f\tg\r\nh ") +
                     QString::fromUtf8("\xF0\x9F\x94\x94"));
    // U+0001 and U+FFFE cannot appear in an XML file, so each is written as '?' and reads back as
    // '?'.
    d.SetDeviceName(QString(QChar(0x01)) + QStringLiteral("x") + QChar(0xFFFE));
    d.SaveToFile(Path("esc.ddx"));
    DeviceRecord loaded;
    loaded.LoadFromFile(Path("esc.ddx"));
    EXPECT_EQ(loaded.ProjectName(), d.ProjectName());
    EXPECT_EQ(loaded.DeviceName(), QStringLiteral("?x?"));
}

TEST_F(DeviceFileTest, LoadingKeepsTheFieldsAFileDoesNotStore) {
    DeviceRecord d;
    d.SetSoftVersion(QStringLiteral("S1"));
    d.SetHDVersion(QStringLiteral("H1"));
    d.SetSerial(QStringLiteral("SN1"));
    d.SetCardCount(12);
    d.SetHaveAccess(true);
    d.SetMasterCardAdd(QStringLiteral("00000001"));
    d.SetMasterCardDelete(QStringLiteral("00000002"));
    d.SetWorkVoltage(12.0);
    // The fixture sets MonTime 45 and the model. Every value set above is one a file does not
    // store and must stay as set, the work voltage included, since voltages are not read.
    d.LoadFromFile(DeviceFixture("read_ok.ddx"));
    EXPECT_EQ(d.Params().monTime, 45);
    EXPECT_EQ(d.Model(), QStringLiteral("KV450-X"));
    EXPECT_EQ(d.SoftVersion(), QStringLiteral("S1"));
    EXPECT_EQ(d.HDVersion(), QStringLiteral("H1"));
    EXPECT_EQ(d.Serial(), QStringLiteral("SN1"));
    EXPECT_EQ(d.CardCount(), 12);
    EXPECT_TRUE(d.HaveAccess());
    EXPECT_EQ(d.MasterCardAdd(), QStringLiteral("00000001"));
    EXPECT_EQ(d.MasterCardDelete(), QStringLiteral("00000002"));
    EXPECT_EQ(d.WorkVoltage(), 12.0);
}

TEST_F(DeviceFileTest, AMissingFileChangesNothingAndSaysNothing) {
    DeviceRecord d;
    FillSampleRecord(d);
    d.SetDeviceFile(QStringLiteral("/old.ddx"));
    const QString before = Snapshot(d);
    // A missing file is not an error: the load returns without throwing, and even the file name
    // "/old.ddx" stays.
    EXPECT_NO_THROW(d.LoadFromFile(Path("does-not-exist.ddx")));
    EXPECT_EQ(Snapshot(d), before);
}

namespace {
// Ok loads; the two failure kinds are told apart by DeviceFileError::IsInvalidFile, which is true
// for InvalidFile and false for ParserError.
enum class Outcome { Ok, InvalidFile, ParserError };

struct ReadCase {
    const char* file;
    Outcome outcome;
    int entries;  // for Ok
};
}  // namespace

TEST_F(DeviceFileTest, ReadingRules) {
    const ReadCase cases[] = {
        {"read_ok.ddx", Outcome::Ok, 1},
        {"read_empty_namelists.ddx", Outcome::Ok, 0},
        {"read_entry_named_differently.ddx", Outcome::Ok, 2},
        {"read_missing_texts.ddx", Outcome::Ok, 1},
        {"read_lf_only.ddx", Outcome::Ok, 1},
        {"read_utf8_nobom.ddx", Outcome::Ok, 1},
        {"read_utf16_nobom.ddx", Outcome::Ok, 1},
        {"read_utf16be_bom.ddx", Outcome::Ok, 1},
        {"read_devicetype_case.ddx", Outcome::InvalidFile, 0},
        {"read_devicetype_other.ddx", Outcome::InvalidFile, 0},
        {"read_devicetype_missing.ddx", Outcome::InvalidFile, 0},
        {"read_wrong_root.ddx", Outcome::InvalidFile, 0},
        {"read_no_fileinfo.ddx", Outcome::InvalidFile, 0},
        {"read_no_device.ddx", Outcome::InvalidFile, 0},
        {"read_device_case.ddx", Outcome::InvalidFile, 0},
        {"read_no_namelists.ddx", Outcome::InvalidFile, 0},
        {"read_bad_number.ddx", Outcome::InvalidFile, 0},
        {"read_hex_number.ddx", Outcome::InvalidFile, 0},
        {"read_number_too_big.ddx", Outcome::InvalidFile, 0},
        {"read_missing_number.ddx", Outcome::InvalidFile, 0},
        {"read_bad_entry_number.ddx", Outcome::InvalidFile, 0},
        {"read_truncated.ddx", Outcome::InvalidFile, 0},
        {"read_malformed.ddx", Outcome::ParserError, 0},
        {"read_cut_middle.ddx", Outcome::ParserError, 0},
        {"read_not_xml.ddx", Outcome::ParserError, 0},
        {"read_plain_text.ddx", Outcome::ParserError, 0},
        {"read_empty.ddx", Outcome::ParserError, 0},
        {"read_bom_only.ddx", Outcome::ParserError, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        DeviceRecord d;
        // Each case starts from a filled record with a known file name and soft version, so
        // Snapshot can show any field a failed load touched.
        FillSampleRecord(d);
        d.SetSoftVersion(QStringLiteral("S1"));
        d.SetDeviceFile(QStringLiteral("/old.ddx"));
        const QString before = Snapshot(d);
        const QString path = DeviceFixture(c.file);
        try {
            d.LoadFromFile(path);
            // Reaching here means the load succeeded, which only an Ok case may do; a success must
            // set the file name to the fixture path and leave the soft version alone.
            ASSERT_EQ(c.outcome, Outcome::Ok) << "loaded";
            EXPECT_EQ(d.NameList().size(), size_t(c.entries));
            EXPECT_EQ(d.DeviceFile(), path);
            EXPECT_EQ(d.SoftVersion(), QStringLiteral("S1"));
        } catch (const DeviceFileError& e) {
            EXPECT_NE(c.outcome, Outcome::Ok) << e.what();
            EXPECT_EQ(e.IsInvalidFile(), c.outcome == Outcome::InvalidFile) << e.what();
            EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
            // A failure of either kind must leave the snapshot unchanged: a load applies the whole
            // file or nothing.
            EXPECT_EQ(Snapshot(d), before) << "the record changed";
        }
    }
}

TEST_F(DeviceFileTest, ReadValuesOfAFileWithDifferentChildNamesAndMissingTexts) {
    DeviceRecord d;
    d.LoadFromFile(DeviceFixture("read_entry_named_differently.ddx"));
    ASSERT_EQ(d.NameList().size(), 2u);
    // Both entries are read although their elements carry other names, and their attributes are
    // taken as written.
    const NameEntry& first = *d.NameList()[0];
    EXPECT_EQ(first.OwnerName(), QStringLiteral("Bob"));
    EXPECT_EQ(first.Address(), 3);
    EXPECT_EQ(first.BtnIndex(), 1);
    EXPECT_EQ(first.BtnPos(), 0);
    EXPECT_EQ(first.RoomNo(), QStringLiteral("3"));
    EXPECT_EQ(d.NameList()[1]->OwnerName(), QStringLiteral("Ann"));

    DeviceRecord m;
    m.SetProjectName(QStringLiteral("kept?"));
    m.SetModel(QStringLiteral("kept?"));
    m.LoadFromFile(DeviceFixture("read_missing_texts.ddx"));
    // Missing texts read as empty strings: the values set before the load are replaced, not kept.
    EXPECT_TRUE(m.ProjectName().isEmpty());
    EXPECT_TRUE(m.Model().isEmpty());
    ASSERT_EQ(m.NameList().size(), 1u);
    EXPECT_TRUE(m.NameList()[0]->OwnerName().isEmpty());
    EXPECT_TRUE(m.NameList()[0]->RoomNo().isEmpty());
}

TEST_F(DeviceFileTest, ANumberErrorNamesTheValueAndTheAttribute) {
    DeviceRecord d;
    try {
        d.LoadFromFile(DeviceFixture("read_bad_number.ddx"));
        FAIL() << "loaded";
    } catch (const DeviceFileError& e) {
        EXPECT_EQ(e.LanguageKey(), QStringLiteral("APP_InvalidFile"));
        // "9O" is the refused value as it stands in the fixture, and TalkTime is the attribute it
        // was read for.
        EXPECT_TRUE(e.Detail().contains(QStringLiteral("9O")));
        EXPECT_TRUE(e.Detail().contains(QStringLiteral("TalkTime")));
        // The displayed text is the fixed prefix plus the detail, and what() returns the same
        // text.
        EXPECT_EQ(e.Text(), QStringLiteral("Invalid file: ") + e.Detail());
        EXPECT_EQ(QString::fromStdString(e.what()), e.Text());
    }
}

TEST_F(DeviceFileTest, AFailedSaveKeepsTheOldFileAndTheFileName) {
    DeviceRecord d;
    d.SetDeviceFile(QStringLiteral("/old.ddx"));
    // The target folder does not exist, so the save throws and the record's file name is left as
    // it was.
    EXPECT_THROW(d.SaveToFile(Path("no-such-folder/x.ddx")), DeviceFileError);
    EXPECT_EQ(d.DeviceFile(), QStringLiteral("/old.ddx"));

    // A write that fails part-way (here: the file size limit) leaves the old file whole.
    const QString file = Path("keep.ddx");
    WriteBytes(file, "old contents");
    DeviceRecord big;
    FillSampleRecord(big);
    big.SetDeviceFile(QStringLiteral("/old.ddx"));
    // Ignoring SIGXFSZ turns a write past the size limit into a failed write, instead of the
    // signal ending the test process.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit oldLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    rlimit small = oldLimit;
    // 1024 bytes is too small for a filled sample record's file, so the save must fail part-way.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        big.SaveToFile(file);
    } catch (const DeviceFileError&) {
        threw = true;
    }
    // The limit and the handler are restored before any check, so a failed expectation cannot
    // leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadBytes(file), QByteArray("old contents"));
    EXPECT_EQ(big.DeviceFile(), QStringLiteral("/old.ddx"));
    // Only keep.ddx remains, so the failed save left no partial or temporary file beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.ddx")});
}

TEST_F(DeviceFileTest, SavingReplacesAnExistingFile) {
    const QString path = Path("replace.ddx");
    WriteBytes(path, QByteArray(5000, 'x'));
    DeviceRecord d;
    d.SaveToFile(path);
    // The FF FE byte-order mark followed by "<?" in UTF-16 LE shows that the 5000 'x' bytes were
    // replaced by a device file.
    EXPECT_TRUE(ReadBytes(path).startsWith(QByteArray("\xFF\xFE<\0?\0", 6)));
    DeviceRecord loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(loaded.DeviceFile(), path);
}

// A reader that took the first of two Device (or NameLists) elements would download the one and
// ignore the other without a word: such a file is refused with its reason, for the window and
// kv450ctl alike, and the record stays as it was.
TEST_F(DeviceFileTest, ASecondDeviceOrNameListsElementIsRefused) {
    // %1 is the model and %2 the children of Device; names takes the owner name as %1. Every
    // attribute is valid, so the element count is the only reason to refuse.
    const QString device = QStringLiteral(
        "<Device DeviceType=\"KV450\" MonTime=\"45\" CamSwitchTime=\"40\" UnLockTime=\"5\" "
        "WaitTime=\"30\" TalkTime=\"90\" MonSpeak=\"1\" MonUnLock=\"1\" UnLockRelay=\"0\" "
        "CancelBtnPos=\"-1\" GMBtnPos=\"-1\" RingNum=\"1\" Model=\"%1\">%2</Device>");
    const QString names = QStringLiteral(
        "<NameLists><NameList OwnerName=\"%1\" BtnIndex=\"1\" Address=\"1\" BtnPos=\"0\" "
        "RoomNo=\"1\"/></NameLists>");
    const QString head = QStringLiteral("<Root><FileInfo PCName=\"pc\"/>");
    const struct {
        const char* what;
        QString text;
        const char* detail;
    } cases[] = {
        {"two Device elements",
         head + device.arg("First", names.arg("A")) + device.arg("Second", names.arg("B")) +
             "</Root>",
         "more than one <Device> element"},
        {"two NameLists elements",
         head + device.arg("Only", names.arg("A") + names.arg("B")) + "</Root>",
         "more than one <NameLists> element"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRecord d;
        d.SetModel(QStringLiteral("kept"));
        try {
            LoadDeviceFileBytes(d, c.text.toUtf8(), QStringLiteral("x.ddx"));
            ADD_FAILURE() << "loaded";
        } catch (const DeviceFileError& e) {
            EXPECT_TRUE(e.IsInvalidFile());
            // The detail names which element was duplicated.
            EXPECT_EQ(e.Detail(), QString::fromLatin1(c.detail));
        }
        EXPECT_EQ(d.Model(), QStringLiteral("kept"));
    }
    // One of each still reads.
    DeviceRecord d;
    // The same templates with one Device and one NameLists load, so the refusals above come from
    // the duplicates alone.
    LoadDeviceFileBytes(d, (head + device.arg("Only", names.arg("A")) + "</Root>").toUtf8(),
                        QStringLiteral("x.ddx"));
    EXPECT_EQ(d.Model(), QStringLiteral("Only"));
}

TEST_F(DeviceFileTest, HostileDocumentsAreRejectedWithoutHarm) {
    // The loop adds 200000 unclosed, nested elements under NameLists.
    QByteArray deep = "<Root><FileInfo/><Device DeviceType=\"KV450\"><NameLists>";
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    // Five levels of entities, each one after the first referring 20 times to the one before, so
    // the five &e; in Model expand to 5 × 20^4 = 800000 copies of entity a.
    QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE Root [<!ENTITY a "
        "\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>"
        "<Root><FileInfo/><Device DeviceType=\"KV450\" Model=\"&e;&e;&e;&e;&e;\"><NameLists/>"
        "</Device></Root>";
    // An entity declared as a reference to an outside file, whose content must not end up in the
    // model.
    QByteArray external =
        "<?xml version=\"1.0\"?><!DOCTYPE Root [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<Root><FileInfo/><Device DeviceType=\"KV450\" Model=\"&x;\"><NameLists/></Device></Root>";
    // For each document the load throws, the model stays "kept" and no file name is recorded.
    for (const QByteArray& bytes : {deep, laughs, external}) {
        DeviceRecord d;
        d.SetModel(QStringLiteral("kept"));
        EXPECT_THROW(LoadDeviceFileBytes(d, bytes, QStringLiteral("x.ddx")), DeviceFileError);
        EXPECT_EQ(d.Model(), QStringLiteral("kept"));
        EXPECT_TRUE(d.DeviceFile().isEmpty());
    }
}
