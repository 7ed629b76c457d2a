#include "foundation/type_registry.h"

#include "foundation/live_objects.h"
#include "foundation/serialization_exception.h"

#include <optional>

qrn::CTypeRegistry* TypeRegistryHead = nullptr;

namespace qrn {

CTypeRegistry::CTypeRegistry(const std::string& name) : m_next(TypeRegistryHead), m_name(name)
{
    TypeRegistryHead = this;
}

CTypeRegistry::~CTypeRegistry()
{
    for (CTypeRegistry** link = &TypeRegistryHead; *link; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            break;
        }
    }
}

} // namespace qrn

qrn::CPersistent<std::string>* FindTypeAndCreate(const std::string& id,
                                                 const std::string& className)
{
    // The object is made with the id at once when its class takes it; an id
    // held already is given by renaming, as the constructor would refuse it.
    std::optional<qrn::CNextObjectId> givenId;
    if (!id.empty() && !PersistentRegistry().Find(id))
        givenId.emplace(id);
    qrn::CPersistent<std::string>* object = nullptr;
    for (qrn::CTypeRegistry* entry = TypeRegistryHead; entry; entry = entry->GetNext()) {
        if (entry->GetName() == className) {
            object = entry->CreateObject();
            break;
        }
    }
    for (qrn::CTypeRegistry* entry = TypeRegistryHead; entry && !object; entry = entry->GetNext())
        object = entry->CreateObject(className);
    if (!object)
        throw qrn::CSerializationException("Type not found.");
    object->SetId(id);
    return object;
}
