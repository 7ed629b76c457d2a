#pragma once

#include "foundation/persistent.h"
#include "foundation/pointer_record.h"

#include <string>

namespace qrn {

// Entry of the type registry: a persistable interface that can create an
// object from a class name. Entries form one process-wide list starting at
// TypeRegistryHead, newest first.
class CTypeRegistry {
public:
    // Links the entry at the head of the list.
    explicit CTypeRegistry(const std::string& name);
    // Unlinks the entry, so the list never reaches an entry that is gone.
    virtual ~CTypeRegistry();

    CTypeRegistry(const CTypeRegistry&) = delete;
    CTypeRegistry& operator=(const CTypeRegistry&) = delete;

    // An object of the class the entry's own name names, or null.
    virtual CPersistent<std::string>* CreateObject() = 0;
    // An object of className, or null.
    virtual CPersistent<std::string>* CreateObject(const std::string& className) = 0;

    CTypeRegistry* GetNext() const noexcept { return m_next; }
    // Type name of the interface, spelled as archives spell class names.
    const std::string& GetName() const noexcept { return m_name; }

private:
    CTypeRegistry* m_next;
    std::string m_name;
};

// Type-registry entry of the pointer interface T: creates objects through T's
// prototype factory (CPersistenceTraits<T>) with an empty id.
template <class T>
class CAllowPersistence : public CTypeRegistry {
public:
    CAllowPersistence() : CTypeRegistry(CPersistenceTraits<T>::InterfaceName()) {}

    CPersistent<std::string>* CreateObject() override
    {
        return CPersistenceTraits<T>::CreateByName(GetName(), std::string());
    }

    CPersistent<std::string>* CreateObject(const std::string& className) override
    {
        return CPersistenceTraits<T>::CreateByName(className, std::string());
    }

    // The one process-wide entry of T, linked on first use and kept to
    // program end.
    static CAllowPersistence& Instance()
    {
        static CAllowPersistence entry;
        return entry;
    }
};

} // namespace qrn

// Head of the type registry list; null while no entry exists.
extern qrn::CTypeRegistry* TypeRegistryHead;

// Creates an object of className through the type registry and gives it id:
// first an entry whose own name is className is asked for its object, then
// every entry from the head is asked for className. Raises
// CSerializationException "Type not found." when none creates one.
qrn::CPersistent<std::string>* FindTypeAndCreate(const std::string& id,
                                                 const std::string& className);
