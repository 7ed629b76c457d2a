#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>

namespace qrntest {

inline const QString kServiceName = QStringLiteral("org.quarn.Discovery2");
inline const QString kObjectPath = QStringLiteral("/org/quarn/Discovery2");
inline const QString kServiceInterface = QStringLiteral("org.quarn.Discovery2");

// A client of the service in a process of its own (qrn_test_bus_client),
// driven over its standard input. The tests' own process never connects to
// a bus: a child it starts while it has threads is made the way vfork()
// makes it, which corrupts ThreadSanitizer's state of the test.
class CClientProcess {
public:
    // Run through the prefix when there is one (setpriv as another user, say).
    CClientProcess(const QString& address, const QProcessEnvironment& environment, const QStringList& prefix = {});
    ~CClientProcess();
    CClientProcess(const CClientProcess&) = delete;
    CClientProcess& operator=(const CClientProcess&) = delete;

    // Its unique bus name; empty when it could not connect.
    const QString& Name() const { return m_name; }

    // "reply MEMBER SIGNATURE VALUE..." or "error MEMBER ERROR-NAME", split.
    QStringList Call(const QString& member, const QString& signature = {}, const QStringList& arguments = {});
    // "ok", or the last part of the error's name ("NotFound").
    QString Outcome(const QString& member, const QString& signature = {}, const QStringList& arguments = {});
    // Every browse's signals.
    void Listen();
    // Each DeviceAdded's handler calls Resolve for the device.
    void ResolveWhenAdded();

    // "MEMBER ARGUMENT..." for each signal heard, in order.
    QStringList Signals();
    QStringList TakeSignals();
    bool WaitForSignals(int count, std::chrono::milliseconds bound = std::chrono::seconds(10));
    // The replies its handlers got, in order.
    QStringList HandlerReplies();

    // Any command of the client program, and its answer, split.
    QStringList Command(const QString& command);
    // A command sent without waiting for it, and the wait for its answer:
    // one client's slow call beside another's.
    void Send(const QString& command);
    QStringList Await();

    void Kill();
    bool WaitForExit(std::chrono::milliseconds bound);

private:
    bool ReadLine(QString* line, std::chrono::milliseconds bound);
    void Take(const QString& line);

    QProcess m_process;
    QByteArray m_pending;
    QString m_name;
    QStringList m_signals;
    QStringList m_handlerReplies;
};

} // namespace qrntest
