#pragma once

#include "platform/write_faults.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace loggedtest {

// While it lives, the system refuses writes to the files of one folder with
// an error code, once that many bytes of the file come before the write's
// end: a disk that fills, or fails, part-way. Told to, it refuses opens for
// writing there too, as a folder without write permission does.
class FailingWrites final : public IWriteFaults {
public:
    struct Fault {
        std::string folder;
        int error = 0;
        std::int64_t after = 0;
        bool opens = false;
    };

    explicit FailingWrites(Fault fault) : m_fault(std::move(fault)), m_previous(SetWriteFaults(this)) {}
    ~FailingWrites() override { SetWriteFaults(m_previous); }
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

    int OpenError(const std::string& path) override { return m_fault.opens && In(path) ? Refuse() : 0; }
    int WriteError(const std::string& path, std::int64_t offset, std::size_t count) override
    {
        return In(path) && offset + static_cast<std::int64_t>(count) > m_fault.after ? Refuse() : 0;
    }
    // Opens and writes refused so far.
    int Refused() const { return m_refused.load(); }

private:
    bool In(const std::string& path) const { return path.rfind(m_fault.folder + "/", 0) == 0; }
    int Refuse()
    {
        m_refused.fetch_add(1);
        return m_fault.error;
    }

    const Fault m_fault;
    IWriteFaults* m_previous;
    std::atomic<int> m_refused {0};
};

} // namespace loggedtest
