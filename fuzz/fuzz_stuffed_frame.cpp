// The stuffed-frame round trip: the input is a code byte and a payload. The frame the door
// station sends for them (0x02/0x03 doubled, checksum over the frame as sent) must be completed
// by the assembler at its last byte and not before, and come out as the unstuffed frame of the
// same code and payload; TryCompleteFrame on the whole frame agrees.
// A payload of no bytes is skipped: every received frame carries at least one payload byte.
// The code byte is never 0x02 or 0x03 (no command has such a code, so the station never doubles
// it; the assembler reads the length bytes at their fixed offsets): the input's first byte is
// taken as code unless it is a delimiter, then it is moved off it.

#include "FuzzSupport.h"
#include "link/DeviceCommand.h"
#include "link/Frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const quint8 code = (data[0] == kStx || data[0] == kEtx) ? quint8(data[0] | 0x30) : data[0];
    const QByteArray payload = FuzzBytes(data + 1, size - 1).left(kMaxPayloadLength);
    const QByteArray stuffed = StuffedFrame(code, payload);
    const QByteArray expected = BuildFrameBytes(code, payload);
    FUZZ_CHECK(IsValidFrame(expected));

    if (stuffed.size() > kMaxGatheredBytes) {
        // Longer than the assembler gathers: the station never sends such a frame whole
        // (the assembler must give up on it, never accept a part of it).
        FrameAssembler assembler;
        for (char c : stuffed) {
            FUZZ_CHECK(assembler.Feed(quint8(c)) != FrameAssembler::Status::Complete);
        }
        return 0;
    }

    FrameAssembler assembler;
    for (qsizetype i = 0; i < stuffed.size(); ++i) {
        const FrameAssembler::Status status = assembler.Feed(quint8(stuffed.at(i)));
        const bool last = i + 1 == stuffed.size();
        const FrameAssembler::Status wanted =
            last ? FrameAssembler::Status::Complete : FrameAssembler::Status::NeedMore;
        if (status != wanted) {
            std::fprintf(stderr, "status %d at byte %lld of %lld\n", int(status),
                         static_cast<long long>(i), static_cast<long long>(stuffed.size()));
            PrintBytes("stuffed", stuffed);
            FUZZ_CHECK(status == wanted);
        }
    }
    FUZZ_CHECK(assembler.Frame() == expected);
    FUZZ_CHECK(TryCompleteFrame(stuffed) == expected);
    FUZZ_CHECK(FrameCode(expected) == code && FramePayload(expected) == payload);
    const std::unique_ptr<DeviceCommand> reply = ParseReply(expected);
    if (reply) {
        FUZZ_CHECK(reply->CmdData() == payload);
    }
    return 0;
}
