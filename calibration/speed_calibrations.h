#pragma once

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
    void* QueryInterface(const Guid& iid) override;

    std::int16_t GetSpeedInputIndex() const override;
    std::int16_t GetHallThreshold() const override { return m_hallThreshold; }
    void SetHallThreshold(std::int16_t threshold) override { m_hallThreshold = threshold; }
    bool GetIsMagnetic() const override { return m_magnetic; }
    void SetIsMagnetic(bool magnetic) override { m_magnetic = magnetic; }
    std::int16_t GetMaxTriggerLevels() const override { return kSpeedTriggerLevels; }
    std::int16_t GetTriggerLevelCount() const override;
    void SetTriggerLevelCount(std::int16_t count) override;
    std::int32_t GetTriggerLevelSpeed(int index) const override;
    std::int16_t GetTriggerLevelThreshold(int index) const override;
    void SetTriggerLevelSpeed(int index, std::int32_t speed) override;
    void SetTriggerLevelThreshold(int index, std::int16_t threshold) override;
    void SetTriggerLevels(const TriggerLevelSpeeds& speeds, const TriggerLevelThresholds& thresholds) override;
    void GetTriggerLevels(TriggerLevelSpeeds& speeds, TriggerLevelThresholds& thresholds) const override;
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
    TriggerLevelSpeeds m_levelSpeeds {};
    TriggerLevelThresholds m_levelThresholds {};
    std::int16_t m_levelCount = 0;
};

template <class T>
struct SpeedImplClassName;
template <>
struct SpeedImplClassName<CDigWheelCalibration> {
    static constexpr const char* kName = "CSpeedImplCalibration<CDigWheelCalibration>";
};
template <>
struct SpeedImplClassName<CDigRotSpeedCalibration> {
    static constexpr const char* kName = "CSpeedImplCalibration<CDigRotSpeedCalibration>";
};
template <>
struct SpeedImplClassName<CDigBoolCalibration> {
    static constexpr const char* kName = "CSpeedImplCalibration<CDigBoolCalibration>";
};
template <>
struct SpeedImplClassName<CBasicRotWheelStyleCalibration> {
    static constexpr const char* kName = "CSpeedImplCalibration<CBasicRotWheelStyleCalibration>";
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
    std::string GetClassName() const override { return SpeedImplClassName<T>::kName; }
    ICalibration* Clone(IInputPin* pin) const override { return CloneFor(*this, pin); }
    void Reset() override
    {
        CSpeedStyleCalibrationBase::Reset();
        T::Reset();
    }
    void* QueryInterface(const Guid& iid) override
    {
        if (void* speed = CSpeedStyleCalibrationBase::QueryInterface(iid))
            return speed;
        return T::QueryInterface(iid);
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
