#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// Declares a field F<Name> with the accessor <Name>() and the setter Set<Name>(value).
#define KV450_FIELD(Type, Name, Init)   \
public:                                 \
    const Type& Name() const {          \
        return F##Name;                 \
    }                                   \
    void Set##Name(const Type& value) { \
        F##Name = value;                \
    }                                   \
                                        \
private:                                \
    Type F##Name = Init;

// One name-list entry: the flat of one user code and its call button.
class TNameListMapItem {
    KV450_FIELD(QString, OwnerName, {})
    KV450_FIELD(qint32, Address, 0)  // user code 1..32
    KV450_FIELD(QString, RoomNo, {})
    KV450_FIELD(qint32, BtnIndex, -1)  // button number over all panels, -1 = no button
    KV450_FIELD(qint32, BtnPos, -1)    // position code (module * 8 + slot), -1 = no button
};

// One access card.
class TCardItem {
public:
    TCardItem() = default;
    TCardItem(QString userCode, QString cardNo, QString cardOwner = {})
        : FUserCode(std::move(userCode)),
          FCardNo(std::move(cardNo)),
          FCardOwner(std::move(cardOwner)) {}
    bool operator==(const TCardItem&) const = default;

    KV450_FIELD(QString, UserCode, {})
    KV450_FIELD(QString, CardNo, {})  // 8 decimal digits
    KV450_FIELD(QString, CardOwner, {})
};

using TNameList = std::vector<std::unique_ptr<TNameListMapItem>>;
// A card list is a plain value list: whoever holds it owns the cards.
using TCardList = std::vector<TCardItem>;

class TBaseDeviceItem {
public:
    virtual ~TBaseDeviceItem() = default;

    KV450_FIELD(bool, DataChanged, false)
};

class TDevice_KV450 : public TBaseDeviceItem {
public:
    static constexpr int kMapLength = 34;
    static constexpr int kMaxMapPosition = 0xFE - 0x30;
    static constexpr const char* kEmptyNameListModel = "0000000000";

    TDevice_KV450();
    ~TDevice_KV450() override;
    TDevice_KV450(const TDevice_KV450&) = delete;
    TDevice_KV450& operator=(const TDevice_KV450&) = delete;

    // Back to the starting values (the parameters at their defaults, ParamTable.h); keeps Model,
    // CardCount, HaveAccess, the master cards and DataChanged.
    void Init();

    // The name list, owned by the record.
    const TNameList& NameList() const { return FNameList; }
    // Releases the current entries and takes over every entry of `list` in its order (the same
    // objects); `list` is left empty.
    void SetNameList(TNameList& list);
    void SetNameList(TNameList&& list) { SetNameList(list); }
    void AddNameListItem(std::unique_ptr<TNameListMapItem> item);
    void ClearNameList();

    // The 34-byte call-button map: byte n (1..32) is 0x30 + position of the call button of user
    // code n, byte 33 the cancel button, byte 34 the manage button; 0xFF = none.
    QByteArray GetNameListMapStr() const;

    // The device file. Both throw DeviceFileError (DeviceFile.h). A missing file is ignored by
    // LoadFromFile; a load that fails changes nothing.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName);

    // The access card file (CardFile.h); uses none of the record's fields.
    static TCardList LoadCardList(const QString& fileName, QString& mCardAdd, QString& mCardDel);
    static void SaveCardList(const TCardList& cards, const QString& mCardAdd,
                             const QString& fileName, const QString& mCardDel);

    KV450_FIELD(qint32, MonTime, 0)
    KV450_FIELD(qint32, CamSwitchTime, 0)
    KV450_FIELD(QString, ProjectName, {})
    KV450_FIELD(QString, DeviceName, {})
    KV450_FIELD(qint32, UnLockTime, 0)
    KV450_FIELD(qint32, WaitTime, 0)
    KV450_FIELD(qint32, TalkTime, 0)
    KV450_FIELD(qint32, MonSpeak, 0)
    KV450_FIELD(qint32, MonUnLock, 0)
    KV450_FIELD(QString, SoftVersion, {})
    KV450_FIELD(QString, Model, {})
    KV450_FIELD(QString, Serial, {})
    KV450_FIELD(QString, HDVersion, {})
    KV450_FIELD(QString, DeviceFile, {})
    KV450_FIELD(QString, NameListModel, QString::fromLatin1(kEmptyNameListModel))
    KV450_FIELD(qint32, CancelBtnPos, -1)
    KV450_FIELD(qint32, GMBtnPos, -1)
    KV450_FIELD(qint32, UnLockRelay, 0)
    KV450_FIELD(qint32, CardCount, 0)
    KV450_FIELD(bool, HaveAccess, false)
    KV450_FIELD(QString, MCard_Del, {})
    KV450_FIELD(QString, MCard_Add, {})
    KV450_FIELD(double, StandbyVoltage, -1.0)  // volts; not above 0 = not measured
    KV450_FIELD(double, WorkVoltage, -1.0)
    KV450_FIELD(qint32, RingNum, 0)

private:
    TNameList FNameList;
};

// The entries of the record's name list, in order (borrowed pointers).
std::vector<const TNameListMapItem*> NameListItems(const TDevice_KV450& device);

#undef KV450_FIELD
