/*
 * Shows one unit to clients and converts values through it. Init stores the unit with a view of
 * the quantity object that lists it: the manager reference keeps the quantity usable, and the link
 * finds the listing object while that lives. One lock guards these fields, and ToBase and FromBase
 * differ only in the member function they give to Convert.
 */
#include "service/units/com_unit.h"

#include <new>

namespace qrn {

CComUnit* CComUnit::Create()
{
    auto* made = new (std::nothrow) CComUnit;
    if (made)
        made->AddRef();
    return made;
}

void CComUnit::Init(std::shared_ptr<CUnit> unit, CComQty* owner)
{
    // The view is fetched before m_lock is taken, so the owner's lock and this one are not held
    // together here. A null owner leaves the view empty, and get_Quantity then answers E_FAIL.
    CComQty::View view;
    if (owner)
        view = owner->GetView();
    std::lock_guard guard(m_lock);
    m_unit = std::move(unit);
    m_manager = std::move(view.manager);
    m_quantity = view.quantity;
    m_owner = std::move(view.link);
}

bool CComUnit::HasName(const std::string& name) const
{
    std::lock_guard guard(m_lock);
    return m_unit && m_unit->GetName() == name;
}

com::HRESULT CComUnit::get_Quantity(com::IQrnQty** quantity)
{
    if (!quantity)
        return com::E_POINTER;
    *quantity = nullptr;
    std::lock_guard guard(m_lock);
    // The local reference keeps the owner alive until AskFor has taken the client's own.
    if (com::CRef<CComQty> owner = m_owner ? m_owner->Get() : com::CRef<CComQty>())
        return AskFor(owner.Get(), com::IID_IQrnQty, quantity);
    if (!m_quantity)
        return com::E_FAIL;
    // The client kept this unit object and let go of the quantity object
    // that listed it: a new one shows the same quantity.
    auto shown = com::CRef<CComQty>::Adopt(CComQty::Create());
    if (!shown)
        return com::E_OUTOFMEMORY;
    // The new object is not stored, so each such call gives a different object, which builds its
    // own unit collection when asked.
    shown->SetQuantity(m_manager.Get(), m_quantity);
    return AskFor(shown.Get(), com::IID_IQrnQty, quantity);
}

com::HRESULT CComUnit::get_Name(std::wstring* name)
{
    if (!name)
        return com::E_POINTER;
    std::lock_guard guard(m_lock);
    *name = m_unit ? FromAnsi(m_unit->GetName()) : std::wstring();
    return com::S_OK;
}

com::HRESULT CComUnit::get_Description(std::wstring* description)
{
    if (!description)
        return com::E_POINTER;
    std::lock_guard guard(m_lock);
    *description = m_unit ? m_unit->GetDescription() : std::wstring();
    return com::S_OK;
}

com::HRESULT CComUnit::get_Symbol(std::wstring* symbol)
{
    if (!symbol)
        return com::E_POINTER;
    std::lock_guard guard(m_lock);
    *symbol = m_unit ? m_unit->GetSymbol() : std::wstring();
    return com::S_OK;
}

com::HRESULT CComUnit::ToBase(com::Variant* value)
{
    return Convert(value, &CUnit::ToBase);
}

com::HRESULT CComUnit::FromBase(com::Variant* value)
{
    return Convert(value, &CUnit::FromBase);
}

// Converts in place and keeps the type: a float stays a float and a double stays a double. With no
// unit, or with a value of another type, the value is left as it was and the result is S_FALSE, so
// a caller has to compare with S_OK to know that a conversion took place.
com::HRESULT CComUnit::Convert(com::Variant* value, double (CUnit::*convert)(double) const)
{
    if (!value)
        return com::E_POINTER;
    std::lock_guard guard(m_lock);
    if (!m_unit)
        return com::S_FALSE;
    switch (value->Type()) {
    case com::VT_R4:
        // Worked in double, then the nearest float.
        *value = com::Variant(static_cast<float>((m_unit.get()->*convert)(static_cast<double>(value->AsFloat()))));
        return com::S_OK;
    case com::VT_R8:
        *value = com::Variant((m_unit.get()->*convert)(value->AsDouble()));
        return com::S_OK;
    default:
        return com::S_FALSE;
    }
}

} // namespace qrn
