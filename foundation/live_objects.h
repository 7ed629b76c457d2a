#pragma once

#include "foundation/persistent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Registry of live persistent objects in registration order, which the object
// archive uses to recognise objects already written or read in one save or
// load. Non-owning: it never destroys an object.
//
// Lookups behave as a walk from the front to the first object whose current id
// equals the text. The entries sit in one array in registration order; the
// entries of one id are chained in that order (chains are short: only
// objects sharing an id share one), and an open-addressing table finds the
// chain of an id, so registering, finding and removing cost the same
// whatever the number of objects.
class CPersistentRegistry {
public:
    // First registered object whose id equals id, or null.
    qrn::CPersistent<std::string>* Find(const std::string& id) const;
    // Starts loading the slot a lookup of id reads first, so that a lookup
    // made a little later does not wait for memory. Changes nothing.
    void Prefetch(std::string_view id) const noexcept;
    // Adds an entry at the back.
    void Append(qrn::CPersistent<std::string>* object);
    // Removes every entry; the objects stay alive. Storage far larger than
    // the recent counts need is released.
    void Clear();

    std::size_t Count() const noexcept { return m_count; }
    // The entries from front to back (for checks and diagnostics).
    std::vector<qrn::CPersistent<std::string>*> Entries() const;

private:
    friend class qrn::CPersistent<std::string>;

    static constexpr std::uint32_t kNone = UINT32_MAX;

    struct Entry {
        qrn::CPersistent<std::string>* object; // null once removed
        std::uint32_t next;                    // next entry of the same id
    };
    // The chain of one id: its first entry and that entry's object, so a
    // probe reads the id without a detour through the entries. Kept small:
    // at large counts each lookup costs the cache miss of its slot.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t head = kNone; // kNone: the slot is free
        qrn::CPersistent<std::string>* first = nullptr;
    };

    // The object's id is about to change: its entries leave the chain of
    // the current id, to join the new id's chain in Renamed.
    void Renaming(qrn::CPersistent<std::string>* object);
    // The object's id changed: the entries Renaming took join the chain of
    // the new id, keeping their place in the order.
    void Renamed(qrn::CPersistent<std::string>* object);
    // The object is being destroyed.
    void Destroyed(qrn::CPersistent<std::string>* object);

    // The slot holding the chain of id, or the free slot where it would go.
    std::size_t SlotOf(std::string_view id, std::uint32_t hash) const;
    // Links entry into the chain of id at its place in the order.
    void Link(std::uint32_t entry, std::string_view id);
    // Takes the object's entries (and with removeFirst the chain's first
    // entry, whoever holds it) out of the chain of the object's id, into
    // m_unlinked.
    void Unlink(qrn::CPersistent<std::string>* object, bool removeFirst);
    // Frees a slot whose chain became empty, moving later entries of its
    // probe run back so every chain stays reachable.
    void FreeSlot(std::size_t slot);
    void Grow();
    // Drops removed entries once they outnumber the live ones.
    void Compact();

    std::vector<Entry> m_entries;
    std::vector<Slot> m_slots; // a power of two in size, at most half in use
    std::size_t m_usedSlots = 0;
    std::size_t m_count = 0;
    // Entries the registry held when it was last cleared.
    std::size_t m_recentEntries = 0;
    std::vector<std::uint32_t> m_unlinked;
};

// The process-wide registry; exists before the first persistent object.
CPersistentRegistry& PersistentRegistry();
