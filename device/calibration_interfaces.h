#pragma once

#include "device/calibration.h"

#include <array>
#include <cstdint>

class IInputPin;

// Interfaces that calibrations of some sensor kinds offer besides
// ICalibration, reached by InterfaceOf. Each
// derives virtually from ICalibration, so one object has one common part
// however many of them it offers.

constexpr int kCalibrationTablePoints = 21;
using CalibrationTableValues = std::array<std::int32_t, kCalibrationTablePoints>;

// A calibration by a table of up to 21 points, each a device value and a
// channel value. All 21 rows always exist; the row count says how many are
// in use.
class ICalTableStyleCalibration : public virtual ICalibration {
public:
    virtual std::int16_t GetMaxRows() const = 0;
    // The stored count, capped at GetMaxRows; a negative count as stored.
    virtual std::int16_t GetRowCount() const = 0;
    // Stores at most GetMaxRows; the rows themselves are kept.
    virtual void SetRowCount(std::int16_t rows) = 0;
    // Rows 0 to GetMaxRows - 1, in use or not; other indices read 0 and
    // ignore writes.
    virtual std::int32_t GetDeviceValue(int index) const = 0;
    virtual std::int32_t GetChannelValue(int index) const = 0;
    virtual void SetDeviceValue(int index, std::int32_t value) = 0;
    virtual void SetChannelValue(int index, std::int32_t value) = 0;
    // All 21 rows of both columns; the row count is not touched.
    virtual void SetTable(const CalibrationTableValues& deviceValues, const CalibrationTableValues& channelValues) = 0;
    virtual void GetTable(CalibrationTableValues& deviceValues, CalibrationTableValues& channelValues) const = 0;
    // The object's own 21-element columns.
    virtual std::int32_t* GetDeviceValues() = 0;
    virtual std::int32_t* GetChannelValues() = 0;

protected:
    ~ICalTableStyleCalibration() override = default;
};

// A calibration by two levels: the device values of the active state (1) and
// of the inactive state (0).
class ILevelsStyleCalibration : public virtual ICalibration {
public:
    virtual void SetActiveLevel(std::int32_t level) = 0;
    virtual std::int32_t GetActiveLevel() const = 0;
    virtual void SetInactiveLevel(std::int32_t level) = 0;
    virtual std::int32_t GetInactiveLevel() const = 0;

protected:
    ~ILevelsStyleCalibration() override = default;
};

// A pulse input's table calibration with its sensor parameters.
class IRotWheelStyleCalibration : public virtual ICalTableStyleCalibration {
public:
    virtual void SetSampleTeeth(std::uint16_t teeth) = 0;
    virtual std::uint16_t GetSampleTeeth() const = 0;
    // The pulses of one revolution.
    virtual void SetPulsesPerRev(std::int16_t pulses) = 0;
    virtual std::int16_t GetPulsesPerRev() const = 0;

protected:
    ~IRotWheelStyleCalibration() override = default;
};

// Road speed of a wheel from its pulses per revolution and its circumference.
class IDigWheelCalibration : public virtual IRotWheelStyleCalibration {
public:
    // Raw length: metres x 10^-4, whatever unit it is shown in.
    virtual void SetCircumference(std::int16_t circumference) = 0;
    virtual std::int16_t GetCircumference() const = 0;
    // Unit id of the length data type the circumference is shown in.
    virtual void SetCircumferenceUnit(std::int16_t unit) = 0;
    virtual std::int16_t GetCircumferenceUnit() const = 0;
    virtual void GetCircumferenceFormat(std::int32_t& dataType, std::int32_t& unit, std::int16_t& exponent) const = 0;
    // Rebuilds the table from the wheel; false, changing nothing, for values
    // the table cannot express.
    virtual bool SetWheel(std::int16_t sampleTeeth, std::int16_t pulsesPerRev, std::int16_t circumference,
                          std::int16_t timeout, bool reset) = 0;

protected:
    ~IDigWheelCalibration() override = default;
};

constexpr int kSpeedTriggerLevels = 8;
using TriggerLevelSpeeds = std::array<std::int32_t, kSpeedTriggerLevels>;
using TriggerLevelThresholds = std::array<std::int16_t, kSpeedTriggerLevels>;

// The trigger setting of a speed input's sensor: a Hall-effect sensor's fixed
// threshold, or a magnetic sensor's table of up to 8 speed-dependent levels.
class ISpeedCalibration : public virtual ICalibration {
public:
    // The pin's place among the device's speed pins (the speed pins before
    // it in the device's pin list).
    virtual std::int16_t GetSpeedInputIndex() const = 0;
    // In counts of the pin's threshold converter.
    virtual std::int16_t GetHallThreshold() const = 0;
    virtual void SetHallThreshold(std::int16_t threshold) = 0;
    // False: Hall effect (the threshold applies); true: magnetic (the levels).
    virtual bool GetIsMagnetic() const = 0;
    virtual void SetIsMagnetic(bool magnetic) = 0;
    virtual std::int16_t GetMaxTriggerLevels() const = 0;
    // The stored count, capped at GetMaxTriggerLevels; a negative one as stored.
    virtual std::int16_t GetTriggerLevelCount() const = 0;
    virtual void SetTriggerLevelCount(std::int16_t count) = 0;
    // Rows 0 to 7, in use or not; other indices read 0 and ignore writes.
    virtual std::int32_t GetTriggerLevelSpeed(int index) const = 0;
    virtual std::int16_t GetTriggerLevelThreshold(int index) const = 0;
    virtual void SetTriggerLevelSpeed(int index, std::int32_t speed) = 0;
    virtual void SetTriggerLevelThreshold(int index, std::int16_t threshold) = 0;
    // All 8 rows; the count is not touched.
    virtual void SetTriggerLevels(const TriggerLevelSpeeds& speeds, const TriggerLevelThresholds& thresholds) = 0;
    virtual void GetTriggerLevels(TriggerLevelSpeeds& speeds, TriggerLevelThresholds& thresholds) const = 0;
    // 0: Hall effect only; 1: magnetic only; 2: either.
    virtual int GetSupportedSensorTypes() const = 0;

protected:
    ~ISpeedCalibration() override = default;
};

// Timer scale of a pin group's pulse inputs.
struct PinGroupTimerParameters {
    std::uint32_t TimerClock = 0; // Hz
    std::uint32_t Reference = 0;
};

// Fills the parameters of groups 5, 6, 12, 13, 14, 15, 25, 26, 29 and 30;
// false, leaving them alone, for any other group.
bool GetPinGroupTimerParameters(int pinGroupId, PinGroupTimerParameters& parameters);

// Creates the default calibration for the pin from its pin group and channel
// and gives it to the pin (none when it has no default). The calibration
// model installs the maker at program start; until then asking raises
// Exception.
using DefaultCalibrationMaker = bool (*)(IInputPin& pin);
void SetDefaultCalibrationMaker(DefaultCalibrationMaker maker);
// True when the pin has a calibration now.
bool CreateDefaultCalibrationForPin(IInputPin& pin);
