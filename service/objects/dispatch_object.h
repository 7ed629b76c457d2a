#pragma once

#include "service/common/com_object.h"

// Interface identifiers of the objects clients reach, as the type library
// gives them.
namespace qrn::com {

// A member a collection hands out to a client's loop. There is no late
// binding here: the interface only marks the objects a collection lists.
class IDispatchObject : public IObject {
protected:
    ~IDispatchObject() = default;
};

inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IEnumVARIANT = {0x00020404, 0x0000, 0x0000,
                                         {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IQrnCollection = {0x6A668C71, 0xE075, 0x40C6,
                                           {0x92, 0x3F, 0x37, 0xBE, 0x24, 0x00, 0x9D, 0xA9}};
inline constexpr IID IID_IQrnProperties = {0xDB9D89C2, 0x0AA3, 0x47E3,
                                           {0xB0, 0x02, 0xF6, 0x4B, 0x73, 0x81, 0x60, 0x42}};
inline constexpr IID IID_IQrnProperty = {0x3ED8124E, 0x2DDD, 0x4398,
                                         {0x89, 0xD4, 0x27, 0xA3, 0x8B, 0x94, 0x1F, 0x64}};

} // namespace qrn::com
