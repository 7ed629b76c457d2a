#pragma once

#include "foundation/persistent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Registry of live persistent objects in registration order, which the object
// archive uses to recognise objects already written or read in one save or
// load. Non-owning: it never destroys an object.
//
// Lookups behave as a walk from the front to the first object whose current id
// equals the text; entries are kept per id (in registration order) so that a
// lookup costs one hash probe instead of a walk over every live object.
class CPersistentRegistry {
public:
    // First registered object whose id equals id, or null.
    qrn::CPersistent<std::string>* Find(const std::string& id) const;
    // Adds an entry at the back.
    void Append(qrn::CPersistent<std::string>* object);
    // Removes every entry and releases the storage; the objects stay alive.
    void Clear();

    std::size_t Count() const noexcept { return m_count; }
    // The entries from front to back (for checks and diagnostics).
    std::vector<qrn::CPersistent<std::string>*> Entries() const;

private:
    friend class qrn::CPersistent<std::string>;

    struct Entry {
        std::uint64_t order;
        qrn::CPersistent<std::string>* object;
    };

    // The object's id changes from oldId to newId: its entries move along,
    // keeping their place in the order.
    void Renamed(qrn::CPersistent<std::string>* object, const std::string& oldId,
                 const std::string& newId);
    // The object is being destroyed.
    void Destroyed(qrn::CPersistent<std::string>* object);

    std::unordered_map<std::string, std::vector<Entry>> m_byId;
    std::size_t m_count = 0;
    std::uint64_t m_nextOrder = 0;
};

// The process-wide registry; exists before the first persistent object.
CPersistentRegistry& PersistentRegistry();
