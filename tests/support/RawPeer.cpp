/*
 * Opens a line as a raw file descriptor, either an existing device path or the master of a new
 * pseudo-terminal, and moves bytes through it with poll loops bounded by deadlines. Write, Read,
 * ReadQuiet and SeesHangUp share m_fd; HangUp closes it and sets it to -1. SplitDeviceFrames
 * unstuffs and checks the station's frames in a byte buffer, and ReadFrames feeds it bytes from a
 * peer one at a time.
 */
#include "support/RawPeer.h"

#include <QFile>

#include <fcntl.h>
#include <stdlib.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds until end, clamped to 0 once past, so the value can go straight into poll, where 0
// returns at once while a negative timeout would wait forever.
int MsLeft(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return int(std::max<qint64>(0, left.count()));
}

}  // namespace

RawPeer::RawPeer(const QString& path) {
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_fd >= 0) {
        // cfmakeraw turns off echo, line editing and byte translation, so every byte value passes
        // unchanged.
        termios tio{};
        ::tcgetattr(m_fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_fd, TCSANOW, &tio);
    }
}

// A peer is returned even on failure, with m_fd at -1 and no slave path, so callers check IsOpen.
// grantpt and unlockpt must succeed before the slave can be opened.
std::unique_ptr<RawPeer> RawPeer::NewPseudoTerminal() {
    std::unique_ptr<RawPeer> peer(new RawPeer);  // private constructor
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
        if (master >= 0)
            ::close(master);
        return peer;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    peer->m_fd = master;
    peer->m_slavePath = QString::fromLocal8Bit(name);
    return peer;
}

RawPeer::~RawPeer() {
    HangUp();
}

void RawPeer::HangUp() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// The master is non-blocking, so a full line makes write fail instead of block; the loop then
// waits up to 100 ms for room. Bytes still unwritten after 5 s are dropped.
void RawPeer::Write(const QByteArray& bytes) {
    qsizetype done = 0;
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (m_fd >= 0 && done < bytes.size() && MsLeft(end) > 0) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else {
            pollfd pfd{m_fd, POLLOUT, 0};
            ::poll(&pfd, 1, 100);
        }
    }
}

QByteArray RawPeer::Read(int count, int timeoutMs) {
    QByteArray got;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Each read asks for at most count minus what came, so no byte past count is taken; a timeout,
    // a poll without POLLIN or an end of line returns what came so far.
    while (got.size() < count) {
        pollfd pfd{m_fd, POLLIN, 0};
        if (::poll(&pfd, 1, MsLeft(end)) <= 0 || !(pfd.revents & POLLIN))
            break;
        char buffer[512];
        const ssize_t n =
            ::read(m_fd, buffer, size_t(std::min<qsizetype>(sizeof buffer, count - got.size())));
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}

QByteArray RawPeer::ReadQuiet(int quietMs) {
    QByteArray got;
    // Each poll waits quietMs afresh, so this returns only after a silence of quietMs; a steady
    // stream keeps it reading.
    for (;;) {
        pollfd pfd{m_fd, POLLIN, 0};
        if (::poll(&pfd, 1, quietMs) <= 0 || !(pfd.revents & POLLIN))
            break;
        char buffer[512];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}

bool RawPeer::SeesHangUp(int timeoutMs) {
    pollfd pfd{m_fd, POLLIN, 0};
    if (::poll(&pfd, 1, timeoutMs) <= 0)
        return false;
    // A readable line is probed with one read: 0 or an error counts as a hang-up, while a real
    // byte is consumed and lost.
    if (pfd.revents & (POLLHUP | POLLERR))
        return true;
    char byte;
    return ::read(m_fd, &byte, 1) <= 0;
}

// Example: "02 30 03" gives the bytes 0x02 0x30 0x03.
QByteArray Hex(const char* spaced) {
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

std::vector<DeviceFrame> SplitDeviceFrames(const QByteArray& raw, int* strayBytes) {
    std::vector<DeviceFrame> frames;
    int stray = 0;
    qsizetype i = 0;
    while (i < raw.size()) {
        if (raw.at(i) != 0x02) {
            ++stray;
            ++i;
            continue;
        }
        // Inside a frame every 0x02/0x03 but the delimiters comes twice.
        QByteArray body;  // unstuffed, from the code byte to the checksum
        quint32 sentSum = 0x02;
        qsizetype j = i + 1;
        bool ended = false;
        while (j < raw.size()) {
            const char b = raw.at(j);
            // A doubled byte is one data byte, but both wire copies enter the sum.
            if ((b == 0x02 || b == 0x03) && j + 1 < raw.size() && raw.at(j + 1) == b) {
                body.append(b);
                sentSum += 2u * quint8(b);
                j += 2;
                continue;
            }
            if (b == 0x03) {
                ended = true;
                ++j;
                break;
            }
            body.append(b);
            sentSum += quint8(b);
            j += 1;
        }
        // The rest of raw is left unparsed and not counted as stray, so ReadFrames can split again
        // once more bytes arrive.
        if (!ended || body.size() < 4)
            break;  // incomplete: leave it
        DeviceFrame frame;
        frame.code = quint8(body.at(0));
        frame.payload = body.mid(3, body.size() - 4);
        const quint8 checksum = quint8(body.back());
        // The sum covers the start byte and every wire byte before the checksum, low byte only,
        // raised by 0x30 when below 0x30. Example: 02 41 30 30 58 gives 0xFB, so a checksum of
        // 0xFB is correct; a low byte of 0x10 would expect 0x40.
        quint8 expected = quint8((sentSum - checksum) & 0xFF);
        if (expected < 0x30)
            expected = quint8(expected + 0x30);
        frame.checksumOk = checksum == expected;
        // Counts start and end bytes and both copies of doubled bytes.
        frame.rawLength = int(j - i);
        frames.push_back(frame);
        i = j;
    }
    if (strayBytes)
        *strayBytes = stray;
    return frames;
}

std::vector<DeviceFrame> ReadFrames(RawPeer& peer, int count, int timeoutMs) {
    QByteArray raw;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The whole buffer is split again after each byte read, so frames always come from its
        // start; one byte at most is added per round.
        const std::vector<DeviceFrame> frames = SplitDeviceFrames(raw);
        if (int(frames.size()) >= count || MsLeft(end) == 0)
            return frames;
        const QByteArray more = peer.Read(1, MsLeft(end));
        if (more.isEmpty())
            return frames;
        raw += more;
    }
}
