/*
 * Keeps a quantity's units in a map ordered by name and serves lookup, creation, removal,
 * conversion and visits from it. Creation, removal and conversion find units through
 * FindUnitObject, so an alias counts there as well as a name. AddUnit and DeleteUnit keep the map
 * and each unit's back pointer in step, and DeleteUnit also has the manager, if one is set, forget
 * the unit. SetManager must come before a dimension text that names other quantities is parsed,
 * because those names are resolved through the manager.
 */
#include "service/units/quantity.h"

#include "service/common/text_conversion.h"
#include "service/context/app_context.h"
#include "service/units/quantity_mgr.h"
#include "service/units/unit_converter.h"
#include "service/units/units_action.h"

#include <vector>

namespace qrn {

CQuantity::~CQuantity()
{
    // A unit a client still holds outlives its quantity without pointing back.
    for (const auto& [name, unit] : m_units)
        unit->SetQuantity(nullptr);
}

void CQuantity::Init(const std::string& name, const std::wstring& description)
{
    m_name = name;
    m_nameW = FromUtf8(name);
    m_description = description;
}

bool CQuantity::SetDimensions(const std::string& text)
{
    const bool parsed = ParseDimensions(text);
    // The parser stores the text as given even when it fails, so an empty name is filled in that
    // case too.
    if (m_name.empty())
        m_name = CSIQuantity::GetDimensionText();
    return parsed;
}

void CQuantity::SetManager(CQuantityMgr* manager)
{
    m_manager = manager;
}

bool CQuantity::AddUnit(const std::shared_ptr<CUnit>& unit)
{
    // The name is checked against the names and aliases already here. The new unit's own aliases
    // are not compared, so two units may share one, and a lookup then gives the first in name
    // order.
    if (!unit || FindUnitObject(unit->GetName()))
        return false;
    m_units.emplace(unit->GetName(), unit);
    unit->SetQuantity(this);
    return true;
}

bool CQuantity::DeleteUnit(CUnit* unit)
{
    // A null unit is looked up under the empty name and then refused by the pointer comparison,
    // since the map holds no null units.
    const auto found = m_units.find(unit ? unit->GetName() : std::string());
    if (found == m_units.end() || found->second.get() != unit)
        return false;
    // This share keeps the unit alive past the erase. Without it the calls below could reach a
    // destroyed unit.
    const std::shared_ptr<CUnit> removed = found->second;
    m_units.erase(found);
    removed->SetQuantity(nullptr);
    if (m_manager)
        m_manager->DropFromIndex(removed.get());
    return true;
}

CUnit* CQuantity::FindUnitObject(const std::string& name) const
{
    // A unit's own name wins over another's alias: if "a" has the alias "b" and a unit "b" exists,
    // "b" gives the latter. Only a miss costs the walk over all units.
    if (const auto found = m_units.find(name); found != m_units.end())
        return found->second.get();
    for (const auto& [key, unit] : m_units) {
        if (unit->HasName(name))
            return unit.get();
    }
    return nullptr;
}

void CQuantity::CopyUnits(UnitMap& destination) const
{
    destination = m_units;
}

CUnit* CQuantity::MakePlaceholder(const std::string& name)
{
    if (!m_name.empty())
        return nullptr;
    const std::wstring wideName = FromUtf8(name);
    // The placeholder joins the map like any other unit, so the next lookup of the same name finds
    // it and reports nothing. For "abc" the symbol is "?abc?". A name already taken gives null.
    IUnit* made = CreateUnit(wideName, name, L"?" + wideName + L"?", true);
    const std::wstring message = L"Failed to find the unit '" + wideName + L"' in '" + m_description +
                                 L"'. Please ensure the software version is up to date.";
    // The service installs no sink of its own; a holder of the context may.
    if (IMessageSink* sink = GetAppContext()->GetMessageSink())
        sink->ReportMessage(1, message);
    return static_cast<CUnit*>(made);
}

CSIQuantity* CQuantity::FindQuantity(const std::string& name)
{
    // Called by the dimension parser for a symbol that is no base unit. Without a manager such a
    // token fails.
    return m_manager ? m_manager->FindQuantityObject(name) : nullptr;
}

std::string CQuantity::GetName()
{
    return m_name;
}

std::string CQuantity::GetDimensionText()
{
    // The qualified call reaches the base class's text; an unqualified one would call this
    // override again without end.
    return CSIQuantity::GetDimensionText();
}

std::wstring CQuantity::GetDescription()
{
    return m_description;
}

std::wstring CQuantity::GetNameW()
{
    return m_nameW;
}

IUnit* CQuantity::CreateUnit(const std::wstring& description, const std::string& name, const std::wstring& symbol,
                             bool marked)
{
    auto unit = std::make_shared<CUnit>();
    unit->Init(description, name, symbol, marked);
    // On success the map keeps the unit alive and the caller only borrows it. On refusal the unit
    // is destroyed on return.
    return AddUnit(unit) ? unit.get() : nullptr;
}

void CQuantity::RemoveUnit(IUnit* unit)
{
    if (!unit)
        return;
    // Only the unit given: a namesake of it here (a unit of another quantity
    // passed by mistake) stays.
    CUnit* found = FindUnitObject(unit->GetName());
    if (found && static_cast<IUnit*>(found) == unit)
        DeleteUnit(found);
}

IUnit* CQuantity::FindUnitOrPlaceholder(const std::string& name)
{
    if (CUnit* found = FindUnitObject(name))
        return found;
    return MakePlaceholder(name);
}

IUnit* CQuantity::FindUnit(const std::string& name)
{
    return FindUnitObject(name);
}

IUnit* CQuantity::GetNamesakeUnit()
{
    return FindUnitObject(m_name);
}

std::uint32_t CQuantity::GetUnitCount()
{
    return static_cast<std::uint32_t>(m_units.size());
}

bool CQuantity::CreateConverter(const std::string& source, const std::string& target, IUnitConverter** converter)
{
    const CUnit* from = FindUnitObject(source);
    const CUnit* to = FindUnitObject(target);
    // Objects are compared, not names, so a unit's name paired with its own alias is refused as
    // well.
    if (!converter || !from || !to || from == to)
        return false;
    *converter = new CUnitConverter(from, to);
    return true;
}

bool CQuantity::Accept(IUnitsAction* action)
{
    if (!action)
        return false;
    // Over a copy: an action may add or remove units as it goes.
    std::vector<std::shared_ptr<CUnit>> units;
    // The copied shares keep a unit valid even if the action removes it midway; it is still
    // visited, while one added meanwhile is not.
    units.reserve(m_units.size());
    for (const auto& [name, unit] : m_units)
        units.push_back(unit);

    bool accepted = action->BeginQuantity(this);
    if (accepted) {
        for (const auto& unit : units) {
            if (!unit->Accept(action)) {
                accepted = false;
                break;
            }
        }
    }
    // EndQuantity stands on the left so that it runs even after a refusal; the other way round,
    // the short circuit would skip it.
    return action->EndQuantity(this) && accepted;
}

} // namespace qrn
