// The settings reader (Config.xml): any bytes as the settings file in a scratch program folder.
// A file that is ignored changes no setting. A file that reads is saved again; the saved file
// must read and save to the same bytes (save(load(x)) == save(load(save(load(x)))): the input
// may hold what the reader drops, such as other elements or an unknown language).

#include "FuzzSupport.h"
#include "lang/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void WriteConfig(const QByteArray& bytes) {
    QFile file(QDir(ScratchFolder()).filePath(QString::fromLatin1(Settings::kFileName)));
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    EnsureCoreApplication(argc, argv);
    ScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteConfig(FuzzBytes(data, size));
    Settings settings(ScratchFolder(), QString());
    const QByteArray defaults = settings.FileBytes();
    const Settings::ReadResult result = settings.ReadSettingsFile();
    FUZZ_CHECK(result != Settings::ReadResult::Missing);
    if (result == Settings::ReadResult::Ignored) {
        FUZZ_CHECK(settings.FileBytes() == defaults);
        return 0;
    }
    const QByteArray saved = settings.FileBytes();
    WriteConfig(saved);
    Settings again(ScratchFolder(), QString());
    QString problem;
    if (again.ReadSettingsFile(&problem) != Settings::ReadResult::Read) {
        std::fprintf(stderr, "a saved settings file does not read: %s\n",
                     problem.toLocal8Bit().constData());
        PrintBytes("saved", saved);
        std::abort();
    }
    if (again.FileBytes() != saved) {
        PrintBytes("saved", saved);
        PrintBytes("saved again", again.FileBytes());
        FUZZ_CHECK(again.FileBytes() == saved);
    }
    FUZZ_CHECK(IsValidLanguageCode(again.Language()));
    return 0;
}
