/*
 * Stands in for the discovery library by recording what it is asked and answering from a plain
 * list of devices. A test puts its object into the slot that FakeLibrary::Object() returns and
 * hands Entries() to the code under test, whose create call then receives that object. Both
 * listing calls end in Fill, with or without a type to filter by. The slot and the call log are
 * static, so they carry over from one test to the next until they are reset.
 */
#pragma once

// The discovery library in the test's hands: devices it reports, the calls it
// was given, and the references still held on its objects.

#include "discovery/library_discovery_manager.h"
#include "discovery/quarn_discovery.h"
#include "tests/discovery/fake_device.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace discoverytest {

class FakeLibraryObject final : public IDiscovery {
public:
    std::int32_t QueryInterface(const char*, void** out) override
    {
        *out = nullptr;
        return kQrnNoInterface;
    }
    unsigned long AddRef() override { return ++references; }
    // Counts down but never deletes, so a test can still read the counters after the last
    // reference is given back.
    unsigned long Release() override
    {
        ++releases;
        return --references;
    }
    std::int32_t SetEventSink(IDiscoveryEvents*) override { return kQrnOk; }
    std::int32_t Reserved() override { return kQrnFail; }
    std::int32_t AddServiceType(const char* type) override
    {
        added.push_back(type);
        return 1;
    }
    std::int32_t RemoveServiceType(const char* type) override
    {
        removed.push_back(type);
        return 1;
    }
    std::int32_t GetDevices(IQrnDiscoveryServiceDevice** array, std::int32_t capacity) override
    {
        return Fill(nullptr, array, capacity);
    }
    std::int32_t GetServiceDevices(const char* type, IQrnDiscoveryServiceDevice** array, std::int32_t capacity) override
    {
        // Fill takes a pointer so that null can mean no filter; an empty type is still a filter
        // and matches only devices with an empty type.
        const std::string wanted = type;
        return Fill(&wanted, array, capacity);
    }
    std::int32_t GetDevice(const char*, const char*, IQrnDiscoveryServiceDevice** out) override
    {
        *out = nullptr;
        return 0;
    }
    std::int32_t Resolve(const char* type, const char* name) override
    {
        resolves.push_back(std::string(type) + " " + name);
        return kQrnOk;
    }

    std::vector<FakeDeviceData> devices;
    // Added to the count of the first call only (negative: devices gone
    // before the second).
    int countChange = 0;
    std::vector<std::string> added;
    std::vector<std::string> removed;
    std::vector<std::string> resolves;
    // Counts only the calls that fill an array, so asking for the count and then filling is one
    // listing.
    int listings = 0;
    // Starts at 1 for the reference that Create hands out without calling AddRef.
    long references = 1;
    int releases = 0;

private:
    std::int32_t Fill(const std::string* type, IQrnDiscoveryServiceDevice** array, std::int32_t capacity)
    {
        std::vector<const FakeDeviceData*> matching;
        for (const auto& d : devices) {
            if (!type || d.type == *type)
                matching.push_back(&d);
        }
        // A null array or a capacity of 0 asks for the count alone: no device object is created
        // and no listing is counted.
        if (!array || capacity == 0) {
            const int n = static_cast<int>(matching.size()) - countChange;
            return n < 0 ? 0 : n;
        }
        ++listings;
        std::int32_t n = 0;
        for (const FakeDeviceData* d : matching) {
            // Keeps within the caller's array: with five matches and a capacity of 3, three
            // entries are written and 3 is returned.
            if (n == capacity)
                break;
            // No pointer to the new object is kept here, so it is the caller's to release.
            array[n++] = new FakeDevice(*d);
        }
        return n;
    }
};

// The library's entry points over one fake object per test.
struct FakeLibrary {
    // Returns a reference so that a test can set the slot. While it is null, Create hands out null
    // and reports 0.
    static FakeLibraryObject*& Object()
    {
        static FakeLibraryObject* object = nullptr;
        return object;
    }
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    static int Create(IDiscovery** out)
    {
        Calls().push_back("create");
        *out = Object();
        return Object() ? 1 : 0;
    }
    static void Destroy(IDiscovery**)
    {
        // Only logged: the object and the caller's pointer stay as they are.
        Calls().push_back("destroy");
    }
    static int IPv6Check(const wchar_t*)
    {
        Calls().push_back("ipv6 check");
        return 1;
    }
    static DiscoveryLibrary Entries()
    {
        DiscoveryLibrary library;
        library.Create = &Create;
        library.Destroy = &Destroy;
        library.IPv6Check = &IPv6Check;
        return library;
    }
};

// Gives a link-local address (fe80::/10), which needs its interface to be unambiguous, hence the
// scope. Only bytes 0, 1 and 15 are written here.
inline CQrnDiscoveryDeviceAddress Ipv6Address(std::uint8_t last, std::int32_t scope = 3, std::uint16_t port = 5000)
{
    CQrnDiscoveryDeviceAddress address;
    address.m_family = 23;
    address.m_port = port;
    address.m_addr[0] = 0xFE;
    address.m_addr[1] = 0x80;
    address.m_addr[15] = last;
    address.m_interface = scope;
    return address;
}

inline CQrnDiscoveryDeviceAddress Ipv4Address(std::uint8_t last, std::uint16_t port = 5000)
{
    CQrnDiscoveryDeviceAddress address;
    address.m_family = 2;
    address.m_port = port;
    const std::uint8_t bytes[4] = {192, 168, 1, last};
    // Fills only the first four bytes of the address field: a last byte of 20 gives 192.168.1.20.
    std::memcpy(address.m_addr, bytes, 4);
    return address;
}

} // namespace discoverytest
