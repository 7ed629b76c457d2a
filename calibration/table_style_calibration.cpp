/*
 * Copies, compares, resets and streams the point table behind the table-style calibrations,
 * leaving the common fields to CCalibrationBase and the two columns to m_rows. LoadBody and
 * SaveBody both take the common block first and the columns second, and must stay in step.
 */
#include "calibration/table_style_calibration.h"

#include "device/interface_id.h"

CCalTableStyleCalibrationBase::CCalTableStyleCalibrationBase(const CCalTableStyleCalibrationBase& other)
    : ICalibration(), CCalibrationBase(other), ICalTableStyleCalibration(), m_rows(other.m_rows.Capped())
{
}

bool CCalTableStyleCalibrationBase::IsEqual(const ICalibration* other) const
{
    if (other == static_cast<const ICalibration*>(this))
        return true;
    // The cast gives null for a null pointer and for an object without this base, and the test
    // below then answers false.
    const auto* table = dynamic_cast<const CCalTableStyleCalibrationBase*>(other);
    return table && CCalibrationBase::IsEqual(other) && IsEqualTable(*table);
}

bool CCalTableStyleCalibrationBase::IsEqualTable(const CCalTableStyleCalibrationBase& other) const
{
    const std::int16_t rows = GetRowCount();
    if (rows != other.GetRowCount())
        return false;
    // Rows past the count are not compared, so leftover values there do not make two tables
    // differ.
    for (int i = 0; i < rows; ++i) {
        if (GetDeviceValue(i) != other.GetDeviceValue(i) || GetChannelValue(i) != other.GetChannelValue(i))
            return false;
    }
    return true;
}

void CCalTableStyleCalibrationBase::Reset()
{
    CCalibrationBase::Reset();
    m_rows.SetCount(0);
    m_rows.ClearValues();
}

void CCalTableStyleCalibrationBase::LoadBody(std::istream& stream)
{
    LoadCommon(stream);
    m_rows.Load(stream);
}

void CCalTableStyleCalibrationBase::SaveBody(std::ostream& stream)
{
    SaveCommon(stream);
    m_rows.Save(stream);
}
