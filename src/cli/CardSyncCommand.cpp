// kv450ctl cards diff FILE.acd and kv450ctl cards sync FILE.acd: compare a card file with the
// door station's cards, and add and remove only the differences, then read the list back.

#include <QJsonArray>

#include "cli/BusCommand.h"
#include "cli/BusCommands.h"
#include "cli/CliCommand.h"
#include "cli/CliRecording.h"
#include "cli/CompareCommands.h"
#include "cli/CompareSupport.h"
#include "cli/TerminalProgress.h"
#include "ops/CardOps.h"
#include "ops/CardSync.h"
#include "ops/OperationEntries.h"

namespace {

// The command word for usage errors and for confirmation: diff and sync are both actions of
// "cards".
const QString kCommand = QStringLiteral("cards");

// The options of diff and sync. The options that belong only to sync are rejected for diff later.
QList<QCommandLineOption> SyncOptions() {
    return {
        QCommandLineOption(QStringLiteral("json"), QStringLiteral("one JSON document")),
        QCommandLineOption({QStringLiteral("y"), QStringLiteral("yes")},
                           QStringLiteral("remove cards without asking")),
        QCommandLineOption(QStringLiteral("masters"), QStringLiteral("the master cards too")),
        QCommandLineOption(QStringLiteral("dry-run"), QStringLiteral("print the plan only")),
    };
}

CardHolding ReadCards(const CommandRunner& run) {
    TerminalProgress progress;
    return ReadStationCards(run, progress);
}

// A user code as the other commands' JSON has it: a number.
int UserCodeJson(const QString& userCode) {
    // "01" gives 1. Text that is not a number gives 0.
    return userCode.toInt();
}

QJsonObject CardJson(const CardItem& card) {
    return {{QStringLiteral("cardNo"), card.CardNo()},
            {QStringLiteral("userCode"), UserCodeJson(card.UserCode())}};
}

// onlyInList is named onlyInFile here. The master card keys appear only when the comparison holds
// a change for them.
QJsonObject ComparisonJson(const CardComparison& c) {
    QJsonArray onlyInFile;
    for (const CardItem& card : c.onlyInList)
        onlyInFile.append(CardJson(card));
    QJsonArray onlyOnStation;
    for (const CardItem& card : c.onlyOnStation)
        onlyOnStation.append(CardJson(card));
    QJsonArray changed;
    for (const CardUserCodeChange& change : c.userCodeChanged) {
        changed.append(
            QJsonObject{{QStringLiteral("cardNo"), change.cardNo},
                        {QStringLiteral("stationUserCode"), UserCodeJson(change.stationUserCode)},
                        {QStringLiteral("fileUserCode"), UserCodeJson(change.listUserCode)}});
    }
    QJsonObject doc{{QStringLiteral("same"), c.Same()},
                    {QStringLiteral("onlyInFile"), onlyInFile},
                    {QStringLiteral("onlyOnStation"), onlyOnStation},
                    {QStringLiteral("userCodeChanged"), changed}};
    const auto master = [&doc](const char* name, const std::optional<MasterCardChange>& m) {
        if (m) {
            doc.insert(QLatin1String(name), QJsonObject{{QStringLiteral("station"), m->station},
                                                        {QStringLiteral("file"), m->list}});
        }
    };
    master("masterCardAdd", c.masterAdd);
    master("masterCardDelete", c.masterDel);
    return doc;
}

void PrintComparison(const CardComparison& c) {
    for (const QString& line : CardComparisonLines(c))
        PrintOut(line);
}

// The station's cards are read first and compared with the file. Differences give
// kExitDifferences, not a failure.
int Diff(const CommandRunner& run, const CardHolding& list, bool json) {
    const CardComparison comparison = CompareCards(ReadCards(run), list);
    if (json)
        PrintJsonObject(ComparisonJson(comparison));
    else
        PrintComparison(comparison);
    return comparison.Same() ? kExitOk : kExitDifferences;
}

void PrintSyncJson(const char* outcome, const CardSyncPlan& plan, const CardSyncResult* result) {
    QJsonObject doc{{QStringLiteral("result"), QLatin1String(outcome)},
                    {QStringLiteral("plan"), ComparisonJson(plan.comparison)},
                    {QStringLiteral("removeFrames"), plan.RemoveFrames()},
                    {QStringLiteral("addFrames"), plan.AddFrames()},
                    {QStringLiteral("cardsBefore"), plan.stationCount},
                    {QStringLiteral("cardsAfter"), plan.CountAfter()}};
    if (result) {
        doc.insert(QStringLiteral("removed"), result->removed);
        doc.insert(QStringLiteral("added"), result->added);
        doc.insert(QStringLiteral("mastersWritten"), result->mastersWritten);
        doc.insert(QStringLiteral("failed"),
                   QJsonArray::fromStringList(CardSyncFailureLines(plan, *result, EnglishLang)));
    }
    PrintJsonObject(doc);
}

int Sync(const CommandRunner& run, const CardHolding& list, const BusArgs& parsed) {
    const bool json = parsed.IsSet(QStringLiteral("json"));
    // Master cards enter the plan only with --masters.
    const CardSyncPlan plan =
        PlanCardSync(ReadCards(run), list, parsed.IsSet(QStringLiteral("masters")));
    // When nothing would be written, the command ends with 0 before the refusal check.
    if (plan.WritesNothing()) {
        if (json)
            PrintSyncJson("same", plan, nullptr);
        else
            PrintOut(QStringLiteral("The door station holds the file's cards: nothing to write."));
        return kExitOk;
    }
    if (!json) {
        for (const QString& line : plan.Lines())
            PrintOut(line);
    }
    // A refusal is thrown after the plan lines, so RunOnBus prints it and exits 1. It stops dry
    // runs too.
    if (auto refusal = CardSyncRefusal(plan))
        throw *refusal;
    if (parsed.IsSet(QStringLiteral("dry-run"))) {
        if (json)
            PrintSyncJson("dryRun", plan, nullptr);
        return kExitOk;
    }
    // The counts are cards, not frames: removal and add frames carry several cards each.
    const QString question =
        QStringLiteral("Remove %1 cards from the door station and add or change %2?")
            .arg(plan.remove.size())
            .arg(plan.add.size());
    // Confirmation is needed only when the plan removes cards. Adding or changing cards alone goes
    // ahead without --yes off a terminal.
    if (const auto stop =
            ConfirmWrite(kCommand, question, parsed.IsSet(QStringLiteral("yes")), plan.Removes(),
                         QStringLiteral("cards sync removes cards from the station")))
        return *stop;

    CardSyncResult result;
    {
        // The progress object is destroyed before the results are printed.
        TerminalProgress progress;
        result = ExecuteCardSync(run, plan, progress);
    }
    // The default language is used for standard error. The JSON document builds English lines of
    // its own.
    const QStringList failures = CardSyncFailureLines(plan, result);
    if (json) {
        PrintSyncJson(result.Verified() ? "verified" : "failed", plan, &result);
    } else {
        PrintOut(QStringLiteral("removed %1 cards, added or changed %2, master cards written %3")
                     .arg(result.removed)
                     .arg(result.added)
                     .arg(result.mastersWritten));
        PrintOut(result.Verified() ? QStringLiteral("verified: the station holds the file's cards")
                                   : QStringLiteral("not verified"));
    }
    for (const QString& failure : failures)
        PrintError(failure);
    // As with apply, only the read-back decides the exit code.
    return result.Verified() ? kExitOk : kExitFailure;
}

}  // namespace

QString CardSyncHelpLines() {
    return QStringLiteral(
        "  diff FILE.acd [--json]   compares the card file with the station's cards, one line\n"
        "                           each: \"+ CARD USER\" only in the file, \"- CARD USER\" only\n"
        "                           on the station, \"~ CARD STATION_USER FILE_USER\" another\n"
        "                           user code, \"master-add STATION FILE\", \"master-del STATION\n"
        "                           FILE\" (tab-separated); exit code 3 when they differ\n"
        "  sync FILE.acd [--masters] [--dry-run] [--yes] [--json]\n"
        "                           removes the cards only on the station (0xC3, 21 a frame) and\n"
        "                           adds the cards only in the file or with another user code\n"
        "                           (0xC4, 15 a frame), never clearing; --masters writes the\n"
        "                           master cards too when they differ. It prints the plan,\n"
        "                           asks on a terminal (needs --yes otherwise when it removes\n"
        "                           cards), then reads the list back: exit code 0 only when\n"
        "                           the station holds the file's cards. More than 1000 cards\n"
        "                           after the sync are refused before anything is written.\n");
}

// Parses with every option any cards action takes, including -o/--output with its value. This way
// a value such as the output file name is not mistaken for the action word. A parse error or no
// positional argument gives false.
bool IsCardSyncAction(const QStringList& args) {
    // Every option any cards action takes, so that the action word is found whatever follows.
    BusArgs parsed;
    QString error;
    QList<QCommandLineOption> options = SyncOptions();
    options << QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                                  QStringLiteral("the card file to write"), QStringLiteral("FILE"));
    if (!ParseBusArgs(args, kCommand, options, &parsed, &error) || parsed.rest.isEmpty())
        return false;
    const QString action = parsed.rest.first();
    return action == QLatin1String("diff") || action == QLatin1String("sync");
}

int RunCardSyncCommand(const QStringList& args) {
    BusArgs parsed;
    // The limit of 2 allows only the action and the card file.
    if (const auto done =
            ParseBusCommand(args, kCommand, CardsCommandHelp, &parsed, SyncOptions(), 2))
        return *done;
    const QString action = parsed.rest.value(0);
    const bool sync = action == QLatin1String("sync");
    // A missing card file is a usage error, exit 2.
    if (parsed.rest.size() < 2)
        return UsageError(kCommand, QStringLiteral("cards %1 needs a card file").arg(action));
    // --yes, --masters and --dry-run given to diff are usage errors. The first one found is
    // reported.
    if (!sync) {
        for (const char* option : {"yes", "masters", "dry-run"}) {
            if (parsed.IsSet(QLatin1String(option)))
                return UsageError(
                    kCommand,
                    QStringLiteral("--%1 is only for cards sync").arg(QLatin1String(option)));
        }
    }
    CardHolding list;
    // The card file is read before any connection.
    if (const auto stop = ReadCardFileArg(parsed.rest.at(1), list))
        return *stop;
    if (sync) {
        // Cards the station cannot take: nothing is sent.
        if (auto problem = CardListProblem(list.cards)) {
            PrintError(parsed.rest.at(1) + QStringLiteral(": ") + problem->Text());
            return kExitFailure;
        }
    }
    // diff runs unrecorded.
    if (!sync)
        return RunOnBus(parsed, [&](const CommandRunner& run) {
            return Diff(run, list, parsed.IsSet(QStringLiteral("json")));
        });
    // Recorded with the list the station was made to hold; a sync not verified is a failure.
    int exitCode = kExitOk;
    const RecordedRun recorded{
        .kind = OperationKind::CardsSync,
        .describe =
            [&](OperationEntry& entry) {
                // Runs that did not succeed keep the recorder's own result. An unverified sync
                // returns early, without a snapshot.
                if (entry.result != OperationResult::Succeeded)
                    return;
                if (exitCode != kExitOk) {
                    entry.result = OperationResult::Failed;
                    entry.summary = QStringLiteral("%1 not synchronised or not verified")
                                        .arg(parsed.rest.at(1));
                    return;
                }
                // The master cards only when they were synchronised too.
                const bool masters = parsed.IsSet(QStringLiteral("masters"));
                // Without --masters, the snapshot gets empty master cards.
                AttachCardSnapshot(entry, list.cards, masters ? list.masterAdd : QString(),
                                   masters ? list.masterDel : QString());
                entry.summary = QStringLiteral("%1 synchronised").arg(parsed.rest.at(1));
            },
        .somethingDone = {}};
    // exitCode is set from Sync's return inside the body. This is the value describe checks.
    return RunOnBusRecorded(parsed, recorded, [&](const CommandRunner& run) {
        exitCode = Sync(run, list, parsed);
        return exitCode;
    });
}
