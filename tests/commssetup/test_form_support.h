#pragma once

#include "app/channels/kvr_channel_services.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "tests/channels/channel_test_support.h"

#include <cstdint>

namespace commstest {

// Channels the comms window tests assign: two plain ones and one timed in
// milliseconds (raw thousandths of a second).
constexpr std::int16_t kEngineSpeed = 5;
constexpr std::int16_t kOilPressure = 6;
constexpr std::int16_t kLapTime = 7;

// A KVR configuration whose dictionary lists the test channels.
class CommsDocument {
public:
    CommsDocument()
    {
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
    CDeviceConfigT<Dev_WFT> Document;
};

} // namespace commstest
