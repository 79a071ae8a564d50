/*
 * Converts a DeviceRecord to and from its XML device file. Saving builds the Device element's
 * attributes with DeviceAttributes, writes them with a FileInfo element and one NameList element
 * per entry through XmlLineWriter, encodes the text as UTF-16 LE with a BOM and writes it
 * atomically before recording the file name. Loading goes from file to bytes to parsed tree to
 * ReadStoredFields, which checks the structure and parses every value into a StoredFields; only
 * then does TakeOver copy them into the record, so every throw from reading or parsing comes
 * before the record changes. Parameter attributes are read and written by name through the
 * parameter table, and two fixed name lists give their place in the file.
 */
#include "device/DeviceFile.h"

#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>

#include <span>

#include "device/DeviceFileError.h"
#include "device/DeviceRecord.h"
#include "device/FileIo.h"
#include "device/ParamTable.h"
#include "device/XmlTree.h"
#include "device/XmlWriter.h"

namespace {

// The DeviceType every written file carries; on load, a Device element with any other value is
// rejected as an invalid file.
const QString kDeviceType = QStringLiteral("KV450");

// Integers are written in plain decimal, the only form ParseDeviceFileInteger accepts on load.
QString Num(qint32 value) {
    return QString::number(value);
}

// Up to 15 significant digits with the system's decimal separator ("-1" for -1).
QString VoltageText(double value) {
    // For example, 12.5 under a locale with a comma separator becomes "12,5". These texts are
    // never parsed back, because the voltage attributes have readBack set to false.
    QString text = QString::number(value, 'g', 15);
    const QString point = QLocale::system().decimalPoint();
    if (point != QStringLiteral("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

// The parameter attributes of the Device element where the file carries them: eight after
// DeviceName, RingNum after the voltages. Each is read and written through the parameter table.
constexpr const char* kParamsAfterNames[] = {"MonTime",   "CamSwitchTime", "UnLockTime",
                                             "WaitTime",  "TalkTime",      "MonSpeak",
                                             "MonUnLock", "UnLockRelay"};
// Written after WorkVoltage and StandbyVoltage, which splits the parameters into two groups in the
// file.
constexpr const char* kParamsAfterVoltages[] = {"RingNum"};

// A name missing from the table cannot come from a file, since only the fixed lists above are
// looked up, so qFatal ends the program instead of throwing DeviceFileError.
const ParamSpec& Param(const char* name) {
    const ParamSpec* param = FindParam(name);
    if (!param)
        qFatal("the parameter table has no %s", name);
    return *param;
}

// Appends one attribute per name in list order, each taking that parameter's value from `params`
// in decimal.
void AppendParams(std::vector<DeviceAttribute>& attributes, const StationParams& params,
                  std::span<const char* const> names) {
    for (const char* name : names)
        attributes.push_back({QString::fromLatin1(name), Num(Param(name).ValueIn(params))});
}

// The stored fields, read from a file before anything of the record changes.
struct StoredFields {
    QString model, projectName, deviceName, nameListModel;
    QString uploadSerial;  // empty when the file names none
    StationParams params;
    qint32 cancelBtnPos = 0, gmBtnPos = 0;
    NameEntryList nameList;
};

// Checks the structure in full before reading any value: the root must be Root with a FileInfo
// child, it must have one Device element, and that element must have one NameLists element and the
// expected DeviceType. Every integer attribute must then parse, or the whole file is rejected.
StoredFields ReadStoredFields(const XmlElement& root) {
    // Structure first: nothing is read from a file of the wrong shape.
    if (root.name != QLatin1String("Root") || !root.Child(QStringLiteral("FileInfo")))
        throw DeviceFileError::InvalidFile();
    const XmlElement* device = root.OnlyChild(QStringLiteral("Device"));
    if (!device)
        throw DeviceFileError::InvalidFile();
    const XmlElement* nameLists = device->OnlyChild(QStringLiteral("NameLists"));
    // HasAttribute is tested first, so a Device element without DeviceType is rejected rather than
    // compared.
    if (!nameLists || !device->HasAttribute(QStringLiteral("DeviceType")) ||
        device->Attribute(QStringLiteral("DeviceType")) != kDeviceType)
        throw DeviceFileError::InvalidFile();

    const auto text = [](const XmlElement& e, const char* name) {
        return e.Attribute(QString::fromLatin1(name));
    };
    // Throws DeviceFileError naming the attribute for anything other than a 32-bit decimal
    // integer, so one bad value rejects the whole file.
    const auto number = [](const XmlElement& e, const char* name) {
        const QString attr = QString::fromLatin1(name);
        return ParseDeviceFileInteger(e.Attribute(attr), attr);
    };

    StoredFields f;
    f.model = text(*device, "Model");
    // Serial is optional; when it is absent, the empty value is what the record treats as "not
    // known".
    f.uploadSerial = text(*device, "Serial");
    f.projectName = text(*device, "DevProjectName");
    f.deviceName = text(*device, "DeviceName");
    const auto readParams = [&](std::span<const char* const> names) {
        for (const char* name : names)
            Param(name).SetIn(f.params, number(*device, name));
    };
    // Attributes are looked up by name, so this order does not affect parsing; it only decides
    // which bad attribute the error names first.
    readParams(kParamsAfterNames);
    f.nameListModel = text(*device, "NameListModel");
    f.cancelBtnPos = number(*device, "CancelBtnPos");
    f.gmBtnPos = number(*device, "GMBtnPos");
    // WorkVoltage and StandbyVoltage are not read; they are written only as the station's
    // readings.
    readParams(kParamsAfterVoltages);

    // Every child element is an entry, whatever its name.
    if (qsizetype(nameLists->children.size()) > kMaxDeviceFileNameEntries)
        throw DeviceFileError::InvalidFile(
            QStringLiteral("more than %1 name entries").arg(kMaxDeviceFileNameEntries));
    // The reserve comes after the count check, so a file listing too many entries is rejected
    // before anything is allocated for them.
    f.nameList.reserve(nameLists->children.size());
    for (const auto& child : nameLists->children) {
        // Each entry is a new NameEntry. Its integers must parse but are not range-checked here;
        // for example, Address 40 is kept, and GetNameListMapStr later skips any address
        // IsUserCode rejects.
        auto item = std::make_unique<NameEntry>();
        item->SetOwnerName(text(*child, "OwnerName"));
        item->SetBtnIndex(number(*child, "BtnIndex"));
        item->SetAddress(number(*child, "Address"));
        item->SetBtnPos(number(*child, "BtnPos"));
        item->SetRoomNo(text(*child, "RoomNo"));
        f.nameList.push_back(std::move(item));
    }
    return f;
}

// Uses setters only. SetNameList moves the entries out of f.nameList, leaving it empty. Fields the
// file does not carry (SoftVersion, Serial, HDVersion, the voltages, the card fields) keep their
// current values.
void TakeOver(DeviceRecord& device, StoredFields& f) {
    device.SetModel(f.model);
    device.SetUploadSerial(f.uploadSerial);
    device.SetProjectName(f.projectName);
    device.SetDeviceName(f.deviceName);
    device.SetParams(f.params);
    device.SetNameListModel(f.nameListModel);
    device.SetCancelBtnPos(f.cancelBtnPos);
    device.SetGMBtnPos(f.gmBtnPos);
    device.SetNameList(f.nameList);
}

}  // namespace

// Both parts use the system locale, so the text varies from one computer to another; version keeps
// its default.
DeviceFileInfo DeviceFileInfo::Now() {
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    DeviceFileInfo info;
    info.pcName = QSysInfo::machineHostName();
    info.exportTime = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                      locale.toString(now.time(), QLocale::LongFormat);
    return info;
}

// The three readBack=false attributes are included because the file carries them even though
// loading never takes them back. Serial is not in this list; DeviceFileText adds it.
std::vector<DeviceAttribute> DeviceAttributes(const DeviceRecord& d) {
    std::vector<DeviceAttribute> attributes = {{QStringLiteral("DeviceType"), kDeviceType, false},
                                               {QStringLiteral("DevProjectName"), d.ProjectName()},
                                               {QStringLiteral("DeviceName"), d.DeviceName()}};
    AppendParams(attributes, d.Params(), kParamsAfterNames);
    attributes.insert(attributes.end(),
                      {{QStringLiteral("NameListModel"), d.NameListModel()},
                       {QStringLiteral("CancelBtnPos"), Num(d.CancelBtnPos())},
                       {QStringLiteral("GMBtnPos"), Num(d.GMBtnPos())},
                       {QStringLiteral("WorkVoltage"), VoltageText(d.WorkVoltage()), false},
                       {QStringLiteral("StandbyVoltage"), VoltageText(d.StandbyVoltage()), false}});
    AppendParams(attributes, d.Params(), kParamsAfterVoltages);
    attributes.push_back({QStringLiteral("Model"), d.Model()});
    return attributes;
}

// Produces Root, then FileInfo, then Device with its attributes, then NameLists. Close calls match
// the opens in reverse order: NameLists (only when opened), then Device, then Root.
QString DeviceFileText(const DeviceRecord& d, const DeviceFileInfo& info) {
    XmlLineWriter w;
    w.Open(QStringLiteral("Root"));
    w.Empty(QStringLiteral("FileInfo"), {{QStringLiteral("PCName"), info.pcName},
                                         {QStringLiteral("ExportTime"), info.exportTime},
                                         {QStringLiteral("XMLFileVer"), info.version}});
    XmlLineWriter::Attributes device;
    // Every attribute is written; readBack only matters when a file is read.
    for (DeviceAttribute& attribute : DeviceAttributes(d))
        device.emplace_back(std::move(attribute.name), std::move(attribute.value));
    // The station the configuration was uploaded from, when known; readers that do not know
    // the attribute pass it over.
    if (!d.UploadSerial().isEmpty())
        device.emplace_back(QStringLiteral("Serial"), d.UploadSerial());
    w.Open(QStringLiteral("Device"), device);
    // OpenOrEmpty writes an empty NameLists element when the list is empty and reports whether it
    // opened one, so the loop and its Close run only for a non-empty list.
    if (w.OpenOrEmpty(QStringLiteral("NameLists"), {}, !d.NameList().empty())) {
        for (const auto& item : d.NameList()) {
            w.Empty(QStringLiteral("NameList"),
                    {{QStringLiteral("OwnerName"), item->OwnerName()},
                     {QStringLiteral("BtnIndex"), Num(item->BtnIndex())},
                     {QStringLiteral("Address"), Num(item->Address())},
                     {QStringLiteral("BtnPos"), Num(item->BtnPos())},
                     {QStringLiteral("RoomNo"), item->RoomNo()}});
        }
        w.Close();
    }
    w.Close();  // Device
    w.Close();  // Root
    return w.Text();
}

QByteArray DeviceFileBytes(const DeviceRecord& device, const DeviceFileInfo& info) {
    // The whole text is encoded at once; the file's bytes are UTF-16 LE with a BOM.
    return Utf16LeWithBom(DeviceFileText(device, info));
}

// The name is recorded only after the write succeeds, so a throw leaves DeviceFile unchanged.
void SaveDeviceFile(DeviceRecord& device, const QString& fileName, const DeviceFileInfo& info) {
    WriteFileAtomically(fileName, DeviceFileBytes(device, info));
    device.SetDeviceFile(fileName);
}

// Reading every field before TakeOver means a structure or value error throws while the record is
// still untouched.
void LoadDeviceFileTree(DeviceRecord& device, const XmlElement& root, const QString& fileName) {
    StoredFields fields = ReadStoredFields(root);
    TakeOver(device, fields);
    device.SetDeviceFile(fileName);
}

void LoadDeviceFileBytes(DeviceRecord& device, const QByteArray& bytes, const QString& fileName) {
    // A document that is not XML makes the parser throw before any field is read.
    LoadDeviceFileTree(device, *ParseXmlDocument(bytes), fileName);
}

// A missing file returns without a change to the record, including DeviceFile; a file that exists
// but cannot be read throws from ReadFileBytes.
void LoadDeviceFile(DeviceRecord& device, const QString& fileName) {
    if (!QFileInfo::exists(fileName))
        return;
    LoadDeviceFileBytes(device, ReadFileBytes(fileName), fileName);
}

// Examples: " 42 " gives 42 and "+7" gives 7, while "-", "0x10", "1e3" and "4.0" throw.
// "2147483648" passes the digit check but overflows toInt, which leaves ok false, so it throws
// too. The message quotes the untrimmed text.
qint32 ParseDeviceFileInteger(const QString& text, const QString& attributeName) {
    bool ok = false;
    const QString trimmed = text.trimmed();
    qint32 value = 0;
    // Plain decimal only: QString::toInt would also take "+", which is fine, but nothing else.
    static const auto isDecimal = [](const QString& s) {
        // Skips at most one leading sign. A lone sign leaves no digits and fails, and "--1" fails
        // at its second character.
        qsizetype i = (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) ? 1 : 0;
        if (i >= s.size())
            return false;
        for (; i < s.size(); ++i) {
            if (s.at(i) < QLatin1Char('0') || s.at(i) > QLatin1Char('9'))
                return false;
        }
        return true;
    };
    // toInt runs only on text that passed the digit check, so ok stays false, and the call throws,
    // for anything else.
    if (isDecimal(trimmed))
        value = trimmed.toInt(&ok, 10);
    if (!ok)
        throw DeviceFileError::InvalidFile(
            QStringLiteral("'%1' is not a valid integer value for %2").arg(text, attributeName));
    return value;
}
