#pragma once

#include "device/base_seeker.h"
#include "device/first_display_slave_seeker.h"
#include "device/gexnet_visitor.h"

// Picks the first I/O expander of a device tree.
struct CFirstExpanderDeviceSearchCriteria {};
// Picks the first I/O expander that is not equal to a given one.
struct CSecondExpanderDeviceSearchCriteria {};

// Finds, depth first, the first expander-type device. Run it with the top
// device's Accept.
template <>
class CDeviceSeeker<CFirstExpanderDeviceSearchCriteria> : public CBaseGexnetVisitor, public CBaseSeeker {
public:
    bool Found() const override { return m_found != nullptr; }
    // The device found (not owned), or null.
    IQuarnDevice* GetFoundDevice() const { return m_found; }

    bool EnterDevice(IQuarnDevice& device) override;

private:
    IQuarnDevice* m_found = nullptr;
};

// Finds, depth first, the first expander-type device not equal to the one
// the first search found.
template <>
class CDeviceSeeker<CSecondExpanderDeviceSearchCriteria> : public CBaseGexnetVisitor, public CBaseSeeker {
public:
    // The place of the first expander's pointer; read when the walk runs.
    explicit CDeviceSeeker(IQuarnDevice* const* firstExpander) : m_first(firstExpander) {}

    bool Found() const override { return m_found != nullptr; }
    IQuarnDevice* GetFoundDevice() const { return m_found; }

    bool EnterDevice(IQuarnDevice& device) override;

private:
    IQuarnDevice* m_found = nullptr;
    IQuarnDevice* const* m_first;
};
