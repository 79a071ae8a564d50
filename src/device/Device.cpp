/*
 * Implements the device record. The constructor and Init reset the fields, and the name list owns
 * its entries through unique_ptr. GetNameListMapStr turns the entries and the two control
 * positions into the byte map. File loading and saving go to the device file and card file
 * functions.
 */
#include "Device.h"

#include "CardFile.h"
#include "DeviceFile.h"
#include "ParamTable.h"

TDevice_KV450::TDevice_KV450() {
    Init();
}

TDevice_KV450::~TDevice_KV450() {
    ClearNameList();
}

void TDevice_KV450::ClearNameList() {
    // Entries are released from the last to the first.
    while (!FNameList.empty())
        FNameList.pop_back();
}

void TDevice_KV450::Init() {
    SetDefaultParams(*this);
    FProjectName.clear();
    FDeviceName.clear();
    FSoftVersion.clear();
    FSerial.clear();
    FHDVersion.clear();
    FDeviceFile.clear();
    FNameListModel = QString::fromLatin1(kEmptyNameListModel);
    ClearNameList();
    FCancelBtnPos = -1;
    FGMBtnPos = -1;
    FStandbyVoltage = -1.0;
    FWorkVoltage = -1.0;
}

void TDevice_KV450::SetNameList(TNameList& list) {
    // Without this guard, ClearNameList would destroy the very entries that are about to be taken
    // over.
    if (&list == &FNameList)
        return;
    ClearNameList();
    FNameList.reserve(list.size());
    // Null entries are skipped, and clearing list afterwards drops the moved-from slots.
    for (auto& item : list) {
        if (item)
            FNameList.push_back(std::move(item));
    }
    list.clear();
}

void TDevice_KV450::AddNameListItem(std::unique_ptr<TNameListMapItem> item) {
    if (item)
        FNameList.push_back(std::move(item));
}

QByteArray TDevice_KV450::GetNameListMapStr() const {
    // Every byte starts at 0xFF. kMaxMapPosition keeps 0x30 + pos at 0xFE or below, so a position
    // never reads as "none"; position 13 becomes 0x3D.
    QByteArray map(kMapLength, char(0xFF));
    // A position that cannot be sent as one byte below 0xFF (negative, or too large) leaves
    // the byte at "none" rather than sending a wrapped-around position.
    const auto place = [&map](int byteNo, qint32 pos) {
        if (pos >= 0 && pos <= kMaxMapPosition)
            map[byteNo - 1] = char(0x30 + pos);
    };
    for (const auto& item : FNameList) {
        // Byte n is stored at index n - 1. A later entry with the same address overwrites an
        // earlier one.
        if (item->BtnIndex() >= 0 && item->Address() >= 1 && item->Address() <= 32)
            place(item->Address(), item->BtnPos());
    }
    place(33, FCancelBtnPos);
    place(34, FGMBtnPos);
    return map;
}

void TDevice_KV450::LoadFromFile(const QString& fileName) {
    LoadDeviceFile(*this, fileName);
}

void TDevice_KV450::SaveToFile(const QString& fileName) {
    SaveDeviceFile(*this, fileName);
}

TCardList TDevice_KV450::LoadCardList(const QString& fileName, QString& mCardAdd,
                                      QString& mCardDel) {
    return LoadCardFile(fileName, mCardAdd, mCardDel);
}

void TDevice_KV450::SaveCardList(const TCardList& cards, const QString& mCardAdd,
                                 const QString& fileName, const QString& mCardDel) {
    SaveCardFile(fileName, cards, mCardAdd, mCardDel);
}

// The pointers stay valid only while the device keeps those entries.
std::vector<const TNameListMapItem*> NameListItems(const TDevice_KV450& device) {
    std::vector<const TNameListMapItem*> items;
    items.reserve(device.NameList().size());
    for (const auto& item : device.NameList())
        items.push_back(item.get());
    return items;
}
