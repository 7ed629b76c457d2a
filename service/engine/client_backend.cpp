// The route through the system's mDNS daemon and its client library.
#include "service/common/debug_trace.h"
#include "service/engine/library_values.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <sys/eventfd.h>
#include <sys/time.h>
#include <unistd.h>

namespace qrn::mdns {

namespace {

class CClientBrowser : public IBrowser {
public:
    CClientBrowser(AvahiClient* client, const std::string& type, IBrowseHandler* handler) : m_handler(handler)
    {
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
        static_cast<CClientBrowser*>(self)->m_handler->OnBrowse(interface, protocol, int(event), name, type, domain);
    }

    IBrowseHandler* m_handler;
    AvahiServiceBrowser* m_browser = nullptr;
};

// The client library makes a resolver with a call that waits for the
// daemon's answer; a daemon busy with a large network answers in
// milliseconds, and a thousand services' resolves made one after another
// took seconds. Resolvers are therefore made on connections that each run
// on a thread of their own, several calls in flight; what they report comes
// back to the engine's thread through a mailbox that its poll watches.
struct ResolveWorker;

// One resolve, shared by the engine's handle and its connection's thread.
// The connection's poll lock guards the resolver, the pending start and
// `cancelled`; only the engine's thread writes `cancelled` and `worker`.
struct ResolveJob : std::enable_shared_from_this<ResolveJob> {
    IResolveHandler* handler = nullptr;
    int interface = 0;
    int protocol = 0;
    std::string name;
    std::string type;
    std::string domain;
    ResolveWorker* worker = nullptr;
    AvahiTimeout* start = nullptr;
    AvahiServiceResolver* resolver = nullptr;
    bool cancelled = false;
};

// What a connection's thread reports of a resolve, or that the daemon
// refused to make it (with its error).
struct ResolveAnswer {
    std::shared_ptr<ResolveJob> job;
    bool refused = false;
    int error = 0;
    int interface = 0;
    int protocol = 0;
    int event = kResolveFailure;
    std::string name;
    std::string type;
    std::string domain;
    std::optional<std::string> host;
    std::optional<Address> address;
    std::uint16_t port = 0;
    std::vector<std::string> txt;
};

class CResolveMailbox {
public:
    ~CResolveMailbox()
    {
        if (m_watch)
            m_poll->watch_free(m_watch);
        if (m_event >= 0)
            ::close(m_event);
    }
    // Engine thread: watches for answers, which go to the function.
    bool Open(const AvahiPoll* poll, void (*deliver)(ResolveAnswer&, void*), void* context)
    {
        m_poll = poll;
        m_deliver = deliver;
        m_context = context;
        m_event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_event < 0)
            return false;
        m_watch = poll->watch_new(poll, m_event, AVAHI_WATCH_IN, &CResolveMailbox::OnReadable, this);
        return m_watch != nullptr;
    }
    // Any thread.
    void Post(ResolveAnswer answer)
    {
        {
            std::lock_guard guard(m_lock);
            m_answers.push_back(std::move(answer));
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_event, &one, sizeof one);
    }

private:
    static void OnReadable(AvahiWatch*, int fd, AvahiWatchEvent, void* self)
    {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(fd, &count, sizeof count);
        auto* mailbox = static_cast<CResolveMailbox*>(self);
        std::deque<ResolveAnswer> answers;
        {
            std::lock_guard guard(mailbox->m_lock);
            answers.swap(mailbox->m_answers);
        }
        for (ResolveAnswer& answer : answers)
            mailbox->m_deliver(answer, mailbox->m_context);
    }

    const AvahiPoll* m_poll = nullptr;
    void (*m_deliver)(ResolveAnswer&, void*) = nullptr;
    void* m_context = nullptr;
    int m_event = -1;
    AvahiWatch* m_watch = nullptr;
    std::mutex m_lock;
    std::deque<ResolveAnswer> m_answers;
};

// A connection of the daemon's client library for resolves, on its own
// thread, and whether the daemon has refused it another object since one
// of its resolvers last went.
struct ResolveWorker {
    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    CResolveMailbox* mailbox = nullptr;
    std::atomic<bool> failed{false};
    // Resolves handed to the thread and not yet made.
    std::atomic<int> making{0};
    bool full = false; // engine thread
    // Under the poll lock: resolvers to free, and the call that frees them.
    std::vector<std::shared_ptr<ResolveJob>> freeing;
    AvahiTimeout* freeTimeout = nullptr;

    ~ResolveWorker()
    {
        if (!poll)
            return;
        avahi_threaded_poll_stop(poll);
        // The client frees the resolvers still to be freed.
        if (freeTimeout)
            Api()->timeout_free(freeTimeout);
        freeing.clear();
        if (client)
            avahi_client_free(client);
        avahi_threaded_poll_free(poll);
    }
    const AvahiPoll* Api() const { return avahi_threaded_poll_get(poll); }

    // Engine thread: the resolve is made on this connection's thread.
    void Start(ResolveJob& job)
    {
        job.worker = this;
        ++making;
        avahi_threaded_poll_lock(poll);
        job.start = Api()->timeout_new(Api(), Now(), &ResolveWorker::OnStart, &job);
        avahi_threaded_poll_unlock(poll);
    }
    // Engine thread: nothing of the resolve is reported after. Its resolver
    // is freed on the connection's thread, which waits for the daemon.
    void Cancel(const std::shared_ptr<ResolveJob>& job)
    {
        avahi_threaded_poll_lock(poll);
        job->cancelled = true;
        if (job->start) {
            Api()->timeout_free(job->start);
            job->start = nullptr;
            --making;
        }
        if (job->resolver) {
            freeing.push_back(job);
            if (!freeTimeout)
                freeTimeout = Api()->timeout_new(Api(), Now(), &ResolveWorker::OnFree, this);
            full = false;
        }
        avahi_threaded_poll_unlock(poll);
    }

private:
    static const struct timeval* Now()
    {
        static thread_local struct timeval now;
        ::gettimeofday(&now, nullptr);
        return &now;
    }

    // The connection's thread, under its poll lock.
    static void OnFree(AvahiTimeout* timeout, void* self)
    {
        auto& worker = *static_cast<ResolveWorker*>(self);
        worker.Api()->timeout_free(timeout);
        worker.freeTimeout = nullptr;
        std::vector<std::shared_ptr<ResolveJob>> jobs;
        jobs.swap(worker.freeing);
        for (const auto& job : jobs) {
            avahi_service_resolver_free(job->resolver);
            job->resolver = nullptr;
        }
    }

    static void OnStart(AvahiTimeout* timeout, void* userdata)
    {
        auto& job = *static_cast<ResolveJob*>(userdata);
        ResolveWorker& worker = *job.worker;
        worker.Api()->timeout_free(timeout);
        job.start = nullptr;
        job.resolver = avahi_service_resolver_new(worker.client, job.interface, job.protocol, job.name.c_str(),
                                                  job.type.c_str(), job.domain.c_str(), AVAHI_PROTO_UNSPEC,
                                                  AvahiLookupFlags(0), &ResolveWorker::OnResolve, &job);
        --worker.making;
        if (job.resolver)
            return;
        ResolveAnswer answer;
        answer.job = job.shared_from_this();
        answer.refused = true;
        answer.error = avahi_client_errno(worker.client);
        worker.mailbox->Post(std::move(answer));
    }

    static void OnResolve(AvahiServiceResolver*, AvahiIfIndex interface, AvahiProtocol protocol,
                          AvahiResolverEvent event, const char* name, const char* type, const char* domain,
                          const char* hostName, const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                          AvahiLookupResultFlags, void* userdata)
    {
        auto& job = *static_cast<ResolveJob*>(userdata);
        ResolveAnswer answer;
        answer.job = job.shared_from_this();
        answer.interface = interface;
        answer.protocol = protocol;
        answer.event = event == AVAHI_RESOLVER_FOUND ? kResolveFound : kResolveFailure;
        answer.name = name ? name : "";
        answer.type = type ? type : "";
        answer.domain = domain ? domain : "";
        if (hostName)
            answer.host = hostName;
        if (address)
            answer.address = FromLibraryAddress(*address);
        answer.port = port;
        // The client library hands the record's items in record order.
        answer.txt = ItemsOf(txt);
        job.worker->mailbox->Post(std::move(answer));
    }
};

class CClientResolver : public IResolver {
public:
    explicit CClientResolver(std::shared_ptr<ResolveJob> job) : m_job(std::move(job)) {}
    ~CClientResolver() override
    {
        if (m_job->worker)
            m_job->worker->Cancel(m_job);
        else
            m_job->cancelled = true;
    }

private:
    std::shared_ptr<ResolveJob> m_job;
};

class CClientEntryGroup : public IEntryGroup {
public:
    CClientEntryGroup(IEntryGroupHandler* handler) : m_handler(handler) {}
    ~CClientEntryGroup() override
    {
        if (m_group)
            FreeClientEntryGroup(m_group);
    }
    bool Start(AvahiClient* client)
    {
        m_group = avahi_entry_group_new(client, &CClientEntryGroup::Callback, this);
        return m_group != nullptr;
    }
    bool IsEmpty() override { return avahi_entry_group_is_empty(m_group) != 0; }
    int AddService(int interface, int protocol, unsigned flags, const std::string& name, const std::string& type,
                   std::uint16_t port) override
    {
        return avahi_entry_group_add_service_strlst(m_group, interface, protocol, AvahiPublishFlags(flags),
                                                    name.c_str(), type.c_str(), nullptr, nullptr, port, nullptr);
    }
    int AddService(int interface, int protocol, unsigned flags, const std::string& name, const std::string& type,
                   std::uint16_t port, const std::vector<std::string>& txt) override
    {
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
    int Commit() override { return avahi_entry_group_commit(m_group); }
    void Reset() override { avahi_entry_group_reset(m_group); }

private:
    static void Callback(AvahiEntryGroup*, AvahiEntryGroupState state, void* self)
    {
        static_cast<CClientEntryGroup*>(self)->m_handler->OnEntryGroupState(int(state));
    }

    IEntryGroupHandler* m_handler;
    AvahiEntryGroup* m_group = nullptr;
};

// The daemon bounds the objects one client of it holds (its
// objects-per-client-max, 1024 unless set) and refuses more with "Too many
// objects". Each resolved location keeps its resolver to follow its records,
// so on a network of more services than that the rest were never resolved;
// resolvers go to connections of their own: up to eight making them side by
// side, a further one as each fills, sixteen at most. The first connection keeps the browsers and
// announcements: filled with resolvers, it refused a browse of a new type,
// and the daemon logged each refusal.
constexpr std::size_t kMostResolveConnections = 16;
// Connections making resolvers at once: calls in flight to the daemon.
constexpr std::size_t kResolvesSideBySide = 8;

// The daemon owns the host name: a collision is its to settle.
class CClientBackend : public IBackend {
public:
    explicit CClientBackend(IBackendListener* listener) : m_listener(listener) {}
    ~CClientBackend() override
    {
        // Every resolver has gone before its route; their threads end first.
        m_workers.clear();
        if (m_client)
            avahi_client_free(m_client);
    }

    bool Create(const AvahiPoll* poll)
    {
        m_poll = poll;
        if (!m_mailbox.Open(poll, &CClientBackend::Deliver, this)) {
            DebugTrace("CClientBackend: no mailbox for resolves\n");
            return false;
        }
        int error = 0;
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

    std::unique_ptr<IResolver> NewResolver(int interface, int protocol, const std::string& name,
                                           const std::string& type, const std::string& domain,
                                           IResolveHandler* handler) override
    {
        ResolveWorker* worker = WorkerWithRoom();
        if (!worker)
            return nullptr;
        auto job = std::make_shared<ResolveJob>();
        job->handler = handler;
        job->interface = interface;
        job->protocol = protocol;
        job->name = name;
        job->type = type;
        job->domain = domain;
        worker->Start(*job);
        return std::make_unique<CClientResolver>(std::move(job));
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
    // The first connection for resolves with room, else a new one; null
    // when no more can be made.
    // The connection with room and the fewest resolves being made; a new one
    // while each has some and more may run side by side.
    ResolveWorker* WorkerWithRoom()
    {
        ResolveWorker* idlest = nullptr;
        std::size_t withRoom = 0;
        for (const auto& worker : m_workers) {
            if (worker->full || worker->failed)
                continue;
            ++withRoom;
            if (!idlest || worker->making < idlest->making)
                idlest = worker.get();
        }
        if (idlest && (idlest->making == 0 || withRoom >= kResolvesSideBySide))
            return idlest;
        if (ResolveWorker* added = AddWorker())
            return added;
        return idlest;
    }

    ResolveWorker* AddWorker()
    {
        if (m_lost || m_workers.size() >= kMostResolveConnections)
            return nullptr;
        auto worker = std::make_unique<ResolveWorker>();
        worker->mailbox = &m_mailbox;
        worker->poll = avahi_threaded_poll_new();
        if (!worker->poll)
            return nullptr;
        int error = 0;
        worker->client = avahi_client_new(worker->Api(), AvahiClientFlags(0), &CClientBackend::ResolveCallback,
                                          worker.get(), &error);
        if (!worker->client || avahi_threaded_poll_start(worker->poll) < 0) {
            DebugTrace("CClientBackend: no further client for resolves: %s\n", avahi_strerror(error));
            return nullptr;
        }
        DebugTrace("CClientBackend: client %zu for resolves\n", m_workers.size() + 1);
        m_workers.push_back(std::move(worker));
        return m_workers.back().get();
    }

    // Engine thread: a resolve's answer, or the daemon's refusal to make it,
    // which tries the next connection with room.
    static void Deliver(ResolveAnswer& answer, void* self)
    {
        auto* backend = static_cast<CClientBackend*>(self);
        ResolveJob& job = *answer.job;
        if (job.cancelled)
            return;
        if (answer.refused) {
            if (answer.error == AVAHI_ERR_TOO_MANY_OBJECTS) {
                job.worker->full = true;
                if (ResolveWorker* next = backend->WorkerWithRoom()) {
                    next->Start(job);
                    return;
                }
            }
            DebugTrace("CClientBackend: a resolve of %s refused: %s\n", job.name.c_str(),
                       avahi_strerror(answer.error));
            job.handler->OnResolve(job.interface, job.protocol, kResolveFailure, job.name.c_str(), job.type.c_str(),
                                   job.domain.c_str(), nullptr, nullptr, 0, {});
            return;
        }
        job.handler->OnResolve(answer.interface, answer.protocol, answer.event, answer.name.c_str(),
                               answer.type.c_str(), answer.domain.c_str(),
                               answer.host ? answer.host->c_str() : nullptr,
                               answer.address ? &*answer.address : nullptr, answer.port, answer.txt);
    }

    // A connection for resolves ends with the daemon, which the first
    // connection reports. Its own thread.
    static void ResolveCallback(AvahiClient*, AvahiClientState state, void* worker)
    {
        if (state == AVAHI_CLIENT_FAILURE)
            static_cast<ResolveWorker*>(worker)->failed = true;
    }

    static void Callback(AvahiClient* client, AvahiClientState state, void* self)
    {
        auto* backend = static_cast<CClientBackend*>(self);
        // The first call comes before avahi_client_new has returned.
        if (!backend->m_client)
            backend->m_client = client;
        backend->OnState(state);
    }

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
            m_lost = true;
            if (m_started)
                m_listener->OnBackendLost();
            return;
        case AVAHI_CLIENT_CONNECTING:
            return;
        }
        if (!m_started) {
            m_state = mapped;
            return;
        }
        m_listener->OnServerState(*mapped);
    }

    IBackendListener* m_listener;
    const AvahiPoll* m_poll = nullptr;
    AvahiClient* m_client = nullptr;
    CResolveMailbox m_mailbox;
    std::vector<std::unique_ptr<ResolveWorker>> m_workers;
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
    if (auto client = CreateClientBackend(poll, listener))
        return client;
    return CreateEmbeddedBackend(poll, listener, options);
}

} // namespace qrn::mdns
