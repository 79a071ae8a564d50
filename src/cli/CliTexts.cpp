/*
 * Prepares a run's texts. StartCliTexts checks the requested code against the Language menu's
 * codes, sets the bus code page from the settings file, and then selects the language. CaptionText
 * turns a caption into a label for "Label: value" lines.
 */
#include "cli/CliTexts.h"

#include "codepage/BusCodePage.h"
#include "device/ParamTable.h"
#include "lang/LanguageTable.h"
#include "lang/LanguageTexts.h"
#include "lang/Settings.h"

QStringList CliLanguageCodes() {
    QStringList codes;
    for (const LanguageTableEntry* language : MenuLanguages())
        codes << QString::fromLatin1(language->code);
    return codes;
}

bool StartCliTexts(const QString& code, QString* error) {
    // An empty code means English, and case is ignored: "fra" is looked for as "FRA".
    const QString wanted = code.isEmpty() ? QStringLiteral("ENU") : code.toUpper();
    if (!CliLanguageCodes().contains(wanted)) {
        *error = QStringLiteral("unknown language \"%1\": give one of %2")
                     .arg(code, CliLanguageCodes().join(QStringLiteral(", ")));
        return false;
    }
    // The bus code page is the window's: the texts a station stores do not change with the
    // language a run prints in.
    Settings settings;
    settings.ReadSettingsFile();
    // When the settings give no code page, it follows the settings' language, not `wanted`, so
    // --language never changes how station texts are encoded.
    SetBusCodePage(settings.CodePage().isEmpty() ? BusCodePageForLanguage(settings.Language())
                                                 : settings.CodePage());
    SelectLanguage(CurrentLanguageTexts(), wanted);
    return true;
}

QString CaptionText(const char* key) {
    QString text = Lang(key).trimmed();
    // Trimming first lets a caption such as "Serial number: " lose its colon and give "Serial
    // number".
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}
