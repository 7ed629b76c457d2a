#include "connections/device_tree_image.h"

#include "config/document/config_image.h"
#include "config/document/device_config_helper.h"
#include "device/device_config.h"
#include "device/expanders.h"
#include "device/gexnet_visitor.h"
#include "device/quarn_device.h"
#include "foundation/feedback_collector.h"

#include <span>

namespace {

// Every expander of a tree with a valid expander address, depth first.
class ExpanderCollector : public CBaseGexnetVisitor {
public:
    explicit ExpanderCollector(CExpanderCollection& expanders) : m_expanders(expanders) {}
    bool EnterDevice(IQuarnDevice& device) override
    {
        m_expanders.AddExpander(&device);
        return true;
    }

private:
    CExpanderCollection& m_expanders;
};

} // namespace

void BuildDeviceTreeIntoImage(CDeviceConfig& config, std::uint16_t serial)
{
    IQuarnDevice* root = config.GetRootDevice();
    if (root == nullptr)
        return;
    if (CDeviceConfigHelper* helper = config.GetHelper()) {
        CFeedbackCollectorImpl collector;
        helper->Build(collector, serial);
    }
    CExpanderCollection expanders;
    ExpanderCollector collect(expanders);
    root->Accept(collect);
    const auto comms = static_cast<std::size_t>(config_image::kCommsOffset);
    const auto size = static_cast<std::size_t>(config.GetImageSize());
    if (config.GetConstImage() != nullptr && size >= comms + kCanMessageTemplatesEnd)
        config.WriteImage().Edit(
            [&](std::span<std::uint8_t> image) { expanders.StoreInImage(image.subspan(comms, size - comms)); });
}
