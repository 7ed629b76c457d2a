#pragma once

#include <cstdint>

// Threading models a thread's component apartment can have.
constexpr std::uint32_t COINIT_MULTITHREADED = 0x0;
constexpr std::uint32_t COINIT_APARTMENTTHREADED = 0x2;

constexpr std::int32_t S_OK = 0;
constexpr std::int32_t S_FALSE = 1;
constexpr std::int32_t RPC_E_CHANGED_MODE = static_cast<std::int32_t>(0x80010106u);

// Holds a thread's component-apartment initialisation for a scope. There is
// no component runtime on this platform: the wrapper keeps only the per-thread
// bookkeeping (first entry, nested entry, entry with another model), so that
// nested scopes behave as callers expect.
class CComWrapper {
public:
    explicit CComWrapper(std::uint32_t threadingModel);
    // Leaves the apartment only when entering it succeeded (S_OK or S_FALSE).
    ~CComWrapper();
    CComWrapper(const CComWrapper&) = delete;
    CComWrapper& operator=(const CComWrapper&) = delete;

    std::int32_t GetResult() const { return m_result; }

    // Entries of the calling thread not yet left.
    static int ThreadEntryCount();

private:
    std::int32_t m_result;
};
