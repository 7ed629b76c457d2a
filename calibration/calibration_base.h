#pragma once

#include "calibration/calibration_windows.h"
#include "device/calibration.h"

#include <iosfwd>
#include <string>

// The common part of every calibration: the owning pin, the name and the
// custom, editable and file-loadable flags. Every concrete class derives from
// it virtually, so an object has one common part however many interfaces it
// offers.
class CCalibrationBase : public virtual ICalibration {
public:
    void Destroy() override { delete this; }
    void Reset() override;
    // The same object, or an object of exactly this object's class with the
    // same name and custom flag; the pin and the other flags do not count.
    bool IsEqual(const ICalibration* other) const override;
    IInputPin* GetInputPin() const override { return m_pin; }
    void SetInputPin(IInputPin* pin) override { m_pin = pin; }
    void SetName(const std::string& name) override { m_name = name; }
    const std::string& GetName() const override { return m_name; }
    void SetCustom(bool custom) override { m_custom = custom; }
    bool IsCustom() const override { return m_custom; }
    void SetEditable(bool editable) override { m_editable = editable; }
    bool IsEditable() const override { return m_editable; }
    void SetFileLoadable(bool loadable) override { m_fileLoadable = loadable; }
    bool IsFileLoadable() const override { return m_fileLoadable; }
    // There is an owning pin.
    bool IsValid() const override { return m_pin != nullptr; }
    // The default calibration window.
    bool Edit(QWidget* owner) override;

protected:
    CCalibrationBase() = default;
    // A new id; pin, name and flags copied.
    CCalibrationBase(const CCalibrationBase& other);
    CCalibrationBase& operator=(const CCalibrationBase&) = delete;
    ~CCalibrationBase() override = default;

    // The common block every body starts with: the pin's pointer record, the
    // name and the three flags.
    void LoadCommon(std::istream& stream);
    void SaveCommon(std::ostream& stream);
    bool OpenWindow(CalibrationWindow window, QWidget* owner) const;

private:
    IInputPin* m_pin = nullptr; // not owned
    std::string m_name;
    bool m_custom = false;
    bool m_editable = true;
    bool m_fileLoadable = true;
};

// The calibration of a lambda input measured with the maker's wide band
// sensor, whose characteristic is fixed; also the one for inputs of an
// unknown type.
class CBasicCalibration : public CCalibrationBase {
public:
    CBasicCalibration() = default;
    explicit CBasicCalibration(IInputPin* pin);
    CBasicCalibration(const CBasicCalibration& other);

    void Load(std::istream& stream, int version) override;
    void Save(std::ostream& stream, int version) override;
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return "CBasicCalibration"; }
    ICalibration* Clone(IInputPin* pin) const override;
    void* QueryInterface(const Guid& iid) override;
    bool IsEqual(const ICalibration* other) const override;
    // A lambda input measuring with method 7.
    bool IsValid() const override;
    std::string GetDescription() const override;
};

// For the concrete classes: a copy of source bound to pin.
template <class C>
ICalibration* CloneFor(const C& source, IInputPin* pin)
{
    C* copy = new C(source);
    copy->SetInputPin(pin);
    return copy;
}
