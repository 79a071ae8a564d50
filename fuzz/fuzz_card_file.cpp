// The access card file reader and writer: any bytes are read as a card file. A refused file
// leaves the master card outputs as they were. A file that reads is written again; that file
// must read to the same cards and master cards and write back to the same bytes
// (save(load(x)) == save(load(save(load(x)))), the input itself may be written differently).
// The cards also go through the card file page's list (at most 1000 rows, each number once).

#include "FuzzSupport.h"
#include "device/CardFile.h"
#include "device/DeviceFileError.h"
#include "ops/CardFileList.h"

#include <QSet>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    EnsureCoreApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString untouched = QStringLiteral("untouched");
    QString add = untouched;
    QString del = untouched;
    CardList cards;
    try {
        cards = LoadCardFileBytes(FuzzBytes(data, size), add, del);
    } catch (const DeviceFileError&) {
        FUZZ_CHECK(add == untouched && del == untouched);
        return 0;
    }
    FUZZ_CHECK(qsizetype(cards.size()) <= kMaxCardFileCards);
    const QByteArray saved = CardFileBytes(cards, add, del);

    QString add2;
    QString del2;
    CardList cards2;
    try {
        cards2 = LoadCardFileBytes(saved, add2, del2);
    } catch (const DeviceFileError& e) {
        std::fprintf(stderr, "a saved card file does not read: %s\n", e.what());
        PrintBytes("saved", saved);
        std::abort();
    }
    FUZZ_CHECK(cards2 == cards);
    FUZZ_CHECK(add2 == add && del2 == del);
    FUZZ_CHECK(CardFileBytes(cards2, add2, del2) == saved);

    CardFileList list;
    const CardFileList::AppendResult result = list.Load(cards);
    FUZZ_CHECK(list.Count() <= CardFileList::kMaxRows);
    FUZZ_CHECK(result.added == list.Count());
    FUZZ_CHECK(result.added + result.duplicates + result.overLimit == int(cards.size()));
    QSet<QString> numbers;
    for (const CardItem& card : list.Rows()) {
        FUZZ_CHECK(card.CardNo().size() <= 8);
        FUZZ_CHECK(!numbers.contains(card.CardNo()));
        numbers.insert(card.CardNo());
    }
    return 0;
}
