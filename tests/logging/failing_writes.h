#pragma once

#include "platform/write_faults.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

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

// What a retrieval into the folders images and data (each ending in '/')
// syncs: the image and the images folder, the logged-data work file and the
// data folder.
enum class Synced { Other, Image, ImagesFolder, LoggedData, DataFolder };

inline Synced SyncedKind(const std::string& path, const std::string& images, const std::string& data)
{
    if (path == images)
        return Synced::ImagesFolder;
    if (path == data)
        return Synced::DataFolder;
    if (path.starts_with(images))
        return Synced::Image;
    if (path.starts_with(data) && path.ends_with(".part"))
        return Synced::LoggedData;
    return Synced::Other;
}

// While it lives, every sync of a file or of a folder's entries is seen,
// with what the test tells of that moment (the logger's state, the drive's),
// and the syncs of paths the test picks are refused with an error code.
class WatchedSyncs final : public IWriteFaults {
public:
    struct Sync {
        std::string path;
        std::string moment;
    };

    explicit WatchedSyncs(std::function<std::string()> moment, std::function<bool(const std::string&)> refuse = {},
                          int error = EIO)
        : m_moment(std::move(moment)), m_refuse(std::move(refuse)), m_error(error), m_previous(SetWriteFaults(this))
    {
    }
    ~WatchedSyncs() override { SetWriteFaults(m_previous); }
    WatchedSyncs(const WatchedSyncs&) = delete;
    WatchedSyncs& operator=(const WatchedSyncs&) = delete;

    int OpenError(const std::string&) override { return 0; }
    int WriteError(const std::string&, std::int64_t, std::size_t) override { return 0; }
    int SyncError(const std::string& path) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_syncs.push_back({path, m_moment()});
        return m_refuse && m_refuse(path) ? m_error : 0;
    }
    std::vector<Sync> Syncs() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_syncs;
    }

private:
    const std::function<std::string()> m_moment;
    const std::function<bool(const std::string&)> m_refuse;
    const int m_error;
    IWriteFaults* m_previous;
    mutable std::mutex m_mutex;
    std::vector<Sync> m_syncs;
};

} // namespace loggedtest
