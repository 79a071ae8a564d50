// ParseReply for every registered reply code (information, trace and card replies): the first
// input byte picks the code among the registered 'R' entries, the rest is the payload. ParseReply
// never throws; a reply it gives is of the registered class and keeps code and payload.

#include "FuzzSupport.h"
#include "link/DeviceCommand.h"
#include "link/Frame.h"

#include <typeindex>
#include <vector>

namespace {

std::vector<quint8> ReplyCodes() {
    std::vector<quint8> codes;
    for (const QByteArray& key : DeviceCmdManager().Keys()) {
        if (key.startsWith('R')) {
            codes.push_back(quint8(key.mid(1).toUInt(nullptr, 16)));
        }
    }
    return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<quint8> codes = ReplyCodes();
    FUZZ_CHECK(!codes.empty());
    if (size < 1) {
        return 0;
    }
    const quint8 code = codes[data[0] % codes.size()];
    const QByteArray payload = FuzzBytes(data + 1, size - 1).left(kMaxPayloadLength);
    const QByteArray frame = BuildFrameBytes(code, payload);
    FUZZ_CHECK(payload.isEmpty() || IsValidFrame(frame));

    const std::unique_ptr<DeviceCommand> reply = ParseReply(frame);
    if (reply) {
        const auto cls = DeviceCmdManager().GetCmdClass('R', code);
        FUZZ_CHECK(cls.has_value());
        const DeviceCommand& object = *reply;
        FUZZ_CHECK(std::type_index(typeid(object)) == cls->Type());
        FUZZ_CHECK(reply->CmdCode() == code);
        FUZZ_CHECK(reply->CmdData() == payload);
    }
    return 0;
}
