/*
 * Checks the frame layer byte by byte: checksums, fixed frames, validity of unstuffed frames,
 * removal of doubled delimiter bytes, and the FrameAssembler that gathers a received stream one
 * byte at a time. Most tests are tables of hex streams fed through FeedAll, which records where an
 * attempt ended and what frame it produced. Stuffed frames, whose payload carries doubled 0x02 and
 * 0x03 bytes, get the most attention: the assembler must neither complete nor give up on any
 * prefix of one, must return the frame with the doubles removed and its checksum adjusted, and
 * must accept what StuffedFrame builds for random payloads.
 */
#include "link/Frame.h"

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray Hex(const char* text) {
    // Spaces are stripped so the tables can group bytes for reading.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

struct FeedResult {
    FrameAssembler::Status status = FrameAssembler::Status::NeedMore;
    QByteArray frame;
    int consumed = 0;  // bytes fed until the attempt ended
};

// Stops at the first status other than NeedMore, so consumed shows the byte at which an attempt
// failed or completed and later bytes are never fed. Frame is read whatever the status; Failed and
// NeedMore cases expect it empty.
FeedResult FeedAll(const QByteArray& bytes) {
    FrameAssembler assembler;
    FeedResult result;
    for (char c : bytes) {
        ++result.consumed;
        result.status = assembler.Feed(quint8(c));
        if (result.status != FrameAssembler::Status::NeedMore) {
            break;
        }
    }
    result.frame = assembler.Frame();
    return result;
}

TEST(Frame, Checksum) {
    // Worked: 0x02 + 0x37 + 0x30 + 0x31 + 0x30 = 0xCA, already at least 0x30, so it stays.
    EXPECT_EQ(CalcChecksum(Hex("02 37 30 31 30")), 0xCA);
    EXPECT_EQ(CalcChecksum(Hex("02 B1 30 31 30")), 0x44);
    EXPECT_EQ(CalcChecksum(Hex("2F")), 0x5F);     // below 0x30: 0x30 added
    EXPECT_EQ(CalcChecksum(Hex("30")), 0x30);     // 0x30 stays
    // 0xFF + 0x02 = 0x101 keeps its low byte 0x01, which is below 0x30, so 0x30 is added to give
    // 0x31.
    EXPECT_EQ(CalcChecksum(Hex("FF 02")), 0x31);  // wraps to 0x01
}

TEST(Frame, FixedFrames) {
    EXPECT_EQ(ModelRequestFrame(), Hex("02 37 30 31 30 CA 03"));
    EXPECT_EQ(PcAckFrame(), Hex("02 B1 30 31 30 44 03"));
    EXPECT_EQ(BuildFrameBytes(0x31, "0"), Hex("02 31 30 31 30 C4 03"));
    // With an empty payload six bytes remain, like the payload-less frame in CodeAndPayload.
    EXPECT_EQ(BuildFrameBytes(0x38, QByteArray()).size(), 6);

    // BuildFrame accepts this local struct with no base type, so any type giving CmdCode and
    // CmdData works with it.
    struct FakeCmd {
        quint8 CmdCode() const { return 0x37; }
        QByteArray CmdData() const { return "0"; }
    };
    EXPECT_EQ(BuildFrame(FakeCmd{}), ModelRequestFrame());
}

TEST(Frame, ValidityOfUnstuffedFrames) {
    struct Case {
        const char* hex;
        bool valid;
    };
    const Case cases[] = {
        {"02 37 30 31 30 CA 03", true},       {"02 37 30 31 30 CB 03", false},  // checksum
        {"02 37 30 32 30 CA 03", false},                                        // length says 2
        {"02 37 30 31 CA 03", false},                                           // too short
        {"02 37 2F 31 30 CA 03", false},  // length byte below 0x30
        {"02 37 3A 31 30 CA 03", false},  // non-decimal length
        {"02 34 30 33 30 02 31 FC 03", true},
    };
    for (const auto& c : cases) {
        // IsValidFrame takes frames already unstuffed; the last case shows a single 0x02 inside
        // the payload is valid there.
        EXPECT_EQ(IsValidFrame(Hex(c.hex)), c.valid) << c.hex;
    }
}

TEST(Frame, RemoveDoubledBytesCorrectsChecksumOfCompleteFrame) {
    // Removing a pair also lowers the checksum by the removed byte: 0xFE - 0x02 = 0xFC, and 0xFE -
    // 0x03 = 0xFB. A frame without pairs comes back unchanged.
    EXPECT_EQ(RemoveDoubledBytes(Hex("02 34 30 33 30 02 02 31 FE 03"), 0x02),
              Hex("02 34 30 33 30 02 31 FC 03"));
    EXPECT_EQ(RemoveDoubledBytes(Hex("02 34 30 33 30 03 03 31 FE 03"), 0x03),
              Hex("02 34 30 33 30 03 31 FB 03"));
    EXPECT_EQ(RemoveDoubledBytes(Hex("02 37 30 31 30 CA 03"), 0x02), Hex("02 37 30 31 30 CA 03"));
}

TEST(Frame, UnstuffedLengthCountsWithoutAltering) {
    // Each pair counts as one byte: twelve bytes holding two pairs give 10, and eight bytes ending
    // in two pairs of 0x03 give 6.
    EXPECT_EQ(UnstuffedLength(Hex("02 34 30 36 30 02 02 00 00 00 02 02")), 10);
    EXPECT_EQ(UnstuffedLength(Hex("02 34 30 36 30 02")), 6);  // trailing single counts once
    EXPECT_EQ(UnstuffedLength(Hex("02 34 30 36 03 03 03 03")), 6);
}

// Whole received streams fed byte by byte, with the outcome of the attempt.
TEST(Frame, AssemblyTable) {
    using S = FrameAssembler::Status;
    struct Case {
        const char* name;
        const char* stream;
        S status;
        const char* frame;  // expected unstuffed frame when Complete
        int consumed;       // bytes fed before the attempt ended (0: all)
    };
    const Case cases[] = {
        {"plain model request", "02 37 30 31 30 CA 03", S::Complete, "02 37 30 31 30 CA 03", 0},
        {"device ack", "02 B0 30 31 30 43 03", S::Complete, "02 B0 30 31 30 43 03", 0},
        {"doubled 0x02 in payload", "02 34 30 33 30 02 02 31 FE 03", S::Complete,
         "02 34 30 33 30 02 31 FC 03", 0},
        // Two doubled pairs: a partial frame must not be altered while its length is counted.
        {"two doubled pairs (name entries 1 and 29)", "02 34 30 36 30 02 02 00 00 00 02 02 D4 03",
         S::Complete, "02 34 30 36 30 02 00 00 00 02 D0 03", 0},
        // The first 0x03 of a data pair fails the completion test; assembly goes on.
        {"doubled 0x03 in payload", "02 34 30 33 30 03 03 35 34 03", S::Complete,
         "02 34 30 33 30 03 35 31 03", 0},
        {"0x02 and 0x03 doubled", "02 34 30 34 30 02 02 03 03 35 39 03", S::Complete,
         "02 34 30 34 30 02 03 35 34 03", 0},
        {"runs of delimiters", "02 91 30 36 30 03 03 03 03 03 03 02 02 02 02 43 03", S::Complete,
         "02 91 30 36 30 03 03 03 02 02 36 03", 0},
        // Sums as sent that wrap below 0x30 (0x100 -> 0x30): accepted as the station sent them.
        {"wrapped checksum over doubled 0x02", "02 C1 30 34 30 02 02 0A 9B 30 03", S::Complete,
         "02 C1 30 34 30 02 0A 9B FE 03", 0},
        {"wrapped checksum over doubled 0x03", "02 34 30 33 30 03 03 31 30 03", S::Complete,
         "02 34 30 33 30 03 31 FD 03", 0},
        {"wrapped checksum, 0x02 and 0x03 doubled", "02 34 30 34 30 02 02 03 03 31 35 03",
         S::Complete, "02 34 30 34 30 02 03 31 30 03", 0},
        // Checksum that matches only once the doubled bytes are subtracted: still accepted.
        {"older checksum reading", "02 C1 30 34 30 02 02 0A 9B 00 03", S::Complete,
         "02 C1 30 34 30 02 0A 9B FE 03", 0},
        {"checksum off by one over doubled bytes", "02 C1 30 34 30 02 02 0A 9B 31 03", S::Failed,
         "", 11},
        {"first byte not 0x02", "0B 02 37 30 31 30 CA 03", S::Failed, "", 1},
        {"length byte below 0x30", "02 37 30 2F 30 CA 03", S::Failed, "", 7},
        {"declared length 300", "02 37 33 30 30 30 30 30", S::Failed, "", 7},
        {"non-decimal length", "02 37 3A 30 30 30 30 30", S::Failed, "", 7},
        {"bad checksum", "02 37 30 31 30 CB 03", S::Failed, "", 7},
        {"longer than declared", "02 37 30 31 30 31 32 33", S::Failed, "", 7},
        {"incomplete", "02 37 30 31 30", S::NeedMore, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray stream = Hex(c.stream);
        const FeedResult r = FeedAll(stream);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.frame, Hex(c.frame));
        // A consumed value of 0 in the table means the whole stream was fed.
        EXPECT_EQ(r.consumed, c.consumed == 0 ? stream.size() : c.consumed);
        if (c.status == S::Complete) {
            // Every completed frame must also pass IsValidFrame, so the unstuffed frame's checksum
            // matches its bytes.
            EXPECT_TRUE(IsValidFrame(r.frame));
        }
    }
}

// While a stuffed frame arrives, none of its prefixes completes or is given up.
TEST(Frame, PrefixesOfStuffedFramesStayOpen) {
    const char* streams[] = {
        "02 34 30 36 30 02 02 00 00 00 02 02 D4 03",
        "02 34 30 34 30 02 02 03 03 31 35 03",
        "02 91 30 36 30 03 03 03 03 03 03 02 02 02 02 43 03",
    };
    for (const char* hex : streams) {
        const QByteArray stream = Hex(hex);
        // Every proper prefix is tried, since a doubled 0x03 can look like a closing byte: no
        // prefix may yield a frame or be judged unable to complete, while the whole stream must
        // yield one.
        for (qsizetype n = 1; n < stream.size(); ++n) {
            const QByteArray prefix = stream.left(n);
            EXPECT_TRUE(TryCompleteFrame(prefix).isEmpty()) << hex << " / " << n;
            EXPECT_FALSE(FrameCannotComplete(prefix)) << hex << " / " << n;
        }
        EXPECT_FALSE(TryCompleteFrame(stream).isEmpty()) << hex;
    }
}

TEST(Frame, CodeAndPayload) {
    const QByteArray frame = Hex("02 34 30 33 30 02 31 FC 03");
    EXPECT_EQ(FrameCode(frame), 0x34);
    // The payload excludes the start byte, code, two length bytes, checksum and end byte; the 0x02
    // inside stays single.
    EXPECT_EQ(FramePayload(frame), Hex("30 02 31"));
    EXPECT_EQ(FramePayload(Hex("02 38 30 30 9A 03")), QByteArray());
}

TEST(Frame, StuffedFrameOfDoubledPayload) {
    // Doubled bytes enter the checksum as sent: the unstuffed frame's 0xD0 plus the two extra 0x02
    // bytes gives 0xD4.
    EXPECT_EQ(StuffedFrame(0x34, Hex("30 02 00 00 00 02")),
              Hex("02 34 30 36 30 02 02 00 00 00 02 02 D4 03"));
    EXPECT_EQ(StuffedFrame(0xB0, "0"), Hex("02 B0 30 31 30 43 03"));
}

TEST(Frame, AssemblerResetStartsAgain) {
    FrameAssembler assembler;
    // A first byte other than 0x02 fails at once but stays in Gathered; Reset clears Started so
    // the following bytes assemble a fresh frame.
    EXPECT_EQ(assembler.Feed(0x0B), FrameAssembler::Status::Failed);
    EXPECT_EQ(assembler.Gathered(), Hex("0B"));
    assembler.Reset();
    EXPECT_FALSE(assembler.Started());
    for (char c : ModelRequestFrame()) {
        assembler.Feed(quint8(c));
    }
    EXPECT_EQ(assembler.Frame(), ModelRequestFrame());
}

// Every frame a door station sends, whatever its payload, is understood.
// A frame whole but for its checksum is damaged (the trace shows it); noise, a frame cut off or
// one of the wrong length is not.
TEST(Frame, DamagedFramesAreWholeButForTheirChecksum) {
    const auto spoiled = [](QByteArray frame) {
        // Adds one to the checksum byte, second from the end, leaving the frame's structure
        // intact.
        char& sum = frame[frame.size() - 2];
        sum = char(quint8(sum) + 1);
        return frame;
    };
    const QByteArray trace = StuffedFrame(0x91, Hex("30 30 05 01 31 0A FF"));
    const QByteArray doubled = StuffedFrame(0x91, Hex("30 30 07 02 03 0A"));
    const struct {
        const char* name;
        QByteArray bytes;
        bool damaged;
    } cases[] = {
        {"a whole frame", trace, false},
        {"its checksum spoiled", spoiled(trace), true},
        {"with doubled delimiters, its checksum spoiled", spoiled(doubled), true},
        {"cut off before its end", spoiled(trace).left(trace.size() - 1), false},
        {"a payload byte missing", spoiled(trace).remove(5, 1), false},
        {"a byte too many", spoiled(trace).insert(5, char(0x30)), false},
        {"no frame start", spoiled(trace).mid(1), false},
        {"a length that is no number", spoiled(trace).replace(2, 1, "A"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsDamagedFrame(c.bytes), c.damaged);
        FrameAssembler assembler;
        FrameAssembler::Status status = FrameAssembler::Status::NeedMore;
        for (char b : c.bytes) {
            status = assembler.Feed(quint8(b));
            if (status != FrameAssembler::Status::NeedMore)
                break;
        }
        // The assembler must give the same verdict as IsDamagedFrame, and for a damaged frame fail
        // with every fed byte kept in Gathered.
        EXPECT_EQ(assembler.Damaged(), c.damaged);
        if (c.damaged) {
            EXPECT_EQ(status, FrameAssembler::Status::Failed);
            EXPECT_EQ(assembler.Gathered(), c.bytes);
        }
    }
}

TEST(Frame, StuffedFramesRoundTrip) {
    // The fixed seed keeps the 10000 payloads the same on every run.
    std::mt19937 rng(4501);
    const quint8 codes[] = {0x30, 0x31, 0x34, 0x36, 0x37, 0x91, 0x95, 0x97, 0xB0, 0xC1, 0xC8};
    std::uniform_int_distribution<int> pick(0, int(std::size(codes)) - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> small(0, 5);
    int wrappedChecksums = 0;
    for (int iteration = 0; iteration < 10000; ++iteration) {
        const int length = 1 + int(rng() % 120);
        QByteArray payload;
        for (int i = 0; i < length; ++i) {
            // Plenty of delimiters, runs of them included.
            const int s = small(rng);
            // s is 0 or 1 in two of six draws, so about a third of the bytes are 0x02 or 0x03.
            payload.append(char(s == 0 ? 0x02 : s == 1 ? 0x03 : byte(rng)));
        }
        const quint8 code = codes[pick(rng)];
        const QByteArray stuffed = StuffedFrame(code, payload);
        // Frames longer than kMaxGatheredBytes are skipped; only frames within the assembler's
        // gathering limit are checked.
        if (stuffed.size() > kMaxGatheredBytes) {
            continue;
        }
        const FeedResult r = FeedAll(stuffed);
        ASSERT_EQ(r.status, FrameAssembler::Status::Complete) << stuffed.toHex(' ').toStdString();
        ASSERT_EQ(r.consumed, stuffed.size());
        ASSERT_EQ(FrameCode(r.frame), code);
        ASSERT_EQ(FramePayload(r.frame), payload);
        ASSERT_TRUE(IsValidFrame(r.frame));
        // Checksum bytes below 0x60 include every value a sum below 0x30 takes once 0x30 is added
        // (0x2F becomes 0x5F), so the count shows that path was reached.
        if (quint8(stuffed.at(stuffed.size() - 2)) < 0x60) {
            ++wrappedChecksums;
        }
    }
    EXPECT_GT(wrappedChecksums, 0);  // the wrap case was exercised
}

}  // namespace
