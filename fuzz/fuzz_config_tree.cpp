// The configuration tree of a KVR document built over outside bytes. The
// input starts with two little-endian words: the first chooses the settings
// areas of the calculation builders it fills (bits 0 to 10), whether the
// connections and functions of the document's defaults are built too
// (bit 14) and whether the tree collects conflicts (bit 15); the second is
// the offset inside each chosen area where the rest of the input is written
// once. Every other byte of those areas is zero, so an input builds only
// the systems it names. The roots are walked end to end; every system hangs
// under its parent and every channel it names is one of the tree's nodes. A
// tree collecting conflicts reports each channel written twice in whole
// messages; one that does not, none.
#include "config/document/device_config_t.h"
#include "config/tree/calc_item_sections.h"
#include "config/tree/calc_sections.h"
#include "config/tree/device_config_tree.h"
#include "device/kvr/dev_wft.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Tree = CDeviceConfigTree<Dev_WFT>;
using System = Tree::System;
using Channel = Tree::Channel;

// The input reaches only the calculations: the connections and functions of
// the defaults are the same for every input and cost more than most inputs.
class CalculationsTree : public Tree {
public:
    CalculationsTree(CDeviceConfigT<Dev_WFT>* document, bool whole) : Tree(document, 0), m_whole(whole) {}
    void BuildCommsSystems(System* connections) override
    {
        if (m_whole)
            Tree::BuildCommsSystems(connections);
    }
    void BuildFunctionSystems(System* functions) override
    {
        if (m_whole)
            Tree::BuildFunctionSystems(functions);
    }

private:
    bool m_whole;
};

struct Area {
    std::int64_t Offset;
    std::int64_t Bytes;
};

constexpr Area kAreas[] = {
    {calc_sections::kLapTimeNumberOffset, calc_sections::kLapTimeNumberBytes},
    {calc_sections::kSpeedDistanceOffset, calc_sections::kSpeedDistanceBytes},
    {calc_sections::kLapGainLossOffset, calc_sections::kLapGainLossBytes},
    {calc_sections::kGearDetectionOffset, calc_sections::kGearDetectionBytes},
    {calc_sections::kFuelPredictionOffset, calc_sections::kFuelPredictionBytes},
    {calc_sections::kAuxTablesOffset, calc_sections::kAuxTablesBytes},
    {calc_sections::kTimersOffset, calc_sections::kTimersBytes},
    {calc_sections::kMinMaxOffset, calc_sections::kMinMaxBytes},
    {calc_sections::kUserConditionsOffset, calc_sections::kUserConditionsBytes},
    {calc_sections::kChannelMathsOffset, calc_sections::kChannelMathsBytes},
    {calc_sections::kAdvancedMathsOffset, calc_sections::kAdvancedMathsBytes},
};

// Room for the largest single item (a 3D table); the offset reaches the rest.
constexpr std::size_t kMaxPatternBytes = 1024;

void Fill(std::uint8_t* image, std::int32_t imageSize, unsigned areas, std::size_t offset,
          const std::uint8_t* data, std::size_t size)
{
    size = std::min(size, kMaxPatternBytes);
    for (std::size_t a = 0; a < std::size(kAreas); ++a) {
        const Area& area = kAreas[a];
        KVR_FUZZ_REQUIRE(area.Offset >= 0 && area.Offset + area.Bytes <= imageSize);
        const auto bytes = static_cast<std::size_t>(area.Bytes);
        std::uint8_t* start = image + area.Offset;
        std::memset(start, 0, bytes);
        if ((areas & (1u << a)) == 0)
            continue;
        const std::size_t at = offset % bytes;
        std::memcpy(start + at, data, std::min(size, bytes - at));
    }
}

void Walk(Tree& tree, const System& system, const std::set<const Channel*>& nodes, int depth)
{
    KVR_FUZZ_REQUIRE(depth < 64);
    KVR_FUZZ_REQUIRE(system.GetTree() == &tree);
    (void)system.GetPath();
    for (const auto& [role, node] : system.GetInputs()) {
        KVR_FUZZ_REQUIRE(nodes.count(node) == 1);
        (void)tree.GetChannelName(node);
    }
    for (const auto& [role, node] : system.GetOutputs()) {
        KVR_FUZZ_REQUIRE(nodes.count(node) == 1);
        KVR_FUZZ_REQUIRE(node->GetSource() != nullptr);
        (void)system.GetOutputRole(node);
        (void)tree.GetChannelName(node);
    }
    for (const auto& child : system.GetChildren()) {
        KVR_FUZZ_REQUIRE(child->GetParent() == &system);
        Walk(tree, *child, nodes, depth + 1);
    }
}

void WalkTree(Tree& tree)
{
    const auto& roots = tree.GetRootSystems();
    KVR_FUZZ_REQUIRE(tree.IsBuilt());
    std::set<const Channel*> nodes;
    std::map<std::int16_t, const Channel*> firstById;
    for (const auto& node : tree.GetChannels()) {
        nodes.insert(node.get());
        firstById.emplace(node->GetChannelId(), node.get());
    }
    // One node per id, and the lookup finds it (a sample: each lookup walks the list).
    KVR_FUZZ_REQUIRE(firstById.size() == nodes.size());
    int looked = 0;
    for (auto it = firstById.begin(); it != firstById.end() && looked < 8; ++it, ++looked)
        KVR_FUZZ_REQUIRE(tree.FindChannelById(it->first) == it->second);
    if (!firstById.empty())
        KVR_FUZZ_REQUIRE(tree.FindChannelById(firstById.rbegin()->first) == firstById.rbegin()->second);
    for (const auto& root : roots) {
        KVR_FUZZ_REQUIRE(root->GetParent() == nullptr);
        Walk(tree, *root, nodes, 0);
    }
    for (const auto& node : tree.GetChannels())
        for (const System* consumer : node->GetConsumers())
            KVR_FUZZ_REQUIRE(consumer != nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvrfuzz::QuietChannelFilers();
    // One document for every input: building it costs more than a tree. The
    // tree may write channel index words into the image, so each input
    // starts from the defaults again.
    static CDeviceConfigT<Dev_WFT> document;
    static const std::vector<std::uint8_t> defaults(document.GetImage(),
                                                    document.GetImage() + document.GetImageSize());
    auto word = [&](std::size_t at) { return at + 1 < size ? unsigned(data[at] | (data[at + 1] << 8)) : 0u; };
    const unsigned selector = word(0);
    const std::size_t skip = std::min<std::size_t>(size, 4);
    document.WriteImage().Edit([&](std::span<std::uint8_t> image) {
        std::copy(defaults.begin(), defaults.end(), image.data());
        Fill(image.data(), document.GetImageSize(), selector & 0x7FF, word(2), data + skip, size - skip);
    });

    const bool collect = (selector & 0x8000) != 0;
    CalculationsTree tree(&document, (selector & 0x4000) != 0);
    tree.SetCollectConflicts(collect);
    WalkTree(tree);
    // Four message lines for each channel written twice.
    KVR_FUZZ_REQUIRE(collect ? tree.GetMessages().size() % 4 == 0 : !tree.HasMessages());
    return 0;
}
