// The card CSV reader: any bytes are read as a card CSV file. Bytes that are no text are refused
// with DeviceFileError. A file with a wrong line gives problems and no cards (and the problems'
// text in the current language). A file that reads is written as CSV again; that must read to
// the same cards and write back to the same bytes. The first write may differ from the input
// (encoding, separator, quoting, byte-order mark, header).

#include "FuzzSupport.h"
#include "device/DeviceFileError.h"
#include "ops/CardFileList.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    EnsureCoreApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CsvRead read;
    try {
        read = ParseCardCsv(FuzzBytes(data, size));
    } catch (const DeviceFileError&) {
        return 0;
    }
    if (!read.problems.empty()) {
        FUZZ_CHECK(read.cards.empty());
        // A file of wrong lines lists a bounded number of them and counts the others.
        FUZZ_CHECK(read.problems.size() <= std::size_t(kMaxListedCsvProblems));
        FUZZ_CHECK(read.unlistedProblems == 0 ||
                   read.problems.size() == std::size_t(kMaxListedCsvProblems));
        for (const CsvProblem& problem : read.problems) {
            FUZZ_CHECK(problem.line >= 1 && !problem.key.isEmpty());
        }
        (void)CsvProblemsText(read.problems, read.unlistedProblems);
        return 0;
    }
    const QByteArray saved = CardCsvBytes(read.cards);
    const CsvRead again = ParseCardCsv(saved);
    if (!again.problems.empty() || again.cards != read.cards) {
        PrintBytes("saved", saved);
        std::fprintf(stderr, "problems %zu, cards %zu of %zu\n", again.problems.size(),
                     again.cards.size(), read.cards.size());
        FUZZ_CHECK(again.problems.empty() && again.cards == read.cards);
    }
    FUZZ_CHECK(CardCsvBytes(again.cards) == saved);

    CardFileList list;
    list.Append(read.cards);
    FUZZ_CHECK(list.Count() <= CardFileList::kMaxRows);
    return 0;
}
