#pragma once

#include "platform/registry_value.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>
#include <utility>

// What reads of the user's settings file found, kept so that reading it
// again while it stays exactly as it was needs no connection: opening the
// file in WAL mode makes and removes its side files each time, which costs
// far more than the read.
//
// A read is kept only when the file was quiet before the connection opened
// and is the same file, unchanged, after it closed. It is used only while
// the file still is. The file is taken as unchanged while its identity,
// size and times are; that holds because any change, this process's own
// too, stamps the file with a later time than a quiet file has. No -wal
// file beside it means no connection holds commits that the file itself
// does not.
class CRegistryReadMemo {
public:
    struct Signature {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const Signature& other) const;
    };

    // Long enough that any later change is stamped with a later time, on a
    // clock that ticks in a few milliseconds.
    static constexpr std::int64_t kQuietNs = 50'000'000;

    static CRegistryReadMemo& Instance();

    // The file as it stands, when no connection holds it: none while a
    // -wal file lies beside it, for a name that is a link (its side files
    // lie beside the target) or when it cannot be looked at.
    static std::optional<Signature> Unheld(const QString& file);
    // As Unheld, and only when nothing has changed the file for kQuietNs
    // before now, and the file system stamps times finer than seconds.
    static std::optional<Signature> Quiet(const QString& file);
    static bool QuietAt(const Signature& signature, const timespec& now);

    // How many reads were answered from what was kept.
    std::uint64_t Answered();

    // A kept answer for the file as it stands now.
    std::optional<bool> KeyExists(const QString& file, const QString& foldedKey);
    std::optional<std::optional<RegistryValue>> Value(const QString& file, const QString& foldedKey,
                                                      const QString& foldedName);

    // Reads one connection made of the file, kept when the file was as
    // `before` when it opened and still is after it closed.
    struct Reads {
        QHash<QString, bool> keys;
        // By folded key path and folded value name.
        QHash<std::pair<QString, QString>, std::optional<RegistryValue>> values;
    };
    void Keep(const QString& file, const Signature& before, const Reads& reads);

private:
    struct Entry {
        Signature signature;
        Reads reads;
    };
    // The file's entry when the file still matches it; drops a stale one.
    Entry* Current(const QString& file);

    std::mutex m_lock;
    std::uint64_t m_answered = 0;
    QHash<QString, Entry> m_files;
};
