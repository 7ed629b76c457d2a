#pragma once

#include "device/base_seeker.h"
#include "device/gexnet_visitor.h"

// A device-tree seeker for the devices its criteria pick.
template <typename Criteria>
class CDeviceSeeker;

// Picks the first dash-logger-type device other than the excluded one: a
// dash logger used as a display of the configuration's logger.
struct CFirstDisplaySlaveSearchCriteria {};

// Finds, depth first, the first dash-logger-type device that is not equal to
// the excluded device (usually the root); without an excluded device the
// first device entered is taken. Run it with the root device's Accept.
template <>
class CDeviceSeeker<CFirstDisplaySlaveSearchCriteria> : public CBaseGexnetVisitor, public CBaseSeeker {
public:
    // Not owned; may be null.
    explicit CDeviceSeeker(const IQuarnDevice* excluded) : m_criteria(excluded) {}

    bool Found() const override { return m_found != nullptr; }
    // The device found (not owned), or null.
    IQuarnDevice* GetFound() const { return m_found; }

    bool EnterDevice(IQuarnDevice& device) override;

private:
    IQuarnDevice* m_found = nullptr;
    const IQuarnDevice* m_criteria;
};
