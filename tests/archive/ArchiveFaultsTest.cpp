// What only one kind of archive can meet: an SQLite file that is damaged (left untouched), the
// file's privacy and journal; a PostgreSQL server that cannot be reached. And the reading of
// locations and the entries built from an operation's outcome.

#include <sys/socket.h>
#include <sys/stat.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include "ArchiveBackends.h"
#include "archive/Archive.h"
#include "archive/ArchiveRecorder.h"
#include "ops/OpCancelled.h"
#include "ops/OpFailure.h"
#include "ops/OperationEntries.h"
#include "support/QStringPrint.h"

namespace {

int ModeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return int(info.st_mode & 0777);
}

OperationEntry SomeEntry() {
    OperationEntry entry = EntryFromOutcome(OperationKind::OnlineCheck, nullptr);
    entry.station.serial = QStringLiteral("1217000042");
    return entry;
}

class SqliteArchiveTest : public testing::Test {
protected:
    SqliteArchiveTest() { EnsureApplication(); }
    QString PathIn(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(SqliteArchiveTest, NewFileIsPrivateInAPrivateFolderAndJournalsAhead) {
    const QString path = PathIn(QStringLiteral("data/kv450config/archive.sqlite"));
    std::unique_ptr<Archive> archive = Archive::Open(ParsedLocation(path));
    ASSERT_EQ(archive->GetState(), Archive::State::Writable) << archive->Message().toStdString();
    archive->Record(SomeEntry());
    EXPECT_EQ(ModeOf(path), 0600);
    EXPECT_EQ(ModeOf(QFileInfo(path).absolutePath()), 0700);
    if (QFileInfo::exists(path + QStringLiteral("-wal"))) {
        EXPECT_EQ(ModeOf(path + QStringLiteral("-wal")), 0600);
    }
    RawConnection raw(ParsedLocation(path));
    QSqlQuery mode(raw.Db());
    ASSERT_TRUE(mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next());
    EXPECT_EQ(mode.value(0).toString(), QStringLiteral("wal"));
}

TEST_F(SqliteArchiveTest, DamagedFileIsLeftUntouchedAndNothingIsRecorded) {
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"no database at all", QByteArray(4096, 'x')},
        {"cut off within the header", QByteArray("SQLite format 3\0", 16) + QByteArray(40, '\0')},
        {"a text file", QByteArray("residents: Baker 0102\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = PathIn(QStringLiteral("damaged-%1.sqlite").arg(c.what));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        QStringList warnings;
        ArchiveRecorder recorder(ParsedLocation(path), [&](const QString& w) { warnings << w; });
        recorder.Record(SomeEntry());
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].contains(path)) << warnings[0].toStdString();
        const std::unique_ptr<Archive> archive = Archive::Open(ParsedLocation(path));
        EXPECT_EQ(archive->GetState(), Archive::State::Unavailable);
        EXPECT_THROW(archive->List(), Failure);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.bytes);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));
    }
}

TEST_F(SqliteArchiveTest, DatabaseOfSomethingElseIsNoArchive) {
    const QString path = PathIn(QStringLiteral("other.sqlite"));
    RawConnection(ParsedLocation(path)).Exec(QStringLiteral("CREATE TABLE songs (title TEXT)"));
    const std::unique_ptr<Archive> archive = Archive::Open(ParsedLocation(path));
    EXPECT_EQ(archive->GetState(), Archive::State::Unavailable);
    EXPECT_TRUE(archive->Message().contains(QStringLiteral("no station archive")))
        << archive->Message().toStdString();
}

// A port where something listens and never answers: the connection waits for the server's
// reply until its time-out.
class SilentListener {
public:
    SilentListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_fd, 4), 0);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(m_fd); }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

TEST(PostgresArchiveTest, ServerThatDoesNotAnswerIsAWarningNotAHang) {
    EnsureApplication();
    const SilentListener silent;
    const QString location =
        QStringLiteral("postgresql://nobody@127.0.0.1:%1/archive").arg(silent.Port());
    QStringList warnings;
    ArchiveRecorder recorder(ParsedLocation(location), [&](const QString& w) { warnings << w; });
    recorder.Record(SomeEntry());  // returns after the connection's 5 s time-out
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(location)) << warnings[0].toStdString();
}

TEST(PostgresArchiveTest, ServerThatIsNotThereIsUnavailable) {
    EnsureApplication();
    int port = 0;
    {
        const SilentListener closed;
        port = closed.Port();
    }
    const std::unique_ptr<Archive> archive = Archive::Open(
        ParsedLocation(QStringLiteral("postgresql://nobody@127.0.0.1:%1/archive").arg(port)));
    EXPECT_EQ(archive->GetState(), Archive::State::Unavailable);
    EXPECT_FALSE(archive->Message().isEmpty());
}

TEST(ArchiveLocationTest, ReadsFilesAndServerAddressesAndRefusesPasswords) {
    struct Case {
        const char* text;
        bool ok;
        ArchiveLocation::Kind kind;
        const char* user;
        const char* host;
        int port;
        const char* database;
    };
    using K = ArchiveLocation::Kind;
    const Case cases[] = {
        {"/home/ann/archive.sqlite", true, K::SqliteFile, "", "", 5432, ""},
        {"relative.sqlite", true, K::SqliteFile, "", "", 5432, ""},
        {"postgresql://ann@db.example:5433/stations", true, K::Postgres, "ann", "db.example", 5433,
         "stations"},
        {"postgresql://ann@db.example/stations", true, K::Postgres, "ann", "db.example", 5432,
         "stations"},
        {"postgresql://ann:secret@db.example:5433/stations", false, K::Postgres, "", "", 0, ""},
        {"postgresql://db.example:5433/stations", false, K::Postgres, "", "", 0, ""},
        {"postgresql://ann@db.example:5433/", false, K::Postgres, "", "", 0, ""},
        {"postgresql://ann@:5433/stations", false, K::Postgres, "", "", 0, ""},
        {"postgresql://ann@db.example:99999/stations", false, K::Postgres, "", "", 0, ""},
        {"", false, K::SqliteFile, "", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const std::optional<ArchiveLocation> location =
            ParseArchiveLocation(QString::fromUtf8(c.text), &error);
        ASSERT_EQ(location.has_value(), c.ok) << error.toStdString();
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(location->kind, c.kind);
        if (c.kind == K::SqliteFile) {
            EXPECT_EQ(location->filePath, QString::fromUtf8(c.text));
            continue;
        }
        EXPECT_EQ(location->user, QString::fromUtf8(c.user));
        EXPECT_EQ(location->host, QString::fromUtf8(c.host));
        EXPECT_EQ(location->port, c.port);
        EXPECT_EQ(location->database, QString::fromUtf8(c.database));
        EXPECT_EQ(ParseArchiveLocation(location->Text(), &error)->Text(), location->Text());
    }
    EXPECT_TRUE(DefaultArchivePath().endsWith(QStringLiteral("/kv450config/archive.sqlite")));
}

TEST(OperationEntriesTest, OutcomeBecomesResultSummaryAndPartWayReport) {
    struct Case {
        const char* what;
        std::exception_ptr error;
        bool somethingDone;
        OperationResult result;
        bool partWay;
    };
    const Case cases[] = {
        {"success", nullptr, false, OperationResult::Succeeded, false},
        {"failure", std::make_exception_ptr(OpFailure("APP_DownloadFail", " Code:30")), false,
         OperationResult::Failed, false},
        {"failure after parts were written",
         std::make_exception_ptr(OpFailure("APP_DownloadFail", " Written: parameters.")), true,
         OperationResult::PartlyDone, true},
        {"cancel", std::make_exception_ptr(OpCancelled("APP_MonitorCheckCancelled", 3, 8)), false,
         OperationResult::PartlyDone, true},
        {"other exception", std::make_exception_ptr(std::runtime_error("boom")), false,
         OperationResult::Failed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OperationEntry entry = EntryFromOutcome(
            OperationKind::Download, c.error, QStringLiteral("all written"), c.somethingDone);
        EXPECT_EQ(entry.result, c.result);
        EXPECT_FALSE(entry.summary.isEmpty());
        EXPECT_EQ(!entry.partWayReport.isEmpty(), c.partWay) << entry.partWayReport.toStdString();
        EXPECT_TRUE(entry.timeUtc.isValid());
        EXPECT_EQ(entry.programVersion, QStringLiteral(KV450_VERSION));
    }
}

TEST(OperationEntriesTest, WordsReadBackAsTheirValues) {
    for (int i = 0; i <= int(OperationKind::Drift); ++i) {
        const auto kind = OperationKind(i);
        EXPECT_EQ(ParseOperationWord(OperationWord(kind)), kind);
    }
    for (const auto result :
         {OperationResult::Succeeded, OperationResult::Failed, OperationResult::PartlyDone})
        EXPECT_EQ(ParseResultWord(ResultWord(result)), result);
    EXPECT_FALSE(ParseOperationWord(QStringLiteral("teleport")));
}

}  // namespace
