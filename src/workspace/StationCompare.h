#pragma once
// Compare with Station: the window's part of "compare, write only what differs, verify"
// (ApplyOps.h). One command, from the Information page's button and the File menu:
//
//  1. the pages' values go into the workspace record, then the station is read into a second
//     record (ReadStationRecord) with progress and Cancel; the workspace is not touched;
//  2. no difference: an information box says the two are the same; otherwise the differences
//     dialog (DifferencesDialog) shows them by part with a choice each, Write by default, and
//     what the choices mean (the name list cleared, another station);
//  3. Apply: a question first when the plan needs one (No the default), then ExecuteApply with
//     progress and Cancel: what is taken goes into the workspace (marked changed, the pages
//     show it), the rest is written and read back; a summary box ends it, or the verification
//     failures, or the failure that stopped it (a lost link, a text the station cannot hold).

#include <QStringList>

#include <vector>

class ApplyPlan;
class DeviceRecord;
class DifferencesDialog;
class PageContext;

void CompareWithStation(PageContext& context);

// The dialog's rows for the differences of the two records, grouped by part, in the
// comparison's order (RecordCompare.h).
void FillRecordDifferences(DifferencesDialog& dialog, const DeviceRecord& station,
                           const DeviceRecord& workspace);

// What the plan's choices mean before anything is written, one line each in the current
// language: the station's name list is cleared and rewritten, the station is not the one the
// workspace was uploaded from. Empty when neither.
QStringList ApplyPlanNotes(const ApplyPlan& plan);
