#pragma once

#include "platform/guid.h"

// Interface queries: an object answers the 16-byte GUID of an interface it
// offers with a pointer to that interface's part of itself, cast to void*.
// InterfaceOf does the query and the one cast back that is valid.

constexpr bool SameInterfaceId(const Guid& a, const Guid& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 && a.Data4 == b.Data4;
}

// The T part of object (T::IID names it), or null when object is null or does
// not offer T.
template <class T, class From>
T* InterfaceOf(From* object)
{
    return object ? static_cast<T*>(object->QueryInterface(T::IID)) : nullptr;
}

template <class T, class From>
const T* InterfaceOf(const From* object)
{
    return InterfaceOf<T>(const_cast<From*>(object));
}
