#include "link/SerialPort.h"

#include "link/ComPortMap.h"

// termios2 comes from the kernel headers; <termios.h> must not be included beside them.
#include <asm/termbits.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// How long a write may wait for room in the driver's output queue.
constexpr int kWriteRoomWaitMs = 1000;

QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The group that owns the device, for the "not in the group" hint.
QString DeviceGroup(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        return {};
    }
    const struct group* gr = ::getgrgid(st.st_gid);
    return gr != nullptr ? QString::fromLocal8Bit(gr->gr_name) : QString::number(st.st_gid);
}

QString OpenErrorText(const QString& path, int error) {
    QString text = path + QStringLiteral(": ") + ErrnoText(error);
    if (error == EACCES) {
        const QString group = DeviceGroup(QFile::encodeName(path));
        if (!group.isEmpty()) {
            text +=
                QStringLiteral(" (the user is not in the group \"%1\" of the device)").arg(group);
        }
    } else if (error == EBUSY || error == EWOULDBLOCK) {
        text += QStringLiteral(" (another program is using the port)");
    } else if (error == ENOENT) {
        text += QStringLiteral(" (no such device)");
    }
    return text;
}

struct StandardRate {
    int baud;
    unsigned int flag;
};

constexpr StandardRate kStandardRates[] = {
    {1200, B1200},     {2400, B2400},     {4800, B4800},     {9600, B9600},
    {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {921600, B921600},
};

StandardRate NearestStandardRate(int baud) {
    StandardRate best = kStandardRates[0];
    for (const StandardRate& rate : kStandardRates) {
        if (std::abs(rate.baud - baud) < std::abs(best.baud - baud)) {
            best = rate;
        }
    }
    return best;
}

void SetRate(struct termios2& tio, unsigned int flag, int baud) {
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= flag | (flag << IBSHIFT);
    tio.c_ispeed = baud;
    tio.c_ospeed = baud;
}

// Raw 8N1: no character translation, no echo, no signals, no software flow control (it
// would swallow 0x11/0x13 bytes). Hardware flow control and the modem lines stay as the
// driver reports them: some RS-485 adapters switch direction on them.
void MakeRaw8N1(struct termios2& tio) {
    tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                     IXANY | INPCK | IUCLC | IMAXBEL);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
}

}  // namespace

SerialPort::~SerialPort() {
    Close();
}

QString SerialPort::EffectivePath() const {
    return m_devicePath.isEmpty() ? ComPortDevicePath(m_comPort) : m_devicePath;
}

bool SerialPort::OpenPath(const QString& path) {
    if (m_opened) {
        return false;
    }
    m_devicePath = path;
    return Open();
}

bool SerialPort::Open() {
    if (m_opened) {
        return false;
    }
    const QString path = EffectivePath();
    if (path.isEmpty()) {
        SetOpenError(QStringLiteral("COM%1: no such port").arg(m_comPort));
        return false;
    }
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetOpenError(OpenErrorText(path, errno));
        return false;
    }
    // TIOCEXCL keeps other programs out (not root: hence the lock as well).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        SetOpenError(OpenErrorText(path, error));
        return false;
    }
    m_com = fd;
    ::ioctl(fd, TIOCEXCL);
    QString error;
    if (!Configure(error)) {
        Close();
        SetOpenError(path + QStringLiteral(": ") + error);
        return false;
    }
    // Nothing from before the open is seen.
    ::ioctl(fd, TCFLSH, TCIOFLUSH);
    m_vanished = false;
    SetOpenError(QString());
    m_opened = true;
    return true;
}

bool SerialPort::Configure(QString& error) {
    struct termios2 tio {};
    if (::ioctl(m_com, TCGETS2, &tio) != 0) {
        error = QStringLiteral("not a serial port (%1)").arg(ErrnoText(errno));
        return false;
    }
    MakeRaw8N1(tio);
    // The line first, then the rate: a real rate through BOTHER, else the nearest standard one.
    struct termios2 wanted = tio;
    SetRate(wanted, BOTHER, m_baud);
    if (::ioctl(m_com, TCSETS2, &wanted) != 0) {
        const StandardRate nearest = NearestStandardRate(m_baud);
        wanted = tio;
        SetRate(wanted, nearest.flag, nearest.baud);
        // Last, the line alone at the rate the driver has (a pseudo-terminal has no rate).
        if (::ioctl(m_com, TCSETS2, &wanted) != 0 && ::ioctl(m_com, TCSETS2, &tio) != 0) {
            error = QStringLiteral("line settings refused (%1)").arg(ErrnoText(errno));
            return false;
        }
    }
    struct termios2 achieved {};
    m_achievedBaud = ::ioctl(m_com, TCGETS2, &achieved) == 0 ? int(achieved.c_ospeed) : 0;
    // USB adapters otherwise may hold received bytes back for 16 ms; not every driver has it.
    struct serial_struct serial {};
    if (::ioctl(m_com, TIOCGSERIAL, &serial) == 0) {
        serial.flags |= ASYNC_LOW_LATENCY;
        ::ioctl(m_com, TIOCSSERIAL, &serial);
    }
    return true;
}

void SerialPort::Close() {
    if (m_com < 0) {
        return;
    }
    m_opened = false;
    // The exclusive flag belongs to the tty, not to our descriptor: on a pseudo-terminal it
    // outlives the close and would keep the next open out.
    ::ioctl(m_com, TIOCNXCL);
    ::flock(m_com, LOCK_UN);
    ::close(m_com);
    m_com = -1;
}

void SerialPort::CloseVanished() {
    m_vanished = true;
    Close();
}

bool SerialPort::CharReady() {
    return WaitingCount() > 0;
}

int SerialPort::WaitingCount() {
    if (!m_opened) {
        return 0;
    }
    struct pollfd pfd {
        m_com, POLLIN, 0
    };
    if (::poll(&pfd, 1, 0) < 0 && errno != EINTR) {
        CloseVanished();
        return 0;
    }
    int count = 0;
    if (::ioctl(m_com, FIONREAD, &count) != 0) {
        CloseVanished();
        return 0;
    }
    if (count > 0) {
        return count;
    }
    // Nothing waiting: a hung-up line (adapter pulled) shows here.
    if ((pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        CloseVanished();
    }
    return 0;
}

quint8 SerialPort::ReadChar() {
    if (!m_opened) {
        return 0;
    }
    unsigned char byte = 0;
    const ssize_t n = ::read(m_com, &byte, 1);
    if (n == 1) {
        return byte;
    }
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        CloseVanished();
    }
    return 0;
}

QByteArray SerialPort::ReadString() {
    const int count = WaitingCount();
    if (count <= 0) {
        return {};
    }
    QByteArray bytes(count, '\0');
    const ssize_t n = ::read(m_com, bytes.data(), size_t(count));
    if (n <= 0) {
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            CloseVanished();
        }
        return {};
    }
    bytes.resize(n);
    return bytes;
}

bool SerialPort::PutString(const QByteArray& bytes) {
    if (!m_opened || m_com < 0) {
        return true;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_com, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            // The output queue is full: wait for room, but not for ever.
            struct pollfd pfd {
                m_com, POLLOUT, 0
            };
            if (::poll(&pfd, 1, kWriteRoomWaitMs) > 0 &&
                (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) {
                continue;
            }
            if ((pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                CloseVanished();
            }
            return true;
        }
        // EIO and the like: the device went away.
        CloseVanished();
        return true;
    }
    return true;
}

BytePort::WaitResult SerialPort::WaitReadable(int timeoutMs, int wakeFd) {
    if (!m_opened) {
        return WaitResult::Closed;
    }
    struct pollfd fds[2] = {{m_com, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int count = wakeFd >= 0 ? 2 : 1;
    const int rc = ::poll(fds, nfds_t(count), timeoutMs < 0 ? 0 : timeoutMs);
    if (rc < 0) {
        return errno == EINTR ? WaitResult::TimedOut : WaitResult::Closed;
    }
    if (rc == 0) {
        return WaitResult::TimedOut;
    }
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        // Bytes received before the hang-up are still read; then the port closes.
        return WaitingCount() > 0 ? WaitResult::Readable : WaitResult::Closed;
    }
    if ((fds[0].revents & POLLIN) != 0) {
        return WaitResult::Readable;
    }
    return WaitResult::Woken;
}

QString SerialPort::LastOpenError() const {
    std::lock_guard lock(m_errorLock);
    return m_lastOpenError;
}

void SerialPort::SetOpenError(const QString& text) {
    std::lock_guard lock(m_errorLock);
    m_lastOpenError = text;
}
