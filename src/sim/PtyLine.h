#pragma once
// One pseudo-terminal standing for the bus adapter. The master side is the door station's
// end; the slave side is what the PC program opens. The slave is put in raw mode and one slave
// descriptor is held open, so that the master does not report a hang-up before the PC opens
// it and the raw settings stay. Destroying the object closes both: to the PC that looks like
// the adapter being pulled out.

#include <QString>

#include <memory>

class PtyLine {
public:
    // Creates a new pseudo-terminal; nullptr with a message on failure.
    static std::unique_ptr<PtyLine> Open(QString* error);
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    int MasterFd() const { return m_master; }
    QString SlavePath() const { return m_slavePath; }

private:
    PtyLine(int master, int slave, QString path);

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

// A symbolic link that always names the current pseudo-terminal, so the device path stays the
// same when the line is pulled and comes back. Removed while the line is down and on
// destruction (with its folder when the folder was made here).
class StableLink {
public:
    // `linkPath` empty: a link "ttyKV450" in a fresh private folder under the temp folder.
    static std::unique_ptr<StableLink> Create(const QString& linkPath, QString* error);
    ~StableLink();
    StableLink(const StableLink&) = delete;
    StableLink& operator=(const StableLink&) = delete;

    QString Path() const { return m_path; }
    bool PointTo(const QString& target, QString* error);
    void Remove();

private:
    StableLink(QString path, QString ownedDir);

    QString m_path;
    QString m_ownedDir;
};
