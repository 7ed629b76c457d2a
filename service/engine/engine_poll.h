#pragma once

#include <atomic>
#include <functional>

#include <poll.h>

struct AvahiPoll;
struct AvahiSimplePoll;
struct AvahiWatch;

namespace qrn {

// The engine thread's event loop over the mDNS library's simple poll: one
// iteration at a time, woken or stopped from other threads, and watching the
// system's routing socket so that an address or link change calls the
// network-change hook.
class CEnginePoll {
public:
    CEnginePoll();
    ~CEnginePoll();
    CEnginePoll(const CEnginePoll&) = delete;
    CEnginePoll& operator=(const CEnginePoll&) = delete;

    bool IsValid() const { return m_poll != nullptr; }
    const AvahiPoll* Api() const;

    // Engine thread; before the first iteration.
    void SetNetworkChangedHook(std::function<void()> hook);
    // The system call the loop waits in, in place of poll(2).
    using PollFunction = int (*)(::pollfd* fds, unsigned count, int timeout, void* context);
    void SetPollFunction(PollFunction function);

    // Sleeps until a socket event, the next library timeout, a wake-up or
    // the end of `timeoutMs` (-1: none), then runs what is due. 0 after a
    // normal iteration, 1 once Quit was asked for, -1 when the wait failed.
    int Iterate(int timeoutMs = -1);

    // Any thread.
    void Wakeup();
    void Quit();

private:
    static void OnRoutingMessage(AvahiWatch* watch, int fd, int events, void* self);
    static void OnWakeup(AvahiWatch* watch, int fd, int events, void* self);

    AvahiSimplePoll* m_poll = nullptr;
    std::atomic<bool> m_quit{false};
    // Other threads wake the loop through this counter, which stays readable
    // until the loop has read it: a wake-up is never lost.
    int m_wakeup = -1;
    AvahiWatch* m_wakeupWatch = nullptr;
    int m_routingSocket = -1;
    AvahiWatch* m_routingWatch = nullptr;
    std::function<void()> m_networkChanged;
};

} // namespace qrn
