/*
 * Gathers the channels a zero sensor group may still take, from two sources into one allow list.
 * BuildAllowedZeroChannels first collects the ids already in the group, then sends a visitor
 * through the device tree for analogue pins, and last scans the comms templates in the
 * configuration image. Both steps test against the same set of used ids.
 */
#include "online/allowed_zero_channels.h"

#include "channels/dictionary/channel_list_entry.h"
#include "channels/ui/channel_select_filter.h"
#include "config/comms_device_type_list.h"
#include "config/document/config_image.h"
#include "config/image/image_build_layout.h"
#include "device/device_config.h"
#include "device/device_pin.h"
#include "device/quarn_device.h"
#include "online/zero_sensor_mgr.h"

#include <algorithm>

namespace {

constexpr std::int16_t kAnglePercentage = 7;
// Record fields of a comms message setup.
constexpr std::int32_t kCanType = 0;
constexpr std::int32_t kAsyncType = 8022;
constexpr std::int32_t kAllListsFlag = 7686;
constexpr std::int32_t kListCounts = 7688;
constexpr std::int32_t kEntries = 2;
constexpr std::int32_t kListBytes = 480;
constexpr std::int32_t kEntryBytes = 30;
constexpr std::int32_t kLists = 16;
constexpr std::int32_t kEntriesPerList = 16;

// The CAN type decides, except for an async expander, whose own message type field is looked up in
// the async list instead.
bool IsTransmitSetup(const std::uint8_t* image, std::int32_t record)
{
    const std::int16_t canType = ReadImageInt16(image, record + kCanType);
    if (GetCanDeviceTypeList().IsAsyncExpander(canType))
        return GetAsyncDeviceTypeList().IsTransmitMessage(ReadImageInt16(image, record + kAsyncType));
    return GetCanDeviceTypeList().IsTransmitMessage(canType);
}

void AddCommsChannels(const std::uint8_t* image, std::int32_t imageSize, const std::set<std::int16_t>& used,
                      ChannelSelectAllowList& allowed)
{
    using namespace image_build;
    if (!image || imageSize < kCanTemplates + kCanTemplateCount * kCanTemplateBytes)
        return;
    for (std::int32_t r = 0; r < kCanTemplateCount; ++r) {
        const std::int32_t record = kCanTemplates + r * kCanTemplateBytes;
        if (IsTransmitSetup(image, record))
            continue;
        // With the flag clear just the first list is read, whatever the other counts hold.
        const std::int32_t lists = ReadImageInt16(image, record + kAllListsFlag) != 0 ? kLists : 1;
        for (std::int32_t j = 0; j < lists; ++j) {
            // A count of 40 is held to 16 entries, and a negative one reads none.
            const std::int32_t count =
                std::clamp<std::int32_t>(ReadImageInt16(image, record + kListCounts + 2 * j), 0, kEntriesPerList);
            for (std::int32_t k = 0; k < count; ++k) {
                // List 1, entry 2 is read at record byte 2 + 480 + 60 = 542.
                const std::int16_t id = ReadImageInt16(image, record + kEntries + j * kListBytes + k * kEntryBytes);
                if (id > 0 && used.count(id) == 0)
                    allowed.AddChannel(id);
            }
        }
    }
}

} // namespace

bool CAllowedAnalogChannelsRetriever::EnterInputPin(IInputPin& pin)
{
    const std::int16_t id = pin.GetChannelId();
    CHANNEL_LIST_ENTRY entry {};
    // The entry is looked up after the cheaper tests, and its DataType counts just when the lookup
    // succeeded.
    if (pin.IsAnalog() && id > 0 && m_used.count(id) == 0 && pin.GetChannelEntry(&entry)
        && entry.DataType != kAnglePercentage)
        m_allowed.AddChannel(id);
    return true;
}

std::unique_ptr<ChannelSelectAllowList> BuildAllowedZeroChannels(CZeroSensorGroup& group, CDeviceConfig& config)
{
    auto allowed = std::make_unique<ChannelSelectAllowList>();
    std::set<std::int16_t> used;
    group.CollectChannelIds(used);
    if (IQuarnDevice* root = config.GetRootDevice()) {
        // The retriever holds references to the list and the set, so both must outlive the walk.
        CAllowedAnalogChannelsRetriever retriever(*allowed, used);
        root->Accept(retriever);
    }
    AddCommsChannels(config.GetConstImage(), config.GetImageSize(), used, *allowed);
    return allowed;
}
