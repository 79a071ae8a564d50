/*
 * Finds the program's folder and looks up data files across a list of folders, matching names
 * without regard to letter case. SetProgramFolder's override is held behind a mutex so that
 * threads can share it. Without an override, the executable's own folder is used. FindProgramFile
 * tries the folders in order and returns the first match.
 */
#include "lang/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& FolderMutex() {
    static QMutex mutex;
    return mutex;
}

QString& FolderOverride() {
    static QString folder;
    return folder;
}

// Without a QCoreApplication, the Linux /proc/self/exe link is resolved instead.
QString ExecutableFolder() {
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath();
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return QFileInfo(exe.canonicalFilePath()).absolutePath();
}

}  // namespace

QString ProgramFolder() {
    {
        // The lock covers only the read of the override and is released before ExecutableFolder
        // runs.
        QMutexLocker lock(&FolderMutex());
        if (!FolderOverride().isEmpty())
            return FolderOverride();
    }
    return ExecutableFolder();
}

void SetProgramFolder(const QString& folder) {
    QMutexLocker lock(&FolderMutex());
    FolderOverride() = folder;
}

QStringList ProgramDataFolders() {
    const QString folder = ProgramFolder();
    // cleanPath removes the "..": /opt/app/bin gives /opt/app/share/kv450config.
    return {folder, QDir::cleanPath(folder + QStringLiteral("/../share/kv450config"))};
}

QString FindFileNoCase(const QString& folder, const QString& fileName) {
    // A name containing "/" could reach into another folder, so it is refused, as are empty
    // inputs.
    if (folder.isEmpty() || fileName.isEmpty() || fileName.contains(u'/'))
        return {};
    const QDir dir(folder);
    const QFileInfo exact(dir.filePath(fileName));
    if (exact.isFile())
        return exact.filePath();
    // The list is sorted by name, so when several entries differ only in letter case, the same one
    // is always returned.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (name.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return {};
}

QString FindProgramFile(const QString& fileName, const QStringList& folders) {
    for (const QString& folder : folders) {
        QString path = FindFileNoCase(folder, fileName);
        if (!path.isEmpty())
            return path;
    }
    return {};
}
