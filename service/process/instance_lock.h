#pragma once

#include "service/process/command_line.h"

#include <QString>

namespace qrn {

// An exclusive lock on a file in the runtime folder, freed by the system when
// the process dies however it ends.
class CInstanceLock {
public:
    CInstanceLock() = default;
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // False when another process holds it or the file cannot be opened.
    bool TryAcquire(const QString& file);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The lock file of the mode: in $RUNTIME_DIRECTORY (the unit's own), else
// $XDG_RUNTIME_DIR, else the temporary folder; its name tells the bus the
// mode serves apart when the environment names that bus's address.
QString InstanceLockFile(RunMode mode);

} // namespace qrn
