#pragma once

// Card operations on the door station (commands 0xC0 to 0xC9): plain functions over a runner,
// shared by the Access Control page, the card dialogs, kv450ctl and the tests. Each sends its
// commands in the order the page does; a failure throws OpFailure with the language key of
// the page's message and, where the station answered with a result other than "1", what it
// answered in words (StationResultText). Progress goes to the OpProgress given; on a failure
// the caller hides it (OpProgress::Done) as it ends the operation. The list reads and writes
// ride out a lost link (LinkLoss.h): they wait for it and go on, or stop with LinkLost saying
// how many cards were done.

#include <QString>
#include <QStringList>
#include <optional>

#include "device/DeviceRecord.h"
#include "ops/CardNumbers.h"
#include "ops/CommandRunner.h"
#include "ops/OpFailure.h"
#include "ops/OpProgress.h"

// A card read requests at most this many frames (0 to 66).
constexpr int kCardReadFrames = 67;
// Cards per 0xC4 frame when a list is written.
constexpr int kCardsPerWriteFrame = 15;
// The most user cards a door station holds.
constexpr int kMaxStationCards = 1000;

// The result code of a card command that was not "1", in words: the station's answer as it
// sent it ("5"; an unprintable byte as 0x05) and, for the codes the station is known to use,
// what it means ("0": refused, "2": card memory full).
QString StationResultText(char code);

// A failure part-way through an operation that changes cards frame by frame or card by card:
// Text() is the page's message; cardsDone of cardsTotal cards had been confirmed by the station
// before it, and cardsUnconfirmed more were sent in the frame that failed without being
// confirmed (the station may hold them or not). stationCount: the station's card count read
// after the failure, when the link allowed it.
struct CardBatchFailure : OpFailure {
    CardBatchFailure(const OpFailure& failure, int done, int total, int unconfirmed = 0);
    int cardsDone;
    int cardsTotal;
    int cardsUnconfirmed;
    std::optional<int> stationCount;

    // What a write did before the failure, one sentence a line: the cards written and
    // confirmed, those sent but not confirmed (when any), and the station's card count (or
    // that it could not be read).
    QStringList WrittenLines() const;
    // The page's message, then WrittenLines.
    QString WrittenText() const;
};

// What a card read brings: the user cards in device order and the two master cards
// ("00000000" when unset).
struct DeviceCards {
    CardList cards;
    QString mCardAdd;
    QString mCardDel;
};

// APP_DeviceOnlineError unless a device is linked; nothing is sent.
void CheckDeviceLinked(bool deviceLinked);

// QueryAccessInfo (0xC0, DeviceInfoOps.h; APP_CommunicationFailure), then APP_NotSupportAccess
// when the station has no access control. ReadMasterCards makes the same check and returns
// the master cards of the reply.
void CheckAccessSupported(const CommandRunner& run);

// CheckAccessSupported, returning the station's user card count (the 0xC0 reply's).
int ReadStationCardCount(const CommandRunner& run);
// The same after something went wrong: nothing (and no failure) when the exchange fails.
std::optional<int> TryReadStationCardCount(const CommandRunner& run);

// The user code of a card in a list read from the station; nothing when the list lacks it.
std::optional<QString> UserCodeOfCard(const CardList& cards, const QString& cardNo);

// Reads every user card: 0xC0, then (only with access control) 0xC1 for frames 0, 1, 2 ...
// while fewer cards than the 0xC0 card count have arrived and the frame number is at most 66.
// Progress: maximum = the card count, position 0, tip APP_Uploading, one step per card, Done at
// the end. Nothing when the station has no access control. A failed frame: APP_UploadFail (the
// cards read so far are dropped). Before each frame it asks the progress whether to stop:
// OpCancelled APP_CardReadCancelled with the cards read and the card count (they are dropped).
// The link lost for good: LinkLost, detail " (n of m cards were read; the cards read were not
// used.)".
std::optional<DeviceCards> ReadDeviceCardList(const CommandRunner& run, OpProgress& progress);

// 0xC2 (10000 ms): APP_ClearAccessDataFail unless a result-code reply with "1" comes back.
void ClearDeviceCards(const CommandRunner& run);

// The refusal of a list the station cannot take: more than kMaxStationCards cards
// (APP_TooManyCardsForStation with the list's count and the limit), a card breaking the card
// number rules (CheckCardNoSyntax; its key, detail " (<card number>)") or a user code outside
// 00 to 32 (APP_InvalidFile, detail " (<card number>: <user code>)"). Nothing when every card
// is fine.
std::optional<OpFailure> CardListProblem(const CardList& cards);

// The number of 0xC4 frames a list of n cards takes: ceil(n / 15).
int WriteFrameCount(int cards);

// Writes the cards in list order in 0xC4 frames of 15 (10000 ms each), all built first: one
// progress step once they are built, one per frame accepted. A list the station cannot take
// (CardListProblem) is refused before anything is sent. A frame without a result-code reply
// "1": CardBatchFailure APP_DownloadFail (with StationResultText when a result-code reply came
// back) counting the cards of the frames accepted before it as done and the frame's own cards
// as not confirmed; later frames are not sent. Before each
// frame it asks the progress whether to stop: OpCancelled APP_CardWriteCancelled with the cards
// written and the cards of the list. Master cards are never written. Returns the number of
// cards written. The link lost for good: a CardBatchFailure of LinkLost.
int WriteCardsToDevice(const CommandRunner& run, const CardList& cards, OpProgress& progress);

// The progress maximum of a restore or download of n cards: ceil(n / 15) + 3.
int RestoreProgressMaximum(int cards);

// Restore From File once the user has confirmed the list (the page has checked the link and run
// CheckAccessSupported first): the list is checked (CardListProblem: a list of more than 1000
// cards is refused here, before the station's cards are erased); progress maximum
// RestoreProgressMaximum(n), position 2, tip APP_Downloading; ClearDeviceCards; position 3;
// WriteCardsToDevice; Done. An empty list clears the station and writes nothing. Returns the
// number of cards written. A cancel is taken only after the clear, between frames: the station
// then holds the cards written and no others. A write that fails reads the station's card
// count (0xC0) into the CardBatchFailure when the link allows. The link lost for good at the
// clear: a CardBatchFailure of LinkLost with no card written.
int RestoreCards(const CommandRunner& run, const CardList& cards, OpProgress& progress);

// Download To Device of the card file page: as RestoreCards for n > 0; an empty list sends
// nothing (the page still reports APP_DownloadSucc). Returns the number of cards written.
int DownloadCardsToDevice(const CommandRunner& run, const CardList& cards, OpProgress& progress);

// Backup to File once the user has chosen the file (the page has checked the link and run
// CheckAccessSupported first): ReadDeviceCardList, then the card file with both master cards
// (written whole or not at all). Nothing is written, and nothing returned, when the station
// says it has no access control.
std::optional<DeviceCards> BackupCardsToFile(const CommandRunner& run, const QString& fileName,
                                             OpProgress& progress);

// The input dialog's AddSingleCard: one 0xC7 holding the card (2000 ms). APP_DownloadFail,
// with StationResultText when a result-code reply other than "1" came back. A card the station
// holds already is moved to the user code given (the caller asks first). The caller has checked
// the number (CheckUserCardNo); a number or user code the command cannot carry is refused as
// CardListProblem does, before anything is sent.
void AddSingleCard(const CommandRunner& run, const QString& cardNo, const QString& userCode);

// The card view's DeleteCardFromDevice: one 0xC3 holding the card (2000 ms); accepted only for
// a 0xC3 result-code reply "1"; APP_DownloadFail otherwise (with StationResultText when a 0xC3
// reply came back). Without a linked device APP_DeviceOnlineError and nothing is sent: the row must
// not be reported as deleted. A number breaking CheckCardNoSyntax is refused unsent.
void DeleteCardFromDevice(const CommandRunner& run, bool deviceLinked, const QString& cardNo);

// Cards per 0xC3 frame when several are deleted at once: the most the command holds.
constexpr int kCardsPerDeleteFrame = 21;

// One 0xC3 holding up to kCardsPerDeleteFrame cards (2000 ms), accepted as DeleteCardFromDevice
// accepts one; APP_DownloadFail otherwise. Numbers breaking CheckCardNoSyntax, or more cards
// than the frame holds, are refused unsent.
void DeleteCardFrame(const CommandRunner& run, const QStringList& cardNos);

// DeleteCardFromDevice for each card in the order given; a failure is a CardBatchFailure
// counting the cards deleted before it. Returns the number deleted.
int DeleteCardsFromDevice(const CommandRunner& run, bool deviceLinked, const QStringList& cardNos);

// Setup Master Card's read: QueryAccessInfo, APP_NotSupportAccess without access control.
MasterCards ReadMasterCards(const CommandRunner& run);

// 0xC5 (master card for adding) and 0xC6 (for deleting), 2000 ms each, reported like
// AddSingleCard (the text is trimmed; one breaking CheckCardNoSyntax is refused unsent). A
// failure of 0xC6 leaves 0xC5 done.
void WriteAddMasterCard(const CommandRunner& run, const QString& cardNo);
void WriteDeleteMasterCard(const CommandRunner& run, const QString& cardNo);
// Both, in that order.
void SetMasterCards(const CommandRunner& run, const MasterCards& masters);

// The card reader. ResetCardScan: 0xC9 (10000 ms), false unless a result-code reply "1" came
// back (the page shows APP_CommError and goes on). ReadSwipedCard: 0xC8 (500 ms), the card last
// swiped; empty when none, or when the poll brought no reply.
bool ResetCardScan(const CommandRunner& run);
QString ReadSwipedCard(const CommandRunner& run);

// One tick of a scan timer: ReadSwipedCard and, when it brought a card, ResetCardScan so that
// the swipe is reported once. resetFailed: the page shows APP_CommError, the card still counts.
struct SwipeReading {
    QString cardNo;  // empty: nothing swiped, keep waiting
    bool resetFailed = false;
};
SwipeReading PollCardReader(const CommandRunner& run);
