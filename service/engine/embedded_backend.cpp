// The route of the service's own mDNS server, when the system has no daemon
// (or no system bus). It watches the bus for the daemon's name and, once the
// daemon is there, asks to be replaced by the daemon's route: the two stacks
// never answer side by side.
#include "service/common/debug_trace.h"
#include "service/engine/library_values.h"

#include <avahi-client/client.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-core/core.h>
#include <avahi-core/lookup.h>
#include <avahi-core/publish.h>

#include <algorithm>
#include <optional>

namespace qrn::mdns {

namespace {

// Browses one service type on the embedded server. The handler is not owned and must outlive this
// object, since the callback goes straight to it.
class CServerBrowser : public IBrowser {
public:
    CServerBrowser(AvahiServer* server, const std::string& type, IBrowseHandler* handler) : m_handler(handler)
    {
        // Prepared, then started: no callback before the handle is kept.
        m_browser = avahi_s_service_browser_prepare(server, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type.c_str(),
                                                    nullptr, AvahiLookupFlags(0), &CServerBrowser::Callback, this);
        // A refusal is only traced: the object still exists but never calls its handler, unlike a
        // resolver or an entry group, whose refusal the caller sees as null.
        if (m_browser)
            avahi_s_service_browser_start(m_browser);
        else
            DebugTrace("CServerBrowser: %s refused: %s\n", type.c_str(), avahi_strerror(avahi_server_errno(server)));
    }
    ~CServerBrowser() override
    {
        if (m_browser)
            avahi_s_service_browser_free(m_browser);
    }

private:
    static void Callback(AvahiSServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                         AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                         AvahiLookupResultFlags, void* self)
    {
        // The event goes on as the library's own number. Events about the browser itself, such as
        // the end of the cached results, carry no service name, so the handler must look at the
        // event before it uses the name.
        static_cast<CServerBrowser*>(self)->m_handler->OnBrowse(interface, protocol, int(event), name, type, domain);
    }

    IBrowseHandler* m_handler;
    AvahiSServiceBrowser* m_browser = nullptr;
};

// Resolves one service instance. Creation is split from Start so that a refusal can be returned to
// NewResolver, which then drops the object.
class CServerResolver : public IResolver {
public:
    explicit CServerResolver(IResolveHandler* handler) : m_handler(handler) {}
    ~CServerResolver() override
    {
        if (m_resolver)
            avahi_s_service_resolver_free(m_resolver);
    }
    // Call once per object, as a second call would overwrite the handle. The handle is kept before
    // the lookup starts, so no callback finds it unset. The unspecified address protocol accepts
    // an IPv4 or an IPv6 address.
    bool Start(AvahiServer* server, int interface, int protocol, const std::string& name, const std::string& type,
               const std::string& domain)
    {
        m_resolver = avahi_s_service_resolver_prepare(server, interface, protocol, name.c_str(), type.c_str(),
                                                      domain.c_str(), AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0),
                                                      &CServerResolver::Callback, this);
        if (!m_resolver)
            return false;
        avahi_s_service_resolver_start(m_resolver);
        return true;
    }

private:
    static void Callback(AvahiSServiceResolver*, AvahiIfIndex interface, AvahiProtocol protocol,
                         AvahiResolverEvent event, const char* name, const char* type, const char* domain,
                         const char* hostName, const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                         AvahiLookupResultFlags, void* self)
    {
        // A failed lookup brings no address. The converted copy lives on this stack frame, so the
        // pointer given to the handler is valid only during the call.
        std::optional<Address> converted;
        if (address)
            converted = FromLibraryAddress(*address);
        // The server's parsed list holds the record's items last first.
        std::vector<std::string> items = ItemsOf(txt);
        // A record with the items "a=1", "b=2" arrives as "b=2", "a=1" and is turned back here.
        std::reverse(items.begin(), items.end());
        // Any event but a found one counts as a failure, and the host name may then be null.
        // Nothing of this object is read after the handler returns.
        static_cast<CServerResolver*>(self)->m_handler->OnResolve(
            interface, protocol, event == AVAHI_RESOLVER_FOUND ? kResolveFound : kResolveFailure, name, type, domain,
            hostName, converted ? &*converted : nullptr, port, items);
    }

    IResolveHandler* m_handler;
    AvahiSServiceResolver* m_resolver = nullptr;
};

// A set of services published together on the embedded server. The other methods need a Start that
// succeeded; NewEntryGroup hands out no group without one.
class CServerEntryGroup : public IEntryGroup {
public:
    explicit CServerEntryGroup(IEntryGroupHandler* handler) : m_handler(handler) {}
    ~CServerEntryGroup() override
    {
        if (m_group)
            avahi_s_entry_group_free(m_group);
    }
    bool Start(AvahiServer* server)
    {
        m_server = server;
        m_group = avahi_s_entry_group_new(server, &CServerEntryGroup::Callback, this);
        return m_group != nullptr;
    }
    bool IsEmpty() override { return avahi_s_entry_group_is_empty(m_group) != 0; }
    // The null domain and host stand for the server's own, and the null list adds no TXT items.
    // The library's result is returned unchanged, negative on error, and nothing is announced
    // until Commit.
    int AddService(int interface, int protocol, unsigned flags, const std::string& name, const std::string& type,
                   std::uint16_t port) override
    {
        return avahi_server_add_service_strlst(m_server, m_group, interface, protocol, AvahiPublishFlags(flags),
                                               name.c_str(), type.c_str(), nullptr, nullptr, port, nullptr);
    }
    int AddService(int interface, int protocol, unsigned flags, const std::string& name, const std::string& type,
                   std::uint16_t port, const std::vector<std::string>& txt) override
    {
        CTxtList list(txt);
        return avahi_server_add_service_strlst(m_server, m_group, interface, protocol, AvahiPublishFlags(flags),
                                               name.c_str(), type.c_str(), nullptr, nullptr, port, list.Get());
    }
    // Changes the TXT items of a service already in the group. The library finds it by interface,
    // protocol, name and type, so these must be the values it was added with.
    int UpdateServiceTxt(int interface, int protocol, unsigned flags, const std::string& name, const std::string& type,
                         const std::vector<std::string>& txt) override
    {
        CTxtList list(txt);
        return avahi_server_update_service_txt_strlst(m_server, m_group, interface, protocol,
                                                      AvahiPublishFlags(flags), name.c_str(), type.c_str(), nullptr,
                                                      list.Get());
    }
    // The library can report the new state from inside this call, so the handler must be ready for
    // it before the group is committed.
    int Commit() override { return avahi_s_entry_group_commit(m_group); }
    // Empties the group but keeps its handle, so services can be added and committed again.
    void Reset() override { avahi_s_entry_group_reset(m_group); }

private:
    static void Callback(AvahiServer*, AvahiSEntryGroup*, AvahiEntryGroupState state, void* self)
    {
        static_cast<CServerEntryGroup*>(self)->m_handler->OnEntryGroupState(int(state));
    }

    IEntryGroupHandler* m_handler;
    AvahiServer* m_server = nullptr;
    AvahiSEntryGroup* m_group = nullptr;
};

// Runs the embedded server beside a client that only watches for the system daemon. Create makes
// both, and their callbacks may come at once; until Start they are only recorded in m_state and
// m_daemonSeen, afterwards they go straight to the listener. Browsers, resolvers and entry groups
// made here must be destroyed before the backend, because freeing the server also frees the
// library objects they hold.
class CEmbeddedBackend : public IBackend {
public:
    explicit CEmbeddedBackend(IBackendListener* listener) : m_listener(listener) {}
    ~CEmbeddedBackend() override
    {
        // Null when there was no bus to watch.
        if (m_watcher)
            avahi_client_free(m_watcher);
        if (m_server)
            avahi_server_free(m_server);
    }

    bool Create(const AvahiPoll* poll, const RouteOptions& options)
    {
        // Must come before the first server call: with the names bound as the trace says, such a
        // call would land in the client library.
        if (!ServerLibraryResolvesItsOwnNames()) {
            DebugTrace("CEmbeddedBackend: the server library's names resolve to the client library's; no server\n");
            return false;
        }
        AvahiServerConfig config;
        avahi_server_config_init(&config);
        // Of the optional records only the host's addresses are published, which the services need
        // to be reachable. Wide-area lookups and the reflector stay off, which leaves plain
        // multicast on the local links.
        config.publish_hinfo = 0;
        config.publish_addresses = 1;
        config.publish_workstation = 0;
        config.publish_domain = 0;
        config.use_ipv4 = 1;
        config.use_ipv6 = 1;
        // Drops responses whose IP TTL is not 255, that is, those that have passed through a
        // router.
        config.check_response_ttl = 1;
        config.enable_wide_area = 0;
        config.n_wide_area_servers = 0;
        config.enable_reflector = 0;
        // Adding returns the list's new head, so it must be stored back. Without names the list
        // stays null and the server does not restrict itself to named interfaces.
        for (const std::string& name : options.allowInterfaces)
            config.allow_interfaces = avahi_string_list_add(config.allow_interfaces, name.c_str());
        int error = 0;
        // The server can call ServerCallback before this returns, while m_server is still null.
        AvahiServer* server = avahi_server_new(poll, &config, &CEmbeddedBackend::ServerCallback, this, &error);
        // The server has its own copy of the configuration, so this one, with its interface list,
        // is freed whether or not the server was made.
        avahi_server_config_free(&config);
        if (!server) {
            DebugTrace("CEmbeddedBackend: no server: %s\n", avahi_strerror(error));
            return false;
        }
        m_server = server;
        // Without a system bus there is nothing to watch; the server stays.
        m_watcher = avahi_client_new(poll, AVAHI_CLIENT_NO_FAIL, &CEmbeddedBackend::WatcherCallback, this, &error);
        // The watcher's callback may have run before the creation failed. Such a sighting is
        // dropped, or Start would ask for a route to a daemon that could not be reached.
        if (!m_watcher)
            m_daemonSeen = false;
        if (!m_watcher)
            DebugTrace("CEmbeddedBackend: not watching for the daemon: %s\n", avahi_strerror(error));
        return true;
    }

    const char* RouteName() const override { return "embedded"; }

    // Call once, after Create. A daemon seen meanwhile takes precedence, since this route is then
    // to be replaced and its server state no longer matters. Otherwise the last recorded state is
    // delivered, or nothing when none came.
    void Start() override
    {
        m_started = true;
        if (m_daemonSeen)
            m_listener->OnDaemonAppeared();
        else if (m_state)
            m_listener->OnServerState(*m_state);
    }

    // Never null, even when the library refuses the type.
    std::unique_ptr<IBrowser> NewBrowser(const std::string& type, IBrowseHandler* handler) override
    {
        return std::make_unique<CServerBrowser>(m_server, type, handler);
    }

    std::unique_ptr<IResolver> NewResolver(int interface, int protocol, const std::string& name,
                                           const std::string& type, const std::string& domain,
                                           IResolveHandler* handler) override
    {
        auto resolver = std::make_unique<CServerResolver>(handler);
        // Null tells the caller that the library refused; the half-made object is destroyed here.
        if (!resolver->Start(m_server, interface, protocol, name, type, domain))
            return nullptr;
        return resolver;
    }

    std::unique_ptr<IEntryGroup> NewEntryGroup(IEntryGroupHandler* handler) override
    {
        auto group = std::make_unique<CServerEntryGroup>(handler);
        if (!group->Start(m_server))
            return nullptr;
        return group;
    }

    // The name can change when a collision is resolved, so a copy kept across state changes may be
    // out of date.
    std::string HostName() override
    {
        const char* name = m_server ? avahi_server_get_host_name(m_server) : nullptr;
        return name ? name : "";
    }

private:
    static void ServerCallback(AvahiServer* server, AvahiServerState state, void* self)
    {
        auto* backend = static_cast<CEmbeddedBackend*>(self);
        // Inside avahi_server_new the member is not set yet, but the collision case needs it, so
        // it is taken from the callback.
        if (!backend->m_server)
            backend->m_server = server;
        backend->OnServerState(state);
    }

    void OnServerState(AvahiServerState state)
    {
        std::optional<ServerState> mapped;
        switch (state) {
        case AVAHI_SERVER_REGISTERING:
            mapped = ServerState::Registering;
            break;
        case AVAHI_SERVER_RUNNING:
            mapped = ServerState::Running;
            break;
        case AVAHI_SERVER_COLLISION: {
            // Another host has the name: take the library's alternative.
            char* alternative = avahi_alternative_host_name(avahi_server_get_host_name(m_server));
            // For a taken "host" the library offers "host-2", and for "host-2" it offers "host-3".
            // No alternative counts as a failed rename.
            const int renamed = alternative ? avahi_server_set_host_name(m_server, alternative) : -1;
            DebugTrace("CEmbeddedBackend: host name taken, now %s\n", alternative ? alternative : "(none)");
            // Comes after the trace, which still prints the name; the library allocated it, so the
            // library's function frees it.
            avahi_free(alternative);
            // Collision is reported only when the server has accepted a new name; otherwise the
            // listener hears nothing of it.
            if (renamed < 0)
                return;
            mapped = ServerState::Collision;
            break;
        }
        case AVAHI_SERVER_FAILURE:
            mapped = ServerState::Failure;
            break;
        default:
            return;
        }
        // Only the latest state is kept: Registering followed by Running before Start is delivered
        // as Running alone.
        if (!m_started) {
            m_state = mapped;
            return;
        }
        // Every path that leaves mapped empty has returned by now.
        m_listener->OnServerState(*mapped);
    }

    static void WatcherCallback(AvahiClient*, AvahiClientState state, void* self)
    {
        auto* backend = static_cast<CEmbeddedBackend*>(self);
        // These three are states of a daemon that answers. The others, connecting and failure,
        // mean there is none to hand over to yet.
        if (state != AVAHI_CLIENT_S_RUNNING && state != AVAHI_CLIENT_S_REGISTERING &&
            state != AVAHI_CLIENT_S_COLLISION)
            return;
        // The daemon usually passes from registering to running, which would otherwise be reported
        // twice. The flag stays set, so a daemon that goes and comes back is not reported again by
        // this backend.
        if (backend->m_daemonSeen)
            return;
        backend->m_daemonSeen = true;
        if (backend->m_started)
            backend->m_listener->OnDaemonAppeared();
    }

    // Not owned; it must outlive the backend.
    IBackendListener* m_listener;
    AvahiServer* m_server = nullptr;
    AvahiClient* m_watcher = nullptr;
    bool m_started = false;
    bool m_daemonSeen = false;
    // The last server state before Start, empty when none has come.
    std::optional<ServerState> m_state;
};

} // namespace

// Null when no server could be made. The caller calls Start once it is ready for events, and the
// poll object must outlive the backend, because the server and the watcher keep using it.
std::unique_ptr<IBackend> CreateEmbeddedBackend(const AvahiPoll* poll, IBackendListener* listener,
                                                const RouteOptions& options)
{
    auto backend = std::make_unique<CEmbeddedBackend>(listener);
    if (!backend->Create(poll, options))
        return nullptr;
    return backend;
}

} // namespace qrn::mdns
