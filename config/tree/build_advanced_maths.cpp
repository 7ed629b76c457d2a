#include "config/document/config_image.h"
#include "config/document/device_config_t.h"
#include "config/tree/calc_item_sections.h"
#include "config/tree/device_config_tree.h"

#include "channels/dictionary/channel_list.h"
#include "maths/chanx_pairs_retriever.h"
#include "maths/math_expression.h"
#include "maths/maths_code_walker.h"

#include <cstdint>
#include <string>

namespace {

// The dictionary name of a channel an expression writes; "Channel Not Found"
// for an id the dictionary lacks, empty for no channel.
std::string WrittenChannelName(const ChannelList* dictionary, std::int16_t id)
{
    if (dictionary != nullptr)
        return dictionary->GetChannelName(id, "Channel Not Found", "");
    return id > 0 ? "Channel Not Found" : "";
}

} // namespace

// Advanced maths: one system listing the output of every expression of the
// document and, from the compiled code in the image, every channel that code
// reads, under the name of the channel the reading expression writes.
template <class Dev>
void CDeviceConfigTree<Dev>::BuildAdvancedMathsSystem(System* parent, const CTreeImageView& block)
{
    CDeviceConfigT<Dev>* document = GetDocument();
    if (document == nullptr)
        return;
    System* maths = CreateSystem("Advanced Maths", 52, parent);
    maths->SetFlags(tree_flags::kSystemCalculation);

    // Expressions without an output still count.
    std::int32_t number = 0;
    for (CMathExpressionExt<Dev>& expression : document->GetMathExpressions()) {
        ++number;
        CHANX* output = &expression.OutputChannel;
        const std::int16_t id = ReadChanxId(output);
        if (id <= 0)
            continue;
        Channel* node = GetChannel(output);
        if (id != config_image::kBeaconChannel)
            node->SetFlags(tree_flags::kChannel32Bit);
        maths->AddOutput(node, " Maths Expression No " + std::to_string(number));
    }

    // The code is walked in place so that the input nodes point at their
    // records in the image; the image keeps its words aligned.
    const CTreeImageView code = block.Area(0, calc_sections::kAdvancedMathsCodeAreaBytes);
    const bool aligned = code && reinterpret_cast<std::uintptr_t>(code.Data()) % alignof(std::int16_t) == 0;
    ChanxPairs pairs;
    CChanxPairsRetriever<Dev> retriever(pairs);
    if (aligned && WalkAdvancedMathsCode<Dev>(retriever, reinterpret_cast<std::int16_t*>(code.Data()))) {
        const ChannelList* dictionary = GetDeviceConfig() != nullptr ? GetDeviceConfig()->GetChannelList() : nullptr;
        // One input per channel id, ascending; the first read in code order
        // names the expression.
        for (auto it = pairs.begin(); it != pairs.end(); it = pairs.upper_bound(it->first)) {
            if (it->first <= 0)
                continue;
            const auto [read, written] = it->second;
            const std::string writer = WrittenChannelName(dictionary, ReadChanxId(written));
            maths->AddInput(GetChannel(read), " Maths Expression " + writer);
        }
    }
    FinishSystem(maths);
}

template void CDeviceConfigTree<Dev_WFT>::BuildAdvancedMathsSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_RQV3>::BuildAdvancedMathsSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_NQV3>::BuildAdvancedMathsSystem(System*, const CTreeImageView&);
template void CDeviceConfigTree<Dev_HQV3>::BuildAdvancedMathsSystem(System*, const CTreeImageView&);
