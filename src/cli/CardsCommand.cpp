// kv450ctl cards: the access cards of the door station (list, backup, restore, add, delete,
// clear, masters), with the card operations of the Access Control page.

#include <unistd.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "cli/BusCommand.h"
#include "cli/BusCommands.h"
#include "cli/CliJson.h"
#include "cli/CliRecording.h"
#include "cli/CliTexts.h"
#include "cli/TerminalProgress.h"
#include "device/CardFile.h"
#include "lang/LanguageTexts.h"
#include "ops/CardOps.h"
#include "ops/OperationEntries.h"

#include "cli/CompareCommands.h"  // cards diff, cards sync

namespace {

// Runs the cards sub-commands of kv450ctl against the door station, except the actions
// IsCardSyncAction picks out, which go whole to RunCardSyncCommand. RunCardsCommand parses the
// options into CardsArgs, checks which options and arguments each action accepts, and checks the
// output file, the card numbers and the restore file before the bus is opened. An erasing action
// without --yes also needs a terminal at that point. The chosen action then runs inside
// RunOnBusRecorded, filling a shared CardsRecord. The describe, somethingDone and handledFailure
// hooks turn that record into the history entry.
const QString kCommand = QStringLiteral("cards");

// The sub-command's words and options.
struct CardsArgs {
    QString action;
    QStringList values;  // the positional arguments after the action
    bool json = false;
    bool yes = false;
    bool move = false;
    QString output;
};

// Built once, on the first call, and returned by reference. The long option names here are the
// keys TakeCardsArgs looks up with IsSet and Values.
const QList<QCommandLineOption>& CardsOptions() {
    static const QList<QCommandLineOption> options = {
        QCommandLineOption(QStringLiteral("json"), QStringLiteral("one JSON document")),
        QCommandLineOption({QStringLiteral("y"), QStringLiteral("yes")},
                           QStringLiteral("erase without asking")),
        QCommandLineOption(QStringLiteral("move"),
                           QStringLiteral("move a card the station holds under another user code")),
        QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                           QStringLiteral("the card file to write"),
                           QStringLiteral("the file name FILE.acd")),
    };
    return options;
}

// The action and what follows it; false with a message for a usage error.
bool TakeCardsArgs(const BusArgs& parsed, CardsArgs* args, QString* error) {
    args->json = parsed.IsSet(QStringLiteral("json"));
    args->yes = parsed.IsSet(QStringLiteral("yes"));
    args->move = parsed.IsSet(QStringLiteral("move"));
    const QStringList outputs = parsed.Values(QStringLiteral("output"));
    // A repeated -o is refused instead of quietly taking one of the names.
    if (outputs.size() > 1) {
        *error = QStringLiteral("-o needs one file name");
        return false;
    }
    // value(0) gives an empty string when no -o was given, and CheckAllowed treats an empty output
    // as absent.
    args->output = outputs.value(0);
    if (parsed.rest.isEmpty()) {
        *error = QStringLiteral(
            "cards needs an action: list, backup, restore, add, delete, "
            "clear, masters, diff or sync");
        return false;
    }
    // The first positional word is the action; the rest are its values. For example, "cards add
    // 12345678 05" gives the action "add" and the values 12345678 and 05.
    args->action = parsed.rest.first();
    args->values = parsed.rest.mid(1);
    return true;
}

// The options each action takes; a usage error message for anything else.
QString CheckAllowed(const CardsArgs& a) {
    const QString& act = a.action;
    // The option checks come before the argument counts, so a misplaced option is reported even
    // when the count is also wrong.
    const bool jsonOk = act == QLatin1String("list") || act == QLatin1String("masters");
    const bool yesOk = act == QLatin1String("restore") || act == QLatin1String("clear");
    const bool outputOk = act == QLatin1String("backup");
    if (a.json && !jsonOk)
        return QStringLiteral("--json is only for list and masters");
    if (a.yes && !yesOk)
        return QStringLiteral("--yes is only for restore and clear");
    if (a.move && act != QLatin1String("add"))
        return QStringLiteral("--move is only for add");
    if (!a.output.isEmpty() && !outputOk)
        return QStringLiteral("-o is only for backup");
    // For example, "list 5" fails on the count, "restore" with no file fails with n 0, and "add
    // 12345678 05 7" fails with n 3.
    const qsizetype n = a.values.size();
    if (act == QLatin1String("list") || act == QLatin1String("clear") ||
        act == QLatin1String("backup")) {
        if (n > 0)
            return QStringLiteral("unexpected argument \"%1\"").arg(a.values.first());
        // Inside this branch outputOk holds only for backup, so only backup demands -o.
        if (outputOk && a.output.isEmpty())
            return QStringLiteral("backup needs -o FILE.acd");
    } else if (act == QLatin1String("restore")) {
        if (n != 1)
            return QStringLiteral("restore needs one card file");
    } else if (act == QLatin1String("add")) {
        if (n < 1 || n > 2)
            return QStringLiteral("add needs CARDNO [USERCODE]");
        // The user code is trimmed here as it is at run time, so a code refused now is never
        // dereferenced later.
        if (n == 2 && !NormalizeUserCode(a.values.at(1).trimmed()))
            return QStringLiteral("USERCODE must be 00 to 32");
    } else if (act == QLatin1String("delete")) {
        if (n < 1)
            return QStringLiteral("delete needs at least one CARDNO");
    } else if (act == QLatin1String("masters")) {
        // Masters either reads both master cards (no values) or sets both; a single value is
        // refused.
        if (n != 0 && n != 2)
            return QStringLiteral("masters takes no argument or both ADD and DEL");
    } else {
        // Any other word lands here, because the diff and sync actions were routed away before
        // parsing.
        return QStringLiteral("unknown action \"%1\"").arg(act);
    }
    // An empty string means the combination is accepted; the caller tests isEmpty.
    return {};
}

// What a run did, for the history: the station's cards afterwards when the run knows them,
// the summary of a success, a failure the run reported itself.
struct CardsRecord {
    // Set by list, by backup, by a successful restore, and by add when the card list could be
    // read. Delete, clear and masters leave it empty, so their history entries get no snapshot.
    std::optional<DeviceCards> cards;
    // A success that leaves this empty is recorded as "nothing was changed", as for an add of a
    // card already held under that user code.
    QString summary;
    // Set by Failed for a batch failure the action caught and printed itself before returning 1.
    // The recorder receives its address as handledFailure.
    std::exception_ptr failure;
    bool somethingDone = false;

    // Must be called from inside a catch block: std::current_exception captures the exception
    // being handled there. somethingDone becomes true when any card of the batch went through, for
    // example 3 of 10 deleted.
    void Failed(const CardBatchFailure& batch) {
        failure = std::current_exception();
        somethingDone = batch.cardsDone > 0;
    }
};

// A linear search of the action words. Any word not in the table maps to CardsMasters, which only
// "masters" can reach once CheckAllowed has refused unknown words.
OperationKind CardsOperation(const QString& action) {
    static const std::pair<const char*, OperationKind> kinds[] = {
        {"list", OperationKind::CardsRead},       {"backup", OperationKind::CardsBackup},
        {"restore", OperationKind::CardsRestore}, {"add", OperationKind::CardsAdd},
        {"delete", OperationKind::CardsDelete},   {"clear", OperationKind::CardsClear},
    };
    for (const auto& [word, kind] : kinds) {
        if (action == QLatin1String(word))
            return kind;
    }
    return OperationKind::CardsMasters;
}

// The window's message of a card number rule; a card number the command line gives that breaks
// one is a usage error (2), one the station's cards refuse a failure (1).
int CardNoUsageError(const QString& key) {
    // Lang takes a C string, so the key is passed as Latin-1 bytes. The usage error carries the
    // command name for UsageError's own message.
    return UsageError(kCommand, Lang(key.toLatin1().constData()));
}

// A plain failure without usage text, used when a card number conflicts with what the station
// holds, such as one of its master cards.
int CardNoError(const QString& key) {
    PrintError(Lang(key.toLatin1().constData()));
    return 1;
}

// Before anything is sent: an erase without --yes needs a terminal to ask on. Nothing when the
// run goes on, else its exit code 2.
std::optional<int> RequireEraseAnswer(const CardsArgs& a) {
    // isatty returns 1 only for a terminal. With --yes or a terminal on stdin, ConfirmErase can
    // settle the matter later. Otherwise the run ends here before the bus is touched.
    if (a.yes || isatty(STDIN_FILENO) == 1)
        return std::nullopt;
    return UsageError(kCommand, QStringLiteral("cards %1 erases the station's cards; give "
                                               "--yes when not on a terminal")
                                    .arg(a.action));
}

// Asks before the station's cards are erased, saying how many go (No unless the answer is yes).
// Nothing when the run goes on, else its exit code 1.
std::optional<int> ConfirmErase(const CardsArgs& a, const QString& question) {
    if (a.yes)
        return std::nullopt;
    // The question goes to standard error and is flushed before reading, so it shows even when
    // standard output is redirected.
    std::fputs((question + QStringLiteral(" [y/N] ")).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    // fgets keeps at most 15 characters plus the terminating zero; the accepted answers y and yes
    // fit easily.
    char answer[16] = {};
    // End of input, such as a closed stdin, counts as a refusal and exits 1 without a message.
    if (std::fgets(answer, sizeof answer, stdin) == nullptr)
        return 1;
    // Trimming and lowering make " Y" and "YES" count as yes; an empty line is a no.
    const QString reply = QString::fromLocal8Bit(answer).trimmed().toLower();
    if (reply == QLatin1String("y") || reply == QLatin1String("yes"))
        return std::nullopt;
    PrintError(QStringLiteral("nothing was changed"));
    return 1;
}

// A deletion that failed part-way: the window's message, then how far it got.
int DeletionFailure(const CardBatchFailure& failure) {
    PrintError(failure.Text());
    // For example: "3 of 10 cards were deleted before the failure".
    PrintError(QStringLiteral("%1 of %2 cards were deleted before the failure")
                   .arg(failure.cardsDone)
                   .arg(failure.cardsTotal));
    return 1;
}

// A write that failed part-way: the window's message, the cards confirmed and not confirmed,
// and what the station holds now.
int WriteFailure(const CardBatchFailure& failure) {
    PrintError(failure.Text());
    // Each line from WrittenLines goes to standard error after the main message.
    for (const QString& line : failure.WrittenLines())
        PrintError(line);
    return 1;
}

void PrintMasters(const QString& add, const QString& del) {
    // The same two lines are printed by list and by masters without --json.
    PrintOut(CaptionText("Label_MasterCard_Add") + QStringLiteral(": ") + add);
    PrintOut(CaptionText("Label_MasterCard_Delete") + QStringLiteral(": ") + del);
}

int ListCards(const CommandRunner& run, const CardsArgs& a, CardsRecord& record) {
    CheckAccessSupported(run);
    std::optional<DeviceCards> read;
    {
        // The inner scope destroys the progress display before any result is printed.
        TerminalProgress progress;
        read = ReadDeviceCardList(run, progress);
    }
    // A read that yields nothing is reported with the same message as a station without access
    // control.
    if (!read)
        throw OpFailure(QStringLiteral("APP_NotSupportAccess"));
    // The list read here also becomes the card snapshot attached to the history entry.
    record.cards = read;
    record.summary = QStringLiteral("%1 cards read").arg(read->cards.size());
    if (a.json) {
        QJsonArray cards;
        for (const CardItem& card : read->cards)
            cards.append(QJsonObject{{QStringLiteral("cardNo"), card.CardNo()},
                                     {QStringLiteral("userCode"), card.UserCode().toInt()}});
        // MastersJson supplies the master card fields; the count and the card array are added to
        // the same object.
        QJsonObject doc = MastersJson(read->mCardAdd, read->mCardDel);
        doc.insert(QStringLiteral("cardCount"), int(read->cards.size()));
        doc.insert(QStringLiteral("cards"), cards);
        PrintJson(doc);
        return 0;
    }
    PrintMasters(read->mCardAdd, read->mCardDel);
    PrintOut(CaptionText("Label_TotalCardCount") + QStringLiteral(": %1").arg(read->cards.size()));
    // Cards are printed in the order the read returned them.
    for (const CardItem& card : read->cards)
        PrintOut(card.CardNo() + QLatin1Char('\t') + card.UserCode());
    return 0;
}

int Backup(const CommandRunner& run, const CardsArgs& a, CardsRecord& record) {
    CheckAccessSupported(run);
    std::optional<DeviceCards> read;
    {
        TerminalProgress progress;
        // One call both reads the station and writes the file named by -o; its result is the list
        // that was saved.
        read = BackupCardsToFile(run, a.output, progress);
    }
    if (!read)
        throw OpFailure(QStringLiteral("APP_NotSupportAccess"));
    record.cards = read;
    record.summary = QStringLiteral("%1 cards saved to %2").arg(read->cards.size()).arg(a.output);
    PrintOut(Lang("APP_BackupComplete"));
    return 0;
}

int Restore(const CommandRunner& run, const CardsArgs& a, const CardList& cards,
            CardsRecord& record) {
    // The station's count is read before the question so it can name both numbers, for example 40
    // cards from the file against 120 held now.
    const int held = ReadStationCardCount(run);
    // A value from ConfirmErase is the exit code for stopping; nothing has been erased at that
    // point.
    if (const auto stop = ConfirmErase(
            a, LangNumbers("APP_ConfirmRestoreCards", {qint64(cards.size()), held})))
        return *stop;
    try {
        TerminalProgress progress;
        // The progress object is destroyed when the try block ends, also on a failure, before
        // WriteFailure prints.
        RestoreCards(run, cards, progress);
    } catch (const CardBatchFailure& failure) {
        record.Failed(failure);
        return WriteFailure(failure);
    }
    // The master cards are not written by a restore: they are not known here.
    record.cards = DeviceCards{cards, {}, {}};
    record.summary =
        QStringLiteral("%1 cards written from %2").arg(cards.size()).arg(a.values.first());
    PrintOut(Lang("APP_RestoreSucc"));
    return 0;
}

// Adds one card. One the station holds under another user code is moved only with --move.
int AddCard(const CommandRunner& run, const CardsArgs& a, const QString& cardNo,
            const QString& userCode, CardsRecord& record) {
    // The master cards are read first, so a card equal to one of them fails with exit 1 before the
    // card list is read.
    const QString key = CheckUserCardNo(cardNo, ReadMasterCards(run));
    if (!key.isEmpty())
        return CardNoError(key);
    std::optional<DeviceCards> read;
    {
        TerminalProgress progress;
        read = ReadDeviceCardList(run, progress);
    }
    // If the list could not be read, holder stays empty: the card is then sent without the --move
    // check.
    const std::optional<QString> holder =
        read ? UserCodeOfCard(read->cards, cardNo) : std::nullopt;
    // When the card is already held under the same code, nothing is sent and no summary is set.
    // The history then records "nothing was changed".
    if (holder && *holder == userCode) {
        PrintOut(QStringLiteral("card %1 is on the door station already with user code %2; "
                                "nothing was sent")
                     .arg(cardNo, userCode));
        return 0;
    }
    // This refusal prints its own message and exits 1 without setting record.failure.
    if (holder && !a.move) {
        PrintError(QStringLiteral("card %1 belongs to user code %2 on the door station; give "
                                  "--move to move it to user code %3")
                       .arg(cardNo, *holder, userCode));
        return 1;
    }
    // No catch here: a failure of the single add propagates to RunOnBusRecorded.
    AddSingleCard(run, cardNo, userCode);
    record.summary = QStringLiteral("card %1 added with user code %2").arg(cardNo, userCode);
    if (read) {
        // The list read just before, with the card where it is now.
        std::erase_if(read->cards, [&](const CardItem& card) { return card.CardNo() == cardNo; });
        // CardItem takes the user code first and the card number second.
        read->cards.emplace_back(userCode, cardNo);
        record.cards = read;
    }
    // holder is set only for a card that had another user code, because an equal code returned
    // earlier.
    if (holder)
        PrintOut(QStringLiteral("card %1 moved from user code %2 to user code %3")
                     .arg(cardNo, *holder, userCode));
    else
        PrintOut(Lang("APP_CardAddToDevice"));
    return 0;
}

int DeleteCards(const CommandRunner& run, const QStringList& cardNos, CardsRecord& record) {
    CheckAccessSupported(run);
    try {
        // The card numbers are passed in the order given on the command line.
        DeleteCardsFromDevice(run, true, cardNos);
    } catch (const CardBatchFailure& failure) {
        record.Failed(failure);
        return DeletionFailure(failure);
    }
    // For example: "cards deleted: 12345678, 00000042".
    record.summary = QStringLiteral("cards deleted: %1").arg(cardNos.join(QStringLiteral(", ")));
    PrintOut(Lang("APP_DeleteComplete"));
    return 0;
}

int ClearCards(const CommandRunner& run, const CardsArgs& a, CardsRecord& record) {
    // The count read before the question is also the summary's count, for example "120 cards
    // cleared".
    const int held = ReadStationCardCount(run);
    if (const auto stop = ConfirmErase(a, LangNumber("APP_ConfirmClearStationCards", held)))
        return *stop;
    // A failure of the clear propagates to RunOnBusRecorded; no partial count is kept.
    ClearDeviceCards(run);
    record.summary = QStringLiteral("%1 cards cleared").arg(held);
    PrintOut(Lang("APP_ClearAccessDataSucc"));
    return 0;
}

int Masters(const CommandRunner& run, const CardsArgs& a, CardsRecord& record) {
    if (a.values.isEmpty()) {
        // With no values the master cards are only read, and the summary records what was read.
        const MasterCards masters = ReadMasterCards(run);
        record.summary =
            QStringLiteral("master cards read: add %1, delete %2").arg(masters.add, masters.del);
        if (a.json)
            PrintJson(MastersJson(masters.add, masters.del));
        else
            PrintMasters(masters.add, masters.del);
        return 0;
    }
    // Both texts already passed CheckMasterCardNo in RunCardsCommand, and CheckAllowed ensured
    // exactly two values.
    const MasterCards wanted{a.values.at(0).trimmed(), a.values.at(1).trimmed()};
    ReadMasterCards(run);  // the station must have access control before anything is set
    SetMasterCards(run, wanted);
    record.summary =
        QStringLiteral("master cards set: add %1, delete %2").arg(wanted.add, wanted.del);
    // The JSON echoes the values that were sent, not a fresh read from the station.
    if (a.json)
        PrintJson(MastersJson(wanted.add, wanted.del));
    else
        PrintOut(Lang("APP_ManageCardAddSucc"));
    return 0;
}

}  // namespace

QString CardsCommandHelp() {
    // Assembled from three parts: the action list, the lines from CardSyncHelpLines, then the
    // rules, the JSON keys, the port options and the exit codes.
    return QStringLiteral(
               "Usage: kv450ctl [--port PATH | --com N | --simulate] cards ACTION [ARGS] "
               "[--log]\n"
               "\n"
               "The access cards of the linked KV450 door station. Every action first asks the\n"
               "station whether it has access control (command 0xC0).\n"
               "\n"
               "  list [--json]            the master cards, \"Total Card Count: N\" and one line\n"
               "                           per card in the station's order: card number, a tab,\n"
               "                           user code\n"
               "  backup -o FILE.acd       saves the cards and master cards to a card file\n"
               "  restore FILE.acd [--yes] erases the station's cards, then writes the file's "
               "cards\n"
               "                           (15 per command); the master cards are not "
               "written;\n"
               "                           a file of more than 1000 cards is refused before "
               "anything\n"
               "                           is erased\n"
               "  add CARDNO [USERCODE] [--move]\n"
               "                           adds one card (user code 00 to 32, default 00); a "
               "card the\n"
               "                           station holds under another user code is refused "
               "(exit 1,\n"
               "                           naming that user code) unless --move moves it\n"
               "  delete CARDNO...         deletes the cards, one command each, in the order "
               "given\n"
               "  clear [--yes]            erases every user card of the station\n"
               "  masters [ADD DEL] [--json]\n"
               "                           prints the two master cards, or sets both\n") +
           CardSyncHelpLines() +
           QStringLiteral(
               "\n"
               "Card numbers are 8 digits below 16777215: one that is not is a usage error, told\n"
               "before anything is sent. A user card may not equal a master card (a failure: the\n"
               "station's master cards are read first). restore and clear ask for confirmation\n"
               "on a terminal, saying how many cards go (the answer is no unless y is typed), "
               "and\n"
               "need --yes otherwise. A restore that fails part-way says how many cards were\n"
               "written and confirmed, how many were sent without confirmation, and how many "
               "the\n"
               "station holds now when it can still be asked.\n"
               "\n"
               "JSON (never translated): list gives masterCardAdd, masterCardDelete, cardCount "
               "and\n"
               "cards (each with cardNo, a text of 8 digits, and userCode, a number); masters\n"
               "gives masterCardAdd and masterCardDelete.\n"
               "\n") +
           PortOptionsHelp() +
           QStringLiteral("\nExit codes: 0 success, 1 failure, 2 usage error, 3 differences "
                          "(diff).\n");
}

int RunCardsCommand(const QStringList& args) {
    // Sync actions are handed the raw arguments before this command's options are parsed.
    if (IsCardSyncAction(args))
        return RunCardSyncCommand(args);
    BusArgs parsed;
    // A value from ParseBusCommand ends the run with that exit code; otherwise parsed holds the
    // options and the positional words.
    if (const auto done =
            ParseBusCommand(args, kCommand, CardsCommandHelp, &parsed, CardsOptions()))
        return *done;
    CardsArgs a;
    QString error;
    if (!TakeCardsArgs(parsed, &a, &error))
        return UsageError(kCommand, error);
    if (const QString problem = CheckAllowed(a); !problem.isEmpty())
        return UsageError(kCommand, problem);
    // An unusable output file is a failure (1) rather than a usage error, found before the bus is
    // opened.
    if (!a.output.isEmpty()) {
        if (const QString problem = OutputFileProblem(a.output); !problem.isEmpty()) {
            PrintError(problem);
            return 1;
        }
    }

    // The card number rules and the card file, before anything is sent.
    const QString& act = a.action;
    CardList restoreCards;
    if (act == QLatin1String("add") || act == QLatin1String("delete")) {
        // For add, only the first value is a card number; the second is a user code CheckAllowed
        // already checked.
        const QStringList numbers = act == QLatin1String("add") ? a.values.mid(0, 1) : a.values;
        for (const QString& cardNo : numbers) {
            if (const QString key = CheckDialogCardNo(cardNo, nullptr); !key.isEmpty())
                return CardNoUsageError(key);
        }
    } else if (act == QLatin1String("masters") && a.values.size() == 2) {
        // Each master card text is paired with its own key and passed to CheckMasterCardNo, the
        // add card with the add key and the delete card with the delete key.
        for (const auto& [text, emptyKey] : {std::pair{a.values.at(0), "APP_InputMCard_Add"},
                                             std::pair{a.values.at(1), "APP_InputMCard_Del"}}) {
            if (const QString key = CheckMasterCardNo(text, emptyKey); !key.isEmpty())
                return CardNoUsageError(key);
        }
    } else if (act == QLatin1String("restore")) {
        const QString& file = a.values.first();
        // A missing file exits 1, not as a usage error.
        if (!QFileInfo(file).isFile()) {
            PrintError(QStringLiteral("%1: no such file").arg(file));
            return 1;
        }
        // A problem CardListProblem finds is thrown inside the lambda, and RunReadingFile's result
        // is returned as the exit code when it is not 0. On 0, restoreCards holds the file's
        // cards.
        const int loaded = RunReadingFile(file, [&] {
            QString add;
            // The file's master cards are read into add and del but not kept, because a restore
            // does not write master cards.
            QString del;
            restoreCards = LoadCardFile(file, add, del);
            if (auto problem = CardListProblem(restoreCards))
                throw *problem;
            return 0;
        });
        if (loaded != 0)
            return loaded;
    }
    // This check runs only after every other check, so a script without --yes still gets the
    // earlier usage errors first.
    if (act == QLatin1String("restore") || act == QLatin1String("clear")) {
        if (const auto stop = RequireEraseAnswer(a))
            return *stop;
    }

    // The record lives on this stack frame and is shared by reference with describe, somethingDone
    // and the action lambda until RunOnBusRecorded returns.
    CardsRecord record;
    const RecordedRun recorded{
        .kind = CardsOperation(act),
        .describe =
            [&](OperationEntry& entry) {
                if (record.cards)
                    AttachCardSnapshot(entry, record.cards->cards, record.cards->mCardAdd,
                                       record.cards->mCardDel);
                // The summary is applied only to a success; a failure keeps the recorder's own
                // text.
                if (entry.result == OperationResult::Succeeded)
                    entry.summary = record.summary.isEmpty() ? QStringLiteral("nothing was changed")
                                                             : record.summary;
            },
        .somethingDone = [&] { return record.somethingDone; },
        .handledFailure = &record.failure};
    return RunOnBusRecorded(parsed, recorded, [&](const CommandRunner& run) {
        if (act == QLatin1String("list"))
            return ListCards(run, a, record);
        if (act == QLatin1String("backup"))
            return Backup(run, a, record);
        if (act == QLatin1String("restore"))
            return Restore(run, a, restoreCards, record);
        if (act == QLatin1String("add")) {
            // The dereference relies on CheckAllowed having refused a user code NormalizeUserCode
            // rejects. Without a user code, "00" is used.
            const QString userCode = a.values.size() > 1
                                         ? *NormalizeUserCode(a.values.at(1).trimmed())
                                         : QStringLiteral("00");
            return AddCard(run, a, a.values.first().trimmed(), userCode, record);
        }
        if (act == QLatin1String("delete")) {
            QStringList numbers;
            for (const QString& cardNo : a.values)
                numbers << cardNo.trimmed();
            // The card numbers are trimmed here, after the untrimmed texts passed
            // CheckDialogCardNo before the run.
            return DeleteCards(run, numbers, record);
        }
        if (act == QLatin1String("clear"))
            return ClearCards(run, a, record);
        // Only "masters" can reach this point, since CheckAllowed refused every other word.
        return Masters(run, a, record);
    });
}
