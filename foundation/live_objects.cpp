#include "foundation/live_objects.h"

#include <algorithm>
#include <iterator>

qrn::CPersistent<std::string>* CPersistentRegistry::Find(const std::string& id) const
{
    auto it = m_byId.find(id);
    if (it == m_byId.end() || it->second.empty())
        return nullptr;
    return it->second.front().object;
}

void CPersistentRegistry::Append(qrn::CPersistent<std::string>* object)
{
    if (!object)
        return;
    m_byId[object->GetId()].push_back(Entry{m_nextOrder++, object});
    ++m_count;
}

void CPersistentRegistry::Clear()
{
    std::unordered_map<std::string, std::vector<Entry>>().swap(m_byId);
    m_count = 0;
}

std::vector<qrn::CPersistent<std::string>*> CPersistentRegistry::Entries() const
{
    std::vector<Entry> all;
    all.reserve(m_count);
    for (const auto& [id, entries] : m_byId)
        all.insert(all.end(), entries.begin(), entries.end());
    std::sort(all.begin(), all.end(),
              [](const Entry& a, const Entry& b) { return a.order < b.order; });
    std::vector<qrn::CPersistent<std::string>*> result;
    result.reserve(all.size());
    for (const Entry& e : all)
        result.push_back(e.object);
    return result;
}

void CPersistentRegistry::Renamed(qrn::CPersistent<std::string>* object,
                                  const std::string& oldId, const std::string& newId)
{
    auto from = m_byId.find(oldId);
    if (from == m_byId.end())
        return;
    std::vector<Entry> moving;
    auto& entries = from->second;
    auto keep = std::stable_partition(entries.begin(), entries.end(),
                                      [object](const Entry& e) { return e.object != object; });
    moving.assign(keep, entries.end());
    entries.erase(keep, entries.end());
    if (entries.empty())
        m_byId.erase(from);
    if (moving.empty())
        return;
    auto& target = m_byId[newId];
    std::vector<Entry> merged;
    merged.reserve(target.size() + moving.size());
    std::merge(target.begin(), target.end(), moving.begin(), moving.end(),
               std::back_inserter(merged),
               [](const Entry& a, const Entry& b) { return a.order < b.order; });
    target.swap(merged);
}

void CPersistentRegistry::Destroyed(qrn::CPersistent<std::string>* object)
{
    auto it = m_byId.find(object->GetId());
    if (it == m_byId.end())
        return;
    auto& entries = it->second;
    // Removal goes by id: the first entry holding an equal id goes, whichever
    // object it stands for.
    if (!object->GetId().empty() && !entries.empty()) {
        entries.erase(entries.begin());
        --m_count;
    }
    // No entry may outlive its object, even when another object's entry held
    // the id first or the object was appended with an empty id.
    auto dead = std::remove_if(entries.begin(), entries.end(),
                               [object](const Entry& e) { return e.object == object; });
    m_count -= static_cast<std::size_t>(entries.end() - dead);
    entries.erase(dead, entries.end());
    if (entries.empty())
        m_byId.erase(it);
}

CPersistentRegistry& PersistentRegistry()
{
    // Never destroyed: objects may still be destroyed by exit-time clean-up
    // after static destructors have run.
    static CPersistentRegistry* registry = new CPersistentRegistry;
    return *registry;
}
