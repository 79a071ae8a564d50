#pragma once
// The plan of an apply: the differences between the station's record and the workspace's
// (RecordCompare.h), a choice for each, and from them, before anything is written, the frames
// that go out. The window offers the three choices per difference; kv450ctl writes all.
//
// What goes out, in this order, only for differences chosen Write:
//  - parameters: one 0x30 frame with all nine, the workspace's values where chosen Write and
//    the station's values everywhere else;
//  - project name, device name: each its own 0x33 frame ("0", "1");
//  - panel configuration and button map: one 0x33 frame "2" when either is written, the map
//    holding the station's bytes for the buttons not written;
//  - name list: a 0x33 frame "3" for each user code whose entry is written, then 0x38 (update
//    all devices). The station cannot delete one entry on its own: when an entry it holds is
//    to disappear (the workspace has none for that user code), the apply clears the station's
//    name list (0x35) and writes every entry it is to hold, the station's own included. The
//    plan says so, and the caller asks before it writes.
// A difference chosen Take copies the station's value into the workspace record; Leave keeps
// both sides as they are.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "device/RecordCompare.h"
#include "ops/DownloadLedger.h"

class DeviceRecord;

enum class ApplyChoice { Write, Take, Leave };

struct ApplyItem {
    RecordDifference difference;
    ApplyChoice choice = ApplyChoice::Write;
};

// The frames an apply sends, in the order they go out.
struct ApplyFrames {
    bool params = false;         // 0x30
    bool projectName = false;    // 0x33 "0"
    bool deviceName = false;     // 0x33 "1"
    bool buttonMap = false;      // 0x33 "2"
    bool clearNameList = false;  // 0x35 first: an entry the station holds is to disappear
    std::vector<int> entries;    // user codes of the 0x33 "3" frames, ascending
    bool updateAll = false;      // 0x38 after the entries

    bool WritesNothing() const {
        return !params && !projectName && !deviceName && !buttonMap && !clearNameList &&
               entries.empty();
    }
};

class ApplyPlan {
public:
    // The differences of the two records with a choice each (all Write when none is given;
    // otherwise `items` must be the comparison's differences, in any order). Both records
    // must outlive the plan; neither is changed.
    ApplyPlan(const DeviceRecord& station, const DeviceRecord& workspace);
    ApplyPlan(const DeviceRecord& station, const DeviceRecord& workspace,
              std::vector<ApplyItem> items);
    ~ApplyPlan();
    ApplyPlan(ApplyPlan&&) noexcept;

    const std::vector<ApplyItem>& Items() const { return m_items; }
    const ApplyFrames& Frames() const { return m_frames; }
    // What the station is to hold afterwards: the station's record with the workspace's values
    // of the differences chosen Write. The frames are written from it.
    const DeviceRecord& Target() const { return *m_target; }
    const DeviceRecord& Station() const { return m_station; }

    // The differences with that choice, in the comparison's order.
    RecordDifferences WithChoice(ApplyChoice choice) const;
    bool Same() const { return m_items.empty(); }

    // The user codes of the entries the station holds that are to disappear (the reason for
    // clearing the name list).
    const std::vector<int>& EntriesRemoved() const { return m_removed; }

    // The device file names the station it was uploaded from (UploadSerial) and this station
    // has another serial number.
    bool SerialDiffers() const;
    QString FileSerial() const;
    QString StationSerial() const;

    // Whatever must be confirmed before anything is written: the clearing of the name list, a
    // station of another serial number.
    bool NeedsConfirmation() const { return m_frames.clearNameList || SerialDiffers(); }

    // The parts the ledger plans, in the order they go out (DownloadLedger.h).
    std::vector<DownloadPart> Parts() const;

    // The plan for a person, one line each in the texts of `texts` (EnglishLang for
    // kv450ctl --json): the frames with what they carry, what is taken into the workspace, what
    // is left, and the two warnings.
    QStringList Lines(LangSource texts = Lang) const;

private:
    void Build();

    const DeviceRecord& m_station;
    const DeviceRecord& m_workspace;
    std::vector<ApplyItem> m_items;
    ApplyFrames m_frames;
    std::unique_ptr<DeviceRecord> m_target;
    std::vector<int> m_removed;
};

// Copies the station's value of every difference chosen Take into the workspace record and
// marks it changed when anything was taken. Returns what was taken. The plan was built on the
// workspace before: plan again to compare what it holds now.
RecordDifferences TakeStationValues(const ApplyPlan& plan, DeviceRecord& workspace);
