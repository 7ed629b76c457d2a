#pragma once

#include "calibration/calibration_base.h"
#include "calibration/sensor_interfaces.h"

// The two levels of an on/off input: active (state 1) defaults to 0 and
// inactive (state 0) to 1, so a switch is active low.
class CLevelsStyleCalibrationBase : public virtual CCalibrationBase, public virtual ILevelsStyleCalibration {
public:
    bool IsEqual(const ICalibration* other) const override;
    void Reset() override;

    void SetActiveLevel(std::int32_t level) override { m_activeLevel = level; }
    std::int32_t GetActiveLevel() const override { return m_activeLevel; }
    void SetInactiveLevel(std::int32_t level) override { m_inactiveLevel = level; }
    std::int32_t GetInactiveLevel() const override { return m_inactiveLevel; }

protected:
    CLevelsStyleCalibrationBase() = default;
    CLevelsStyleCalibrationBase(const CLevelsStyleCalibrationBase& other);
    ~CLevelsStyleCalibrationBase() override = default;

    // The common block, then active and inactive level.
    void LoadBody(std::istream& stream);
    void SaveBody(std::ostream& stream);
    // A method other than Off and a channel that is found.
    bool HasMethodAndChannel() const;

private:
    std::int32_t m_activeLevel = 0;
    std::int32_t m_inactiveLevel = 1;
};

// An analog voltage input used as an on/off input (method Logic).
class CAvBoolCalibrationPart : public CLevelsStyleCalibrationBase, public IAvBoolCalibration {
public:
    bool IsValid() const override;
    std::string GetDescription() const override;

    void GetLevelUnits(std::int32_t& dataType, std::int32_t& unit, std::int16_t& exponent) const override;
    void SetLevels(std::int32_t inactive, std::int32_t active) override;
};

// A switch input, whose device value is 1 for a high input and 0 for a low one.
class CDigBoolCalibrationPart : public CLevelsStyleCalibrationBase, public IDigBoolCalibration {
public:
    bool IsValid() const override;
    std::string GetDescription() const override { return GetActiveLevelText(); }

    bool IsActiveHigh() const override { return GetActiveLevel() > GetInactiveLevel(); }
    std::string GetPolarityTextFor(bool activeHigh) const override;
    std::string GetPolarityText() const override { return GetPolarityTextFor(IsActiveHigh()); }
    std::string GetActiveLevelTextFor(bool activeHigh) const override;
    std::string GetActiveLevelText() const override { return GetActiveLevelTextFor(IsActiveHigh()); }
    void SetActiveHigh(bool activeHigh) override;
};

// The kinds.
using CAvBoolCalibration =
    CCalibrationKind<CAvBoolCalibrationPart, "CAvBoolCalibration", CalibrationWindow::BoolAnalog>;
using CDigBoolCalibration = CCalibrationKind<CDigBoolCalibrationPart, "CDigBoolCalibration", CalibrationWindow::Switch>;
