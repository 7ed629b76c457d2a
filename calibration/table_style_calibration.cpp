#include "calibration/table_style_calibration.h"

#include "device/interface_id.h"
#include "foundation/stream_io.h"

#include <algorithm>

namespace {

bool InTable(int index)
{
    return index >= 0 && index < kCalibrationTablePoints;
}

} // namespace

CCalTableStyleCalibrationBase::CCalTableStyleCalibrationBase(const CCalTableStyleCalibrationBase& other)
    : ICalibration(), CCalibrationBase(other), ICalTableStyleCalibration()
{
    other.GetTable(m_deviceValues, m_channelValues);
    m_rowCount = other.GetRowCount();
}

bool CCalTableStyleCalibrationBase::IsEqual(const ICalibration* other) const
{
    if (other == static_cast<const ICalibration*>(this))
        return true;
    const auto* table = dynamic_cast<const CCalTableStyleCalibrationBase*>(other);
    return table && CCalibrationBase::IsEqual(other) && IsEqualTable(*table);
}

bool CCalTableStyleCalibrationBase::IsEqualTable(const CCalTableStyleCalibrationBase& other) const
{
    const std::int16_t rows = GetRowCount();
    if (rows != other.GetRowCount())
        return false;
    for (int i = 0; i < rows; ++i) {
        if (GetDeviceValue(i) != other.GetDeviceValue(i) || GetChannelValue(i) != other.GetChannelValue(i))
            return false;
    }
    return true;
}

void CCalTableStyleCalibrationBase::Reset()
{
    CCalibrationBase::Reset();
    m_rowCount = 0;
    m_deviceValues.fill(0);
    m_channelValues.fill(0);
}

std::int16_t CCalTableStyleCalibrationBase::GetRowCount() const
{
    return std::min(m_rowCount, GetMaxRows());
}

void CCalTableStyleCalibrationBase::SetRowCount(std::int16_t rows)
{
    m_rowCount = std::min(rows, GetMaxRows());
}

std::int32_t CCalTableStyleCalibrationBase::GetDeviceValue(int index) const
{
    return InTable(index) ? m_deviceValues[static_cast<std::size_t>(index)] : 0;
}

std::int32_t CCalTableStyleCalibrationBase::GetChannelValue(int index) const
{
    return InTable(index) ? m_channelValues[static_cast<std::size_t>(index)] : 0;
}

void CCalTableStyleCalibrationBase::SetDeviceValue(int index, std::int32_t value)
{
    if (InTable(index))
        m_deviceValues[static_cast<std::size_t>(index)] = value;
}

void CCalTableStyleCalibrationBase::SetChannelValue(int index, std::int32_t value)
{
    if (InTable(index))
        m_channelValues[static_cast<std::size_t>(index)] = value;
}

void CCalTableStyleCalibrationBase::SetTable(const CalibrationTableValues& deviceValues,
                                             const CalibrationTableValues& channelValues)
{
    m_deviceValues = deviceValues;
    m_channelValues = channelValues;
}

void CCalTableStyleCalibrationBase::GetTable(CalibrationTableValues& deviceValues,
                                             CalibrationTableValues& channelValues) const
{
    deviceValues = m_deviceValues;
    channelValues = m_channelValues;
}

void CCalTableStyleCalibrationBase::LoadBody(std::istream& stream)
{
    LoadCommon(stream);
    for (std::int32_t& value : m_deviceValues)
        ReadStreamInt(stream, value);
    for (std::int32_t& value : m_channelValues)
        ReadStreamInt(stream, value);
    ReadStreamShort(stream, m_rowCount);
}

void CCalTableStyleCalibrationBase::SaveBody(std::ostream& stream)
{
    SaveCommon(stream);
    for (std::int32_t value : m_deviceValues)
        WriteStreamInt(stream, value);
    for (std::int32_t value : m_channelValues)
        WriteStreamInt(stream, value);
    WriteStreamShort(stream, m_rowCount);
}
