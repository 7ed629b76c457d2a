#pragma once

#include "calibration/sensor_interfaces.h"
#include "calibration/table_style_calibration.h"

// A sensor whose travel is shown from 0 % (closed) to 100 % (open).
class CAvAnglePercentCalibration : public CCalTableStyleCalibrationBase, public IAvAnglePercentCalibration {
public:
    CAvAnglePercentCalibration() = default;
    explicit CAvAnglePercentCalibration(IInputPin* pin);
    CAvAnglePercentCalibration(const CAvAnglePercentCalibration& other);

    void Load(std::istream& stream, int version) override;
    void Save(std::ostream& stream, int version) override;
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return "CAvAnglePercentCalibration"; }
    ICalibration* Clone(IInputPin* pin) const override;
    void* QueryInterface(const Guid& iid) override;
    bool IsEqual(const ICalibration* other) const override;
    bool IsValid() const override;
    std::string GetDescription() const override;
    bool Edit(QWidget* owner) override;

    std::int32_t GetClosedValue() const override;
    std::int32_t GetOpenValue() const override;
    // Two rows at the channel's 0 and 100; the pin measures ratiometric at
    // the first gain. Nothing changes without a pin or channel.
    void SetClosedOpenValues(std::int32_t closedValue, std::int32_t openValue) override;
};

// A linear accelerometer: rows at the channel's -1, 0 and +1.
class CAvLinearAccCalibration : public CCalTableStyleCalibrationBase, public IAvLinearAccCalibration {
public:
    CAvLinearAccCalibration() = default;
    explicit CAvLinearAccCalibration(IInputPin* pin);
    CAvLinearAccCalibration(const CAvLinearAccCalibration& other);

    void Load(std::istream& stream, int version) override;
    void Save(std::ostream& stream, int version) override;
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return "CAvLinearAccCalibration"; }
    ICalibration* Clone(IInputPin* pin) const override;
    void* QueryInterface(const Guid& iid) override;
    bool IsEqual(const ICalibration* other) const override;
    bool IsValid() const override;
    std::string GetDescription() const override;
    bool Edit(QWidget* owner) override;

    std::int32_t GetZeroValue() const override;
    std::int32_t GetScaleFactor() const override;
    void GetScaleFactorUnits(std::int32_t& dataType, std::int32_t& unit, std::int16_t& exponent) const override;
    void SetZeroAndScale(std::int16_t measurementMethod, std::int32_t zeroValue, std::int32_t scaleFactor) override;
};
