/*
 * Folds the scales of two units into one factor and offset at construction; both conversion
 * methods then apply that pair without asking the units again.
 */
#include "service/units/unit_converter.h"

#include "service/units/unit.h"

namespace qrn {

CUnitConverter::CUnitConverter(const IUnit* source, const IUnit* target)
{
    if (!source || !target || source == target)
        return;
    double sourceFactor = 1.0;
    double sourceOffset = 0.0;
    double targetFactor = 1.0;
    double targetOffset = 0.0;
    source->GetScale(&sourceFactor, &sourceOffset);
    target->GetScale(&targetFactor, &targetOffset);
    m_identity = false;
    // A scale means unit = base * factor + offset, so the source is inverted here: scales (1, 0)
    // and (1.8, 32) give 1.8 and 32, and 100 becomes 212.
    m_factor = targetFactor / sourceFactor;
    m_offset = targetOffset - sourceOffset * m_factor;
}

void CUnitConverter::Release()
{
    delete this;
}

void CUnitConverter::ConvertArray(double* values, std::uint32_t count) const
{
    if (m_identity)
        return;
    for (std::uint32_t i = 0; i < count; ++i)
        values[i] = values[i] * m_factor + m_offset;
}

double CUnitConverter::Convert(double value) const
{
    return m_identity ? value : value * m_factor + m_offset;
}

} // namespace qrn
