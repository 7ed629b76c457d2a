#pragma once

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
    std::int16_t GetRowCount() const override;
    void SetRowCount(std::int16_t rows) override;
    std::int32_t GetDeviceValue(int index) const override;
    std::int32_t GetChannelValue(int index) const override;
    void SetDeviceValue(int index, std::int32_t value) override;
    void SetChannelValue(int index, std::int32_t value) override;
    void SetTable(const CalibrationTableValues& deviceValues, const CalibrationTableValues& channelValues) override;
    void GetTable(CalibrationTableValues& deviceValues, CalibrationTableValues& channelValues) const override;
    std::int32_t* GetDeviceValues() override { return m_deviceValues.data(); }
    std::int32_t* GetChannelValues() override { return m_channelValues.data(); }

protected:
    CCalTableStyleCalibrationBase() = default;
    // The row count through GetRowCount, so a stored 25 becomes 21.
    CCalTableStyleCalibrationBase(const CCalTableStyleCalibrationBase& other);
    ~CCalTableStyleCalibrationBase() override = default;

    // The common block, both columns and the stored row count.
    void LoadBody(std::istream& stream);
    void SaveBody(std::ostream& stream);
    // Row count and the rows in use.
    bool IsEqualTable(const CCalTableStyleCalibrationBase& other) const;

private:
    CalibrationTableValues m_deviceValues {};
    CalibrationTableValues m_channelValues {};
    std::int16_t m_rowCount = 0;
};

// A table the user edits point by point.
class CBasicCalTableStyleCalibrationPart : public CCalTableStyleCalibrationBase {
public:
    static constexpr const char* kClassName = "CBasicCalTableStyleCalibration";
    static constexpr CalibrationWindow kWindow = CalibrationWindow::Default;
    using Interfaces = CalibrationInterfaces<ICalibration, ICalTableStyleCalibration>;

    std::string GetDescription() const override { return "Calibrated"; }
};
using CBasicCalTableStyleCalibration = CCalibrationKind<CBasicCalTableStyleCalibrationPart>;
