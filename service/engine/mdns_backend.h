#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AvahiPoll;

// What the discovery engine needs of an mDNS stack: server or client state,
// service browsers and resolvers, entry groups and the host name. Two routes
// implement it (the system's daemon through its client library, or a server
// of the service's own); tests give the engine one of their own. Every call
// and every callback happens on the engine thread.
namespace qrn::mdns {

// The library's numbering.
inline constexpr int kInterfaceAny = -1;
inline constexpr int kProtocolAny = -1;
inline constexpr int kProtocolIPv4 = 0;
inline constexpr int kProtocolIPv6 = 1;
inline constexpr unsigned kPublishNoCookie = 32;
// The library's error for a name the host has published already.
inline constexpr int kErrorCollision = -8;

enum class ServerState { Registering, Running, Collision, Failure };

enum BrowseEvent : int { kBrowseNew = 0, kBrowseRemove = 1, kBrowseCacheExhausted = 2, kBrowseAllForNow = 3,
                         kBrowseFailure = 4 };
enum ResolveEvent : int { kResolveFound = 0, kResolveFailure = 1 };
enum EntryGroupState : int { kGroupUncommitted = 0, kGroupRegistering = 1, kGroupEstablished = 2,
                             kGroupCollision = 3, kGroupFailure = 4 };

// An address as the library's address value holds it: IPv4 in the first 4
// bytes, IPv6 in all 16.
struct Address {
    int protocol = kProtocolIPv4;
    std::array<std::uint8_t, 16> bytes{};
};

class IBrowseHandler {
public:
    virtual void OnBrowse(int interface, int protocol, int event, const char* name, const char* type,
                          const char* domain) = 0;

protected:
    ~IBrowseHandler() = default;
};

class IResolveHandler {
public:
    // `txt` holds the record's items in record order, as the bytes came.
    virtual void OnResolve(int interface, int protocol, int event, const char* name, const char* type,
                           const char* domain, const char* hostName, const Address* address, std::uint16_t port,
                           const std::vector<std::string>& txt) = 0;

protected:
    ~IResolveHandler() = default;
};

class IEntryGroupHandler {
public:
    virtual void OnEntryGroupState(int state) = 0;

protected:
    ~IEntryGroupHandler() = default;
};

// Freeing a handle stops it; no callback comes after.
class IBrowser {
public:
    virtual ~IBrowser() = default;
};

class IResolver {
public:
    virtual ~IResolver() = default;
};

class IEntryGroup {
public:
    virtual ~IEntryGroup() = default;
    virtual bool IsEmpty() = 0;
    // A negative library error, else 0.
    virtual int AddService(int interface, int protocol, unsigned flags, const std::string& name,
                           const std::string& type, std::uint16_t port) = 0;
    // With TXT items, in record order.
    virtual int AddService(int interface, int protocol, unsigned flags, const std::string& name,
                           const std::string& type, std::uint16_t port, const std::vector<std::string>& txt) = 0;
    // Replaces the TXT items of a service the group holds.
    virtual int UpdateServiceTxt(int interface, int protocol, unsigned flags, const std::string& name,
                                 const std::string& type, const std::vector<std::string>& txt) = 0;
    virtual int Commit() = 0;
    virtual void Reset() = 0;
};

// What a route tells the engine.
class IBackendListener {
public:
    virtual void OnServerState(ServerState state) = 0;
    // The route cannot go on (the daemon went away): the engine makes a new one.
    virtual void OnBackendLost() = 0;
    // The system's daemon has appeared while the service runs its own server.
    virtual void OnDaemonAppeared() = 0;

protected:
    ~IBackendListener() = default;
};

class IBackend {
public:
    virtual ~IBackend() = default;
    // "client" or "embedded", for the traces.
    virtual const char* RouteName() const = 0;
    // Tells the listener the state reached while the route was made.
    virtual void Start() = 0;
    virtual std::unique_ptr<IBrowser> NewBrowser(const std::string& type, IBrowseHandler* handler) = 0;
    // Null when the library refuses.
    virtual std::unique_ptr<IResolver> NewResolver(int interface, int protocol, const std::string& name,
                                                   const std::string& type, const std::string& domain,
                                                   IResolveHandler* handler) = 0;
    virtual std::unique_ptr<IEntryGroup> NewEntryGroup(IEntryGroupHandler* handler) = 0;
    virtual std::string HostName() = 0;
};

// How the routes are made: the interfaces the service's own server may use
// (empty: all).
struct RouteOptions {
    std::vector<std::string> allowInterfaces;
};

// The daemon's client when it can be made, else the service's own server.
std::unique_ptr<IBackend> CreateDefaultBackend(const AvahiPoll* poll, IBackendListener* listener,
                                               const RouteOptions& options);
std::unique_ptr<IBackend> CreateClientBackend(const AvahiPoll* poll, IBackendListener* listener);
std::unique_ptr<IBackend> CreateEmbeddedBackend(const AvahiPoll* poll, IBackendListener* listener,
                                                const RouteOptions& options);

// The library's alternative for a taken service name: "inst" → "inst #2",
// "inst #2" → "inst #3".
std::string AlternativeServiceName(const std::string& name);

} // namespace qrn::mdns
