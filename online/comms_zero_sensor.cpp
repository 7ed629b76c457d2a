/*
 * Zeroes a channel that arrives over comms by changing the offset stored with its receive entry.
 * The constructor finds that entry and keeps its offset as the base, GetValueText takes the live
 * reading, and Zero works out the new offset from base and reading and writes it to the
 * configuration image. A zeroing therefore has no effect until a reading has been taken. The
 * difference is also kept as an adjustment that later value texts add to the reading.
 */
#include "online/comms_zero_sensor.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/units/time_format.h"
#include "config/document/config_image.h"
#include "config/image/image_build_layout.h"
#include "config/tree/comms_template_layout.h"
#include "device/device_config.h"
#include "foundation/prompt.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The items of a comms template: 16 lists of 16 entries from record byte 2,
// an all-lists flag and a count per list.
constexpr std::int32_t kItems = static_cast<std::int32_t>(comms_layout::kItemsAreaOffset);
constexpr std::int32_t kAllListsFlag = kItems + static_cast<std::int32_t>(comms_layout::kCompound);
constexpr std::int32_t kListCounts = kItems + static_cast<std::int32_t>(comms_layout::kCounts);
constexpr std::int32_t kLists = static_cast<std::int32_t>(comms_layout::kMessageCount);
constexpr std::int32_t kEntriesPerList = static_cast<std::int32_t>(comms_layout::kItemsPerMessage);
constexpr std::int32_t kEntryBytes = static_cast<std::int32_t>(comms_layout::kItemBytes);
constexpr std::int32_t kEntryOffsetField = static_cast<std::int32_t>(comms_layout::kItemAdder);
static_assert(kAllListsFlag == 7686 && kListCounts == 7688);

} // namespace

// Templates, lists and entries are searched in order and the first match wins. The entry number
// runs on across the lists: list 1, entry 2 is number 1 * 16 + 2 = 18, counted from kItems.
std::int32_t FindCommsReceiveEntry(const std::uint8_t* image, std::int32_t imageSize, std::int16_t channelId)
{
    using namespace image_build;
    if (!image || imageSize < kCanTemplates + kCanTemplateCount * kCanTemplateBytes)
        return -1;
    for (std::int32_t r = 0; r < kCanTemplateCount; ++r) {
        const std::int32_t record = kCanTemplates + r * kCanTemplateBytes;
        const std::int32_t lists = ReadImageInt16(image, record + kAllListsFlag) != 0 ? kLists : 1;
        for (std::int32_t j = 0; j < lists; ++j) {
            // A damaged count reads no further than its list.
            const std::int32_t used = std::clamp<std::int32_t>(ReadImageInt16(image, record + kListCounts + 2 * j), 0,
                                                               kEntriesPerList);
            for (std::int32_t k = 0; k < used; ++k) {
                const std::int32_t entry = record + kItems + (j * kEntriesPerList + k) * kEntryBytes;
                if (ReadImageInt16(image, entry) == channelId)
                    return entry;
            }
        }
    }
    return -1;
}

CCommsZeroSensor::CCommsZeroSensor(const CZeroSensorInfo& info, CZeroSensorGroup* group, std::uint32_t slot)
    : CZeroSensor(info, group), m_units(ZeroSensorUnits(nullptr)), m_slot(slot)
{
    // The units made from a null entry stay when the channel is not in the list.
    CHANNEL_LIST_ENTRY entry {};
    if (GetChannelEntry(entry))
        m_units = ZeroSensorUnits(&entry);
    m_channelName = GetChannelName();
    if (CDeviceConfig* config = GetConfig()) {
        m_entryOffset = FindCommsReceiveEntry(config->GetConstImage(), config->GetImageSize(), info.GetChannelId());
        // Zero does not refresh this base, so a second zeroing starts from the same offset and
        // does not add to the first.
        if (m_entryOffset >= 0)
            m_initialOffset = ReadImageInt16(config->GetConstImage(), m_entryOffset + kEntryOffsetField);
    }
}

std::unique_ptr<CZeroSensor> CCommsZeroSensor::Clone(CZeroSensorGroup* group) const
{
    // The copy constructor is private, which rules out make_unique here.
    std::unique_ptr<CCommsZeroSensor> copy(new CCommsZeroSensor(*this));
    copy->SetGroup(group);
    return copy;
}

bool CCommsZeroSensor::GetChannelEntry(CHANNEL_LIST_ENTRY& entry) const
{
    const CDeviceConfig* config = GetConfig();
    const ChannelList* list = config ? config->GetChannelList() : nullptr;
    return list && list->TryGetChannel(GetInfo().GetChannelId(), entry);
}

bool CCommsZeroSensor::Zero()
{
    CDeviceConfig* config = GetConfig();
    if (!HasReceiveEntry() || !HasReading() || !config || !config->GetConstImage())
        return true;
    // With zero value 0, reading 25 and base offset 100, wanted is -25 and the offset written is
    // 75. A fraction is dropped toward zero.
    const double wanted = std::trunc(GetInfo().GetZeroValue() - m_raw);
    const double offset = m_initialOffset + wanted;
    // The entry's field is 16 bits: an offset that does not fit is refused.
    if (!(offset >= std::numeric_limits<std::int16_t>::min() && offset <= std::numeric_limits<std::int16_t>::max())) {
        ShowMessageBox(QStringLiteral("The channel '%1' cannot be zeroed: its comms offset would have to be %2, "
                                      "outside the range -32768 to +32767.\nThe offset is kept.")
                           .arg(QString::fromStdString(m_channelName))
                           .arg(offset, 0, 'f', 0),
                       QStringLiteral("Zero Sensors"), MB_OK | MB_ICONWARNING);
        return false;
    }
    // Set after the range check, so a refusal leaves both the shown value and the image as they
    // were.
    m_adjustment = static_cast<std::int32_t>(wanted);
    config->WriteImage().SetWord(m_entryOffset + kEntryOffsetField, static_cast<std::int16_t>(offset));
    return true;
}

bool CCommsZeroSensor::GetValueText(const LiveValueTables& tables, std::string& text)
{
    // A missing table or a slot past its end fails before m_raw changes, so the last reading
    // stays.
    const LiveValueTable* table = FindLiveValueTable(tables, LiveValueTable::ChannelValues);
    if (!table || !table->Values || m_slot >= table->Count)
        return false;
    m_raw = static_cast<const std::int16_t*>(table->Values)[m_slot];
    SetHasReading();
    // A raw 25 with an adjustment of -25 shows as 0. The sum is taken in 32 bits, so it does not
    // wrap at the 16-bit limits.
    text = m_units.TimeToText(std::int32_t {m_raw} + m_adjustment, true, tf_DEFAULT);
    return true;
}

// Two sensors match on info, reading state and raw value; slot, entry and adjustment are not
// compared.
bool CCommsZeroSensor::IsEqual(const CZeroSensor& other) const
{
    if (this == &other)
        return true;
    const auto* same = dynamic_cast<const CCommsZeroSensor*>(&other);
    return same && same->GetInfo() == GetInfo() && same->HasReading() == HasReading() && same->m_raw == m_raw;
}
