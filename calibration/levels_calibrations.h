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
    void LoadLevels(std::istream& stream);
    void SaveLevels(std::ostream& stream);
    // A method other than Off and a channel that is found.
    bool HasMethodAndChannel() const;

private:
    std::int32_t m_activeLevel = 0;
    std::int32_t m_inactiveLevel = 1;
};

// An analog voltage input used as an on/off input (method Logic).
class CAvBoolCalibration : public CLevelsStyleCalibrationBase, public IAvBoolCalibration {
public:
    CAvBoolCalibration() = default;
    explicit CAvBoolCalibration(IInputPin* pin);
    CAvBoolCalibration(const CAvBoolCalibration& other);

    void Load(std::istream& stream, int version) override;
    void Save(std::ostream& stream, int version) override;
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return "CAvBoolCalibration"; }
    ICalibration* Clone(IInputPin* pin) const override;
    void* QueryInterface(const Guid& iid) override;
    bool IsEqual(const ICalibration* other) const override;
    bool IsValid() const override;
    std::string GetDescription() const override;
    bool Edit(QWidget* owner) override;

    void GetLevelUnits(std::int32_t& dataType, std::int32_t& unit, std::int16_t& exponent) const override;
    void SetLevels(std::int32_t inactive, std::int32_t active) override;
};

// A switch input, whose device value is 1 for a high input and 0 for a low one.
class CDigBoolCalibration : public CLevelsStyleCalibrationBase, public IDigBoolCalibration {
public:
    CDigBoolCalibration() = default;
    explicit CDigBoolCalibration(IInputPin* pin);
    CDigBoolCalibration(const CDigBoolCalibration& other);

    void Load(std::istream& stream, int version) override;
    void Save(std::ostream& stream, int version) override;
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return "CDigBoolCalibration"; }
    ICalibration* Clone(IInputPin* pin) const override;
    void* QueryInterface(const Guid& iid) override;
    bool IsEqual(const ICalibration* other) const override;
    bool IsValid() const override;
    std::string GetDescription() const override { return GetActiveLevelText(); }
    bool Edit(QWidget* owner) override;

    bool IsActiveHigh() const override { return GetActiveLevel() > GetInactiveLevel(); }
    std::string GetPolarityTextFor(bool activeHigh) const override;
    std::string GetPolarityText() const override { return GetPolarityTextFor(IsActiveHigh()); }
    std::string GetActiveLevelTextFor(bool activeHigh) const override;
    std::string GetActiveLevelText() const override { return GetActiveLevelTextFor(IsActiveHigh()); }
    void SetActiveHigh(bool activeHigh) override;

};
