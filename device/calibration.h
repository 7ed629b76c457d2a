#pragma once

#include "device/gexnet_visitor.h"
#include "foundation/persistent.h"
#include "foundation/pointer_record.h"
#include "platform/guid.h"

#include <cstdint>
#include <string>

class IInputPin;

// What the device model needs of a calibration: the calibration model's
// classes implement it and are asked for their other interfaces by
// QueryInterface. An input pin owns its calibration; deleted only through
// Destroy.
class ICalibration : public qrn::CPersistent<std::string> {
public:
    // {AE6951FF-0461-4729-8950-16EF706A53F4}
    static constexpr Guid IID {0xAE6951FF, 0x0461, 0x4729, {0x89, 0x50, 0x16, 0xEF, 0x70, 0x6A, 0x53, 0xF4}};

    // The interface the GUID names, or null when it is not offered.
    virtual void* QueryInterface(const Guid& iid) = 0;
    virtual void Destroy() = 0;
    // A copy of the same class with a new id, bound to pin.
    virtual ICalibration* Clone(IInputPin* pin) const = 0;
    virtual bool IsEqual(const ICalibration* other) const = 0;
    virtual void SetCalibrationText(const std::string& text) = 0;
    virtual void SetCalibrationFlag(std::uint8_t flag) = 0;

    // EnterCalibration, then LeaveCalibration always; the enter's result.
    virtual bool Accept(CBaseGexnetVisitor& visitor)
    {
        const bool result = visitor.EnterCalibration(*this);
        visitor.LeaveCalibration(*this);
        return result;
    }

protected:
    explicit ICalibration(const std::string& id = qrn::NewObjectId()) : qrn::CPersistent<std::string>(id) {}
    ~ICalibration() override = default;
};

// Makes a calibration of the named class carrying id, or null for a class it
// does not know. The calibration model installs its factory here; until then
// no calibration record can be loaded.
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
