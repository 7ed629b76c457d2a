#pragma once

#include "tests/service/support/child_process.h"
#include "tests/service/support/private_bus.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace qrntest {

// The service as an administrator installs it: `cmake --install` with the
// prefix /usr into a folder of its own, a system bus that reads only the
// installed policy from its policy folder, and the users of the installed
// sysusers.d file, made by systemd-sysusers in copies of the machine's user
// files that a mount namespace of the scene's own puts over /etc. The bus,
// the service and the clients all run in that namespace, so the machine's
// own users stay as they are; with a network namespace named, in that one
// too.
class CInstalledScene {
public:
    // Local users the clients run as: one in the clients' group, one not.
    static constexpr const char* kMember = "qrntest-member";
    static constexpr const char* kOutsider = "qrntest-outsider";

    struct Options {
        bool makeUsers = true;     // run the installed sysusers.d file
        QString extraPolicy;       // a second policy file beside the installed one
        QString netns;             // the network namespace everything runs in
        bool installProgram = false; // kvrmanager installed beside the service
    };

    explicit CInstalledScene(const Options& options);
    ~CInstalledScene();
    CInstalledScene(const CInstalledScene&) = delete;
    CInstalledScene& operator=(const CInstalledScene&) = delete;

    // Empty when the scene stands; else what failed.
    const QString& Failure() const { return m_failure; }
    // Why the scene cannot stand on this machine, where that is so (its
    // mount namespace cannot be made private: the root is no mount point, as
    // in a chroot made of a plain folder); the failure then says the same.
    const QString& Refused() const { return m_refused; }
    CPrivateBus& Bus() { return *m_bus; }
    QString InstalledFile(const QString& underUsr) const;

    // The installed program run by the given user, or root when empty.
    std::unique_ptr<CChildProcess> StartService(const QString& user, const QStringList& arguments = {"--system"});
    // Any program run by the given user (root when empty) in the scene.
    std::unique_ptr<CChildProcess> Start(const QString& user, const QString& program, const QStringList& arguments,
                                         const QProcessEnvironment& environment, const QString& folder = {});
    // The folder and everything in it made the user's own.
    bool GiveTo(const QString& user, const QString& folder);
    // busctl run by the given user; its exit status, the output in `output`.
    int Call(const QString& user, const QStringList& arguments, QString* output);
    // gdbus's call of a member of the service's interface (or of the method
    // named in full), run by the given user: its exit status; what it said
    // (an error's name too) in `output`.
    int Gdbus(const QString& user, const QString& member, const QStringList& arguments, QString* output);
    // A user's id as the scene's user files have it, or -1.
    int UserId(const QString& user);

private:
    bool Install(bool withProgram);
    bool MakeRoot(bool makeUsers);
    bool EnterNamespace(const QString& netns);
    QStringList As(const QString& user) const;

    QTemporaryDir m_scene;
    QString m_failure;
    QString m_refused;
    QProcess m_holder; // keeps the mount namespace
    QStringList m_launcher;
    std::unique_ptr<CPrivateBus> m_bus;
};

} // namespace qrntest
