#pragma once

#include "calibration/sensor_interfaces.h"
#include "calibration/table_style_calibration.h"

// A sensor whose travel is shown from 0 % (closed) to 100 % (open).
class CAvAnglePercentCalibrationPart : public CCalTableStyleCalibrationBase, public IAvAnglePercentCalibration {
public:
    static constexpr const char* kClassName = "CAvAnglePercentCalibration";
    static constexpr CalibrationWindow kWindow = CalibrationWindow::AnglePercent;
    using Interfaces = CalibrationInterfaces<IAvAnglePercentCalibration, ICalibration, ICalTableStyleCalibration>;

    bool IsValid() const override;
    std::string GetDescription() const override;

    std::int32_t GetClosedValue() const override;
    std::int32_t GetOpenValue() const override;
    // Two rows at the channel's 0 and 100; the pin measures ratiometric at
    // the first gain. Nothing changes without a pin or channel.
    void SetClosedOpenValues(std::int32_t closedValue, std::int32_t openValue) override;
};
using CAvAnglePercentCalibration = CCalibrationKind<CAvAnglePercentCalibrationPart>;

// A linear accelerometer: rows at the channel's -1, 0 and +1.
class CAvLinearAccCalibrationPart : public CCalTableStyleCalibrationBase, public IAvLinearAccCalibration {
public:
    static constexpr const char* kClassName = "CAvLinearAccCalibration";
    static constexpr CalibrationWindow kWindow = CalibrationWindow::LinearAcc;
    using Interfaces = CalibrationInterfaces<IAvLinearAccCalibration, ICalibration, ICalTableStyleCalibration>;

    bool IsValid() const override;
    std::string GetDescription() const override;

    std::int32_t GetZeroValue() const override;
    std::int32_t GetScaleFactor() const override;
    void GetScaleFactorUnits(std::int32_t& dataType, std::int32_t& unit, std::int16_t& exponent) const override;
    void SetZeroAndScale(std::int16_t measurementMethod, std::int32_t zeroValue, std::int32_t scaleFactor) override;
};
using CAvLinearAccCalibration = CCalibrationKind<CAvLinearAccCalibrationPart>;
