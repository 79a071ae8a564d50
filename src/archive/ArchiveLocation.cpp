#include "archive/ArchiveLocation.h"

#include <QStandardPaths>
#include <QUrl>

namespace {

const QLatin1String kScheme("postgresql://");

}  // namespace

QString ArchiveLocation::Text() const {
    if (kind == Kind::SqliteFile)
        return filePath;
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

std::optional<ArchiveLocation> ParseArchiveLocation(const QString& text, QString* error) {
    ArchiveLocation location;
    // Text without the scheme is kept as the file path exactly as given, untrimmed; only an empty
    // or all-blank text is refused.
    if (!text.startsWith(kScheme, Qt::CaseInsensitive)) {
        if (text.trimmed().isEmpty()) {
            *error = QStringLiteral("the archive location is empty");
            return std::nullopt;
        }
        location.filePath = text;
        return location;
    }
    // In StrictMode QUrl marks malformed input invalid instead of repairing it.
    const QUrl url(text, QUrl::StrictMode);
    const QString expected = QStringLiteral(" (postgresql://USER@HOST:PORT/DATABASE)");
    if (!url.isValid()) {
        *error = QStringLiteral("\"%1\" is no PostgreSQL address%2").arg(text, expected);
        return std::nullopt;
    }
    if (!url.password().isEmpty()) {
        *error = QStringLiteral(
            "a PostgreSQL address carries no password: give it in PGPASSWORD or ~/.pgpass");
        return std::nullopt;
    }
    location.kind = ArchiveLocation::Kind::Postgres;
    location.user = url.userName();
    location.host = url.host();
    // url.port(5432) returns 5432 when the address gives no port.
    location.port = url.port(5432);
    // The path "/db" gives "db"; a path like "/a/b" leaves "a/b", which the next check refuses for
    // its slash.
    location.database = url.path().mid(1);
    if (location.user.isEmpty() || location.host.isEmpty() || location.database.isEmpty() ||
        location.database.contains(QLatin1Char('/')) || !url.query().isEmpty()) {
        *error = QStringLiteral("\"%1\" lacks a part%2").arg(text, expected);
        return std::nullopt;
    }
    if (location.port < 1 || location.port > 65535) {
        *error = QStringLiteral("\"%1\": the port is no number from 1 to 65535").arg(text);
        return std::nullopt;
    }
    return location;
}

QString DefaultArchivePath() {
    // Named here rather than through the application name, which differs between the
    // programs (kv450config, kv450ctl), so that both find the same archive.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kv450config/archive.sqlite");
}
