#pragma once

#include "service/gw/transport.h"

namespace qrn {

// A protocol client, deleted through Release.
class IProtocol {
public:
    virtual void Release() = 0;
    // The transport the client was made with.
    virtual ITransport* GetTransport() = 0;

protected:
    ~IProtocol() = default;
};

// Holds the transport whose Open and Close the client calls.
class CProtocol : public IProtocol {
public:
    explicit CProtocol(ITransport* transport) : m_transport(transport) {}
    CProtocol(const CProtocol&) = delete;
    CProtocol& operator=(const CProtocol&) = delete;

    void Release() override { delete this; }
    ITransport* GetTransport() override { return m_transport; }
    virtual ~CProtocol() = default;

protected:
    ITransport* m_transport; // not owned
};

} // namespace qrn
