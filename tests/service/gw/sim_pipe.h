#pragma once

#include "service/common/waitable_event.h"
#include "service/gw/tick_clock.h"
#include "service/gw/transport.h"
#include "tests/simlogger/sim_logger.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace qrntest {

using simlogger::Bytes;

// A gateway transport straight into a simulated logger: every write reaches
// the logger at once, and its replies come back one frame per read, as a
// datagram link carries them. Time is the logger's own clock, moved on by
// the test clock while a command waits.
class SimPipe : public qrn::gw::ITransport {
public:
    explicit SimPipe(simlogger::SimLoggerOptions options = {});

    bool Release() override { return true; }
    bool Open() override;
    bool Close() override;
    bool Read(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count) override;
    bool Write(const std::uint8_t* data, std::uint32_t length) override;
    bool ReadFrom(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count,
                  qrn::CQrnDiscoveryDeviceAddress& source) override;
    bool WriteTo(const std::uint8_t* data, std::uint32_t length,
                 const qrn::CQrnDiscoveryDeviceAddress& destination) override;
    int GetReadEvent() override { return m_event.Handle(); }

    simlogger::SimLogger& Logger() { return m_logger; }
    void AdvanceTime(int milliseconds);
    std::int64_t Now() const { return m_logger.Now(); }

    // Answers a request in place of the logger: true when it did (through
    // Reply or Schedule), false to let the logger answer.
    std::function<bool(const simlogger::Request&)> answer;
    // Sees every request first, answered by the logger or not.
    std::function<void(const simlogger::Request&)> observe;
    // Bytes that arrive as one read, after what is queued.
    void Deliver(Bytes datagram);
    // Arrive once the logger's clock has moved on by the milliseconds.
    void Schedule(int milliseconds, Bytes datagram);
    // Every frame the logger has ready goes out in one read instead of one
    // read each.
    bool coalesce = false;

    // What the transport was asked to do.
    std::vector<simlogger::Request> requests;
    // Each write's bytes, and the reads done before it.
    std::vector<Bytes> writes;
    std::vector<int> readsBeforeWrite;
    int reads = 0;
    int opens = 0;
    int closes = 0;
    bool openResult = true;
    bool closeResult = true;

    // The requests of one command code, in order.
    std::vector<simlogger::Request> RequestsOf(std::uint8_t code) const;

private:
    void Pump();
    void UpdateEvent();

    simlogger::SimLogger m_logger;
    simlogger::RequestParser m_parser;
    std::deque<Bytes> m_queue;
    std::deque<std::pair<std::int64_t, Bytes>> m_scheduled;
    qrn::CWaitableEvent m_event;
};

// The header of an answer to the request: its command byte with the
// response flag, handle and sequence number, the status, then the bytes.
Bytes AnswerHeader(const simlogger::Request& request, std::uint8_t status, const Bytes& more = {});
// A whole answer frame, written with the simulated logger's codec.
Bytes AnswerFrame(const simlogger::Request& request, std::uint8_t status, const Bytes& more = {},
                  const Bytes& payload = {});

// Time that passes only while a command waits: each millisecond waited moves
// the logger's clock on, so time-outs cost no real time. Installed for the
// life of the object.
class SimClock : public qrn::gw::ITickClock {
public:
    explicit SimClock(SimPipe& pipe, std::uint32_t start = 0);
    ~SimClock();
    SimClock(const SimClock&) = delete;
    SimClock& operator=(const SimClock&) = delete;

    std::uint32_t GetTickCount() override { return m_now; }
    bool WaitForEvent(int event, std::uint32_t milliseconds) override;

    std::uint32_t Elapsed() const { return m_now - m_start; }

private:
    SimPipe& m_pipe;
    std::uint32_t m_start;
    std::uint32_t m_now;
};

std::uint32_t Big32(const Bytes& bytes, std::size_t at);
std::uint16_t Big16(const Bytes& bytes, std::size_t at);

} // namespace qrntest
