#pragma once

#include "calibration/bounded_columns.h"
#include "calibration/calibration_base.h"
#include "device/calibration_interfaces.h"

// The point table of every table-style calibration. The row count is kept as
// set or loaded (a stored 25 or -1 saves back unchanged) and bounded where it
// is used.
class CCalTableStyleCalibrationBase : public virtual CCalibrationBase, public virtual ICalTableStyleCalibration {
public:
    bool IsEqual(const ICalibration* other) const override;
    void Reset() override;

    std::int16_t GetMaxRows() const override { return kCalibrationTablePoints; }
    std::int16_t GetRowCount() const override { return m_rows.Count(); }
    void SetRowCount(std::int16_t rows) override { m_rows.SetCount(rows); }
    std::int32_t GetDeviceValue(int index) const override { return m_rows.FirstAt(index); }
    std::int32_t GetChannelValue(int index) const override { return m_rows.SecondAt(index); }
    void SetDeviceValue(int index, std::int32_t value) override { m_rows.SetFirstAt(index, value); }
    void SetChannelValue(int index, std::int32_t value) override { m_rows.SetSecondAt(index, value); }
    void SetTable(const CalibrationTableValues& deviceValues, const CalibrationTableValues& channelValues) override
    {
        m_rows.Set(deviceValues, channelValues);
    }
    void GetTable(CalibrationTableValues& deviceValues, CalibrationTableValues& channelValues) const override
    {
        m_rows.Get(deviceValues, channelValues);
    }
    std::int32_t* GetDeviceValues() override { return m_rows.FirstData(); }
    std::int32_t* GetChannelValues() override { return m_rows.SecondData(); }

protected:
    CCalTableStyleCalibrationBase() = default;
    // The row count capped, so a stored 25 becomes 21.
    CCalTableStyleCalibrationBase(const CCalTableStyleCalibrationBase& other);
    ~CCalTableStyleCalibrationBase() override = default;

    // The common block, both columns and the stored row count.
    void LoadBody(std::istream& stream);
    void SaveBody(std::ostream& stream);
    // Row count and the rows in use.
    bool IsEqualTable(const CCalTableStyleCalibrationBase& other) const;
    // The device value of row index, or 0 while the table has fewer rows.
    std::int32_t DeviceValueOfRow(int index) const { return GetRowCount() > index ? GetDeviceValue(index) : 0; }

private:
    // Device values, then channel values.
    CBoundedColumns<std::int32_t, std::int32_t, kCalibrationTablePoints> m_rows;
};

// A table the user edits point by point.
class CBasicCalTableStyleCalibrationPart : public CCalTableStyleCalibrationBase {
public:
    std::string GetDescription() const override { return "Calibrated"; }
};
using CBasicCalTableStyleCalibration =
    CCalibrationKind<CBasicCalTableStyleCalibrationPart, "CBasicCalTableStyleCalibration", CalibrationWindow::Default>;
