#pragma once

#include "app/channels/kvr_channel_services.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "commssetup/comms_setup_services.h"
#include "config/document/device_config_t.h"
#include "tests/channels/channel_test_support.h"
#include "tests/setup/overloaded_document.h"

#include <cstdint>

namespace commstest {

// Channels the comms window tests assign: two plain ones and one timed in
// milliseconds (raw thousandths of a second).
constexpr std::int16_t kEngineSpeed = 5;
constexpr std::int16_t kOilPressure = 6;
constexpr std::int16_t kLapTime = 7;

// A KVR configuration whose dictionary lists the test channels; it can be
// made to hold more channels than the logger takes.
class CommsDocument {
public:
    CommsDocument()
    {
        // The program's own wiring, once: the comms filer of every document kind.
        static const bool installed = (InstallCommsSetupServices(), true);
        (void)installed;
        ChannelList& list = *m_defaults.GetChannelList();
        list.AddChannel(chantest::Entry(kEngineSpeed, "Engine Speed"));
        list.AddChannel(chantest::Entry(kOilPressure, "Oil Pressure"));
        CHANNEL_LIST_ENTRY lap = chantest::Entry(kLapTime, "Lap Time");
        lap.DataType = 2;
        lap.Units = 1;
        lap.DecimalExponent = -3;
        list.AddChannel(lap);
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
    }

private:
    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    KvrChannelWindowsScope m_windows;
    CChannelListFiler m_defaults {nullptr};

public:
    setuptest::OverloadedDocument Document;
};

} // namespace commstest

#include "config/comms_device_type_list.h"

namespace commstest {

// Device type values of the test lists, one per way the windows treat a device.
constexpr std::int16_t kSerialEcu = 1;           // receives from an engine controller
constexpr std::int16_t kSerialTransmit = 2;      // the logger transmits to it
constexpr std::int16_t kSerialTelemetryEcu = 3;
constexpr std::int16_t kSerialTelemetry = 4;     // telemetry, not an engine controller
constexpr std::int16_t kCanReceive = 1;
constexpr std::int16_t kCanTransmit = 2;
constexpr std::int16_t kCanExpander = 3;         // a serial device behind a CAN expander
constexpr std::int16_t kCanTelemetry = 4;
constexpr std::int16_t kCanFastReceive = 7;

// Fills the program-wide device type lists while it lives.
class DeviceTypesScope {
public:
    DeviceTypesScope()
    {
        // Transmit, telemetry, async expander, ECU, name.
        GetAsyncDeviceTypeList().SetEntries({{kSerialEcu, false, false, false, true, "Serial ECU"},
                                             {kSerialTransmit, true, false, false, false, "Serial Display"},
                                             {kSerialTelemetryEcu, false, true, false, true, "Serial Telemetry ECU"},
                                             {kSerialTelemetry, false, true, false, false, "Serial Telemetry"}});
        GetCanDeviceTypeList().SetEntries({{kCanReceive, false, false, false, false, "CAN Receive"},
                                           {kCanTransmit, true, false, false, false, "CAN Transmit"},
                                           {kCanExpander, false, false, true, false, "CAN Serial Expander"},
                                           {kCanTelemetry, false, true, false, false, "CAN Telemetry"},
                                           {kCanFastReceive, false, false, false, false, "CAN Fast ECU"}});
    }
    ~DeviceTypesScope()
    {
        GetAsyncDeviceTypeList().SetEntries({});
        GetCanDeviceTypeList().SetEntries({});
    }
    DeviceTypesScope(const DeviceTypesScope&) = delete;
    DeviceTypesScope& operator=(const DeviceTypesScope&) = delete;
};

} // namespace commstest
