#pragma once

#include "tests/comms/scripted_driver.h"
#include "tests/simlogger/sim_frame_codec.h"

#include <functional>
#include <memory>
#include <vector>

namespace kvrtest {

// A scripted driver whose written frames outlive it, so that a test can
// look at what a transport sent while it was destroyed.
class LoggedDriver : public ScriptedDriver {
public:
    explicit LoggedDriver(std::shared_ptr<std::vector<simlogger::Bytes>> log) : m_log(std::move(log)) {}
    void Write(int count, const std::uint8_t* data) override
    {
        ScriptedDriver::Write(count, data);
        m_log->emplace_back(data, data + count);
        if (Responder)
            Responder(m_log->back());
    }

    // Queues replies to each frame written, when set.
    std::function<void(const simlogger::Bytes& frame)> Responder;

private:
    std::shared_ptr<std::vector<simlogger::Bytes>> m_log;
};

// A PHY 1 reply of the gateway: 5-byte header, or 7 with a length.
inline simlogger::Bytes CanReply(std::uint8_t command, std::uint8_t status = 0, int length = -1,
                                 const simlogger::Bytes& data = {})
{
    simlogger::Bytes header{5, static_cast<std::uint8_t>(0x30 | command), 1, 0, status};
    if (length >= 0) {
        header[0] = 7;
        header.push_back(static_cast<std::uint8_t>(length >> 8));
        header.push_back(static_cast<std::uint8_t>(length));
    }
    return simlogger::EncodeFrame(header, data);
}

// The answer to the presence check: two bytes of area 0.
inline simlogger::Bytes PresentReply()
{
    return CanReply(4, 0, 2, {0, 1});
}

// The header of a written frame, without its preamble.
inline std::uint8_t HeaderByte(const simlogger::Bytes& frame, int at)
{
    return frame[static_cast<std::size_t>(3 + at)];
}

inline std::uint8_t Command(const simlogger::Bytes& frame)
{
    return HeaderByte(frame, 1) & 0x0F;
}

} // namespace kvrtest
