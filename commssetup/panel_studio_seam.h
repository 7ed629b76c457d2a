#pragma once

#include <cstdint>
#include <memory>

class CDeviceConfig;
class ChannelSelectFilter;

// What the comms templates need of a configuration's Panel Studio channels:
// whether there are any, whether a CAN identifier lies in the range their
// messages reserve, and a filter that leaves them out of channel pickers. The
// display setup provides it; the program installs it.
class IPanelStudioChannelsView {
public:
    virtual ~IPanelStudioChannelsView() = default;
    virtual unsigned GetChannelCount() const = 0;
    virtual bool IsReservedCanId(std::int16_t canBus, std::uint32_t canId) const = 0;
    // Accepts only channels that are not Panel Studio channels.
    virtual const ChannelSelectFilter& GetChannelSelectFilter() const = 0;
};

class IPanelStudioSeam {
public:
    virtual ~IPanelStudioSeam() = default;
    // The configuration's Panel Studio channels as they stand now; the view
    // must not outlive the configuration.
    virtual std::unique_ptr<IPanelStudioChannelsView> Open(CDeviceConfig& config) const = 0;
    // The reserved range of extended identifiers, without the extended mark.
    virtual std::uint32_t GetReservedCanIdFirst() const = 0;
    virtual std::uint32_t GetReservedCanIdLast() const = 0;
};

// Null until installed: then no identifier is reserved.
const IPanelStudioSeam* GetPanelStudioSeam();
// Not owned; returns the seam it replaces.
const IPanelStudioSeam* SetPanelStudioSeam(const IPanelStudioSeam* seam);
