#pragma once

#include "service/gw/result_codes.h"
#include "service/gw/transport.h"

#include <cstdint>

namespace qrn::gw {

// A client's handle on a gateway: the open sequence both clients run, the
// version it learnt and the close, over the sequence counter that numbers
// every request of the client.
class CGatewaySession {
public:
    // The byte transport is the one the client was made with; requests go
    // through the gateway transport. Neither is owned.
    CGatewaySession(qrn::ITransport* byteTransport, ITransport* transport);

    // Opens the transport, then a handle (the 5-byte open when the gateway
    // refuses the 6-byte one), then asks the version. A failing version
    // query closes again. Any result that is not negative leaves a handle.
    Result OpenHandle(std::uint8_t firstParameter, std::uint8_t secondParameter, bool takeOver);
    // The end of the open sequence, given the mode command's result: a
    // failure closes; a gateway older than version 4 is reported.
    Result FinishOpen(Result modeResult);
    // The close request (only while a handle is held), then the transport.
    Result Close();

    bool IsOpen() const { return m_haveHandle; }
    std::uint8_t Handle() const { return m_handle; }
    std::uint8_t Version() const { return m_version; }
    std::uint8_t SecondVersionByte() const { return m_secondVersion; }
    std::uint8_t* SequenceCounter() { return &m_sequence; }
    ITransport* Transport() const { return m_transport; }

private:
    qrn::ITransport* m_byteTransport;
    ITransport* m_transport;
    std::uint8_t m_handle = 0;
    // Gateways number their handles from 0, so 0 cannot mean "none".
    bool m_haveHandle = false;
    std::uint8_t m_version = 0;
    std::uint8_t m_secondVersion = 0;
    std::uint8_t m_sequence = 0;
};

// Codes beyond the table's last (5, 33 kbit/s) are sent as 0.
std::uint8_t SentBitrateCode(std::uint8_t code);

} // namespace qrn::gw
