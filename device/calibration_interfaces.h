#pragma once

#include "platform/guid.h"

#include <array>
#include <cstdint>

class IInputPin;

// Interfaces that calibrations of some sensor kinds offer besides
// ICalibration, reached by ICalibration::QueryInterface with their GUID. The
// calibration model implements them; the device model sets through them what
// older configuration files stored.

constexpr int kCalibrationTablePoints = 21;

// A calibration by a table of up to 21 points.
class ICalTableStyleCalibration {
public:
    // {9D5871C1-6BE6-42F0-8DD5-6FA41C3A2D2D}
    static constexpr Guid IID {0x9D5871C1, 0x6BE6, 0x42F0, {0x8D, 0xD5, 0x6F, 0xA4, 0x1C, 0x3A, 0x2D, 0x2D}};

    virtual void SetTable(const std::array<std::int32_t, kCalibrationTablePoints>& deviceValues,
                          const std::array<std::int32_t, kCalibrationTablePoints>& engineeringValues) = 0;
    // At most 21.
    virtual void SetRowCount(int rows) = 0;
    virtual void GetTable(std::array<std::int32_t, kCalibrationTablePoints>& deviceValues,
                          std::array<std::int32_t, kCalibrationTablePoints>& engineeringValues) const = 0;
    virtual int GetRowCount() const = 0;

protected:
    ~ICalTableStyleCalibration() = default;
};

// A wheel-speed calibration's two settings.
class IDigWheelCalibration {
public:
    // {DFF2B487-B9A4-46FC-9E1B-4D2D1A50D137}
    static constexpr Guid IID {0xDFF2B487, 0xB9A4, 0x46FC, {0x9E, 0x1B, 0x4D, 0x2D, 0x1A, 0x50, 0xD1, 0x37}};

    virtual void SetFirstWheelSetting(std::uint16_t value) = 0;
    virtual void SetSecondWheelSetting(std::uint16_t value) = 0;

protected:
    ~IDigWheelCalibration() = default;
};

// A calibration by two levels.
class ILevelsStyleCalibration {
public:
    // {D2DDB9D4-FABD-4CD0-93CD-1258BA538106}
    static constexpr Guid IID {0xD2DDB9D4, 0xFABD, 0x4CD0, {0x93, 0xCD, 0x12, 0x58, 0xBA, 0x53, 0x81, 0x06}};

    virtual void SetFirstLevel(std::int32_t level) = 0;
    virtual void SetSecondLevel(std::int32_t level) = 0;
    virtual std::int32_t GetFirstLevel() const = 0;
    virtual std::int32_t GetSecondLevel() const = 0;

protected:
    ~ILevelsStyleCalibration() = default;
};

// A rotating-wheel calibration's two settings.
class IRotWheelStyleCalibration {
public:
    // {1BCDCE4C-1ED3-487A-B2E3-3CCD40204B26}
    static constexpr Guid IID {0x1BCDCE4C, 0x1ED3, 0x487A, {0xB2, 0xE3, 0x3C, 0xCD, 0x40, 0x20, 0x4B, 0x26}};

    virtual void SetFirstRotationSetting(std::uint16_t value) = 0;
    virtual void SetSecondRotationSetting(std::uint16_t value) = 0;
    // The pulses of one wheel revolution.
    virtual std::int16_t GetPulsesPerRev() const = 0;

protected:
    ~IRotWheelStyleCalibration() = default;
};

constexpr int kSpeedTablePoints = 8;
constexpr int kSpeedTableCompanionBytes = 16;

// The calibration of a speed input.
class ISpeedCalibration {
public:
    // {65EBF029-2910-4510-98BA-B6B274CD94EF}
    static constexpr Guid IID {0x65EBF029, 0x2910, 0x4510, {0x98, 0xBA, 0xB6, 0xB2, 0x74, 0xCD, 0x94, 0xEF}};

    // The pin's place among the device's speed pins (the speed pins before
    // it in the device's pin list).
    virtual int GetSpeedInputIndex() const = 0;
    virtual void SetFirstSpeedSetting(std::uint16_t value) = 0;
    virtual void SetSecondSpeedSetting(std::int32_t value) = 0;
    virtual void SetSpeedTable(const std::array<std::int32_t, kSpeedTablePoints>& values,
                               const std::array<std::uint8_t, kSpeedTableCompanionBytes>& companion) = 0;
    virtual void SetThirdSpeedSetting(std::uint16_t value) = 0;
    // A fixed threshold, or a threshold table of up to 8 points.
    virtual bool IsFixedThreshold() const = 0;
    virtual std::int16_t GetFixedThreshold() const = 0;
    // Copies the table's inputs and threshold values.
    virtual void CopyThresholdTable(std::array<std::int32_t, kSpeedTablePoints>& inputs,
                                    std::array<std::int16_t, kSpeedTablePoints>& values) const = 0;
    virtual int GetThresholdPointCount() const = 0;

protected:
    ~ISpeedCalibration() = default;
};

// Timer scale of a pin group's pulse inputs.
struct PinGroupTimerParameters {
    std::uint32_t TimerClock = 0; // Hz
    std::uint32_t Reference = 0;
};

// Fills the parameters of groups 5, 6, 12, 13, 14, 15, 25, 26, 29 and 30;
// false, leaving them alone, for any other group.
bool GetPinGroupTimerParameters(int pinGroupId, PinGroupTimerParameters& parameters);

// Creates the default calibration for the pin from its pin group and gives it
// to the pin. The calibration model installs the maker; until then asking
// raises Exception.
using DefaultCalibrationMaker = void (*)(IInputPin& pin);
void SetDefaultCalibrationMaker(DefaultCalibrationMaker maker);
void CreateDefaultCalibrationForPin(IInputPin& pin);
