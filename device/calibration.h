#pragma once

#include "device/gexnet_visitor.h"
#include "foundation/persistent.h"
#include "foundation/pointer_record.h"

#include <cstdint>
#include <string>

class IInputPin;
class QWidget;

// The calibration of an input pin: how the pin's raw device value becomes its
// channel's value, and the settings the calibration windows edit. The
// calibration model's classes implement it and are asked for their other
// interfaces by InterfaceOf. An input pin owns its calibration; deleted
// only through Destroy.
class ICalibration : public qrn::CPersistent<std::string> {
public:
    virtual void Destroy() = 0;
    // A copy of the same class with a new id, bound to pin (may be null).
    virtual ICalibration* Clone(IInputPin* pin) const = 0;
    // Back to the empty state: no name, not custom; the pin and the editable
    // and file-loadable flags stay.
    virtual void Reset() = 0;
    // The same object, or one of exactly the same class with equal data.
    virtual bool IsEqual(const ICalibration* other) const = 0;
    // The owning pin (not owned), or null.
    virtual IInputPin* GetInputPin() const = 0;
    virtual void SetInputPin(IInputPin* pin) = 0;
    virtual void SetName(const std::string& name) = 0;
    virtual const std::string& GetName() const = 0;
    // A custom table replaces the sensor kind's standard calibration.
    virtual void SetCustom(bool custom) = 0;
    virtual bool IsCustom() const = 0;
    // Whether the calibration window may be opened for it.
    virtual void SetEditable(bool editable) = 0;
    virtual bool IsEditable() const = 0;
    // Whether a calibration table file may be loaded into the pin.
    virtual void SetFileLoadable(bool loadable) = 0;
    virtual bool IsFileLoadable() const = 0;
    // Whether the calibration is usable for its pin.
    virtual bool IsValid() const = 0;
    // One line for lists and reports.
    virtual std::string GetDescription() const = 0;
    // Opens the calibration's window for the owning pin, modally; true when
    // it was closed with OK.
    virtual bool Edit(QWidget* owner) = 0;

    // EnterCalibration, then LeaveCalibration always; the enter's result.
    virtual bool Accept(CBaseGexnetVisitor& visitor)
    {
        const bool result = visitor.EnterCalibration(*this);
        visitor.LeaveCalibration(*this);
        return result;
    }

protected:
    explicit ICalibration(const std::string& id = qrn::NewObjectId()) : qrn::CPersistent<std::string>(id) {}
    // A copy is another object: a new id. Declared so that the kinds' parts,
    // which reach this base only virtually, keep their implicit copies under
    // every compiler.
    ICalibration(const ICalibration&) : ICalibration() {}
    ICalibration& operator=(const ICalibration&) = delete;
    ~ICalibration() override = default;
};

// Makes a calibration of the named class carrying id, or null for a class it
// does not know. The calibration model installs its factory here at program
// start; until then no calibration record can be loaded.
using CalibrationMaker = ICalibration* (*)(const std::string& className, const std::string& id);
void SetCalibrationMaker(CalibrationMaker maker);

template <>
struct qrn::CPersistenceTraits<ICalibration> {
    using Product = ICalibration;
    static std::string InterfaceName() { return "ICalibration"; }
    // Raises Exception while no maker is installed.
    static Product* CreateByName(const std::string& className, const std::string& id);
    static void Destroy(Product* object) { object->Destroy(); }
};
