// The text table, the language table and the choice of the first language.
#include "lang/LanguageTexts.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Keys are compared after case folding, so two keys that differ only in letter case count as
// duplicates; each key must also be free of '=' and each text non-empty.
TEST(LangDefaults, KeysAreUniqueAndEveryTextIsSet) {
    QSet<QString> seen;
    for (const LangEntry& entry : LangDefaults()) {
        const QString key = QString::fromUtf8(entry.key);
        EXPECT_FALSE(seen.contains(key.toCaseFolded())) << entry.key;
        seen.insert(key.toCaseFolded());
        EXPECT_FALSE(QString::fromUtf8(entry.text).isEmpty()) << entry.key;
        EXPECT_FALSE(key.contains(u'=')) << entry.key;
    }
    // A repeated key is never added twice to the set, so its size equals the table size only when
    // every key is distinct.
    EXPECT_EQ(std::size_t(seen.size()), LangDefaults().size());
}

// Pins selected entries to their positions: KeyIndex must return the index LangDefaults holds the
// key at, and each text must match exactly after UTF-8 decoding, including inner runs of spaces,
// trailing spaces and the typographic apostrophe.
TEST(LangDefaults, FixedPositions) {
    struct Case {
        int index;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {0, "ApplicationTitle", "KV450-Config"},
        {5, "APP_Warnning", "Warning"},  // the key keeps its spelling: language files use it
        {19, "APP_Close", "Close"},
        {20, "APP_Uploading ", "Uploading"},
        {67, "APP_InvalidFile", "Invalid file"},
        {88, "APP_ConfirmUpdateNameListToFD", "Do you want update all the device now?"},
        {89, "Title_ComSetting", "Com Setting"},
        {120, "Label_GBInstallInfo", "Installer\u2019s Information Tags"},
        {155, "Label_FRingNumbers", "To set ring numbers of the Monitor "},
        {175, "Btn_DownloadMap", "Download        Button Positions"},
        {198, "Label_FAccessOperationNote", "Note:   Device must be connected before operation!"},
        {219, "Btn_OnlineCheck", "Online Check "},
        {294, "Label_MM_File_SaveAs", "&Save As..."},
        {299, "Language_French", "French"},
        {320, "Label_CycleRing", "Cycle Ring"},
    };
    for (const Case& c : cases) {
        const LangEntry& entry = LangDefaults()[static_cast<std::size_t>(c.index)];
        EXPECT_STREQ(entry.key, c.key) << c.index;
        EXPECT_EQ(QString::fromUtf8(entry.text), QString::fromUtf8(c.text)) << c.key;
        EXPECT_EQ(LanguageTexts::KeyIndex(QString::fromUtf8(c.key)), c.index);
    }
    // The key at index 20 ends in a space and lookup is exact, so without that space KeyIndex
    // finds nothing and gives -1.
    EXPECT_EQ(LanguageTexts::KeyIndex(u"APP_Uploading"), -1);
}

// Table order and codes are fixed; LanguageIndexOf accepts a code in lower case but gives -1 for
// an unknown code, a trailing space or an empty string, and CanonicalLanguageCode returns the
// upper-case form.
TEST(LanguageTable, CodesAndNames) {
    const char* codes[] = {"ENU", "CHS", "CHT", "DEU", "ESP", "FRA",
                           "ITA", "PTG", "RUS", "TRK", "SKY"};
    for (int i = 0; i < kLanguageCount; ++i) {
        EXPECT_STREQ(LanguageTableAt(i).code, codes[i]);
        EXPECT_EQ(LanguageIndexOf(QString::fromLatin1(codes[i]).toLower()), i);
    }
    // Pins the display name exactly as the table stores it.
    EXPECT_STREQ(LanguageTableAt(5).displayName, "Frensh");
    EXPECT_EQ(LanguageIndexOf(QStringLiteral("XYZ")), -1);
    EXPECT_EQ(LanguageIndexOf(QStringLiteral("DEU ")), -1);
    EXPECT_EQ(LanguageIndexOf(QString()), -1);
    EXPECT_EQ(CanonicalLanguageCode(QStringLiteral("sKy")), QStringLiteral("SKY"));
}

// The Language menu is built from the table: its languages in the menu's order, each caption a
// text of the text table (a caption key that is no key would show as the key itself).
TEST(LanguageTable, MenuLanguagesInMenuOrderWithTheirCaptions) {
    // The menu order differs from the table order and leaves out CHS and CHT, so nine of the
    // eleven languages appear.
    const char* expected[] = {"ENU", "FRA", "DEU", "ITA", "PTG", "ESP", "TRK", "SKY", "RUS"};
    const std::vector<const LanguageTableEntry*> menu = MenuLanguages();
    ASSERT_EQ(menu.size(), std::size(expected));
    for (std::size_t i = 0; i < menu.size(); ++i) {
        EXPECT_STREQ(menu[i]->code, expected[i]) << i;
        EXPECT_GE(LanguageTexts::KeyIndex(QString::fromLatin1(menu[i]->menuCaptionKey)), 0)
            << menu[i]->code;
    }
    EXPECT_STREQ(menu[2]->menuCaptionKey, "Language_German");
}

// Country matters as well as language (de_DE gives DEU, de_CH gives DES), the C locale gives ENU,
// and cs_CZ and ja_JP get codes although the language table has no entry for them.
TEST(LocaleRule, WindowsStyleAbbreviations) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE", "DEU"}, {"de_CH", "DES"}, {"de_AT", "DEA"}, {"fr_FR", "FRA"}, {"fr_CA", "FRC"},
        {"sk_SK", "SKY"}, {"zh_CN", "CHS"}, {"zh_TW", "CHT"}, {"zh_HK", "ZHH"}, {"ru_RU", "RUS"},
        {"tr_TR", "TRK"}, {"en_US", "ENU"}, {"en_GB", "ENG"}, {"it_IT", "ITA"}, {"es_ES", "ESP"},
        {"es_MX", "ESM"}, {"pt_PT", "PTG"}, {"pt_BR", "PTB"}, {"C", "ENU"},     {"cs_CZ", "CSY"},
        {"ja_JP", "JPN"},
    };
    for (const auto& [locale, code] : cases)
        EXPECT_EQ(LocaleLanguageAbbreviation(QLocale(QString::fromLatin1(locale))),
                  QString::fromLatin1(code))
            << locale;
    // A language without a listed abbreviation still gives three letters.
    EXPECT_EQ(LocaleLanguageAbbreviation(QLocale(QLocale::Welsh)).size(), 3);
}

// The three files are created empty; FRA is chosen through its lower-case file name, DEU falls
// back to ENU for lack of a file, XYZ falls back though it has a file because the table lacks it,
// and ENG has neither.
TEST(LocaleRule, FirstLanguageNeedsAValidCodeAndItsFile) {
    QTemporaryDir dir;
    const QStringList folders{dir.path()};
    for (const char* name : {"Language.ENU", "language.fra", "Language.XYZ"}) {
        QFile file(QDir(dir.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(ChooseFirstLanguage(QStringLiteral("FRA"), folders), QStringLiteral("FRA"));
    EXPECT_EQ(ChooseFirstLanguage(QStringLiteral("DEU"), folders), QStringLiteral("ENU"));
    EXPECT_EQ(ChooseFirstLanguage(QStringLiteral("XYZ"), folders), QStringLiteral("ENU"));
    EXPECT_EQ(ChooseFirstLanguage(QStringLiteral("ENG"), folders), QStringLiteral("ENU"));
    EXPECT_EQ(ChooseFirstLanguage(QString(), folders), QStringLiteral("ENU"));
}

}  // namespace
