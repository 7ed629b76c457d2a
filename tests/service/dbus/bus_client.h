#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>

namespace qrntest {

inline const QString kServiceName = QStringLiteral("org.quarn.Discovery1");
inline const QString kObjectPath = QStringLiteral("/org/quarn/Discovery1");
inline const QString kServiceInterface = QStringLiteral("org.quarn.Discovery1.Service");
inline const QString kEvents = QStringLiteral("org.quarn.Discovery1.Events");
inline const QString kEvents2 = QStringLiteral("org.quarn.Discovery1.Events2");

inline constexpr int kOk = 0;
inline constexpr int kFalse = 1;
inline constexpr int kFail = int(0x80004005);
inline constexpr int kNotImplemented = int(0x80004001);

// A client of the service over a connection of its own, in the test's
// process, written against the bus contract alone. Signals arrive on the
// test's thread while it serves events.
class CBusClient : public QObject {
    Q_OBJECT

public:
    explicit CBusClient(const QString& address);
    ~CBusClient() override;

    bool IsConnected() { return m_connection.isConnected(); }
    QString UniqueName() { return m_connection.baseService(); }
    // Leaves the bus, as a client that ends does.
    void Disconnect();

    // One member of the service's interface, waited for.
    QDBusMessage Call(const QString& member, const QVariantList& arguments = {});
    // The member's status, or 1000 when the reply had none.
    int Status(const QString& member, const QVariantList& arguments = {});
    static int StatusOf(const QDBusMessage& reply);

    // Hears every signal of the events interface from now on.
    void Listen(const QString& interface);
    // "Member argument..." for each signal heard, in order.
    QStringList Signals() const { return m_signals; }
    QStringList TakeSignals();
    bool WaitForSignals(int count, std::chrono::milliseconds bound = std::chrono::seconds(10));

    // Called for each signal before it is recorded.
    std::function<void(const QDBusMessage&)> onSignal;

public slots:
    void OnSignal(const QDBusMessage& message);

private:
    QString m_name;
    QDBusConnection m_connection;
    QStringList m_signals;
};

} // namespace qrntest
