// The device file reader and writer: any bytes are read as a device file. A file that is refused
// leaves the record as it was. A file that reads is written again, and that file must read and
// write back to the very same bytes (load, save, load gives the same bytes). The first save may
// differ from the input: the reader takes what the writer normalises (blanks around numbers,
// attribute order, another encoding), so save(load(x)) is compared with
// save(load(save(load(x)))).

#include "FuzzSupport.h"
#include "device/DeviceFile.h"
#include "device/DeviceFileError.h"
#include "device/DeviceRecord.h"

namespace {

DeviceFileInfo FixedInfo() {
    DeviceFileInfo info;
    info.pcName = QStringLiteral("FUZZ");
    info.exportTime = QStringLiteral("2026-01-01 00:00:00");
    return info;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    EnsureCoreApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const DeviceFileInfo info = FixedInfo();
    static const QByteArray freshBytes = [] {
        DeviceRecord fresh;
        return DeviceFileBytes(fresh, FixedInfo());
    }();
    const QString name = QStringLiteral("fuzz.ddx");

    DeviceRecord first;
    try {
        LoadDeviceFileBytes(first, FuzzBytes(data, size), name);
    } catch (const DeviceFileError&) {
        FUZZ_CHECK(DeviceFileBytes(first, info) == freshBytes);  // a refused file changes nothing
        return 0;
    }
    const QByteArray saved = DeviceFileBytes(first, info);

    DeviceRecord second;
    try {
        LoadDeviceFileBytes(second, saved, name);
    } catch (const DeviceFileError& e) {
        std::fprintf(stderr, "a saved device file does not read: %s\n", e.what());
        PrintBytes("saved", saved);
        std::abort();
    }
    const QByteArray again = DeviceFileBytes(second, info);
    if (again != saved) {
        PrintBytes("saved", saved);
        PrintBytes("saved again", again);
        FUZZ_CHECK(again == saved);
    }
    return 0;
}
