#pragma once

#include "calibration/calibration_windows.h"
#include "device/calibration.h"
#include "device/interface_id.h"

#include <algorithm>
#include <cstddef>
#include <istream>
#include <ostream>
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

// For the concrete classes: a copy of source bound to pin.
template <class C>
ICalibration* CloneFor(const C& source, IInputPin* pin)
{
    C* copy = new C(source);
    copy->SetInputPin(pin);
    return copy;
}

// A kind's archive class name as a template argument.
template <std::size_t N>
struct CalibrationKindName {
    constexpr CalibrationKindName(const char (&name)[N]) { std::copy_n(name, N, Text); }
    char Text[N] {};
};

// A calibration kind named Name (its archive class name) and edited in
// Window. Part holds what the kind does (its checks, its description and any
// settings of its own) and derives from the style base that keeps its body
// (the common part, the table, the levels or the wheel table, each with
// LoadBody and SaveBody); the kind offers the interfaces Part derives from.
// What every kind does alike is here: made for a pin, its body stored by its
// style, cloned as its own class, equal only to another of its own class
// whose body is equal, edited in its window.
template <class Part, CalibrationKindName Name, CalibrationWindow Window>
class CCalibrationKind : public Part {
public:
    static constexpr const char* kClassName = Name.Text;

    CCalibrationKind() = default;
    explicit CCalibrationKind(IInputPin* pin) { this->SetInputPin(pin); }
    // A new id; the common part and the kind's own settings copied.
    CCalibrationKind(const CCalibrationKind& other) : ICalibration(), CCalibrationBase(other), Part(other) {}

    void Load(std::istream& stream, int) override { this->LoadBody(stream); }
    void Save(std::ostream& stream, int) override { this->SaveBody(stream); }
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return kClassName; }
    ICalibration* Clone(IInputPin* pin) const override { return CloneFor(*this, pin); }
    bool Edit(QWidget* owner) override { return this->OpenWindow(Window, owner); }
    bool IsEqual(const ICalibration* other) const override
    {
        if (other == static_cast<const ICalibration*>(this))
            return true;
        return dynamic_cast<const CCalibrationKind*>(other) && Part::IsEqual(other);
    }
};

// The calibration of a lambda input measured with the maker's wide band
// sensor, whose characteristic is fixed; also the one for inputs of an
// unknown type.
class CBasicCalibrationPart : public virtual CCalibrationBase {
public:
    // A lambda input measuring with method 7.
    bool IsValid() const override;
    std::string GetDescription() const override;

protected:
    void LoadBody(std::istream& stream) { LoadCommon(stream); }
    void SaveBody(std::ostream& stream) { SaveCommon(stream); }
};
using CBasicCalibration = CCalibrationKind<CBasicCalibrationPart, "CBasicCalibration", CalibrationWindow::Default>;
