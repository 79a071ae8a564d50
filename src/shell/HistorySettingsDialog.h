#pragma once
// Settings > History: where the station history is kept (empty: the default file; a file
// path; postgresql://USER@HOST:PORT/DATABASE, never with a password) and whether the window
// records its operations. A location ArchiveLocation refuses keeps OK disabled, the reason
// shown under the field and in OK's tool tip.

#include "ui/BaseForms.h"

#include <QString>

#include <optional>

#include "archive/ArchiveLocation.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class Settings;

// The archive the window records into and shows: Config.xml's location, else $KV450_ARCHIVE,
// else the default file. Nothing, with the reason in *error, for a location that cannot be
// read.
std::optional<ArchiveLocation> WindowArchiveLocation(const Settings& settings, QString* error);

class HistorySettingsDialog : public BaseBoxForm {
    Q_OBJECT
public:
    HistorySettingsDialog(QWidget* owner, const QString& location, bool record);
    static constexpr int kClientWidth = 520;
    static constexpr int kClientHeight = 150;

    void ApplyLanguage() override;

    // The result after OK.
    QString Location() const { return m_location; }
    bool Record() const { return m_record; }

    QLabel* m_locationLabel = nullptr;
    QLineEdit* m_locationEdit = nullptr;
    QLabel* m_hintLabel = nullptr;
    QCheckBox* m_recordCheck = nullptr;

protected:
    void OnOk() override;

private:
    void PlaceFields();
    // The hint, or why the location typed cannot be used; OK follows.
    void ShowLocationState();

    QString m_location;
    bool m_record;
};
