// The data types: names, code letters and the range check, reached through
// DisplayUnits' static helpers.
#include "channels/units/data_types.h"

#include "channels/units/display_units.h"
#include "platform/exception.h"

#include <array>

namespace {

struct DataTypeText {
    const char* Name;
    char Code;
};

constexpr std::array<DataTypeText, kDataTypeCount> kDataTypes = {{
    {"Temperature", 'T'},
    {"Pressure & Stress", 'P'},
    {"Time", 'Z'},
    {"Length & Distance", 'D'},
    {"Speed", 'S'},
    {"Acceleration", 'G'},
    {"Weight & Force", 'W'},
    {"Angle Percentage", 'C'},
    {"Angle", 'O'},
    {"Rotational Speed", 'U'},
    {"Rotational Acceleration", 'A'},
    {"Torque", 'Y'},
    {"Power", 'E'},
    {"Volume", 'Q'},
    {"Volume Flow", 'F'},
    {"Mass Flow", 'M'},
    {"Voltage", 'V'},
    {"Current", 'I'},
    {"Resistance", 'R'},
    {"Off/On", 'B'},
    {"Air Fuel Ratio", 'L'},
    {"Ratio", 'X'},
    {"Unitless", 'N'},
    {"Enum", 'J'},
    {"Mass Consumption", 'H'},
}};

} // namespace

std::int32_t DisplayUnits::CheckDataType(std::int32_t dataType)
{
    if (dataType < 0 || dataType >= kDataTypeCount)
        throw Exception("Bad data type");
    return dataType;
}

std::string DisplayUnits::GetDataTypeName(std::int32_t dataType)
{
    return kDataTypes[static_cast<std::size_t>(CheckDataType(dataType))].Name;
}

char DisplayUnits::GetDataTypeCode(std::int32_t dataType)
{
    return kDataTypes[static_cast<std::size_t>(CheckDataType(dataType))].Code;
}

void GetAllDataTypes(std::set<std::int32_t>& dataTypes)
{
    for (std::int32_t t = 0; t < kDataTypeCount; ++t)
        dataTypes.insert(t);
}
