#pragma once

#include "channels/references/cfg_chan_desc_list.h"
#include "config/document/config_image.h"
#include "config/document/device_config_t.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace setuptest {

class CScratchList : public CCfgChanDescList {
public:
    std::unique_ptr<CCfgChanDescList> CreateEmpty() const override { return std::make_unique<CScratchList>(); }
};

// A document that, once Overloaded is set, lists more generated channels than
// the logger has slots for. They live in a scratch image of their own, at
// offsets past the end of the document's image, so the channel count check,
// which writes at the references' offsets through the document's image
// handle, writes nothing into the document's image.
class OverloadedDocument : public CDeviceConfigT<Dev_WFT> {
public:
    void BuildChanDescList() override
    {
        if (!Overloaded) {
            CDeviceConfigT<Dev_WFT>::BuildChanDescList();
            return;
        }
        auto list = std::make_unique<CScratchList>();
        list->SetImage(m_scratch.data(), m_scratch.size());
        for (std::int16_t id = 1; id <= kChannels; ++id) {
            const std::int32_t at = kFirst + 8 * id;
            WriteImageInt16(m_scratch.data(), at, id);
            CCfgChanDesc desc(list.get(), at, at + 2);
            desc.SetOutput(true);
            list->GetDescs().push_back(desc);
        }
        SetChanDescList(std::move(list));
    }

    void SetOverloaded(bool overloaded)
    {
        Overloaded = overloaded;
        ClearChanDescList();
    }

    bool Overloaded = false;

private:
    // As many as the logger has channel slots.
    static constexpr std::int16_t kChannels = 1000;
    static constexpr std::int32_t kFirst = kImageSize;
    std::vector<std::uint8_t> m_scratch = std::vector<std::uint8_t>(kFirst + 8 * (kChannels + 2), 0);
};

} // namespace setuptest
