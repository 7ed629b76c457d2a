#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>

namespace qrn::bus {

class CBusConnection;

// Who may call the members that act for the whole machine (announcing,
// QCB discovery, settings other clients see): anyone on a bus whose clients
// are all the service's own user, else root and the members of one group.
struct CallerRule {
    bool byGroup = false;
    QString group;
};

// Answers the rule for a bus's clients, and who they are, from the
// credentials the bus daemon vouches for (GetConnectionCredentials), never
// from what a client says; each client's credentials are kept until it
// leaves. The owner's thread only.
class CCallerAccess {
public:
    CCallerAccess(CBusConnection& connection, CallerRule rule);

    // True when the client may act; else `why` says what it lacks.
    bool MayAct(const QString& client, QString* why);
    // The client's user; false when the daemon did not say.
    bool UserOf(const QString& client, std::uint32_t* user);
    void Forget(const QString& client) { m_known.erase(client); }

private:
    struct Known {
        bool told = false; // the daemon gave the user
        std::uint32_t user = 0;
        // The connection's own groups, when the daemon gave them.
        std::optional<QList<uint>> groups;
        int mayAct = -1; // the rule's answer once asked: 0 or 1
    };
    Known& Credentials(const QString& client);
    bool InGroup(const QString& client, const Known& known) const;

    CBusConnection& m_connection;
    CallerRule m_rule;
    std::map<QString, Known> m_known;
};

} // namespace qrn::bus
