#pragma once

#include "service/units/com_unit.h"

#include <vector>

namespace qrn {

// The units of quantity objects as clients see them, in the order they were
// added: each quantity's units in byte-wise name order.
class CComUnits final : public CWrapperObject<com::IQrnUnits, com::IID_IQrnUnits> {
public:
    // Null when it cannot be made; else one reference for the caller.
    static CComUnits* Create();

    // One unit object per unit the quantity has now; a unit object that
    // cannot be made is left out.
    void AddUnitsOf(CComQty* quantity);
    void AddUnitsOfAll(const std::vector<CComQty*>& quantities);

    com::HRESULT get_Count(std::int32_t* count) override;
    com::HRESULT _NewEnum(com::IObject** enumerator) override;
    com::HRESULT get_Item(const wchar_t* name, com::IQrnUnit** unit) override;
    com::HRESULT get_Index(std::int32_t index, com::IQrnUnit** unit) override;

private:
    CComUnits() = default;
    ~CComUnits() override = default;

    CMemberList<CComUnit> m_members;
};

} // namespace qrn
