#include "CommSettingForm.h"

#include "ComPortMap.h"
#include "EnabledWithReason.h"
#include "LanguageTexts.h"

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

TCommSettingForm::TCommSettingForm(QWidget* owner, int comPort, int baudRate,
                                   const QString& devicePath, PortMapper mapper)
    : TBaseBoxForm(owner),
      m_mapper(std::move(mapper)),
      m_comPort(comPort),
      m_baudRate(baudRate),
      m_devicePath(devicePath) {
    setObjectName("CommSettingForm");
    SetClientSize(kClientWidth, kClientHeight);

    Label_ComPort = new QLabel(BKPanel);
    Label_ComPort->setObjectName("Label_ComPort");
    Label_ComPort->setGeometry(16, 18, 84, 22);

    Edit_ComPort = new QComboBox(BKPanel);
    Edit_ComPort->setObjectName("Edit_ComPort");
    Edit_ComPort->setGeometry(104, 16, 96, 24);
    Edit_ComPort->setItemDelegate(new PortItemDelegate(Edit_ComPort));
    for (int port = 1; port <= kPortCount; ++port) {
        const QString device = m_mapper ? m_mapper(port) : QString();
        const bool exists = !device.isEmpty() && SerialDeviceExists(device);
        Edit_ComPort->addItem(QStringLiteral("COM%1").arg(port), port);
        Edit_ComPort->setItemData(port - 1, device, kDeviceRole);
        Edit_ComPort->setItemData(port - 1, exists, kExistsRole);
        Edit_ComPort->setItemData(port - 1, device, Qt::ToolTipRole);
        Edit_ComPort->setItemIcon(port - 1, DotPicture(exists));
    }
    Edit_ComPort->view()->setMinimumWidth(230);

    Label_ComDevice = new QLabel(BKPanel);
    Label_ComDevice->setObjectName("Label_ComDevice");
    Label_ComDevice->setGeometry(208, 16, 104, 24);

    Label_BaudRate = new QLabel(BKPanel);
    Label_BaudRate->setObjectName("Label_BaudRate");
    Label_BaudRate->setGeometry(16, 48, 84, 22);
    Label_BaudRate->setVisible(false);
    Edit_BaudRate = new QSpinBox(BKPanel);
    Edit_BaudRate->setObjectName("Edit_BaudRate");
    Edit_BaudRate->setRange(0, 1000000);
    Edit_BaudRate->setGeometry(104, 48, 96, 24);
    Edit_BaudRate->setVisible(false);

    Label_DevicePath = new QLabel(BKPanel);
    Label_DevicePath->setObjectName("Label_DevicePath");
    Label_DevicePath->setGeometry(16, 58, 84, 22);
    Edit_DevicePath = new QComboBox(BKPanel);
    Edit_DevicePath->setObjectName("Edit_DevicePath");
    Edit_DevicePath->setEditable(true);
    Edit_DevicePath->setInsertPolicy(QComboBox::NoInsert);
    Edit_DevicePath->setGeometry(104, 56, 208, 24);
    Edit_DevicePath->addItem(QString());
    Edit_DevicePath->addItems(SerialDeviceCandidates());

    connect(Edit_ComPort, &QComboBox::currentIndexChanged, this, [this] { ShowMapping(); });
    // Choosing a COM entry means that port: an explicit path would silently win over it.
    connect(Edit_ComPort, &QComboBox::activated, this,
            [this] { Edit_DevicePath->setCurrentText(QString()); });
    connect(Edit_DevicePath, &QComboBox::currentTextChanged, this, [this] { ShowMapping(); });
}

void TCommSettingForm::ApplyLanguage() {
    TBaseBoxForm::ApplyLanguage();
    Label_ComPort->setText(Lang("Label_ComPort"));
    Label_BaudRate->setText(Lang("Label_BaudRate"));
    Label_DevicePath->setText(Lang("APP_Device") + QLatin1Char(':'));
    setWindowTitle(Lang("Title_ComSetting"));
    PlaceFields();
}

void TCommSettingForm::PlaceFields() {
    // The captions' column is as wide as the longest caption; the fields follow it.
    int captions = 84;
    for (QLabel* label : {Label_ComPort, Label_BaudRate, Label_DevicePath})
        captions = std::max(captions, label->sizeHint().width());
    const int field = 16 + captions + 4;
    const int width = std::max(kClientWidth, field + 208 + 16);
    SetClientSize(width, kClientHeight);
    Label_ComPort->setGeometry(16, 18, captions, 22);
    Edit_ComPort->setGeometry(field, 16, 96, 24);
    Label_ComDevice->setGeometry(field + 104, 16, width - 16 - field - 104, 24);
    Label_BaudRate->setGeometry(16, 48, captions, 22);
    Edit_BaudRate->setGeometry(field, 48, 96, 24);
    Label_DevicePath->setGeometry(16, 58, captions, 22);
    Edit_DevicePath->setGeometry(field, 56, width - 16 - field, 24);
    PlaceButtonsRight(width - 16, kClientHeight - 16 - kBoxButtonHeight);
}

void TCommSettingForm::AfterCreate() {
    const bool valid = m_comPort >= 1 && m_comPort <= kPortCount;
    Edit_ComPort->setCurrentIndex(valid ? m_comPort - 1 : -1);
    Edit_BaudRate->setValue(m_baudRate);
    Edit_DevicePath->setCurrentText(m_devicePath);
    ShowMapping();
}

void TCommSettingForm::ShowMapping() {
    const int index = Edit_ComPort->currentIndex();
    // A port number must be chosen, so that port 0 is never stored.
    SetEnabledWithReason(Btn_OK, index >= 0, Lang("Label_ComPort"));
    const QString path = Edit_DevicePath->currentText().trimmed();
    Label_ComDevice->setTextFormat(Qt::PlainText);
    if (!path.isEmpty()) {
        // The explicit path is the one opened: say so beside the COM entry.
        Label_ComDevice->setText(QStringLiteral("\u2192 ") + QFileInfo(path).fileName());
        Label_ComDevice->setToolTip(path);
        Label_ComDevice->setStyleSheet(QStringLiteral("color: #1d4ed8; font-weight: bold;"));
        Edit_DevicePath->lineEdit()->setPlaceholderText(QString());
        return;
    }
    if (index < 0) {
        Label_ComDevice->clear();
        Label_ComDevice->setToolTip(QString());
        Edit_DevicePath->lineEdit()->setPlaceholderText(QString());
        return;
    }
    const QString device = Edit_ComPort->itemData(index, kDeviceRole).toString();
    const bool exists = Edit_ComPort->itemData(index, kExistsRole).toBool();
    Label_ComDevice->setText(QFileInfo(device).fileName());
    Label_ComDevice->setToolTip(device);
    Label_ComDevice->setStyleSheet(exists ? QStringLiteral("color: #006e00;")
                                          : QStringLiteral("color: #808080;"));
    Edit_DevicePath->lineEdit()->setPlaceholderText(device);
}

void TCommSettingForm::OnOk() {
    if (Edit_ComPort->currentIndex() < 0)
        return;
    m_comPort = Edit_ComPort->currentIndex() + 1;
    m_baudRate = Edit_BaudRate->value();
    m_devicePath = Edit_DevicePath->currentText().trimmed();
    accept();
}

QStringList TCommSettingForm::SerialDeviceCandidates() {
    QStringList result;
    for (const SerialDeviceEntry& entry : ListSerialDevices())
        result << entry.path;
    return result;
}
