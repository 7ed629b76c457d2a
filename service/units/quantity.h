#pragma once

#include "service/units/si_quantity.h"
#include "service/units/unit.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace qrn {

class CQuantityMgr;
class IUnitConverter;
class IUnitsAction;

// A physical quantity: a name, a description, a dimension and its own units.
class IQuantity {
public:
    virtual std::string GetName() = 0;
    virtual std::string GetDimensionText() = 0;
    virtual std::wstring GetDescription() = 0;
    virtual std::wstring GetNameW() = 0;
    // Null when the name is already a unit's name or alias here.
    virtual IUnit* CreateUnit(const std::wstring& description, const std::string& name, const std::wstring& symbol,
                              bool marked) = 0;
    // Destroys the unit, unless something that shows it to a client still
    // holds it: then it goes when that lets go.
    virtual void RemoveUnit(IUnit* unit) = 0;
    // FindUnit, else a placeholder in the unnamed quantity.
    virtual IUnit* FindUnitOrPlaceholder(const std::string& name) = 0;
    // By name, else the first unit in name order with it as an alias.
    virtual IUnit* FindUnit(const std::string& name) = 0;
    // The unit named like the quantity.
    virtual IUnit* GetNamesakeUnit() = 0;
    virtual std::uint32_t GetUnitCount() = 0;
    // False, and `converter` untouched, for an unknown name or the same unit
    // twice; otherwise the caller owns the converter.
    virtual bool CreateConverter(const std::string& source, const std::string& target,
                                 IUnitConverter** converter) = 0;
    // BeginQuantity, the units in name order until one answers false, and
    // EndQuantity in every case; true when every call made answered true.
    virtual bool Accept(IUnitsAction* action) = 0;

protected:
    ~IQuantity() = default;
};

// A quantity of a manager. Names (its own and its units') are UTF-8 and
// compared byte by byte; its units are kept in that order.
class CQuantity final : public CSIQuantity, public IQuantity {
public:
    using UnitMap = std::map<std::string, std::shared_ptr<CUnit>>;

    CQuantity() = default;
    ~CQuantity() override;

    // The wide name is the name's wide form.
    void Init(const std::string& name, const std::wstring& description);
    // Parses the text; the unnamed quantity then takes the text as its name
    // (the manager keeps it under the empty one).
    bool SetDimensions(const std::string& text);
    void SetManager(CQuantityMgr* manager); // not owned; null when not registered
    // False, and the unit left to the caller, when its name is taken.
    bool AddUnit(const std::shared_ptr<CUnit>& unit);
    // Takes the unit out, and out of the manager's unit index.
    bool DeleteUnit(CUnit* unit);
    CUnit* FindUnitObject(const std::string& name) const;
    void CopyUnits(UnitMap& destination) const;
    // Only in the unnamed quantity: a marked unit "?name?" and one message
    // to the context's message sink.
    CUnit* MakePlaceholder(const std::string& name);

    CSIQuantity* FindQuantity(const std::string& name) override;

    std::string GetName() override;
    std::string GetDimensionText() override;
    std::wstring GetDescription() override;
    std::wstring GetNameW() override;
    IUnit* CreateUnit(const std::wstring& description, const std::string& name, const std::wstring& symbol,
                      bool marked) override;
    void RemoveUnit(IUnit* unit) override;
    IUnit* FindUnitOrPlaceholder(const std::string& name) override;
    IUnit* FindUnit(const std::string& name) override;
    IUnit* GetNamesakeUnit() override;
    std::uint32_t GetUnitCount() override;
    bool CreateConverter(const std::string& source, const std::string& target, IUnitConverter** converter) override;
    bool Accept(IUnitsAction* action) override;

private:
    CQuantityMgr* m_manager = nullptr;
    std::string m_name;
    std::wstring m_description;
    std::wstring m_nameW;
    // Shared only with the unit objects of clients, so a removed unit they
    // show lasts until they let go.
    UnitMap m_units;
};

} // namespace qrn
