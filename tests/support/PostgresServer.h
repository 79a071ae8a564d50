#pragma once
// A PostgreSQL server of a test's own: initdb into a temporary folder, started on 127.0.0.1
// with a free port and its socket in that folder, stopped and removed when the object goes.
// initdb refuses to run as root, so as root the server runs as the user "postgres" (runuser);
// otherwise as the current user. Connections are trusted from 127.0.0.1: no password.
//
// When the server programs are missing (Debian: postgresql) or it does not start, Start says
// why; the tests that need it fail with that message, they never skip.

#include <QString>
#include <QTemporaryDir>

#include <memory>

class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Creates the cluster and starts it. False with the reason in *error.
    bool Start(QString* error);
    bool Running() const { return m_running; }

    // Creates an empty database `name`. False with the reason in *error.
    bool CreateDatabase(const QString& name, QString* error);

    // The location of a database of this server: postgresql://USER@127.0.0.1:PORT/NAME.
    QString Location(const QString& database) const;
    int Port() const { return m_port; }
    static QString User() { return QStringLiteral("kv450test"); }

private:
    // Runs a server program (as the server's user) and returns its exit code; its output goes
    // to *output.
    int RunTool(const QString& program, const QStringList& args, QString* output) const;

    QString m_binDir;
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_port = 0;
    bool m_running = false;
    bool m_asPostgresUser = false;
};

// One server for the whole test program, started at the first call (nullptr with the reason
// in *error when it cannot be); stopped when the program ends.
PostgresServer* SharedPostgresServer(QString* error);
