#include "DeviceFile.h"

#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>

#include "FileIo.h"
#include "Device.h"
#include "DeviceFileError.h"
#include "XmlTree.h"
#include "XmlWriter.h"

namespace {

const QString kDeviceType = QStringLiteral("KV450");

QString Num(qint32 value) { return QString::number(value); }

// Up to 15 significant digits with the system's decimal separator ("-1" for -1).
QString VoltageText(long double value) {
    QString text = QString::number(static_cast<double>(value), 'g', 15);
    const QString point = QLocale::system().decimalPoint();
    if (point != QStringLiteral(".")) text.replace(QLatin1Char('.'), point);
    return text;
}

// The stored fields, read from a file before anything of the record changes.
struct StoredFields {
    QString model, projectName, deviceName, nameListModel;
    qint32 monTime = 0, camSwitchTime = 0, unLockTime = 0, waitTime = 0, talkTime = 0;
    qint32 monSpeak = 0, monUnLock = 0, unLockRelay = 0, cancelBtnPos = 0, gmBtnPos = 0;
    qint32 ringNum = 0;
    TNameList nameList;
};

StoredFields ReadStoredFields(const XmlElement& root) {
    // Structure first: nothing is read from a file of the wrong shape.
    if (root.name != QLatin1String("Root") || !root.Child(QStringLiteral("FileInfo")))
        throw DeviceFileError::InvalidFile();
    const XmlElement* device = root.Child(QStringLiteral("Device"));
    if (!device) throw DeviceFileError::InvalidFile();
    const XmlElement* nameLists = device->Child(QStringLiteral("NameLists"));
    if (!nameLists || !device->HasAttribute(QStringLiteral("DeviceType")) ||
        device->Attribute(QStringLiteral("DeviceType")) != kDeviceType)
        throw DeviceFileError::InvalidFile();

    const auto text = [](const XmlElement& e, const char* name) {
        return e.Attribute(QString::fromLatin1(name));
    };
    const auto number = [](const XmlElement& e, const char* name) {
        const QString attr = QString::fromLatin1(name);
        return ParseDeviceFileInteger(e.Attribute(attr), attr);
    };

    StoredFields f;
    f.model = text(*device, "Model");
    f.projectName = text(*device, "DevProjectName");
    f.deviceName = text(*device, "DeviceName");
    f.monTime = number(*device, "MonTime");
    f.camSwitchTime = number(*device, "CamSwitchTime");
    f.unLockTime = number(*device, "UnLockTime");
    f.waitTime = number(*device, "WaitTime");
    f.talkTime = number(*device, "TalkTime");
    f.monSpeak = number(*device, "MonSpeak");
    f.monUnLock = number(*device, "MonUnLock");
    f.unLockRelay = number(*device, "UnLockRelay");
    f.nameListModel = text(*device, "NameListModel");
    f.cancelBtnPos = number(*device, "CancelBtnPos");
    f.gmBtnPos = number(*device, "GMBtnPos");
    f.ringNum = number(*device, "RingNum");

    // Every child element is an entry, whatever its name.
    f.nameList.reserve(nameLists->children.size());
    for (const auto& child : nameLists->children) {
        auto item = std::make_unique<TNameListMapItem>();
        item->FOwnerName = text(*child, "OwnerName");
        item->FBtnIndex = number(*child, "BtnIndex");
        item->FAddress = number(*child, "Address");
        item->FBtnPos = number(*child, "BtnPos");
        item->FRoomNo = text(*child, "RoomNo");
        f.nameList.push_back(std::move(item));
    }
    return f;
}

void TakeOver(TDevice_KV450& device, StoredFields& f) {
    device.FModel = f.model;
    device.FProjectName = f.projectName;
    device.FDeviceName = f.deviceName;
    device.FMonTime = f.monTime;
    device.FCamSwitchTime = f.camSwitchTime;
    device.FUnLockTime = f.unLockTime;
    device.FWaitTime = f.waitTime;
    device.FTalkTime = f.talkTime;
    device.FMonSpeak = f.monSpeak;
    device.FMonUnLock = f.monUnLock;
    device.FUnLockRelay = f.unLockRelay;
    device.FNameListModel = f.nameListModel;
    device.FCancelBtnPos = f.cancelBtnPos;
    device.FGMBtnPos = f.gmBtnPos;
    device.FRingNum = f.ringNum;
    device.SetNameList(f.nameList);
}

}  // namespace

DeviceFileInfo DeviceFileInfo::Now() {
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    DeviceFileInfo info;
    info.pcName = QSysInfo::machineHostName();
    info.exportTime = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                      locale.toString(now.time(), QLocale::LongFormat);
    return info;
}

QString DeviceFileText(const TDevice_KV450& d, const DeviceFileInfo& info) {
    XmlLineWriter w;
    w.Open(QStringLiteral("Root"));
    w.Empty(QStringLiteral("FileInfo"), {{QStringLiteral("PCName"), info.pcName},
                                         {QStringLiteral("ExportTime"), info.exportTime},
                                         {QStringLiteral("XMLFileVer"), info.version}});
    w.Open(QStringLiteral("Device"),
           {{QStringLiteral("DeviceType"), kDeviceType},
            {QStringLiteral("DevProjectName"), d.FProjectName},
            {QStringLiteral("DeviceName"), d.FDeviceName},
            {QStringLiteral("MonTime"), Num(d.FMonTime)},
            {QStringLiteral("CamSwitchTime"), Num(d.FCamSwitchTime)},
            {QStringLiteral("UnLockTime"), Num(d.FUnLockTime)},
            {QStringLiteral("WaitTime"), Num(d.FWaitTime)},
            {QStringLiteral("TalkTime"), Num(d.FTalkTime)},
            {QStringLiteral("MonSpeak"), Num(d.FMonSpeak)},
            {QStringLiteral("MonUnLock"), Num(d.FMonUnLock)},
            {QStringLiteral("UnLockRelay"), Num(d.FUnLockRelay)},
            {QStringLiteral("NameListModel"), d.FNameListModel},
            {QStringLiteral("CancelBtnPos"), Num(d.FCancelBtnPos)},
            {QStringLiteral("GMBtnPos"), Num(d.FGMBtnPos)},
            {QStringLiteral("WorkVoltage"), VoltageText(d.FWorkVoltage)},
            {QStringLiteral("StandbyVoltage"), VoltageText(d.FStandbyVoltage)},
            {QStringLiteral("RingNum"), Num(d.FRingNum)},
            {QStringLiteral("Model"), d.FModel}});
    if (w.OpenOrEmpty(QStringLiteral("NameLists"), {}, !d.FNameList.empty())) {
        for (const auto& item : d.FNameList) {
            w.Empty(QStringLiteral("NameList"), {{QStringLiteral("OwnerName"), item->FOwnerName},
                                                 {QStringLiteral("BtnIndex"), Num(item->FBtnIndex)},
                                                 {QStringLiteral("Address"), Num(item->FAddress)},
                                                 {QStringLiteral("BtnPos"), Num(item->FBtnPos)},
                                                 {QStringLiteral("RoomNo"), item->FRoomNo}});
        }
        w.Close();
    }
    w.Close();  // Device
    w.Close();  // Root
    return w.Text();
}

QByteArray DeviceFileBytes(const TDevice_KV450& device, const DeviceFileInfo& info) {
    return Utf16LeWithBom(DeviceFileText(device, info));
}

void SaveDeviceFile(TDevice_KV450& device, const QString& fileName, const DeviceFileInfo& info) {
    WriteFileAtomically(fileName, DeviceFileBytes(device, info));
    device.FDeviceFile = fileName;
}

void LoadDeviceFileBytes(TDevice_KV450& device, const QByteArray& bytes, const QString& fileName) {
    const auto root = ParseXmlDocument(bytes);
    StoredFields fields = ReadStoredFields(*root);
    TakeOver(device, fields);
    device.FDeviceFile = fileName;
}

void LoadDeviceFile(TDevice_KV450& device, const QString& fileName) {
    if (!QFileInfo::exists(fileName)) return;
    LoadDeviceFileBytes(device, ReadFileBytes(fileName), fileName);
}

qint32 ParseDeviceFileInteger(const QString& text, const QString& attributeName) {
    bool ok = false;
    const QString trimmed = text.trimmed();
    qint32 value = 0;
    // Plain decimal only: QString::toInt would also take "+", which is fine, but nothing else.
    static const auto isDecimal = [](const QString& s) {
        qsizetype i = (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) ? 1 : 0;
        if (i >= s.size()) return false;
        for (; i < s.size(); ++i) {
            if (s.at(i) < QLatin1Char('0') || s.at(i) > QLatin1Char('9')) return false;
        }
        return true;
    };
    if (isDecimal(trimmed)) value = trimmed.toInt(&ok, 10);
    if (!ok)
        throw DeviceFileError::InvalidFile(
            QStringLiteral("'%1' is not a valid integer value for %2").arg(text, attributeName));
    return value;
}
