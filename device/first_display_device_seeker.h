#pragma once

#include "device/base_seeker.h"
#include "device/first_display_slave_seeker.h"
#include "device/gexnet_visitor.h"

// Picks the first device with a display, the root included: the device whose
// auxiliary outputs the output test drives.
struct CFirstDisplayDeviceSearchCriteria {};

// Finds, depth first, the first display-capable device. Run it with the root
// device's Accept.
template <>
class CDeviceSeeker<CFirstDisplayDeviceSearchCriteria> : public CBaseGexnetVisitor, public CBaseSeeker {
public:
    bool Found() const override { return m_found != nullptr; }
    // The device found (not owned), or null.
    IQuarnDevice* GetFoundDevice() const { return m_found; }

    bool EnterDevice(IQuarnDevice& device) override;

private:
    IQuarnDevice* m_found = nullptr;
};
