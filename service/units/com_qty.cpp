/*
 * Shows one quantity to clients and builds its unit collection on the first request. The quantity
 * object holds that collection, while the unit objects point back through a shared CComQtyLink
 * that holds no reference, so the two sides do not keep each other alive. After Create,
 * SetQuantity has to be called before there is anything to show.
 */
#include "service/units/com_qty.h"

#include "service/units/com_units.h"

#include <new>

namespace qrn {

// Clear takes the same lock and the owner's destructor calls it first, so the owner's memory
// cannot go between the test and the new reference. If the count has already reached zero, the
// result is empty.
com::CRef<CComQty> CComQtyLink::Get()
{
    std::lock_guard guard(m_lock);
    if (m_owner && m_owner->AddRefUnlessEnding())
        return com::CRef<CComQty>::Adopt(m_owner);
    return {};
}

void CComQtyLink::Clear()
{
    std::lock_guard guard(m_lock);
    m_owner = nullptr;
}

CComQty* CComQty::Create()
{
    auto* made = new (std::nothrow) CComQty;
    if (made)
        made->AddRef();
    return made;
}

CComQty::CComQty() : m_link(std::make_shared<CComQtyLink>(this)) {}

CComQty::~CComQty()
{
    // Before the unit objects go: one a client still holds must not reach back.
    m_link->Clear();
}

// Belongs before the first get_Units: a unit collection already made is kept and does not follow a
// change of quantity.
void CComQty::SetQuantity(CQuantityMgr* manager, IQuantity* quantity)
{
    std::lock_guard guard(m_lock);
    m_manager = com::CRef<CQuantityMgr>(manager);
    m_quantity = quantity;
}

IQuantity* CComQty::GetQuantity() const
{
    std::lock_guard guard(m_lock);
    return m_quantity;
}

// One lock covers all three, so the manager and the quantity belong together. The manager
// reference keeps the quantity valid for the receiver even after this object has gone.
CComQty::View CComQty::GetView() const
{
    std::lock_guard guard(m_lock);
    return View{m_manager, m_quantity, m_link};
}

bool CComQty::HasName(const std::string& name) const
{
    std::lock_guard guard(m_lock);
    return m_quantity && m_quantity->GetName() == name;
}

com::HRESULT CComQty::get_Name(std::wstring* name)
{
    if (!name)
        return com::E_POINTER;
    std::lock_guard guard(m_lock);
    *name = m_quantity ? m_quantity->GetNameW() : std::wstring();
    return com::S_OK;
}

com::HRESULT CComQty::get_Description(std::wstring* description)
{
    if (!description)
        return com::E_POINTER;
    std::lock_guard guard(m_lock);
    *description = m_quantity ? m_quantity->GetDescription() : std::wstring();
    return com::S_OK;
}

com::HRESULT CComQty::get_Units(com::IQrnUnits** units)
{
    if (!units)
        return com::E_POINTER;
    *units = nullptr;
    {
        std::lock_guard guard(m_lock);
        if (m_units)
            return AskFor(m_units.Get(), com::IID_IQrnUnits, units);
    }
    // Filled outside the lock: the unit objects ask this one for its view.
    auto made = com::CRef<CComUnits>::Adopt(CComUnits::Create());
    if (!made)
        return com::E_OUTOFMEMORY;
    // AddUnitsOf comes back through GetQuantity and GetView, which take m_lock; that mutex is not
    // recursive, so holding it here would deadlock.
    made->AddUnitsOf(this);
    std::lock_guard guard(m_lock);
    // A call on another thread may have got there first; its collection stays.
    if (!m_units)
        m_units = made;
    return AskFor(m_units.Get(), com::IID_IQrnUnits, units);
}

} // namespace qrn
