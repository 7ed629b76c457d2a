#include "service/gw/can_record.h"

#include "service/gw/gateway_frame.h"

#include <cstring>

namespace qrn::gw {

void ConvertWireToCanRecord(const std::uint8_t* wire, CCanRecord& record)
{
    record.identifier = GetBig32(wire);
    record.length = wire[4];
    std::memcpy(record.data, wire + 5, sizeof record.data);
    record.trailing = GetBig32(wire + 13);
}

void ConvertCanToWireRecord(const CCanRecord& record, std::uint8_t* wire)
{
    PutBig32(wire, record.identifier);
    wire[4] = record.length;
    std::memcpy(wire + 5, record.data, sizeof record.data);
    PutBig32(wire + 13, record.trailing);
}

} // namespace qrn::gw
