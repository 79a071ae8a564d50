/*
 * Finds the PostgreSQL server programs, creates a cluster in a temporary folder and starts it on a
 * loopback port, running each tool through RunTool so that under root it runs as the user
 * postgres. Start must succeed first: it sets m_binDir, m_dir, m_asPostgresUser and m_port, which
 * CreateDatabase, Location and the destructor reuse. SharedPostgresServer makes one such server
 * per program at its first call and keeps the failure reason for later calls. The destructor stops
 * a running server before the temporary folder goes with m_dir.
 */
#include "support/PostgresServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>

namespace {

// Applied separately to waitForStarted and to waitForFinished, so one tool run can last up to
// twice this.
constexpr int kToolTimeoutMs = 120000;

// The folder of initdb and pg_ctl: on the PATH, else the newest /usr/lib/postgresql/N/bin.
QString FindServerBinDir() {
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    // canonicalFilePath resolves symlinks, so the folder returned is that of the real initdb
    // rather than of a link to it on the PATH.
    if (!onPath.isEmpty())
        return QFileInfo(QFileInfo(onPath).canonicalFilePath()).absolutePath();
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList names = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorted numerically, newest first: "16" comes before "9", where a text sort would put "9"
    // first; names that are not numbers give 0 and come last.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& name : names) {
        const QString bin = versions.filePath(name + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable())
            return bin;
    }
    return {};
}

// A port on 127.0.0.1 that nothing listens on just now.
int FreePort() {
    // Binding port 0 lets the kernel choose an unused port, which getsockname reads back; the
    // socket is then closed, so another process may take the port before the server binds it.
    // Returns 0 on any failure.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

}  // namespace

PostgresServer::PostgresServer() = default;

PostgresServer::~PostgresServer() {
    // Plain system() rather than QProcess: the shared server stops when the program ends,
    // after the application object is gone.
    if (m_running) {
        // The runuser prefix matches how Start ran the tools; -w waits until the server has
        // stopped, and the exit code is ignored.
        const QString command =
            QStringLiteral("%1'%2/pg_ctl' -D '%3' -m immediate -w stop >/dev/null 2>&1")
                .arg(m_asPostgresUser ? QStringLiteral("runuser -u postgres -- ") : QString(),
                     m_binDir, m_dir->filePath(QStringLiteral("data")));
        [[maybe_unused]] const int code = std::system(QFile::encodeName(command).constData());
    }
}

// Output is stdout and stderr merged; the result is the exit code on a normal exit, and -1 when
// the program fails to start or crashes.
int PostgresServer::RunTool(const QString& program, const QStringList& args,
                            QString* output) const {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString path = m_binDir + QLatin1Char('/') + program;
    // As root, the command becomes runuser -u postgres -- PATH ARGS, so the tool's own arguments
    // follow the path unchanged.
    if (m_asPostgresUser)
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                  QStringLiteral("--"), path} +
                          args);
    else
        process.start(path, args);
    if (!process.waitForStarted(kToolTimeoutMs)) {
        *output = QStringLiteral("%1 does not start: %2").arg(program, process.errorString());
        return -1;
    }
    process.waitForFinished(kToolTimeoutMs);
    *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool PostgresServer::Start(QString* error) {
    m_binDir = FindServerBinDir();
    if (m_binDir.isEmpty()) {
        *error = QStringLiteral(
            "the PostgreSQL server programs (initdb, pg_ctl) are not installed: "
            "scripts/setup.sh installs them (Debian package postgresql)");
        return false;
    }
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kv450-pg-XXXXXX"));
    if (!m_dir->isValid()) {
        *error = QStringLiteral("no temporary folder: %1").arg(m_dir->errorString());
        return false;
    }
    // An effective user id of 0 means root.
    m_asPostgresUser = geteuid() == 0;
    if (m_asPostgresUser) {
        const passwd* user = getpwnam("postgres");
        if (!user) {
            *error = QStringLiteral(
                "running as root, but there is no user \"postgres\" to run "
                "the server as (Debian package postgresql creates it)");
            return false;
        }
        // The folder goes to postgres because initdb, run as that user, must create the data
        // folder inside it.
        if (::chown(QFile::encodeName(m_dir->path()).constData(), user->pw_uid, user->pw_gid) !=
            0) {
            *error = QStringLiteral("cannot hand %1 to the user postgres").arg(m_dir->path());
            return false;
        }
    }
    const QString data = m_dir->filePath(QStringLiteral("data"));
    QString output;
    // The superuser is User() with trust authentication, UTF8 and the C locale; a non-zero exit or
    // -1 puts the tool's output into the reason.
    if (RunTool(QStringLiteral("initdb"),
                {QStringLiteral("-D"), data, QStringLiteral("-U"), User(), QStringLiteral("-A"),
                 QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                 QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
                &output) != 0) {
        *error = QStringLiteral("initdb failed: %1").arg(output);
        return false;
    }
    // Up to three tries, each with a fresh port, since the port FreePort found may be taken before
    // the server binds it. -o passes the options to the server: -k puts its socket in the
    // temporary folder, -F turns off fsync.
    for (int attempt = 0; attempt < 3 && !m_running; ++attempt) {
        m_port = FreePort();
        const QString options =
            QStringLiteral("-h 127.0.0.1 -p %1 -k %2 -F").arg(m_port).arg(m_dir->path());
        m_running = RunTool(QStringLiteral("pg_ctl"),
                            {QStringLiteral("-D"), data, QStringLiteral("-o"), options,
                             QStringLiteral("-l"), m_dir->filePath(QStringLiteral("server.log")),
                             QStringLiteral("-w"), QStringLiteral("start")},
                            &output) == 0;
    }
    if (!m_running) {
        // Both the last pg_ctl output and the server log go into the reason.
        QFile log(m_dir->filePath(QStringLiteral("server.log")));
        log.open(QIODevice::ReadOnly);
        *error = QStringLiteral("the PostgreSQL server does not start: %1 %2")
                     .arg(output, QString::fromLocal8Bit(log.readAll()));
    }
    return m_running;
}

bool PostgresServer::CreateDatabase(const QString& name, QString* error) {
    QString output;
    // Connects over TCP to the loopback port as User(); trust authentication means no password is
    // asked.
    if (RunTool(QStringLiteral("createdb"),
                {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                 QString::number(m_port), QStringLiteral("-U"), User(), name},
                &output) != 0) {
        *error = QStringLiteral("createdb %1 failed: %2").arg(name, output);
        return false;
    }
    return true;
}

QString PostgresServer::Location(const QString& database) const {
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(User()).arg(m_port).arg(database);
}

PostgresServer* SharedPostgresServer(QString* error) {
    static std::unique_ptr<PostgresServer> server;
    static QString why;
    static bool tried = false;
    // The start is tried once only: after a failure server stays null and why keeps the reason, so
    // every later call returns nullptr with the same message without retrying.
    if (!tried) {
        tried = true;
        server = std::make_unique<PostgresServer>();
        if (!server->Start(&why))
            server.reset();
    }
    if (!server)
        *error = why;
    return server.get();
}
