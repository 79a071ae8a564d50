// The frame assembler fed an arbitrary byte stream, as the communication thread feeds it what
// the line delivers. Every frame it completes must pass the frame check, be exactly the frame
// of its own code and payload, and go through ParseReply; a parsed reply keeps code and payload.
// The assembler never gathers more than the bytes one frame may have.

#include "FuzzSupport.h"
#include "link/DeviceCommand.h"
#include "link/Frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FrameAssembler assembler;
    for (std::size_t i = 0; i < size; ++i) {
        const FrameAssembler::Status status = assembler.Feed(data[i]);
        // The byte that goes over the limit is the one that fails the frame.
        FUZZ_CHECK(assembler.Gathered().size() <= kMaxGatheredBytes + 1);
        if (status == FrameAssembler::Status::NeedMore) {
            FUZZ_CHECK(assembler.Gathered().size() <= kMaxGatheredBytes);
            FUZZ_CHECK(assembler.Frame().isEmpty());
            continue;
        }
        if (status == FrameAssembler::Status::Complete) {
            const QByteArray frame = assembler.Frame();
            if (!IsValidFrame(frame) ||
                frame != BuildFrameBytes(FrameCode(frame), FramePayload(frame))) {
                PrintBytes("gathered", assembler.Gathered());
                PrintBytes("frame", frame);
                FUZZ_CHECK(!"a completed frame is a valid frame of its code and payload");
            }
            FUZZ_CHECK(quint8(assembler.Gathered().back()) == kEtx);
            const std::unique_ptr<DeviceCommand> reply = ParseReply(frame);
            if (reply) {
                FUZZ_CHECK(reply->CmdCode() == FrameCode(frame));
                FUZZ_CHECK(reply->CmdData() == FramePayload(frame));
            }
        }
        // Complete or Failed: the thread starts over with the next byte.
        FUZZ_CHECK(assembler.Feed(0x02) == status);  // no byte is taken until Reset
        assembler.Reset();
        FUZZ_CHECK(!assembler.Started());
    }
    return 0;
}
