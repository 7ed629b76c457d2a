/*
 * Fills the Connections and Constants parts of the tree from fixed areas of the configuration
 * image, and checks the sources of the channels the tree holds. Each area is tested before use, so
 * one that is not available leaves out its own part and the rest is still built.
 */
#include "config/tree/channel_source_test.h"
#include "config/tree/device_config_tree.h"
#include "config/tree/function_sections.h"

#include <string>

// "Connections": the communications templates, the CAN bus statistics
// channels (outputs of the group itself) and the devices.
template <class Dev>
void CDeviceConfigTree<Dev>::BuildCommsSystems(System* connections)
{
    using namespace function_sections;
    const CTreeImageView image = GetImageView();
    if (const CTreeImageView comms = image.Area(kComms, kCommsBytes)) {
        // The CAN offset counts from the start of the image, but the area is cut from the
        // communications block, so the block's own start is taken off.
        const std::int64_t canStart = kCanTemplatesOffset - kComms;
        AddCommunicationsSystems(connections, comms.Area(0, kSerialTemplateCount * kSerialTemplateBytes),
                                 static_cast<std::int32_t>(kSerialTemplateCount),
                                 comms.Area(canStart, kCanTemplateCount * kCanTemplateBytes),
                                 static_cast<std::int32_t>(kCanTemplateCount));
    }
    const struct {
        std::int64_t Offset;
        const char* Role;
    } statistics[] = {{kCanRxErrorsOffset, " RX Error Count"},
                      {kCanTxErrorsOffset, " TX Error Count"},
                      {kCanUtilisationOffset, " Utilization"}};
    // The counters of one statistic lie 4 bytes apart, one per bus. Bus 1 of the first row is read
    // at kCanRxErrorsOffset + 4 and named "CAN Bus 1 RX Error Count".
    for (const auto& statistic : statistics)
        for (std::int64_t bus = 0; bus < kCanBusCount; ++bus)
            AddOutputField(connections, image, statistic.Offset + 4 * bus,
                           "CAN Bus " + std::to_string(bus) + statistic.Role);
    const CTreeImageView devices = image.Area(kExpanderBlocks, kExpanderBlocksBytes);
    const CTreeImageView outputs = image.Area(kAuxOutputs, kAuxOutputsBytes);
    // Devices need both areas, so if either is absent none are built.
    if (devices && outputs)
        BuildDeviceSystems(connections, devices, outputs);
}

// "Constants" under "Calculations": one output per constant channel set.
template <class Dev>
void CDeviceConfigTree<Dev>::BuildConstantsSystem(System* calculations, const CTreeImageView& block)
{
    using namespace function_sections;
    if (!block)
        return;
    System* constants = CreateSystem("Constants", 53, calculations);
    // The channel set is at the start of each record; record 0 becomes "Constant 1".
    for (std::int64_t i = 0; i < kConstantCount; ++i)
        AddOutputField(constants, block.Record(0, kConstantBytes, i, kConstantCount), 0,
                       "Constant " + std::to_string(i + 1));
    constants->SetFlags(tree_flags::kSystemConnection | tree_flags::kSystemConstants);
    FinishSystem(constants);
}

// One test object sees every channel in turn and gathers a single result, so only channels already
// in the tree count. It has to run after the systems are built.
template <class Dev>
std::int32_t CDeviceConfigTree<Dev>::CheckChannelSources()
{
    CChannelSourceTest<Dev> test(HasTelemetryLink());
    for (const auto& node : GetChannels())
        test.Apply(*node);
    return test.GetResult();
}

// The member templates are defined in a source file, so each device kind must be instantiated
// here; a kind left out fails at link time where it is used.
#define KVR_INSTANTIATE_CONNECTIONS(Kind)                                                                 \
    template void CDeviceConfigTree<Kind>::BuildCommsSystems(System*);                                    \
    template void CDeviceConfigTree<Kind>::BuildConstantsSystem(System*, const CTreeImageView&);          \
    template std::int32_t CDeviceConfigTree<Kind>::CheckChannelSources();

KVR_INSTANTIATE_CONNECTIONS(Dev_WFT)
KVR_INSTANTIATE_CONNECTIONS(Dev_RQV3)
KVR_INSTANTIATE_CONNECTIONS(Dev_NQV3)
KVR_INSTANTIATE_CONNECTIONS(Dev_HQV3)
