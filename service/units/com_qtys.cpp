/*
 * Offers clients a list of quantity objects, with counting, enumeration and lookup passed on to
 * the shared member list. AddQuantitiesOf works from a copy of the manager's map, so the list is a
 * snapshot, and a second call for the same manager lists its quantities twice.
 */
#include "service/units/com_qtys.h"

#include <new>

namespace qrn {

CComQtys* CComQtys::Create()
{
    auto* made = new (std::nothrow) CComQtys;
    if (made)
        made->AddRef();
    return made;
}

void CComQtys::AddQuantitiesOf(IQuantityMgr* manager)
{
    // A null manager also comes out of the cast as null and adds nothing.
    auto* known = dynamic_cast<CQuantityMgr*>(manager);
    if (!known)
        return;
    CQuantityMgr::QuantityMap quantities;
    known->CopyQuantities(quantities);
    std::vector<com::CRef<CComQty>> added;
    for (const auto& [name, quantity] : quantities) {
        auto member = com::CRef<CComQty>::Adopt(CComQty::Create());
        if (!member)
            continue;
        member->SetQuantity(known, quantity);
        added.push_back(std::move(member));
    }
    // Appended in one step under the list's lock, so another thread sees none or all of this
    // call's members.
    m_members.Append(std::move(added));
}

com::HRESULT CComQtys::get_Count(std::int32_t* count)
{
    return m_members.Count(count);
}

com::HRESULT CComQtys::_NewEnum(com::IObject** enumerator)
{
    return m_members.NewEnum(enumerator);
}

com::HRESULT CComQtys::get_Item(const wchar_t* name, com::IQrnQty** quantity)
{
    return m_members.Item(name, com::IID_IQrnQty, quantity);
}

com::HRESULT CComQtys::get_Index(std::int32_t index, com::IQrnQty** quantity)
{
    return m_members.Index(index, com::IID_IQrnQty, quantity);
}

} // namespace qrn
