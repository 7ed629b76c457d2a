/*
 * Turns the stored serial and CAN templates into a "Communications" branch of the configuration
 * tree. Both halves follow the same path: cut one template out of its area, create a system for
 * it, add its diagnostic channel, ask the matching device type list whether it transmits, then
 * hand its item area to AddCommsItems. Systems are finished from the inside out, the channel list
 * before its port or bus and the group after its last template. One telemetry flag is gathered
 * across both loops and stored once at the end.
 */
#include "config/comms_device_type_list.h"
#include "config/tree/comms_template_layout.h"
#include "config/tree/device_config_tree.h"
#include "config/tree/function_sections.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// Whole templates of recordBytes that the area holds, never more than count.
std::int64_t TemplatesInArea(const CTreeImageView& area, std::int64_t recordBytes, std::int32_t count)
{
    // The division drops a template that is cut off at the end of the area: room for two and a
    // half templates with a count of 5 gives 2. A negative count gives 0, so the loops below do
    // not run.
    return std::clamp<std::int64_t>(count, 0, area.Size() / recordBytes);
}

} // namespace

// "Communications": "RS232" with one system per serial port and "CAN" with
// one per CAN template, each with its diagnostic channel and the list of
// channels it receives or transmits. Records whether any template talks to
// a telemetry device.
template <class Dev>
void CDeviceConfigTree<Dev>::AddCommunicationsSystems(System* parent, const CTreeImageView& serialTemplates,
                                                      std::int32_t serialCount, const CTreeImageView& canTemplates,
                                                      std::int32_t canCount)
{
    using namespace comms_layout;
    using namespace function_sections;
    // Both areas are needed: if either view tests false, no system is created for the other one
    // either, and SetTelemetryLink is not called.
    if (!serialTemplates || !canTemplates)
        return;
    const CommsDeviceTypeList& asyncTypes = GetAsyncDeviceTypeList();
    const CommsDeviceTypeList& canTypes = GetCanDeviceTypeList();
    System* communications = CreateSystem("Communications", 16, parent);
    System* serialGroup = CreateSystem("RS232", 17, communications);
    // The group, its ports and their lists carry kSystemComms2; the CAN branch carries
    // kSystemComms1 at the same three levels.
    serialGroup->SetFlags(tree_flags::kSystemComms2);
    bool telemetry = false;

    const std::int64_t serials = TemplatesInArea(serialTemplates, kSerialTemplateBytes, serialCount);
    for (std::int64_t i = 0; i < serials; ++i) {
        const CTreeImageView block = serialTemplates.Record(0, kSerialTemplateBytes, i, serials);
        // The name field runs from kSerialName to the end of the template, so its length follows
        // from the template size.
        const std::string name = FieldText(block, kSerialName, kSerialTemplateBytes - kSerialName);
        // Ports 1 and 2 are the receive-only ports 0 and 1.
        const std::string portName =
            (i == 1 || i == 2) ? "RX " + std::to_string(i - 1) + " " + name : "TX/RX " + name;
        // With the name "GPS", index 0 becomes "TX/RX GPS", index 1 "RX 0 GPS", index 2 "RX 1 GPS"
        // and index 3 "TX/RX GPS" again.
        System* port = CreateSystem(portName, 18, serialGroup);
        AddOutputField(port, block, kSerialDiagnostic, "Diagnostic");
        AddInputField(port, block, kSerialCarrierDetect, "Carrier detect");
        port->SetFlags(tree_flags::kSystemConnection);
        port->SetFlags(tree_flags::kSystemComms2);
        const std::int16_t type = block.Int16(0);
        const bool transmit = asyncTypes.IsTransmitMessage(type);
        // Once true, the flag stays true: later templates cannot clear it.
        telemetry = telemetry || asyncTypes.IsTelemetry(type);
        System* list = CreateSystem(transmit ? "Transmitted Channels" : "Received Channels", 19, port);
        if (!transmit)
            list->SetFlags(tree_flags::kSystemConnection);
        list->SetFlags(tree_flags::kSystemComms2);
        AddCommsItems(list, block.Area(kItemsAreaOffset, kItemsAreaBytes), transmit);
        FinishSystem(list);
        FinishSystem(port);
    }
    FinishSystem(serialGroup);

    System* canGroup = CreateSystem("CAN", 20, communications);
    canGroup->SetFlags(tree_flags::kSystemComms1);
    // One counter per bus, all starting at 0 and kept across the whole loop, so templates are
    // numbered within their bus and not by their place in the area.
    std::array<std::int32_t, kCanBusCount> busCounters{};
    const std::int64_t cans = TemplatesInArea(canTemplates, kCanTemplateBytes, canCount);
    for (std::int64_t i = 0; i < cans; ++i) {
        const CTreeImageView block = canTemplates.Record(0, kCanTemplateBytes, i, cans);
        const CTreeImageView items = block.Area(kItemsAreaOffset, kItemsAreaBytes);
        const std::string name = FieldText(block, kCanName, kCanNameBytes);
        const std::int16_t type = block.Int16(0);
        const std::int16_t bus = block.Int16(kCanBus);
        // A name, a nonzero type or any listed item is enough to count as in use. Unused templates
        // still get a system, but take no number from the others.
        const bool inUse = !name.empty() || type != 0 || HasCommsItems(items);
        // A bus outside the six counts nothing and shows 0.
        std::int32_t ordinal = 0;
        if (inUse && bus >= 0 && bus < kCanBusCount)
            ordinal = ++busCounters[static_cast<std::size_t>(bus)];
        // Used templates on buses 0, 1 and 0 are labelled "Bus 0 (1)", "Bus 1 (1)" and "Bus 0
        // (2)". An unused one on bus 0 between them would show "Bus 0 (0)" and leave the rest
        // unchanged.
        System* can = CreateSystem("Bus " + std::to_string(bus) + " (" + std::to_string(ordinal) + ") " + name, 21,
                                   canGroup);
        can->SetFlags(tree_flags::kSystemConnection);
        can->SetFlags(tree_flags::kSystemComms1);
        AddOutputField(can, block, kCanDiagnostic, "Diagnostic");
        const bool transmit = canTypes.IsTransmitMessage(type);
        // An async expander carries a serial device behind the CAN template, so its second type
        // field is looked up in the async list. That field is consulted only when the CAN type is
        // an expander.
        telemetry = telemetry || canTypes.IsTelemetry(type) ||
                    (canTypes.IsAsyncExpander(type) && asyncTypes.IsTelemetry(block.Int16(kCanExpanderSerialType)));
        System* list = CreateSystem(transmit ? "Transmitted Channels" : "Received Channels", 22, can);
        if (!transmit)
            list->SetFlags(tree_flags::kSystemConnection);
        list->SetFlags(tree_flags::kSystemComms1);
        AddCommsItems(list, items, transmit);
        FinishSystem(list);
        FinishSystem(can);
    }
    FinishSystem(canGroup);
    FinishSystem(communications);
    SetTelemetryLink(telemetry);
}

template void CDeviceConfigTree<Dev_WFT>::AddCommunicationsSystems(System*, const CTreeImageView&, std::int32_t,
                                                                   const CTreeImageView&, std::int32_t);
template void CDeviceConfigTree<Dev_RQV3>::AddCommunicationsSystems(System*, const CTreeImageView&, std::int32_t,
                                                                    const CTreeImageView&, std::int32_t);
template void CDeviceConfigTree<Dev_NQV3>::AddCommunicationsSystems(System*, const CTreeImageView&, std::int32_t,
                                                                    const CTreeImageView&, std::int32_t);
template void CDeviceConfigTree<Dev_HQV3>::AddCommunicationsSystems(System*, const CTreeImageView&, std::int32_t,
                                                                    const CTreeImageView&, std::int32_t);
