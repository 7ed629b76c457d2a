/*
 * Wraps the units of quantity objects for clients and passes their calls on to the shared member
 * list. The units are copied from the quantity at the time of the call, so later additions to it
 * do not appear here, and a unit removed from it stays listed.
 */
#include "service/units/com_units.h"

#include <new>

namespace qrn {

CComUnits* CComUnits::Create()
{
    auto* made = new (std::nothrow) CComUnits;
    if (made)
        made->AddRef();
    return made;
}

void CComUnits::AddUnitsOf(CComQty* quantity)
{
    if (!quantity)
        return;
    // The cast keeps null as null, so the test below covers a quantity object that shows nothing
    // as well as a quantity of another kind.
    auto* shown = dynamic_cast<CQuantity*>(quantity->GetQuantity());
    if (!shown)
        return;
    CQuantity::UnitMap units;
    shown->CopyUnits(units);
    std::vector<com::CRef<CComUnit>> added;
    for (const auto& [name, unit] : units) {
        auto member = com::CRef<CComUnit>::Adopt(CComUnit::Create());
        if (!member)
            continue;
        // Init takes the quantity object's lock to get its view, so the caller must not hold that
        // lock.
        member->Init(unit, quantity);
        added.push_back(std::move(member));
    }
    m_members.Append(std::move(added));
}

// Null entries are skipped by AddUnitsOf. Each quantity is appended separately, so another thread
// may see the list partly filled.
void CComUnits::AddUnitsOfAll(const std::vector<CComQty*>& quantities)
{
    for (CComQty* quantity : quantities)
        AddUnitsOf(quantity);
}

com::HRESULT CComUnits::get_Count(std::int32_t* count)
{
    return m_members.Count(count);
}

com::HRESULT CComUnits::_NewEnum(com::IObject** enumerator)
{
    return m_members.NewEnum(enumerator);
}

// Units of different quantities may share a name; the one added earlier is found.
com::HRESULT CComUnits::get_Item(const wchar_t* name, com::IQrnUnit** unit)
{
    return m_members.Item(name, com::IID_IQrnUnit, unit);
}

com::HRESULT CComUnits::get_Index(std::int32_t index, com::IQrnUnit** unit)
{
    return m_members.Index(index, com::IID_IQrnUnit, unit);
}

} // namespace qrn
