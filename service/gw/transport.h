#pragma once

#include "service/engine/device_address.h"

#include <cstdint>

namespace qrn {

// A byte transport. Deletion goes through Release, never through a pointer to
// the interface.
class ITransport {
public:
    // Ends the object, or does nothing for one that is shared-owned.
    virtual bool Release() = 0;
    virtual bool Open() = 0;
    virtual bool Close() = 0;
    virtual bool Read(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count) = 0;
    virtual bool Write(const std::uint8_t* data, std::uint32_t length) = 0;

protected:
    ~ITransport() = default;
};

namespace gw {

// The transport a gateway client talks through: one read gives one arrival
// with its source.
class ITransport : public qrn::ITransport {
public:
    // True when bytes were delivered.
    virtual bool ReadFrom(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t& count,
                          CQrnDiscoveryDeviceAddress& source) = 0;
    virtual bool WriteTo(const std::uint8_t* data, std::uint32_t length,
                         const CQrnDiscoveryDeviceAddress& destination) = 0;
    // A waitable descriptor that stays readable while received bytes wait;
    // readers wait on it before reading.
    virtual int GetReadEvent() = 0;

protected:
    ~ITransport() = default;
};

} // namespace gw
} // namespace qrn
