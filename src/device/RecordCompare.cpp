/*
 * Lists the differences between a station record and a workspace record, with helpers that turn
 * map bytes, name entries and parts into the key and value texts a user reads. CompareRecords
 * walks the parts in a fixed sequence: parameters sorted by device-file name, the project, device
 * and panel strings, map bytes 1 to kMapLength, then user codes 1 to kUserCodes. It appends only
 * unequal pairs, so the list keeps its part-then-key order. RecordPartWord and DifferencePlace
 * turn a finished difference back into words for output.
 */
#include "device/RecordCompare.h"

#include <algorithm>
#include <cstring>

#include "device/ButtonLayout.h"
#include "device/DeviceRecord.h"
#include "device/ParamTable.h"
#include "lang/LanguageTexts.h"
#include "station/UserCode.h"

namespace {

constexpr int kCancelByte = 33;  // map bytes 33 and 34: the two control buttons
constexpr int kManageByte = 34;

// A missing entry and an entry with neither room number nor name both give an empty text here, so
// this serves only for display and not for comparison.
QString EntryValue(const NameEntry* item) {
    return item ? NameEntryValue(item->RoomNo(), item->OwnerName()) : QString();
}

// Room number and name of an entry; both empty for none.
std::pair<QString, QString> EntryTexts(const NameEntry* item) {
    if (!item)
        return {};
    return {item->RoomNo(), item->OwnerName()};
}

// The parameters in ascending order of their device-file names.
std::vector<const ParamSpec*> ParamsByName() {
    std::vector<const ParamSpec*> params;
    for (const ParamSpec& param : ParamTable())
        params.push_back(&param);
    // strcmp orders the names byte by byte, so "CamSwitchTime" comes before "MonTime"; the table
    // itself keeps its page order, and only this copy of pointers is sorted.
    std::sort(params.begin(), params.end(), [](const ParamSpec* a, const ParamSpec* b) {
        return std::strcmp(a->name, b->name) < 0;
    });
    return params;
}

}  // namespace

QString MapByteKey(int byteNo) {
    if (byteNo == kCancelByte)
        return QString::fromLatin1(kCancelButtonKey);
    if (byteNo == kManageByte)
        return QString::fromLatin1(kManageButtonKey);
    // Map bytes 1 to 32 are the flats' call buttons, keyed by the user code with the same number.
    return FormatUserCode(byteNo);
}

QString MapByteValue(const QString& panelString, char byte) {
    // 0xFF marks a byte with no button; any other byte holds a position offset by 0x30, so byte
    // 0x35 gives position 5. A byte below 0x30 gives a negative position and also shows empty.
    const int position = static_cast<quint8>(byte) == 0xFF ? -1 : static_cast<quint8>(byte) - 0x30;
    if (position < 0)
        return {};
    const int button = SplitPanelString(panelString).PosToIndex(position);
    // PosToIndex gives the button number at that position under this panel string; below 1 means
    // no button of the panels sits there, so the position number is shown in the current language
    // instead.
    return button >= 1 ? QString::number(button) : LangNumber("APP_MapPosition", position);
}

int UserCodeOfKey(const QString& key) {
    // Longer keys such as "CancelBtnPos" are never parsed, and a two-character key ParseUserCode
    // rejects also gives 0.
    return key.size() == 2 ? ParseUserCode(key).value_or(0) : 0;
}

QString NameEntryValue(const QString& roomNo, const QString& name) {
    if (roomNo.isEmpty())
        return name;
    if (name.isEmpty())
        return roomNo;
    return roomNo + QLatin1Char(' ') + name;
}

EntriesByUserCode NameEntriesByUserCode(const DeviceRecord& device) {
    // Value-initialisation leaves every slot nullptr, including index 0 and codes with no entry.
    EntriesByUserCode byCode{};
    for (const auto& item : device.NameList()) {
        const int code = item->Address();
        if (IsUserCode(code))
            byCode[code] = item.get();
    }
    return byCode;
}

RecordDifferences CompareRecords(const DeviceRecord& station, const DeviceRecord& workspace) {
    RecordDifferences differences;
    const auto note = [&differences](RecordPart part, const QString& key, const QString& held,
                                     const QString& wanted) {
        // Equal texts add nothing, so a part that matches leaves no trace in the list.
        if (held != wanted)
            differences.push_back({part, key, held, wanted});
    };

    for (const ParamSpec* param : ParamsByName()) {
        note(RecordPart::Param, QString::fromLatin1(param->name),
             QString::number(param->ValueIn(station.Params())),
             QString::number(param->ValueIn(workspace.Params())));
    }
    note(RecordPart::Project, QStringLiteral("DevProjectName"), station.ProjectName(),
         workspace.ProjectName());
    note(RecordPart::Device, QStringLiteral("DeviceName"), station.DeviceName(),
         workspace.DeviceName());
    note(RecordPart::Panel, QStringLiteral("NameListModel"), station.NameListModel(),
         workspace.NameListModel());

    // The map byte by byte, as a download writes it; "01".."32" sort before the two names.
    const QByteArray heldMap = station.GetNameListMapStr();
    const QByteArray wantedMap = workspace.GetNameListMapStr();
    for (int byteNo = 1; byteNo <= DeviceRecord::kMapLength; ++byteNo) {
        const char held = heldMap.at(byteNo - 1);
        const char wanted = wantedMap.at(byteNo - 1);
        // Raw bytes are compared, and each side's value is decoded under its own panel string.
        // Equal bytes under different panel strings give no map difference; the panel difference
        // is listed on its own.
        if (held != wanted) {
            differences.push_back({RecordPart::Map, MapByteKey(byteNo),
                                   MapByteValue(station.NameListModel(), held),
                                   MapByteValue(workspace.NameListModel(), wanted)});
        }
    }

    // Entries compare as room number and name: the texts alone could look alike.
    const EntriesByUserCode held = NameEntriesByUserCode(station);
    const EntriesByUserCode wanted = NameEntriesByUserCode(workspace);
    for (int code = 1; code <= kUserCodes; ++code) {
        // Room number and name are compared as a pair: room "0102 Baker" with no name and room
        // "0102" with name "Baker" both read "0102 Baker", yet they count as different.
        if (EntryTexts(held[code]) != EntryTexts(wanted[code])) {
            differences.push_back({RecordPart::Name, FormatUserCode(code), EntryValue(held[code]),
                                   EntryValue(wanted[code])});
        }
    }
    return differences;
}

QString RecordPartWord(RecordPart part) {
    switch (part) {
        case RecordPart::Param:
            return QStringLiteral("param");
        case RecordPart::Project:
            return QStringLiteral("project");
        case RecordPart::Device:
            return QStringLiteral("device");
        case RecordPart::Panel:
            return QStringLiteral("panel");
        case RecordPart::Map:
            return QStringLiteral("map");
        case RecordPart::Name:
            // Name, and any value outside the enumeration, reach the return after the switch.
            break;
    }
    return QStringLiteral("name");
}

QString DifferencePlace(const RecordDifference& difference, LangSource texts) {
    switch (difference.part) {
        case RecordPart::Param: {
            const ParamSpec* param = FindParam(difference.key);
            // A key that is not a device-file name in the table is shown as it stands.
            return param ? texts(param->captionKey) : difference.key;
        }
        case RecordPart::Project:
            return texts("Label_PProjectName");
        case RecordPart::Device:
            return texts("Label_PBlockName");
        case RecordPart::Panel:
            return texts("Label_GBNameListConfigPanel");
        case RecordPart::Map:
            if (difference.key == QLatin1String(kCancelButtonKey))
                return texts("Label_PCancelBtn");
            if (difference.key == QLatin1String(kManageButtonKey))
                return texts("Label_PManageBtn");
            // The two digits of the flat's key fill the placeholder of the language text.
            return FormatLangText(texts("APP_PlaceFlatButton"), difference.key);
        case RecordPart::Name:
            break;
    }
    return FormatLangText(texts("APP_PlaceFlat"), difference.key);
}
