// The unit tables of the 25 data types, and the table lookups of DisplayUnits.
#include "channels/units/unit_tables.h"

#include "channels/units/data_types.h"
#include "channels/units/display_units.h"
#include "platform/exception.h"

#include <array>
#include <span>

namespace {

struct Row {
    std::int16_t Id;
    const char* Name;
    const char* Abbreviation;
    std::int16_t Multiplier;
    std::int16_t Divisor;
    std::int16_t Offset;
    std::int16_t Exponent;
};

constexpr Row kTemperature[] = {
    {0, "celsius", "C", 1, 1, 0, 0},
    {1, "fahrenheit", "F", 9, 5, 32, 0},
    {2, "kelvin", "K", 1, 1, 273, 0},
};

// Ids do not follow table order here.
constexpr Row kPressure[] = {
    {0, "pascal", "Pa", 1, 1, 0, 3},
    {1, "kilopascal", "kPa", 1, 1, 0, 0},
    {10, "kilopascal abs", "kPa a", 1, 1, 0, 0},
    {8, "kilopascal gauge", "kPa g", 1, 1, 0, 0},
    {2, "megapascal", "MPa", 1, 1, 0, -3},
    {3, "millibar", "mbar", 1, 1, 0, 1},
    {4, "bar", "bar", 1, 1, 0, -2},
    {5, "PSI", "psi", 145, 100, 0, -1},
    {11, "PSI absolute", "psi a", 145, 100, 0, -1},
    {9, "PSI gauge", "psi g", 145, 100, 0, -1},
    {6, "mm mercury", "mmHg", 7501, 10000, 0, 1},
    {7, "inches mercury", "inHg", 2953, 1000, 0, -1},
};

constexpr Row kTime[] = {
    {0, "microsecond", "us", 1, 1, 0, 6},
    {1, "millisecond", "ms", 1, 1, 0, 3},
    {2, "second", "s", 1, 1, 0, 0},
    {3, "minute", "min", 1, 60, 0, 0},
};

constexpr Row kLength[] = {
    {0, "millimetre", "mm", 1, 1, 0, 3},
    {1, "centimetre", "cm", 1, 1, 0, 2},
    {2, "metre", "m", 1, 1, 0, 0},
    {3, "kilometre", "km", 1, 1, 0, -3},
    {4, "thousandth inch", "mil", 3937, 1000, 0, 4},
    {5, "inch", "in", 3937, 1000, 0, 1},
    {6, "foot", "ft", 3281, 1000, 0, 0},
    {7, "yard", "y", 1094, 1000, 0, 0},
    {8, "mile", "mile", 151, 243, 0, -3},
    {9, "nautical mile", "NM", 54, 100, 0, -3},
};

constexpr Row kSpeed[] = {
    {0, "millimetre/sec", "mm/s", 2778, 1000, 0, 2},
    {1, "metre/sec", "m/s", 2778, 1000, 0, -1},
    {2, "kilometre/hour", "km/h", 1, 1, 0, 0},
    {3, "foot/sec", "ft/s", 9113, 10000, 0, 0},
    {4, "foot/min", "ft/min", 5468, 10000, 0, 2},
    {5, "mile/hour", "mile/h", 6214, 10000, 0, 0},
    {6, "knots", "knots", 5400, 10000, 0, 0},
};

constexpr Row kAcceleration[] = {
    {0, "G force", "G", 1, 1, 0, 0},
    {1, "metre/sec sq'd", "m/s/s", 9807, 10000, 0, 1},
    {2, "foot/sec sq'd", "ft/s/s", 3217, 1000, 0, 1},
};

constexpr Row kWeight[] = {
    {0, "newton", "N", 9807, 10000, 0, 1},
    {1, "gram", "g", 1, 1, 0, 3},
    {2, "kilogram", "kg", 1, 1, 0, 0},
    {3, "metric ton", "t", 1, 1, 0, -3},
    {4, "ounce", "oz", 3527, 1000, 0, 1},
    {5, "pound", "lb", 2205, 1000, 0, 0},
};

constexpr Row kAnglePercentage[] = {
    {0, "angle percent", "angle%", 1, 1, 0, 0},
};

constexpr Row kAngle[] = {
    {0, "degree", "deg", 1, 1, 0, 0},
    {1, "degrees BTDC", "dBTDC", 1, 1, 0, 0},
    {2, "degrees ATDC", "dATDC", 1, 1, 0, 0},
    {3, "radian", "rad", 1745, 1000, 0, -2},
    {4, "revolution", "rev", 2778, 1000, 0, -3},
};

constexpr Row kRotationalSpeed[] = {
    {0, "hertz", "Hz", 1, 1, 0, 0},
    {1, "rev/sec", "rps", 1, 1, 0, 0},
    {2, "rev/min", "rpm", 6, 10, 0, 2},
    {3, "rev/min x 100", "rpm100", 6, 10, 0, 0},
    {4, "rev/min x 1000", "rpm1000", 6, 10, 0, -1},
    {5, "deg/sec", "deg/s", 36, 10, 0, 2},
    {6, "rad/sec", "rad/s", 6283, 10000, 0, 1},
};

constexpr Row kRotationalAcceleration[] = {
    {0, "degree/sec sq'd", "deg/s/s", 1, 1, 0, 0},
    {1, "radian/sec sq'd", "rad/s/s", 1745, 1000, 0, -2},
    {2, "rev/sec sq'd", "rev/s/s", 2778, 1000, 0, -3},
};

constexpr Row kTorque[] = {
    {0, "newton centimetre", "Ncm", 1, 1, 0, 2},
    {1, "newton metre", "Nm", 1, 1, 0, 0},
    {2, "kilogram metre", "kgm", 1020, 1000, 0, -1},
    {3, "inch pound", "inlb", 8851, 10000, 0, 1},
    {4, "foot pound", "ftlb", 7376, 10000, 0, 0},
};

constexpr Row kPower[] = {
    {0, "watt", "W", 1, 1, 0, 0},
    {1, "kilowatt", "kW", 1, 1, 0, -3},
    {2, "horsepower", "hp", 1341, 1000, 0, -3},
};

constexpr Row kVolume[] = {
    {0, "cubic centimetre", "cc", 1, 1, 0, 3},
    {1, "millilitre", "ml", 1, 1, 0, 3},
    {2, "litre", "l", 1, 1, 0, 0},
    {3, "cubic inch", "cin", 6102, 10000, 0, 2},
    {4, "cubic foot", "cft", 3531, 1000, 0, -2},
    {5, "US gallon", "USgal", 2642, 1000, 0, -1},
    {6, "UK gallon", "UKgal", 2200, 1000, 0, -1},
    {7, "US fluid ounce", "USfloz", 3381, 1000, 0, 1},
    {8, "UK fluid ounce", "UKfloz", 3520, 1000, 0, 1},
};

// The trailing blank of "cc/min " belongs to the name.
constexpr Row kVolumeFlow[] = {
    {0, "cc/sec", "cc/s", 1, 1, 0, 0},
    {1, "cc/min ", "cc/min", 6, 10, 0, 2},
    {2, "millilitre/sec", "ml/s", 1, 1, 0, 0},
    {3, "millilitre/min", "ml/min", 6, 10, 0, 2},
    {4, "litre/sec", "l/s", 1, 1, 0, -3},
    {5, "litre/min", "l/min", 6, 10, 0, -1},
    {6, "litre/hour", "l/h", 36, 10, 0, 0},
    {7, "cubic inch/sec", "cin/s", 6102, 10000, 0, -1},
    {8, "cubic inch/min", "cin/min", 3661, 1000, 0, 0},
    {9, "cubic foot/min", "cft/min", 2119, 1000, 0, -3},
    {10, "cubic foot/hour", "cft/h", 1271, 1000, 0, -1},
    {11, "US gallon/min", "USg/min", 1585, 1000, 0, -2},
    {12, "US gallon/hour", "USgal/h", 9510, 10000, 0, 0},
    {13, "UK gallon/min", "UKg/min", 1320, 1000, 0, -2},
    {14, "UK gallon/hour", "UKgal/h", 7919, 10000, 0, 0},
};

constexpr Row kMassFlow[] = {
    {0, "gram/sec", "g/s", 1, 1, 0, 0},
    {1, "gram/min", "g/min", 6, 10, 0, 2},
    {2, "kilogram/sec", "kg/s", 1, 1, 0, -3},
    {3, "kilogram/min", "kg/min", 6, 10, 0, -1},
    {4, "kilogram/hour", "kg/h", 36, 10, 0, 0},
    {5, "pound/sec", "lb/s", 2205, 1000, 0, -3},
    {6, "pound/min", "lb/min", 1323, 1000, 0, -1},
    {7, "pound/hour", "lb/h", 7937, 10000, 0, 1},
};

constexpr Row kVoltage[] = {
    {0, "millivolt", "mV", 1, 1, 0, 3},
    {1, "volt", "V", 1, 1, 0, 0},
};

constexpr Row kCurrent[] = {
    {0, "milliamp", "mA", 1, 1, 0, 3},
    {1, "amp", "A", 1, 1, 0, 0},
};

constexpr Row kResistance[] = {
    {0, "ohm", "ohm", 1, 1, 0, 0},
    {1, "kiloohm", "kohm", 1, 1, 0, -3},
};

constexpr Row kOffOn[] = {
    {0, "Off/On", "", 1, 1, 0, 0},
    {1, "Inactive/Active", "", 1, 1, 0, 0},
    {2, "No/Yes", "", 1, 1, 0, 0},
    {3, "OK/Error", "", 1, 1, 0, 0},
    {4, "Good/Bad", "", 1, 1, 0, 0},
    {5, "Cold/Hot", "", 1, 1, 0, 0},
    {6, "Rich/Lean", "", 1, 1, 0, 0},
};

constexpr Row kAirFuelRatio[] = {
    {0, "Lambda", "LA", 1, 1, 0, 0},
    {1, "Petrol AFR", "P A/F", 147, 100, 0, 1},
    {2, "Gasoline AFR", "G A/F", 147, 100, 0, 1},
    {3, "Alcohol AFR", "A A/F", 64, 100, 0, 1},
    {4, "Diesel AFR", "D A/F", 145, 100, 0, 1},
    {5, "LPG AFR", "LPG A/F", 155, 100, 0, 1},
};

constexpr Row kRatio[] = {
    {0, "percent", "%", 1, 1, 0, 2},
    {1, "ratio", "ratio", 1, 1, 0, 0},
};

constexpr Row kUnitless[] = {
    {0, "none", "", 1, 1, 0, 0},
};

constexpr Row kEnum[] = {
    {0, "", "", 1, 1, 0, 0},
};

constexpr Row kMassConsumption[] = {
    {0, "gram/cylinder", "g/cyl", 1, 1, 0, 0},
};

// Indexed by data type number.
const std::array<std::span<const Row>, kDataTypeCount> kTables = {
    kTemperature, kPressure, kTime, kLength, kSpeed,
    kAcceleration, kWeight, kAnglePercentage, kAngle, kRotationalSpeed,
    kRotationalAcceleration, kTorque, kPower, kVolume, kVolumeFlow,
    kMassFlow, kVoltage, kCurrent, kResistance, kOffOn,
    kAirFuelRatio, kRatio, kUnitless, kEnum, kMassConsumption,
};

} // namespace

std::unique_ptr<CUnitInfoMgr> CUnitInfoMgr::Build()
{
    std::unique_ptr<CUnitInfoMgr> table(new CUnitInfoMgr);
    table->m_lists.reserve(kTables.size());
    for (const auto& rows : kTables) {
        std::vector<UNITS_INFO> list;
        list.reserve(rows.size());
        for (const Row& row : rows) {
            UNITS_INFO units;
            units.Id = row.Id;
            units.Name = row.Name;
            units.Abbreviation = row.Abbreviation;
            units.Multiplier = row.Multiplier;
            units.Divisor = row.Divisor;
            units.Offset = row.Offset;
            units.Exponent = row.Exponent;
            list.push_back(std::move(units));
        }
        table->m_lists.push_back(std::move(list));
    }
    return table;
}

const CUnitInfoMgr& CUnitInfoMgr::Instance()
{
    // Built on first use; the owner deletes it at program exit.
    static const std::unique_ptr<CUnitInfoMgr> instance = Build();
    return *instance;
}

const std::vector<UNITS_INFO>& CUnitInfoMgr::GetUnits(std::int32_t dataType) const
{
    return m_lists[static_cast<std::size_t>(DisplayUnits::CheckDataType(dataType))];
}

UnitsAbbreviationMatch SearchUnitsByAbbreviation(const std::string& abbreviation)
{
    const CUnitsLocatorByAbbrev matches(abbreviation);
    const CUnitInfoMgr& table = CUnitInfoMgr::Instance();
    UnitsAbbreviationMatch result;
    for (std::int32_t t = 0; t < kDataTypeCount; ++t) {
        for (const UNITS_INFO& units : table.GetUnits(t)) {
            if (matches(units)) {
                result.DataType = t;
                result.Units = units;
                return result;
            }
        }
    }
    return result;
}

std::int32_t DisplayUnits::GetUnitsCount(std::int32_t dataType)
{
    return static_cast<std::int32_t>(CUnitInfoMgr::Instance().GetUnits(dataType).size());
}

UNITS_INFO DisplayUnits::FindUnitsInfo(std::int32_t dataType, std::int16_t unitId)
{
    for (const UNITS_INFO& units : CUnitInfoMgr::Instance().GetUnits(dataType)) {
        if (units.Id == unitId)
            return units;
    }
    throw Exception("Unit type not found.");
}

void DisplayUnits::GetUnitsInfoList(std::int32_t dataType, std::list<std::int16_t>& unitIds)
{
    const std::vector<UNITS_INFO>& rows = CUnitInfoMgr::Instance().GetUnits(dataType);
    unitIds.clear();
    for (const UNITS_INFO& units : rows)
        unitIds.push_back(units.Id);
}

void DisplayUnits::GetUnitsInfoList(std::int32_t dataType, std::list<UNITS_INFO>& units)
{
    const std::vector<UNITS_INFO>& rows = CUnitInfoMgr::Instance().GetUnits(dataType);
    units.assign(rows.begin(), rows.end());
}
