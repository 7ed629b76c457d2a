#pragma once

#include "comms/device_comms.h"

#include <memory>

namespace kvrtest {

// The smallest concrete device comms: the logger's name and the usual halt
// check. Its waits are counted, not slept.
class KvrComms : public CDeviceComms {
public:
    explicit KvrComms(std::unique_ptr<CTransportComms> transport) : CDeviceComms("KVR", {})
    {
        SetTransport(std::move(transport));
        SetPause([this](int ms) { Waited += ms; });
    }
    void CheckHalted() override { CheckHaltedDefault(); }

    int Waited = 0;
};

} // namespace kvrtest
