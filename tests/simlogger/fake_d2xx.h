#pragma once

#include "platform/d2xx.h"
#include "tests/simlogger/sim_logger.h"

#include <string>
#include <vector>

namespace simlogger {

// One attached USB converter; behind it a simulated logger, or nothing.
struct FakeUsbDevice {
    std::string serial;
    std::string description = "KVR Gateway";
    SimLogger* logger = nullptr; // not owned
    bool descriptionFails = false;
};

// Serves the D2XX-style entry points in place of the library while it
// lives (one at a time). Reads wait by advancing the logger's clock by the
// read time-outs set, so that nothing waits in real time.
class FakeD2xx {
public:
    FakeD2xx();
    ~FakeD2xx();
    FakeD2xx(const FakeD2xx&) = delete;
    FakeD2xx& operator=(const FakeD2xx&) = delete;

    std::vector<FakeUsbDevice> Devices;
    bool LoadFails = false;
    // An entry point the library lacks; empty for none.
    std::string Missing;
    // The next read fails, as when the cable is pulled.
    bool FailNextRead = false;

    int Loads = 0;
    int Opens = 0;
    int Purges = 0;
    std::vector<std::string> OpenedSerials;
    std::vector<d2xx::FTTIMEOUTS> TimeoutsSet;

    static FakeD2xx* Current();
};

} // namespace simlogger
