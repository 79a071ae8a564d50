/*
 * Implements DeviceRecord. It resets the record to its starting values, owns the name-list entries
 * through unique_ptr, builds the call-button map sent to the station, and hands device-file and
 * card-file work to the DeviceFile and CardFile functions.
 */
#include "device/DeviceRecord.h"

#include "device/CardFile.h"
#include "device/DeviceFile.h"
#include "device/ParamTable.h"
#include "station/UserCode.h"

DeviceRecord::DeviceRecord() {
    Init();
}

DeviceRecord::~DeviceRecord() {
    ClearNameList();
}

void DeviceRecord::ClearNameList() {
    // Entries are released from the last to the first.
    while (!m_nameList.empty())
        m_nameList.pop_back();
}

// Model, CardCount, HaveAccess, the master cards and DataChanged are not touched; NameListModel
// goes back to the all-zero model text.
void DeviceRecord::Init() {
    m_params = DefaultParams();
    SetProjectName({});
    SetDeviceName({});
    SetSoftVersion({});
    SetSerial({});
    SetUploadSerial({});
    SetHDVersion({});
    SetDeviceFile({});
    SetNameListModel(QString::fromLatin1(kEmptyNameListModel));
    ClearNameList();
    SetCancelBtnPos(-1);
    SetGMBtnPos(-1);
    SetStandbyVoltage(-1.0);
    SetWorkVoltage(-1.0);
}

// Without the self check, ClearNameList would destroy the very entries about to be taken over.
// Null pointers in `list` are dropped.
void DeviceRecord::SetNameList(NameEntryList& list) {
    if (&list == &m_nameList)
        return;
    ClearNameList();
    m_nameList.reserve(list.size());
    for (auto& item : list) {
        if (item)
            m_nameList.push_back(std::move(item));
    }
    list.clear();
}

// A null item is ignored, so the list never holds a null entry.
void DeviceRecord::AddNameListItem(std::unique_ptr<NameEntry> item) {
    if (item)
        m_nameList.push_back(std::move(item));
}

// Example: an entry with Address 5, BtnIndex 0 and BtnPos 12 sets byte 5 (index 4) to 0x3C.
// kMaxMapPosition is 206, giving 0xFE at most, so a position of 207 would collide with 0xFF and is
// left as "none". Entries with BtnIndex below 0 are skipped, and when two entries share an address
// the later one wins.
QByteArray DeviceRecord::GetNameListMapStr() const {
    QByteArray map(kMapLength, char(0xFF));
    // A position that cannot be sent as one byte below 0xFF (negative, or too large) leaves
    // the byte at "none" rather than sending a wrapped-around position.
    const auto place = [&map](int byteNo, qint32 pos) {
        if (pos >= 0 && pos <= kMaxMapPosition)
            map[byteNo - 1] = char(0x30 + pos);
    };
    for (const auto& item : m_nameList) {
        if (item->BtnIndex() >= 0 && IsUserCode(item->Address()))
            place(item->Address(), item->BtnPos());
    }
    place(33, CancelBtnPos());
    place(34, GMBtnPos());
    return map;
}

void DeviceRecord::LoadFromFile(const QString& fileName) {
    LoadDeviceFile(*this, fileName);
}

void DeviceRecord::SaveToFile(const QString& fileName) {
    SaveDeviceFile(*this, fileName);
}

CardList DeviceRecord::LoadCardList(const QString& fileName, QString& mCardAdd,
                                      QString& mCardDel) {
    return LoadCardFile(fileName, mCardAdd, mCardDel);
}

void DeviceRecord::SaveCardList(const CardList& cards, const QString& mCardAdd,
                                 const QString& fileName, const QString& mCardDel) {
    SaveCardFile(fileName, cards, mCardAdd, mCardDel);
}

// The pointers stay valid only while the record keeps those entries; any SetNameList,
// ClearNameList or Init ends them.
std::vector<const NameEntry*> NameListItems(const DeviceRecord& device) {
    std::vector<const NameEntry*> items;
    items.reserve(device.NameList().size());
    for (const auto& item : device.NameList())
        items.push_back(item.get());
    return items;
}
