/*
 * Runs an sd-bus connection from Qt's event loop. The factories return a connection once the
 * daemon has given it a unique name, and Attach then ties the socket and a timer to Process.
 * Process lets the library dispatch what has arrived, which reaches the registered handlers
 * through the static callbacks, and Rearm asks the library what it waits for next. Send and
 * CallDaemon rearm too when they succeed, since they change that state outside Process. All of
 * this shares one bus handle and its queues, hence the rule of one thread at a time.
 */
#include "service/dbus/bus_connection.h"

#include "service/common/debug_trace.h"

#include <QSocketNotifier>
#include <QTimer>

#include <systemd/sd-bus.h>

#include <poll.h>
#include <time.h>

#include <climits>
#include <utility>
#include <cstring>

namespace qrn::bus {

namespace {

constexpr const char* kDaemon = "org.freedesktop.DBus";
constexpr const char* kDaemonPath = "/org/freedesktop/DBus";
// Messages handled in one turn of the event loop, so replies that workers
// leave for this thread are not kept waiting behind a flood.
constexpr int kMessagesPerTurn = 32;
// RequestName's flag and answers.
constexpr std::uint32_t kDoNotQueue = 4;
constexpr std::uint32_t kPrimaryOwner = 1;
constexpr std::uint32_t kAlreadyOwner = 4;

// sd-bus reports failure as a negative errno, so the sign is turned before the lookup: -2 gives
// the text of errno 2, ENOENT.
QString ErrorText(int result)
{
    return QString::fromLocal8Bit(std::strerror(-result));
}

struct ErrorHolder {
    sd_bus_error error{};
    ~ErrorHolder() { sd_bus_error_free(&error); }
};

} // namespace

// Allocated one by one, because sd-bus keeps the address as the callback's userdata; when m_served
// grows, only the pointers move.
struct CBusConnection::Served {
    CallHandler handler;
    sd_bus_slot* slot = nullptr;
};

std::unique_ptr<CBusConnection> CBusConnection::Open(bool system, QString* why)
{
    sd_bus* bus = nullptr;
    const int result = system ? sd_bus_open_system(&bus) : sd_bus_open_user(&bus);
    if (result < 0) {
        *why = ErrorText(result);
        return {};
    }
    // The connection is up once its first exchange with the daemon is done.
    if (const char* unique = nullptr; sd_bus_get_unique_name(bus, &unique) < 0) {
        *why = QStringLiteral("the bus does not answer");
        sd_bus_flush_close_unref(bus);
        return {};
    }
    return std::unique_ptr<CBusConnection>(new CBusConnection(bus));
}

std::unique_ptr<CBusConnection> CBusConnection::OpenAddress(const QString& address, QString* why)
{
    sd_bus* bus = nullptr;
    int result = sd_bus_new(&bus);
    if (result >= 0)
        result = sd_bus_set_address(bus, address.toUtf8().constData());
    // Makes the start send Hello to a daemon, without which there would be no unique name to ask
    // for below.
    if (result >= 0)
        result = sd_bus_set_bus_client(bus, 1);
    if (result >= 0)
        result = sd_bus_start(bus);
    const char* unique = nullptr;
    if (result >= 0)
        result = sd_bus_get_unique_name(bus, &unique);
    if (result < 0) {
        *why = ErrorText(result);
        sd_bus_flush_close_unref(bus);
        return {};
    }
    return std::unique_ptr<CBusConnection>(new CBusConnection(bus));
}

CBusConnection::CBusConnection(sd_bus* bus) : m_bus(bus)
{
}

CBusConnection::~CBusConnection()
{
    // The notifiers go first, as they watch a descriptor that the last call closes. The slots are
    // dropped while m_served still exists, because each refers to a Served by address.
    Detach();
    for (const auto& served : m_served)
        sd_bus_slot_unref(served->slot);
    sd_bus_slot_unref(m_leavingSlot);
    sd_bus_slot_unref(m_filterSlot);
    sd_bus_flush_close_unref(m_bus);
}

void CBusConnection::Attach()
{
    // m_read also tells Process and Rearm whether the connection is attached.
    if (m_read)
        return;
    const int fd = sd_bus_get_fd(m_bus);
    if (fd < 0)
        return;
    m_read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    m_write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    // A socket is writable nearly all the time, so this notifier would keep waking the loop; Rearm
    // enables it only while the library has output waiting.
    m_write->setEnabled(false);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_read, &QSocketNotifier::activated, this, &CBusConnection::Process);
    connect(m_write, &QSocketNotifier::activated, this, &CBusConnection::Process);
    connect(m_timer, &QTimer::timeout, this, &CBusConnection::Process);
    // Messages read while connecting wait in the library's queue.
    QTimer::singleShot(0, this, &CBusConnection::Process);
}

void CBusConnection::Detach()
{
    if (m_bus)
        sd_bus_flush(m_bus);
    delete m_read;
    delete m_write;
    delete m_timer;
    m_read = nullptr;
    m_write = nullptr;
    m_timer = nullptr;
}

void CBusConnection::Process()
{
    // A zero timer queued earlier can still fire after Detach.
    if (!m_read)
        return;
    int result = 0;
    int handled = 0;
    // A result above zero means progress was made and there may be more, zero that nothing is left
    // to do, below zero that the connection failed.
    while (handled < kMessagesPerTurn && (result = sd_bus_process(m_bus, nullptr)) > 0)
        ++handled;
    if (result < 0) {
        DebugTrace("CBusConnection: the bus connection ended: %s\n", qPrintable(ErrorText(result)));
        Detach();
        // Moving the handler out makes it run once and keeps it alive while it runs, even if it
        // sets another. Nothing of the object is touched after the call.
        if (auto ended = std::exchange(m_ended, nullptr))
            ended();
        return;
    }
    // After a full turn of 32, further messages may already lie in the library's queue, where the
    // socket does not announce them, so another turn is queued.
    if (handled == kMessagesPerTurn)
        QTimer::singleShot(0, this, &CBusConnection::Process);
    Rearm();
}

void CBusConnection::Rearm()
{
    if (!m_read)
        return;
    const int events = sd_bus_get_events(m_bus);
    m_write->setEnabled(events > 0 && (events & POLLOUT));
    std::uint64_t until = 0;
    // The deadline is an absolute CLOCK_MONOTONIC time in microseconds, with UINT64_MAX for none.
    if (sd_bus_get_timeout(m_bus, &until) < 0 || until == UINT64_MAX) {
        m_timer->stop();
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t nowUs = std::uint64_t(now.tv_sec) * 1000000u + std::uint64_t(now.tv_nsec) / 1000u;
    // Rounded up so that the timer does not fire just before the deadline: 1500 microseconds left
    // give (1500 + 999) / 1000 = 2 ms. A deadline already past gives 0, which runs Process on the
    // loop's next turn.
    const std::uint64_t waitMs = until > nowUs ? (until - nowUs + 999) / 1000 : 0;
    m_timer->start(int(std::min<std::uint64_t>(waitMs, INT_MAX)));
}

bool CBusConnection::Send(const CBusMessage& message)
{
    QString why;
    sd_bus_message* built = message.Build(m_bus, &why);
    if (!built) {
        DebugTrace("CBusConnection: not sent: %s\n", qPrintable(why));
        return false;
    }
    const int result = sd_bus_send(m_bus, built, nullptr);
    // The library holds its own reference to a message it has queued, so the one from Build is
    // dropped on success and failure alike.
    sd_bus_message_unref(built);
    if (result < 0) {
        DebugTrace("CBusConnection: not sent: %s\n", qPrintable(ErrorText(result)));
        return false;
    }
    // What the socket did not take at once stays queued and needs the write notifier to leave.
    // Before Attach this does nothing.
    Rearm();
    return true;
}

struct CBusCallbacks {
    static int OnCall(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int OnLeaving(sd_bus_message* message, void* userdata, sd_bus_error* error);
    static int OnFilter(sd_bus_message* message, void* userdata, sd_bus_error* error);
};

// Returning 1 tells sd-bus that the call is dealt with; 0 lets it go on to other handlers and its
// own answer.
int CBusCallbacks::OnCall(sd_bus_message* message, void* userdata, sd_bus_error*)
{
    auto* served = static_cast<CBusConnection::Served*>(userdata);
    const CBusMessage call = CBusMessage::FromReceived(message);
    return served->handler(call) ? 1 : 0;
}

bool CBusConnection::ServeTree(const QString& path, CallHandler handler)
{
    auto served = std::make_unique<Served>();
    served->handler = std::move(handler);
    const int result = sd_bus_add_fallback(m_bus, &served->slot, path.toUtf8().constData(), &CBusCallbacks::OnCall,
                                           served.get());
    if (result < 0) {
        DebugTrace("CBusConnection: %s cannot be served: %s\n", qPrintable(path), qPrintable(ErrorText(result)));
        return false;
    }
    m_served.push_back(std::move(served));
    return true;
}

int CBusCallbacks::OnFilter(sd_bus_message* message, void* userdata, sd_bus_error*)
{
    // Filters are shown signals and replies too; these pass on untouched.
    if (sd_bus_message_is_method_call(message, nullptr, nullptr) <= 0)
        return 0;
    auto* connection = static_cast<CBusConnection*>(userdata);
    return connection->m_filter(CBusMessage::FromReceived(message)) ? 1 : 0;
}

bool CBusConnection::FilterCalls(CallHandler handler)
{
    m_filter = std::move(handler);
    return sd_bus_add_filter(m_bus, &m_filterSlot, &CBusCallbacks::OnFilter, this) >= 0;
}

int CBusCallbacks::OnLeaving(sd_bus_message* message, void* userdata, sd_bus_error*)
{
    // The match's sender is a well-known name, which the library cannot
    // check, and any peer may send this signal to the service alone: only
    // the daemon's own is the bus speaking.
    const char* sender = sd_bus_message_get_sender(message);
    if (!sender || std::strcmp(sender, kDaemon) != 0)
        return 0;
    const char* name = nullptr;
    const char* before = nullptr;
    const char* after = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &before, &after) < 0)
        return 0;
    // An empty new owner means the name is gone: (":1.42", ":1.42", "") reports ":1.42", while
    // (":1.43", "", ":1.43") is an arrival and is skipped.
    if (after && *after == '\0')
        static_cast<CBusConnection*>(userdata)->m_leaving(QString::fromUtf8(name));
    return 0;
}

bool CBusConnection::WatchLeaving(std::function<void(const QString&)> handler)
{
    m_leaving = std::move(handler);
    return sd_bus_match_signal(m_bus, &m_leavingSlot, kDaemon, kDaemonPath, kDaemon, "NameOwnerChanged",
                               &CBusCallbacks::OnLeaving, this) >= 0;
}

bool CBusConnection::CallDaemon(const QString& member, const QVariantList& arguments, int timeoutMs,
                                QVariantList* reply, QString* why)
{
    sd_bus_message* call = nullptr;
    int result = sd_bus_message_new_method_call(m_bus, &call, kDaemon, kDaemonPath, kDaemon,
                                                member.toUtf8().constData());
    // After a failure the loop just runs out, so nothing is appended to a call that could not be
    // made.
    for (const QVariant& argument : arguments) {
        if (result >= 0 && !AppendArgument(call, argument))
            result = -EINVAL;
    }
    ErrorHolder error;
    sd_bus_message* answer = nullptr;
    if (result >= 0)
        result = sd_bus_call(m_bus, call, std::uint64_t(timeoutMs) * 1000u, &error.error, &answer);
    sd_bus_message_unref(call);
    if (result < 0) {
        *why = error.error.message ? QString::fromUtf8(error.error.message) : ErrorText(result);
        return false;
    }
    const bool read = ReadArguments(answer, reply, why);
    sd_bus_message_unref(answer);
    // Messages that came in during the wait sit in the library's queue; it then reports a deadline
    // of zero, and the timer runs Process at once.
    Rearm();
    return read;
}

NameRequestResult CBusConnection::RequestName(const QString& name)
{
    QVariantList reply;
    QString why;
    // Without the flag the daemon would queue this connection for a taken name and could hand it
    // over later.
    if (!CallDaemon(QStringLiteral("RequestName"), {name, QVariant::fromValue<uint>(kDoNotQueue)}, 25000, &reply,
                    &why))
        return {NameRequest::Refused, why};
    // An empty reply reads as 0 and so ends as Exists, like any answer but the two accepted ones.
    const uint answer = reply.value(0).toUInt();
    if (answer == kPrimaryOwner || answer == kAlreadyOwner)
        return {NameRequest::Acquired, QString()};
    return {NameRequest::Exists, QString()};
}

void CBusConnection::ReleaseName(const QString& name)
{
    QVariantList reply;
    QString why;
    if (!CallDaemon(QStringLiteral("ReleaseName"), {name}, 25000, &reply, &why))
        DebugTrace("CBusConnection: %s not released: %s\n", qPrintable(name), qPrintable(why));
}

} // namespace qrn::bus
