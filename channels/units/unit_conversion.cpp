#include "channels/units/unit_conversion.h"

#include <cmath>

namespace {

// Which parts of a record take part: a zero divisor is never divided by, an
// infinite multiplier or offset is left out.
bool MultiplierTakesPart(float multiplier)
{
    return multiplier != 1.0f && !std::isinf(multiplier);
}

bool DivisorTakesPart(float divisor)
{
    return divisor != 1.0f && divisor != 0.0f;
}

bool ExponentTakesPart(float exponent)
{
    return exponent != 0.0f;
}

bool OffsetTakesPart(float offset)
{
    return offset != 0.0f && !std::isinf(offset);
}

float PowerOfTen(float exponent)
{
    return std::pow(10.0f, exponent);
}

} // namespace

void UNITS_CONVERSION::Compose(const UNITS_CONVERSION& second)
{
    Composed = true;
    Multiplier = Multiplier * second.Multiplier;
    Divisor = Divisor * second.Divisor;
    Exponent = Exponent + second.Exponent;

    float a = Offset;
    if (MultiplierTakesPart(second.Multiplier))
        a = a * second.Multiplier;
    if (DivisorTakesPart(second.Divisor))
        a = a / second.Divisor;
    if (Exponent != 0.0f)
        a = a * PowerOfTen(Exponent);
    float b = second.Offset;
    if (second.Exponent != 0.0f)
        b = b * PowerOfTen(second.Exponent);
    Offset = a + b;
}

bool UNITS_CONVERSION::GetFactor(float& factor) const
{
    factor = 1.0f;
    if (MultiplierTakesPart(Multiplier))
        factor = factor * Multiplier;
    if (DivisorTakesPart(Divisor))
        factor = factor / Divisor;
    if (ExponentTakesPart(Exponent))
        factor = factor * PowerOfTen(Exponent);
    return factor != 1.0f;
}

bool UNITS_CONVERSION::GetOffset(float& offset) const
{
    if (!OffsetTakesPart(Offset)) {
        offset = 0.0f;
        return false;
    }
    offset = Offset;
    if (!Composed && Exponent != 0.0f)
        offset = offset * PowerOfTen(Exponent);
    return true;
}

void MakeUnitsConversion(const DisplayUnits& x, const DisplayUnits& y, bool scaleOffset,
                         UNITS_CONVERSION& conversion)
{
    conversion.Multiplier = float(x.GetMultiplier()) / float(y.GetMultiplier());
    conversion.Divisor = float(x.GetDivisor()) / float(y.GetDivisor());
    conversion.Exponent = float(x.GetUnitsExponent()) - float(y.GetUnitsExponent());
    const float d = float(x.GetOffset()) - float(y.GetOffset());
    conversion.Offset = scaleOffset ? d * conversion.Multiplier / conversion.Divisor : d;
}

bool DisplayUnits::IsConvertible(const DisplayUnits& from, const DisplayUnits& to)
{
    return from.GetDataType() == to.GetDataType();
}

bool DisplayUnits::GetConversion(const DisplayUnits& from, const DisplayUnits& to,
                                 UNITS_CONVERSION& conversion)
{
    if (!IsConvertible(from, to))
        return false;
    // Through the base unit: from -> base, then base -> to.
    UNITS_CONVERSION toBase;
    UNITS_CONVERSION fromBase;
    const DisplayUnits base = GetBaseUnits(from.GetDataType());
    if (!IsBaseUnits(from))
        MakeUnitsConversion(base, from, true, toBase);
    if (!IsBaseUnits(to))
        MakeUnitsConversion(to, base, false, fromBase);
    toBase.Compose(fromBase);
    conversion = toBase;
    return true;
}
