/*
 * Stands in for a gateway driver: reads take bytes from a queue the test fills, writes are
 * recorded, and no time passes.
 */
#pragma once

#include "comms/gateway_driver.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace kvrtest {

// A driver whose incoming bytes the test lays out beforehand; a read with
// nothing left is a time-out. Records every frame written.
class ScriptedDriver : public CGatewayDriverBase {
public:
    bool Open() override { return m_open = true; }
    void Close() override { m_open = false; }
    void CloseNoShutDown() override { m_open = false; }
    // Counts the call and leaves Incoming alone, so replies queued before an exchange survive a
    // flush at its start.
    void Flush() override { ++Flushes; }
    bool IsOpen() override { return m_open; }
    std::string GetDescription() override { return "Scripted"; }
    int GetCapabilities() override { return 2; }
    void Read(int count, std::uint8_t* buffer, int& received) override
    {
        // Hands over what there is: with 3 bytes queued and 8 wanted, received is 3 and the rest
        // of the buffer stays untouched.
        received = 0;
        while (received < count && !Incoming.empty()) {
            buffer[received++] = Incoming.front();
            Incoming.pop_front();
        }
    }
    void Write(int count, const std::uint8_t* data) override { Written.emplace_back(data, data + count); }
    void PushTimeout(int milliseconds) override { PushTimeoutEntry(milliseconds); }
    int PopTimeout() override { return PopTimeoutEntry(); }

    // Appends, so several calls form one stream and a read may cross from one reply into the next.
    void Queue(const std::vector<std::uint8_t>& bytes) { Incoming.insert(Incoming.end(), bytes.begin(), bytes.end()); }

    std::deque<std::uint8_t> Incoming;
    std::vector<std::vector<std::uint8_t>> Written;
    int Flushes = 0;

private:
    bool m_open = false;
};

} // namespace kvrtest
