#include "shell/ComSettingsDialog.h"

#include "lang/LanguageTexts.h"
#include "ops/PortChoices.h"
#include "ui/EnabledWithReason.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr int kPortCount = 12;
constexpr int kDeviceRole = Qt::UserRole + 1;
constexpr int kExistsRole = Qt::UserRole + 2;

// Draws the mapped device, grey, right of "COMn" in the drop-down list.
class PortItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QString device = index.data(kDeviceRole).toString();
        if (device.isEmpty())
            return;
        const bool exists = index.data(kExistsRole).toBool();
        painter->save();
        painter->setPen(option.state & QStyle::State_Selected
                            ? option.palette.highlightedText().color()
                            : (exists ? QColor(0, 110, 0) : QColor(128, 128, 128)));
        QRect r = option.rect.adjusted(0, 0, -6, 0);
        painter->drawText(r, Qt::AlignRight | Qt::AlignVCenter,
                          device + (exists ? QString() : QStringLiteral(" (-)")));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setWidth(size.width() +
                      option.fontMetrics.horizontalAdvance(index.data(kDeviceRole).toString()) +
                      40);
        return size;
    }
};

QPixmap DotPicture(bool present) {
    QPixmap pix(10, 10);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(present ? QColor(0, 110, 0) : QColor(150, 150, 150));
    p.setBrush(present ? QColor(40, 180, 60) : QColor(215, 215, 215));
    p.drawEllipse(QRectF(1, 1, 8, 8));
    return pix;
}

}  // namespace

ComSettingsDialog::ComSettingsDialog(QWidget* owner, int comPort, int baudRate,
                                   const QString& devicePath, PortMapper mapper)
    : BaseBoxForm(owner),
      m_mapper(std::move(mapper)),
      m_comPort(comPort),
      m_baudRate(baudRate),
      m_devicePath(devicePath) {
    setObjectName("CommSettingForm");
    SetClientSize(kClientWidth, kClientHeight);

    m_comPortLabel = new QLabel(m_background);
    m_comPortLabel->setObjectName("Label_ComPort");
    m_comPortLabel->setGeometry(16, 18, 84, 22);

    m_comPortEdit = new QComboBox(m_background);
    m_comPortEdit->setObjectName("Edit_ComPort");
    m_comPortEdit->setGeometry(104, 16, 96, 24);
    m_comPortEdit->setItemDelegate(new PortItemDelegate(m_comPortEdit));
    for (int port = 1; port <= kPortCount; ++port) {
        const QString device = m_mapper ? m_mapper(port) : QString();
        const bool exists = !device.isEmpty() && SerialDevicePresent(device);
        m_comPortEdit->addItem(QStringLiteral("COM%1").arg(port), port);
        m_comPortEdit->setItemData(port - 1, device, kDeviceRole);
        m_comPortEdit->setItemData(port - 1, exists, kExistsRole);
        m_comPortEdit->setItemData(port - 1, device, Qt::ToolTipRole);
        m_comPortEdit->setItemIcon(port - 1, DotPicture(exists));
    }
    m_comPortEdit->view()->setMinimumWidth(230);

    m_comDeviceLabel = new QLabel(m_background);
    m_comDeviceLabel->setObjectName("Label_ComDevice");
    m_comDeviceLabel->setGeometry(208, 16, 104, 24);

    m_baudRateLabel = new QLabel(m_background);
    m_baudRateLabel->setObjectName("Label_BaudRate");
    m_baudRateLabel->setGeometry(16, 48, 84, 22);
    m_baudRateLabel->setVisible(false);
    m_baudRateEdit = new QSpinBox(m_background);
    m_baudRateEdit->setObjectName("Edit_BaudRate");
    m_baudRateEdit->setRange(0, 1000000);
    m_baudRateEdit->setGeometry(104, 48, 96, 24);
    m_baudRateEdit->setVisible(false);

    m_devicePathLabel = new QLabel(m_background);
    m_devicePathLabel->setObjectName("Label_DevicePath");
    m_devicePathLabel->setGeometry(16, 58, 84, 22);
    m_devicePathEdit = new QComboBox(m_background);
    m_devicePathEdit->setObjectName("Edit_DevicePath");
    m_devicePathEdit->setEditable(true);
    m_devicePathEdit->setInsertPolicy(QComboBox::NoInsert);
    m_devicePathEdit->setGeometry(104, 56, 208, 24);
    m_devicePathEdit->addItem(QString());
    m_devicePathEdit->addItems(SerialDeviceChoices());

    connect(m_comPortEdit, &QComboBox::currentIndexChanged, this, [this] { ShowMapping(); });
    // Choosing a COM entry means that port: an explicit path would silently win over it.
    connect(m_comPortEdit, &QComboBox::activated, this,
            [this] { m_devicePathEdit->setCurrentText(QString()); });
    connect(m_devicePathEdit, &QComboBox::currentTextChanged, this, [this] { ShowMapping(); });
}

void ComSettingsDialog::ApplyLanguage() {
    BaseBoxForm::ApplyLanguage();
    m_comPortLabel->setText(Lang("Label_ComPort"));
    m_baudRateLabel->setText(Lang("Label_BaudRate"));
    m_devicePathLabel->setText(Lang("APP_Device") + QLatin1Char(':'));
    setWindowTitle(Lang("Title_ComSetting"));
    PlaceFields();
}

void ComSettingsDialog::PlaceFields() {
    // The captions' column is as wide as the longest caption; the fields follow it.
    int captions = 84;
    for (QLabel* label : {m_comPortLabel, m_baudRateLabel, m_devicePathLabel})
        captions = std::max(captions, label->sizeHint().width());
    const int field = 16 + captions + 4;
    const int width = std::max(kClientWidth, field + 208 + 16);
    SetClientSize(width, kClientHeight);
    m_comPortLabel->setGeometry(16, 18, captions, 22);
    m_comPortEdit->setGeometry(field, 16, 96, 24);
    m_comDeviceLabel->setGeometry(field + 104, 16, width - 16 - field - 104, 24);
    m_baudRateLabel->setGeometry(16, 48, captions, 22);
    m_baudRateEdit->setGeometry(field, 48, 96, 24);
    m_devicePathLabel->setGeometry(16, 58, captions, 22);
    m_devicePathEdit->setGeometry(field, 56, width - 16 - field, 24);
    PlaceButtonsRight(width - 16, kClientHeight - 16 - kBoxButtonHeight);
}

void ComSettingsDialog::AfterCreate() {
    const bool valid = m_comPort >= 1 && m_comPort <= kPortCount;
    m_comPortEdit->setCurrentIndex(valid ? m_comPort - 1 : -1);
    m_baudRateEdit->setValue(m_baudRate);
    m_devicePathEdit->setCurrentText(m_devicePath);
    ShowMapping();
}

void ComSettingsDialog::ShowMapping() {
    const int index = m_comPortEdit->currentIndex();
    // A port number must be chosen, so that port 0 is never stored.
    SetEnabledWithReason(m_okButton, index >= 0, Lang("Label_ComPort"));
    const QString path = m_devicePathEdit->currentText().trimmed();
    m_comDeviceLabel->setTextFormat(Qt::PlainText);
    if (!path.isEmpty()) {
        // The explicit path is the one opened: say so beside the COM entry.
        m_comDeviceLabel->setText(QStringLiteral("\u2192 ") + QFileInfo(path).fileName());
        m_comDeviceLabel->setToolTip(path);
        m_comDeviceLabel->setStyleSheet(QStringLiteral("color: #1d4ed8; font-weight: bold;"));
        m_devicePathEdit->lineEdit()->setPlaceholderText(QString());
        return;
    }
    if (index < 0) {
        m_comDeviceLabel->clear();
        m_comDeviceLabel->setToolTip(QString());
        m_devicePathEdit->lineEdit()->setPlaceholderText(QString());
        return;
    }
    const QString device = m_comPortEdit->itemData(index, kDeviceRole).toString();
    const bool exists = m_comPortEdit->itemData(index, kExistsRole).toBool();
    m_comDeviceLabel->setText(QFileInfo(device).fileName());
    m_comDeviceLabel->setToolTip(device);
    m_comDeviceLabel->setStyleSheet(exists ? QStringLiteral("color: #006e00;")
                                          : QStringLiteral("color: #808080;"));
    m_devicePathEdit->lineEdit()->setPlaceholderText(device);
}

void ComSettingsDialog::OnOk() {
    if (m_comPortEdit->currentIndex() < 0)
        return;
    m_comPort = m_comPortEdit->currentIndex() + 1;
    m_baudRate = m_baudRateEdit->value();
    m_devicePath = m_devicePathEdit->currentText().trimmed();
    accept();
}
