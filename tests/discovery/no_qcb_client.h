#pragma once

#include "discovery/discovery_client.h"

#include <memory>

// A client on the bus that leaves QCB discovery as it is: for a test whose
// own client alone starts and stops the bridge.
class CNoQcbClient final : public CDiscoveryClient {
public:
    QcbAnswer EnableQcb(bool) override { return QcbAnswer::Failed; }

    static std::unique_ptr<CDiscoveryClient> Make()
    {
        auto client = std::make_unique<CNoQcbClient>();
        return client->IsConnected() ? std::move(client) : nullptr;
    }
};
