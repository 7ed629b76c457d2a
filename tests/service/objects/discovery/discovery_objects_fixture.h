/*
 * Runs a real discovery engine over a fake backend, so that a test can play the network's part and
 * watch what service objects make of it. SetUp gives the engine a factory that builds the backend
 * and notes a bare pointer to it. Browse, Answer and PublishedServices use that pointer inside
 * OnEngine, which runs their function on the engine thread and waits for its result. Events travel
 * the other way, from a service object to an advised CRecordingSink, which stores them as text
 * until Take collects them. A derived fixture calls this SetUp before it makes a service.
 */
#pragma once

#include "service/common/text_conversion.h"
#include "service/objects/discovery/discovery_service_object.h"
#include "tests/service/engine/counted_qcb_manager.h"
#include "tests/service/engine/fake_backend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace qrntest {

// The same type in both widths: the fake backend takes the narrow one, the service objects the
// wide one. They have to stay equal, or what is browsed will not belong to the type a test added.
inline constexpr const char* kType = "_quarn-0E._udp";
inline constexpr const wchar_t* kWideType = L"_quarn-0E._udp";

// A client's sink of both event interfaces: every event as text, answered
// with `result`. The test owns it; references are only counted.
class CRecordingSink final : public qrn::com::IQrnDiscoveryServiceEvents,
                             public qrn::com::IQrnDiscoveryServiceEvents2 {
public:
    using HRESULT = qrn::com::HRESULT;

    // Both event interfaces lead to this one object. A request for the base interface is answered
    // through the first of them, so it gives the same pointer each time.
    HRESULT QueryInterface(const qrn::com::IID& iid, void** object) override
    {
        using namespace qrn::com;
        if (iid == IID_IObject || iid == IID__IQrnDiscoveryServiceEvents)
            *object = static_cast<IQrnDiscoveryServiceEvents*>(this);
        else if (iid == IID__IQrnDiscoveryServiceEvents2)
            *object = static_cast<IQrnDiscoveryServiceEvents2*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++references; }
    // Reaching zero deletes nothing, so a sink can live on the stack, but it has to outlive the
    // references others hold to it.
    std::uint32_t Release() override { return --references; }

    HRESULT OnDevicesChanged() override { return Add("devices-changed"); }
    HRESULT OnDeviceChanged(const wchar_t* type, const wchar_t* name) override
    {
        return Add("device-changed", type, name);
    }
    HRESULT OnDeviceAdded(const wchar_t* type, const wchar_t* name) override { return Add("added", type, name); }
    HRESULT OnDeviceRemoved(const wchar_t* type, const wchar_t* name) override
    {
        return Add("removed", type, name);
    }
    HRESULT OnDeviceLocationAdded(const wchar_t* type, const wchar_t* name, const wchar_t* location) override
    {
        return Add("location-added", type, name, location);
    }
    HRESULT OnDeviceLocationResolved(const wchar_t* type, const wchar_t* name, const wchar_t* location) override
    {
        return Add("location-resolved", type, name, location);
    }
    HRESULT OnDeviceLocationRemoved(const wchar_t* type, const wchar_t* name, const wchar_t* location) override
    {
        return Add("location-removed", type, name, location);
    }

    // Empties the store as it returns it, so a second call gives just what came in between.
    std::vector<std::string> Take()
    {
        std::lock_guard guard(m_lock);
        return std::exchange(m_events, {});
    }

    // Can be set to a failure to see how a service treats a sink that refuses. The event is
    // recorded all the same.
    std::atomic<HRESULT> result{qrn::com::S_OK};
    std::atomic<std::uint32_t> references{0};

private:
    // Joins the parts with spaces and skips the null ones: a device "dev" being added gives "added
    // _quarn-0E._udp dev".
    HRESULT Add(const char* what, const wchar_t* type = nullptr, const wchar_t* name = nullptr,
                const wchar_t* location = nullptr)
    {
        std::string text = what;
        for (const wchar_t* part : {type, name, location}) {
            if (part)
                text += " " + qrn::ToUtf8(part);
        }
        // The text is built before the lock is taken, so the lock covers just the list.
        std::lock_guard guard(m_lock);
        m_events.push_back(text);
        return result;
    }

    std::mutex m_lock;
    std::vector<std::string> m_events;
};

// A reference-counted engine on the fake route, started, with counted QCB
// managers; service objects are made over it.
class DiscoveryObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qrn::EngineOptions options;
        options.makeBackend = [this](const AvahiPoll*, qrn::mdns::IBackendListener* listener) {
            auto backend = std::make_unique<CFakeBackend>(listener);
            // The engine gets the ownership; this pointer is good while the engine keeps the
            // backend.
            m_fake = backend.get();
            return backend;
        };
        m_engine = qrn::com::CRef<qrn::CQrnDiscovery>(new qrn::CQrnDiscovery(std::move(options)));
        ASSERT_TRUE(m_engine->StartServer());
        // Returns once the engine thread has run a function, so a test starts with an engine that
        // answers.
        ASSERT_TRUE(OnEngine([] { return true; }));
    }
    void TearDown() override { m_engine = {}; }

    bool OnEngine(std::function<bool()> function) { return qrntest::OnEngine(*m_engine, std::move(function)); }

    qrn::com::CRef<qrn::com::CComDiscoveryService> MakeService()
    {
        qrn::com::CComDiscoveryService* made = nullptr;
        EXPECT_EQ(qrn::com::CComDiscoveryService::CreateOn(m_engine.Get(), &made), qrn::com::S_OK);
        return qrn::com::CRef<qrn::com::CComDiscoveryService>::Adopt(made);
    }

    // Advises the sink on both event interfaces.
    void Advise(qrn::com::CComDiscoveryService& service, CRecordingSink& sink)
    {
        using namespace qrn::com;
        // The sink is passed through its first interface at both points; the second point gets to
        // the other one by QueryInterface. The cookies are dropped, so a test that wants to
        // unadvise has to advise for itself.
        for (const IID* events : {&IID__IQrnDiscoveryServiceEvents, &IID__IQrnDiscoveryServiceEvents2}) {
            IConnectionPoint* point = nullptr;
            ASSERT_EQ(service.FindConnectionPoint(*events, &point), S_OK);
            std::uint32_t cookie = 0;
            EXPECT_EQ(point->Advise(static_cast<IQrnDiscoveryServiceEvents*>(&sink), &cookie), S_OK);
            // FindConnectionPoint handed out a reference, which is given back here.
            point->Release();
        }
    }

    // Interface and protocol together name the location: 12 and 1 appear as "12:1" in the service
    // objects.
    void Browse(int event, const std::string& name, int interface, int protocol, const char* type = kType)
    {
        ASSERT_TRUE(OnEngine([&] {
            m_fake->Browse(type, event, name, interface, protocol);
            return true;
        }));
    }
    // Hands back what the fake reports and asserts nothing itself, so the caller has to check it.
    bool Answer(const std::string& name, int interface, int protocol, const qrn::mdns::Address* address,
                std::uint16_t port = 0, const std::vector<std::string>& txt = {})
    {
        return OnEngine([&] { return m_fake->Resolved(name, interface, protocol, address, port, txt); });
    }
    // Announcement groups that hold a service on the route.
    int PublishedServices()
    {
        // Adds up the services of the groups, so a group with two services counts as two. The
        // lambda may write to this local because OnEngine waits for it.
        int count = 0;
        OnEngine([&] {
            for (const CFakeBackend::Group* group : m_fake->groups)
                count += int(group->services.size());
            return true;
        });
        return count;
    }

    static qrn::mdns::Address Ipv4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
    {
        qrn::mdns::Address address;
        address.protocol = qrn::mdns::kProtocolIPv4;
        address.bytes = {a, b, c, d};
        return address;
    }

    // Declared before the engine and therefore destroyed after it.
    CCountedManagers m_managers;
    qrn::com::CRef<qrn::CQrnDiscovery> m_engine;
    // The engine's; touched on the engine thread only.
    CFakeBackend* m_fake = nullptr;
};

} // namespace qrntest
