/*
 * Runs one avahi simple poll with two extra descriptors on it: an eventfd that other threads write
 * to, and a netlink socket that reports link and address changes. The watch callbacks run inside
 * Iterate, so the hook is called on the thread that iterates. Wakeup and Quit touch only the
 * eventfd and the atomic flag, which lets other threads call them.
 */
#include "service/engine/engine_poll.h"

#include "service/common/debug_trace.h"

#include <avahi-common/simple-watch.h>
#include <avahi-common/watch.h>

#include <cstdint>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qrn {

namespace {

// Address and link changes of either family.
int OpenRoutingSocket()
{
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0)
        return -1;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    // The kernel sends its change messages only to sockets that joined these groups.
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

CEnginePoll::CEnginePoll() : m_poll(avahi_simple_poll_new())
{
    if (!m_poll)
        return;
    const AvahiPoll* api = avahi_simple_poll_get(m_poll);
    m_wakeup = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeup < 0) {
        // Without the eventfd no other thread could end a wait, so the whole poll is given up:
        // IsValid turns false and Iterate returns -1.
        avahi_simple_poll_free(m_poll);
        m_poll = nullptr;
        return;
    }
    m_wakeupWatch = api->watch_new(
        api, m_wakeup, AVAHI_WATCH_IN,
        [](AvahiWatch* watch, int fd, AvahiWatchEvent events, void* self) { OnWakeup(watch, fd, int(events), self); },
        this);
    m_routingSocket = OpenRoutingSocket();
    if (m_routingSocket < 0) {
        DebugTrace("CEnginePoll: no routing socket, network changes go unnoticed\n");
        return;
    }
    m_routingWatch = api->watch_new(
        api, m_routingSocket, AVAHI_WATCH_IN,
        [](AvahiWatch* watch, int fd, AvahiWatchEvent events, void* self) {
            OnRoutingMessage(watch, fd, int(events), self);
        },
        this);
}

CEnginePoll::~CEnginePoll()
{
    // Each watch goes before its descriptor is closed, and the poll that holds the watches goes
    // last.
    if (m_routingWatch)
        Api()->watch_free(m_routingWatch);
    if (m_routingSocket >= 0)
        ::close(m_routingSocket);
    if (m_wakeupWatch)
        Api()->watch_free(m_wakeupWatch);
    if (m_wakeup >= 0)
        ::close(m_wakeup);
    if (m_poll)
        avahi_simple_poll_free(m_poll);
}

const AvahiPoll* CEnginePoll::Api() const
{
    return m_poll ? avahi_simple_poll_get(m_poll) : nullptr;
}

void CEnginePoll::SetNetworkChangedHook(std::function<void()> hook)
{
    m_networkChanged = std::move(hook);
}

void CEnginePoll::SetPollFunction(PollFunction function)
{
    if (m_poll && function)
        avahi_simple_poll_set_func(m_poll, function, nullptr);
}

int CEnginePoll::Iterate(int timeoutMs)
{
    if (!m_poll || m_quit)
        return m_poll ? 1 : -1;
    const int result = avahi_simple_poll_iterate(m_poll, timeoutMs);
    // A Quit that came during the wait shows at once; a failed wait keeps its -1.
    if (result == 0 && m_quit)
        return 1;
    return result;
}

void CEnginePoll::Wakeup()
{
    const std::uint64_t one = 1;
    // Writes add up in the counter: three wake-ups before the loop runs are one event.
    if (m_wakeup >= 0)
        [[maybe_unused]] const ssize_t written = ::write(m_wakeup, &one, sizeof one);
}

void CEnginePoll::OnWakeup(AvahiWatch*, int fd, int, void*)
{
    std::uint64_t count = 0;
    // Reading sets the counter back to 0; left unread, it would make every later wait return at
    // once.
    [[maybe_unused]] const ssize_t read = ::read(fd, &count, sizeof count);
}

void CEnginePoll::Quit()
{
    // Set before the wake-up, so that the woken Iterate finds it.
    m_quit = true;
    Wakeup();
}

void CEnginePoll::OnRoutingMessage(AvahiWatch*, int fd, int, void* self)
{
    // The messages only say that something changed; the adapter list is
    // read again when next needed.
    char buffer[8192];
    bool changed = false;
    // Empties the socket, so a burst of messages calls the hook once.
    while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0)
        changed = true;
    auto* poll = static_cast<CEnginePoll*>(self);
    if (changed && poll->m_networkChanged) {
        DebugTrace("CEnginePoll: the network configuration changed\n");
        poll->m_networkChanged();
    }
}

} // namespace qrn
