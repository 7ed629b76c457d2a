#pragma once

#include <QString>
#include <QThreadPool>

#include <functional>
#include <map>

namespace qrn::bus {

// The pings in progress. An echo may wait out its whole time-out, so each
// ping has a thread of its own, apart from the workers the other members
// wait on: no call queues behind a ping. A client has at most kPerClient in
// progress and the service kInAll; beyond them a ping is refused as Busy.
class CPingCalls {
public:
    static constexpr int kPerClient = 8;
    static constexpr int kInAll = 32;

    CPingCalls();
    // Waits for the pings in progress.
    ~CPingCalls();
    CPingCalls(const CPingCalls&) = delete;
    CPingCalls& operator=(const CPingCalls&) = delete;

    // A place for one more of the client's pings; false when the client or
    // the service is at its bound. The object's thread only, as is Ended.
    bool Take(const QString& client);
    // The ping of a place taken, on a thread of its own.
    void Run(std::function<void()> work) { m_threads.start(std::move(work)); }
    // One of the client's pings was answered: its place is free again.
    void Ended(const QString& client);
    void WaitForDone() { m_threads.waitForDone(); }

private:
    std::map<QString, int> m_perClient;
    int m_inAll = 0;
    QThreadPool m_threads;
};

} // namespace qrn::bus
