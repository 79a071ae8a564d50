#pragma once
// The two kinds of archive the archive tests run on: an SQLite file in a temporary folder, and
// a database of its own on the test program's PostgreSQL server (PostgresServer.h). Each
// NewLocation is an empty archive nobody else uses.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "archive/ArchiveLocation.h"
#include "archive/ArchiveSchema.h"
#include "support/CoreApplication.h"
#include "support/PostgresServer.h"

enum class Backend { Sqlite, Postgres };

inline std::string BackendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

class ArchiveLocations {
public:
    explicit ArchiveLocations(Backend backend) : m_backend(backend) {}

    // A new, empty archive's location; a test failure (not a skip) when the server is missing.
    QString NewLocation() {
        EnsureApplication();
        if (m_backend == Backend::Sqlite)
            return m_dir.filePath(QStringLiteral("a%1/archive.sqlite").arg(++m_count));
        QString error;
        PostgresServer* server = SharedPostgresServer(&error);
        if (!server) {
            ADD_FAILURE() << error.toStdString();
            return {};
        }
        static std::atomic<int> databases{0};
        const QString name = QStringLiteral("archive_%1").arg(++databases);
        if (!server->CreateDatabase(name, &error)) {
            ADD_FAILURE() << error.toStdString();
            return {};
        }
        return server->Location(name);
    }

private:
    Backend m_backend;
    QTemporaryDir m_dir;
    int m_count = 0;
};

inline ArchiveLocation ParsedLocation(const QString& text) {
    QString error;
    const std::optional<ArchiveLocation> location = ParseArchiveLocation(text, &error);
    EXPECT_TRUE(location) << error.toStdString();
    return location.value_or(ArchiveLocation{});
}

// A plain connection to the archive's database, past the Archive class: for the tests that
// build an earlier layout or change what is stored behind its back.
class RawConnection {
public:
    explicit RawConnection(const ArchiveLocation& location)
        : m_name(QStringLiteral("raw-%1").arg(++Counter())) {
        QSqlDatabase db = AddArchiveConnection(location, m_name);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~RawConnection() {
        {
            QSqlDatabase db = Db();
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase Db() const { return QSqlDatabase::database(m_name, false); }
    // Runs `sql`, the values bound in order; a test failure when it is refused.
    void Exec(const QString& sql, const QVariantList& values = {}) const {
        QSqlQuery query(Db());
        query.prepare(sql);
        for (const QVariant& value : values)
            query.addBindValue(value);
        EXPECT_TRUE(query.exec()) << sql.toStdString() << ": "
                                  << query.lastError().text().toStdString();
    }

private:
    static std::atomic<int>& Counter() {
        static std::atomic<int> counter{0};
        return counter;
    }
    QString m_name;
};
