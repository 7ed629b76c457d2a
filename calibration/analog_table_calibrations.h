#pragma once

#include "calibration/sensor_interfaces.h"
#include "calibration/table_style_calibration.h"

// A sensor whose travel is shown from 0 % (closed) to 100 % (open).
class CAvAnglePercentCalibrationPart : public CCalTableStyleCalibrationBase, public IAvAnglePercentCalibration {
public:
    bool IsValid() const override;
    std::string GetDescription() const override;

    std::int32_t GetClosedValue() const override { return DeviceValueOfRow(0); }
    std::int32_t GetOpenValue() const override { return DeviceValueOfRow(1); }
    // Two rows at the channel's 0 and 100; the pin measures ratiometric at
    // the first gain. Nothing changes without a pin or channel.
    void SetClosedOpenValues(std::int32_t closedValue, std::int32_t openValue) override;
};

// A linear accelerometer: rows at the channel's -1, 0 and +1.
class CAvLinearAccCalibrationPart : public CCalTableStyleCalibrationBase, public IAvLinearAccCalibration {
public:
    bool IsValid() const override;
    std::string GetDescription() const override;

    std::int32_t GetZeroValue() const override { return DeviceValueOfRow(1); }
    std::int32_t GetScaleFactor() const override;
    void GetScaleFactorUnits(std::int32_t& dataType, std::int32_t& unit, std::int16_t& exponent) const override;
    void SetZeroAndScale(std::int16_t measurementMethod, std::int32_t zeroValue, std::int32_t scaleFactor) override;
};

// The kinds.
using CAvAnglePercentCalibration =
    CCalibrationKind<CAvAnglePercentCalibrationPart, "CAvAnglePercentCalibration", CalibrationWindow::AnglePercent>;
using CAvLinearAccCalibration =
    CCalibrationKind<CAvLinearAccCalibrationPart, "CAvLinearAccCalibration", CalibrationWindow::LinearAcc>;
