#pragma once
// The history tests' fixture: the main window's fixture with the archive of the settings in
// the test's folder, and reading that archive back.

#include <QTableWidget>

#include <memory>
#include <vector>

#include "archive/Archive.h"
#include "support/MainWindowFixture.h"

class HistoryFixture : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        settings->SetHistoryLocation(ArchivePath());
    }

    QString ArchivePath() const { return Path(QStringLiteral("history.sqlite")); }
    ArchiveLocation Location() const {
        QString error;
        return *ParseArchiveLocation(ArchivePath(), &error);
    }
    std::unique_ptr<Archive> OpenArchive() const { return Archive::Open(Location()); }
    // Every entry of the archive, oldest first (none when there is no archive file).
    std::vector<ArchiveListing> Listed() const {
        if (!QFile::exists(ArchivePath()))
            return {};
        return OpenArchive()->List();
    }

    static QString Cell(const QTableWidget* grid, int row, int column) {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text() : QString();
    }
};
