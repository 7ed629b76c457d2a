/*
 * Answers repeated reads of a settings file from memory for as long as lstat shows the same file.
 * A caller takes a signature with Quiet before it opens the file, collects its Reads, and passes
 * both to Keep after closing. Later KeyExists and Value calls look the file up through Current,
 * which checks the signature again each time. m_lock guards the kept entries and the count of
 * answers.
 */
#include "platform/registry_read_memo.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace {

bool Same(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::int64_t Nanoseconds(const timespec& t)
{
    return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

bool CRegistryReadMemo::Signature::operator==(const Signature& other) const
{
    return device == other.device && inode == other.inode && size == other.size
        && Same(modified, other.modified) && Same(changed, other.changed);
}

CRegistryReadMemo& CRegistryReadMemo::Instance()
{
    static CRegistryReadMemo memo;
    return memo;
}

std::optional<CRegistryReadMemo::Signature> CRegistryReadMemo::Unheld(const QString& file)
{
    const QByteArray path = QFile::encodeName(file);
    // Only ENOENT proves that there is no side file; another lstat error, such as a denied folder,
    // counts as held.
    struct stat info {};
    // The side file first: a writer that came and went between the two
    // looks has changed the file by the second.
    if (::lstat((path + "-wal").constData(), &info) == 0 || errno != ENOENT)
        return std::nullopt;
    if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    Signature signature;
    signature.device = info.st_dev;
    signature.inode = info.st_ino;
    signature.size = info.st_size;
    signature.modified = info.st_mtim;
    signature.changed = info.st_ctim;
    return signature;
}

std::optional<CRegistryReadMemo::Signature> CRegistryReadMemo::Quiet(const QString& file)
{
    std::optional<Signature> signature = Unheld(file);
    // The clock is read after the stamps, and is the wall clock because file times are too.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (!signature || !QuietAt(*signature, now))
        return std::nullopt;
    return signature;
}

// With kQuietNs at 50 ms, a file changed at 10.980 s is not quiet at 11.020 s (40 ms) but is at
// 11.030 s. A change time ahead of the clock gives a negative age, so it is not quiet either.
bool CRegistryReadMemo::QuietAt(const Signature& signature, const timespec& now)
{
    // Whole-second stamps could not tell a change in the same second.
    return signature.changed.tv_nsec != 0 && Nanoseconds(now) - Nanoseconds(signature.changed) >= kQuietNs;
}

std::uint64_t CRegistryReadMemo::Answered()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_answered;
}

// The caller must hold m_lock, which this does not take, and may use the pointer only while
// holding it, since Keep can replace or move entries.
CRegistryReadMemo::Entry* CRegistryReadMemo::Current(const QString& file)
{
    const auto found = m_files.find(file);
    if (found == m_files.end())
        return nullptr;
    const std::optional<Signature> now = Unheld(file);
    if (!now || !(*now == found->signature)) {
        m_files.erase(found);
        return nullptr;
    }
    return &*found;
}

std::optional<bool> CRegistryReadMemo::KeyExists(const QString& file, const QString& foldedKey)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Entry* entry = Current(file);
    if (!entry)
        return std::nullopt;
    const auto found = entry->reads.keys.constFind(foldedKey);
    if (found == entry->reads.keys.constEnd())
        return std::nullopt;
    ++m_answered;
    return *found;
}

// The outer optional is empty when nothing is kept for this name; an empty inner one is itself a
// kept answer and counts as answered.
std::optional<std::optional<RegistryValue>> CRegistryReadMemo::Value(const QString& file, const QString& foldedKey,
                                                                     const QString& foldedName)
{
    std::lock_guard<std::mutex> hold(m_lock);
    Entry* entry = Current(file);
    if (!entry)
        return std::nullopt;
    const auto found = entry->reads.values.constFind({foldedKey, foldedName});
    if (found == entry->reads.values.constEnd())
        return std::nullopt;
    ++m_answered;
    return *found;
}

void CRegistryReadMemo::Keep(const QString& file, const Signature& before, const Reads& reads)
{
    // A change made while the connection was open would leave it unclear which state the reads
    // saw, so they are discarded.
    const std::optional<Signature> after = Unheld(file);
    if (!after || !(*after == before))
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    // The file is as `before` now: an entry of another signature is stale.
    const auto found = m_files.find(file);
    if (found == m_files.end() || !(found->signature == before)) {
        m_files.insert(file, Entry{before, reads});
        return;
    }
    // Same signature, so both sets of reads describe one state of the file and can be merged.
    found->reads.keys.insert(reads.keys);
    found->reads.values.insert(reads.values);
}
