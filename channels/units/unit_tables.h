#pragma once

#include "channels/units/units_info.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The one process-wide, read-only table of the units of all data types: one
// list per data type number, each in table order. Built completely on first
// use and kept until program exit.
class CUnitInfoMgr {
public:
    static const CUnitInfoMgr& Instance();

    // The rows of a data type in table order; raises "Bad data type".
    const std::vector<UNITS_INFO>& GetUnits(std::int32_t dataType) const;

private:
    CUnitInfoMgr() = default;
    static std::unique_ptr<CUnitInfoMgr> Build();

    std::vector<std::vector<UNITS_INFO>> m_lists;
};

// Predicate of the abbreviation search: the row's abbreviation equals the
// text exactly, byte for byte.
class CUnitsLocatorByAbbrev {
public:
    explicit CUnitsLocatorByAbbrev(std::string abbreviation)
        : m_abbreviation(std::move(abbreviation)) {}
    virtual ~CUnitsLocatorByAbbrev() = default;

    virtual bool operator()(const UNITS_INFO& units) const
    {
        return units.Abbreviation == m_abbreviation;
    }

private:
    std::string m_abbreviation;
};

struct UnitsAbbreviationMatch {
    std::int32_t DataType = -1;  // -1 when nothing matched
    UNITS_INFO Units;            // the default record when nothing matched
};

// The first row, data types in number order and rows in table order, whose
// abbreviation equals the text exactly. Raises nothing.
UnitsAbbreviationMatch SearchUnitsByAbbreviation(const std::string& abbreviation);
