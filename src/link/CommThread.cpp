#include "CommThread.h"

#include "Codecs.h"
#include "Frame.h"
#include "PortFactory.h"
#include "SerialPort.h"

#include <poll.h>

#include <exception>

using namespace commtiming;

namespace {

quint32 Ms(milliseconds d) {
    return quint32(d.count());
}

}  // namespace

TRS485CommThread::TRS485CommThread() : TRS485CommThread(CommUnit()) {}

TRS485CommThread::TRS485CommThread(TCommShared& shared)
    : TRS485CommThread(MakeBytePort(QString(), TMy485Comm::kDefaultBaud), shared) {
    FPortByPath = true;
}

TRS485CommThread::TRS485CommThread(std::unique_ptr<BytePort> port, TCommShared& shared)
    : FShared(shared) {
    AdoptPort(std::move(port));
}

void TRS485CommThread::AdoptPort(std::unique_ptr<BytePort> port) {
    FRS485Comm = std::move(port);
    FSerial = dynamic_cast<TMy485Comm*>(FRS485Comm.get());
    FNet = dynamic_cast<TNetPort*>(FRS485Comm.get());
    // A port of the caller's keeps the path it was given until SetDevicePath.
    if (FSerial != nullptr) {
        FSerial->SetComPort(FComPort);
        FSerial->SetBaud(FBaud);
        if (!FDevicePath.isEmpty()) {
            FSerial->SetDevicePath(FDevicePath);
        }
    }
    if (FNet != nullptr) {
        FNet->SetBaud(FBaud);
        if (!FDevicePath.isEmpty()) {
            FNet->SetAddress(FDevicePath);
        }
    }
}

TRS485CommThread::~TRS485CommThread() {
    Stop();
}

void TRS485CommThread::SetComPort(int comPort) {
    FComPort = comPort;
    if (FSerial != nullptr) {
        FSerial->SetComPort(comPort);
    }
}

void TRS485CommThread::SetBaud(int baud) {
    FBaud = baud;
    if (FSerial != nullptr) {
        FSerial->SetBaud(baud);
    }
    if (FNet != nullptr) {
        FNet->SetBaud(baud);
    }
}

void TRS485CommThread::SetDevicePath(const QString& path) {
    FDevicePath = path;
    const bool network = PortKindOf(path) == PortKind::Network;
    if (FPortByPath && network != (FNet != nullptr)) {
        AdoptPort(MakeBytePort(path, FBaud));
        return;
    }
    if (FSerial != nullptr) {
        FSerial->SetDevicePath(path);
    }
    if (FNet != nullptr) {
        FNet->SetAddress(path);
    }
}

void TRS485CommThread::SetNewDeviceCallback(NewDeviceCallback callback) {
    std::lock_guard lock(FCallbackLock);
    FNewDeviceCallback = std::move(callback);
}

void TRS485CommThread::Start() {
    if (FThread.joinable()) {
        return;
    }
    FTerminated = false;
    FIsRunning = true;  // from the start, so a caller never sees a started thread as ended
    FThread = std::thread([this] { Execute(); });
}

void TRS485CommThread::Stop() {
    if (!FThread.joinable()) {
        return;
    }
    FTerminated = true;
    FShared.Wake();
    FThread.join();
}

bool TRS485CommThread::Connected() const {
    return FRS485Comm->Opened();
}

QString TRS485CommThread::DeviceType() const {
    std::lock_guard lock(FDeviceTypeLock);
    return FDeviceType;
}

void TRS485CommThread::SetDeviceType(const QString& type) {
    std::lock_guard lock(FDeviceTypeLock);
    FDeviceType = type;
}

QString TRS485CommThread::PortError() const {
    return FRS485Comm->LastOpenError();
}

QString TRS485CommThread::PortDescription() const {
    if (FNet != nullptr) {
        return FNet->Address();
    }
    return FSerial != nullptr ? FSerial->EffectivePath() : FDevicePath;
}

// ---------------------------------------------------------------------------------------
// Thread body

void TRS485CommThread::Execute() {
    FDeviceLinked = false;
    SetDeviceType(QString());
    FLinkCheckDue = true;
    FIsNewDeviceLink = false;
    FWantDataReturnType = wdrNone;
    FWasOpen = false;
    FOpenTried = false;
    FIsRunning = true;
    while (!FTerminated) {
        if (!FRS485Comm->Opened()) {
            TryOpen();
        }
        if (FRS485Comm->Opened()) {
            try {
                RunCycle();
            } catch (const std::exception&) {
                // The cycle is abandoned with whatever it had gathered.
                Pause(kErrorPause);
            }
        } else {
            CheckTimeouts();
            Pause(kClosedPortWait);
        }
        NotePortState();
    }
    FRS485Comm->Close();
    FIsRunning = false;
}

void TRS485CommThread::TryOpen() {
    if (FOpenTried && TickDiff(FLastOpenTry) < Ms(kReopenInterval)) {
        return;
    }
    FOpenTried = true;
    FLastOpenTry = GetTickCount32();
    try {
        FRS485Comm->Open();
    } catch (const std::exception&) {
        Pause(kErrorPause);
    }
    NotePortState();
}

// A port that went away (adapter pulled) drops the link: the station is out of reach, and
// when the port returns the link check finds a new link and the station is announced again.
void TRS485CommThread::NotePortState() {
    const bool open = FRS485Comm->Opened();
    if (FWasOpen && !open) {
        FDeviceLinked = false;
        FIsNewDeviceLink = false;
        FLinkCheckDue = true;
    }
    FWasOpen = open;
}

void TRS485CommThread::RunCycle() {
    ReceiveAndDispatch();
    if (FDeviceLinked) {
        if (CommandWaiting()) {
            SendCachedCommand();
        } else if (FIsNewDeviceLink && FDetectDev && FWantDataReturnType == wdrNone) {
            // Not while a command's reply is awaited: the model request would take over the
            // reply wait and the command would be left hanging until its caller gives up.
            RequestDeviceType();
        }
    }
    CheckDeviceLink();
    CheckTimeouts();
}

// ---------------------------------------------------------------------------------------
// Waiting

TRS485CommThread::Input TRS485CommThread::WaitInput(milliseconds limit, bool returnOnWake) {
    if (returnOnWake && FWokenUp) {
        FWokenUp = false;
        return Input::Woken;
    }
    const quint32 start = GetTickCount32();
    for (;;) {
        if (FRS485Comm->CharReady()) {
            return Input::Byte;
        }
        if (!FRS485Comm->Opened()) {
            return Input::Closed;
        }
        const quint32 elapsed = TickDiff(start);
        if (elapsed > Ms(limit)) {
            return Input::TimedOut;
        }
        // One millisecond past the limit: the limits are "more than".
        const int remaining = int(Ms(limit) - elapsed) + 1;
        switch (FRS485Comm->WaitReadable(remaining, FShared.WakeFd())) {
            case BytePort::WaitResult::Readable:
                break;  // CharReady confirms at the top
            case BytePort::WaitResult::Closed:
                return Input::Closed;
            case BytePort::WaitResult::Woken:
                FShared.DrainWake();
                if (FTerminated) {
                    return Input::Woken;
                }
                if (returnOnWake) {
                    FWokenUp = false;
                    return Input::Woken;
                }
                FWokenUp = true;
                break;
            case BytePort::WaitResult::TimedOut:
                if (TickDiff(start) > Ms(limit)) {
                    return Input::TimedOut;
                }
                break;
        }
    }
}

void TRS485CommThread::Pause(milliseconds duration) {
    const quint32 start = GetTickCount32();
    while (!FTerminated) {
        const quint32 elapsed = TickDiff(start);
        if (elapsed >= Ms(duration)) {
            return;
        }
        struct pollfd pfd {
            FShared.WakeFd(), POLLIN, 0
        };
        if (::poll(&pfd, 1, int(Ms(duration) - elapsed)) > 0) {
            FShared.DrainWake();
            FWokenUp = true;
        }
    }
}

milliseconds TRS485CommThread::TransmitTime(qsizetype byteCount) const {
    if (FBaud <= 0) {
        return milliseconds(0);
    }
    // 10 bit times per byte (start, 8 data, stop), rounded up.
    const qint64 bits = qint64(byteCount) * 10;
    return milliseconds((bits * 1000 + FBaud - 1) / FBaud);
}

// ---------------------------------------------------------------------------------------
// Receiving

TRS485CommThread::ReadResult TRS485CommThread::ReadFrame(milliseconds firstByteLimit,
                                                         milliseconds frameLimit,
                                                         bool firstByteReturnsOnWake) {
    ReadResult result;
    if (WaitInput(firstByteLimit, firstByteReturnsOnWake) != Input::Byte) {
        return result;
    }
    FrameAssembler assembler;
    const quint32 firstByteTick = GetTickCount32();
    quint32 lastByteTick = firstByteTick;
    for (;;) {
        while (FRS485Comm->CharReady()) {
            const quint8 byte = FRS485Comm->ReadChar();
            if (!FRS485Comm->Opened()) {
                return result;
            }
            result.raw.append(char(byte));
            lastByteTick = GetTickCount32();
            switch (assembler.Feed(byte)) {
                case FrameAssembler::Status::Complete:
                    result.frame = assembler.Frame();
                    return result;
                case FrameAssembler::Status::Failed:
                    return result;
                case FrameAssembler::Status::NeedMore:
                    break;
            }
            if (TickDiff(firstByteTick) > Ms(frameLimit)) {
                return result;
            }
        }
        const quint32 sinceLast = TickDiff(lastByteTick);
        const quint32 sinceFirst = TickDiff(firstByteTick);
        const quint32 gap = Ms(kInterByteGap) + quint32(std::max(FRS485Comm->BurstGapMs(), 0));
        if (sinceLast > gap || sinceFirst > Ms(frameLimit)) {
            return result;
        }
        const quint32 wait = std::min(gap - sinceLast, Ms(frameLimit) - sinceFirst);
        const Input input = WaitInput(milliseconds(wait), false);
        if (input == Input::Closed || (input == Input::Woken && FTerminated)) {
            return result;
        }
    }
}

void TRS485CommThread::ReceiveAndDispatch() {
    const quint32 tick = GetTickCount32();
    const ReadResult read = ReadFrame(kFirstByteWait, kFrameLimit, true);
    WriteLogLine(read.raw, tick);
    if (read.frame.isEmpty() || !IsValidFrame(read.frame)) {
        return;
    }
    const quint8 code = FrameCode(read.frame);
    if (code != kDeviceAckCode && code != kTraceCode) {
        const QByteArray ack = PcAckFrame();
        FRS485Comm->PutString(ack);
        WriteLogLine(ack);
    }
    if (code == kDeviceAckCode) {
        return;  // a late acknowledgement
    }
    if (code == kTraceCode) {
        HandleTraceFrame(read.frame);
        return;
    }
    switch (FWantDataReturnType) {
        case wdrNone:
            break;
        case wdrCommand:
            if (code == FWantDataReturnCode) {
                StoreCommandReply(read.frame);
                FWantDataReturnType = wdrNone;
            }
            break;
        case wdrDevType:
            if (code == FWantDataReturnCode) {
                HandleDeviceTypeReply(read.frame);
                FWantDataReturnType = wdrNone;
            }
            break;
    }
}

bool TRS485CommThread::WaitForByte(milliseconds limit) {
    return WaitInput(limit, false) == Input::Byte;
}

bool TRS485CommThread::WaitForAck(milliseconds limit) {
    const ReadResult read = ReadFrame(limit, kFrameLimit, false);
    WriteLogLine(read.raw);
    if (read.frame.isEmpty() || !IsValidFrame(read.frame)) {
        return false;
    }
    const QByteArray payload = FramePayload(read.frame);
    return FrameCode(read.frame) == kDeviceAckCode && !payload.isEmpty() &&
           quint8(payload.at(0)) == 0x30;
}

// ---------------------------------------------------------------------------------------
// Sending

bool TRS485CommThread::IsBusBusy() {
    const QByteArray poll(1, char(kPollByte));
    FRS485Comm->PutString(poll);
    WriteLogLine(poll);
    if (!WaitForByte(kReadyWait)) {
        return true;
    }
    const quint8 byte = FRS485Comm->ReadChar();
    WriteLogLine(QByteArray(1, char(byte)));
    return byte != kReadyByte;
}

bool TRS485CommThread::CommandWaiting() {
    if (FWantDataReturnType != wdrNone) {
        return false;
    }
    return FShared.WithCache([](TCommandCache& cache) {
        if (cache.CacheState != ccsPlaced || cache.TryCount >= kMaxTransmissions) {
            return false;
        }
        return !(cache.TryCount > 0 && TickDiff(cache.SendTick) < Ms(kRetransmitGap));
    });
}

void TRS485CommThread::SendCachedCommand() {
    if (IsBusBusy()) {
        return;
    }
    struct Taken {
        QByteArray frame;
        bool wantReturn = false;
        quint64 serial = 0;
        bool valid = false;
    };
    const Taken taken = FShared.WithCache([this](TCommandCache& cache) {
        Taken t;
        if (cache.CacheState != ccsPlaced) {
            return t;  // the caller gave up meanwhile
        }
        t.frame = cache.CommandStr;
        FCmdExecuteTimeOut = cache.CommandTimeout == 0 ? Ms(kDefaultReplyWait)
                                                       : quint32(std::max(cache.CommandTimeout, 0));
        cache.CacheState = ccsSending;
        ++cache.TryCount;
        t.wantReturn = cache.WantReturn;
        t.serial = cache.Serial;
        t.valid = true;
        return t;
    });
    if (!taken.valid) {
        return;
    }
    FSendingSerial = taken.serial;
    FRS485Comm->PutString(taken.frame);
    WriteLogLine(taken.frame);
    // The acknowledgement wait starts once the frame is on the line.
    const bool acked = WaitForAck(kAckWait + TransmitTime(taken.frame.size()));
    const quint32 now = GetTickCount32();
    if (!acked) {
        FShared.WithCache([&](TCommandCache& cache) {
            if (cache.Serial == taken.serial && cache.CacheState == ccsSending) {
                cache.CacheState = ccsPlaced;
                cache.SendTick = now;
            }
        });
    } else if (taken.wantReturn) {
        FWantDataReturnType = wdrCommand;
        FWantDataReturnCode = FrameCode(taken.frame);
        FReadReturnCmdStartTime = now;
    } else {
        FShared.WithCache([&](TCommandCache& cache) {
            if (cache.Serial == taken.serial && cache.CacheState == ccsSending) {
                cache.CacheState = ccsReturn;
            }
        });
    }
    FLastLinkCheckTick = now;
}

void TRS485CommThread::RequestDeviceType() {
    const QByteArray request = ModelRequestFrame();
    FRS485Comm->PutString(request);
    WriteLogLine(request);
    if (WaitForAck(kModelAckWait + TransmitTime(request.size()))) {
        FWantDataReturnType = wdrDevType;
        FWantDataReturnCode = kModelCode;
        FReadReturnCmdStartTime = GetTickCount32();
        FCmdExecuteTimeOut = Ms(kDefaultReplyWait);
        FIsNewDeviceLink = false;
    }
    FLastLinkCheckTick = GetTickCount32();
}

void TRS485CommThread::CheckDeviceLink() {
    if (FTracing || FWantDataReturnType != wdrNone || !FDetectDev) {
        return;
    }
    if (!FLinkCheckDue && TickDiff(FLastLinkCheckTick) <= Ms(kLinkCheckQuiet)) {
        return;
    }
    bool present = false;
    const QByteArray poll(1, char(kPollByte));
    for (int attempt = 0; attempt < kPollsPerLinkCheck && !present && !FTerminated; ++attempt) {
        FRS485Comm->PutString(poll);
        WriteLogLine(poll);
        if (WaitForByte(kReadyWait)) {
            const quint8 byte = FRS485Comm->ReadChar();
            WriteLogLine(QByteArray(1, char(byte)));
            present = byte == kReadyByte;
        }
        if (!present) {
            Pause(kErrorPause);
        }
        if (!FRS485Comm->Opened()) {
            return;  // went away meanwhile: NotePortState drops the link
        }
    }
    if (FTerminated && !present) {
        return;
    }
    FIsNewDeviceLink = present && !FDeviceLinked;
    if (FIsNewDeviceLink) {
        SetDeviceType(QString());
    }
    FDeviceLinked = present;
    FLastLinkCheckTick = GetTickCount32();
    FLinkCheckDue = false;
}

// ---------------------------------------------------------------------------------------
// Outcomes

void TRS485CommThread::CheckTimeouts() {
    switch (FWantDataReturnType) {
        case wdrCommand: {
            // Once a transmission is acknowledged the reply wait runs its full time-out,
            // whichever transmission it was.
            const bool expired = TickDiff(FReadReturnCmdStartTime) >= FCmdExecuteTimeOut;
            const bool stillWanted = FShared.WithCache([&](TCommandCache& cache) {
                if (cache.Serial != FSendingSerial) {
                    return false;  // its caller gave up and placed another command
                }
                if (expired && cache.CacheState != ccsNone) {
                    cache.CacheState = ccsTimeOut;
                    cache.ResultStr.clear();
                }
                return cache.CacheState == ccsSending;
            });
            if (expired || !stillWanted) {
                FWantDataReturnType = wdrNone;
            }
            break;
        }
        case wdrDevType:
            if (TickDiff(FReadReturnCmdStartTime) >= FCmdExecuteTimeOut) {
                FWantDataReturnType = wdrNone;
            }
            break;
        case wdrNone:
            FShared.WithCache([](TCommandCache& cache) {
                if (cache.CacheState == ccsPlaced &&
                    (cache.TryCount >= kMaxTransmissions ||
                     TickDiff(cache.PlaceTick) > quint32(std::max(cache.CommandTimeout, 0)))) {
                    cache.CacheState = ccsTimeOut;
                    cache.ResultStr.clear();
                }
            });
            break;
    }
}

void TRS485CommThread::StoreCommandReply(const QByteArray& frame) {
    FShared.WithCache([&](TCommandCache& cache) {
        if (cache.Serial == FSendingSerial && cache.CacheState == ccsSending) {
            cache.ResultStr = frame;
            cache.CacheState = ccsReturn;
        }
    });
}

void TRS485CommThread::HandleDeviceTypeReply(const QByteArray& frame) {
    std::unique_ptr<TBaseDeviceCmd> reply = ParseReply(frame);
    auto* model = dynamic_cast<TDeviceCmd_37_R*>(reply.get());
    if (model == nullptr) {
        return;
    }
    SetDeviceType(model->Modal());
    reply.release();
    std::unique_ptr<TDeviceCmd_37_R> owned(model);
    NewDeviceCallback callback;
    {
        std::lock_guard lock(FCallbackLock);
        callback = FNewDeviceCallback;
    }
    if (callback) {
        callback(std::move(owned));
    }
}

void TRS485CommThread::HandleTraceFrame(const QByteArray& frame) {
    if (!FTracing) {
        return;
    }
    std::unique_ptr<TBaseDeviceCmd> reply = ParseReply(frame);
    if (dynamic_cast<TDeviceCmd_91_R*>(reply.get()) == nullptr) {
        return;
    }
    FShared.AppendTraceFrame(
        std::unique_ptr<TDeviceCmd_91_R>(static_cast<TDeviceCmd_91_R*>(reply.release())));
}

void TRS485CommThread::WriteLogLine(const QByteArray& bytes, quint32 tick) {
    if (FWriteLog) {
        FShared.WriteLogLine(bytes, tick);
    }
}
