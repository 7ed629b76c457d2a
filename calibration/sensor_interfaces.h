#pragma once

#include "device/calibration_interfaces.h"

#include <cstdint>
#include <string>

// The interfaces through which the calibration windows set a calibration
// from a few sensor parameters, reached by ICalibration::QueryInterface.

// A position shown from 0 % (closed) to 100 % (open): rows 0 and 1.
class IAvAnglePercentCalibration : public virtual ICalTableStyleCalibration {
public:
    // {27A6BB55-EFD1-4B16-9ECA-3BDCD12D27C3}
    static constexpr Guid IID {0x27A6BB55, 0xEFD1, 0x4B16, {0x9E, 0xCA, 0x3B, 0xDC, 0xD1, 0x2D, 0x27, 0xC3}};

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
    // {155759BE-242A-449E-9E60-11AA78ACDB92}
    static constexpr Guid IID {0x155759BE, 0x242A, 0x449E, {0x9E, 0x60, 0x11, 0xAA, 0x78, 0xAC, 0xDB, 0x92}};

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
    // {50F8C788-C770-4523-9351-4BD024C5CE90}
    static constexpr Guid IID {0x50F8C788, 0xC770, 0x4523, {0x93, 0x51, 0x4B, 0xD0, 0x24, 0xC5, 0xCE, 0x90}};

    virtual void GetLevelUnits(std::int32_t& dataType, std::int32_t& unit, std::int16_t& exponent) const = 0;
    // Device values; the first argument is the inactive one.
    virtual void SetLevels(std::int32_t inactive, std::int32_t active) = 0;

protected:
    ~IAvBoolCalibration() override = default;
};

// A switch input: active high or active low.
class IDigBoolCalibration : public virtual ILevelsStyleCalibration {
public:
    // {71E4D2B9-448D-4B72-BAB3-F6E7C7E63584}
    static constexpr Guid IID {0x71E4D2B9, 0x448D, 0x4B72, {0xBA, 0xB3, 0xF6, 0xE7, 0xC7, 0xE6, 0x35, 0x84}};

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
    // {AAA6C233-7488-45DA-A4DF-55BF59AB9277}
    static constexpr Guid IID {0xAAA6C233, 0x7488, 0x45DA, {0xA4, 0xDF, 0x55, 0xBF, 0x59, 0xAB, 0x92, 0x77}};

    virtual void SetTeethAndPulses(std::uint16_t sampleTeeth, std::int16_t pulsesPerRev) = 0;

protected:
    ~IDigRotSpeedCalibration() override = default;
};
