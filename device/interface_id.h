#pragma once

#include <type_traits>

// Asks an object whether it offers interface T: the T part of object, or null
// when object is null or its class does not derive from T. A const object
// gives a const part.
template <class T, class From>
auto* InterfaceOf(From* object)
{
    using Part = std::conditional_t<std::is_const_v<From>, const T, T>;
    return dynamic_cast<Part*>(object);
}
