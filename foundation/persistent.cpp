#include "foundation/persistent.h"

#include "foundation/live_objects.h"
#include "foundation/serialization_exception.h"

namespace qrn {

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
    std::string oldId = std::move(m_id);
    m_id = id;
    PersistentRegistry().Renamed(this, oldId, m_id);
}

} // namespace qrn
