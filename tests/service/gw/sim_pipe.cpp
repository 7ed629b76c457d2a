#include "tests/service/gw/sim_pipe.h"

#include <poll.h>

#include <algorithm>
#include <cstring>

namespace qrntest {

SimPipe::SimPipe(simlogger::SimLoggerOptions options) : m_logger(std::move(options)) {}

bool SimPipe::Open()
{
    ++opens;
    return openResult;
}

bool SimPipe::Close()
{
    ++closes;
    return closeResult;
}

bool SimPipe::Write(const std::uint8_t* data, std::uint32_t length)
{
    writes.emplace_back(data, data + length);
    readsBeforeWrite.push_back(reads);
    m_parser.Feed(data, length);
    std::vector<simlogger::Request> taken;
    while (auto request = m_parser.Next()) {
        requests.push_back(*request);
        if (observe)
            observe(*request);
        taken.push_back(*request);
    }
    if (!answer) {
        m_logger.Receive(data, length);
    } else {
        for (const simlogger::Request& request : taken) {
            if (answer(request))
                continue;
            const Bytes frame = simlogger::EncodeFrame(request.header, request.data);
            m_logger.Receive(frame.data(), frame.size());
        }
    }
    Pump();
    return true;
}

bool SimPipe::WriteTo(const std::uint8_t* data, std::uint32_t length, const qrn::CQrnDiscoveryDeviceAddress&)
{
    return Write(data, length);
}

bool SimPipe::ReadFrom(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count,
                       qrn::CQrnDiscoveryDeviceAddress& source)
{
    count = 0;
    source = {};
    if (m_queue.empty())
        return false;
    ++reads;
    const Bytes datagram = std::move(m_queue.front());
    m_queue.pop_front();
    count = static_cast<std::uint32_t>(std::min<std::size_t>(capacity, datagram.size()));
    std::memcpy(buffer, datagram.data(), count);
    UpdateEvent();
    return true;
}

bool SimPipe::Read(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count)
{
    qrn::CQrnDiscoveryDeviceAddress source;
    return ReadFrom(buffer, capacity, count, source) && count == capacity;
}

void SimPipe::AdvanceTime(int milliseconds)
{
    m_logger.AdvanceTime(milliseconds);
    Pump();
}

void SimPipe::Deliver(Bytes datagram)
{
    m_queue.push_back(std::move(datagram));
    UpdateEvent();
}

void SimPipe::Schedule(int milliseconds, Bytes datagram)
{
    m_scheduled.emplace_back(m_logger.Now() + milliseconds, std::move(datagram));
    Pump();
}

std::vector<simlogger::Request> SimPipe::RequestsOf(std::uint8_t code) const
{
    std::vector<simlogger::Request> found;
    for (const simlogger::Request& request : requests) {
        if ((request.header[1] & 0x0F) == code)
            found.push_back(request);
    }
    return found;
}

void SimPipe::Pump()
{
    for (auto it = m_scheduled.begin(); it != m_scheduled.end();) {
        if (it->first <= m_logger.Now()) {
            m_queue.push_back(std::move(it->second));
            it = m_scheduled.erase(it);
        } else {
            ++it;
        }
    }
    Bytes joined;
    for (Bytes frame = m_logger.TransmitFrame(); !frame.empty(); frame = m_logger.TransmitFrame()) {
        if (coalesce)
            joined.insert(joined.end(), frame.begin(), frame.end());
        else
            m_queue.push_back(std::move(frame));
    }
    if (!joined.empty())
        m_queue.push_back(std::move(joined));
    UpdateEvent();
}

void SimPipe::UpdateEvent()
{
    if (m_queue.empty())
        m_event.Reset();
    else
        m_event.Set();
}

Bytes AnswerHeader(const simlogger::Request& request, std::uint8_t status, const Bytes& more)
{
    Bytes header(5 + more.size());
    header[0] = static_cast<std::uint8_t>(header.size());
    header[1] = static_cast<std::uint8_t>(request.header[1] | 0x10);
    header[2] = request.header[2];
    header[3] = request.header[3];
    header[4] = status;
    std::copy(more.begin(), more.end(), header.begin() + 5);
    return header;
}

Bytes AnswerFrame(const simlogger::Request& request, std::uint8_t status, const Bytes& more, const Bytes& payload)
{
    return simlogger::EncodeFrame(AnswerHeader(request, status, more), payload);
}

SimClock::SimClock(SimPipe& pipe, std::uint32_t start) : m_pipe(pipe), m_start(start), m_now(start)
{
    qrn::gw::SetTickClock(this);
}

SimClock::~SimClock()
{
    qrn::gw::SetTickClock(nullptr);
}

bool SimClock::WaitForEvent(int event, std::uint32_t milliseconds)
{
    for (std::uint32_t waited = 0;; ++waited) {
        pollfd watch{event, POLLIN, 0};
        if (::poll(&watch, 1, 0) > 0)
            return true;
        if (waited >= milliseconds)
            return false;
        ++m_now;
        m_pipe.AdvanceTime(1);
    }
}

std::uint32_t Big32(const Bytes& bytes, std::size_t at)
{
    return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) | (std::uint32_t(bytes[at + 2]) << 8)
           | bytes[at + 3];
}

std::uint16_t Big16(const Bytes& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

} // namespace qrntest
