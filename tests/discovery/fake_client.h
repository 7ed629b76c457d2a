#pragma once

// The discovery service in the test's hands, seen through clients the tests'
// maker hands out: the devices it lists, every call it was given with the
// thread that made it, and the making of a client can be held back.

#include "comms/ip_discovery.h"
#include "discovery/discovery_client.h"

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace discoverytest {

// "k=v k2=v2" as TXT items, quotes taken out; an item without "=" has no value.
inline TxtItems Txt(const std::string& text)
{
    TxtItems items;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        std::string item = text.substr(at, end - at);
        at = end + 1;
        std::erase(item, '"');
        if (item.empty())
            continue;
        const std::size_t equals = item.find('=');
        items.emplace_back(item.substr(0, equals), equals == std::string::npos ? std::string() : item.substr(equals + 1));
    }
    return items;
}

inline DiscoveredAddress Ipv6Address(int last, std::int32_t scope = 3, std::uint16_t port = 5000)
{
    DiscoveredAddress address;
    address.location = std::to_string(scope) + ":IPv6";
    address.interfaceIndex = scope;
    address.resolved = true;
    char text[16];
    std::snprintf(text, sizeof text, "fe80::%x", static_cast<unsigned>(last)); // the last 16 bits
    address.address = text;
    address.port = port;
    return address;
}

inline DiscoveredAddress Ipv4Address(int last, std::uint16_t port = 5000)
{
    DiscoveredAddress address;
    address.location = "2:IPv4";
    address.interfaceIndex = 2;
    address.resolved = true;
    address.address = "192.168.1." + std::to_string(last);
    address.port = port;
    return address;
}

inline DiscoveredDevice Device(const std::string& type, const std::string& name, const std::string& txt,
                               std::vector<DiscoveredAddress> addresses = {Ipv6Address(1)})
{
    return DiscoveredDevice{type, name, "local", Txt(txt), std::move(addresses)};
}

class FakeClient;

struct FakeService {
    struct Call {
        std::string what;
        std::thread::id thread;
    };

    bool present = true;
    CDiscoveryClient::QcbAnswer qcbAnswer = CDiscoveryClient::QcbAnswer::Done;

    void SetDevices(std::vector<DiscoveredDevice> list)
    {
        std::lock_guard<std::mutex> hold(lock);
        devices = std::move(list);
    }
    void AddDevice(DiscoveredDevice device)
    {
        std::lock_guard<std::mutex> hold(lock);
        devices.push_back(std::move(device));
    }
    std::vector<DiscoveredDevice> Listed(const std::string& type = {})
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<DiscoveredDevice> found;
        for (const DiscoveredDevice& device : devices) {
            if (type.empty() || device.type == type)
                found.push_back(device);
        }
        return found;
    }
    void Record(const std::string& what)
    {
        std::lock_guard<std::mutex> hold(lock);
        calls.push_back({what, std::this_thread::get_id()});
        changed.notify_all();
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<std::string> texts;
        for (const Call& call : calls)
            texts.push_back(call.what);
        return texts;
    }
    // Every call's text starting with the prefix, the prefix taken off.
    std::vector<std::string> Calls(const std::string& prefix)
    {
        std::vector<std::string> texts;
        for (const std::string& call : Calls()) {
            if (call.rfind(prefix, 0) == 0)
                texts.push_back(call.substr(prefix.size()));
        }
        return texts;
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<std::thread::id> threads;
        for (const Call& call : calls)
            threads.push_back(call.thread);
        return threads;
    }
    bool WaitForCall(const std::string& what, std::chrono::milliseconds bound = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, bound, [&] {
            return std::any_of(calls.begin(), calls.end(), [&](const Call& call) { return call.what == what; });
        });
    }
    // While held, the maker waits (at most 20 s) before it makes a client.
    void Hold(bool held)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            this->held = held;
        }
        changed.notify_all();
    }
    // A service that does not answer: each ask for one device returns only
    // when its call's timeout, this long, has passed.
    void Unanswered(std::chrono::milliseconds timeout)
    {
        std::lock_guard<std::mutex> hold(lock);
        callTimeout = timeout;
    }
    void WaitOutTimeout()
    {
        std::unique_lock<std::mutex> hold(lock);
        const auto until = std::chrono::steady_clock::now() + callTimeout;
        changed.wait_until(hold, until, [&] { return std::chrono::steady_clock::now() >= until; });
    }
    // The client made last, while it lives.
    FakeClient* Client()
    {
        std::lock_guard<std::mutex> hold(lock);
        return client;
    }

    // Makes clients of this service; with `none`, makes none (no bus).
    DiscoveryClientMaker Maker(bool none = false);

    std::mutex lock;
    std::condition_variable changed;
    std::vector<Call> calls;
    std::vector<DiscoveredDevice> devices;
    bool held = false;
    std::chrono::milliseconds callTimeout{0};
    FakeClient* client = nullptr;
};

class FakeClient final : public CDiscoveryClient {
public:
    explicit FakeClient(std::shared_ptr<FakeService> service) : CDiscoveryClient(NoBus()), m_service(std::move(service))
    {
        std::lock_guard<std::mutex> hold(m_service->lock);
        m_service->client = this;
    }
    ~FakeClient() override
    {
        std::lock_guard<std::mutex> hold(m_service->lock);
        if (m_service->client == this)
            m_service->client = nullptr;
    }

    bool IsConnected() const override { return true; }
    bool ServicePresent() const override { return m_service->present; }
    void Browse(const std::string& type) override
    {
        m_service->Record("add " + type);
        m_types.push_back(type);
    }
    bool StopBrowse(const std::string& type) override
    {
        m_service->Record("remove " + type);
        const auto found = std::find(m_types.begin(), m_types.end(), type);
        if (found == m_types.end())
            return false;
        m_types.erase(found);
        return true;
    }
    std::vector<DiscoveredDevice> Devices(const std::string& type) override
    {
        m_service->Record(type.empty() ? "list" : "list " + type);
        return m_service->Listed(type);
    }
    std::optional<DiscoveredDevice> Device(const std::string& type, const std::string& name) override
    {
        m_service->Record("device " + type + " " + name);
        m_service->WaitOutTimeout();
        for (const DiscoveredDevice& device : m_service->Listed(type)) {
            if (device.name == name)
                return device;
        }
        return std::nullopt;
    }
    // As the service's lookup, narrowed to the browsed types: the devices whose "ser" is the serial.
    std::vector<DiscoveredDevice> DevicesWithSerial(const std::string& serial) override
    {
        m_service->Record("serial " + serial);
        std::vector<DiscoveredDevice> found;
        for (const DiscoveredDevice& device : m_service->Listed()) {
            CEthernetDevice record;
            record.ReadFromServiceDevice(device);
            if (record.GetSerialNumberText() == serial
                && std::find(m_types.begin(), m_types.end(), device.type) != m_types.end())
                found.push_back(device);
        }
        return found;
    }
    bool Resolve(const std::string& type, const std::string& name) override
    {
        m_service->Record("resolve " + type + " " + name);
        return true;
    }
    QcbAnswer EnableQcb(bool enable) override
    {
        m_service->Record(enable ? "enable qcb" : "disable qcb");
        return m_service->qcbAnswer;
    }
    void End() override { m_service->Record("end"); }

private:
    std::shared_ptr<FakeService> m_service;
    std::vector<std::string> m_types;
};

inline DiscoveryClientMaker FakeService::Maker(bool none)
{
    return [this, none]() -> std::unique_ptr<CDiscoveryClient> {
        Record("make");
        {
            std::unique_lock<std::mutex> hold(lock);
            changed.wait_for(hold, std::chrono::seconds(20), [&] { return !held; });
        }
        if (none)
            return nullptr;
        // The service outlives its clients in every test.
        return std::make_unique<FakeClient>(std::shared_ptr<FakeService>(this, [](FakeService*) {}));
    };
}

} // namespace discoverytest
