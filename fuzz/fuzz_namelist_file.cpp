// The name-list file reader (the text file, or its CSV form when built with
// KV450_FUZZ_NAMELIST_CSV): any bytes are imported into the 32 rows of the name list table. A
// refused file leaves the rows untouched; an import changes only room numbers and names, within
// their lengths. The rows are then exported as a text file and imported again.
//
// The round trip cannot be exact: export writes "room name" per line, and import cuts a line
// longer than 20 characters (21 with a space) before splitting it, so a full room number with a
// full name comes back shorter. What must hold is that the cut settles at once: the second export
// equals the third, save(load(save(load(x)))) == save(load(save(load(save(load(x)))))).

#include "FuzzSupport.h"
#include "device/DeviceFileError.h"
#include "ops/NameListExchange.h"

#ifdef KV450_FUZZ_NAMELIST_CSV
constexpr bool kCsv = true;
#else
constexpr bool kCsv = false;
#endif

namespace {

NameListRows FreshRows() {
    NameListRows rows;
    for (int n = 1; n <= kNameListFileLines; ++n) {
        NameListRow row;
        row.address = QStringLiteral("%1").arg(n, 2, 10, QChar('0'));
        row.fdDip = QString::number(n);
        row.roomNo = QStringLiteral("R%1").arg(n);
        row.name = QStringLiteral("Name %1").arg(n);
        row.btnIndex = n % 3 ? n : -1;
        row.btnPos = QString::number(n % 3 ? 48 + n : -1);
        rows.push_back(row);
    }
    return rows;
}

void CheckOnlyTextsChanged(const NameListRows& rows, const NameListRows& before) {
    FUZZ_CHECK(rows.size() == before.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        FUZZ_CHECK(rows[i].address == before[i].address && rows[i].fdDip == before[i].fdDip &&
                   rows[i].btnPos == before[i].btnPos && rows[i].btnIndex == before[i].btnIndex);
        FUZZ_CHECK(rows[i].roomNo.size() <= kRoomNoMaxLength);
        FUZZ_CHECK(rows[i].name.size() <= kNameMaxLength);
    }
}

// Import of a file this program wrote: it must read.
NameListRows Reimport(const QByteArray& bytes) {
    NameListRows rows = FreshRows();
    try {
        ImportNameListBytes(bytes, false, rows);
    } catch (const DeviceFileError& e) {
        std::fprintf(stderr, "an exported name list does not import: %s\n", e.what());
        PrintBytes("exported", bytes);
        std::abort();
    }
    CheckOnlyTextsChanged(rows, FreshRows());
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    EnsureCoreApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const NameListRows fresh = FreshRows();
    NameListRows rows = fresh;
    NameListImportResult result;
    try {
        result = ImportNameListBytes(FuzzBytes(data, size), kCsv, rows);
    } catch (const DeviceFileError&) {
        FUZZ_CHECK(rows == fresh);
        return 0;
    }
    CheckOnlyTextsChanged(rows, fresh);
    FUZZ_CHECK(result.rowsRead >= 0 && result.rowsRead <= kNameListFileLines);
    for (int row : result.changedRows) {
        FUZZ_CHECK(row >= 0 && row < result.rowsRead);
    }

    const QByteArray first = NameListFileBytes(rows);
    const QByteArray second = NameListFileBytes(Reimport(first));
    const QByteArray third = NameListFileBytes(Reimport(second));
    if (third != second) {
        PrintBytes("first export", first);
        PrintBytes("second export", second);
        PrintBytes("third export", third);
        FUZZ_CHECK(third == second);
    }
    return 0;
}
