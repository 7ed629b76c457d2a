#pragma once

#include "service/units/com_qty.h"

namespace qrn {

// The quantities of managers as clients see them, in the order they were
// added: each manager's quantities in byte-wise name order. It answers
// IQrnCollection as the unit collection does.
class CComQtys final : public CWrapperObject<com::IQrnQtys, com::IID_IQrnQtys> {
public:
    // Null when it cannot be made; else one reference for the caller.
    static CComQtys* Create();

    // One quantity object per quantity the manager has now, after the
    // members already there. A manager of another kind adds nothing; a
    // quantity object that cannot be made is left out.
    void AddQuantitiesOf(IQuantityMgr* manager);

    com::HRESULT get_Count(std::int32_t* count) override;
    com::HRESULT _NewEnum(com::IObject** enumerator) override;
    com::HRESULT get_Item(const wchar_t* name, com::IQrnQty** quantity) override;
    com::HRESULT get_Index(std::int32_t index, com::IQrnQty** quantity) override;

private:
    CComQtys() = default;
    ~CComQtys() override = default;

    CMemberList<CComQty> m_members;
};

} // namespace qrn
