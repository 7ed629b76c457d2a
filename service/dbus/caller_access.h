#pragma once

#include <QString>

#include <map>

namespace qrn::bus {

class CBusConnection;

// Who may call the members that act for the whole machine (announcing,
// QCB discovery, settings other clients see): anyone on a bus whose clients
// are all the service's own user, else root and the members of one group.
struct CallerRule {
    bool byGroup = false;
    QString group;
};

// Answers the rule for a bus's clients from the credentials the bus daemon
// vouches for (GetConnectionCredentials), never from what a client says;
// each client's answer is kept until it leaves. The owner's thread only.
class CCallerAccess {
public:
    CCallerAccess(CBusConnection& connection, CallerRule rule);

    // True when the client may act; else `why` says what it lacks.
    bool MayAct(const QString& client, QString* why);
    void Forget(const QString& client) { m_answers.erase(client); }

private:
    bool Ask(const QString& client) const;

    CBusConnection& m_connection;
    CallerRule m_rule;
    std::map<QString, bool> m_answers;
};

} // namespace qrn::bus
