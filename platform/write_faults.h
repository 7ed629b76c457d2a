#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Where tests have the system refuse the program's file writes, as a full
// disk, a folder without write permission or a failing disk would: the
// files of PositionedFile ask it before each open for writing and each
// write. It is asked from any thread; the faults installed see to their own
// locking. Syncs of files and folders ask it too, so that tests see what
// was put on the disk and when. None is installed but by tests.
class IWriteFaults {
public:
    virtual ~IWriteFaults() = default;
    // The system's error code the open for writing of the path meets; 0: none.
    virtual int OpenError(const std::string& path) = 0;
    // The code the write of count bytes at the offset meets; 0: none.
    virtual int WriteError(const std::string& path, std::int64_t offset, std::size_t count) = 0;
    // The code the sync of the file, or of the folder's entries, meets; 0: none.
    virtual int SyncError(const std::string& /*path*/) { return 0; }
};

// Installs the faults (null: none); returns the ones before.
IWriteFaults* SetWriteFaults(IWriteFaults* faults);
// The faults installed, or null.
IWriteFaults* GetWriteFaults();
