// The language file reader in every code page: the first input byte picks the language (and so
// the code page of a file without byte-order mark, from the file's suffix), the rest is the file.
// The file is read as the program reads it (LoadLanguageFile, ReadLanguageStrings); every text
// and display name is then at hand. The decoded text saved as UTF-8 with a byte-order mark must
// read to the same lines, and saving that again gives the same bytes
// (save(load(x)) == save(load(save(load(x))))): the input's own encoding is not kept, and a
// lone surrogate of a UTF-16 file does not survive the first save (it becomes U+FFFD), so the
// lines are compared only when the decoded text survives UTF-8.

#include "FuzzSupport.h"
#include "codepage/BusCodePage.h"
#include "lang/LangDefaults.h"
#include "lang/LanguageTexts.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

QByteArray SavedAsUtf8(const QString& text) {
    return kUtf8Bom + text.toUtf8();
}

// The names the program looks up: every text key and the language display names.
QStringList LookedUpNames() {
    QStringList names;
    for (const LangEntry& entry : LangDefaults())
        names << QString::fromUtf8(entry.key);
    for (int i = 0; i < kLanguageCount; ++i)
        names << QStringLiteral("Language%1").arg(i);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    EnsureCoreApplication(argc, argv);
    // The reader names every faulty line it meets; on random input that is every input.
    QLoggingCategory::setFilterRules(QStringLiteral("kv450.lang.warning=false"));
    ScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QStringList names = LookedUpNames();
    if (size < 1) {
        return 0;
    }
    const QString code = QString::fromLatin1(LanguageTableAt(data[0] % kLanguageCount).code);
    const QByteArray bytes = FuzzBytes(data + 1, size - 1);
    const QString path = QDir(ScratchFolder()).filePath(LanguageFileName(code));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(bytes) == bytes.size());
    }

    LanguageTexts texts;
    FUZZ_CHECK(texts.LoadLanguageFile(path));
    texts.ReadLanguageStrings();
    FUZZ_CHECK(texts.SetCurrentLanguage(code));
    for (std::size_t i = 0; i < LangDefaults().size(); ++i) {
        (void)FormatLangNumber(texts.Text(int(i)), 42);
    }
    for (int i = 0; i < kLanguageCount; ++i) {
        (void)texts.DisplayName(i);
    }

    const QByteArray page = BusCodePageForLanguage(code);
    const QString decoded = LanguageLines::DecodeText(bytes, page);
    const QByteArray saved = SavedAsUtf8(decoded);
    const QString reread = LanguageLines::DecodeText(saved, page);
    FUZZ_CHECK(SavedAsUtf8(reread) == saved);
    if (reread == decoded) {
        const LanguageLines& lines = texts.LoadedLines();
        const LanguageLines relines = LanguageLines::FromBytes(saved, page);
        FUZZ_CHECK(relines.Count() == lines.Count());
        for (const QString& name : names) {
            FUZZ_CHECK(relines.Find(name) == lines.Find(name));
        }
    }
    return 0;
}
