#pragma once

class IQuarnDevice;
class IInputPin;
class IOutputPin;
class ICalibration;
class IAuxiliaryMode;

// Base of every walk over a device tree. Each node's Accept calls the enter
// operation, descends only when it returned true, and always calls the leave
// operation; a false from any enter operation ends the whole walk. Derived
// visitors override only what they need; they never own the nodes they see.
class CBaseGexnetVisitor {
public:
    virtual ~CBaseGexnetVisitor() = default;

    virtual bool EnterDevice(IQuarnDevice& device);
    virtual void LeaveDevice(IQuarnDevice& device);
    virtual bool EnterInputPin(IInputPin& pin);
    virtual void LeaveInputPin(IInputPin& pin);
    virtual bool EnterOutputPin(IOutputPin& pin);
    virtual void LeaveOutputPin(IOutputPin& pin);
    virtual bool EnterCalibration(ICalibration& calibration);
    virtual void LeaveCalibration(ICalibration& calibration);
    virtual bool EnterAuxiliaryMode(IAuxiliaryMode& mode);
    virtual void LeaveAuxiliaryMode(IAuxiliaryMode& mode);
};

inline bool CBaseGexnetVisitor::EnterDevice(IQuarnDevice&) { return true; }
inline void CBaseGexnetVisitor::LeaveDevice(IQuarnDevice&) {}
inline bool CBaseGexnetVisitor::EnterInputPin(IInputPin&) { return true; }
inline void CBaseGexnetVisitor::LeaveInputPin(IInputPin&) {}
inline bool CBaseGexnetVisitor::EnterOutputPin(IOutputPin&) { return true; }
inline void CBaseGexnetVisitor::LeaveOutputPin(IOutputPin&) {}
inline bool CBaseGexnetVisitor::EnterCalibration(ICalibration&) { return true; }
inline void CBaseGexnetVisitor::LeaveCalibration(ICalibration&) {}
inline bool CBaseGexnetVisitor::EnterAuxiliaryMode(IAuxiliaryMode&) { return true; }
inline void CBaseGexnetVisitor::LeaveAuxiliaryMode(IAuxiliaryMode&) {}
