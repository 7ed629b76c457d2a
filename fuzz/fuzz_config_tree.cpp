// The configuration tree of a KVR document built over outside bytes: the
// input, repeated, fills each settings area of the calculation builders; the
// rest of the image keeps the document's defaults. The roots are walked end
// to end; every system hangs under its parent and every channel it names is
// one of the tree's nodes. Built again collecting conflicts, it reports
// each channel written twice in whole messages.
#include "config/document/device_config_t.h"
#include "config/tree/calc_item_sections.h"
#include "config/tree/calc_sections.h"
#include "config/tree/device_config_tree.h"
#include "device/kvr/dev_wft.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <set>
#include <string>

namespace {

using Tree = CDeviceConfigTree<Dev_WFT>;
using System = Tree::System;
using Channel = Tree::Channel;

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

void Fill(std::uint8_t* image, std::int32_t imageSize, const std::uint8_t* data, std::size_t size)
{
    for (const Area& area : kAreas) {
        KVR_FUZZ_REQUIRE(area.Offset >= 0 && area.Offset + area.Bytes <= imageSize);
        for (std::int64_t i = 0; i < area.Bytes; ++i)
            image[area.Offset + i] = size == 0 ? 0 : data[static_cast<std::size_t>(i) % size];
    }
}

void Walk(Tree& tree, const System& system, const std::set<const Channel*>& nodes, int depth)
{
    KVR_FUZZ_REQUIRE(depth < 64);
    KVR_FUZZ_REQUIRE(system.GetTree() == &tree);
    (void)system.GetPath();
    for (const auto& [role, node] : system.GetInputs()) {
        KVR_FUZZ_REQUIRE(nodes.count(node) == 1);
        KVR_FUZZ_REQUIRE(tree.FindChannelById(node->GetChannelId()) != nullptr);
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
    for (const auto& node : tree.GetChannels())
        nodes.insert(node.get());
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
    CDeviceConfigT<Dev_WFT> document;
    Fill(document.GetImage(), document.GetImageSize(), data, size);

    // Once as the views build it, once collecting the channels written twice
    // as the checks do: four message lines for each.
    for (const bool collect : {false, true}) {
        Tree tree(&document, 0);
        tree.SetCollectConflicts(collect);
        WalkTree(tree);
        KVR_FUZZ_REQUIRE(collect ? tree.GetMessages().size() % 4 == 0 : !tree.HasMessages());
    }
    return 0;
}
