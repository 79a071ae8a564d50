// The simulated door station's byte engine (StationEngine with every command handler), driven by
// a script read from the input. Each step starts with an opcode byte:
//   0: one raw byte from the PC;
//   1: a well-formed request frame: code byte, length byte (mod 64), payload bytes;
//   2: time passes (next byte * 4 ms) and the engine's timers run;
//   3: a line fault is switched (next byte picks it and its value);
//   4: the line is pulled (the engine forgets a partial frame).
// Whatever the engine emits must be a ready byte or a frame the PC's assembler completes at its
// last byte (unless a fault corrupts replies or appends noise), with the code of an
// acknowledgement, a trace frame or the request just taken; acknowledgements carry "0" or "1" and
// every trace frame parses. The station's logs stay within their bounds.

#include "FuzzSupport.h"
#include "link/DeviceCommand.h"
#include "link/Frame.h"
#include "sim/StationEngine.h"

#include <optional>

namespace {

class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_pos >= m_size; }
    quint8 Next() { return m_pos < m_size ? m_data[m_pos++] : 0; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

void ApplyFault(quint8 selector, quint8 value, StationCore& core) {
    std::lock_guard lock(core.mutex);
    SimFaults& faults = core.faults;
    switch (selector % 10) {
        case 0:
            faults.noReadyByte = value & 1;
            break;
        case 1:
            faults.refuseAck = value & 1;
            break;
        case 2:
            faults.dropAcks = value % 4;
            break;
        case 3:
            faults.noReply = value & 1;
            break;
        case 4:
            faults.corruptChecksum = value & 1;
            break;
        case 5:
            faults.noiseBytes = value % 3;
            break;
        case 6:
            faults.refusedCardCode = (value & 1) ? QByteArray(1, char(value >> 1)) : QByteArray();
            break;
        case 7:
            faults.quietAfterCode = (value & 1) ? -1 : int(value);
            break;
        case 8:
            core.traceIntervalMs = (value % 4) * 50;
            break;
        default:
            core.traceBackToBack = value & 1;
            break;
    }
}

// One emitted byte string as the PC would take it.
void CheckEmitted(const QByteArray& bytes, std::optional<quint8> requestCode, bool clean) {
    FUZZ_CHECK(!bytes.isEmpty());
    if (bytes.size() == 1 && quint8(bytes.at(0)) == kReadyByte) {
        return;
    }
    if (!clean) {
        return;
    }
    FrameAssembler assembler;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const FrameAssembler::Status status = assembler.Feed(quint8(bytes.at(i)));
        const bool last = i + 1 == bytes.size();
        if (status !=
            (last ? FrameAssembler::Status::Complete : FrameAssembler::Status::NeedMore)) {
            PrintBytes("emitted", bytes);
            FUZZ_CHECK(!"an emitted frame is completed at its last byte");
        }
    }
    const QByteArray frame = assembler.Frame();
    const quint8 code = FrameCode(frame);
    if (code == kDeviceAckCode) {
        const QByteArray payload = FramePayload(frame);
        FUZZ_CHECK(payload == "0" || payload == "1");
    } else if (code == kTraceCode) {
        if (!ParseReply(frame)) {
            PrintBytes("trace frame", frame);
            FUZZ_CHECK(!"a trace frame parses");
        }
    } else {
        FUZZ_CHECK(requestCode.has_value() && code == *requestCode);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    EnsureCoreApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const HandlerRegistry handlers = StandardHandlers();
    StationCore core;
    core.traceIntervalMs = 0;
    StationEngine engine(core, handlers);
    StationEngine::Clock::time_point now{};
    std::vector<StationEngine::Emit> out;

    const auto clean = [&core] {
        std::lock_guard lock(core.mutex);
        return !core.faults.corruptChecksum && core.faults.noiseBytes == 0;
    };
    // The code of the request the engine took last (its replies carry that code).
    const auto lastRequestCode = [&core]() -> std::optional<quint8> {
        std::lock_guard lock(core.mutex);
        if (core.receivedFrames.empty())
            return std::nullopt;
        return FrameCode(core.receivedFrames.back());
    };
    const auto feed = [&](const QByteArray& bytes) {
        for (char c : bytes) {
            now += std::chrono::milliseconds(1);
            out.clear();
            const bool wasClean = clean();
            engine.OnByte(quint8(c), now, out);
            const std::optional<quint8> requestCode = lastRequestCode();
            for (const StationEngine::Emit& sent : out) {
                CheckEmitted(sent.bytes, requestCode, wasClean);
            }
        }
    };

    Script script(data, size);
    while (!script.AtEnd()) {
        switch (script.Next() % 5) {
            case 0:
                feed(QByteArray(1, char(script.Next())));
                break;
            case 1: {
                const quint8 code = script.Next();
                const int length = script.Next() % 64;
                QByteArray payload;
                for (int i = 0; i < length; ++i) {
                    payload.append(char(script.Next()));
                }
                feed(BuildFrameBytes(code, payload));
                break;
            }
            case 2: {
                now += std::chrono::milliseconds(4 * script.Next());
                out.clear();
                const bool wasClean = clean();
                engine.OnTick(now, false, out);
                for (const StationEngine::Emit& sent : out) {
                    CheckEmitted(sent.bytes, std::nullopt, wasClean);
                }
                (void)engine.NextDeadline();
                (void)engine.SendsBackToBack(now);
                break;
            }
            case 3: {
                const quint8 selector = script.Next();
                ApplyFault(selector, script.Next(), core);
                break;
            }
            default:
                engine.Reset();
                break;
        }
    }
    std::lock_guard lock(core.mutex);
    FUZZ_CHECK(core.receivedFrames.size() <= StationCore::kMaxLoggedFrames);
    return 0;
}
