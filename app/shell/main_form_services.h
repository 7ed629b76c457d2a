#pragma once

#include "app/channels/kvr_config_tree.h"

#include <functional>
#include <memory>
#include <string>

class ISummaryPrintGenerator;

// A report generator together with the way its maker destroys it.
using SummaryPrintGeneratorPtr = std::unique_ptr<ISummaryPrintGenerator, std::function<void(ISummaryPrintGenerator*)>>;

// What the main window's start-up and menus use of the channel dictionary,
// the configuration document, the configuration conversion, the comms setup
// and the event details. The main window runs with the program's own unless
// a test gives fakes.
class IMainFormServices {
public:
    virtual ~IMainFormServices() = default;

    // Whether the program-wide channel dictionary loaded; the first call
    // loads it, and its filers report their own errors.
    virtual bool ChannelDictionaryLoaded() = 0;
    // The channel summary report over a configuration tree.
    virtual SummaryPrintGeneratorPtr CreateChannelReportPrintGenerator(CKvrConfigTree& tree) = 0;

    // The one-time upgrade of the configuration files in the folder,
    // remembered under the marker name; reports its own results.
    virtual void RunConfigUpgrade(const std::string& markerName, const std::string& folder) = 0;

    // Reads the device-type lists ("AsyncDeviceList", "CANDeviceList") from
    // the registry; raises Exception when they cannot be read.
    virtual void LoadCommsDeviceTypeLists() = 0;

    // True when there is a current event and the registry value "Last Event
    // Change" exists and differs from today's date; false on any error.
    virtual bool EventSettingsOutOfDate() = 0;
};

// The program's own.
IMainFormServices& ProgramMainFormServices();
