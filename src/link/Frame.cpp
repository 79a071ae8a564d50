/*
 * Builds outgoing bus frames and reassembles incoming ones byte by byte. BuildFrameBytes makes the
 * PC's unstuffed frames. StuffedFrame makes the door station's form, with 0x02/0x03 doubled and
 * the checksum taken over the stuffed bytes. FrameAssembler::Feed appends each received byte. On a
 * 0x03 it asks TryCompleteFrame to collapse doubled delimiters and accept the checksum under
 * either reading. After every byte, FrameCannotComplete decides whether to give up, and
 * IsDamagedFrame marks a failure that was a whole frame with a bad checksum.
 */
#include "link/Frame.h"

#include "link/Codecs.h"

namespace {

// Start, code, two length bytes, at least one payload byte, checksum and end byte make seven.
constexpr int kMinFrameLength = 7;  // a received frame carries at least one payload byte

bool IsDelimiter(char c) {
    return quint8(c) == kStx || quint8(c) == kEtx;
}

quint8 ByteSum(const QByteArray& bytes) {
    quint8 sum = 0;
    for (char c : bytes) {
        // The quint8 cast wraps the sum modulo 256: 0xF0 plus 0x20 gives 0x10.
        sum = quint8(sum + quint8(c));
    }
    return sum;
}

// Collapses doubled 0x02/0x03 between the first and the last byte; no checksum change.
QByteArray CollapseDoubled(const QByteArray& frame) {
    if (frame.size() < 2) {
        return frame;
    }
    QByteArray out;
    out.reserve(frame.size());
    out.append(frame.front());
    const qsizetype last = frame.size() - 1;
    // The first and last bytes are copied outside the loop, so the leading 0x02 and the trailing
    // 0x03 are never read as halves of a pair.
    for (qsizetype i = 1; i < last; ++i) {
        out.append(frame.at(i));
        // Three equal delimiters in a row leave two: the first pair collapses to one byte, and the
        // third starts a new check.
        if (IsDelimiter(frame.at(i)) && i + 1 < last && frame.at(i + 1) == frame.at(i)) {
            ++i;
        }
    }
    out.append(frame.back());
    return out;
}

// The declared payload length of gathered bytes whose length bytes sit at offsets 2 and 3.
// Throws BcdFormatError when they are not decimal.
int DeclaredLength(const QByteArray& bytes) {
    return int(BcdBytesToInt(bytes.mid(2, 2)));
}

}  // namespace

quint8 CalcChecksum(const QByteArray& bytes) {
    quint8 sum = ByteSum(bytes);
    // A sum of 0x1F becomes 0x4F; sums of 0x30 and above are kept.
    if (sum < 0x30) {
        sum = quint8(sum + 0x30);
    }
    return sum;
}

QByteArray BuildFrameBytes(quint8 code, const QByteArray& payload) {
    QByteArray frame;
    frame.reserve(payload.size() + 6);
    frame.append(char(kStx));
    frame.append(char(code));
    frame.append(IntToBcdBytes(payload.size(), 2));
    frame.append(payload);
    // The sum includes the start byte: for the PC acknowledgement 02 B1 30 31 30 it is 0x144, kept
    // as 0x44.
    frame.append(char(CalcChecksum(frame)));
    frame.append(char(kEtx));
    return frame;
}

QByteArray StuffedFrame(quint8 code, const QByteArray& payload) {
    QByteArray inner;
    inner.append(char(code));
    inner.append(IntToBcdBytes(payload.size(), 2));
    inner.append(payload);
    QByteArray frame;
    // Worst case: every inner byte doubled, plus the start, checksum and end bytes.
    frame.reserve(inner.size() * 2 + 3);
    frame.append(char(kStx));
    for (char c : inner) {
        frame.append(c);
        if (IsDelimiter(c)) {
            frame.append(c);
        }
    }
    // Computed over the stuffed bytes, start byte included; the checksum and the final 0x03 are
    // never doubled.
    frame.append(char(CalcChecksum(frame)));
    frame.append(char(kEtx));
    return frame;
}

QByteArray PcAckFrame() {
    return BuildFrameBytes(kPcAckCode, QByteArray("0"));
}

QByteArray ModelRequestFrame() {
    return BuildFrameBytes(kModelCode, QByteArray("0"));
}

QByteArray RemoveDoubledBytes(const QByteArray& frame, char delimiter) {
    if (frame.size() < 2) {
        return frame;
    }
    // The checksum byte is not copied; it is written at its own position with the correction
    // gathered over the bytes before it.
    const qsizetype checksumPos = frame.size() - 2;
    quint8 checksum = quint8(frame.at(checksumPos));
    QByteArray out;
    out.reserve(frame.size());
    for (qsizetype i = 0; i < frame.size(); ++i) {
        if (i == checksumPos) {
            out.append(char(checksum));
            continue;
        }
        out.append(frame.at(i));
        // The bound stops the checksum byte from being taken as the second half of a pair. Each
        // collapsed pair lowers the checksum by the delimiter modulo 256: one doubled 0x03 turns a
        // received 0x50 into 0x4D.
        if (frame.at(i) == delimiter && i + 1 < checksumPos && frame.at(i + 1) == delimiter) {
            ++i;
            checksum = quint8(checksum - quint8(delimiter));
        }
    }
    return out;
}

int UnstuffedLength(const QByteArray& gathered) {
    int count = 0;
    for (qsizetype i = 0; i < gathered.size(); ++i) {
        ++count;
        // Offset 0 is never paired, so the leading 0x02 counts once even when the code byte is
        // also 0x02; 02 03 03 30 counts 3.
        if (i > 0 && IsDelimiter(gathered.at(i)) && i + 1 < gathered.size() &&
            gathered.at(i + 1) == gathered.at(i)) {
            ++i;
        }
    }
    return count;
}

bool IsValidFrame(const QByteArray& frame) {
    if (frame.size() < kMinFrameLength) {
        return false;
    }
    // The body is start, code, two length bytes and payload, hence the length + 4 test.
    const QByteArray body = frame.left(frame.size() - 2);
    // Length bytes below 0x30 are refused before decoding.
    if (quint8(body.at(2)) < 0x30 || quint8(body.at(3)) < 0x30) {
        return false;
    }
    qint64 length = 0;
    try {
        length = BcdBytesToInt(body.mid(2, 2));
    } catch (const BcdFormatError&) {
        return false;
    }
    if (body.size() != length + 4) {
        return false;
    }
    return CalcChecksum(body) == quint8(frame.at(frame.size() - 2));
}

QByteArray TryCompleteFrame(const QByteArray& gathered) {
    // The raw bytes must end in 0x03 and reach the minimum length before any work is done.
    if (gathered.size() < kMinFrameLength || quint8(gathered.back()) != kEtx) {
        return {};
    }
    const QByteArray unstuffed = CollapseDoubled(gathered);
    if (quint8(unstuffed.back()) != kEtx) {
        return {};
    }
    const QByteArray body = unstuffed.left(unstuffed.size() - 2);
    // The unstuffed frame with the checksum of its own bytes: this is what the rest of
    // the program sees, and it passes IsValidFrame exactly when length and code fit.
    QByteArray frame = body;
    frame.append(char(CalcChecksum(body)));
    frame.append(char(kEtx));
    if (!IsValidFrame(frame)) {
        return {};
    }
    // The checksum as the door station computes it: over the frame as sent.
    const quint8 received = quint8(gathered.at(gathered.size() - 2));
    // This reading ignores the doubling and sums the raw received bytes up to the checksum.
    const bool matchesAsSent = CalcChecksum(gathered.left(gathered.size() - 2)) == received;
    // The older reading: subtract each doubled delimiter from the received checksum.
    const bool matchesCorrected =
        IsValidFrame(RemoveDoubledBytes(RemoveDoubledBytes(gathered, char(kStx)), char(kEtx)));
    if (!matchesAsSent && !matchesCorrected) {
        return {};
    }
    // Under either reading the returned frame carries the recomputed checksum, not the received
    // one.
    return frame;
}

bool FrameCannotComplete(const QByteArray& gathered) {
    // Too few bytes to judge, so gathering goes on.
    if (gathered.size() < kMinFrameLength) {
        return false;
    }
    if (quint8(gathered.at(2)) < 0x30 || quint8(gathered.at(3)) < 0x30) {
        return true;
    }
    int length = 0;
    try {
        length = DeclaredLength(gathered);
    } catch (const BcdFormatError&) {
        return true;  // a non-decimal length field can never give a valid frame
    }
    if (length > kMaxPayloadLength) {
        return true;
    }
    const int unstuffedLength = UnstuffedLength(gathered);
    // Start, code, two length bytes, checksum and end byte add 6: a declared length of 1 allows 7
    // unstuffed bytes, and an eighth means failure.
    if (unstuffedLength > length + 6) {
        return true;
    }
    if (unstuffedLength == length + 6) {
        // Every byte of the frame is there: it completes now or never.
        return TryCompleteFrame(gathered).isEmpty();
    }
    // Fewer bytes than the declared frame needs: it may still complete.
    return false;
}

bool IsDamagedFrame(const QByteArray& gathered) {
    if (gathered.size() < kMinFrameLength || quint8(gathered.front()) != kStx ||
        quint8(gathered.back()) != kEtx || quint8(gathered.at(2)) < 0x30 ||
        quint8(gathered.at(3)) < 0x30) {
        return false;
    }
    int length = 0;
    try {
        length = DeclaredLength(gathered);
    } catch (const BcdFormatError&) {
        return false;
    }
    // The full-length branch of FrameCannotComplete plus the checks on the start and end bytes, so
    // noise or a wrong length is not reported as damage.
    return length <= kMaxPayloadLength && UnstuffedLength(gathered) == length + 6 &&
           TryCompleteFrame(gathered).isEmpty();
}

quint8 FrameCode(const QByteArray& frame) {
    return frame.size() > 1 ? quint8(frame.at(1)) : 0;
}

QByteArray FramePayload(const QByteArray& frame) {
    // Frames shorter than 6 bytes give an empty payload instead of a negative length for mid.
    if (frame.size() < 6) {
        return {};
    }
    return frame.mid(4, frame.size() - 6);
}

FrameAssembler::Status FrameAssembler::Feed(quint8 byte) {
    // The result sticks: after Complete or Failed, bytes are ignored until Reset.
    if (m_status != Status::NeedMore) {
        return m_status;
    }
    m_gathered.append(char(byte));
    // A first byte other than 0x02 fails at once, without waiting for more.
    if (m_gathered.size() == 1) {
        if (byte != kStx) {
            m_status = Status::Failed;
        }
        return m_status;
    }
    if (m_gathered.size() > kMaxGatheredBytes) {
        m_status = Status::Failed;
        return m_status;
    }
    // A 0x03 may be a data byte or half of a doubled pair, so a failed completion attempt falls
    // through and gathering continues.
    if (byte == kEtx && m_gathered.size() >= 6) {
        m_frame = TryCompleteFrame(m_gathered);
        if (!m_frame.isEmpty()) {
            m_status = Status::Complete;
            return m_status;
        }
    }
    // Checked after every byte, so a bad length field or an overlong frame fails early rather than
    // at the time limit.
    if (FrameCannotComplete(m_gathered)) {
        m_status = Status::Failed;
        m_damaged = IsDamagedFrame(m_gathered);
    }
    return m_status;
}

// Clears all four fields so that the next Feed expects a new 0x02.
void FrameAssembler::Reset() {
    m_gathered.clear();
    m_frame.clear();
    m_status = Status::NeedMore;
    m_damaged = false;
}
