#pragma once
// What a download has put on the door station so far. A download is a row of exchanges (the
// parameters, the two tags, the button map, the clearing of the name list, one exchange per
// name entry); when one of them fails part-way, the station holds a mix of old and new. The
// ledger knows the row planned and the parts acknowledged, and the failure it throws says
// which parts were written and which were not, so the installer knows to download again.

#include <QString>

#include <vector>

#include "lang/Failure.h"
#include "lang/LanguageTexts.h"
#include "ops/CommandRunner.h"

class DeviceCommand;

struct DownloadPart {
    enum Kind { kParameters, kProjectName, kDeviceName, kButtonMap, kNameListClear, kNameEntry };
    Kind kind;
    int userCode = 0;  // kNameEntry only: 1 to 32
    bool operator==(const DownloadPart&) const = default;
};

class DownloadLedger {
public:
    // `planned`: every part the download means to write, in the order it goes out.
    explicit DownloadLedger(std::vector<DownloadPart> planned);

    // Runs the exchange of `part` (no reply wanted), riding out a lost link (LinkLoss.h).
    // Acknowledged: the part counts as written. Otherwise throws OpFailure("APP_DownloadFail"),
    // or LinkLost when the link went for good; when the plan has more than one part its detail
    // is PartWayDetail(part). An exception while the frame is built (a std::exception: a value
    // the frame cannot carry) becomes the same failure, naming the part and the reason, with
    // that part among those not written.
    void Send(const CommandRunner& run, DeviceCommand& request, int timeOutMs, DownloadPart part);

    // " Written: ... Not confirmed: ... Not written: ..." for a failure of `failed`, in the
    // texts of `texts`; PartWayDetails gives it in the language in force and in English.
    // The failed exchange is "not confirmed": without its acknowledgement nobody knows whether
    // the station took it (an acknowledgement lost on the way back, the line pulled after the
    // frame went out); with `sent` false it never went out and is "not written". Parts that were
    // never sent are "not written"; once the name list was cleared, the entries not written are
    // missing on the station, and the text says so.
    QString PartWayDetail(DownloadPart failed, bool sent = true, LangSource texts = Lang) const;
    FailureDetail PartWayDetails(DownloadPart failed, bool sent = true) const;

    const std::vector<DownloadPart>& Written() const { return m_written; }

private:
    std::vector<DownloadPart> m_planned;
    std::vector<DownloadPart> m_written;
};

// The parts as a reader sees them: "parameters, project name, name entries 1-3,7".
// The part names are language texts; `texts` is where they come from.
QString DownloadPartsText(const std::vector<DownloadPart>& parts, LangSource texts = Lang);
