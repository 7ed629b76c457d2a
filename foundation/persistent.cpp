/*
 * Gives objects their ids and keeps the registry in step: the constructor enters a non-empty id,
 * SetId moves the object's entries to the new id, and the destructor reports the object gone.
 */
#include "foundation/persistent.h"

#include "foundation/live_objects.h"
#include "foundation/serialization_exception.h"
#include "foundation/string_utils.h"

namespace {

thread_local const std::string* g_nextObjectId = nullptr;

} // namespace

namespace qrn {

std::string NewObjectId()
{
    if (const std::string* given = g_nextObjectId) {
        // Cleared on use, so a second call under the same CNextObjectId gets a new GUID.
        g_nextObjectId = nullptr;
        return *given;
    }
    return NewGuidString();
}

CNextObjectId::CNextObjectId(const std::string& id) : m_id(id), m_previous(g_nextObjectId)
{
    g_nextObjectId = &m_id;
}

CNextObjectId::~CNextObjectId()
{
    g_nextObjectId = m_previous;
}

CPersistent<std::string>::CPersistent(const std::string& id) : m_id(id)
{
    if (m_id.empty())
        return;
    CPersistentRegistry& registry = PersistentRegistry();
    if (registry.Find(m_id))
        throw CSerializationException("Name already used");
    registry.Append(this);
}

CPersistent<std::string>::~CPersistent()
{
    PersistentRegistry().Destroyed(this);
}

void CPersistent<std::string>::SetId(const std::string& id)
{
    if (id == m_id)
        return;
    // Copied before the registry is touched: if the copy throws, nothing has changed yet.
    std::string newId = id;
    CPersistentRegistry& registry = PersistentRegistry();
    registry.Renaming(this);
    m_id.swap(newId);
    registry.Renamed(this);
}

} // namespace qrn
