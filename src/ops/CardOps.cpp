/*
 * Runs the door station's card commands over a CommandRunner: each function builds a request,
 * sends it directly or through a runner wrapped by RidingOutLinkLoss, and turns the reply into a
 * return value or an OpFailure carrying a language key. Operations that change many cards wrap
 * failures in CardBatchFailure, so callers learn how many cards were confirmed, how many were sent
 * unconfirmed and, for a restore, what the station holds afterwards. Lists are checked by
 * CardListProblem before any frame is sent, which is why NormalizeUserCode's result is
 * dereferenced unchecked when frames are built. RestoreCards orders the steps as check, clear,
 * write, then reads the count back on a failure.
 */
#include "ops/CardOps.h"

#include <vector>

#include "device/CardFile.h"
#include "lang/LanguageTexts.h"
#include "link/CardCommands.h"
#include "ops/DeviceInfoOps.h"
#include "ops/LinkLoss.h"
#include "ops/OpCancelled.h"
#include "ops/OpExchange.h"

using ops_detail::Run;

namespace {

constexpr int kShortTimeOutMs = 2000;  // 0xC3, 0xC5, 0xC6, 0xC7
constexpr int kLongTimeOutMs = 10000;  // 0xC1, 0xC2, 0xC4, 0xC9
constexpr int kSwipeTimeOutMs = 500;   // 0xC8
constexpr char kDownloadFail[] = "APP_DownloadFail";
// The delete frame size and the per-command limit from the command definitions must agree, so a
// change to either fails the build here instead of letting DeleteCardFrame build frames the
// command cannot hold.
static_assert(kCardsPerDeleteFrame == kMaxCardsPerCmd);

// The result codes the station is known to answer a card command with, besides "1".
constexpr char kResultRefused = '0';  // no access control, or a card number it does not take
constexpr char kResultFull = '2';     // the card memory is full

// The station's answer after the page's message.
QString CodeDetail(char code) {
    // The leading space lets the detail be appended straight after the page's message.
    return u' ' + StationResultText(code);
}

// Sends a request that wants a result-code reply of class Reply and throws APP_DownloadFail
// unless it came back with "1"; a reply of that class with another code adds its code.
template <class Reply>
void RequireResult(const CommandRunner& run, DeviceCommand& request, int timeOutMs) {
    const ExchangeResult result = Run(run, request, timeOutMs, true);
    const Reply* reply = ReplyAs<Reply>(result.reply);
    if (result.succeeded && reply && reply->Succeeded())
        return;
    // Only a reply of the expected class has a code to report; a failed exchange, or a reply of
    // another class, gives the key with no detail.
    if (reply)
        throw OpFailure(kDownloadFail, CodeDetail(reply->SuccCode()));
    throw OpFailure(kDownloadFail);
}

// What a card read had done when the link was lost.
FailureDetail ReadPartWayText(int read, int expected) {
    // The detail is a function of the language source, so the sentence is built from whatever
    // texts it is given; the two numbers fill its placeholders in order, cards read first, then
    // the count expected.
    return FailureDetail::Of([read, expected](LangSource texts) {
        return QLatin1Char(' ') +
               FormatLangNumber(FormatLangNumber(texts("APP_CardReadPartWay"), read), expected);
    });
}

// Whether a request came back with a result-code reply "1".
bool Accepted(const CommandRunner& run, DeviceCommand& request, int timeOutMs) {
    const ExchangeResult result = Run(run, request, timeOutMs, true);
    const auto* reply = ReplyAs<ResultReply>(result.reply);
    return result.succeeded && reply && reply->Succeeded();
}

// A number the commands cannot carry is refused with the card number rules' message.
void RequireCardNoSyntax(const QString& cardNo) {
    const QString key = CheckCardNoSyntax(cardNo);
    if (!key.isEmpty())
        throw OpFailure(key, QStringLiteral(" (%1)").arg(cardNo));
}

// The 0xC4 frames of a list, built and packed before the first one is sent.
std::vector<std::unique_ptr<RequestC4AddCards>> BuildWriteFrames(const CardList& cards) {
    // Every card is checked before any frame is built, so a bad list throws with nothing sent, and
    // every user code reaching the dereference below has a value.
    if (auto problem = CardListProblem(cards))
        throw *problem;
    std::vector<std::unique_ptr<RequestC4AddCards>> frames;
    // Example: 31 cards give 3 frames holding 15, 15 and 1 cards.
    frames.reserve(size_t(WriteFrameCount(int(cards.size()))));
    std::unique_ptr<RequestC4AddCards> frame;
    // Moving the frame into the vector leaves it null, so the next card starts a new frame.
    const auto queue = [&] {
        frame->SetTimeOutLen(kLongTimeOutMs);
        frame->SetWantReturnData(true);
        frame->DoPacking();
        frames.push_back(std::move(frame));
    };
    for (const CardItem& card : cards) {
        if (!frame)
            frame = std::make_unique<RequestC4AddCards>();
        frame->AddCard(card.CardNo(), *NormalizeUserCode(card.UserCode()));
        if (frame->CardCount() == kCardsPerWriteFrame)
            queue();
    }
    // Queues the last, partly filled frame. When the count is a multiple of 15, frame is already
    // null here; an empty list yields no frames at all.
    if (frame)
        queue();
    return frames;
}

}  // namespace

QString StationResultText(char code) {
    // Only printable characters other than the space are shown as themselves. Anything else,
    // including the space, is shown as two hex digits, so a space appears as "0x20".
    const auto byte = static_cast<quint8>(code);
    const QString sent = byte > 0x20 && byte < 0x7F
                             ? QString(QLatin1Char(code))
                             : QStringLiteral("0x%1").arg(byte, 2, 16, QLatin1Char('0'));
    const char* key = "APP_StationAnswered";
    // Codes without a known meaning fall back to the generic sentence that just quotes the code.
    if (code == kResultRefused)
        key = "APP_StationAnsweredRefused";
    else if (code == kResultFull)
        key = "APP_StationAnsweredFull";
    return FormatLangText(Lang(key), sent);
}

CardBatchFailure::CardBatchFailure(const OpFailure& failure, int done, int total, int unconfirmed)
    : OpFailure(failure), cardsDone(done), cardsTotal(total), cardsUnconfirmed(unconfirmed) {}

QStringList CardBatchFailure::WrittenLines() const {
    // The confirmed line always comes first. The unconfirmed line appears only when a sent frame
    // was not confirmed, and the last line gives the count read back or says it is unknown.
    QStringList lines{LangNumbers("APP_CardsWrittenConfirmed", {cardsDone, cardsTotal})};
    if (cardsUnconfirmed > 0)
        lines << LangNumber("APP_CardsNotConfirmed", cardsUnconfirmed);
    lines << (stationCount ? LangNumber("APP_StationHoldsCards", *stationCount)
                           : Lang("APP_StationCardCountUnknown"));
    return lines;
}

QString CardBatchFailure::WrittenText() const {
    return Text() + u'\n' + WrittenLines().join(u'\n');
}

void CheckDeviceLinked(bool deviceLinked) {
    if (!deviceLinked)
        throw OpFailure(QStringLiteral("APP_DeviceOnlineError"));
}

void CheckAccessSupported(const CommandRunner& run) {
    // The master cards are dropped; the call is made for its checks, which throw on a failed query
    // or on a station without access control.
    ReadMasterCards(run);
}

int ReadStationCardCount(const CommandRunner& run) {
    const auto info = QueryAccessInfo(run);
    if (!info->HasAccess())
        throw OpFailure(QStringLiteral("APP_NotSupportAccess"));
    return info->CardCount();
}

std::optional<int> TryReadStationCardCount(const CommandRunner& run) {
    try {
        // Any OpFailure, including APP_NotSupportAccess, becomes nothing, so asking after a
        // failure never raises a second failure.
        return ReadStationCardCount(run);
    } catch (const OpFailure&) {
        return std::nullopt;
    }
}

std::optional<QString> UserCodeOfCard(const CardList& cards, const QString& cardNo) {
    // The first match wins, so a list holding a number twice gives the first card's user code.
    for (const CardItem& card : cards) {
        if (card.CardNo() == cardNo)
            return card.UserCode();
    }
    return std::nullopt;
}

std::optional<DeviceCards> ReadDeviceCardList(const CommandRunner& run, OpProgress& progress) {
    // Every exchange of the read goes through this wrapped runner, including the 0xC0 query.
    const CommandRunner ridden = RidingOutLinkLoss(run, progress);
    const auto info = QueryAccessInfo(ridden);
    if (!info->HasAccess())
        return std::nullopt;
    DeviceCards read;
    read.mCardAdd = info->MasterCardAdd();
    read.mCardDel = info->MasterCardDelete();
    const int expected = info->CardCount();
    progress.SetMaximum(expected);
    progress.Progress(0);
    progress.Step(Lang("APP_Uploading "));

    // qMax keeps a negative count from becoming a huge size_t reservation.
    read.cards.reserve(size_t(qMax(expected, 0)));
    // The loop has two stops: the reported count reached, or frame 66 sent. A station that sends
    // fewer cards than it reports is read through all 67 frames; one that sends more can end above
    // the expected count, because each frame is taken whole.
    for (int frameNo = 0; int(read.cards.size()) < expected && frameNo < kCardReadFrames;
         ++frameNo) {
        StopIfCancelled(progress, "APP_CardReadCancelled", int(read.cards.size()), expected);
        RequestC1ReadCardFrame request;
        request.SetFrameNo(frameNo);
        std::unique_ptr<ReplyC1CardFrame> reply;
        try {
            reply = ops_detail::AskOrFail<ReplyC1CardFrame>(ridden, request, kLongTimeOutMs,
                                                            "APP_UploadFail");
        } catch (const LinkLost&) {
            // Rethrown with how far the read got; the cards gathered in read are dropped with the
            // exception.
            throw LinkLost(ReadPartWayText(int(read.cards.size()), expected));
        }
        for (int i = 0; i < reply->CardCount(); ++i) {
            read.cards.emplace_back(reply->RoomNos(i), reply->CardNos(i));
            progress.Progress(-1);
        }
    }
    progress.Done();
    return read;
}

void ClearDeviceCards(const CommandRunner& run) {
    RequestC2ClearCards request;
    if (!Accepted(run, request, kLongTimeOutMs))
        throw OpFailure(QStringLiteral("APP_ClearAccessDataFail"));
}

std::optional<OpFailure> CardListProblem(const CardList& cards) {
    // The size is checked before any card, so an oversized list gets one message with both counts
    // rather than a per-card error.
    if (cards.size() > size_t(kMaxStationCards))
        return OpFailure(QStringLiteral("APP_TooManyCardsForStation"),
                         QList<qint64>{qint64(cards.size()), kMaxStationCards});
    // Stops at the first bad card in list order.
    for (const CardItem& card : cards) {
        const QString key = CheckCardNoSyntax(card.CardNo());
        if (!key.isEmpty())
            return OpFailure(key, QStringLiteral(" (%1)").arg(card.CardNo()));
        if (!NormalizeUserCode(card.UserCode()))
            return OpFailure(QStringLiteral("APP_InvalidFile"),
                             QStringLiteral(" (%1: %2)").arg(card.CardNo(), card.UserCode()));
    }
    return std::nullopt;
}

int WriteFrameCount(int cards) {
    // Examples: 0 cards give 0 frames, 15 give 1, and 16 give 2; a negative count is treated as 0.
    return (qMax(cards, 0) + kCardsPerWriteFrame - 1) / kCardsPerWriteFrame;
}

int WriteCardsToDevice(const CommandRunner& run, const CardList& cards, OpProgress& progress) {
    // Building happens before the wrapped runner is made, so a refused list throws before anything
    // is sent.
    const auto frames = BuildWriteFrames(cards);
    const CommandRunner ridden = RidingOutLinkLoss(run, progress);
    progress.Progress(-1);
    int written = 0;
    for (const auto& frame : frames) {
        // Cancelling is checked only between frames, so the count reported is always a multiple of
        // 15.
        StopIfCancelled(progress, "APP_CardWriteCancelled", written, int(cards.size()));
        ExchangeResult result;
        try {
            // The frame goes straight to the runner rather than through Run, because its timeout
            // and wish for return data were set when it was built.
            result = ridden(*frame);
        } catch (const LinkLost& lost) {
            throw CardBatchFailure(lost, written, int(cards.size()));
        }
        const auto* reply = ReplyAs<ResultReply>(result.reply);
        if (!(result.succeeded && reply && reply->Succeeded())) {
            const OpFailure failure = reply
                                          ? OpFailure(kDownloadFail, CodeDetail(reply->SuccCode()))
                                          : OpFailure(kDownloadFail);
            // Sent, not confirmed: the station may have stored the frame and lost its reply.
            throw CardBatchFailure(failure, written, int(cards.size()), frame->CardCount());
        }
        // Counted only once the station has accepted the frame.
        written += frame->CardCount();
        progress.Progress(-1);
    }
    return written;
}

int RestoreProgressMaximum(int cards) {
    // Example: 31 cards take 3 frames, so the maximum is 6.
    return WriteFrameCount(cards) + 3;
}

int RestoreCards(const CommandRunner& run, const CardList& cards, OpProgress& progress) {
    // A list the station cannot take is refused while the station still has its own cards.
    if (auto problem = CardListProblem(cards))
        throw *problem;
    progress.SetMaximum(RestoreProgressMaximum(int(cards.size())));
    progress.Progress(2);
    progress.Step(Lang("APP_Downloading"));
    try {
        // Only the clear uses this wrapped runner. WriteCardsToDevice is given the plain run and
        // wraps it itself.
        ClearDeviceCards(RidingOutLinkLoss(run, progress));
    } catch (const LinkLost& lost) {
        // Whether the station cleared its cards before the line went, nobody knows.
        throw CardBatchFailure(lost, 0, int(cards.size()));
    }
    progress.Progress(3);
    try {
        const int written = WriteCardsToDevice(run, cards, progress);
        progress.Done();
        return written;
    } catch (CardBatchFailure& failure) {
        // What the station holds now, as far as the link still lets us ask; a link lost for
        // good is not asked again.
        if (failure.LanguageKey() != LinkLost().LanguageKey())
            failure.stationCount = TryReadStationCardCount(run);
        // Rethrows the same object, now holding stationCount, which is why it was caught by
        // non-const reference.
        throw;
    }
}

int DownloadCardsToDevice(const CommandRunner& run, const CardList& cards, OpProgress& progress) {
    // Returning here keeps an empty list from clearing the station, which RestoreCards would do.
    if (cards.empty())
        return 0;
    return RestoreCards(run, cards, progress);
}

std::optional<DeviceCards> BackupCardsToFile(const CommandRunner& run, const QString& fileName,
                                             OpProgress& progress) {
    auto read = ReadDeviceCardList(run, progress);
    // The file is written only when the read found access control.
    if (read)
        SaveCardFile(fileName, read->cards, read->mCardAdd, read->mCardDel);
    return read;
}

void AddSingleCard(const CommandRunner& run, const QString& cardNo, const QString& userCode) {
    // The card number is trimmed before the check and the send; the user code is not.
    const CardList card = {CardItem(userCode, cardNo.trimmed())};
    if (auto problem = CardListProblem(card))
        throw *problem;
    RequestC7AddCard request;
    // CardListProblem has accepted the user code above, so NormalizeUserCode has a value here.
    request.AddCard(card.front().CardNo(), *NormalizeUserCode(userCode));
    RequireResult<ResultReply>(run, request, kShortTimeOutMs);
}

void DeleteCardFromDevice(const CommandRunner& run, bool deviceLinked, const QString& cardNo) {
    CheckDeviceLinked(deviceLinked);
    RequireCardNoSyntax(cardNo);
    RequestC3DeleteCards request;
    request.AddCard(cardNo);
    RequireResult<ReplyC3DeleteCards>(run, request, kShortTimeOutMs);
}

void DeleteCardFrame(const CommandRunner& run, const QStringList& cardNos) {
    // Too many cards are refused with the generic key and no detail, before any number is checked.
    if (cardNos.size() > kCardsPerDeleteFrame)
        throw OpFailure(kDownloadFail);
    RequestC3DeleteCards request;
    for (const QString& cardNo : cardNos) {
        RequireCardNoSyntax(cardNo);
        request.AddCard(cardNo);
    }
    RequireResult<ReplyC3DeleteCards>(run, request, kShortTimeOutMs);
}

int DeleteCardsFromDevice(const CommandRunner& run, bool deviceLinked, const QStringList& cardNos) {
    int deleted = 0;
    // Sends one command per card rather than using DeleteCardFrame. Any failure, including the
    // link check on the first card, stops the loop with the count deleted so far.
    for (const QString& cardNo : cardNos) {
        try {
            DeleteCardFromDevice(run, deviceLinked, cardNo);
        } catch (const OpFailure& failure) {
            throw CardBatchFailure(failure, deleted, int(cardNos.size()));
        }
        ++deleted;
    }
    return deleted;
}

MasterCards ReadMasterCards(const CommandRunner& run) {
    const auto info = QueryAccessInfo(run);
    if (!info->HasAccess())
        throw OpFailure(QStringLiteral("APP_NotSupportAccess"));
    return {info->MasterCardAdd(), info->MasterCardDelete()};
}

void WriteAddMasterCard(const CommandRunner& run, const QString& cardNo) {
    // The trimmed text is both checked and sent, so blanks around the field never reach the
    // station.
    RequireCardNoSyntax(cardNo.trimmed());
    RequestC5SetAddMaster request;
    request.SetMasterCardAdd(cardNo.trimmed());
    RequireResult<ResultReply>(run, request, kShortTimeOutMs);
}

void WriteDeleteMasterCard(const CommandRunner& run, const QString& cardNo) {
    RequireCardNoSyntax(cardNo.trimmed());
    RequestC6SetDeleteMaster request;
    request.SetMasterCardDelete(cardNo.trimmed());
    RequireResult<ResultReply>(run, request, kShortTimeOutMs);
}

void SetMasterCards(const CommandRunner& run, const MasterCards& masters) {
    WriteAddMasterCard(run, masters.add);
    WriteDeleteMasterCard(run, masters.del);
}

bool ResetCardScan(const CommandRunner& run) {
    RequestC9ResetSwipe request;
    return Accepted(run, request, kLongTimeOutMs);
}

QString ReadSwipedCard(const CommandRunner& run) {
    RequestC8ReadSwipe request;
    // Nothing is thrown here: a failed exchange or a reply of another class reads as no card.
    const ExchangeResult result = Run(run, request, kSwipeTimeOutMs, true);
    const auto* reply = ReplyAs<ReplyC8Swipe>(result.reply);
    return result.succeeded && reply ? reply->CardNo() : QString();
}

SwipeReading PollCardReader(const CommandRunner& run) {
    SwipeReading reading;
    reading.cardNo = ReadSwipedCard(run);
    // The reset is sent only after a card was seen, so an idle poll sends one command and a swipe
    // sends two.
    if (!reading.cardNo.isEmpty())
        reading.resetFailed = !ResetCardScan(run);
    return reading;
}
