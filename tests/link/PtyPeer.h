#pragma once
// The far side of a pseudo-terminal, for tests of the real serial port code: the test
// reads and writes the master side; the port under test opens the slave path.

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>

class PtyPeer {
public:
    PtyPeer() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0) {
            char name[128] = {};
            if (::ptsname_r(m_master, name, sizeof name) == 0) {
                m_slavePath = QString::fromLocal8Bit(name);
            }
        }
        if (m_master >= 0) {
            ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~PtyPeer() { HangUp(); }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool Ok() const { return m_master >= 0 && !m_slavePath.isEmpty(); }
    QString SlavePath() const { return m_slavePath; }

    void Write(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
            } else {
                struct pollfd pfd {
                    m_master, POLLOUT, 0
                };
                ::poll(&pfd, 1, 100);
            }
        }
    }
    // Reads until `count` bytes arrived or the patience ran out.
    QByteArray Read(int count, std::chrono::milliseconds patience = std::chrono::seconds(5)) {
        QByteArray out;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
            struct pollfd pfd {
                m_master, POLLIN, 0
            };
            if (::poll(&pfd, 1, 20) > 0 && (pfd.revents & POLLIN) != 0) {
                char buf[512];
                const ssize_t n =
                    ::read(m_master, buf, std::min<size_t>(sizeof buf, size_t(count - out.size())));
                if (n > 0) {
                    out.append(buf, n);
                }
            }
        }
        return out;
    }
    // Closing the master side looks to the port exactly like a pulled adapter.
    void HangUp() {
        if (m_master >= 0) {
            ::close(m_master);
            m_master = -1;
        }
    }

private:
    int m_master = -1;
    QString m_slavePath;
};
