#pragma once

#include "service/dbus/bus_message.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;
struct sd_bus;
struct sd_bus_slot;

namespace qrn::bus {

enum class NameRequest {
    Acquired,
    Exists,  // another connection owns it
    Refused, // the bus's policy does not let this process own it
};

struct NameRequestResult {
    NameRequest outcome = NameRequest::Refused;
    QString reason;
};

// The service's connection to its bus. The bus library reads one message at
// a time into a buffer the message then owns, so a call far beyond what the
// service accepts costs its own size once, and goes when it is refused.
// Used by one thread at a time: after Attach, the attaching thread's only.
class CBusConnection final : public QObject {
    Q_OBJECT

public:
    // The system or session bus the environment names; null with why.
    static std::unique_ptr<CBusConnection> Open(bool system, QString* why);
    static std::unique_ptr<CBusConnection> OpenAddress(const QString& address, QString* why);
    ~CBusConnection() override;
    CBusConnection(const CBusConnection&) = delete;
    CBusConnection& operator=(const CBusConnection&) = delete;

    // Serves the connection from the calling thread's event loop.
    void Attach();
    // Sends what is queued and stops serving.
    void Detach();

    bool Send(const CBusMessage& message);
    // Handles the calls to a path and every path under it; a handler that
    // returns false leaves the call to the bus library's own answer.
    using CallHandler = std::function<bool(const CBusMessage& call)>;
    bool ServeTree(const QString& path, CallHandler handler);
    // Sees every call before the library's own answers (Peer's among them);
    // a handler that returns false leaves the call to them.
    bool FilterCalls(CallHandler handler);
    // The unique names that leave the bus.
    bool WatchLeaving(std::function<void(const QString& name)> handler);
    // Called once when the bus ends the connection (the daemon went away).
    void OnEnded(std::function<void()> handler) { m_ended = std::move(handler); }
    // A call to the bus daemon that waits for its answer, at most timeoutMs.
    bool CallDaemon(const QString& member, const QVariantList& arguments, int timeoutMs, QVariantList* reply,
                    QString* why);
    NameRequestResult RequestName(const QString& name);
    void ReleaseName(const QString& name);

private:
    explicit CBusConnection(sd_bus* bus);
    void Process();
    void Rearm();
    // The bus library's callbacks.
    friend struct CBusCallbacks;

    sd_bus* m_bus = nullptr;
    QSocketNotifier* m_read = nullptr;  // owned, from Attach
    QSocketNotifier* m_write = nullptr; // owned, from Attach
    QTimer* m_timer = nullptr;          // owned, from Attach
    struct Served;
    std::vector<std::unique_ptr<Served>> m_served;
    sd_bus_slot* m_leavingSlot = nullptr;
    sd_bus_slot* m_filterSlot = nullptr;
    CallHandler m_filter;
    std::function<void(const QString&)> m_leaving;
    std::function<void()> m_ended;
};

} // namespace qrn::bus
