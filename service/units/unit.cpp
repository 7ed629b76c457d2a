/*
 * Holds a unit's names and linear scale, and converts values between the unit and its quantity's
 * base. The array forms apply the single-value conversions in place, and the delta forms leave out
 * the offset, which cancels in a difference. Until SetScale is called the factor is 1 and the
 * offset 0, so values pass through unchanged.
 */
#include "service/units/unit.h"

#include "service/common/text_conversion.h"
#include "service/units/units_action.h"

#include <algorithm>

namespace qrn {

bool CUnit::Init(const std::wstring& description, const std::string& name, const std::wstring& symbol, bool marked)
{
    m_description = description;
    m_name = name;
    m_symbol = symbol.empty() ? FromUtf8(name) : symbol;
    m_marked = marked;
    return true;
}

void CUnit::SetQuantity(IQuantity* quantity)
{
    // Sets the back pointer only; the quantity's AddUnit and DeleteUnit change the map alongside
    // it.
    m_quantity = quantity;
}

void CUnit::SetDescription(const std::wstring& description)
{
    m_description = description;
}

void CUnit::SetSymbol(const std::wstring& symbol)
{
    m_symbol = symbol;
}

std::vector<std::string>& CUnit::GetAliases()
{
    if (!m_aliases)
        m_aliases = std::make_unique<std::vector<std::string>>();
    // Callers edit the list directly, so the manager's index learns of a new alias only at the
    // next Optimise.
    return *m_aliases;
}

bool CUnit::HasName(const std::string& name) const
{
    if (m_name == name)
        return true;
    // The list may not exist yet, so it is tested before the search.
    return m_aliases && std::find(m_aliases->begin(), m_aliases->end(), name) != m_aliases->end();
}

void CUnit::GetScale(double* factor, double* offset) const
{
    if (factor)
        *factor = m_factor;
    if (offset)
        *offset = m_offset;
}

void CUnit::SetScale(double factor, double offset)
{
    m_factor = factor;
    m_offset = offset;
}

std::wstring CUnit::GetDescription() const
{
    return m_description;
}

std::wstring CUnit::GetSymbol() const
{
    return m_symbol;
}

std::string CUnit::GetName() const
{
    return m_name;
}

IQuantity* CUnit::GetQuantity() const
{
    return m_quantity;
}

double CUnit::GetFactor() const
{
    return m_factor;
}

double CUnit::GetOffset() const
{
    return m_offset;
}

void CUnit::ToBaseArray(double* values, std::uint32_t count) const
{
    for (std::uint32_t i = 0; i < count; ++i)
        values[i] = ToBase(values[i]);
}

double CUnit::ToBase(double value) const
{
    // Undoes FromBase in reverse order: with factor 1.8 and offset 32, 212 gives (212 - 32) / 1.8
    // = 100.
    return (value - m_offset) / m_factor;
}

double CUnit::ToBaseDelta(double difference) const
{
    return difference / m_factor;
}

void CUnit::FromBaseArray(double* values, std::uint32_t count) const
{
    for (std::uint32_t i = 0; i < count; ++i)
        values[i] = FromBase(values[i]);
}

double CUnit::FromBase(double value) const
{
    return value * m_factor + m_offset;
}

double CUnit::FromBaseDelta(double difference) const
{
    // With factor 1.8, a base difference of 10 is 18 in the unit, whatever the offset.
    return difference * m_factor;
}

bool CUnit::Accept(IUnitsAction* action)
{
    // A null action answers false, which a quantity's walk takes as a stop.
    return action && action->VisitUnit(this);
}

bool CUnit::IsMarked() const
{
    return m_marked;
}

} // namespace qrn
