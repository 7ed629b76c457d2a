#pragma once

#include "service/common/waitable_event.h"

#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace qrn::bus {

// The pings in progress. An echo may wait out its whole time-out, so each
// ping has a thread of its own, apart from the workers the other members
// wait on: no call queues behind a ping. A client has at most kPerClient in
// progress and the service kInAll places. A user (the clients of one user
// together) holds no more places than stay free after its ping, that is at
// most half of what the other users leave it: alone 16, beside one that
// holds 16 another 8, and so on. Two users thus leave the others at least 8
// places, whatever four hold a fifth finds one, and users that keep pinging
// settle on equal shares. Beyond that a ping is refused as Busy; pings in
// progress keep their places when others come. A client that leaves ends
// its pings and frees their places.
class CPingCalls {
public:
    static constexpr int kPerClient = 8;
    static constexpr int kInAll = 32;

    CPingCalls();
    // Waits for the pings in progress.
    ~CPingCalls();
    CPingCalls(const CPingCalls&) = delete;
    CPingCalls& operator=(const CPingCalls&) = delete;

    // A place for one more ping of the client, whose user is `user`: the
    // ping's number, and in `cancel` what ends it early; 0 when the client
    // or its user is at its bound. The object's thread only, as
    // are Ended and Leave.
    std::uint64_t Take(const QString& client, std::uint32_t user, std::shared_ptr<const CWaitableEvent>* cancel);
    // The ping of a place taken, on a thread of its own.
    void Run(std::function<void()> work) { m_threads.start(std::move(work)); }
    // The ping was answered: its place is free again. False when it was
    // freed already, its client gone.
    bool Ended(std::uint64_t ping);
    // The client left: its pings are cancelled and their places free.
    void Leave(const QString& client);
    void WaitForDone() { m_threads.waitForDone(); }

private:
    struct Ping {
        QString client;
        std::uint32_t user;
        std::shared_ptr<CWaitableEvent> cancel;
    };
    std::map<std::uint64_t, Ping> m_pings;
    std::uint64_t m_last = 0;
    QThreadPool m_threads;
};

} // namespace qrn::bus
