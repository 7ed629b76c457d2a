#pragma once

#include "device/singleton.h"
#include "foundation/live_objects.h"
#include "foundation/persistent.h"

#include <map>
#include <optional>
#include <string>

// A process-wide factory that makes objects of one family by class name,
// each a clone of the prototype registered under that name. Owns its
// prototypes. Product needs GetClassName, Clone(owner), SetId and Destroy.
// Registration happens in the derived factory's constructor; no locks.
template <class Derived, class Key, class Product>
class CPrototypeFactory : public CSingleton<Derived> {
public:
    CPrototypeFactory(const CPrototypeFactory&) = delete;
    CPrototypeFactory& operator=(const CPrototypeFactory&) = delete;

    ~CPrototypeFactory() override
    {
        for (auto& [key, prototype] : m_prototypes) {
            if (prototype)
                prototype->Destroy();
            prototype = nullptr;
        }
        m_prototypes.clear();
    }

    // Keyed by the prototype's class name; takes ownership. Null is ignored;
    // a prototype registered again under its key replaces (and destroys) the
    // earlier one.
    void Register(Product* prototype)
    {
        if (!prototype)
            return;
        Product*& slot = m_prototypes[Key(prototype->GetClassName())];
        if (slot && slot != prototype)
            slot->Destroy();
        slot = prototype;
    }

    // The prototype registered under the name, still owned here, or null.
    Product* Find(const Key& className) const
    {
        auto it = m_prototypes.find(className);
        return it == m_prototypes.end() ? nullptr : it->second;
    }

    // A new object (the caller's) cloned from the prototype with no owner and
    // carrying id, or null when no prototype has that name.
    Product* CreateByName(const Key& className, const std::string& id) const
    {
        Product* prototype = Find(className);
        if (!prototype)
            return nullptr;
        // The clone is made with the id at once, so no GUID is made for it
        // only to be replaced; an id held already is given by renaming, as
        // the object's constructor would refuse it.
        std::optional<qrn::CNextObjectId> givenId;
        if (!id.empty() && !PersistentRegistry().Find(id))
            givenId.emplace(id);
        Product* object = prototype->Clone(nullptr);
        givenId.reset();
        if (object)
            object->SetId(id);
        return object;
    }

    std::size_t PrototypeCount() const noexcept { return m_prototypes.size(); }

protected:
    CPrototypeFactory() = default;

private:
    std::map<Key, Product*> m_prototypes;
};
