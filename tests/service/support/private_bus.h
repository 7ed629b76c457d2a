#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <chrono>

namespace qrntest {

// A dbus-daemon of the test's own: its configuration written into a
// temporary folder with the socket beside it, stopped when the object ends.
class CPrivateBus {
public:
    enum class Type {
        Session,       // anyone may own and call anything
        SharedSession, // the same, and every user of the machine may connect
        System,        // the system bus's default policy, plus the given policy file
    };

    explicit CPrivateBus(Type type, const QString& policyFile = QString());
    // A system bus as a distribution sets it up: its default policy, and
    // the policies of a folder read as system.d is. The launcher runs the
    // daemon and busctl (another mount namespace, say); the folder is open
    // to every user, so services of other users reach the socket.
    CPrivateBus(const QString& policyFolder, const QStringList& launcher);
    ~CPrivateBus();
    CPrivateBus(const CPrivateBus&) = delete;
    CPrivateBus& operator=(const CPrivateBus&) = delete;

    bool IsRunning() const { return !m_address.isEmpty(); }
    const QString& Address() const { return m_address; }
    // The test's scratch folder.
    QString Folder() const { return m_folder.path(); }

    // A child's environment with both bus addresses pointing here.
    QProcessEnvironment ChildEnvironment() const;

    // The unique name owning the name, or empty. Asked through busctl: a
    // connection of the test's own would give it a thread, and a child the
    // test starts while it has threads is made the way vfork() makes it,
    // which corrupts ThreadSanitizer's state of the test.
    QString NameOwner(const QString& name);
    bool WaitForOwner(const QString& name, std::chrono::milliseconds bound = std::chrono::seconds(20));
    bool WaitForNoOwner(const QString& name, std::chrono::milliseconds bound = std::chrono::seconds(20));

    // Runs busctl against this bus, an independent peer; with a prefix
    // (setpriv as another user, say) run through it.
    int Busctl(const QStringList& arguments, QString* output = nullptr, const QStringList& prefix = {});
    // What the daemon wrote to its standard error so far.
    QString DaemonError();
    const QStringList& Launcher() const { return m_launcher; }

private:
    void Start(const QString& configuration);

    QTemporaryDir m_folder;
    QStringList m_launcher;
    QProcess m_daemon;
    QByteArray m_daemonError;
    QString m_address;
};

} // namespace qrntest
