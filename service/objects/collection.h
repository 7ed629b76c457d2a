#pragma once

#include "service/objects/dispatch_object.h"

#include <cstdint>

namespace qrn::com {

// What every collection clients reach answers: its size and an enumerator.
class IQrnCollection : public IDispatchObject {
public:
    virtual HRESULT get_Count(std::int32_t* count) = 0;
    virtual HRESULT _NewEnum(IObject** enumerator) = 0;

protected:
    ~IQrnCollection() = default;
};

} // namespace qrn::com
