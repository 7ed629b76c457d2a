#pragma once

#include "service/engine/qcb_manager.h"

#include <atomic>
#include <cstdint>

namespace qrntest {

// A QCB manager of the test's own, counting how often one was made and
// ended; installed for as long as the object lives.
class CCountedManagers {
public:
    CCountedManagers()
    {
        made = released = 0;
        QCB::Manager::SetCreateManagerFunction(&Make);
    }
    ~CCountedManagers() { QCB::Manager::SetCreateManagerFunction(nullptr); }
    CCountedManagers(const CCountedManagers&) = delete;
    CCountedManagers& operator=(const CCountedManagers&) = delete;

    // Managers alive now.
    int Running() const { return made - released; }

    static inline std::atomic<int> made{0};
    static inline std::atomic<int> released{0};

private:
    class Manager final : public QCB::Manager::IManager {
    public:
        virtual ~Manager() = default;
        void Release() override
        {
            ++released;
            delete this;
        }
    };
    static QCB::Manager::IManager* Make(QCB::Manager::IDiscovery*, std::uint8_t)
    {
        ++made;
        return new Manager;
    }
};

} // namespace qrntest
