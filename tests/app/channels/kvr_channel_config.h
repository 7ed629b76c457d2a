#pragma once

// A KVR configuration document for the channel window tests: a dictionary
// layer of defaults below the document's own filer, and an image whose
// gear detection and lap gain/loss areas generate and read a few channels.
//
//   Gear Detection  reads  40 Vehicle Speed ("Input"), 45 Engine RPM ("Input RPM")
//                   makes  42 Gear ("Output")
//   Lap Gain/Loss   reads  46 Lap Distance ("Lap distance"), 42 Gear ("Running lap time")
//                   makes  41 Lap Gain ("Running difference"), 47 (not in the dictionary, "Final difference")

#include "app/channels/kvr_channel_services.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/config_image.h"
#include "config/document/device_config_t.h"
#include "config/tree/calc_sections.h"
#include "tests/app/channels/channel_windows_support.h"

#include <cstring>
#include <string>

namespace kvrchan {

using KvrDocument = CDeviceConfigT<Dev_WFT>;

class KvrChannelConfig {
public:
    KvrChannelConfig()
    {
        ChannelList& list = *m_defaults.GetChannelList();
        list.InsertCategory(chanwin::Category(1, -1, 1, "Engine"));
        list.InsertCategory(chanwin::Category(2, -1, 2, "Chassis"));
        list.AddChannel(chanwin::Entry(40, "Vehicle Speed", 2));
        list.AddChannel(chanwin::Entry(41, "Lap Gain", 2));
        list.AddChannel(chanwin::Entry(42, "Gear", 1));
        list.AddChannel(chanwin::Entry(45, "Engine RPM", 1));
        list.AddChannel(chanwin::Entry(46, "Lap Distance", 2));
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();

        // Only the two areas below mention channels.
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* image = written.data();
            std::memset(image + calc_sections::kGearDetectionOffset, 0, calc_sections::kGearDetectionBytes);
            std::memset(image + calc_sections::kLapGainLossOffset, 0, 40);
            SetChanx(calc_sections::kGearDetectionOffset + 0, 40);
            SetChanx(calc_sections::kGearDetectionOffset + 4, 45);
            SetChanx(calc_sections::kGearDetectionOffset + 8, 42);
            SetChanx(calc_sections::kLapGainLossOffset + 0, 46);
            SetChanx(calc_sections::kLapGainLossOffset + 4, 42);
            SetChanx(calc_sections::kLapGainLossOffset + 8, 41);
            SetChanx(calc_sections::kLapGainLossOffset + 12, 47);
        });
    }

    void SetChanx(std::int64_t offset, std::int16_t id)
    {
        Document.WriteImage().SetWord(static_cast<std::int32_t>(offset), id);
        Document.WriteImage().SetWord(static_cast<std::int32_t>(offset + 2), 0);
    }
    void SetText(std::int32_t offset, const std::string& text)
    {
        Document.WriteImage().Edit([&](std::span<std::uint8_t> image) {
            std::memcpy(image.data() + offset, text.c_str(), text.size() + 1);
        });
    }
    CChannelListFiler& Defaults() { return m_defaults; }
    CChannelListFiler& Filer() { return *Document.GetChannelListFiler(); }

private:
    // The process-wide dictionary, which every document is made over, must
    // not ask for its files.
    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    CChannelListFiler m_defaults{nullptr};

public:
    KvrDocument Document;
};

} // namespace kvrchan
