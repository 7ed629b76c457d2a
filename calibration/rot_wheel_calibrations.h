#pragma once

#include "calibration/sensor_interfaces.h"
#include "calibration/table_style_calibration.h"

// A pulse input's table with its sample teeth (default 1) and pulses per
// revolution (default 0).
class CRotWheelStyleCalibrationBase : public CCalTableStyleCalibrationBase, public virtual IRotWheelStyleCalibration {
public:
    bool IsEqual(const ICalibration* other) const override;
    void Reset() override;

    void SetSampleTeeth(std::uint16_t teeth) override { m_sampleTeeth = teeth; }
    std::uint16_t GetSampleTeeth() const override { return m_sampleTeeth; }
    void SetPulsesPerRev(std::int16_t pulses) override { m_pulsesPerRev = pulses; }
    std::int16_t GetPulsesPerRev() const override { return m_pulsesPerRev; }
    // The wheel window.
    bool Edit(QWidget* owner) override;

protected:
    CRotWheelStyleCalibrationBase() = default;
    CRotWheelStyleCalibrationBase(const CRotWheelStyleCalibrationBase& other);
    ~CRotWheelStyleCalibrationBase() override = default;

    // The table body, then teeth and pulses.
    void LoadBody(std::istream& stream);
    void SaveBody(std::ostream& stream);
    // A method, a found channel, two rows and the method Frequency.
    bool IsValidTwoRowFrequency() const;

private:
    std::uint16_t m_sampleTeeth = 1;
    std::int16_t m_pulsesPerRev = 0;
};

// A rotation or wheel input whose table the user edits point by point.
class CBasicRotWheelStyleCalibrationPart : public CRotWheelStyleCalibrationBase {
public:
    bool IsValid() const override { return CCalibrationBase::IsValid(); }
    std::string GetDescription() const override { return "Calibrated"; }
};

// Rotational speed of a shaft: a straight line through (0, 0).
class CDigRotSpeedCalibrationPart : public CRotWheelStyleCalibrationBase, public IDigRotSpeedCalibration {
public:
    bool IsValid() const override;
    std::string GetDescription() const override;

    // Pulses below 1 change nothing.
    void SetTeethAndPulses(std::uint16_t sampleTeeth, std::int16_t pulsesPerRev) override;
};

// Road speed of a wheel from its circumference.
class CDigWheelCalibrationPart : public CRotWheelStyleCalibrationBase, public IDigWheelCalibration {
public:
    // The wheel's body and comparison with its circumference and unit.
    bool IsEqual(const ICalibration* other) const override;
    // Keeps the circumference unit.
    void Reset() override;
    bool IsValid() const override;
    std::string GetDescription() const override;

    void SetCircumference(std::int16_t circumference) override { m_circumference = circumference; }
    std::int16_t GetCircumference() const override { return m_circumference; }
    void SetCircumferenceUnit(std::int16_t unit) override { m_circumferenceUnit = unit; }
    std::int16_t GetCircumferenceUnit() const override { return m_circumferenceUnit; }
    void GetCircumferenceFormat(std::int32_t& dataType, std::int32_t& unit, std::int16_t& exponent) const override;
    // False, leaving the calibration and its pin as they were, for pulses or
    // a circumference the table cannot express.
    bool SetWheel(std::int16_t sampleTeeth, std::int16_t pulsesPerRev, std::int16_t circumference,
                  std::int16_t timeout, bool reset) override;

protected:
    void LoadBody(std::istream& stream);
    void SaveBody(std::ostream& stream);

private:
    std::int16_t m_circumference = 0;
    std::int16_t m_circumferenceUnit = 0;
};

// The kinds.
using CBasicRotWheelStyleCalibration =
    CCalibrationKind<CBasicRotWheelStyleCalibrationPart, "CBasicRotWheelStyleCalibration", CalibrationWindow::Default>;
using CDigRotSpeedCalibration =
    CCalibrationKind<CDigRotSpeedCalibrationPart, "CDigRotSpeedCalibration", CalibrationWindow::Rotation>;
using CDigWheelCalibration =
    CCalibrationKind<CDigWheelCalibrationPart, "CDigWheelCalibration", CalibrationWindow::Wheel>;
