/*
 * Owns quantities by name and finds units across them through an index of borrowed pointers.
 * Optimise fills that index by sending a COptimiser through ForEachQuantity, which reaches each
 * unit by way of the quantity's and the unit's Accept. Units or aliases added later are missing
 * from the index until Optimise runs again. RemoveQuantity moves a quantity to a kept list, so
 * pointers to it stay valid until the last Release destroys the manager.
 */
#include "service/units/quantity_mgr.h"

#include <algorithm>

namespace qrn {

CQuantityMgr* CQuantityMgr::Create()
{
    return new CQuantityMgr;
}

CQuantityMgr::~CQuantityMgr()
{
    m_unitIndex.clear();
    // In name order, as the map holds them.
    for (auto& [name, quantity] : m_quantities)
        quantity.reset();
    m_quantities.clear();
    m_removed.clear();
}

void CQuantityMgr::AddRef()
{
    // Relaxed order is enough because the caller must already be covered by a hold, so the count
    // cannot reach 0 meanwhile.
    m_holds.fetch_add(1, std::memory_order_relaxed);
}

void CQuantityMgr::Release()
{
    // The value before the subtraction is returned: with two holds the first Release sees 2 and
    // the second sees 1 and deletes. The ordering makes the other holders' earlier writes visible
    // to the destructor.
    if (m_holds.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

bool CQuantityMgr::RegisterQuantity(std::unique_ptr<CQuantity>& quantity)
{
    if (!quantity)
        return false;
    const std::string name = quantity->GetName();
    if (m_quantities.count(name))
        return false;
    quantity->SetManager(this);
    // The move leaves the caller's pointer null, which tells success apart from a refusal that
    // leaves it filled.
    m_quantities.emplace(name, std::move(quantity));
    return true;
}

std::unique_ptr<CQuantity> CQuantityMgr::UnregisterQuantity(CQuantity* quantity)
{
    if (!quantity)
        return nullptr;
    auto it = m_quantities.find(quantity->GetName());
    // The unnamed quantity may have taken its dimension text as its name.
    if (it == m_quantities.end() || it->second.get() != quantity)
        it = std::find_if(m_quantities.begin(), m_quantities.end(),
                          [&](const auto& entry) { return entry.second.get() == quantity; });
    if (it == m_quantities.end())
        return nullptr;
    // Ownership is taken before the erase, which would otherwise destroy the quantity.
    std::unique_ptr<CQuantity> removed = std::move(it->second);
    m_quantities.erase(it);
    removed->SetManager(nullptr);
    // Entries are matched through their units' back pointers, so this must run while the quantity
    // still holds its units. With its manager now null, a later DeleteUnit there could no longer
    // clear them.
    std::erase_if(m_unitIndex, [&](const auto& entry) { return entry.second->GetQuantity() == removed.get(); });
    return removed;
}

CQuantity* CQuantityMgr::FindQuantityObject(const std::string& name) const
{
    const auto found = m_quantities.find(name);
    return found == m_quantities.end() ? nullptr : found->second.get();
}

void CQuantityMgr::CopyQuantities(QuantityMap& destination) const
{
    destination.clear();
    for (const auto& [name, quantity] : m_quantities)
        destination.emplace(name, quantity.get());
}

void CQuantityMgr::DropFromIndex(const CUnit* unit)
{
    // The whole index is searched by pointer, because the unit's aliases may have changed since
    // the index was filled and an entry missed would dangle.
    std::erase_if(m_unitIndex, [&](const auto& entry) { return entry.second == unit; });
}

IQuantity* CQuantityMgr::AddQuantity(const std::string& name, const std::wstring& description,
                                     const std::string& dimensions)
{
    auto quantity = std::make_unique<CQuantity>();
    quantity->Init(name, description);
    if (!RegisterQuantity(quantity))
        return nullptr;
    CQuantity* added = FindQuantityObject(name);
    // Names in the text are looked up among the registered quantities, this
    // one included.
    if (added->ParseDimensions(dimensions))
        return added;
    // The returned owner is dropped at once, destroying the quantity. No caller has received it
    // yet, so it need not be kept with the removed ones.
    UnregisterQuantity(added);
    return nullptr;
}

// A null argument, or one of another class, becomes null in the cast, and nothing is then taken
// out or kept.
void CQuantityMgr::RemoveQuantity(IQuantity* quantity)
{
    // Only the quantity given: a namesake registered here stays.
    if (std::unique_ptr<CQuantity> removed = UnregisterQuantity(dynamic_cast<CQuantity*>(quantity)))
        m_removed.push_back(std::move(removed));
}

IQuantity* CQuantityMgr::FindQuantity(const std::string& name)
{
    if (CQuantity* quantity = FindQuantityObject(name))
        return quantity;
    // Aliases are indexed too, so a unit's alias also leads to its quantity. A quantity's own name
    // has gone first.
    const auto found = m_unitIndex.find(name);
    return found == m_unitIndex.end() ? nullptr : found->second->GetQuantity();
}

IQuantity* CQuantityMgr::FindQuantityByDescription(const std::wstring& description)
{
    for (const auto& [name, quantity] : m_quantities) {
        if (quantity->GetDescription() == description)
            return quantity.get();
    }
    return nullptr;
}

std::uint32_t CQuantityMgr::GetQuantityCount()
{
    return static_cast<std::uint32_t>(m_quantities.size());
}

IUnit* CQuantityMgr::FindUnit(const std::string& name)
{
    if (const auto found = m_unitIndex.find(name); found != m_unitIndex.end())
        return found->second;
    IQuantity* unnamed = FindQuantity(std::string());
    // A placeholder made here enters the unnamed quantity but not the index, so later requests
    // come this way again and find it there until Optimise indexes it.
    return unnamed ? unnamed->FindUnitOrPlaceholder(name) : nullptr;
}

void CQuantityMgr::ForEachQuantity(IUnitsAction* action)
{
    if (!action)
        return;
    // Over a copy: an action may add or remove quantities as it goes. The
    // ones it removes are still kept, so the copy stays valid.
    QuantityMap quantities;
    CopyQuantities(quantities);
    for (const auto& [name, quantity] : quantities) {
        if (!quantity->Accept(action))
            break;
    }
}

void CQuantityMgr::Optimise()
{
    // Cleared first, so names that units no longer carry do not survive the rebuild.
    m_unitIndex.clear();
    COptimiser optimiser(m_unitIndex);
    ForEachQuantity(&optimiser);
}

bool COptimiser::VisitUnit(IUnit* unit)
{
    // A unit of another class is passed over, but the answer stays true because false would end
    // the walk and leave the index partly filled.
    auto* known = dynamic_cast<CUnit*>(unit);
    if (!known)
        return true;
    const std::vector<std::string>& aliases = known->GetAliases();
    // Assignment replaces an earlier entry: if quantities "area" and "length" both have a unit
    // "x", "x" ends at the one in "length". A later unit's alias can displace an earlier unit's
    // name in the same way.
    m_index[known->GetName()] = known;
    for (const std::string& alias : aliases)
        m_index[alias] = known;
    return true;
}

} // namespace qrn
