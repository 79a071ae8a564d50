// The settings file: layout, reading rules, the bad-file mend, the folder
// fall-back and the start-up steps.
#include <ostream>
#include "lang/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two temporary folders stand for the program folder and the user folder; Config.xml in the
// program folder is the file most tests write and read.
class SettingsFile : public testing::Test {
protected:
    QString ProgramPath(const QString& name) const { return QDir(program.path()).filePath(name); }
    QString ConfigPath() const { return ProgramPath(QStringLiteral("Config.xml")); }

    void Put(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as an empty array, so a missing file and an empty file
    // compare the same.
    QByteArray Read(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Each call builds a new Settings over the same two folders, so a second instance sees only
    // what the first wrote to disk.
    Settings Make() const { return Settings(program.path(), user.path()); }
    QStringList Folders() const { return {program.path()}; }

    QTemporaryDir program;
    QTemporaryDir user;
};

TEST_F(SettingsFile, CreateDefaultWritesTheLayoutAndLeavesMemoryAlone) {
    Put(ProgramPath(QStringLiteral("Language.FRA")), "APP_ErrorTitle=Erreur\r\n");
    Settings settings = Make();
    ASSERT_TRUE(CreateDefaultSettings(settings, QStringLiteral("FRA"), Folders()));
    EXPECT_EQ(Read(ConfigPath()), QByteArray("<Root>\r\n"
                                             "  <ComPort PortNum=\"1\" BaudRate=\"9615\"/>\r\n"
                                             "  <Language Language=\"FRA\"/>\r\n"
                                             "</Root>\r\n"));
    EXPECT_EQ(settings.Language(), QStringLiteral("ENU"));

    // An existing file is left as it is.
    Put(ConfigPath(), "<Root/>");
    ASSERT_TRUE(CreateDefaultSettings(settings, QStringLiteral("FRA"), Folders()));
    EXPECT_EQ(Read(ConfigPath()), QByteArray("<Root/>"));
}

// The locale language DEU has no Language.DEU in the folders, so the new file records ENU.
TEST_F(SettingsFile, FirstStartWithoutTheLocaleLanguageFileRecordsEnglish) {
    Put(ProgramPath(QStringLiteral("Language.ENU")), "");
    ASSERT_TRUE(CreateDefaultSettings(Make(), QStringLiteral("DEU"), Folders()));
    EXPECT_TRUE(Read(ConfigPath()).contains("Language=\"ENU\""));
}

// The device path holds &, quotes and angle brackets to check they survive writing and reading;
// "sky" comes back as "SKY", the baud rate is 9615 although never set, and FileBytes holds exactly
// the bytes on disk.
TEST_F(SettingsFile, RoundTrip) {
    Settings settings = Make();
    settings.SetPortNum(7);
    ASSERT_TRUE(settings.SetLanguage(QStringLiteral("sky")));
    settings.SetDevice(QStringLiteral("/dev/serial/by-id/usb-A&B_\"x\"<1>"));
    settings.SetCodePage("windows-1250");
    settings.SetWindowGeometry(QRect(-5, 40, 1250, 700));
    ASSERT_TRUE(settings.SaveSettings());
    EXPECT_TRUE(
        Read(ConfigPath())
            .contains(
                "  <Window Left=\"-5\" Top=\"40\" Width=\"1250\" Height=\"700\"/>\r\n</Root>"));

    Settings again = Make();
    ASSERT_EQ(again.ReadSettingsFile(), Settings::ReadResult::Read);
    EXPECT_EQ(again.PortNum(), 7);
    EXPECT_EQ(again.BaudRate(), 9615);
    EXPECT_EQ(again.Language(), QStringLiteral("SKY"));
    EXPECT_EQ(again.Device(), settings.Device());
    EXPECT_EQ(again.CodePage(), QByteArray("windows-1250"));
    EXPECT_EQ(again.WindowGeometry(), QRect(-5, 40, 1250, 700));
    EXPECT_EQ(again.FileBytes(), Read(ConfigPath()));
}

// Where the window was: taken only as four whole numbers with a size; anything else is no place
// (the window opens where it opens the first time), and the rest of the file counts all the same.
TEST_F(SettingsFile, WindowPlaceIsTakenOnlyWhenWhole) {
    // Each Window element is wrapped in a file with PortNum 3, so the port must be read whatever
    // happens to the place. A missing or non-numeric attribute, a zero width, or a Left of
    // INT_MAX, whose right edge would pass the int range with width 1200, all give an empty QRect.
    const struct {
        const char* window;
        QRect place;
    } cases[] = {
        {"<Window Left=\"10\" Top=\"20\" Width=\"1200\" Height=\"680\"/>",
         QRect(10, 20, 1200, 680)},
        {"<Window Left=\"10\" Top=\"20\" Width=\"1200\"/>", QRect()},
        {"<Window Left=\"x\" Top=\"20\" Width=\"1200\" Height=\"680\"/>", QRect()},
        {"<Window Left=\"10\" Top=\"20\" Width=\"0\" Height=\"680\"/>", QRect()},
        {"<Window Left=\"2147483647\" Top=\"20\" Width=\"1200\" Height=\"680\"/>", QRect()},
        {"", QRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        Put(ConfigPath(), QByteArray("<Root><ComPort PortNum=\"3\"/>") + c.window + "</Root>");
        Settings settings = Make();
        ASSERT_EQ(settings.ReadSettingsFile(), Settings::ReadResult::Read);
        EXPECT_EQ(settings.PortNum(), 3);
        EXPECT_EQ(settings.WindowGeometry(), c.place);
        // Without a place nothing is written for it.
        ASSERT_TRUE(settings.SaveSettings());
        // QRect() is not valid, so the saved file holds a Window element only in the first, whole
        // case.
        EXPECT_EQ(Read(ConfigPath()).contains("<Window"), c.place.isValid());
    }
}

// One settings file, the ReadResult it must give, and the port and language expected in memory
// afterwards; name is also the gtest case name.
struct ReadCase {
    const char* name;
    QByteArray file;
    Settings::ReadResult result;
    int portNum;
    const char* language;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

// Reuses the two-folder fixture and adds a parameter through WithParamInterface.
class SettingsReading : public SettingsFile, public testing::WithParamInterface<ReadCase> {};

// Whatever the file held, the read must leave the defaults untouched, the baud rate stays 9615,
// and saving then re-reading must give Read with the same port.
TEST_P(SettingsReading, Rules) {
    const ReadCase& c = GetParam();
    Put(ConfigPath(), c.file);
    Settings settings = Make();
    EXPECT_EQ(settings.ReadSettingsFile(), c.result);
    EXPECT_EQ(settings.PortNum(), c.portNum);
    EXPECT_EQ(settings.BaudRate(), 9615);
    EXPECT_EQ(settings.Language(), QString::fromLatin1(c.language));

    // The next save writes a sound file whatever was there.
    ASSERT_TRUE(settings.SaveSettings());
    Settings again = Make();
    EXPECT_EQ(again.ReadSettingsFile(), Settings::ReadResult::Read);
    EXPECT_EQ(again.PortNum(), c.portNum);
    EXPECT_TRUE(Read(ConfigPath()).contains("BaudRate=\"9615\""));
}

using R = Settings::ReadResult;
// BaudRate in the file is never taken (19200 still reads as 9615); the language is upper-cased,
// and an unknown one stays ENU. A missing Root still counts as Read with defaults, while broken
// XML, non-XML, an empty file, a missing, empty or non-numeric PortNum, or any entity declaration
// make the whole file Ignored.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsReading,
    testing::Values(
        ReadCase{
            "BaudRateIsNeverRead",
            "<Root><ComPort PortNum=\"3\" BaudRate=\"19200\"/><Language Language=\"DEU\"/></Root>",
            R::Read, 3, "DEU"},
        ReadCase{"OnlyLanguage", "<Root><Language Language=\"deu\"/></Root>", R::Read, 1, "DEU"},
        ReadCase{"OnlyComPort", "<Root>\r\n  <ComPort PortNum=\"12\"/>\r\n</Root>\r\n", R::Read, 12,
                 "ENU"},
        ReadCase{"NoRoot", "<Settings><ComPort PortNum=\"4\"/></Settings>", R::Read, 1, "ENU"},
        ReadCase{"LanguageNotInTable", "<Root><Language Language=\"XYZ\"/></Root>", R::Read, 1,
                 "ENU"},
        ReadCase{"Utf8Bom", "\xEF\xBB\xBF<Root><ComPort PortNum=\"2\"/></Root>", R::Read, 2, "ENU"},
        ReadCase{"NotWellFormed",
                 "<Root><ComPort PortNum=\"5\"><Language Language=\"DEU\"/></Root>", R::Ignored, 1,
                 "ENU"},
        ReadCase{"NotXml", "PortNum=5", R::Ignored, 1, "ENU"},
        ReadCase{"Empty", "", R::Ignored, 1, "ENU"},
        ReadCase{"PortNumNotANumber",
                 "<Root><ComPort PortNum=\"COM5\"/><Language Language=\"DEU\"/></Root>", R::Ignored,
                 1, "ENU"},
        ReadCase{"PortNumMissing", "<Root><ComPort/><Language Language=\"DEU\"/></Root>",
                 R::Ignored, 1, "ENU"},
        ReadCase{"PortNumEmpty", "<Root><ComPort PortNum=\"\"/></Root>", R::Ignored, 1, "ENU"},
        ReadCase{"DeclaresAnEntity",
                 "<!DOCTYPE Root [<!ENTITY p \"5\">]><Root><ComPort PortNum=\"&p;\"/>"
                 "<Language Language=\"DEU\"/></Root>",
                 R::Ignored, 1, "ENU"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A settings file built to expand (an entity whose text is markup, used many times) is refused
// before it is parsed: the start goes on with the defaults, as with any broken file, and the file
// stays as it is until the user changes a setting.
TEST_F(SettingsFile, ExpandingFileAtStartFallsBackToTheDefaultsAndIsKept) {
    // One entity holding a Language element is referenced 100000 times; the file is refused before
    // parsing, so even with Language.DEU present the language stays ENU.
    const QByteArray bomb = "<!DOCTYPE Root [<!ENTITY m '<Language Language=\"DEU\"/>'>]><Root>" +
                            QByteArray("&m;").repeated(100000) + "</Root>";
    Put(ConfigPath(), bomb);
    Put(ProgramPath(QStringLiteral("Language.DEU")), "APP_ErrorTitle=Fehler\r\n");
    Settings settings = Make();
    // CreateDefaultSettings sees the existing file and does not replace it, which is why the bytes
    // are still the same afterwards.
    ASSERT_TRUE(CreateDefaultSettings(settings, QStringLiteral("DEU"), Folders()));
    LanguageTexts texts;
    EXPECT_EQ(LoadSettings(settings, texts, Folders()), Settings::ReadResult::Ignored);
    EXPECT_EQ(settings.Language(), QStringLiteral("ENU"));
    EXPECT_EQ(texts.CurrentCode(), QStringLiteral("ENU"));
    EXPECT_EQ(Read(ConfigPath()), bomb);
    QString problem;
    // Passing a string pointer returns the reason for ignoring the file, naming the declared
    // entity.
    EXPECT_EQ(Make().ReadSettingsFile(&problem), Settings::ReadResult::Ignored);
    EXPECT_TRUE(problem.contains(QStringLiteral("declares the entity \"m\"")))
        << problem.toStdString();
}

// A folder named Config.xml stands where the file would go, so SaveSettings fails, reports an
// error text, and leaves the folder in place.
TEST_F(SettingsFile, FailedSaveReportsTheError) {
    ASSERT_TRUE(QDir(program.path()).mkdir(QStringLiteral("Config.xml")));
    Settings settings = Make();
    QString error;
    EXPECT_FALSE(settings.SaveSettings(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(ConfigPath()).isDir());
}

// A missing file returns Missing and keeps what was set in memory, here port 4.
TEST_F(SettingsFile, MissingFileReadsNothing) {
    Settings settings = Make();
    settings.SetPortNum(4);
    EXPECT_EQ(settings.ReadSettingsFile(), Settings::ReadResult::Missing);
    EXPECT_EQ(settings.PortNum(), 4);
}

// The program folder does not exist, so writes go to the user folder; CreateDefaultSettings
// succeeds even though "sub/kv450config" does not exist yet, and reads then come from that same
// path.
TEST_F(SettingsFile, UnwritableProgramFolderFallsBackToTheUserFolder) {
    const QString missingFolder = ProgramPath(QStringLiteral("not-there"));
    const QString userFolder = QDir(user.path()).filePath(QStringLiteral("sub/kv450config"));
    Settings settings(missingFolder, userFolder);
    EXPECT_EQ(settings.WritePath(), userFolder + QStringLiteral("/Config.xml"));
    ASSERT_TRUE(settings.CreateDefaultSettings(QStringLiteral("ENU")));
    EXPECT_EQ(settings.ReadPath(), settings.WritePath());

    settings.SetPortNum(9);
    ASSERT_TRUE(settings.SaveSettings());
    Settings again(missingFolder, userFolder);
    ASSERT_EQ(again.ReadSettingsFile(), Settings::ReadResult::Read);
    EXPECT_EQ(again.PortNum(), 9);
}

TEST_F(SettingsFile, WritableProgramFolderIsPreferred) {
    Settings settings = Make();
    EXPECT_EQ(settings.WritePath(), ConfigPath());
    // A file left in the user folder is read while the program folder has none.
    Put(QDir(user.path()).filePath(QStringLiteral("Config.xml")),
        "<Root><ComPort PortNum=\"6\"/></Root>");
    EXPECT_EQ(settings.ReadSettingsFile(), Settings::ReadResult::Read);
    EXPECT_EQ(settings.PortNum(), 6);
}

// DefaultProgramFolder returns the given folder unless a sibling "share/kv450config" exists beside
// it, in which case it returns an empty string, and Settings then writes to the user folder only.
TEST_F(SettingsFile, InstalledProgramKeepsItsSettingsInTheUserFolder) {
    // bin beside share/kv450config, as under /usr: the folder belongs to the package
    // manager even when it is writable; any other folder stays the settings folder.
    const QDir root(program.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("bin")));
    const QString bin = root.filePath(QStringLiteral("bin"));
    EXPECT_EQ(Settings::DefaultProgramFolder(bin), bin);
    EXPECT_EQ(Settings::DefaultProgramFolder(program.path()), program.path());

    ASSERT_TRUE(root.mkpath(QStringLiteral("share/kv450config")));
    EXPECT_EQ(Settings::DefaultProgramFolder(bin), QString());
    Settings settings(Settings::DefaultProgramFolder(bin), user.path());
    EXPECT_EQ(settings.WritePath(), QDir(user.path()).filePath(QStringLiteral("Config.xml")));
    ASSERT_TRUE(settings.CreateDefaultSettings(QStringLiteral("ENU")));
    EXPECT_FALSE(QFileInfo::exists(QDir(bin).filePath(QStringLiteral("Config.xml"))));
}

// LoadSettings reads the settings file, then the stored language's file; with no document path the
// title joins ApplicationTitle and APP_UnNamed as "Config - SansNom", and keys the file lacks stay
// English.
TEST_F(SettingsFile, LoadSettingsLoadsTheStoredLanguage) {
    Put(ConfigPath(), "<Root><ComPort PortNum=\"2\"/><Language Language=\"FRA\"/></Root>");
    Put(ProgramPath(QStringLiteral("Language.FRA")),
        "APP_UnNamed=SansNom\r\nApplicationTitle=Config\r\n");
    Settings settings = Make();
    LanguageTexts texts;
    EXPECT_EQ(LoadSettings(settings, texts, Folders()), Settings::ReadResult::Read);
    EXPECT_EQ(texts.CurrentCode(), QStringLiteral("FRA"));
    EXPECT_EQ(settings.Language(), QStringLiteral("FRA"));
    EXPECT_EQ(ApplicationTitleText(QString(), texts), QStringLiteral("Config - SansNom"));
    EXPECT_EQ(texts.Text(u"APP_ErrorTitle"), QStringLiteral("Error"));
}

// The stored code is taken even though no Language.DEU exists, and the texts stay English, giving
// the default title.
TEST_F(SettingsFile, StoredLanguageWithoutFileKeepsEnglishTexts) {
    Put(ConfigPath(), "<Root><Language Language=\"DEU\"/></Root>");
    Settings settings = Make();
    LanguageTexts texts;
    LoadSettings(settings, texts, Folders());
    EXPECT_EQ(texts.CurrentCode(), QStringLiteral("DEU"));
    EXPECT_EQ(ApplicationTitleText(QString(), texts), QStringLiteral("KV450-Config - UnNamed"));
}

// The stored CodePage is kept in the settings and used to decode a language file without a
// byte-order mark, here into Cyrillic.
TEST_F(SettingsFile, StoredCodePageDecodesLanguageFilesWithoutMark) {
    Put(ConfigPath(), "<Root><Language Language=\"DEU\" CodePage=\"windows-1251\"/></Root>");
    Put(ProgramPath(QStringLiteral("Language.DEU")),
        QByteArray("APP_ErrorTitle=\xCE\xF8\xE8\xE1\xEA\xE0"));
    Settings settings = Make();
    LanguageTexts texts;
    LoadSettings(settings, texts, Folders());
    EXPECT_EQ(settings.CodePage(), QByteArray("windows-1251"));
    EXPECT_EQ(texts.Text(u"APP_ErrorTitle"), QStringLiteral(u"Ошибка"));
}

// A file without Root still counts as Read, and the ENU language file is then loaded from the
// folders.
TEST_F(SettingsFile, NoRootLoadsTheEnglishFile) {
    Put(ConfigPath(), "<Other/>");
    Put(ProgramPath(QStringLiteral("Language.ENU")), "APP_UnNamed=Untitled\r\n");
    Settings settings = Make();
    LanguageTexts texts;
    EXPECT_EQ(LoadSettings(settings, texts, Folders()), Settings::ReadResult::Read);
    EXPECT_EQ(texts.CurrentCode(), QStringLiteral("ENU"));
    EXPECT_EQ(texts.Text(u"APP_UnNamed"), QStringLiteral("Untitled"));
}

// With no settings file LoadSettings returns Missing and reads no language file, so the existing
// Language.ENU is ignored and the compiled-in "UnNamed" stays.
TEST_F(SettingsFile, WithoutSettingsFileNoLanguageFileIsRead) {
    Put(ProgramPath(QStringLiteral("Language.ENU")), "APP_UnNamed=Untitled\r\n");
    Settings settings = Make();
    LanguageTexts texts;
    EXPECT_EQ(LoadSettings(settings, texts, Folders()), Settings::ReadResult::Missing);
    EXPECT_EQ(texts.Text(u"APP_UnNamed"), QStringLiteral("UnNamed"));
}

// With a document path the title shows the path after the application title instead of the
// APP_UnNamed text.
TEST_F(SettingsFile, ApplicationTitleWithAFile) {
    LanguageTexts texts;
    EXPECT_EQ(ApplicationTitleText(QStringLiteral("/home/a/site.ddx"), texts),
              QStringLiteral("KV450-Config - /home/a/site.ddx"));
}

}  // namespace
