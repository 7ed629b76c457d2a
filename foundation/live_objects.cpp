#include "foundation/live_objects.h"

#include <algorithm>
#include <functional>

namespace {

std::uint32_t HashOf(std::string_view id)
{
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(id));
}

} // namespace

std::size_t CPersistentRegistry::SlotOf(std::string_view id, std::uint32_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.head == kNone)
            return i;
        if (slot.hash == hash && slot.first->GetId() == id)
            return i;
    }
}

qrn::CPersistent<std::string>* CPersistentRegistry::Find(const std::string& id) const
{
    if (m_slots.empty())
        return nullptr;
    const Slot& slot = m_slots[SlotOf(id, HashOf(id))];
    return slot.head == kNone ? nullptr : slot.first;
}

void CPersistentRegistry::Prefetch(std::string_view id) const noexcept
{
    if (!m_slots.empty())
        __builtin_prefetch(&m_slots[HashOf(id) & (m_slots.size() - 1)]);
}

void CPersistentRegistry::Append(qrn::CPersistent<std::string>* object)
{
    if (!object)
        return;
    if (m_entries.size() >= 1024 && m_entries.size() >= 2 * m_count)
        Compact();
    const auto entry = static_cast<std::uint32_t>(m_entries.size());
    m_entries.push_back(Entry{object, kNone});
    Link(entry, object->GetId());
    ++m_count;
}

void CPersistentRegistry::Clear()
{
    // Every save and load clears the registry before and after: storage that
    // served about as many entries lately is kept, sparing the next one its
    // growth; storage far larger than that goes.
    const std::size_t recent = std::max({m_entries.size(), m_recentEntries, std::size_t{1024}});
    m_recentEntries = m_entries.size();
    if (m_slots.size() <= 4 * recent)
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
    else
        std::vector<Slot>().swap(m_slots);
    if (m_entries.capacity() <= 4 * recent)
        m_entries.clear();
    else
        std::vector<Entry>().swap(m_entries);
    m_unlinked.clear();
    m_usedSlots = 0;
    m_count = 0;
}

std::vector<qrn::CPersistent<std::string>*> CPersistentRegistry::Entries() const
{
    std::vector<qrn::CPersistent<std::string>*> result;
    result.reserve(m_count);
    for (const Entry& e : m_entries)
        if (e.object)
            result.push_back(e.object);
    return result;
}

void CPersistentRegistry::Link(std::uint32_t entry, std::string_view id)
{
    const std::uint32_t hash = HashOf(id);
    if ((m_usedSlots + 1) * 2 > m_slots.size())
        Grow();
    Slot& slot = m_slots[SlotOf(id, hash)];
    m_entries[entry].next = kNone;
    if (slot.head == kNone) {
        slot = Slot{hash, entry, m_entries[entry].object};
        ++m_usedSlots;
        return;
    }
    // Entries are numbered in registration order: a new one goes last, a
    // renamed one back to its place.
    if (entry < slot.head) {
        m_entries[entry].next = slot.head;
        slot.head = entry;
        slot.first = m_entries[entry].object;
        return;
    }
    std::uint32_t at = slot.head;
    while (m_entries[at].next < entry)
        at = m_entries[at].next;
    m_entries[entry].next = m_entries[at].next;
    m_entries[at].next = entry;
}

void CPersistentRegistry::Unlink(qrn::CPersistent<std::string>* object, bool removeFirst)
{
    m_unlinked.clear();
    if (m_slots.empty())
        return;
    const std::string& id = object->GetId();
    const std::size_t index = SlotOf(id, HashOf(id));
    Slot& slot = m_slots[index];
    if (slot.head == kNone)
        return;
    std::uint32_t previous = kNone;
    for (std::uint32_t at = slot.head; at != kNone;) {
        const std::uint32_t next = m_entries[at].next;
        if (removeFirst || m_entries[at].object == object) {
            m_unlinked.push_back(at);
            if (previous == kNone)
                slot.head = next;
            else
                m_entries[previous].next = next;
        } else {
            previous = at;
        }
        removeFirst = false;
        at = next;
    }
    if (slot.head == kNone)
        FreeSlot(index);
    else
        slot.first = m_entries[slot.head].object;
}

void CPersistentRegistry::FreeSlot(std::size_t slot)
{
    const std::size_t mask = m_slots.size() - 1;
    m_slots[slot] = Slot{};
    --m_usedSlots;
    // Backward-shift deletion: an entry further along the probe run moves
    // into the gap unless its home lies after the gap.
    for (std::size_t gap = slot, i = (slot + 1) & mask; m_slots[i].head != kNone; i = (i + 1) & mask) {
        const std::size_t home = m_slots[i].hash & mask;
        const bool homeAfterGap = gap <= i ? (home > gap && home <= i) : (home > gap || home <= i);
        if (homeAfterGap)
            continue;
        m_slots[gap] = m_slots[i];
        m_slots[i] = Slot{};
        gap = i;
    }
}

void CPersistentRegistry::Grow()
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.resize(old.empty() ? 64 : old.size() * 2);
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.head == kNone)
            continue;
        std::size_t i = slot.hash & mask;
        while (m_slots[i].head != kNone)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

void CPersistentRegistry::Compact()
{
    std::vector<Entry> live;
    live.reserve(m_count * 2);
    for (const Entry& e : m_entries)
        if (e.object)
            live.push_back(Entry{e.object, kNone});
    m_entries.swap(live);
    std::vector<Slot>().swap(m_slots);
    m_usedSlots = 0;
    for (std::uint32_t entry = 0; entry < m_entries.size(); ++entry)
        Link(entry, m_entries[entry].object->GetId());
}

void CPersistentRegistry::Renaming(qrn::CPersistent<std::string>* object)
{
    Unlink(object, false);
}

void CPersistentRegistry::Renamed(qrn::CPersistent<std::string>* object)
{
    for (const std::uint32_t entry : m_unlinked)
        Link(entry, object->GetId());
    m_unlinked.clear();
}

void CPersistentRegistry::Destroyed(qrn::CPersistent<std::string>* object)
{
    // Removal goes by id: the first entry holding an equal id goes, whichever
    // object it stands for. No entry may outlive its object, even when
    // another object's entry held the id first or the object was appended
    // with an empty id.
    Unlink(object, !object->GetId().empty());
    for (const std::uint32_t entry : m_unlinked)
        m_entries[entry].object = nullptr;
    m_count -= m_unlinked.size();
    m_unlinked.clear();
}

CPersistentRegistry& PersistentRegistry()
{
    // Never destroyed: objects may still be destroyed by exit-time clean-up
    // after static destructors have run.
    static CPersistentRegistry* registry = new CPersistentRegistry;
    return *registry;
}
