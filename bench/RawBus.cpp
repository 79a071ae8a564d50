#include "RawBus.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "Frame.h"

RawBus::RawBus(const QString& devicePath) {
    m_fd = ::open(devicePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    termios tio{};
    if (::tcgetattr(m_fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_fd, TCSANOW, &tio);
    }
}

RawBus::~RawBus() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RawBus::ReadByte(quint8* byte, int timeoutMs) {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    return ::read(m_fd, byte, 1) == 1;
}

QByteArray RawBus::ReadFrame(int timeoutMs) {
    FrameAssembler assembler;
    quint8 byte = 0;
    while (ReadByte(&byte, timeoutMs)) {
        switch (assembler.Feed(byte)) {
            case FrameAssembler::Status::Complete:
                return assembler.Frame();
            case FrameAssembler::Status::Failed:
                return {};
            case FrameAssembler::Status::NeedMore:
                break;
        }
    }
    return {};
}

void RawBus::Write(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

bool RawBus::Exchange(quint8 code, const QByteArray& payload) {
    constexpr int kWaitMs = 1000;
    Write(QByteArray(1, char(kPollByte)));
    quint8 ready = 0;
    if (!ReadByte(&ready, kWaitMs) || ready != kReadyByte)
        return false;
    Write(BuildFrameBytes(code, payload));
    const QByteArray ack = ReadFrame(kWaitMs);
    if (ack.isEmpty() || FrameCode(ack) != 0xB0)
        return false;
    const QByteArray reply = ReadFrame(kWaitMs);
    if (reply.isEmpty() || FrameCode(reply) != code)
        return false;
    Write(BuildFrameBytes(0xB1, QByteArray(1, '0')));
    return true;
}
