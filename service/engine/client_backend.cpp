// The route through the system's mDNS daemon and its client library.
#include "service/common/debug_trace.h"
#include "service/engine/library_values.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>

#include <memory>
#include <optional>
#include <vector>

namespace qrn::mdns {

namespace {

// Browses one service type on all interfaces and protocols for as long as the object lives. A
// refused browse still leaves an object, one that never calls its handler.
class CClientBrowser : public IBrowser {
public:
    CClientBrowser(AvahiClient* client, const std::string& type, IBrowseHandler* handler) : m_handler(handler)
    {
        // The null domain stands for the daemon's default one. The library keeps `this` for its
        // callbacks until the destructor frees the browser.
        m_browser = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type.c_str(), nullptr,
                                              AvahiLookupFlags(0), &CClientBrowser::Callback, this);
        if (!m_browser)
            DebugTrace("CClientBrowser: %s refused: %s\n", type.c_str(),
                       avahi_strerror(avahi_client_errno(client)));
    }
    ~CClientBrowser() override
    {
        if (m_browser)
            avahi_service_browser_free(m_browser);
    }

private:
    static void Callback(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                         AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                         AvahiLookupResultFlags, void* self)
    {
        // Every event comes through here, not only services found and lost, and goes on under the
        // library's own number.
        static_cast<CClientBrowser*>(self)->m_handler->OnBrowse(interface, protocol, int(event), name, type, domain);
    }

    IBrowseHandler* m_handler;
    AvahiServiceBrowser* m_browser = nullptr;
};

// One connection of the daemon's client library, and whether the daemon
// has refused it another object since one of its resolvers last went.
struct ClientConnection {
    AvahiClient* client = nullptr;
    // Set when the daemon answers that there are too many objects, and cleared when a resolver of
    // this connection is freed, which makes room for one more.
    bool full = false;
    // Never cleared: a failed connection gets no further resolvers, but stays in the list and
    // counts towards the limit until the backend ends.
    bool failed = false;
};

// Follows one service's records. It keeps a pointer to the connection it was started on, so that
// connection must outlive it.
class CClientResolver : public IResolver {
public:
    CClientResolver(IResolveHandler* handler) : m_handler(handler) {}
    ~CClientResolver() override
    {
        // Null when no connection took the resolver; then m_connection is null as well.
        if (!m_resolver)
            return;
        avahi_service_resolver_free(m_resolver);
        // The freed object leaves room at the daemon, so NewResolver may try this connection
        // again.
        m_connection->full = false;
    }
    // False with the library's error when the daemon refuses.
    bool Start(ClientConnection& connection, int interface, int protocol, const std::string& name,
               const std::string& type, const std::string& domain, int& error)
    {
        // On refusal m_resolver stays null and m_connection unset, so the same object can be
        // started on another connection. NewResolver relies on this as it goes through the list.
        m_resolver = avahi_service_resolver_new(connection.client, interface, protocol, name.c_str(), type.c_str(),
                                                domain.c_str(), AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0),
                                                &CClientResolver::Callback, this);
        if (!m_resolver) {
            error = avahi_client_errno(connection.client);
            return false;
        }
        m_connection = &connection;
        return true;
    }

private:
    static void Callback(AvahiServiceResolver*, AvahiIfIndex interface, AvahiProtocol protocol,
                         AvahiResolverEvent event, const char* name, const char* type, const char* domain,
                         const char* hostName, const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                         AvahiLookupResultFlags, void* self)
    {
        // The client library hands the record's items in record order.
        const std::vector<std::string> items = ItemsOf(txt);
        // Holds the converted address for the length of the OnResolve call. The handler gets a
        // pointer into this frame, or null when the library gave no address, and must copy what it
        // wants to keep.
        std::optional<Address> converted;
        if (address)
            converted = FromLibraryAddress(*address);
        static_cast<CClientResolver*>(self)->m_handler->OnResolve(
            interface, protocol, event == AVAHI_RESOLVER_FOUND ? kResolveFound : kResolveFailure, name, type, domain,
            hostName, converted ? &*converted : nullptr, port, items);
    }

    IResolveHandler* m_handler;
    AvahiServiceResolver* m_resolver = nullptr;
    ClientConnection* m_connection = nullptr;
};

class CClientEntryGroup : public IEntryGroup {
public:
    CClientEntryGroup(IEntryGroupHandler* handler) : m_handler(handler) {}
    ~CClientEntryGroup() override
    {
        if (m_group)
            FreeClientEntryGroup(m_group);
    }
    // The other methods pass m_group on unchecked, so a group is usable only after this returned
    // true. NewEntryGroup hands out no others.
    bool Start(AvahiClient* client)
    {
        m_group = avahi_entry_group_new(client, &CClientEntryGroup::Callback, this);
        return m_group != nullptr;
    }
    bool IsEmpty() override { return avahi_entry_group_is_empty(m_group) != 0; }
    int AddService(int interface, int protocol, unsigned flags, const std::string& name, const std::string& type,
                   std::uint16_t port) override
    {
        // The nulls stand for the default domain, the daemon's own host name and, at the end, no
        // TXT items.
        return avahi_entry_group_add_service_strlst(m_group, interface, protocol, AvahiPublishFlags(flags),
                                                    name.c_str(), type.c_str(), nullptr, nullptr, port, nullptr);
    }
    int AddService(int interface, int protocol, unsigned flags, const std::string& name, const std::string& type,
                   std::uint16_t port, const std::vector<std::string>& txt) override
    {
        // The library's list is built for this call and must last until it returns.
        CTxtList list(txt);
        return avahi_entry_group_add_service_strlst(m_group, interface, protocol, AvahiPublishFlags(flags),
                                                    name.c_str(), type.c_str(), nullptr, nullptr, port, list.Get());
    }
    int UpdateServiceTxt(int interface, int protocol, unsigned flags, const std::string& name, const std::string& type,
                         const std::vector<std::string>& txt) override
    {
        CTxtList list(txt);
        return avahi_entry_group_update_service_txt_strlst(m_group, interface, protocol, AvahiPublishFlags(flags),
                                                           name.c_str(), type.c_str(), nullptr, list.Get());
    }
    // Added services aren't announced before the commit.
    int Commit() override { return avahi_entry_group_commit(m_group); }
    void Reset() override { avahi_entry_group_reset(m_group); }

private:
    // The library can make the first call while avahi_entry_group_new is still running, when
    // m_group is null, so only the handler is used here.
    static void Callback(AvahiEntryGroup*, AvahiEntryGroupState state, void* self)
    {
        static_cast<CClientEntryGroup*>(self)->m_handler->OnEntryGroupState(int(state));
    }

    IEntryGroupHandler* m_handler;
    AvahiEntryGroup* m_group = nullptr;
};

// The daemon bounds the objects one client of it holds (its
// objects-per-client-max, 1024 unless set) and refuses more with "Too many
// objects". Each resolved location has a resolver that follows its records,
// so on a network of more services than that the rest were never resolved;
// resolvers go to connections of their own, a further one as each fills,
// sixteen at most. The first connection keeps the browsers and
// announcements: filled with resolvers, it refused a browse of a new type,
// and the daemon logged each refusal.
constexpr std::size_t kMostResolveConnections = 16;

// The daemon owns the host name: a collision is its to settle.
class CClientBackend : public IBackend {
public:
    explicit CClientBackend(IBackendListener* listener) : m_listener(listener) {}
    ~CClientBackend() override
    {
        // Every resolver has gone before its route.
        for (const auto& connection : m_resolveConnections)
            if (connection->client)
                avahi_client_free(connection->client);
        if (m_client)
            avahi_client_free(m_client);
    }

    bool Create(const AvahiPoll* poll)
    {
        // Kept for the connections that are opened later for resolvers, so the poll object must
        // outlive the backend.
        m_poll = poll;
        int error = 0;
        // Without the no-fail flag the library returns null when no daemon is running, and that is
        // what lets CreateDefaultBackend turn to the embedded route.
        AvahiClient* client = avahi_client_new(poll, AvahiClientFlags(0), &CClientBackend::Callback, this, &error);
        if (!client) {
            // A state callback may have seen the client the library then freed.
            m_client = nullptr;
            DebugTrace("CClientBackend: no client: %s\n", avahi_strerror(error));
            return false;
        }
        m_client = client;
        return true;
    }

    const char* RouteName() const override { return "client"; }

    // The library reports states while Create is still running, before the owner has its backend.
    // They are held back until this call, which delivers the loss if there was one, else the
    // latest state. If Running came during Create, the listener hears of it here.
    void Start() override
    {
        m_started = true;
        if (m_lost)
            m_listener->OnBackendLost();
        else if (m_state)
            m_listener->OnServerState(*m_state);
    }

    std::unique_ptr<IBrowser> NewBrowser(const std::string& type, IBrowseHandler* handler) override
    {
        return std::make_unique<CClientBrowser>(m_client, type, handler);
    }

    // Tries the open connections in order and adds one when none has room. With the daemon's bound
    // at 1024, the 1025th resolver is refused by the first connection, which is marked full, and
    // goes to a second. Once a resolver of the first is freed, the next new one goes there again.
    // Null when the resolver is refused for another reason or no connection can be added.
    std::unique_ptr<IResolver> NewResolver(int interface, int protocol, const std::string& name,
                                           const std::string& type, const std::string& domain,
                                           IResolveHandler* handler) override
    {
        auto resolver = std::make_unique<CClientResolver>(handler);
        // The first connection for resolves with room, else a new one.
        for (const auto& each : m_resolveConnections) {
            ClientConnection* connection = each.get();
            if (connection->full || connection->failed || !connection->client)
                continue;
            int error = 0;
            if (resolver->Start(*connection, interface, protocol, name, type, domain, error))
                return resolver;
            // Only a lack of room is a reason to try elsewhere; any other error ends the attempt.
            if (error != AVAHI_ERR_TOO_MANY_OBJECTS)
                return nullptr;
            connection->full = true;
        }
        ClientConnection* added = AddResolveConnection();
        int error = 0;
        if (!added || !resolver->Start(*added, interface, protocol, name, type, domain, error))
            return nullptr;
        return resolver;
    }

    std::unique_ptr<IEntryGroup> NewEntryGroup(IEntryGroupHandler* handler) override
    {
        auto group = std::make_unique<CClientEntryGroup>(handler);
        if (!group->Start(m_client))
            return nullptr;
        return group;
    }

    std::string HostName() override
    {
        const char* name = m_client ? avahi_client_get_host_name(m_client) : nullptr;
        return name ? name : "";
    }

private:
    // Gives null once the daemon is lost or sixteen connections exist, failed ones included.
    ClientConnection* AddResolveConnection()
    {
        if (m_lost || m_resolveConnections.size() >= kMostResolveConnections)
            return nullptr;
        // Allocated on its own because the library's callback and the resolvers keep its address,
        // which has to stay the same while the vector grows.
        auto connection = std::make_unique<ClientConnection>();
        int error = 0;
        // The callback may run before this returns, when the connection has no client yet; it only
        // writes `failed`, so that does no harm.
        AvahiClient* client =
            avahi_client_new(m_poll, AvahiClientFlags(0), &CClientBackend::ResolveCallback, connection.get(), &error);
        if (!client) {
            DebugTrace("CClientBackend: no further client for resolves: %s\n", avahi_strerror(error));
            return nullptr;
        }
        connection->client = client;
        DebugTrace("CClientBackend: client %zu for resolves\n", m_resolveConnections.size() + 1);
        m_resolveConnections.push_back(std::move(connection));
        return m_resolveConnections.back().get();
    }

    // A connection for resolves ends with the daemon, which the first
    // connection reports.
    static void ResolveCallback(AvahiClient*, AvahiClientState state, void* connection)
    {
        // Only marks the connection. Nothing is freed here, since the library is still inside a
        // call on this client.
        if (state == AVAHI_CLIENT_FAILURE)
            static_cast<ClientConnection*>(connection)->failed = true;
    }

    static void Callback(AvahiClient* client, AvahiClientState state, void* self)
    {
        auto* backend = static_cast<CClientBackend*>(self);
        // The first call comes before avahi_client_new has returned.
        if (!backend->m_client)
            backend->m_client = client;
        backend->OnState(state);
    }

    // Turns the library's states into the listener's. Connecting has no counterpart and is
    // dropped; a failure is reported as a loss instead of a state.
    void OnState(AvahiClientState state)
    {
        std::optional<ServerState> mapped;
        switch (state) {
        case AVAHI_CLIENT_S_REGISTERING:
            mapped = ServerState::Registering;
            break;
        case AVAHI_CLIENT_S_RUNNING:
            mapped = ServerState::Running;
            break;
        case AVAHI_CLIENT_S_COLLISION:
            mapped = ServerState::Collision;
            break;
        case AVAHI_CLIENT_FAILURE:
            DebugTrace("CClientBackend: the client failed: %s\n", avahi_strerror(avahi_client_errno(m_client)));
            // Recorded even before Start, which then reports the loss, and it stops
            // AddResolveConnection from opening more.
            m_lost = true;
            if (m_started)
                m_listener->OnBackendLost();
            return;
        case AVAHI_CLIENT_CONNECTING:
            return;
        }
        if (!m_started) {
            // Only the latest state is kept: Registering followed by Running before Start reaches
            // the listener as Running alone.
            m_state = mapped;
            return;
        }
        // Always has a value here, as the cases that set none have returned.
        m_listener->OnServerState(*mapped);
    }

    // Not owned; it must stay valid while the library can still call back.
    IBackendListener* m_listener;
    const AvahiPoll* m_poll = nullptr;
    AvahiClient* m_client = nullptr;
    std::vector<std::unique_ptr<ClientConnection>> m_resolveConnections;
    bool m_started = false;
    bool m_lost = false;
    std::optional<ServerState> m_state;
};

} // namespace

std::unique_ptr<IBackend> CreateClientBackend(const AvahiPoll* poll, IBackendListener* listener)
{
    auto backend = std::make_unique<CClientBackend>(listener);
    if (!backend->Create(poll))
        return nullptr;
    return backend;
}

std::unique_ptr<IBackend> CreateDefaultBackend(const AvahiPoll* poll, IBackendListener* listener,
                                               const RouteOptions& options)
{
    // The route is chosen once, here. A daemon that goes away later is reported through
    // OnBackendLost and doesn't lead to the embedded route by itself.
    if (auto client = CreateClientBackend(poll, listener))
        return client;
    return CreateEmbeddedBackend(poll, listener, options);
}

} // namespace qrn::mdns
