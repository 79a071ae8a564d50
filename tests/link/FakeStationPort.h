/*
 * Simulates a door station in memory behind BytePort. Bytes the PC writes are handled inside
 * PutString, so the ready byte, acknowledgement and reply are already queued in m_rx when the
 * write returns; the communication thread then reads them through CharReady, ReadChar and
 * WaitReadable. An eventfd is signalled whenever bytes are queued or presence changes, which lets
 * WaitReadable sleep in poll alongside the caller's wake descriptor. HandleFrame reads the test's
 * faults afresh for each frame, and counters record transmissions per code, polls, PC
 * acknowledgements, opens and every byte written. All state sits behind one mutex shared by the
 * test thread and the communication thread.
 */
#pragma once
// A door station in memory behind the BytePort interface: answers poll bytes with the ready
// byte and command frames with acknowledgements and replies as scripted, records what the
// PC sent. Thread-safe: the communication thread writes and reads, the test scripts faults.

#include "link/BytePort.h"
#include "link/Frame.h"

#include <QByteArray>
#include <QString>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

class FakeStationPort : public BytePort {
public:
    // Receive and HandleFrame read these fields each time a poll byte or frame arrives, so a
    // change made by SetFaults applies from the next one on.
    struct Faults {
        // Poll bytes are still counted but get no ready byte in reply.
        bool noReadyByte = false;
        int dropAcks = 0;           // the next N command frames get no acknowledgement
        bool refuseAck = false;     // acknowledge with "1" (not accepted)
        bool noReply = false;       // acknowledge but never reply
        bool corruptReply = false;  // reply with a wrong checksum
        bool holdReplies = false;   // keep replies back until ReleaseReplies
    };

    // A non-blocking eventfd starting at zero: Signal adds to its counter, and WaitReadable reads
    // it back to zero before it polls.
    FakeStationPort() : m_rxSignal(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~FakeStationPort() override { ::close(m_rxSignal); }

    // ---- scripting (test thread) ----
    void SetFaults(const Faults& faults) {
        std::lock_guard lock(m_mutex);
        m_faults = faults;
    }
    void SetModel(const QByteArray& model) {
        std::lock_guard lock(m_mutex);
        m_model = model;
    }
    // The adapter pulled (false) or plugged back in (true).
    void SetPresent(bool present) {
        std::lock_guard lock(m_mutex);
        m_present = present;
        // Pulling the adapter closes the port and drops unread bytes; the signal wakes a waiting
        // WaitReadable, which then finds the port closed and returns Closed.
        if (!present) {
            m_opened = false;
            m_rx.clear();
        }
        Signal();
    }
    // Bytes the station sends unasked (trace frames, noise).
    void Inject(const QByteArray& bytes) {
        std::lock_guard lock(m_mutex);
        Queue(bytes);
    }
    // Held replies go out in the order they were held, all in one queueing.
    void ReleaseReplies() {
        std::lock_guard lock(m_mutex);
        Queue(m_held);
        m_held.clear();
    }
    // Counts each command frame that completed assembly, including those whose acknowledgement was
    // dropped or refused; PC acknowledgement frames are counted by PcAcks instead.
    int Transmissions(quint8 code) const {
        std::lock_guard lock(m_mutex);
        const auto it = m_transmissions.find(code);
        return it == m_transmissions.end() ? 0 : it->second;
    }
    int PollBytes() const {
        std::lock_guard lock(m_mutex);
        return m_polls;
    }
    int PcAcks() const {
        std::lock_guard lock(m_mutex);
        return m_pcAcks;
    }
    // Everything the PC wrote, in order.
    QByteArray Written() const {
        std::lock_guard lock(m_mutex);
        return m_written;
    }
    int Opens() const {
        std::lock_guard lock(m_mutex);
        return m_opens;
    }

    // ---- BytePort (communication thread) ----
    bool Open() override {
        std::lock_guard lock(m_mutex);
        if (m_opened || !m_present) {
            return false;
        }
        m_opened = true;
        m_vanished = false;
        ++m_opens;
        return true;
    }
    void Close() override {
        std::lock_guard lock(m_mutex);
        m_opened = false;
    }
    bool Opened() const override {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }
    bool CharReady() override {
        std::lock_guard lock(m_mutex);
        CheckPresence();
        return m_opened && !m_rx.empty();
    }
    // Returns 0 when closed or empty, which can't be told from a received zero byte, so callers
    // check CharReady first.
    quint8 ReadChar() override {
        std::lock_guard lock(m_mutex);
        if (!m_opened || m_rx.empty()) {
            return 0;
        }
        const quint8 byte = m_rx.front();
        m_rx.pop_front();
        return byte;
    }
    // Writes made while closed are dropped yet reported as success. Each byte goes through Receive
    // under the same lock, so the station's answers are queued before this returns.
    bool PutString(const QByteArray& bytes) override {
        std::lock_guard lock(m_mutex);
        CheckPresence();
        if (!m_opened) {
            return true;
        }
        m_written.append(bytes);
        for (char c : bytes) {
            Receive(quint8(c));
        }
        return true;
    }
    WaitResult WaitReadable(int timeoutMs, int wakeFd) override {
        {
            std::lock_guard lock(m_mutex);
            CheckPresence();
            if (!m_opened) {
                return WaitResult::Closed;
            }
            if (!m_rx.empty()) {
                return WaitResult::Readable;
            }
            // The counter is read back to zero while the lock is held and m_rx is known to be
            // empty, so a stale signal can't end the poll early; bytes queued after the unlock
            // signal again and still wake it.
            eventfd_t value = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_rxSignal, &value, sizeof value);
        }
        struct pollfd fds[2] = {{m_rxSignal, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // With no wake descriptor only the eventfd is polled, and fds[1].revents then stays 0 from
        // its initialiser.
        const int rc = ::poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs);
        std::lock_guard lock(m_mutex);
        CheckPresence();
        if (!m_opened) {
            return WaitResult::Closed;
        }
        // Queued bytes take precedence over the wake descriptor: if both are ready, Readable is
        // returned.
        if (!m_rx.empty()) {
            return WaitResult::Readable;
        }
        if (rc > 0 && (fds[1].revents & POLLIN) != 0) {
            return WaitResult::Woken;
        }
        return WaitResult::TimedOut;
    }
    bool Vanished() const override {
        std::lock_guard lock(m_mutex);
        return m_vanished;
    }
    QString LastOpenError() const override {
        std::lock_guard lock(m_mutex);
        return m_present ? QString() : QStringLiteral("fake: not present");
    }

private:
    void Signal() {
        const eventfd_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_rxSignal, &one, sizeof one);
    }
    void Queue(const QByteArray& bytes) {
        for (char c : bytes) {
            m_rx.push_back(quint8(c));
        }
        Signal();
    }
    // Turns a pull seen while the port is open into a closed port marked vanished; only this path
    // sets m_vanished, and Open clears it.
    void CheckPresence() {
        if (m_opened && !m_present) {
            m_opened = false;
            m_vanished = true;
        }
    }
    // The station's side of the line, byte by byte.
    void Receive(quint8 byte) {
        // Outside a frame, any byte but the start byte is dropped; poll bytes alone get an answer,
        // one ready byte each.
        if (!m_assembler.Started() && byte != kStx) {
            if (byte == kPollByte) {
                ++m_polls;
                if (!m_faults.noReadyByte) {
                    Queue(QByteArray(1, char(kReadyByte)));
                }
            }
            return;
        }
        const auto status = m_assembler.Feed(byte);
        if (status == FrameAssembler::Status::NeedMore) {
            return;
        }
        const QByteArray frame = m_assembler.Frame();
        // The assembler is reset after both Complete and Failed, so a frame that fails assembly is
        // discarded and gets no acknowledgement.
        m_assembler.Reset();
        if (status == FrameAssembler::Status::Complete) {
            HandleFrame(frame);
        }
    }
    void HandleFrame(const QByteArray& frame) {
        const quint8 code = FrameCode(frame);
        if (code == kPcAckCode) {
            ++m_pcAcks;
            return;
        }
        // Counted before faults apply. dropAcks swallows one frame per decrement: with 2, the
        // first two transmissions go unanswered and the third is acknowledged.
        ++m_transmissions[code];
        if (m_faults.dropAcks > 0) {
            --m_faults.dropAcks;
            return;
        }
        if (m_faults.refuseAck) {
            // Every frame is answered with "1" while this is set; the shared retry cases expect
            // three transmissions under it.
            Queue(StuffedFrame(kDeviceAckCode, "1"));
            return;
        }
        Queue(StuffedFrame(kDeviceAckCode, "0"));
        if (m_faults.noReply) {
            return;
        }
        QByteArray reply;
        if (code == kModelCode) {
            reply = StuffedFrame(code, "0" + m_model);
        } else if (code == 0x34) {
            // Name entries at user codes 1 and 29: two doubled bytes in the payload.
            reply = StuffedFrame(code, QByteArray::fromHex("300200000002"));
        } else {
            // Codes other than the model code and 0x34 get the acknowledgement only.
            return;  // commands without a reply
        }
        if (m_faults.corruptReply) {
            // Flips the lowest bit of the checksum byte, second from the end just before the
            // closing byte, so the reply fails its checksum.
            reply[reply.size() - 2] = char(quint8(reply.at(reply.size() - 2)) ^ 0x01);
        }
        // The acknowledgement is already queued; only the reply is kept back.
        if (m_faults.holdReplies) {
            m_held.append(reply);
        } else {
            Queue(reply);
        }
    }

    mutable std::mutex m_mutex;
    int m_rxSignal;
    std::deque<quint8> m_rx;
    Faults m_faults;
    QByteArray m_model = "KV450-TEST";
    bool m_present = true;
    bool m_opened = false;
    bool m_vanished = false;
    int m_opens = 0;
    int m_polls = 0;
    int m_pcAcks = 0;
    std::map<quint8, int> m_transmissions;
    QByteArray m_written;
    QByteArray m_held;
    FrameAssembler m_assembler;
};
