#pragma once

#include "service/common/com_object.h"

#include <initializer_list>

// The QueryInterface of an object, from the table of the interfaces it
// answers, and the hand-over of an object to a caller's typed pointer.
namespace qrn::com {

struct InterfaceEntry {
    const IID& iid;
    void* pointer;
};

// The entry's pointer with one reference of `owner`'s added, or
// E_NOINTERFACE and a null pointer.
inline HRESULT AnswerInterface(IObject* owner, const IID& iid, void** object,
                               std::initializer_list<InterfaceEntry> entries)
{
    if (!object)
        return E_POINTER;
    for (const InterfaceEntry& entry : entries) {
        if (entry.iid == iid) {
            *object = entry.pointer;
            owner->AddRef();
            return S_OK;
        }
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// QueryInterface of the object into the caller's pointer of the interface.
template <typename Interface, typename Object>
HRESULT HandOut(Object* object, const IID& iid, Interface** out)
{
    void* asked = nullptr;
    const HRESULT result = object->QueryInterface(iid, &asked);
    *out = static_cast<Interface*>(asked);
    return result;
}

// What a Create gives its caller: the new object with one reference, or
// E_OUTOFMEMORY when it could not be made.
template <typename T>
HRESULT Created(T* made, T** out)
{
    *out = made;
    if (!made)
        return E_OUTOFMEMORY;
    made->AddRef();
    return S_OK;
}

} // namespace qrn::com
