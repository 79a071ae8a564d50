/*
 * Holds the program's user-interface texts. They start as the English defaults from LangDefaults
 * and are replaced by a language file's lines only when those lines keep the same "%" directives.
 * Keys are looked up through two hash maps built on first use, one exact and one case-folded. The
 * folded map only decides which names the log reports as unknown. The usual order of calls is
 * SetCurrentLanguage, then LoadLanguageFile on that code's file, then ReadLanguageStrings;
 * LoadCurrentLanguage and SelectLanguage chain these steps. The Format functions put values into a
 * translated text by plain substitution, never by printf formatting.
 */
#include "lang/LanguageTexts.h"
#include "codepage/BusCodePage.h"
#include "lang/BoundedInput.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcLang, "kv450.lang")

// Larger files are no language files; refusing them keeps a stray file from
// exhausting memory.
constexpr qint64 kMaxLanguageFileSize = kMaxInputFileBytes;

// Maps each LangDefaults key to its position, which is also its index in m_texts. The map is built
// once, on the first call. If a key were repeated, insert would keep the later index.
const QHash<QString, int>& KeyIndexes() {
    static const QHash<QString, int> indexes = [] {
        QHash<QString, int> map;
        const auto defaults = LangDefaults();
        for (std::size_t i = 0; i < defaults.size(); ++i)
            map.insert(QString::fromUtf8(defaults[i].key), static_cast<int>(i));
        return map;
    }();
    return indexes;
}

// The same map with case-folded keys. It is used only by ReportLineProblems, so that a name
// written in another letter case is not logged as unknown.
const QHash<QString, int>& FoldedKeyIndexes() {
    static const QHash<QString, int> indexes = [] {
        QHash<QString, int> map;
        for (auto it = KeyIndexes().cbegin(); it != KeyIndexes().cend(); ++it)
            map.insert(it.key().toCaseFolded(), it.value());
        return map;
    }();
    return indexes;
}

// No bounds check is made here. Callers pass indexes that come from the key maps or from loops
// over LangDefaults.
QString DefaultText(int index) {
    return QString::fromUtf8(LangDefaults()[static_cast<std::size_t>(index)].text);
}

// A translation whose "%" directives differ from the English text's would be
// filled in wrongly, so it is not taken.
bool KeepsPlaceholders(int index, const QString& text) {
    // The two lists from TextPlaceholders must be equal as a whole; sharing some entries is not
    // enough.
    return TextPlaceholders(text) == TextPlaceholders(DefaultText(index));
}

// Accepts "Language0" through "Language10" for the eleven table entries, in any letter case.
// "Language11" is therefore reported as an unknown name.
bool IsLanguageName(const QString& name) {
    for (int i = 0; i < kLanguageCount; ++i) {
        if (name.compare(QStringLiteral("Language%1").arg(i), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Every line the reader could not take as it stands, with its file and line,
// each said once when the file is read. A faulty line never stops the others
// from being taken; its text falls back to English.
void ReportLineProblems(const QString& fileName, const LanguageLines& lines) {
    // Messages carry only the base name, e.g. "Language.DEU" rather than the full path.
    const QString file = QFileInfo(fileName).fileName();
    // Starts from the problems that LanguageLines found while parsing, then adds the problems
    // found by name.
    QList<LanguageLineProblem> problems = lines.Problems();
    for (const QString& name : lines.Names()) {
        const int index = FoldedKeyIndexes().value(name.toCaseFolded(), -1);
        if (index < 0) {
            if (!IsLanguageName(name))
                problems.append(
                    {lines.LineOf(name), QStringLiteral("unknown name \"%1\"; ignored").arg(name)});
        } else if (!KeepsPlaceholders(index, *lines.Find(name))) {
            // A known name whose text changes the directives is reported here, and
            // ReadLanguageStrings rejects it again.
            problems.append({lines.LineOf(name),
                             QStringLiteral("\"%1\" must keep the placeholders \"%2\" of the "
                                            "English text; the English text is used")
                                 .arg(name, TextPlaceholders(DefaultText(index)).join(u' '))});
        }
    }
    // Sorting by line merges the parser's problems with these ones so the log follows the file.
    // std::sort is not stable, so two problems on the same line can appear in either order.
    std::sort(problems.begin(), problems.end(),
              [](const auto& a, const auto& b) { return a.line < b.line; });
    for (const LanguageLineProblem& problem : problems)
        qCWarning(lcLang).noquote()
            << QStringLiteral("%1:%2: %3").arg(file).arg(problem.line).arg(problem.what);
}

}  // namespace

// m_code is taken from entry 0 so that it agrees with the default m_index of 0. m_texts gets one
// entry per LangDefaults entry, in the same order, so Text(index) and KeyIndex share one
// numbering.
LanguageTexts::LanguageTexts() : m_code(QString::fromLatin1(LanguageTableAt(0).code)) {
    m_texts.reserve(LangDefaults().size());
    for (const LangEntry& entry : LangDefaults())
        m_texts.push_back(QString::fromUtf8(entry.text));
    for (int i = 0; i < kLanguageCount; ++i)
        m_displayNames[static_cast<std::size_t>(i)] =
            QString::fromUtf8(LanguageTableAt(i).displayName);
}

// Matches the exact spelling only; unlike the problem report, no case folding is done here.
int LanguageTexts::KeyIndex(QStringView key) {
    return KeyIndexes().value(key.toString(), -1);
}

QString LanguageTexts::Text(int index) const {
    if (index < 0 || index >= static_cast<int>(m_texts.size()))
        return {};
    return m_texts[static_cast<std::size_t>(index)];
}

// An unknown key is logged on every call and the key itself is returned, so a missing text shows
// up on screen instead of being blank.
QString LanguageTexts::Text(QStringView key) const {
    const int index = KeyIndex(key);
    if (index < 0) {
        qCWarning(lcLang) << "no language text named" << key;
        return key.toString();
    }
    return m_texts[static_cast<std::size_t>(index)];
}

// Only the code and the index change here. The texts and the loaded lines stay as they are until a
// file is loaded and ReadLanguageStrings runs.
bool LanguageTexts::SetCurrentLanguage(const QString& code) {
    const int index = LanguageIndexOf(code);
    if (index < 0)
        return false;
    m_index = index;
    m_code = QString::fromLatin1(LanguageTableAt(index).code);
    return true;
}

QString LanguageTexts::DisplayName(int index) const {
    if (index < 0 || index >= kLanguageCount)
        return {};
    return m_displayNames[static_cast<std::size_t>(index)];
}

// Returns with nothing changed for an empty name (FindLanguageFile found no file), a missing file,
// or any read result other than Ok, which includes a file larger than kMaxLanguageFileSize.
bool LanguageTexts::LoadLanguageFile(const QString& fileName, const QByteArray& codePage) {
    if (fileName.isEmpty())
        return false;
    QByteArray bytes;
    if (!QFileInfo::exists(fileName) ||
        ReadFileUpTo(fileName, kMaxLanguageFileSize, &bytes, nullptr) != BoundedRead::Ok)
        return false;

    // With no code page given, the file's suffix names the language, e.g. "Language.DEU" gives the
    // suffix "DEU".
    const QByteArray page =
        codePage.isEmpty() ? BusCodePageForLanguage(QFileInfo(fileName).suffix()) : codePage;
    // The previous lines are replaced only at this point, after the read has succeeded.
    m_lines = LanguageLines::FromBytes(bytes, page);
    ReportLineProblems(fileName, m_lines);
    // Only the display names that have a Language line are overwritten. Every other name keeps its
    // previous value, which may have come from an earlier file.
    for (int i = 0; i < kLanguageCount; ++i) {
        if (auto name = m_lines.Find(QStringLiteral("Language%1").arg(i)))
            m_displayNames[static_cast<std::size_t>(i)] = *name;
    }
    return true;
}

// Every text is rewritten, so no text survives from an earlier language. A missing line, or one
// that breaks the placeholders, gets the English default.
void LanguageTexts::ReadLanguageStrings() {
    const auto defaults = LangDefaults();
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        auto text = m_lines.Find(QString::fromUtf8(defaults[i].key));
        const bool usable = text && KeepsPlaceholders(static_cast<int>(i), *text);
        m_texts[i] = usable ? *text : QString::fromUtf8(defaults[i].text);
    }
}

// A function-local static, so it is built on first use and C++ makes that initialization
// thread-safe.
LanguageTexts& CurrentLanguageTexts() {
    static LanguageTexts texts;
    return texts;
}

QString Lang(const char* key) {
    return CurrentLanguageTexts().Text(QString::fromUtf8(key));
}

// Never reads the current texts, so the result does not depend on the language in force.
QString EnglishLang(const char* key) {
    const int index = LanguageTexts::KeyIndex(QString::fromUtf8(key));
    return index < 0 ? QString::fromUtf8(key) : DefaultText(index);
}

// Only the first "%d" is replaced. Example: "Uploading name list %d" with 3 gives "Uploading name
// list 3".
QString FormatLangNumber(const QString& text, qint64 number) {
    const qsizetype at = text.indexOf(QLatin1String("%d"));
    if (at < 0)
        return text;
    QString result = text;
    result.replace(at, 2, QString::number(number));
    return result;
}

QString LangNumber(const char* key, qint64 number) {
    return FormatLangNumber(Lang(key), number);
}

// Each pass fills whichever "%d" comes first at that point. Example: "%d of %d cards were written"
// with {2, 5} becomes "2 of %d cards were written" and then "2 of 5 cards were written". A decimal
// number contains no "%", so a filled-in number is never matched again.
QString LangNumbers(const char* key, std::initializer_list<qint64> numbers) {
    QString text = Lang(key);
    for (const qint64 number : numbers)
        text = FormatLangNumber(text, number);
    return text;
}

QString FormatLangText(const QString& text, const QString& value) {
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at < 0)
        return text;
    QString result = text;
    result.replace(at, 2, value);
    return result;
}

// Searches the original text, starting after the previous "%s", rather than the growing result.
// Example: "%s and %s" with {"a%s", "b"} gives "a%s and b", and with {"x"} gives "x and %s".
QString FormatLangTexts(const QString& text, const QStringList& values) {
    QString result;
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        result += QStringView(text).mid(from, at - from);
        result += value;
        from = at + 2;
    }
    result += QStringView(text).mid(from);
    return result;
}

QString LanguageFileName(const QString& code) {
    return QStringLiteral("Language.") + code;
}

QString FindLanguageFile(const QString& code, const QStringList& folders) {
    if (code.isEmpty())
        return {};
    return FindProgramFile(LanguageFileName(code), folders);
}

// Needs both a valid code and an existing file; a known code without its language file still gives
// entry 0's code. The file is searched for with the abbreviation as given, and the name match
// ignores letter case anyway.
QString ChooseFirstLanguage(const QString& localeAbbreviation, const QStringList& folders) {
    const QString code = CanonicalLanguageCode(localeAbbreviation);
    if (!code.isEmpty() && !FindLanguageFile(localeAbbreviation, folders).isEmpty())
        return code;
    return QString::fromLatin1(LanguageTableAt(0).code);
}

// ReadLanguageStrings runs even when no file was read. The texts then come from the lines still
// held from a previous file, or from the English defaults when there are none.
bool LoadCurrentLanguage(LanguageTexts& texts, const QStringList& folders,
                         const QByteArray& codePage) {
    const bool loaded =
        texts.LoadLanguageFile(FindLanguageFile(texts.CurrentCode(), folders), codePage);
    texts.ReadLanguageStrings();
    return loaded;
}

// The result ignores whether a file was loaded; true only means the code was valid.
bool SelectLanguage(LanguageTexts& texts, const QString& code, const QStringList& folders,
                    const QByteArray& codePage) {
    if (!texts.SetCurrentLanguage(code))
        return false;
    LoadCurrentLanguage(texts, folders, codePage);
    return true;
}
