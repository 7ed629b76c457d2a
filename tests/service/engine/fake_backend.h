/*
 * Gives engine tests an mDNS route they play by hand, and records device events and log lines as
 * plain data to compare. The fixture's factory hands the engine a fake backend; the engine makes
 * browsers, resolvers and entry groups through it, and the fake keeps raw pointers to them that
 * their destructors take out again. Those lists have no lock, so a test reads them and plays
 * callbacks inside OnEngine. The recorders do lock, because a test reads them on its own thread
 * while the engine may still be reporting.
 */
#pragma once

#include "service/engine/discovery_engine.h"
#include "service/engine/mdns_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace qrntest {

// An mDNS route of the test's own: it records what the engine asks of it,
// and the test plays the library's callbacks. Everything about it happens on
// the engine thread (OnEngine), like the library's own calls.
class CFakeBackend : public qrn::mdns::IBackend {
public:
    struct Browser : qrn::mdns::IBrowser {
        Browser(CFakeBackend* owner, std::string type, qrn::mdns::IBrowseHandler* handler)
            : owner(owner), type(std::move(type)), handler(handler)
        {
        }
        // The engine owns the browser through the returned unique_ptr and the fake holds only a
        // raw pointer, so the destructor has to take it out of the list or Browse would call a
        // dead handler. The fake must therefore outlive its browsers, and likewise its resolvers
        // and groups.
        ~Browser() override { std::erase(owner->browsers, this); }
        CFakeBackend* owner;
        std::string type;
        qrn::mdns::IBrowseHandler* handler;
    };
    struct Resolver : qrn::mdns::IResolver {
        ~Resolver() override { std::erase(owner->resolvers, this); }
        // Set by NewResolver after construction. The destructor reads it, so it must be set before
        // the resolver can be destroyed.
        CFakeBackend* owner;
        int interface, protocol;
        std::string name;
        qrn::mdns::IResolveHandler* handler;
    };
    struct Group : qrn::mdns::IEntryGroup {
        ~Group() override { std::erase(owner->groups, this); }
        bool IsEmpty() override { return services.empty(); }
        int AddService(int interface, int protocol, unsigned flags, const std::string& name, const std::string& type,
                       std::uint16_t port) override
        {
            services.push_back({interface, protocol, flags, name, type, port});
            // An empty TXT keeps this list in step with services.
            txts.emplace_back();
            return 0;
        }
        int AddService(int interface, int protocol, unsigned flags, const std::string& name, const std::string& type,
                       std::uint16_t port, const std::vector<std::string>& txt) override
        {
            // A set error wins over a taken name. Neither answer records anything, so services
            // holds only adds that succeeded.
            if (refuse)
                return refuse;
            if (owner->takenNames.count(name))
                return qrn::mdns::kErrorCollision;
            services.push_back({interface, protocol, flags, name, type, port});
            txts.push_back(txt);
            return 0;
        }
        int UpdateServiceTxt(int interface, int protocol, unsigned flags, const std::string& name,
                             const std::string& type, const std::vector<std::string>& txt) override
        {
            for (std::size_t i = 0; i < services.size(); ++i) {
                // The caller gives no port, so the entry's own port is put into the tuple and that
                // field matches itself. The other five must be equal: a service published with
                // other flags is not found.
                if (services[i] == std::tuple(interface, protocol, flags, name, type, std::get<5>(services[i]))) {
                    txts[i] = txt;
                    ++txtUpdates;
                    return 0;
                }
            }
            // No such service: nothing was changed and txtUpdates was not counted.
            return -1;
        }
        int Commit() override
        {
            ++commits;
            return 0;
        }
        void Reset() override
        {
            // Both lists go together, which makes IsEmpty true again. The counters stay, so a test
            // can count commits across resets.
            services.clear();
            txts.clear();
        }
        CFakeBackend* owner;
        qrn::mdns::IEntryGroupHandler* handler;
        std::vector<std::tuple<int, int, unsigned, std::string, std::string, std::uint16_t>> services;
        // txts[i] is the TXT of services[i]; whatever adds to or clears one must do the same to
        // the other.
        std::vector<std::vector<std::string>> txts;
        int commits = 0;
        int txtUpdates = 0;
        // A library error every add answers with.
        int refuse = 0;
    };

    explicit CFakeBackend(qrn::mdns::IBackendListener* listener) : listener(listener) {}
    const char* RouteName() const override { return "fake"; }
    // The listener hears Running before Start returns, so the engine has to be ready for the
    // callback inside its own call.
    void Start() override { listener->OnServerState(qrn::mdns::ServerState::Running); }
    std::unique_ptr<qrn::mdns::IBrowser> NewBrowser(const std::string& type,
                                                    qrn::mdns::IBrowseHandler* handler) override
    {
        auto browser = std::make_unique<Browser>(this, type, handler);
        browsers.push_back(browser.get());
        return browser;
    }
    std::unique_ptr<qrn::mdns::IResolver> NewResolver(int interface, int protocol, const std::string& name,
                                                      const std::string&, const std::string&,
                                                      qrn::mdns::IResolveHandler* handler) override
    {
        // A refusal comes before anything else: it is not counted and leaves beforeResolver in
        // place for a later request.
        if (refuseResolvers)
            return nullptr;
        // Taken once: the daemon's slow answer to this one request.
        if (const std::function<void()> wait = std::exchange(beforeResolver, {}))
            wait();
        // Counts every resolver made over the fake's life, while resolvers holds just those still
        // alive. The difference shows a location that was resolved anew.
        ++resolversMade;
        auto resolver = std::make_unique<Resolver>();
        resolver->owner = this;
        resolver->interface = interface;
        resolver->protocol = protocol;
        resolver->name = name;
        resolver->handler = handler;
        resolvers.push_back(resolver.get());
        return resolver;
    }
    std::unique_ptr<qrn::mdns::IEntryGroup> NewEntryGroup(qrn::mdns::IEntryGroupHandler* handler) override
    {
        auto group = std::make_unique<Group>();
        group->owner = this;
        group->handler = handler;
        groups.push_back(group.get());
        return group;
    }
    std::string HostName() override { return "fake-host"; }

    // The library's callbacks, as the fake's test plays them.
    void Browse(const std::string& type, int event, const std::string& name, int interface, int protocol)
    {
        // A handler can make the engine create or drop browsers, which edits the list, so the loop
        // walks a copy.
        for (Browser* browser : std::vector<Browser*>(browsers)) {
            if (browser->type == type)
                browser->handler->OnBrowse(interface, protocol, event, name.c_str(), type.c_str(), "local");
        }
    }
    // Name, interface and protocol must all match; null when none does. The pointer is good only
    // until the engine drops the resolver.
    Resolver* FindResolver(const std::string& name, int interface, int protocol)
    {
        for (Resolver* resolver : resolvers) {
            if (resolver->name == name && resolver->interface == interface && resolver->protocol == protocol)
                return resolver;
        }
        return nullptr;
    }
    // True when a resolver of the location was running.
    bool Resolved(const std::string& name, int interface, int protocol, const qrn::mdns::Address* address,
                  std::uint16_t port, const std::vector<std::string>& txt, const std::string& host = "host.local")
    {
        Resolver* resolver = FindResolver(name, interface, protocol);
        if (!resolver)
            return false;
        // A null address plays a failed lookup, with host, port and TXT passed on as given. The
        // engine may drop the resolver during the callback, so nothing reads it afterwards.
        resolver->handler->OnResolve(interface, protocol,
                                     address ? qrn::mdns::kResolveFound : qrn::mdns::kResolveFailure, name.c_str(),
                                     "type", "local", host.c_str(), address, port, txt);
        return true;
    }

    qrn::mdns::IBackendListener* listener;
    std::vector<Browser*> browsers;
    std::vector<Resolver*> resolvers;
    int resolversMade = 0;
    std::vector<Group*> groups;
    bool refuseResolvers = false;
    // Runs in the next resolver's making, before it is made.
    std::function<void()> beforeResolver;
    // Names another service of the host has published: adding one collides.
    std::set<std::string> takenNames;
};

// Runs the function on the engine thread and returns its result.
inline bool OnEngine(qrn::CQrnDiscovery& engine, std::function<bool()> function)
{
    // The action and the function it refers to live in this call's frame, so this relies on
    // PostAction returning only once the action has run.
    qrn::CFunctionAction action([&](qrn::CQrnDiscovery*) { return function(); });
    return engine.PostAction(action);
}

// Every device event, as text: "added type name", "location-added type name 3:0", ...
class CEventRecorder : public qrn::IDiscoveryEvents {
public:
    void OnDevicesChanged() override { Add("changed"); }
    void OnDeviceAdded(const char* type, const char* name) override { Add("added", type, name); }
    void OnDeviceRemoved(const char* type, const char* name) override { Add("removed", type, name); }
    void OnDeviceLocationAdded(const char* type, const char* name, const char* location) override
    {
        Add("location-added", type, name, location);
    }
    void OnDeviceLocationResolved(const char* type, const char* name, const char* location) override
    {
        Add("location-resolved", type, name, location);
    }
    void OnDeviceLocationRemoved(const char* type, const char* name, const char* location) override
    {
        Add("location-removed", type, name, location);
    }

    std::vector<std::string> Take()
    {
        std::lock_guard guard(m_lock);
        // Leaves the list empty, so each call returns just the events since the last one.
        return std::exchange(m_events, {});
    }

private:
    void Add(const char* what, const char* type = nullptr, const char* name = nullptr, const char* location = nullptr)
    {
        std::string text = what;
        // Null parts are left out, so a change without a device is "changed" with no trailing
        // spaces, while ("removed", "_t._udp", "dev") becomes "removed _t._udp dev".
        for (const char* part : {type, name, location}) {
            if (part)
                text += std::string(" ") + part;
        }
        std::lock_guard guard(m_lock);
        m_events.push_back(text);
    }

    std::mutex m_lock;
    std::vector<std::string> m_events;
};

// Every log line at its level.
class CLogRecorder : public qrn::IDiscoveryLogEvent {
public:
    void OnLog(std::int32_t level, const char* text) override
    {
        std::lock_guard guard(m_lock);
        m_lines.emplace_back(level, text);
    }
    // Lines of the level that contain the text.
    int Count(std::int32_t level, const std::string& text)
    {
        std::lock_guard guard(m_lock);
        // The level must be equal but the text may stand anywhere in the line. A line counts once
        // however often it holds the text.
        return int(std::count_if(m_lines.begin(), m_lines.end(), [&](const auto& line) {
            return line.first == level && line.second.find(text) != std::string::npos;
        }));
    }
    std::vector<std::pair<std::int32_t, std::string>> Lines()
    {
        std::lock_guard guard(m_lock);
        // A copy, and unlike the event recorder's Take it leaves the lines in place.
        return m_lines;
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<std::int32_t, std::string>> m_lines;
};

// An engine on the fake route, started, with its events recorded.
class FakeEngineTest : public ::testing::Test {
protected:
    // Resolved locations are followed at once: the quiet period the
    // engine waits for has tests of its own.
    void SetUp() override
    {
        qrn::EngineOptions options;
        options.followAfterQuiet = {};
        Make(options);
    }
    void TearDown() override
    {
        // The recorder is taken out first, so what the engine does while it shuts down is not
        // reported to it.
        if (m_engine)
            m_engine->RemoveSink(&m_events);
        m_engine.reset();
    }

    // Replaces whatever makeBackend the options held. A test that needs other options can call
    // this itself.
    void Make(qrn::EngineOptions options)
    {
        options.makeBackend = [this](const AvahiPoll*, qrn::mdns::IBackendListener* listener) {
            auto backend = std::make_unique<CFakeBackend>(listener);
            // Taken before ownership passes to the engine. Every new route overwrites it, so
            // m_fake is the latest one.
            m_fake = backend.get();
            ++m_backendsMade;
            return backend;
        };
        m_engine = std::make_unique<qrn::CQrnDiscovery>(std::move(options));
        // Added before the start, so that no early event is missed.
        m_engine->AddSink(&m_events);
        ASSERT_TRUE(m_engine->StartServer());
        // Once an action has run, the route has been made.
        ASSERT_TRUE(qrntest::OnEngine(*m_engine, [] { return true; }));
    }

    bool OnEngine(std::function<bool()> function) { return qrntest::OnEngine(*m_engine, std::move(function)); }

    CEventRecorder m_events;
    // The engine is not reference counted here: the test owns it outright.
    std::unique_ptr<qrn::CQrnDiscovery> m_engine;
    // The engine's; touched on the engine thread only.
    CFakeBackend* m_fake = nullptr;
    // Above 1 once the engine has asked for a route again.
    int m_backendsMade = 0;
};

} // namespace qrntest
