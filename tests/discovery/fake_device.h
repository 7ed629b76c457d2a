#pragma once

// A device object of the discovery library in the test's hands.

#include "comms/quarn_discovery_device.h"

#include <string>
#include <utility>

namespace discoverytest {

struct FakeDeviceData {
    std::string name;
    std::string type;
    std::string domain = "local";
    std::string properties; // empty: the getter fails
    bool hasAddress = true;
    CQrnDiscoveryDeviceAddress address;
};

// Live references over every fake object.
inline int& LiveReferences()
{
    static int count = 0;
    return count;
}

class FakeDevice final : public IQrnDiscoveryServiceDevice {
public:
    explicit FakeDevice(FakeDeviceData data) : m_data(std::move(data)) { ++LiveReferences(); }
    std::int32_t QueryInterface(const char*, void** out) override
    {
        *out = nullptr;
        return kQrnNoInterface;
    }
    unsigned long AddRef() override
    {
        ++LiveReferences();
        return ++m_references;
    }
    unsigned long Release() override
    {
        --LiveReferences();
        const unsigned long left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }
    std::int32_t get_Name(std::string* out) override { return Text(m_data.name, out); }
    std::int32_t get_ServiceType(std::string* out) override { return Text(m_data.type, out); }
    std::int32_t get_Domain(std::string* out) override { return Text(m_data.domain, out); }
    std::int32_t get_Properties(std::string* out) override
    {
        if (m_data.properties.empty())
            return kQrnFail;
        *out = m_data.properties;
        return kQrnOk;
    }
    std::int32_t get_Address(CQrnDiscoveryDeviceAddress* out) override
    {
        if (!m_data.hasAddress)
            return kQrnFail;
        *out = m_data.address;
        return kQrnOk;
    }

private:
    ~FakeDevice() override = default;
    static std::int32_t Text(const std::string& value, std::string* out)
    {
        *out = value;
        return kQrnOk;
    }

    FakeDeviceData m_data;
    unsigned long m_references = 1;
};

} // namespace discoverytest
