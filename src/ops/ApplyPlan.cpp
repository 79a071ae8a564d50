/*
 * Turns the differences between a station record and a workspace record into a plan, each
 * difference chosen Write, Take or Leave. Build derives a target record that starts as the
 * station's values and takes the workspace's only where a difference is chosen Write, then the
 * frames that bring the station there. Both constructors run Build once m_items is filled, and
 * target and frames depend on nothing else. Parts orders the frames for the ledger, Lines
 * describes the plan for a person, and TakeStationValues copies the Take choices into the
 * workspace.
 */
#include "ops/ApplyPlan.h"

#include <algorithm>

#include "device/ButtonLayout.h"
#include "device/DeviceRecord.h"
#include "device/ParamTable.h"
#include "ops/DownloadOps.h"
#include "ops/UploadOps.h"
#include "station/UserCode.h"

namespace {

constexpr int kCancelByte = 33;  // map bytes 33 and 34: the two control buttons
constexpr int kManageByte = 34;

// The map byte (1 to 34) a key of the map part stands for; 0 for none.
int MapByteOfKey(const QString& key) {
    // A user code's map byte is its own number, so code 12 is byte 12.
    if (key == QLatin1String(kCancelButtonKey))
        return kCancelByte;
    if (key == QLatin1String(kManageButtonKey))
        return kManageByte;
    return UserCodeOfKey(key);
}

// Part first, then key compared as text.
bool ComesBefore(const RecordDifference& a, const RecordDifference& b) {
    if (a.part != b.part)
        return a.part < b.part;
    return a.key < b.key;
}

QString Quoted(const QString& text) {
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// "MonTime 30 -> 45" for the plan's lines.
QString Change(const RecordDifference& d) {
    return QStringLiteral("%1 %2 -> %3")
        .arg(d.key, Quoted(d.stationValue), Quoted(d.workspaceValue));
}

// Keeps the differences of the given parts in their incoming order.
QStringList Changes(const RecordDifferences& differences, std::initializer_list<RecordPart> parts) {
    QStringList changes;
    for (const RecordDifference& d : differences) {
        if (std::find(parts.begin(), parts.end(), d.part) != parts.end())
            changes << Change(d);
    }
    return changes;
}

// The workspace's last entry of a user code, made when there is none.
NameEntry& EntryToTake(DeviceRecord& workspace, int code) {
    // The whole list is scanned so that, of several entries with one user code, the last wins; a
    // new entry is appended at the end.
    NameEntry* last = nullptr;
    for (const auto& item : workspace.NameList()) {
        if (item->Address() == code)
            last = item.get();
    }
    if (last)
        return *last;
    auto item = std::make_unique<NameEntry>();
    item->SetAddress(code);
    last = item.get();
    workspace.AddNameListItem(std::move(item));
    return *last;
}

void TakeValue(const DeviceRecord& station, DeviceRecord& workspace, const RecordDifference& d) {
    const EntriesByUserCode held = NameEntriesByUserCode(station);
    switch (d.part) {
        case RecordPart::Param:
            // An unknown parameter key takes nothing.
            if (const ParamSpec* param = FindParam(d.key))
                param->SetIn(workspace.Params(), param->ValueIn(station.Params()));
            return;
        case RecordPart::Project:
            workspace.SetProjectName(station.ProjectName());
            return;
        case RecordPart::Device:
            workspace.SetDeviceName(station.DeviceName());
            return;
        case RecordPart::Panel:
            workspace.SetNameListModel(station.NameListModel());
            return;
        case RecordPart::Map: {
            const int byteNo = MapByteOfKey(d.key);
            if (byteNo == kCancelByte) {
                workspace.SetCancelBtnPos(station.CancelBtnPos());
            } else if (byteNo == kManageByte) {
                workspace.SetGMBtnPos(station.GMBtnPos());
            } else if (byteNo >= 1) {
                // Only the last entry of the user code keeps a button: the map holds one.
                NameEntry& entry = EntryToTake(workspace, byteNo);
                // Example: two workspace entries for code 4; the earlier loses its button (-1,
                // -1), and the last gets the station's button, or none when the station has no
                // entry for 4.
                for (const auto& item : workspace.NameList()) {
                    if (item->Address() == byteNo && item.get() != &entry) {
                        item->SetBtnIndex(-1);
                        item->SetBtnPos(-1);
                    }
                }
                entry.SetBtnIndex(held[byteNo] ? held[byteNo]->BtnIndex() : -1);
                entry.SetBtnPos(held[byteNo] ? held[byteNo]->BtnPos() : -1);
            }
            return;
        }
        case RecordPart::Name: {
            // A key that is no user code is ignored; a code the station lacks empties room number
            // and name in the workspace.
            const int code = UserCodeOfKey(d.key);
            if (code < 1)
                return;
            NameEntry& entry = EntryToTake(workspace, code);
            entry.SetRoomNo(held[code] ? held[code]->RoomNo() : QString());
            entry.SetOwnerName(held[code] ? held[code]->OwnerName() : QString());
            return;
        }
    }
}

}  // namespace

ApplyPlan::ApplyPlan(const DeviceRecord& station, const DeviceRecord& workspace)
    : m_station(station), m_workspace(workspace) {
    // Every difference starts chosen Write, so this plan writes everything the workspace differs
    // in.
    for (RecordDifference& difference : CompareRecords(station, workspace))
        m_items.push_back({std::move(difference), ApplyChoice::Write});
    Build();
}

ApplyPlan::ApplyPlan(const DeviceRecord& station, const DeviceRecord& workspace,
                     std::vector<ApplyItem> items)
    : m_station(station), m_workspace(workspace), m_items(std::move(items)) {
    // Items are put in part-then-key order; the stable sort keeps items at one place in their
    // given order.
    std::stable_sort(m_items.begin(), m_items.end(), [](const ApplyItem& a, const ApplyItem& b) {
        return ComesBefore(a.difference, b.difference);
    });
    Build();
}

ApplyPlan::~ApplyPlan() = default;
ApplyPlan::ApplyPlan(ApplyPlan&&) noexcept = default;

void ApplyPlan::Build() {
    // An empty key matches any key of the part.
    const auto writes = [this](RecordPart part, const QString& key = {}) {
        return std::any_of(m_items.begin(), m_items.end(), [&](const ApplyItem& item) {
            return item.choice == ApplyChoice::Write && item.difference.part == part &&
                   (key.isEmpty() || item.difference.key == key);
        });
    };

    // The target: the station's record, with the workspace's values where chosen Write.
    m_target = std::make_unique<DeviceRecord>();
    DeviceRecord& target = *m_target;
    // Each parameter chosen Write replaces the station's value in a copy of the station's
    // parameters.
    StationParams params = m_station.Params();
    for (const ParamSpec& param : ParamTable()) {
        if (writes(RecordPart::Param, QString::fromLatin1(param.name)))
            param.SetIn(params, param.ValueIn(m_workspace.Params()));
    }
    target.SetParams(params);
    target.SetProjectName(writes(RecordPart::Project) ? m_workspace.ProjectName()
                                                      : m_station.ProjectName());
    target.SetDeviceName(writes(RecordPart::Device) ? m_workspace.DeviceName()
                                                    : m_station.DeviceName());
    target.SetNameListModel(writes(RecordPart::Panel) ? m_workspace.NameListModel()
                                                      : m_station.NameListModel());

    // Starts from the station's bytes and takes the workspace's byte at each map byte chosen
    // Write; other items give byteNo 0 and change nothing.
    QByteArray map = m_station.GetNameListMapStr();
    const QByteArray wantedMap = m_workspace.GetNameListMapStr();
    for (const ApplyItem& item : m_items) {
        const int byteNo =
            item.difference.part == RecordPart::Map ? MapByteOfKey(item.difference.key) : 0;
        if (item.choice == ApplyChoice::Write && byteNo >= 1)
            map[byteNo - 1] = wantedMap.at(byteNo - 1);
    }

    const EntriesByUserCode held = NameEntriesByUserCode(m_station);
    const EntriesByUserCode wanted = NameEntriesByUserCode(m_workspace);
    const PanelConfig panels = SplitPanelString(target.NameListModel());
    // Texts come from the workspace when the code's name is chosen Write, else from the station,
    // and the position comes from the merged map. A code with neither complete text nor a position
    // gets no entry, and no code gets more than one.
    for (int code = 1; code <= kUserCodes; ++code) {
        const NameEntry* text =
            writes(RecordPart::Name, FormatUserCode(code)) ? wanted[code] : held[code];
        const int position = MapBytePosition(map.at(code - 1));
        if ((!text || !IsCompleteEntry(*text)) && position < 0)
            continue;
        auto entry = std::make_unique<NameEntry>();
        entry->SetAddress(code);
        if (text) {
            entry->SetRoomNo(text->RoomNo());
            entry->SetOwnerName(text->OwnerName());
        }
        // The map carries the position; a position no button of the panels has still goes out
        // as it stands (GetNameListMapStr wants a button number for it).
        entry->SetBtnPos(position);
        // The index comes from the target's panel string; a position it does not know is clamped
        // to index 0.
        entry->SetBtnIndex(position < 0 ? -1 : std::max(panels.PosToIndex(position), 0));
        target.AddNameListItem(std::move(entry));
    }
    target.SetCancelBtnPos(MapBytePosition(map.at(kCancelByte - 1)));
    target.SetGMBtnPos(MapBytePosition(map.at(kManageByte - 1)));

    // The frames.
    m_frames = {};
    m_removed.clear();
    m_frames.params = writes(RecordPart::Param);
    m_frames.projectName = writes(RecordPart::Project);
    m_frames.deviceName = writes(RecordPart::Device);
    // The map frame also carries the panel string, so a Write on either part sends it.
    m_frames.buttonMap = writes(RecordPart::Panel) || writes(RecordPart::Map);
    const EntriesByUserCode targetEntries = NameEntriesByUserCode(target);
    const auto holdsText = [](const NameEntry* item) { return item && IsCompleteEntry(*item); };
    for (const ApplyItem& item : m_items) {
        if (item.choice != ApplyChoice::Write || item.difference.part != RecordPart::Name)
            continue;
        const int code = UserCodeOfKey(item.difference.key);
        if (code < 1)
            continue;
        m_frames.entries.push_back(code);
        // Removed: the target holds no complete text for the code while the station does.
        if (!holdsText(targetEntries[code]) && holdsText(held[code]))
            m_removed.push_back(code);
    }
    // One removal switches to clearing the list and resending every code the target holds text
    // for, chosen or not. Example: Write names for codes 3 and 7, code 7 emptied while the station
    // holds text there, target text at 1 and 3, giving clearNameList, entries {1, 3}, m_removed
    // {7}.
    if (!m_removed.empty()) {
        // The whole list the station is to hold, after the clearing.
        m_frames.clearNameList = true;
        m_frames.entries.clear();
        for (int code = 1; code <= kUserCodes; ++code) {
            if (holdsText(targetEntries[code]))
                m_frames.entries.push_back(code);
        }
    }
    std::sort(m_frames.entries.begin(), m_frames.entries.end());
    // The update follows any name frame, but not a tag or map change alone.
    m_frames.updateAll = m_frames.clearNameList || !m_frames.entries.empty();
}

RecordDifferences ApplyPlan::WithChoice(ApplyChoice choice) const {
    RecordDifferences differences;
    for (const ApplyItem& item : m_items) {
        if (item.choice == choice)
            differences.push_back(item.difference);
    }
    return differences;
}

QString ApplyPlan::FileSerial() const {
    return m_workspace.UploadSerial();
}

QString ApplyPlan::StationSerial() const {
    return m_station.Serial();
}

bool ApplyPlan::SerialDiffers() const {
    // A workspace without an upload serial never counts as differing.
    return !FileSerial().isEmpty() && FileSerial() != StationSerial();
}

std::vector<DownloadPart> ApplyPlan::Parts() const {
    // Same order WriteFrames sends in, the entries by ascending user code.
    std::vector<DownloadPart> parts;
    if (m_frames.params)
        parts.push_back({DownloadPart::kParameters});
    if (m_frames.projectName)
        parts.push_back({DownloadPart::kProjectName});
    if (m_frames.deviceName)
        parts.push_back({DownloadPart::kDeviceName});
    if (m_frames.buttonMap)
        parts.push_back({DownloadPart::kButtonMap});
    if (m_frames.clearNameList)
        parts.push_back({DownloadPart::kNameListClear});
    for (int code : m_frames.entries)
        parts.push_back({DownloadPart::kNameEntry, code});
    return parts;
}

QStringList ApplyPlan::Lines(LangSource texts) const {
    QStringList lines;
    const auto line = [&lines, texts](const char* key, const QStringList& values) {
        lines << FormatLangTexts(texts(key), values);
    };
    if (SerialDiffers())
        line("APP_PlanSerial", {FileSerial(), StationSerial()});
    const RecordDifferences written = WithChoice(ApplyChoice::Write);
    if (m_frames.params) {
        line("APP_PlanParams", {Changes(written, {RecordPart::Param}).join(QStringLiteral(", "))});
    }
    if (m_frames.projectName) {
        // Project and device changes are joined with nothing between.
        line("APP_PlanProjectName", {Changes(written, {RecordPart::Project}).join(QString())});
    }
    if (m_frames.deviceName) {
        line("APP_PlanDeviceName", {Changes(written, {RecordPart::Device}).join(QString())});
    }
    if (m_frames.buttonMap) {
        line("APP_PlanButtonMap",
             {Changes(written, {RecordPart::Panel, RecordPart::Map}).join(QStringLiteral(", "))});
    }
    if (m_frames.clearNameList) {
        QStringList removed;
        for (int code : m_removed)
            removed << FormatUserCode(code);
        // One removed code picks the singular text, more the plural; the next line lists every
        // entry resent after the clearing, or says there is none.
        line(removed.size() == 1 ? "APP_PlanClearOne" : "APP_PlanClearMany",
             {removed.join(QStringLiteral(", "))});
        std::vector<DownloadPart> entries;
        for (int code : m_frames.entries)
            entries.push_back({DownloadPart::kNameEntry, code});
        if (entries.empty())
            line("APP_PlanNoEntryAfterClear", {});
        else
            line("APP_PlanEveryEntry", {DownloadPartsText(entries, texts)});
    } else {
        for (const RecordDifference& d : written) {
            if (d.part == RecordPart::Name)
                line("APP_PlanNameEntry", {Change(d)});
        }
    }
    if (m_frames.updateAll)
        line("APP_PlanUpdateAll", {});
    for (const RecordDifference& d : WithChoice(ApplyChoice::Take)) {
        line("APP_PlanTake", {RecordPartWord(d.part), d.key, Quoted(d.stationValue)});
    }
    for (const RecordDifference& d : WithChoice(ApplyChoice::Leave)) {
        line("APP_PlanLeave",
             {RecordPartWord(d.part), d.key, Quoted(d.stationValue), Quoted(d.workspaceValue)});
    }
    return lines;
}

RecordDifferences TakeStationValues(const ApplyPlan& plan, DeviceRecord& workspace) {
    const RecordDifferences taken = plan.WithChoice(ApplyChoice::Take);
    for (const RecordDifference& d : taken)
        TakeValue(plan.Station(), workspace, d);
    // The workspace is marked changed only when a value was taken.
    if (!taken.empty())
        workspace.SetDataChanged(true);
    return taken;
}
