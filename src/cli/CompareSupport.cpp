/*
 * Helpers for the comparing commands. Each file reader and ConfirmWrite returns nothing to let the
 * command go on, or an exit code after printing why, so callers write `if (auto code = ...) return
 * *code;`. The rest formats differences as tab-separated lines, or prints a JSON document.
 */
#include "cli/CompareSupport.h"

#include <unistd.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <cstdio>

#include "cli/BusCommand.h"
#include "cli/CliOutput.h"
#include "device/CardCompare.h"
#include "device/CardFile.h"
#include "lang/Failure.h"

namespace {

// The file must be there: a missing file is no empty configuration.
std::optional<int> RequireFile(const QString& fileName) {
    // isFile is false both for a missing path and for a directory, so either gets "no such file".
    if (QFileInfo(fileName).isFile())
        return std::nullopt;
    PrintError(QStringLiteral("no such file: %1").arg(fileName));
    return 1;
}

}  // namespace

std::optional<int> ReadDeviceFileArg(const QString& fileName, DeviceRecord& device) {
    if (const auto missing = RequireFile(fileName))
        return missing;
    try {
        // Only a Failure is turned into a message and exit code 1. Other exceptions go on to the
        // caller.
        device.LoadFromFile(fileName);
    } catch (const Failure& failure) {
        PrintError(FileFailureText(fileName, failure));
        return 1;
    }
    return std::nullopt;
}

std::optional<int> ReadCardFileArg(const QString& fileName, CardHolding& cards) {
    if (const auto missing = RequireFile(fileName))
        return missing;
    try {
        cards.cards = LoadCardFile(fileName, cards.masterAdd, cards.masterDel);
    } catch (const Failure& failure) {
        PrintError(FileFailureText(fileName, failure));
        return 1;
    }
    return std::nullopt;
}

bool StdInIsTerminal() {
    // isatty gives 1 for a terminal and 0 otherwise, including when input is piped.
    return isatty(STDIN_FILENO) == 1;
}

std::optional<int> ConfirmWrite(const QString& command, const QString& question, bool yes,
                                bool mustConfirm, const QString& why) {
    // --yes skips the question even on a terminal.
    if (yes)
        return std::nullopt;
    if (!StdInIsTerminal()) {
        if (!mustConfirm)
            return std::nullopt;
        // When not on a terminal, a write that must be confirmed ends as a usage error, because no
        // one can answer the question.
        return UsageError(command, why + QStringLiteral("; give --yes when not on a terminal"));
    }
    // The question goes to standard error, so standard output keeps only results and JSON.
    cliout::ErrorText(question + QStringLiteral(" [y/N] "));
    char answer[16] = {};
    // End of input (fgets returns null) counts as no. A reply longer than 15 characters is read
    // only in part.
    if (std::fgets(answer, sizeof answer, stdin) != nullptr) {
        // "  YES\n" becomes "yes" and is accepted. An empty line or any other reply takes the
        // default, No.
        const QString reply = QString::fromLocal8Bit(answer).trimmed().toLower();
        if (reply == QLatin1String("y") || reply == QLatin1String("yes"))
            return std::nullopt;
    }
    PrintError(QStringLiteral("nothing was written"));
    return 1;
}

void PrintJsonObject(const QJsonObject& object) {
    cliout::Text(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)));
}

QStringList RecordDifferenceLines(const RecordDifferences& differences) {
    QStringList lines;
    for (const RecordDifference& d : differences) {
        // One row per difference: part word, key, station value, file value, joined by tabs.
        lines << QStringList{RecordPartWord(d.part), d.key, d.stationValue, d.workspaceValue}.join(
            QLatin1Char('\t'));
    }
    return lines;
}

QStringList CardComparisonLines(const CardComparison& comparison) {
    QStringList lines;
    for (const CardDifference& d : CardDifferences(comparison)) {
        QStringList fields{CardDifferenceWord(d.kind)};
        // Master rows carry no card number, only the station's card and then the list's card.
        switch (d.kind) {
            case CardDifferenceKind::OnlyInList:
                fields << d.cardNo << d.list;
                break;
            case CardDifferenceKind::OnlyOnStation:
                fields << d.cardNo << d.station;
                break;
            case CardDifferenceKind::UserCodeChanged:
                fields << d.cardNo << d.station << d.list;
                break;
            case CardDifferenceKind::MasterAdd:
            case CardDifferenceKind::MasterDel:
                fields << d.station << d.list;
                break;
        }
        lines << fields.join(QLatin1Char('\t'));
    }
    return lines;
}
