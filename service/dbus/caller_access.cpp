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
    return std::vector<char>(size > 0 ? std::size_t(size) : 16384);
}

bool GroupId(const QString& name, gid_t* id)
{
    std::vector<char> buffer = EntryBuffer();
    group entry{};
    group* found = nullptr;
    const QByteArray text = name.toLocal8Bit();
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
    while (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (!found)
        return {};
    std::vector<gid_t> groups(64);
    int count = int(groups.size());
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
    auto found = m_answers.find(client);
    if (found == m_answers.end())
        found = m_answers.emplace(client, Ask(client)).first;
    if (!found->second)
        *why = QStringLiteral("only root and members of the group \"%1\" may do this").arg(m_rule.group);
    return found->second;
}

bool CCallerAccess::Ask(const QString& client) const
{
    QVariantList reply;
    QString why;
    if (!m_connection.CallDaemon(QStringLiteral("GetConnectionCredentials"), {client}, kDaemonBoundMs, &reply,
                                 &why) ||
        reply.isEmpty()) {
        DebugTrace("CCallerAccess: no credentials of %s: %s\n", qPrintable(client), qPrintable(why));
        return false;
    }
    const QVariantMap credentials = reply.constFirst().toMap();
    const auto user = credentials.find(QStringLiteral("UnixUserID"));
    if (user == credentials.end())
        return false;
    const uint uid = user->toUInt();
    if (uid == 0)
        return true;
    gid_t wanted = 0;
    if (!GroupId(m_rule.group, &wanted))
        return false;
    const auto groups = credentials.find(QStringLiteral("UnixGroupIDs"));
    const QList<uint> ids = groups != credentials.end() ? groups->value<QList<uint>>() : GroupsOfUser(uid_t(uid));
    const bool member = ids.contains(uint(wanted));
    DebugTrace("CCallerAccess: %s (user %u) %s a member of %s\n", qPrintable(client), uid, member ? "is" : "is not",
               qPrintable(m_rule.group));
    return member;
}

} // namespace qrn::bus
