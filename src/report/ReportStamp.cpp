/*
 * Builds the texts a report shows about where and when it was made: the heading line with project,
 * block and serial number, and the footer with creation time, operator login, serial number and
 * the page format. Items whose value is blank are left out, and the rest are joined as "label:
 * value" pairs with a middle-dot separator, labels coming from Lang.
 */
#include "report/ReportStamp.h"

#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"

#include <QStringList>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

// Between the items of the heading line and of the footer.
const QString kItemSeparator = QStringLiteral("  \u00b7  ");

QString Item(const char* labelKey, const QString& value) {
    return Lang(labelKey) + QStringLiteral(": ") + value;
}

// The items whose value is known, in order.
QString KnownItems(std::initializer_list<std::pair<const char*, QString>> items) {
    // Values are trimmed before use; when all are blank the result is an empty string.
    QStringList shown;
    for (const auto& [labelKey, value] : items) {
        if (!value.trimmed().isEmpty())
            shown << Item(labelKey, value.trimmed());
    }
    return shown.join(kItemSeparator);
}

}  // namespace

ReportStation ReportStationOf(const DeviceRecord& device) {
    return {device.ProjectName(), device.DeviceName(), device.Serial()};
}

ReportStamp ReportStamp::Now() {
    return {QDateTime::currentDateTime(), OperatorLoginName()};
}

QString OperatorLoginName() {
    // sysconf may give no limit (-1), and then a 16384-byte buffer is used.
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    // When the password entry has no name, LOGNAME and then USER are tried; the result is empty if
    // both are unset.
    for (const char* name : {"LOGNAME", "USER"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString ReportHeadingLine(const ReportStation& station) {
    return KnownItems({{"Label_Report_ProjectName", station.projectName},
                       {"Label_PBlockName", station.blockName},
                       {"Label_Report_SerialNo", station.serialNo}});
}

ReportFooter ReportFooterFor(const ReportStation& station, const ReportStamp& stamp) {
    ReportFooter footer;
    footer.text = KnownItems(
        {{"Label_Report_Created", stamp.madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
         {"Label_Report_Operator", stamp.operatorLogin},
         {"Label_Report_SerialNo", station.serialNo}});
    // PageText fills this format with the page number and then with the page count.
    footer.pageFormat = Lang("Label_Report_PageOf");
    return footer;
}
