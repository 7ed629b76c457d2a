#pragma once

#include "platform/can_interface.h"
#include "tests/simlogger/sim_logger.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kvrtest {

// One driver call as the fake layer saw it.
struct CanCall {
    std::uint32_t code = 0;
    std::vector<std::uint8_t> input;
};

// Stands in for the system's CAN interfaces while it lives: one device
// with byte-addressed areas answers memory calls. Calls can be made to fail
// with a code, and replies can be cut short.
class FakeCanLayer {
public:
    FakeCanLayer();
    ~FakeCanLayer();
    FakeCanLayer(const FakeCanLayer&) = delete;
    FakeCanLayer& operator=(const FakeCanLayer&) = delete;

    // No interface of that name: the layer answers code 2.
    bool Present = true;
    std::string OpenedName;
    std::vector<CanCall> Calls;
    // Each call takes the next code (0 = success) while any are left.
    std::deque<std::uint32_t> Failures;
    // Words the driver puts in its output on a failure.
    std::uint32_t OwnerWord1 = 0;
    std::uint32_t OwnerWord2 = 0;
    // At most this many bytes per read reply (-1: all), or a count to claim.
    int ReplyLimit = -1;
    int ClaimedCount = -1;
    std::uint32_t StatusWord = 0;
    std::map<int, std::vector<std::uint8_t>> Areas;
    // When set, the device behind the cable is this simulated logger's
    // memory instead of Areas.
    simlogger::SimLogger* Logger = nullptr;

    int CallsOf(std::uint32_t code) const;
    std::uint32_t Answer(std::uint32_t code, const std::uint8_t* in, int inSize, std::uint8_t* out, int outSize,
                         int& outCount);
};

} // namespace kvrtest
