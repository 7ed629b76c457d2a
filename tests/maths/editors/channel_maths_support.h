#pragma once

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/references/cfg_chan_desc_list.h"
#include "config/document/config_image.h"
#include "config/document/device_config_t.h"
#include "device/kvr/dev_wft.h"
#include "maths/editors/channel_maths_section.h"
#include "maths/math_expression.h"
#include "tests/app/channels/channel_windows_support.h"

#include <cstdint>
#include <memory>

namespace chanmathstest {

// Channels of the dictionary; the first four are generated (by advanced
// maths expressions), Vehicle Speed is not.
constexpr std::int16_t kWheelSpeed = 30;     // speed, km/h, 0.1
constexpr std::int16_t kRearWheelSpeed = 31; // the same units
constexpr std::int16_t kOilPressure = 10;    // pressure
constexpr std::int16_t kGear = 42;
constexpr std::int16_t kVehicleSpeed = 40;
constexpr std::int16_t kMathsOut = 7001;
constexpr std::int16_t kCondResult = 7002;

class CHandMadeList : public CCfgChanDescList {
public:
    std::unique_ptr<CCfgChanDescList> CreateEmpty() const override { return std::make_unique<CHandMadeList>(); }
};

// A KVR document whose image, once Overloaded is set, generates more channels
// than the logger has slots for: a thousand outputs in a stretch of the image
// no function reads, their ids written by PrepareOverload.
class ChannelMathsDocument : public CDeviceConfigT<Dev_WFT> {
public:
    static constexpr std::int32_t kArea = 100000;

    void PrepareOverload()
    {
        for (std::int16_t id = 1; id <= 1000; ++id)
            WriteImage().SetWord(kArea + 8 * id, id);
    }
    void BuildChanDescList() override
    {
        if (!Overloaded) {
            CDeviceConfigT<Dev_WFT>::BuildChanDescList();
            return;
        }
        auto list = std::make_unique<CHandMadeList>();
        list->SetImage(GetWritableImage(), static_cast<std::size_t>(GetImageSize()));
        for (std::int16_t id = 1; id <= 1000; ++id) {
            const std::int32_t at = kArea + 8 * id;
            CCfgChanDesc desc(list.get(), at, at + 2);
            desc.SetOutput(true);
            list->GetDescs().push_back(desc);
        }
        SetChanDescList(std::move(list));
    }

    // The list is built the other way from the next request on.
    void SetOverloaded(bool overloaded)
    {
        Overloaded = overloaded;
        ClearChanDescList();
    }

    bool Overloaded = false;
};

class ChannelMathsConfig {
public:
    ChannelMathsConfig()
    {
        ChannelList& list = *m_defaults.GetChannelList();
        list.InsertCategory(chanwin::Category(1, -1, 1, "Maths"));
        list.AddChannel(chanwin::Entry(kWheelSpeed, "Wheel Speed", 1, 4, 2, -1, "WSpd"));
        list.AddChannel(chanwin::Entry(kRearWheelSpeed, "Rear Wheel Speed", 1, 4, 2, -1, "RSpd"));
        list.AddChannel(chanwin::Entry(kOilPressure, "Oil Pressure", 1, 1, 1, 0, "OilP"));
        list.AddChannel(chanwin::Entry(kGear, "Gear", 1));
        list.AddChannel(chanwin::Entry(kVehicleSpeed, "Vehicle Speed", 1, 4, 2, -1));
        list.AddChannel(chanwin::Entry(kMathsOut, "Maths Out", 1));
        list.AddChannel(chanwin::Entry(kCondResult, "Cond Result", 1));
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
        for (const std::int16_t id : {kWheelSpeed, kRearWheelSpeed, kOilPressure, kGear}) {
            CMathExpressionExt<Dev_WFT> generator;
            generator.SetText("1");
            generator.SetOutputChannelId(id);
            Document.GetMathExpressions().push_back(generator);
        }
    }

    CHANNEL_MATHS_SECTION& Section()
    {
        std::uint8_t* found = nullptr;
        Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            found = ChannelMathsSectionOf(&Document, written);
        });
        return *reinterpret_cast<CHANNEL_MATHS_SECTION*>(found);
    }

private:
    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    CChannelListFiler m_defaults {nullptr};

public:
    ChannelMathsDocument Document;
};

// An entry computing the operation from two channels or values into Maths Out.
inline CHANNEL_MATHS_ENTRY Entry(std::int16_t operation, std::int16_t input1, std::int16_t value1,
                                 std::int16_t input2, std::int16_t value2)
{
    CHANNEL_MATHS_ENTRY entry {};
    entry.Operation = operation;
    entry.Input1.ID = input1;
    entry.Value1 = value1;
    entry.Input2.ID = input2;
    entry.Value2 = value2;
    entry.Output.ID = kMathsOut;
    entry.Scale = 1;
    return entry;
}

} // namespace chanmathstest
