#pragma once

#include <iosfwd>
#include <string>

class CBaseGexnetVisitor;

namespace qrn {

// The slave-manager part of a device that carries no peripherals: holds
// nothing, and each part operation the concrete device forwards to it does
// nothing (equal, nothing to walk, nothing stored).
class CNullTypeChild2 {
public:
    static std::string ClassName() { return "qrn::CNullTypeChild2"; }

protected:
    void LoadSlaves(std::istream&) {}
    void SaveSlaves(std::ostream&) const {}
    bool SlavesEqual(const CNullTypeChild2&) const { return true; }
    void AssignSlaves(const CNullTypeChild2&) {}
    bool AcceptSlaves(CBaseGexnetVisitor&) { return true; }
    void ResetSlaveDefaults() {}
};

} // namespace qrn
