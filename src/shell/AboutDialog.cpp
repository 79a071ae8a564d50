#include "shell/AboutDialog.h"

#include "lang/LanguageTexts.h"
#include "ui/StatusPictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 16;
constexpr int kPictureSize = 64;

QLabel* MakeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

AboutDialog::AboutDialog(QWidget* owner) : BaseBoxForm(owner) {
    setObjectName("AboutForm");
    m_cancelButton->setVisible(false);

    auto* picture = new QLabel(m_background);
    picture->setPixmap(DoorStationPicture(kPictureSize));
    picture->setFixedSize(kPictureSize, kPictureSize);
    m_nameLabel = MakeLabel(m_background, "Label_AboutName");
    QFont heading = m_nameLabel->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    m_nameLabel->setFont(heading);
    m_versionLabel = MakeLabel(m_background, "Label_AboutVersion");
    m_qtVersionLabel = MakeLabel(m_background, "Label_AboutQtVersion");
    m_licenceLabel = MakeLabel(m_background, "Label_AboutLicence");
    m_licenceLabel->setWordWrap(true);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    for (QLabel* label : {m_nameLabel, m_versionLabel, m_qtVersionLabel, m_licenceLabel})
        texts->addWidget(label);
    auto* top = new QHBoxLayout;
    top->setSpacing(kMargin);
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    auto* layout = new QVBoxLayout(m_background);
    layout->setContentsMargins(kMargin, kMargin, kMargin, 12);
    layout->setSpacing(14);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

QString AboutDialog::VersionText() {
    return Lang("Label_AboutVersion") + u' ' + QStringLiteral(KV450_VERSION);
}

QString AboutDialog::QtVersionText() {
    // The Qt the program runs on, which may be newer than the one it was built with.
    return Lang("Label_AboutQtVersion") + u' ' + QString::fromLatin1(qVersion());
}

void AboutDialog::ApplyLanguage() {
    BaseBoxForm::ApplyLanguage();
    setWindowTitle(Lang("Title_About"));
    m_nameLabel->setText(Lang("ApplicationTitle"));
    m_versionLabel->setText(VersionText());
    m_qtVersionLabel->setText(QtVersionText());
    m_licenceLabel->setText(Lang("APP_AboutLicence"));
    // As wide as set, as high as the wrapped licence text needs.
    QLayout* layout = m_background->layout();
    layout->activate();
    SetClientSize(kClientWidth, layout->totalHeightForWidth(kClientWidth));
}
