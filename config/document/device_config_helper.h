#pragma once

#include "channels/references/ident_set.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDeviceCommsFiler;
class CFeedbackCollector;
class CVehicle;

// The non-editing services of a configuration document, whatever its
// device: the checks run before a send or a save, channel usage queries,
// channel index allocation, the comms templates of display and auxiliary
// output slaves, the build of the device areas of the image, and factories
// of the objects that file, send and read configurations. Every document
// owns one; each device kind implements it once (CDeviceConfigHelperT).
class CDeviceConfigHelper {
public:
    CDeviceConfigHelper() = default;
    CDeviceConfigHelper(const CDeviceConfigHelper&) = delete;
    CDeviceConfigHelper& operator=(const CDeviceConfigHelper&) = delete;
    virtual ~CDeviceConfigHelper() = default;

    // A new helper bound to the same document.
    virtual std::unique_ptr<CDeviceConfigHelper> Clone() const = 0;
    // True when every channel gets an index; otherwise shows why when asked to.
    virtual bool CheckChannelCount(bool showMessage) = 0;
    virtual bool HasTelemetryCommsDevice() = 0;
    virtual void GetUsedChannelIds(IdentSet& ids) = 0;
    virtual bool IsChannelAvailable(std::int16_t id) = 0;
    virtual bool CheckConfiguration(bool interactive) = 0;
    // The channel check of Check Channels and the main window's status bar:
    // every channel used is generated and the tree finds no conflicts. With
    // messages it shows its own dialogs and also compiles the maths; without
    // it shows nothing.
    bool CheckChannels(bool withMessages) { return CheckConfiguration(withMessages); }
    virtual bool HasChannelSource(std::int16_t id) = 0;
    virtual std::uint32_t FindFirstUnusedChannel(const std::vector<std::uint16_t>& ids,
                                                 std::uint32_t start) = 0;
    virtual void GetChannelReference(std::int16_t id, std::map<std::int16_t, std::string>& refs) = 0;
    virtual CVehicle* GetVehicle() = 0;
    // venueData is the current venue's data block, or null without a venue.
    virtual void SetBurstDuration(const std::uint8_t* venueData) = 0;
    virtual bool HasDisplaySetup() = 0;
    virtual bool GetExpanderCommsTemplate(int expander, std::int16_t* bus, bool* flag) = 0;
    // The factories hand the caller a new object it owns.
    virtual bool CreateCommsFiler(CDeviceCommsFiler*& filer) = 0;
    virtual bool CheckLoggingRates() = 0;
    virtual bool AskLogBeaconChannel() = 0;
    virtual bool EnsureDisplaySlaveTemplate() = 0;
    virtual bool EnsureAuxOutSlaveTemplate() = 0;
    virtual bool Build(std::uint16_t serialNumber) = 0;
    virtual bool Build(CFeedbackCollector& collector, std::uint16_t serialNumber) = 0;
    virtual bool CompileMaths() = 0;
    virtual bool HasOwnDisplay() = 0;
    virtual void SyncInputFilterFlags() = 0;
    virtual void UpdateBeaconInput() = 0;
    virtual bool HasDisplaySlaveTemplate() = 0;
};
