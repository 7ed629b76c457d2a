#pragma once

#include "comms/gateway_to_local_comms_protocol.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvrtest {

// The program's local transport talking to a simulated logger over the
// pipe; waits of the protocol advance the logger's clock.
struct PipeLink {
    explicit PipeLink(simlogger::SimLoggerOptions options = {}, int maxSends = 3)
        : logger(options)
        , driver(new simlogger::SimPipeDriver(logger))
        , protocol(driver, maxSends)
    {
        protocol.SetPause([this](int ms) { logger.AdvanceTime(ms); });
    }

    // The memory requests the logger saw, in order.
    std::vector<simlogger::RequestRecord> MemoryRequests() const
    {
        std::vector<simlogger::RequestRecord> found;
        for (const auto& r : logger.Requests()) {
            if (r.command == 3 || r.command == 4)
                found.push_back(r);
        }
        return found;
    }
    int Count(std::uint8_t command) const
    {
        int count = 0;
        for (const auto& r : logger.Requests())
            count += r.command == command;
        return count;
    }

    simlogger::SimLogger logger;
    simlogger::SimPipeDriver* driver; // owned by the protocol
    CGatewayToLocalCommsProtocol protocol;
};

struct PipeFixture : ::testing::Test, PipeLink {};

} // namespace kvrtest
