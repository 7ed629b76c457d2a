#pragma once

namespace qrn {

// An event that stays signalled until reset, over a descriptor that other
// code can wait on with poll: readable exactly while signalled.
class CWaitableEvent {
public:
    // Throws std::system_error when the system has no descriptor to give.
    CWaitableEvent();
    ~CWaitableEvent();
    CWaitableEvent(const CWaitableEvent&) = delete;
    CWaitableEvent& operator=(const CWaitableEvent&) = delete;

    int Handle() const { return m_fd; }
    // False only when the system refused the signal.
    bool Set();
    void Reset();
    bool IsSet() const;

private:
    int m_fd = -1;
};

} // namespace qrn
