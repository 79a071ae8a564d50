// Language file rules: encodings, name rules, fall-back to the English texts.
#include <ostream>
#include "lang/LanguageTexts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// KV450_FIXTURES_DIR is pasted as a string literal next to "/lang/", so the fixture folder is
// fixed at compile time and only the file name is joined at run time.
QString Fixture(const char* name) {
    return QStringLiteral(KV450_FIXTURES_DIR "/lang/") + QString::fromUtf8(name);
}

// Reads from a fresh LanguageTexts with no file loaded; the tests use this as the English text a
// key falls back to when a file's line for it is refused.
QString Default(const char* key) {
    return LanguageTexts().Text(QString::fromUtf8(key));
}

// One fixture file and the two texts it must decode to; an empty codePage makes LoadLanguageFile
// choose the code page from the file's suffix (DEU, RUS, SKY in the cases below).
struct EncodingCase {
    const char* file;
    QByteArray codePage;  // empty: from the file's suffix
    QString errorTitle;
    QString ok;
};

// Lets gtest name a failing case readably, for example "cp1251_nobom.RUS as windows-1252", instead
// of dumping the struct's bytes.
void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.file << (c.codePage.isEmpty() ? "" : " as ") << c.codePage.constData();
}

class LanguageFileEncoding : public testing::TestWithParam<EncodingCase> {};

// Loading alone is not enough: ReadLanguageStrings must run after LoadLanguageFile before Text
// returns the file's texts, so both calls come first.
TEST_P(LanguageFileEncoding, DecodesBothLines) {
    const EncodingCase& c = GetParam();
    LanguageTexts texts;
    ASSERT_TRUE(texts.LoadLanguageFile(Fixture(c.file), c.codePage));
    texts.ReadLanguageStrings();
    EXPECT_EQ(texts.Text(u"APP_ErrorTitle"), c.errorTitle);
    EXPECT_EQ(texts.Text(u"Btn_OK"), c.ok);
}

// Files with a byte-order mark (UTF-8, UTF-16 LE and BE) and files without one, decoded through
// the code page of their suffix, must all give the same two texts in their own alphabets.
INSTANTIATE_TEST_SUITE_P(
    Files, LanguageFileEncoding,
    testing::Values(
        EncodingCase{"utf8_bom.DEU", {}, QStringLiteral("Fehler"), QStringLiteral(u"Übernehmen")},
        EncodingCase{
            "utf16le_bom.DEU", {}, QStringLiteral("Fehler"), QStringLiteral(u"Übernehmen")},
        EncodingCase{
            "utf16be_bom.DEU", {}, QStringLiteral("Fehler"), QStringLiteral(u"Übernehmen")},
        EncodingCase{"utf8_nobom.DEU", {}, QStringLiteral("Fehler"), QStringLiteral(u"Übernehmen")},
        EncodingCase{
            "cp1252_nobom.DEU", {}, QStringLiteral("Fehler"), QStringLiteral(u"Übernehmen")},
        EncodingCase{"cp1251_nobom.RUS", {}, QStringLiteral(u"Ошибка"), QStringLiteral(u"Готово")},
        EncodingCase{
            "cp1250_nobom.SKY", {}, QStringLiteral("Chyba"), QStringLiteral(u"Áno, ďalej")},
        // The code page given by the caller wins over the one of the suffix.
        EncodingCase{"cp1251_nobom.RUS", "windows-1252", QStringLiteral(u"Îøèáêà"),
                     QStringLiteral(u"Ãîòîâî")}),
    [](const testing::TestParamInfo<EncodingCase>& info) {
        // gtest accepts only letters, digits and underscores in parameter names and needs them
        // unique; cp1251_nobom.RUS appears twice, so the index is appended and dots become
        // underscores, e.g. "utf8_bom.DEU" at index 0 gives "utf8_bom_DEU0".
        QString name = QString::fromUtf8(info.param.file) + QString::number(info.index);
        name.replace(u'.', u'_');
        return name.toStdString();
    });

// A key looked up in rules.DEU and the text it must yield after loading.
struct RuleCase {
    const char* key;
    QString expected;
};

void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.key;
}

class LanguageFileNameRules : public testing::TestWithParam<RuleCase> {
protected:
    // rules.DEU is loaded and applied once for the whole suite, since every case only reads from
    // it; each parameter then checks one key.
    static void SetUpTestSuite() {
        s_texts = std::make_unique<LanguageTexts>();
        ASSERT_TRUE(s_texts->LoadLanguageFile(Fixture("rules.DEU")));
        s_texts->ReadLanguageStrings();
    }
    static void TearDownTestSuite() { s_texts.reset(); }
    // Static because SetUpTestSuite and TearDownTestSuite are static; it is defined out of class
    // below so the linker has storage for it.
    static std::unique_ptr<LanguageTexts> s_texts;
};
std::unique_ptr<LanguageTexts> LanguageFileNameRules::s_texts;

TEST_P(LanguageFileNameRules, Text) {
    EXPECT_EQ(s_texts->Text(QString::fromUtf8(GetParam().key)), GetParam().expected)
        << GetParam().key;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LanguageFileNameRules,
    testing::Values(
        // Names are compared without regard to case.
        RuleCase{"APP_ErrorTitle", QStringLiteral("Lower-case name")},
        // A space before "=" belongs to the name, which then matches no key...
        RuleCase{"APP_ConfirmTitle", QStringLiteral("Confirm")},
        // ...except the one key whose name ends with a space (CR alone ends a line).
        RuleCase{"APP_Uploading ", QStringLiteral("Uploading with the space")},
        // A space after "=" and at the end is kept.
        RuleCase{"APP_UnNamed", QStringLiteral(" leading space kept ")},
        // First line wins, also against a differently cased duplicate.
        RuleCase{"APP_Unknown", QStringLiteral("first")},
        // An empty text is a text.
        RuleCase{"Btn_OK", QString()},
        // Only the first "=" separates.
        RuleCase{"Btn_Cancel", QStringLiteral("a=b")},
        // Last line without a line end.
        RuleCase{"Language_German", QStringLiteral("German caption")},
        // Keys the file lacks keep their English text.
        RuleCase{"APP_InvalidFile", QStringLiteral("Invalid file")},
        RuleCase{"Btn_DownloadMap", QStringLiteral("Download        Button Positions")}));

// DisplayName is checked right after LoadLanguageFile, without ReadLanguageStrings, so the table
// names take effect on loading: 3 and 10 are expected under the names listed, 0 and 5 unchanged.
// SetCurrentLanguage matches "deu" regardless of case and stores the code in upper case.
TEST(LanguageFile, LanguageLinesRenameTheLanguageTable) {
    LanguageTexts texts;
    ASSERT_TRUE(texts.LoadLanguageFile(Fixture("rules.DEU")));
    EXPECT_EQ(texts.DisplayName(3), QStringLiteral("Deutsch"));
    EXPECT_EQ(texts.DisplayName(10), QStringLiteral("Slovensky"));
    EXPECT_EQ(texts.DisplayName(0), QStringLiteral("English"));
    EXPECT_EQ(texts.DisplayName(5), QStringLiteral("Frensh"));
    EXPECT_TRUE(texts.SetCurrentLanguage(QStringLiteral("deu")));
    EXPECT_EQ(texts.CurrentCode(), QStringLiteral("DEU"));
    EXPECT_EQ(texts.CurrentIndex(), 3);
    EXPECT_EQ(texts.CurrentDisplayName(), QStringLiteral("Deutsch"));
}

// A failed load, for a missing path or an empty one, returns false and keeps the lines already
// loaded, so the following ReadLanguageStrings still applies the German texts of utf8_bom.DEU.
TEST(LanguageFile, MissingFileChangesNothing) {
    LanguageTexts texts;
    ASSERT_TRUE(texts.LoadLanguageFile(Fixture("utf8_bom.DEU")));
    EXPECT_FALSE(texts.LoadLanguageFile(Fixture("no_such_file.FRA")));
    EXPECT_FALSE(texts.LoadLanguageFile(QString()));
    texts.ReadLanguageStrings();
    // The lines of the previous file stay in force.
    EXPECT_EQ(texts.Text(u"APP_ErrorTitle"), QStringLiteral("Fehler"));
}

// With no file ever loaded, every entry of the compiled-in table must come back unchanged through
// the index overload of Text.
TEST(LanguageFile, NoFileAtAllGivesTheEnglishTexts) {
    LanguageTexts texts;
    EXPECT_FALSE(texts.LoadLanguageFile(Fixture("no_such_file.FRA")));
    texts.ReadLanguageStrings();
    for (std::size_t i = 0; i < LangDefaults().size(); ++i)
        EXPECT_EQ(texts.Text(static_cast<int>(i)), QString::fromUtf8(LangDefaults()[i].text));
}

// Each byte string is either cut short, only a byte-order mark, lines with empty names, or NULs
// and a broken UTF-8 sequence; reading must finish and yield no APP_ErrorTitle line.
TEST(LanguageFile, MalformedBytesDoNotBreakReading) {
    const QByteArray cases[] = {
        QByteArray("\xFF\xFE"
                   "A\0P",
                   5),                     // truncated UTF-16 LE
        QByteArray("\xFE\xFF", 2),         // mark only
        QByteArray("\xEF\xBB\xBF", 3),     // mark only
        QByteArray("=\r\n=\n\r\r", 7),     // empty names
        QByteArray("\0\0\0=\xC3\x28", 6),  // NULs and invalid UTF-8
    };
    for (const QByteArray& bytes : cases) {
        // windows-1252 is given only for input without a mark; the first three cases carry a mark
        // and take their encoding from it.
        const LanguageLines lines = LanguageLines::FromBytes(bytes, "windows-1252");
        EXPECT_FALSE(lines.Contains(QStringLiteral("APP_ErrorTitle")));
    }
}

// An unknown code page name does not fail: the bytes are read as Latin-1, so byte E9 becomes "é".
TEST(LanguageFile, UnknownCodePageFallsBackToLatin1) {
    EXPECT_EQ(LanguageLines::DecodeText(QByteArray("A=\xE9"), "no-such-page"),
              QStringLiteral(u"A=é"));
}

// Only the first "%d" is replaced: "%s %n %d %d" with 12 gives "%s %n 12 %d", and a text without
// "%d" comes back as it is.
TEST(LanguageFile, LangFormatsOnlyTheNumberPlaceholder) {
    EXPECT_EQ(FormatLangNumber(QStringLiteral("Uploading name list %d"), 7),
              QStringLiteral("Uploading name list 7"));
    EXPECT_EQ(FormatLangNumber(QStringLiteral("%s %n %d %d"), 12), QStringLiteral("%s %n 12 %d"));
    EXPECT_EQ(FormatLangNumber(QStringLiteral("no number"), 3), QStringLiteral("no number"));
    // LangNumber looks the key up in the current texts first, here the English "[BUTTON-%d]"
    // filled with 4.
    EXPECT_EQ(LangNumber("APP_BtnPosIndex", 4), QStringLiteral("[BUTTON-4]"));
}

// Each test gets its own empty temporary folder; Put writes a file into it, and the QFile is
// closed when it goes out of scope, so the bytes are on disk before the next step.
class LanguageFolder : public testing::Test {
protected:
    void Put(const QString& name, const QByteArray& bytes) {
        QFile file(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList Folders() const { return {dir.path()}; }
    QTemporaryDir dir;
};

// The suffix matches regardless of case, so "language.fra" is found for "FRA", while "DEU" finds
// nothing. SelectLanguage then stores the code in upper case, sets table index 5, and keys missing
// from the file keep their English text.
TEST_F(LanguageFolder, FileNamesMatchWithoutRegardToCase) {
    Put(QStringLiteral("language.fra"), "APP_ErrorTitle=Erreur\r\n");
    EXPECT_FALSE(FindLanguageFile(QStringLiteral("FRA"), Folders()).isEmpty());
    EXPECT_TRUE(FindLanguageFile(QStringLiteral("DEU"), Folders()).isEmpty());

    LanguageTexts texts;
    ASSERT_TRUE(SelectLanguage(texts, QStringLiteral("fra"), Folders()));
    EXPECT_EQ(texts.CurrentCode(), QStringLiteral("FRA"));
    EXPECT_EQ(texts.CurrentIndex(), 5);
    EXPECT_EQ(texts.Text(u"APP_ErrorTitle"), QStringLiteral("Erreur"));
    EXPECT_EQ(texts.Text(u"APP_ConfirmTitle"), QStringLiteral("Confirm"));
}

// Collects the warnings a language file's reading logs.
class CapturedWarnings {
public:
    // The handler is a plain function pointer with no object to hold state, so messages go to a
    // function-local static list; the previous handler is kept and put back in the destructor.
    CapturedWarnings() { m_previous = qInstallMessageHandler(&CapturedWarnings::Handle); }
    ~CapturedWarnings() { qInstallMessageHandler(m_previous); }
    // Copies are deleted so the previous handler is restored exactly once.
    CapturedWarnings(const CapturedWarnings&) = delete;
    CapturedWarnings& operator=(const CapturedWarnings&) = delete;
    static QStringList& Lines() {
        static QStringList lines;
        return lines;
    }

private:
    // Type and context are ignored, so every message reaches the list, not only warnings.
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        Lines() << message;
    }
    QtMessageHandler m_previous = nullptr;
};

// Refused lines (no "=", a duplicate name, an unknown key, a "%d" dropped, a "%s" added) keep the
// English text and are each logged once as "file:line: ...". The empty line and the accepted lines
// log nothing.
TEST_F(LanguageFolder, FaultyLinesFallBackToEnglishAndAreLoggedOnceWithTheirLine) {
    Put(QStringLiteral("Language.DEU"),
        "APP_ErrorTitle=Fehler\r\n"                           // 1 good
        "this line has no equals sign\r\n"                    // 2 syntax
        "APP_ErrorTitle=Noch ein Fehler\r\n"                  // 3 duplicate
        "APP_NoSuchKey=Unbekannt\r\n"                         // 4 unknown
        "APP_UploadingNameList=Namensliste wird gelesen\r\n"  // 5 %d missing
        "APP_BtnPosIndex=[TASTE-%d]\r\n"                      // 6 good
        "APP_ImportAccessSucc=%s Karten, %d neu\r\n"          // 7 %s added
        "\r\n"                                                // 8 empty: fine
        "APP_ConfirmTitle=Bestaetigen\r\n");                  // 9 good
    CapturedWarnings warnings;
    // The list is static and outlives each test, so it is emptied after the handler is installed
    // and before the file is read.
    CapturedWarnings::Lines().clear();
    LanguageTexts texts;
    ASSERT_TRUE(SelectLanguage(texts, QStringLiteral("DEU"), Folders()));

    EXPECT_EQ(texts.Text(u"APP_ErrorTitle"), QStringLiteral("Fehler"));
    EXPECT_EQ(texts.Text(u"APP_BtnPosIndex"), QStringLiteral("[TASTE-%d]"));
    EXPECT_EQ(texts.Text(u"APP_ConfirmTitle"), QStringLiteral("Bestaetigen"));
    EXPECT_EQ(texts.Text(u"APP_UploadingNameList"), Default("APP_UploadingNameList"));
    EXPECT_EQ(texts.Text(u"APP_ImportAccessSucc"), Default("APP_ImportAccessSucc"));

    const QStringList expected = {
        QStringLiteral("Language.DEU:2: "), QStringLiteral("Language.DEU:3: "),
        QStringLiteral("Language.DEU:4: "), QStringLiteral("Language.DEU:5: "),
        QStringLiteral("Language.DEU:7: ")};
    const QStringList logged = CapturedWarnings::Lines();
    // The count is checked first so the index loop below never reads past the logged list; on
    // failure every captured message is printed.
    ASSERT_EQ(logged.size(), expected.size()) << logged.join(u'\n').toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(logged[i].startsWith(expected[i])) << logged[i].toStdString();
    // The fourth message belongs to the line that lost its "%d" and must name the missing
    // placeholder.
    EXPECT_TRUE(logged[3].contains(QStringLiteral("%d"))) << logged[3].toStdString();
}

// ITA is a table language with no file, so selecting it succeeds and changes the code while the
// French texts stay in force; XYZ is not in the table, so selection fails and the code stays ITA.
TEST_F(LanguageFolder, SelectingALanguageWithoutFileKeepsThePreviousTexts) {
    Put(QStringLiteral("Language.FRA"), "APP_ErrorTitle=Erreur\r\n");
    LanguageTexts texts;
    ASSERT_TRUE(SelectLanguage(texts, QStringLiteral("FRA"), Folders()));
    ASSERT_TRUE(SelectLanguage(texts, QStringLiteral("ITA"), Folders()));
    EXPECT_EQ(texts.CurrentCode(), QStringLiteral("ITA"));
    EXPECT_EQ(texts.Text(u"APP_ErrorTitle"), QStringLiteral("Erreur"));

    EXPECT_FALSE(SelectLanguage(texts, QStringLiteral("XYZ"), Folders()));
    EXPECT_EQ(texts.CurrentCode(), QStringLiteral("ITA"));
}

// Opening and closing the QFile creates an empty Language.DEU in the second folder, which is found
// while the first has none; once the first folder holds "LANGUAGE.deu", that one wins because
// folders are searched in order.
TEST_F(LanguageFolder, SecondFolderIsSearchedAfterTheFirst) {
    QTemporaryDir other;
    QFile file(QDir(other.path()).filePath(QStringLiteral("Language.DEU")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(FindLanguageFile(QStringLiteral("DEU"), {dir.path(), other.path()}), file.fileName());
    Put(QStringLiteral("LANGUAGE.deu"), "");
    EXPECT_EQ(FindLanguageFile(QStringLiteral("DEU"), {dir.path(), other.path()}),
              QDir(dir.path()).filePath(QStringLiteral("LANGUAGE.deu")));
}

// Lang reads the program-wide current texts; an unknown key comes back as the key itself, and the
// key with a trailing space is a distinct entry whose English text is "Uploading".
TEST(LanguageTexts, LangUsesTheCurrentTexts) {
    EXPECT_EQ(Lang("APP_InvalidFile"), QStringLiteral("Invalid file"));
    EXPECT_EQ(Lang("APP_Uploading "), QStringLiteral("Uploading"));
    EXPECT_EQ(Lang("No_Such_Key"), QStringLiteral("No_Such_Key"));
    EXPECT_EQ(Default("ApplicationTitle"), QStringLiteral("KV450-Config"));
}

}  // namespace
