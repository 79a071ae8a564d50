#pragma once
// Where the station history is kept: an SQLite file (the default, private to the user) or a
// PostgreSQL database a team shares. A location is written as a file path or as
// postgresql://USER@HOST:PORT/DATABASE. The password of a PostgreSQL location never goes into
// the location, Config.xml or a command line: the driver reads it from its standard sources
// (PGPASSWORD, ~/.pgpass).

#include <QString>

#include <optional>

struct ArchiveLocation {
    enum class Kind { SqliteFile, Postgres };
    Kind kind = Kind::SqliteFile;
    QString filePath;  // SqliteFile
    QString user;      // Postgres
    QString host;
    int port = 5432;
    QString database;

    // The location as the user writes it (the file path, or the postgresql:// address).
    QString Text() const;
};

// Reads a location: "postgresql://USER@HOST:PORT/DATABASE" (the port may be left out: 5432), or
// anything else as a file path. Nothing, with the reason in *error, for a postgresql:// address
// that lacks a part, carries a password, or has a port that is no number from 1 to 65535.
std::optional<ArchiveLocation> ParseArchiveLocation(const QString& text, QString* error);

// The default archive: archive.sqlite in the program's data folder
// (~/.local/share/kv450config/archive.sqlite), the same for the window and kv450ctl.
QString DefaultArchivePath();
