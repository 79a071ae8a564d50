#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include "station/StationParams.h"
#include <vector>

// Declares a field m_<Name> with the accessor <Name>() and the setter Set<Name>(value).
#define KV450_FIELD(Type, Name, Init)   \
public:                                 \
    const Type& Name() const {          \
        return m_##Name;                 \
    }                                   \
    void Set##Name(const Type& value) { \
        m_##Name = value;                \
    }                                   \
                                        \
private:                                \
    Type m_##Name = Init;

// One name-list entry: the flat of one user code and its call button.
class NameEntry {
    KV450_FIELD(QString, OwnerName, {})
    KV450_FIELD(qint32, Address, 0)  // user code 1..32
    KV450_FIELD(QString, RoomNo, {})
    KV450_FIELD(qint32, BtnIndex, -1)  // button number over all panels, -1 = no button
    KV450_FIELD(qint32, BtnPos, -1)    // position code (module * 8 + slot), -1 = no button
};

// One access card.
class CardItem {
public:
    CardItem() = default;
    CardItem(QString userCode, QString cardNo, QString cardOwner = {})
        : m_UserCode(std::move(userCode)),
          m_CardNo(std::move(cardNo)),
          m_CardOwner(std::move(cardOwner)) {}
    bool operator==(const CardItem&) const = default;

    KV450_FIELD(QString, UserCode, {})
    KV450_FIELD(QString, CardNo, {})  // 8 decimal digits
    KV450_FIELD(QString, CardOwner, {})
};

using NameEntryList = std::vector<std::unique_ptr<NameEntry>>;
// A card list is a plain value list: whoever holds it owns the cards.
using CardList = std::vector<CardItem>;

class BaseDeviceItem {
public:
    virtual ~BaseDeviceItem() = default;

    KV450_FIELD(bool, DataChanged, false)
};

class DeviceRecord : public BaseDeviceItem {
public:
    static constexpr int kMapLength = 34;
    static constexpr int kMaxMapPosition = 0xFE - 0x30;
    static constexpr const char* kEmptyNameListModel = "0000000000";

    DeviceRecord();
    ~DeviceRecord() override;
    DeviceRecord(const DeviceRecord&) = delete;
    DeviceRecord& operator=(const DeviceRecord&) = delete;

    // Back to the starting values (the parameters at their defaults, ParamTable.h); keeps Model,
    // CardCount, HaveAccess, the master cards and DataChanged.
    void Init();

    // The name list, owned by the record.
    const NameEntryList& NameList() const { return m_nameList; }
    // Releases the current entries and takes over every entry of `list` in its order (the same
    // objects); `list` is left empty.
    void SetNameList(NameEntryList& list);
    void SetNameList(NameEntryList&& list) { SetNameList(list); }
    void AddNameListItem(std::unique_ptr<NameEntry> item);
    void ClearNameList();

    // The 34-byte call-button map: byte n (1..32) is 0x30 + position of the call button of user
    // code n, byte 33 the cancel button, byte 34 the manage button; 0xFF = none.
    QByteArray GetNameListMapStr() const;

    // The device file. Both throw DeviceFileError (DeviceFile.h). A missing file is ignored by
    // LoadFromFile; a load that fails changes nothing.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName);

    // The access card file (CardFile.h); uses none of the record's fields.
    static CardList LoadCardList(const QString& fileName, QString& mCardAdd, QString& mCardDel);
    static void SaveCardList(const CardList& cards, const QString& mCardAdd,
                             const QString& fileName, const QString& mCardDel);

    // The nine station parameters (ParamTable.h says what each one is).
    const StationParams& Params() const { return m_params; }
    StationParams& Params() { return m_params; }
    void SetParams(const StationParams& params) { m_params = params; }

    KV450_FIELD(QString, ProjectName, {})
    KV450_FIELD(QString, DeviceName, {})
    KV450_FIELD(QString, SoftVersion, {})
    KV450_FIELD(QString, Model, {})
    KV450_FIELD(QString, Serial, {})
    // The serial number of the station the record's configuration was last uploaded from (the
    // device file's Serial attribute); empty when not known.
    KV450_FIELD(QString, UploadSerial, {})
    KV450_FIELD(QString, HDVersion, {})
    KV450_FIELD(QString, DeviceFile, {})
    KV450_FIELD(QString, NameListModel, QString::fromLatin1(kEmptyNameListModel))
    KV450_FIELD(qint32, CancelBtnPos, -1)
    KV450_FIELD(qint32, GMBtnPos, -1)
    KV450_FIELD(qint32, CardCount, 0)
    KV450_FIELD(bool, HaveAccess, false)
    KV450_FIELD(QString, MasterCardDelete, {})
    KV450_FIELD(QString, MasterCardAdd, {})
    KV450_FIELD(double, StandbyVoltage, -1.0)  // volts; not above 0 = not measured
    KV450_FIELD(double, WorkVoltage, -1.0)

private:
    StationParams m_params;
    NameEntryList m_nameList;
};

// The entries of the record's name list, in order (borrowed pointers).
std::vector<const NameEntry*> NameListItems(const DeviceRecord& device);

#undef KV450_FIELD
