#include "RecordChecks.h"

#include "BusCodePage.h"
#include "DeviceRecord.h"
#include "LanguageTexts.h"
#include "ParamTable.h"

#include <functional>

namespace {

QString EntryPlace(const QString& userCode, const char* fieldKey) {
    return QStringLiteral("%1 %2, %3")
        .arg(Lang("Field_Query_NameListAddress"), userCode, Lang(fieldKey));
}

QString TwoDigits(int userCode) {
    return QStringLiteral("%1").arg(userCode, 2, 10, QChar(u'0'));
}

// Mends one text and notes the change.
void Mend(TextMends& mends, const QString& where, const QString& before, const QString& after,
          const std::function<void(const QString&)>& store) {
    if (after == before)
        return;
    mends.push_back({where, before, after});
    store(after);
}

}  // namespace

QString ParamRangeText(const ParamSpec& param) {
    if (!param.IsChoice())
        return QStringLiteral("%1 - %2").arg(param.minimum).arg(param.maximum);
    QStringList items;
    for (std::size_t i = 0; i < param.itemKeys.size(); ++i)
        items << QStringLiteral("%1 %2").arg(param.minimum + int(i)).arg(Lang(param.itemKeys[i]));
    return items.join(QStringLiteral(", "));
}

QStringList ParamRangeProblems(const DeviceRecord& device) {
    QStringList lines;
    for (const ParamSpec* param : ParamsOutOfRange(device)) {
        lines << QStringLiteral("%1: %2 (%3)")
                     .arg(Lang(param->captionKey))
                     .arg(ParamValue(device, *param))
                     .arg(ParamRangeText(*param));
    }
    return lines;
}

QString ParamRangeMessage(const QStringList& problems) {
    if (problems.isEmpty())
        return QString();
    return QStringLiteral("Parameters outside their ranges (the allowed values in brackets):\n") +
           problems.join(QLatin1Char('\n')) +
           QStringLiteral(
               "\n\nNo parameter is sent to the door station until they are "
               "corrected.");
}

QString MendRoomNo(const QString& roomNo) {
    QString room = roomNo;
    room.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));
    return InBusCodePage(room);
}

TextMends MendRecordTexts(DeviceRecord& device) {
    TextMends mends;
    Mend(mends, Lang("Label_PProjectName"), device.ProjectName(),
         InBusCodePage(device.ProjectName()), [&](const QString& t) { device.SetProjectName(t); });
    Mend(mends, Lang("Label_PBlockName"), device.DeviceName(), InBusCodePage(device.DeviceName()),
         [&](const QString& t) { device.SetDeviceName(t); });
    for (const auto& item : device.NameList()) {
        const QString code = TwoDigits(item->Address());
        NameEntry* entry = item.get();
        Mend(mends, EntryPlace(code, "Field_Query_NameListRoom"), entry->RoomNo(),
             MendRoomNo(entry->RoomNo()), [&](const QString& t) { entry->SetRoomNo(t); });
        Mend(mends, EntryPlace(code, "Field_Query_NameListName"), entry->OwnerName(),
             InBusCodePage(entry->OwnerName()), [&](const QString& t) { entry->SetOwnerName(t); });
    }
    return mends;
}

TextMends MendNameListRows(NameListRows& rows, const std::vector<int>& which) {
    TextMends mends;
    const auto mendRow = [&](NameListRow& row) {
        Mend(mends, EntryPlace(row.address, "Field_Query_NameListRoom"), row.roomNo,
             MendRoomNo(row.roomNo), [&](const QString& t) { row.roomNo = t; });
        Mend(mends, EntryPlace(row.address, "Field_Query_NameListName"), row.name,
             InBusCodePage(row.name), [&](const QString& t) { row.name = t; });
    };
    if (which.empty()) {
        for (NameListRow& row : rows)
            mendRow(row);
    } else {
        for (int index : which) {
            if (index >= 0 && index < int(rows.size()))
                mendRow(rows[std::size_t(index)]);
        }
    }
    return mends;
}

QString TextMendMessage(const TextMends& mends) {
    if (mends.empty())
        return QString();
    QStringList lines;
    for (const TextMend& mend : mends)
        lines << QStringLiteral("%1: \"%2\" -> \"%3\"").arg(mend.where, mend.before, mend.after);
    return QStringLiteral(
               "Changed to what the door station can store (code page %1; \"[\" and "
               "\"]\" are not allowed in a room number):\n")
               .arg(QString::fromLatin1(BusCodePage())) +
           lines.join(QLatin1Char('\n'));
}
