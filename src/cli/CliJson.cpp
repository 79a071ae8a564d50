/*
 * Builds the JSON values kv450ctl prints with --json. ParamsJson walks ParamTable in its order,
 * reads each parameter's value from the device, names it with ParamKey and turns the value into a
 * number, or into an English word through kChoiceWords for a choice. VoltageJson and MastersJson
 * build the other shared values, and PrintJson writes a finished document, indented, through
 * cliout::Text.
 */
#include "cli/CliJson.h"

#include <QJsonDocument>

#include <cstring>

#include "cli/CliOutput.h"
#include "device/DeviceRecord.h"
#include "device/ParamTable.h"
#include "link/SupplyVoltage.h"

namespace {

// The JSON word of each choice item, by the item's language key.
constexpr std::pair<const char*, const char*> kChoiceWords[] = {
    {"Label_Disabled", "disabled"},
    {"Label_Enabled", "enabled"},
    {"Label_Disable", "disabled"},
    {"Label_Enable", "enabled"},
    {"Label_EnableAndClose", "enabledThenClose"},
    {"Label_EnableAndCloseIn5s", "enabledCloseIn5s"},
    {"Label_NormallyOpen", "normallyOpen"},
    {"Label_NormallyClose", "normallyClosed"},
    {"Label_RingOnce", "once"},
    {"Label_RingTwice", "twice"},
    {"Label_RingThrice", "thrice"},
    {"Label_CycleRing", "cycle"},
};

// A null item key means the value is none of the choice's items. A known key is looked up one by
// one in kChoiceWords, where two keys may share a word ("Label_Disabled" and "Label_Disable" both
// give "disabled").
QString ChoiceWord(const ParamSpec& param, int value) {
    const char* item = param.ItemKey(value);
    if (item == nullptr)
        return QStringLiteral("unknown");
    for (const auto& [key, word] : kChoiceWords) {
        if (std::strcmp(key, item) == 0)
            return QString::fromLatin1(word);
    }
    // An item added to the table without a word here: its key, never its number.
    return QString::fromLatin1(item).section(QLatin1Char('_'), 1);
}

// "Edit_MonTime" -> "monTime": the page's editor name in the JSON's spelling.
QString ParamKey(const ParamSpec& param) {
    // The part after the first underscore, first letter lowered: "Edit_MonTime" gives "MonTime",
    // then "monTime". A name without an underscore gives an empty key, and the check keeps key[0]
    // from being touched.
    QString key = QString::fromLatin1(param.editorName).section(QLatin1Char('_'), 1);
    if (!key.isEmpty())
        key[0] = key[0].toLower();
    return key;
}

}  // namespace

void PrintJson(const QJsonObject& document) {
    cliout::Text(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)));
}

QJsonValue VoltageJson(double volts) {
    // Zero or a negative reading means not measured and gives null, so 0.0 V never appears as a
    // number.
    return volts > 0 ? QJsonValue(RoundVoltsToHundredths(volts)) : QJsonValue(QJsonValue::Null);
}

QJsonObject ParamsJson(const DeviceRecord& device) {
    QJsonObject params;
    // A QJsonObject keeps one value per key, so two parameters with the same ParamKey would leave
    // only the later one.
    for (const ParamSpec& param : ParamTable()) {
        const int value = ParamValue(device, param);
        params.insert(ParamKey(param), ParamValueJson(param, value));
    }
    return params;
}

QJsonValue ParamValueJson(const ParamSpec& param, int value) {
    // A timing goes out as its raw number, with no unit conversion here.
    return param.IsChoice() ? QJsonValue(ChoiceWord(param, value)) : QJsonValue(value);
}

QJsonObject MastersJson(const QString& add, const QString& del) {
    return {{QStringLiteral("masterCardAdd"), add}, {QStringLiteral("masterCardDelete"), del}};
}
