#include "shell/HistorySettingsDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

#include "lang/LanguageTexts.h"
#include "lang/Settings.h"
#include "ui/EnabledWithReason.h"

namespace {

constexpr int kMargin = 16;

}  // namespace

std::optional<ArchiveLocation> WindowArchiveLocation(const Settings& settings, QString* error) {
    QString text = settings.HistoryLocation();
    if (text.isEmpty())
        text = qEnvironmentVariable("KV450_ARCHIVE");
    if (text.isEmpty())
        text = DefaultArchivePath();
    return ParseArchiveLocation(text, error);
}

HistorySettingsDialog::HistorySettingsDialog(QWidget* owner, const QString& location, bool record)
    : BaseBoxForm(owner), m_location(location), m_record(record) {
    setObjectName("HistorySettingForm");
    SetClientSize(kClientWidth, kClientHeight);
    m_locationLabel = new QLabel(m_background);
    m_locationLabel->setObjectName("Label_HistoryLocation");
    m_locationEdit = new QLineEdit(m_background);
    m_locationEdit->setObjectName("Edit_HistoryLocation");
    m_locationEdit->setText(location);
    m_locationEdit->setPlaceholderText(DefaultArchivePath());
    m_hintLabel = new QLabel(m_background);
    m_hintLabel->setObjectName("Label_HistoryHint");
    m_hintLabel->setWordWrap(true);
    m_hintLabel->setTextFormat(Qt::PlainText);
    m_recordCheck = new QCheckBox(m_background);
    m_recordCheck->setObjectName("Check_HistoryRecord");
    m_recordCheck->setChecked(record);
    connect(m_locationEdit, &QLineEdit::textChanged, this, [this] { ShowLocationState(); });
}

void HistorySettingsDialog::ApplyLanguage() {
    BaseBoxForm::ApplyLanguage();
    setWindowTitle(Lang("Title_HistorySetting"));
    m_locationLabel->setText(Lang("Label_HistoryLocation"));
    m_recordCheck->setText(Lang("Label_HistoryRecord"));
    PlaceFields();
    ShowLocationState();
}

void HistorySettingsDialog::PlaceFields() {
    const int caption = m_locationLabel->sizeHint().width();
    const int field = kMargin + caption + 6;
    const int width = std::max(kClientWidth, m_recordCheck->sizeHint().width() + 2 * kMargin);
    // The hint (or the refusal) as high as its lines need at the longest text either shows.
    const int hintWidth = width - kMargin - field;
    int hintHeight = 0;
    QString refusal;
    ParseArchiveLocation(QStringLiteral("postgresql://user:password@server:5432/database"),
                         &refusal);
    for (const QString& text :
         {Lang("APP_HistoryLocationHint"), Lang("APP_HistoryLocationRefused") + u' ' + refusal}) {
        hintHeight = std::max(
            hintHeight, m_hintLabel->fontMetrics()
                            .boundingRect(QRect(0, 0, hintWidth, 1000), Qt::TextWordWrap, text)
                            .height());
    }
    hintHeight += 4;
    const int checkTop = 44 + hintHeight + 6;
    const int height = std::max(kClientHeight, checkTop + 22 + 12 + kBoxButtonHeight + kMargin);
    SetClientSize(width, height);
    m_locationLabel->setGeometry(kMargin, 18, caption, 22);
    m_locationEdit->setGeometry(field, 16, width - kMargin - field, 24);
    m_hintLabel->setGeometry(field, 44, hintWidth, hintHeight);
    m_recordCheck->setGeometry(kMargin, checkTop, width - 2 * kMargin, 22);
    PlaceButtonsRight(width - kMargin, height - kMargin - kBoxButtonHeight);
}

void HistorySettingsDialog::ShowLocationState() {
    const QString text = m_locationEdit->text().trimmed();
    QString why;
    const bool usable = text.isEmpty() || ParseArchiveLocation(text, &why).has_value();
    const QString reason = usable ? QString() : Lang("APP_HistoryLocationRefused") + u' ' + why;
    m_hintLabel->setText(usable ? Lang("APP_HistoryLocationHint") : reason);
    m_hintLabel->setStyleSheet(usable ? QString() : QStringLiteral("color: #b91c1c;"));
    SetEnabledWithReason(m_okButton, usable, reason);
}

void HistorySettingsDialog::OnOk() {
    const QString text = m_locationEdit->text().trimmed();
    QString why;
    if (!text.isEmpty() && !ParseArchiveLocation(text, &why))
        return;
    m_location = text;
    m_record = m_recordCheck->isChecked();
    accept();
}
