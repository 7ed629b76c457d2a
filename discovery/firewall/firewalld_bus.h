#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// firewalld's own interface on a bus connection: its state, the default
// zone, and the services of a zone in the runtime and the permanent
// settings. Each call waits a bounded time, all calls together at most
// kTotalWait, and none starts firewalld: a firewall the administrator left
// stopped stays stopped. Used on the thread that made it.
class CFirewalldBus {
public:
    // The program's start waits for the whole authorisation: a firewalld
    // answering each call just within its bound would hold it for a minute.
    static constexpr std::chrono::milliseconds kTotalWait{5000};

    // A connection of its own to the bus at that address, let go at the end.
    explicit CFirewalldBus(const QString& busAddress);
    ~CFirewalldBus();
    CFirewalldBus(const CFirewalldBus&) = delete;
    CFirewalldBus& operator=(const CFirewalldBus&) = delete;

    // Connected, and firewalld holds its name there.
    bool IsPresent();
    // Whether polkit lets this caller change firewalld's settings without
    // asking the user, asked without letting it ask: firewalld lets polkit
    // ask for a password at any call it refuses. True without polkit, where
    // firewalld itself refuses every caller but root at once.
    bool MayConfigure();
    // "RUNNING" once firewalld has applied its settings.
    std::optional<QString> State();
    std::optional<QString> DefaultZone();
    // The zone's target: "default", "ACCEPT", "DROP" or "%%REJECT%%".
    std::optional<QString> ZoneTarget(const QString& zone);
    // The names of the services firewalld has a definition of.
    std::optional<QStringList> Services();
    std::optional<bool> QueryService(const QString& zone, const QString& service);
    std::optional<bool> QueryPermanentService(const QString& zone, const QString& service);
    bool AddService(const QString& zone, const QString& service);
    bool AddPermanentService(const QString& zone, const QString& service);

    // The failure of the last call that failed.
    const QDBusError& LastError() const { return m_error; }
    // That failure was firewalld's for a service it has no definition of.
    bool LastErrorIsUnknownService() const;

private:
    // The reply within the wait left; an error reply once it is spent.
    QDBusMessage Send(const QDBusMessage& message);
    std::optional<QVariantList> Call(const QString& path, const QString& interface, const QString& method,
                                     const QVariantList& arguments);
    // The reply's first argument, none on an error or an empty reply.
    std::optional<QVariant> First(const QString& path, const QString& interface, const QString& method,
                                  const QVariantList& arguments);
    std::optional<QString> PermanentZonePath(const QString& zone);

    std::chrono::steady_clock::duration m_waitLeft = kTotalWait;
    QString m_name;
    QDBusConnection m_connection;
    QDBusError m_error;
};
