// Every language file shipped in resources/lang against the compiled-in table:
// each key exactly once, no unknown key, no line the reader would drop, and the
// same "%" placeholders as the English text, so a translated message is filled
// in like the English one.
#include "lang/LanguageTexts.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The macro must expand to a string literal, because it is joined to "/lang" by literal
// concatenation.
const QString kLangDir = QStringLiteral(KV450_RESOURCES_DIR "/lang");

struct FileLine {
    // When the line has no "=", key holds the whole line and text is empty.
    int number;  // from 1
    QString key;
    QString text;
    bool hasEquals;
};

struct ShippedFile {
    QString name;
    // Blank lines are dropped, but each kept line keeps its number in the file.
    std::vector<FileLine> lines;  // non-empty lines only
};

// Reads every Language.* file in name order. A file that cannot be opened is skipped without a
// failure, and the text is decoded as UTF-8 through the reader's own DecodeText.
std::vector<ShippedFile> ShippedFiles() {
    std::vector<ShippedFile> files;
    const QStringList names =
        QDir(kLangDir).entryList({QStringLiteral("Language.*")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(QDir(kLangDir).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = LanguageLines::DecodeText(file.readAll(), "UTF-8");
        ShippedFile shipped{name, {}};
        // CRLF, CR and LF all end a line, so any line-end style gives the same numbering. "\r\n"
        // comes first in the alternation, or CRLF would count as two breaks.
        const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].isEmpty())
                continue;
            // The split is at the first "=", so the text may hold more of them: "A=b=c" gives key
            // "A" and text "b=c".
            const qsizetype eq = lines[i].indexOf(u'=');
            shipped.lines.push_back(
                eq < 0 ? FileLine{i + 1, lines[i], {}, false}
                       : FileLine{i + 1, lines[i].left(eq), lines[i].mid(eq + 1), true});
        }
        files.push_back(std::move(shipped));
    }
    return files;
}

std::string Placeholders(const QString& text) {
    // Joining gives one string, so EXPECT_EQ compares the whole list TextPlaceholders returns and
    // prints it on a mismatch.
    return TextPlaceholders(text).join(u' ').toStdString();
}

std::string Where(const ShippedFile& file, const FileLine& line) {
    // Gives "file:line: key", such as "Language.ENU:12: KEY", for the failure messages.
    return QStringLiteral("%1:%2: %3").arg(file.name).arg(line.number).arg(line.key).toStdString();
}

TEST(LanguageCatalogue, EveryShippedFileIsALanguageOfTheTable) {
    const auto files = ShippedFiles();
    ASSERT_FALSE(files.empty()) << kLangDir.toStdString();
    bool english = false;
    for (const ShippedFile& file : files) {
        // section(u'.', 1) keeps everything after the first dot, so "Language.ENU" gives "ENU".
        // The code must already be in canonical form.
        const QString code = file.name.section(u'.', 1);
        EXPECT_TRUE(IsValidLanguageCode(code)) << file.name.toStdString();
        EXPECT_EQ(code, CanonicalLanguageCode(code)) << file.name.toStdString();
        english = english || code == QStringLiteral("ENU");
    }
    EXPECT_TRUE(english);
}

TEST(LanguageCatalogue, EveryFileHasEveryKeyOnceAndNoOtherLine) {
    for (const ShippedFile& file : ShippedFiles()) {
        SCOPED_TRACE(file.name.toStdString());
        QHash<QString, int> seen;  // key -> line number of its first line
        for (const FileLine& line : file.lines) {
            if (!line.hasEquals) {
                ADD_FAILURE() << Where(file, line) << ": line without \"=\"";
                continue;
            }
            // An unknown key is reported as unknown each time it appears and never enters seen, so
            // it is not also reported as a duplicate.
            if (LanguageTexts::KeyIndex(line.key) < 0)
                ADD_FAILURE() << Where(file, line) << ": unknown key";
            else if (seen.contains(line.key))
                ADD_FAILURE() << Where(file, line) << ": duplicate of line " << seen[line.key];
            else
                seen.insert(line.key, line.number);
        }
        // After the file's lines, every key of the compiled-in table must have been seen.
        for (const LangEntry& entry : LangDefaults()) {
            EXPECT_TRUE(seen.contains(QString::fromUtf8(entry.key)))
                << file.name.toStdString() << ": missing key \"" << entry.key << '"';
        }
    }
}

TEST(LanguageCatalogue, EveryTextKeepsTheEnglishPlaceholders) {
    for (const ShippedFile& file : ShippedFiles()) {
        for (const FileLine& line : file.lines) {
            const int index = LanguageTexts::KeyIndex(line.key);
            // Lines already reported by the key test are skipped here.
            if (!line.hasEquals || index < 0)
                continue;
            // The index from KeyIndex picks the key's English text in LangDefaults.
            const QString english = QString::fromUtf8(LangDefaults()[std::size_t(index)].text);
            EXPECT_EQ(Placeholders(line.text), Placeholders(english))
                << Where(file, line) << " = " << line.text.toStdString();
            EXPECT_FALSE(line.text.trimmed().isEmpty()) << Where(file, line) << ": empty text";
        }
    }
}

TEST(LanguageCatalogue, TheReaderTakesEveryTextOfEveryFile) {
    for (const ShippedFile& file : ShippedFiles()) {
        SCOPED_TRACE(file.name.toStdString());
        LanguageTexts texts;
        // The real reader loads each file, and for every valid key it must give exactly the text
        // this test split from the line. So the reader and this parse agree on keys, line ends and
        // "=".
        ASSERT_TRUE(texts.LoadLanguageFile(QDir(kLangDir).filePath(file.name)));
        texts.ReadLanguageStrings();
        for (const FileLine& line : file.lines) {
            if (line.hasEquals && LanguageTexts::KeyIndex(line.key) >= 0) {
                EXPECT_EQ(texts.Text(line.key).toStdString(), line.text.toStdString())
                    << Where(file, line);
            }
        }
    }
}

}  // namespace
