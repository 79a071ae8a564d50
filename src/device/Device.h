#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// One name-list entry: the flat of one user code and its call button.
struct TNameListMapItem {
    QString FOwnerName;
    qint32 FAddress = 0;  // user code 1..32
    QString FRoomNo;
    qint32 FBtnIndex = -1;  // button number over all panels, -1 = no button
    qint32 FBtnPos = -1;    // device position code (module * 8 + slot), -1 = no button
};

// One access card.
struct TCardItem {
    QString FUserCode;
    QString FCardNo;
    QString FCardOwner;
};

using TNameList = std::vector<std::unique_ptr<TNameListMapItem>>;
// A card list is a plain value list: whoever holds it owns the cards.
using TCardList = std::vector<TCardItem>;

class TBaseDeviceItem {
public:
    virtual ~TBaseDeviceItem() = default;

    bool FDataChanged = false;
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

    // Back to the starting values; keeps FModel, FCardCount, FHaveAccess, the master cards
    // and FDataChanged.
    void Init();

    // Releases the current entries and takes over every entry of `list` in its order; `list`
    // is left empty.
    void SetNameList(TNameList& list);
    void ClearNameList();

    // The 34-byte call-button map: byte n (1..32) is 0x30 + position of the call button of user
    // code n, byte 33 the cancel button, byte 34 the manage button; 0xFF = none.
    QByteArray GetNameListMapStr() const;

    // The device file. Both throw DeviceFileError (DeviceFile.h). A missing file is ignored by
    // LoadFromFile. A load that fails changes nothing.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName);

    // The access card file (CardFile.h); uses none of the record's fields.
    static TCardList LoadCardList(const QString& fileName, QString& mCardAdd, QString& mCardDel);
    static void SaveCardList(const TCardList& cards, const QString& mCardAdd,
                             const QString& fileName, const QString& mCardDel);

    qint32 FMonTime = 30;
    qint32 FCamSwitchTime = 40;
    QString FProjectName;
    QString FDeviceName;
    qint32 FUnLockTime = 5;
    qint32 FWaitTime = 30;
    qint32 FTalkTime = 90;
    qint32 FMonSpeak = 1;
    qint32 FMonUnLock = 1;
    QString FSoftVersion;
    QString FModel;
    QString FSerial;
    QString FHDVersion;
    QString FDeviceFile;
    QString FNameListModel = QString::fromLatin1(kEmptyNameListModel);
    TNameList FNameList;
    qint32 FCancelBtnPos = -1;
    qint32 FGMBtnPos = -1;
    qint32 FUnLockRelay = 0;
    qint32 FCardCount = 0;
    bool FHaveAccess = false;
    QString FMCard_Del;
    QString FMCard_Add;
    long double FStandbyVoltage = -1.0L;
    long double FWorkVoltage = -1.0L;
    qint32 FRingNum = 1;
};
