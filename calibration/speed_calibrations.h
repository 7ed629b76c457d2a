#pragma once

#include "calibration/bounded_columns.h"
#include "calibration/calibration_base.h"
#include "calibration/levels_calibrations.h"
#include "calibration/rot_wheel_calibrations.h"
#include "device/calibration_interfaces.h"

// The trigger setting of a speed input's sensor. The level count is kept as
// set or loaded and bounded where it is used.
class CSpeedStyleCalibrationBase : public ISpeedCalibration, public virtual CCalibrationBase {
public:
    bool IsEqual(const ICalibration* other) const override;
    // The common part, then Hall effect, no levels and the pin's defaults.
    void Reset() override;

    std::int16_t GetSpeedInputIndex() const override;
    std::int16_t GetHallThreshold() const override { return m_hallThreshold; }
    void SetHallThreshold(std::int16_t threshold) override { m_hallThreshold = threshold; }
    bool GetIsMagnetic() const override { return m_magnetic; }
    void SetIsMagnetic(bool magnetic) override { m_magnetic = magnetic; }
    std::int16_t GetMaxTriggerLevels() const override { return kSpeedTriggerLevels; }
    std::int16_t GetTriggerLevelCount() const override { return m_levels.Count(); }
    void SetTriggerLevelCount(std::int16_t count) override { m_levels.SetCount(count); }
    std::int32_t GetTriggerLevelSpeed(int index) const override { return m_levels.FirstAt(index); }
    std::int16_t GetTriggerLevelThreshold(int index) const override { return m_levels.SecondAt(index); }
    void SetTriggerLevelSpeed(int index, std::int32_t speed) override { m_levels.SetFirstAt(index, speed); }
    void SetTriggerLevelThreshold(int index, std::int16_t threshold) override
    {
        m_levels.SetSecondAt(index, threshold);
    }
    void SetTriggerLevels(const TriggerLevelSpeeds& speeds, const TriggerLevelThresholds& thresholds) override
    {
        m_levels.Set(speeds, thresholds);
    }
    void GetTriggerLevels(TriggerLevelSpeeds& speeds, TriggerLevelThresholds& thresholds) const override
    {
        m_levels.Get(speeds, thresholds);
    }
    int GetSupportedSensorTypes() const override;

protected:
    CSpeedStyleCalibrationBase() = default;
    CSpeedStyleCalibrationBase(const CSpeedStyleCalibrationBase& other);
    ~CSpeedStyleCalibrationBase() override = default;

    // The default threshold of the pin's sensor; the levels zeroed.
    void SetPinDefaults();
    // The common block, then the trigger setting.
    void LoadSpeedPart(std::istream& stream);
    void SaveSpeedPart(std::ostream& stream);

private:
    std::int16_t m_hallThreshold = 0;
    bool m_magnetic = false;
    // Speeds, then thresholds.
    CBoundedColumns<std::int32_t, std::int16_t, kSpeedTriggerLevels> m_levels;
};

// A speed input's calibration: the trigger setting joined to the conversion
// calibration T in one object with one common part.
template <class T>
class CSpeedImplCalibration : public CSpeedStyleCalibrationBase, public T {
public:
    CSpeedImplCalibration() = default;
    explicit CSpeedImplCalibration(IInputPin* pin) : ICalibration(), CCalibrationBase(), T(pin)
    {
        CCalibrationBase::SetInputPin(pin);
        SetPinDefaults();
    }
    CSpeedImplCalibration(const CSpeedImplCalibration& other)
        : ICalibration(), CCalibrationBase(other), CSpeedStyleCalibrationBase(other), T(other)
    {
    }

    void Load(std::istream& stream, int version) override
    {
        LoadSpeedPart(stream);
        T::Load(stream, version);
    }
    void Save(std::ostream& stream, int version) override
    {
        SaveSpeedPart(stream);
        T::Save(stream, version);
    }
    int GetVersion() override { return 1; }
    // The conversion kind's name in the template's, as archives name it.
    std::string GetClassName() const override { return std::string("CSpeedImplCalibration<") + T::kClassName + ">"; }
    ICalibration* Clone(IInputPin* pin) const override { return CloneFor(*this, pin); }
    void Reset() override
    {
        CSpeedStyleCalibrationBase::Reset();
        T::Reset();
    }
    bool IsEqual(const ICalibration* other) const override
    {
        if (other == static_cast<const ICalibration*>(this))
            return true;
        return dynamic_cast<const CSpeedImplCalibration*>(other) && CSpeedStyleCalibrationBase::IsEqual(other)
            && T::IsEqual(other);
    }
    bool IsValid() const override { return CCalibrationBase::IsValid() && T::IsValid(); }
    std::string GetDescription() const override { return T::GetDescription(); }
    bool Edit(QWidget* owner) override { return T::Edit(owner); }
};
