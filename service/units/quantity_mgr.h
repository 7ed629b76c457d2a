#pragma once

#include "service/units/quantity.h"
#include "service/units/units_action.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qrn {

// A registry of physical quantities, found by name or description, and of
// their units, found by name across all quantities through an index.
class IQuantityMgr {
public:
    // The owner lets go of the manager; it ends with its quantities and their
    // units once nothing that shows it to clients holds it either.
    virtual void Release() = 0;
    // Null when the name is registered already or the dimension text does
    // not parse; nothing stays registered then.
    virtual IQuantity* AddQuantity(const std::string& name, const std::wstring& description,
                                   const std::string& dimensions) = 0;
    // Takes the quantity out of the registry. The manager still keeps it
    // until it ends, so whoever holds it may go on using it.
    virtual void RemoveQuantity(IQuantity* quantity) = 0;
    // By exact name, else as the quantity of a unit of that name in the index.
    virtual IQuantity* FindQuantity(const std::string& name) = 0;
    // The first in name order whose description is exactly the text.
    virtual IQuantity* FindQuantityByDescription(const std::wstring& description) = 0;
    virtual std::uint32_t GetQuantityCount() = 0;
    // From the index, else the unnamed quantity's unit or placeholder.
    virtual IUnit* FindUnit(const std::string& name) = 0;
    // Each quantity in name order until one answers false.
    virtual void ForEachQuantity(IUnitsAction* action) = 0;
    // Rebuilds the unit index; among units sharing a name or an alias the
    // last visited wins.
    virtual void Optimise() = 0;

protected:
    ~IQuantityMgr() = default;
};

// Names are UTF-8 and ordered byte by byte. The unit index changes only in
// Optimise, except that a unit taken out, or a quantity taken out with all
// its units, leaves it at once, so it never hands out a unit that has gone.
// The model is used from one thread at a time and locks nothing; only the
// count of its holders is shared.
class CQuantityMgr final : public IQuantityMgr {
public:
    using QuantityMap = std::map<std::string, CQuantity*>;

    // One hold, the owner's, given back with Release.
    static CQuantityMgr* Create();
    CQuantityMgr(const CQuantityMgr&) = delete;
    CQuantityMgr& operator=(const CQuantityMgr&) = delete;

    // One more hold, for an object that shows the manager to clients, so
    // the quantities and units it shows last as long as it does.
    void AddRef();

    // False, and the quantity left to the caller, when its name is taken.
    bool RegisterQuantity(std::unique_ptr<CQuantity>& quantity);
    // The quantity's owner, or null when it is not registered here; its
    // units leave the index.
    std::unique_ptr<CQuantity> UnregisterQuantity(CQuantity* quantity);
    CQuantity* FindQuantityObject(const std::string& name) const;
    void CopyQuantities(QuantityMap& destination) const;
    // Every index entry of the unit goes.
    void DropFromIndex(const CUnit* unit);

    void Release() override;
    IQuantity* AddQuantity(const std::string& name, const std::wstring& description,
                           const std::string& dimensions) override;
    void RemoveQuantity(IQuantity* quantity) override;
    IQuantity* FindQuantity(const std::string& name) override;
    IQuantity* FindQuantityByDescription(const std::wstring& description) override;
    std::uint32_t GetQuantityCount() override;
    IUnit* FindUnit(const std::string& name) override;
    void ForEachQuantity(IUnitsAction* action) override;
    void Optimise() override;

private:
    CQuantityMgr() = default;
    virtual ~CQuantityMgr();

    std::atomic<std::uint32_t> m_holds{1};
    std::map<std::string, std::unique_ptr<CQuantity>> m_quantities;
    std::map<std::string, CUnit*> m_unitIndex; // borrowed from the quantities
    // Quantities taken out, kept until the manager ends.
    std::vector<std::unique_ptr<CQuantity>> m_removed;
};

// Fills a manager's unit index: each unit under its name, then its aliases.
class COptimiser final : public IUnitsAction {
public:
    explicit COptimiser(std::map<std::string, CUnit*>& index) : m_index(index) {}

    bool BeginQuantity(IQuantity*) override { return true; }
    bool EndQuantity(IQuantity*) override { return true; }
    bool VisitUnit(IUnit* unit) override;

private:
    std::map<std::string, CUnit*>& m_index;
};

} // namespace qrn
