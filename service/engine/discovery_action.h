#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace qrn {

class CQrnDiscovery;

// A piece of work handed to the engine thread; the poster waits for its
// result. Made on the poster's stack, it lives until the wait has returned.
class CQrnDiscoveryAction {
public:
    CQrnDiscoveryAction() = default;
    virtual ~CQrnDiscoveryAction() = default;
    CQrnDiscoveryAction(const CQrnDiscoveryAction&) = delete;
    CQrnDiscoveryAction& operator=(const CQrnDiscoveryAction&) = delete;

    virtual bool Execute(CQrnDiscovery* engine) = 0;

    // Engine thread: executes and signals the poster.
    void Run(CQrnDiscovery* engine);
    // The loop ended before the action ran: the poster gets false.
    void Fail();
    bool Wait();

private:
    void Complete(bool result);

    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_completed = false;
    bool m_result = false;
};

// An action made of a function, for work that needs no class of its own.
class CFunctionAction : public CQrnDiscoveryAction {
public:
    explicit CFunctionAction(std::function<bool(CQrnDiscovery*)> function) : m_function(std::move(function)) {}
    bool Execute(CQrnDiscovery* engine) override { return m_function(engine); }

private:
    std::function<bool(CQrnDiscovery*)> m_function;
};

} // namespace qrn
