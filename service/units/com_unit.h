#pragma once

#include "service/units/com_qty.h"

#include <memory>
#include <mutex>
#include <string>

namespace qrn {

// A unit as clients see it, with conversions to and from its quantity's
// base. It holds the manager and shares the unit, so a unit removed from its
// quantity while a client holds this object lasts until the client lets go.
class CComUnit final : public CWrapperObject<com::IQrnUnit, com::IID_IQrnUnit> {
public:
    // Null when it cannot be made; else one reference for the caller.
    static CComUnit* Create();

    void Init(std::shared_ptr<CUnit> unit, CComQty* owner);
    // A unit is shown and its name is exactly the text.
    bool HasName(const std::string& name) const;

    com::HRESULT get_Quantity(com::IQrnQty** quantity) override;
    com::HRESULT get_Name(std::wstring* name) override;
    com::HRESULT get_Description(std::wstring* description) override;
    com::HRESULT get_Symbol(std::wstring* symbol) override;
    com::HRESULT ToBase(com::Variant* value) override;
    com::HRESULT FromBase(com::Variant* value) override;

private:
    CComUnit() = default;
    ~CComUnit() override = default;

    com::HRESULT Convert(com::Variant* value, double (CUnit::*convert)(double) const);

    mutable std::mutex m_lock;
    std::shared_ptr<CUnit> m_unit;       // guarded by m_lock
    com::CRef<CQuantityMgr> m_manager;   // guarded by m_lock
    IQuantity* m_quantity = nullptr;     // guarded by m_lock; the one the owner shows
    std::shared_ptr<CComQtyLink> m_owner; // guarded by m_lock
};

} // namespace qrn
