#pragma once

#include "app/channels/kvr_channel_services.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/references/cfg_chan_desc_list.h"
#include "config/document/device_config_t.h"
#include "config/document/config_image.h"
#include "tests/channels/channel_test_support.h"
#include "tests/device/kvr_device_test_support.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace calctest {

class CHandMadeList : public CCfgChanDescList {
public:
    std::unique_ptr<CCfgChanDescList> CreateEmpty() const override { return std::make_unique<CHandMadeList>(); }
};

// A KVR document whose channel reference list can be swapped: overloaded,
// it reports more generated channels than the logger has slots for, written
// into a free stretch of the image as the real list would be; listless, it
// has no references, so the channel limit check rewrites no X word.
class OverloadableDocument : public CDeviceConfigT<Dev_WFT> {
public:
    enum class List { Real, Overloaded, Empty };

    void BuildChanDescList() override
    {
        if (Mode == List::Real) {
            CDeviceConfigT<Dev_WFT>::BuildChanDescList();
            return;
        }
        auto list = std::make_unique<CHandMadeList>();
        list->SetImage(GetWritableImage(), static_cast<std::size_t>(GetImageSize()));
        constexpr std::int32_t kArea = 100000;
        for (std::int16_t id = 1; Mode == List::Overloaded && id <= 1000; ++id) {
            const std::int32_t at = kArea + 8 * id;
            WriteImage().SetWord(at, id);
            CCfgChanDesc desc(list.get(), at, at + 2);
            desc.SetOutput(true);
            list->GetDescs().push_back(desc);
        }
        SetChanDescList(std::move(list));
    }

    void Use(List mode)
    {
        Mode = mode;
        ClearChanDescList();
    }
    void Overload(bool on) { Use(on ? List::Overloaded : List::Real); }

    List Mode = List::Real;
};

// A document over a dictionary of the given channels, quiet filers.
class CalculationsDocument {
public:
    explicit CalculationsDocument(std::initializer_list<CHANNEL_LIST_ENTRY> channels)
    {
        for (const CHANNEL_LIST_ENTRY& channel : channels)
            m_defaults.GetChannelList()->AddChannel(channel);
        Document.SetChannelListFiler(new CChannelListFiler(&m_defaults), true);
        Document.GetChannelListFiler()->ResetToParent();
    }

    // CAN template 0 receives the channel in its first item.
    void ReceiveOnCan(std::int16_t channel)
    {
        constexpr std::int32_t kCan0 = 52860;
        Document.WriteImage().SetWord(kCan0 + 7688, 1);
        Document.WriteImage().SetWord(kCan0 + 2, channel);
    }

    std::vector<std::uint8_t> Bytes(std::int64_t offset, std::int64_t count)
    {
        const std::uint8_t* at = Document.GetImage() + offset;
        return {at, at + count};
    }

private:
    struct QuietFilers {
        QuietFilers() { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
    } m_quiet;
    KvrChannelWindowsScope m_services;
    kvrdevtest::CKvrDeviceEnvironment m_environment;
    CChannelListFiler m_defaults {nullptr};

public:
    OverloadableDocument Document;
};

inline CHANNEL_LIST_ENTRY Typed(std::int16_t id, const char* name, std::int32_t dataType,
                                std::int16_t decimalExponent = 0)
{
    CHANNEL_LIST_ENTRY entry = chantest::Entry(id, name);
    entry.DataType = dataType;
    entry.DecimalExponent = decimalExponent;
    return entry;
}

inline const char* kChannelLimitText =
    "The maximum number of channels has been exceeded.\nYou should clear some channels and try again.";

} // namespace calctest
