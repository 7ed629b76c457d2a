#pragma once

#include "device/calibration_interfaces.h"

#include <cstdint>
#include <string>

// The interfaces through which the calibration windows set a calibration
// from a few sensor parameters, reached by InterfaceOf.

// A position shown from 0 % (closed) to 100 % (open): rows 0 and 1.
class IAvAnglePercentCalibration : public virtual ICalTableStyleCalibration {
public:
    virtual std::int32_t GetClosedValue() const = 0;
    virtual std::int32_t GetOpenValue() const = 0;
    virtual void SetClosedOpenValues(std::int32_t closedValue, std::int32_t openValue) = 0;

protected:
    ~IAvAnglePercentCalibration() override = default;
};

// A linear accelerometer: the device value at zero and its change for one
// channel unit, as rows 0 to 2.
class IAvLinearAccCalibration : public virtual ICalTableStyleCalibration {
public:
    virtual std::int32_t GetZeroValue() const = 0;
    virtual std::int32_t GetScaleFactor() const = 0;
    virtual void GetScaleFactorUnits(std::int32_t& dataType, std::int32_t& unit, std::int16_t& exponent) const = 0;
    virtual void SetZeroAndScale(std::int16_t measurementMethod, std::int32_t zeroValue, std::int32_t scaleFactor) = 0;

protected:
    ~IAvLinearAccCalibration() override = default;
};

// An analog input used as an on/off input.
class IAvBoolCalibration : public virtual ILevelsStyleCalibration {
public:
    virtual void GetLevelUnits(std::int32_t& dataType, std::int32_t& unit, std::int16_t& exponent) const = 0;
    // Device values; the first argument is the inactive one.
    virtual void SetLevels(std::int32_t inactive, std::int32_t active) = 0;

protected:
    ~IAvBoolCalibration() override = default;
};

// A switch input: active high or active low.
class IDigBoolCalibration : public virtual ILevelsStyleCalibration {
public:
    virtual bool IsActiveHigh() const = 0;
    virtual std::string GetPolarityTextFor(bool activeHigh) const = 0;
    virtual std::string GetPolarityText() const = 0;
    virtual std::string GetActiveLevelTextFor(bool activeHigh) const = 0;
    virtual std::string GetActiveLevelText() const = 0;
    virtual void SetActiveHigh(bool activeHigh) = 0;

protected:
    ~IDigBoolCalibration() override = default;
};

// Rotational speed of a shaft from its pulses per revolution.
class IDigRotSpeedCalibration : public virtual IRotWheelStyleCalibration {
public:
    virtual void SetTeethAndPulses(std::uint16_t sampleTeeth, std::int16_t pulsesPerRev) = 0;

protected:
    ~IDigRotSpeedCalibration() override = default;
};
