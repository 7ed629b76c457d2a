/*
 * Decides whether a bus client may act for the whole machine, and tells which user it runs as.
 * Both questions go through Credentials, which asks the bus daemon the first time a client is seen
 * and keeps the answer in m_known. MayAct stores its verdict in the same entry, so later calls
 * cost only a map lookup. Forget drops the entry, and the next question then starts afresh.
 */
#include "service/dbus/caller_access.h"

#include "service/common/debug_trace.h"

#include "service/dbus/bus_connection.h"

#include <QVariantMap>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace qrn::bus {

namespace {

constexpr int kDaemonBoundMs = 5000;

std::vector<char> EntryBuffer()
{
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit; 16384 is then just a first size, as the
    // callers grow the buffer on ERANGE.
    return std::vector<char>(size > 0 ? std::size_t(size) : 16384);
}

bool GroupId(const QString& name, gid_t* id)
{
    std::vector<char> buffer = EntryBuffer();
    group entry{};
    group* found = nullptr;
    const QByteArray text = name.toLocal8Bit();
    // ERANGE means the entry did not fit. No such group, or another error, ends the loop with
    // found still null.
    while (getgrnam_r(text.constData(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (!found)
        return false;
    *id = found->gr_gid;
    return true;
}

// The groups the user database gives a user, for a bus that does not tell
// a connection's own.
QList<uint> GroupsOfUser(uid_t user)
{
    std::vector<char> buffer = EntryBuffer();
    passwd entry{};
    passwd* found = nullptr;
    // found->pw_name points into buffer, so the buffer must outlive the getgrouplist calls below.
    while (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (!found)
        return {};
    std::vector<gid_t> groups(64);
    int count = int(groups.size());
    // A negative result means the array was too small, with count set to the number needed: for
    // 100 groups the array grows to 164 and the call is repeated. Passing pw_gid puts the primary
    // group in the list too.
    while (getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(std::size_t(count) + 64);
        count = int(groups.size());
    }
    QList<uint> ids;
    for (int i = 0; i < count; ++i)
        ids.append(groups[std::size_t(i)]);
    return ids;
}

} // namespace

CCallerAccess::CCallerAccess(CBusConnection& connection, CallerRule rule)
    : m_connection(connection), m_rule(std::move(rule))
{
}

bool CCallerAccess::MayAct(const QString& client, QString* why)
{
    if (!m_rule.byGroup)
        return true;
    Known& known = Credentials(client);
    // told has to be tested first: user is 0 until the daemon answers, so an unknown client would
    // otherwise pass as root. The verdict stays until Forget, so a later change of group
    // membership is not noticed before then.
    if (known.mayAct < 0)
        known.mayAct = known.told && (known.user == 0 || InGroup(client, known)) ? 1 : 0;
    if (known.mayAct == 0)
        *why = QStringLiteral("only root and members of the group \"%1\" may do this").arg(m_rule.group);
    return known.mayAct == 1;
}

bool CCallerAccess::UserOf(const QString& client, std::uint32_t* user)
{
    // When this returns false, *user has been set to 0, which is also root's number; only the
    // return value tells the two apart.
    const Known& known = Credentials(client);
    *user = known.user;
    return known.told;
}

CCallerAccess::Known& CCallerAccess::Credentials(const QString& client)
{
    const auto found = m_known.find(client);
    if (found != m_known.end())
        return found->second;
    // The entry is made before the daemon is asked, so a failed answer is remembered as well.
    // References into a std::map survive other insertions, and this one holds until the client is
    // erased.
    Known& known = m_known[client];
    QVariantList reply;
    QString why;
    if (!m_connection.CallDaemon(QStringLiteral("GetConnectionCredentials"), {client}, kDaemonBoundMs, &reply,
                                 &why) ||
        reply.isEmpty()) {
        DebugTrace("CCallerAccess: no credentials of %s: %s\n", qPrintable(client), qPrintable(why));
        return known;
    }
    const QVariantMap credentials = reply.constFirst().toMap();
    const auto user = credentials.find(QStringLiteral("UnixUserID"));
    if (user != credentials.end()) {
        known.told = true;
        known.user = user->toUInt();
        const auto groups = credentials.find(QStringLiteral("UnixGroupIDs"));
        // An empty list from the daemon still sets the optional, so InGroup then finds no
        // membership instead of turning to the user database.
        if (groups != credentials.end())
            known.groups = groups->value<QList<uint>>();
    }
    return known;
}

bool CCallerAccess::InGroup(const QString& client, const Known& known) const
{
    gid_t wanted = 0;
    // A group name the system does not know admits nobody but root.
    if (!GroupId(m_rule.group, &wanted))
        return false;
    const QList<uint> ids = known.groups ? *known.groups : GroupsOfUser(uid_t(known.user));
    const bool member = ids.contains(uint(wanted));
    DebugTrace("CCallerAccess: %s (user %u) %s a member of %s\n", qPrintable(client), known.user,
               member ? "is" : "is not", qPrintable(m_rule.group));
    return member;
}

} // namespace qrn::bus
