#pragma once

#include <cstdint>

// The COM-style basics the service's reference-counted objects share.
namespace qrn {

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);

constexpr bool Succeeded(HRESULT result)
{
    return result >= 0;
}

struct GUID {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    friend bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;

// Reference counted in the COM manner: the holder of a pointer owns one
// reference and gives it back with Release.
class IUnknown {
public:
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

} // namespace qrn
