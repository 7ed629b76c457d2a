/*
 * Answers questions about a device configuration and prepares it for sending, working on two views
 * of the same document: the raw image bytes and the device objects with their input pins. Queries
 * read the const image at fixed section offsets, while changes go through WriteImage().Edit, whose
 * span the lambdas fill. The two rate and source checks build a temporary configuration tree that
 * lives as long as its owner pointer. Build first carries the logging filter flags over to the
 * pins and then writes the device tree, so that order matters. Most entry points return false or
 * do nothing without a document, but some inner steps rely on their caller having checked.
 */
#pragma once

// Members of CDeviceConfigHelperT: the checks run before a send, channel
// usage queries, the comms templates of display and auxiliary output slaves,
// the device tree's input filters and beacon input, the build and the maths
// compilation. Included by device_config_helper_t.h.

#include "config/checks/check_reporter.h"
#include "config/checks/helper_layout.h"
#include "config/document/config_image.h"
#include "config/document/config_tables.h"
#include "config/image/main_cfg_builder.h"
#include "config/comms_device_type_list.h"
#include "config/tree/channel_source_test.h"
#include "config/tree/device_config_tree.h"
#include "channels/dictionary/channel_list.h"
#include "device/device_pin.h"
#include "device/hardware_types.h"
#include "device/interface_id.h"
#include "device/slave_devices_mgr.h"
#include "foundation/feedback_collector.h"
#include "maths/channel_id_finder.h"
#include "maths/maths_code.h"
#include "maths/maths_code_fill.h"

#include <algorithm>
#include <cstring>
#include <list>

namespace helper_ops {

inline std::int16_t Int16(const std::uint8_t* at)
{
    return ReadImageInt16(at, 0);
}

// Reads the same two bytes as Int16 but keeps them unsigned, so 40000 stays 40000 instead of
// becoming -25536.
inline std::uint16_t Word(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(Int16(at));
}

inline void SetInt16(std::uint8_t* at, std::int16_t value)
{
    WriteImageInt16(at, 0, value);
}

// Each gives a pointer as writable as the one it is given.
template <class Byte>
Byte* SerialTemplate(Byte* image, std::int32_t index)
{
    return image + image_sections::kComms + index * helper_layout::kSerialTemplateBytes;
}

// CAN templates share the comms section with the serial ones and start kCanTemplatesOffset bytes
// into it. The index is not range checked, so loops must stop at kCanTemplates.
template <class Byte>
Byte* CanTemplate(Byte* image, std::int32_t index)
{
    return image + image_sections::kComms + helper_layout::kCanTemplatesOffset
        + index * helper_layout::kCanTemplateBytes;
}

template <class Byte>
Byte* TemplateEntry(Byte* templ, std::int32_t entry)
{
    return templ + helper_layout::kTemplateEntriesOffset + entry * helper_layout::kTemplateEntryBytes;
}

template <class Byte>
Byte* LogEntry(Byte* logging, std::int32_t first, std::int32_t index)
{
    return logging + first + index * helper_layout::kLogEntryBytes;
}

// Whether one of the template's 256 entries receives the channel.
inline bool TemplateReceives(const std::uint8_t* templ, std::int16_t id)
{
    // Scans the full table and ignores the template's used-entry counts, unlike
    // TemplateUsesChannel. An entry with a non-zero disabled word does not count, even if its
    // channel matches.
    for (std::int32_t entry = 0; entry < helper_layout::kTemplateEntries; ++entry) {
        const std::uint8_t* at = TemplateEntry(templ, entry);
        if (Int16(at) == id && Int16(at + helper_layout::kEntryDisabledOffset) == 0)
            return true;
    }
    return false;
}

// Whether the used entries of the template (the first count entries, or of
// each group its count) hold the channel. Counts beyond their room are capped.
inline bool TemplateUsesChannel(const std::uint8_t* templ, std::int16_t id)
{
    using namespace helper_layout;
    // A compound template splits its entry table into groups, each with its own count word; a
    // plain one has a single count for the whole table.
    const bool compound = Int16(templ + kCanCompoundOffset) != 0;
    const std::int32_t groups = compound ? kTemplateGroups : 1;
    const std::int32_t room = compound ? kTemplateGroupEntries : kTemplateEntries;
    for (std::int32_t group = 0; group < groups; ++group) {
        // The clamp turns a negative count into an empty group and keeps a count that is too large
        // from running into the next group or past the table.
        const std::int32_t count = std::clamp<std::int32_t>(Int16(templ + kCanCountsOffset + 2 * group), 0, room);
        for (std::int32_t i = 0; i < count; ++i) {
            if (Int16(TemplateEntry(templ, group * kTemplateGroupEntries + i)) == id)
                return true;
        }
    }
    return false;
}

inline bool TemplateCountsClear(std::uint8_t* templ)
{
    return !comms_layout::HasCommsItems(CTreeImageView(templ + comms_layout::kItemsAreaOffset,
                                                       comms_layout::kItemsAreaBytes));
}

// The logging-rate message: at most ten names, "...\n" once there are ten.
inline QString InvalidLoggingRatesText(const std::vector<std::string>& names)
{
    QString text = QStringLiteral("The following channels are configured with an invalid logging rate :\n\n");
    for (std::size_t i = 0; i < names.size() && i < 10; ++i)
        text += QString::fromStdString(names[i]) + QLatin1Char('\n');
    if (names.size() >= 10)
        text += QStringLiteral("...\n");
    text += QStringLiteral("\nPlease correct the logging rates in the logging setup dialog.");
    return text;
}

// A new configuration tree of the document, held by owner; null when the
// document makes none of its own device kind.
template <class Dev>
CDeviceConfigTree<Dev>* CreateDeviceTree(CDeviceConfigT<Dev>& document, std::unique_ptr<CConfigTreeBase>& owner)
{
    if (!document.CreateConfigTree(owner, 0))
        return nullptr;
    // If the cast fails, owner still holds the tree that was created, so a null result does not
    // mean owner is empty. A non-null result dies with owner.
    return dynamic_cast<CDeviceConfigTree<Dev>*>(owner.get());
}

} // namespace helper_ops

template <class Dev>
bool CDeviceConfigHelperT<Dev>::HasTelemetryCommsDevice()
{
    if (m_document == nullptr)
        return false;
    using namespace helper_ops;
    // Serial and CAN device kinds are separate code spaces, each looked up in its own list. A CAN
    // template can also count through a serial device behind it: when its kind is an async
    // expander, the kind stored at kCanAsyncKindOffset is checked against the serial list.
    const CommsDeviceTypeList& async = GetAsyncDeviceTypeList();
    const CommsDeviceTypeList& can = GetCanDeviceTypeList();
    const std::uint8_t* image = m_document->GetConstImage();
    for (std::int32_t i = 0; i < helper_layout::kSerialTemplates; ++i) {
        if (async.IsTelemetry(Int16(SerialTemplate(image, i))))
            return true;
    }
    for (std::int32_t i = 0; i < helper_layout::kCanTemplates; ++i) {
        const std::uint8_t* templ = CanTemplate(image, i);
        const std::int16_t kind = Int16(templ);
        if (can.IsTelemetry(kind))
            return true;
        if (can.IsAsyncExpander(kind) && async.IsTelemetry(Int16(templ + helper_layout::kCanAsyncKindOffset)))
            return true;
    }
    return false;
}

template <class Dev>
void CDeviceConfigHelperT<Dev>::GetUsedChannelIds(IdentSet& ids)
{
    ids.clear();
    if (m_document == nullptr)
        return;
    // Level n takes its added and removed ids from index n - 1, so level 0 has no such sets and
    // uses the document's contents alone.
    const std::int32_t level = m_document->GetIdentLevel();
    if (level > 0) {
        const IdentSet& added = m_document->GetAddedIdents(level - 1);
        ids.insert(added.begin(), added.end());
    }
    // Read through the const list: its editor would count as an edit and
    // drop the lookup index.
    if (const CCfgChanDescList* list = m_document->GetChanDescList()) {
        for (const CCfgChanDesc& desc : list->GetDescs()) {
            if (desc.IsActiveOutput())
                ids.insert(desc.GetIdent());
        }
    }
    // Channels used by the compiled maths code are gathered by walking that code with a finder
    // that collects ids. The code comes from the image, so expressions edited since the last
    // compile are not reflected here.
    std::vector<std::int16_t> code = ReadAdvancedMathsCode(m_document->GetConstImage() + kAdvancedMathsAreaOffset);
    CChannelIdFinder<Dev> finder(m_document, 1);
    WalkAdvancedMathsCode(finder, code.data());
    ids.insert(finder.GetIds().begin(), finder.GetIds().end());
    // Removal comes last so that it also takes out ids contributed by the channel references and
    // the maths code. Moved further up, those sources would put the ids back.
    if (level > 0) {
        for (const std::int16_t id : m_document->GetRemovedIdents(level - 1))
            ids.erase(id);
    }
}

template <class Dev>
bool CDeviceConfigHelperT<Dev>::IsChannelAvailable(std::int16_t id)
{
    if (m_document == nullptr)
        return false;
    // The sets of the current level decide before the document is looked at. An id in the added
    // set is available even if the removed set holds it too, and a removed id is unavailable even
    // if a reference or a maths expression still provides it.
    const std::int32_t level = m_document->GetIdentLevel();
    if (level > 0) {
        if (m_document->GetAddedIdents(level - 1).count(id) != 0)
            return true;
        if (m_document->GetRemovedIdents(level - 1).count(id) != 0)
            return false;
    }
    if (CCfgChanDescList* list = m_document->GetChanDescList(); list != nullptr && list->Contains(id))
        return true;
    for (const auto& expression : m_document->GetMathExpressions()) {
        if (expression.OutputChannel.ID == id)
            return true;
    }
    return false;
}

template <class Dev>
bool CDeviceConfigHelperT<Dev>::HasChannelSource(std::int16_t id)
{
    if (m_document == nullptr)
        return false;
    using namespace helper_ops;
    // Looks for something that feeds the channel: an enabled serial or CAN template entry, a
    // constant, or an input pin. The image tables are searched first and the device tree last.
    // Maths outputs are not considered here, although IsChannelAvailable accepts them.
    const std::uint8_t* image = m_document->GetConstImage();
    for (std::int32_t i = 0; i < helper_layout::kSerialTemplates; ++i) {
        if (TemplateReceives(SerialTemplate(image, i), id))
            return true;
    }
    for (std::int32_t i = 0; i < helper_layout::kCanTemplates; ++i) {
        if (TemplateReceives(CanTemplate(image, i), id))
            return true;
    }
    for (std::int32_t i = 0; i < helper_layout::kConstantEntries; ++i) {
        if (Int16(image + image_sections::kConstants + i * helper_layout::kConstantEntryBytes) == id)
            return true;
    }
    return FindInputPinByChannel(m_document->GetRootDevice(), id) != nullptr;
}

// Returns a position in ids, not a channel id. The size of ids means that nothing was found, which
// also covers a start beyond the end and a document without a channel list.
template <class Dev>
std::uint32_t CDeviceConfigHelperT<Dev>::FindFirstUnusedChannel(const std::vector<std::uint16_t>& ids,
                                                                std::uint32_t start)
{
    const auto count = static_cast<std::uint32_t>(ids.size());
    const ChannelList* channels = m_document != nullptr ? m_document->GetChannelList() : nullptr;
    if (channels == nullptr)
        return count;
    // The references are looked up through one index for the whole loop,
    // made when the first dictionary channel is checked.
    CCfgChanDescList::CLookupBatch lookups;
    for (std::uint32_t position = start; position < count; ++position) {
        const auto id = static_cast<std::int16_t>(ids[position]);
        CHANNEL_LIST_ENTRY entry {};
        // Ids missing from the channel dictionary are passed over, so they are never offered as
        // unused.
        if (!channels->TryGetChannel(id, entry))
            continue;
        lookups.Attach(m_document->GetChanDescList());
        if (!IsChannelAvailable(id))
            return position;
    }
    return count;
}

template <class Dev>
void CDeviceConfigHelperT<Dev>::GetChannelReference(std::int16_t id, std::map<std::int16_t, std::string>& refs)
{
    refs.clear();
    if (id < 1 || m_document == nullptr)
        return;
    const bool telemetry = HasTelemetryCommsDevice();
    const CCfgChanDescList* list = m_document->GetChanDescList();
    if (list == nullptr)
        return;
    for (const CCfgChanDesc& desc : list->GetDescs()) {
        // Telemetry references count only while some comms template is a telemetry device, which
        // is why that is determined once before the loop.
        if (!desc.IsEnabled() || !desc.IsActiveInput() || (desc.IsTelemetry() && !telemetry))
            continue;
        // The map is keyed by the requested id and emplace does not overwrite, so refs ends up
        // with at most one entry: the description of the first matching reference.
        if (desc.GetIdent() == id)
            refs.emplace(id, desc.GetDescription());
    }
}

template <class Dev>
void CDeviceConfigHelperT<Dev>::SetBurstDuration(const std::uint8_t* venueData)
{
    // Without a venue there is no duration to take; the stored one stays.
    if (m_document == nullptr || venueData == nullptr)
        return;
    using namespace helper_ops;
    // The percentage only ever lengthens the venue's duration: 400 at 150 percent is stored as
    // 600, while at 100 or less the 400 is stored unchanged. The largest product, 65535 * 32767,
    // still fits in 32 bits. The result is narrowed to 16 bits when stored.
    m_document->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        std::uint8_t* logging = image.data() + image_sections::kLogging;
        const std::int32_t percentage = Int16(logging + helper_layout::kBurstPercentageOffset);
        std::int32_t duration = Word(venueData + 326);
        if (percentage > 100)
            duration = duration * percentage / 100;
        SetInt16(logging + helper_layout::kBurstDurationOffset, static_cast<std::int16_t>(duration));
    });
}

template <class Dev>
bool CDeviceConfigHelperT<Dev>::HasDisplaySetup()
{
    if (m_document == nullptr)
        return false;
    using namespace helper_ops;
    const std::uint8_t* records = m_document->GetConstImage() + image_sections::kDisplay + helper_layout::kDisplayRecordsOffset;
    // Each list: first entry, entry size, entry count (or its field), item
    // count field within an entry, item size; counts are capped to the room.
    struct ItemList {
        std::int32_t first, entryBytes, maxEntries, countField, itemCountField, itemBytes;
    };
    // The numbers describe adjoining blocks: 20 entries of 192 bytes from 134 end at 3974, where
    // their count is stored, and 4 entries of 204 bytes from 3978 end at 4794. A count field of -1
    // means that there is no stored count and all entries are examined.
    static constexpr ItemList kLists[] = {
        {134, 192, 20, 3974, 186, 62},
        {3978, 204, 4, 4794, 186, 62},
        {4804, 204, 3, -1, 198, 66},
    };
    for (std::int32_t r = 0; r < image_sections::kDisplayModeCount; ++r) {
        const std::uint8_t* record = records + r * image_sections::kDisplayModeBytes;
        // A non-zero word at the start of the record or at byte 56 already counts as a setup,
        // without looking at the lists.
        if (Int16(record) != 0 || Int16(record + 56) != 0)
            return true;
        for (const ItemList& list : kLists) {
            const std::int32_t entries = list.countField < 0
                ? list.maxEntries
                : std::clamp<std::int32_t>(Int16(record + list.countField), 0, list.maxEntries);
            for (std::int32_t e = 0; e < entries; ++e) {
                const std::uint8_t* entry = record + list.first + e * list.entryBytes;
                // Items fill the entry up to its count field, so dividing that offset by the item
                // size gives the room: 186 / 62 and 198 / 66 both give 3.
                const std::int32_t items = std::clamp<std::int32_t>(Int16(entry + list.itemCountField), 0,
                                                                    list.itemCountField / list.itemBytes);
                for (std::int32_t i = 0; i < items; ++i) {
                    if (Int16(entry + i * list.itemBytes) != 0)
                        return true;
                }
            }
        }
    }
    return false;
}

template <class Dev>
bool CDeviceConfigHelperT<Dev>::GetExpanderCommsTemplate(int expander, std::int16_t* bus, bool* flag)
{
    if (m_document == nullptr || (expander != 1 && expander != 2))
        return false;
    using namespace helper_ops;
    // Each expander owns two neighbouring template kinds, 12 and 13 for expander 1, 14 and 15 for
    // expander 2. The lowest template index that matches is used.
    const std::int16_t first = expander == 1 ? 12 : 14;
    for (std::int32_t i = 0; i < helper_layout::kCanTemplates; ++i) {
        const std::uint8_t* templ = CanTemplate(m_document->GetConstImage(), i);
        const std::int16_t kind = Int16(templ);
        if (kind != first && kind != first + 1)
            continue;
        // Either output may be null when the caller does not need it. If no template matches, both
        // are left untouched.
        if (bus != nullptr)
            *bus = Int16(templ + helper_layout::kCanBusOffset);
        if (flag != nullptr) {
            const std::int16_t address = Int16(templ + helper_layout::kCanBaseAddressOffset);
            *flag = address == 240 || address == 243;
        }
        return true;
    }
    return false;
}

// Tries the sources from most to least specific: diagnostic channels of the root device, those of
// its slaves, input pins, and finally the channel's node in the tree. The outputs are written only
// when true is returned. The document must not be null; CheckLoggingRates makes sure of that
// before calling.
template <class Dev>
bool CDeviceConfigHelperT<Dev>::GetChannelRates(std::int16_t id, CDeviceConfigTree<Dev>& tree,
                                                std::int16_t* sourceRate, std::int16_t* secondRate)
{
    using namespace helper_ops;
    std::int16_t source = 0;
    std::int16_t second = 0;
    auto give = [&](std::int16_t s, std::int16_t q) {
        if (sourceRate != nullptr)
            *sourceRate = s;
        if (secondRate != nullptr)
            *secondRate = q;
        return true;
    };
    IQuarnDevice* root = m_document->GetRootDevice();
    if (GetDiagnosticChannelRates(root, source, second, id))
        return give(source, second);
    if (auto* slaves = InterfaceOf<ISlaveDevicesMgr>(root)) {
        for (const IQuarnDevice* slave : slaves->GetSlaves()) {
            if (GetDiagnosticChannelRates(slave, source, second, id))
                return give(source, second);
        }
    }
    if (IInputPin* pin = FindInputPinByChannel(root, id)) {
        // A pin using method 7 is given a source rate of 50 in place of its own sample rate. The
        // second rate is 50 for every pin, so it can differ from the source rate, which matters to
        // the divisor test in CheckLoggingRates.
        const auto rate = static_cast<std::int16_t>(pin->GetMethod() == 7 ? 50 : pin->GetSampleRate());
        return give(rate, 50);
    }
    RQVChannel<Dev>* node = tree.FindChannelById(id);
    if (node == nullptr || node->GetSource() == nullptr)
        return false;
    // Rate for source types without a case of their own, and also what types 18, 19, 21 and 22
    // keep if no CAN template below matches.
    std::int16_t rate = 100;
    switch (node->GetSource()->GetType()) {
    case 2:
    case 3: rate = 500; break;
    case 4: rate = 25; break;
    case 8:
    case 9:
    case 10:
    case 11: rate = 200; break;
    case 18:
    case 19:
    case 21:
    case 22:
        for (std::int32_t i = 0; i < helper_layout::kCanTemplates; ++i) {
            const std::uint8_t* templ = CanTemplate(m_document->GetConstImage(), i);
            // Any one of three things raises the rate to 1000: the template names this channel as
            // its diagnostic channel, the template is of kind 21, or it receives and its counted
            // entries hold the channel. The inner break leaves only the template loop.
            if (Int16(templ + helper_layout::kCanDiagnosticOffset) == id || Int16(templ) == 21
                || (Int16(templ + helper_layout::kCanReceiveOffset) != 0 && TemplateUsesChannel(templ, id))) {
                rate = 1000;
                break;
            }
        }
        break;
    default: break;
    }
    return give(rate, rate);
}

template <class Dev>
bool CDeviceConfigHelperT<Dev>::CheckLoggingRates()
{
    if (m_document == nullptr)
        return false;
    using namespace helper_ops;
    using namespace helper_layout;
    std::unique_ptr<CConfigTreeBase> created;
    CDeviceConfigTree<Dev>* made = CreateDeviceTree(*m_document, created);
    if (made == nullptr)
        return false;
    // The tree belongs to created, which must stay in scope until both lists have been checked.
    CDeviceConfigTree<Dev>& tree = *made;
    const std::uint8_t* logging = m_document->GetConstImage() + image_sections::kLogging;
    const ChannelList* channels = m_document->GetChannelList();
    std::vector<std::string> invalid;
    auto checkList = [&](std::int32_t first, std::int32_t countOffset, std::int32_t room) {
        const std::int32_t count = std::clamp<std::int32_t>(Int16(logging + countOffset), 0, room);
        for (std::int32_t i = 0; i < count; ++i) {
            const std::uint8_t* entry = LogEntry(logging, first, i);
            const std::int16_t id = Int16(entry + kEntryChannelOffset);
            std::int16_t source = 0;
            std::int16_t second = 0;
            // Empty entries and channels without known, non-zero rates are skipped instead of
            // being reported, because there is nothing to compare their logging rate with.
            if (id <= 0 || !GetChannelRates(id, tree, &source, &second) || source == 0 || second == 0)
                continue;
            // A rate code the device does not know is never a valid rate.
            const std::int32_t rate = GetLogRateHz(Int16(entry + kEntryRateOffset));
            // Logging rates below the second rate must divide the second rate, others the source
            // rate. With source 200 and second 50, a rate of 100 passes (200 % 100 is 0) and 25
            // passes (50 % 25 is 0), but 20 fails because 50 % 20 is 10, although it divides 200.
            // Testing rate > 0 first also keeps the remainder from dividing by zero.
            const std::int32_t base = rate < second ? second : source;
            if (rate > 0 && base % rate == 0)
                continue;
            invalid.push_back(channels != nullptr ? channels->GetChannelName(id, "Channel Not Found", "")
                                                  : std::string("Channel Not Found"));
        }
    };
    checkList(kNormalEntriesOffset, kNormalCountOffset, kNormalEntrySlots);
    checkList(kSecondEntriesOffset, kSecondCountOffset, kSecondEntrySlots);
    if (invalid.empty())
        return true;
    // Both lists are gathered before this point, so the user gets one message for all of them. A
    // channel that is invalid in both lists is named twice.
    GetConfigCheckReporter().ShowErrorMessage(InvalidLoggingRatesText(invalid), QStringLiteral("Invalid Logging Rates"),
                                              MB_OK | MB_ICONWARNING);
    return false;
}

template <class Dev>
bool CDeviceConfigHelperT<Dev>::AskLogBeaconChannel()
{
    const int answer = GetConfigCheckReporter().ShowErrorMessageEx(
        QStringLiteral("The beacon channel is not being logged.\r\n"
                       "If you require lap information you should replace one of the "
                       "currently logged channels with the beacon channel."),
        QStringLiteral("Do you want to log the beacon channel ?"), ActiveWindowCaption(),
        MB_YESNO | MB_ICONINFORMATION, IDYES);
    return answer == IDYES;
}

// Gives the CAN bus of the first display-capable slave, or -1 if there is none.
// EnsureSlaveTemplate takes a negative value to mean that no template is needed.
template <class Dev>
int CDeviceConfigHelperT<Dev>::GetDisplaySlaveBus()
{
    if (m_document == nullptr)
        return -1;
    if (auto* slaves = InterfaceOf<ISlaveDevicesMgr>(m_document->GetRootDevice())) {
        for (const IQuarnDevice* slave : slaves->GetSlaves()) {
            if (slave != nullptr && IsDisplayCapableType(slave->GetHardwareType()))
                return slave->GetCanBus();
        }
    }
    return -1;
}

// Two templates are the same if kind, extended word and base address agree. The bus is left out on
// purpose of the comparison, since EnsureSlaveTemplate updates it on the match. The result points
// into the given image span.
template <class Dev>
std::uint8_t* CDeviceConfigHelperT<Dev>::FindCommsTemplate(std::span<std::uint8_t> image, const std::uint8_t* templ)
{
    using namespace helper_ops;
    using namespace helper_layout;
    for (std::int32_t i = 0; i < kCanTemplates; ++i) {
        std::uint8_t* candidate = CanTemplate(image.data(), i);
        if (Int16(candidate) == Int16(templ)
            && Int16(candidate + kCanExtendedOffset) == Int16(templ + kCanExtendedOffset)
            && Int16(candidate + kCanBaseAddressOffset) == Int16(templ + kCanBaseAddressOffset))
            return candidate;
    }
    return nullptr;
}

template <class Dev>
std::uint8_t* CDeviceConfigHelperT<Dev>::FindFreeCommsTemplate(std::span<std::uint8_t> image)
{
    using namespace helper_ops;
    // Searches from the highest index down, so low-numbered slots are used last. A kind of 0 is
    // not enough: a slot whose items area still holds something is not treated as free.
    for (std::int32_t i = helper_layout::kCanTemplates - 1; i >= 0; --i) {
        std::uint8_t* candidate = CanTemplate(image.data(), i);
        if (Int16(candidate) == 0 && TemplateCountsClear(candidate))
            return candidate;
    }
    return nullptr;
}

// True means that the template is in place or not needed; false means that it was needed but no
// slot was free. The callers check the document first.
template <class Dev>
bool CDeviceConfigHelperT<Dev>::EnsureSlaveTemplate(bool display)
{
    using namespace helper_ops;
    using namespace helper_layout;
    const int bus = GetDisplaySlaveBus();
    if (bus < 0)
        return true;
    // For auxiliary outputs, a slave alone is not enough: at least one of the checked output
    // records must have a non-zero mode, otherwise no slot is taken up.
    if (!display) {
        bool anyMode = false;
        for (std::int32_t i = 0; i < kCheckedOutputRecords; ++i) {
            anyMode = anyMode
                || Int16(m_document->GetConstImage() + image_sections::kAuxOutputs + i * kOutputRecordBytes
                         + kOutputModeOffset) != 0;
        }
        if (!anyMode)
            return true;
    }
    // The template is prepared in a zeroed buffer of full size, so every field not set below is 0
    // and copying it overwrites the whole slot.
    std::vector<std::uint8_t> templ(static_cast<std::size_t>(kCanTemplateBytes), 0);
    std::uint8_t* t = templ.data();
    SetInt16(t, display ? 10 : 20);
    SetInt16(t + kCanCompoundOffset, display ? 1 : 0);
    SetInt16(t + kCanGroupHeaderWord1, static_cast<std::int16_t>(display ? 0x8005 : 0));
    SetInt16(t + kCanGroupHeaderWord2, static_cast<std::int16_t>(display ? 0xFFFF : 0));
    SetInt16(t + kCanBusOffset, static_cast<std::int16_t>(bus));
    SetInt16(t + kCanBaseAddressOffset, display ? 232 : 272);
    const char* name = display ? "[Display Slave(s)]" : "[Aux out Slave(s)]";
    // At most kCanNameBytes are copied; a shorter name is followed by the buffer's zeros.
    std::memcpy(t + kCanNameOffset, name, std::min<std::size_t>(std::strlen(name), kCanNameBytes));
    SetInt16(t + kCanWord8032, 5);
    return m_document->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        // A matching template only has its bus brought up to date; its other settings stay as they
        // are. Repeated calls therefore do not use up further slots.
        if (std::uint8_t* existing = FindCommsTemplate(image, t)) {
            SetInt16(existing + kCanBusOffset, static_cast<std::int16_t>(bus));
            return true;
        }
        std::uint8_t* free = FindFreeCommsTemplate(image);
        if (free == nullptr)
            return false;
        std::memcpy(free, t, templ.size());
        return true;
    });
}

template <class Dev>
bool CDeviceConfigHelperT<Dev>::EnsureDisplaySlaveTemplate()
{
    return m_document != nullptr && EnsureSlaveTemplate(true);
}

template <class Dev>
bool CDeviceConfigHelperT<Dev>::EnsureAuxOutSlaveTemplate()
{
    return m_document != nullptr && EnsureSlaveTemplate(false);
}

template <class Dev>
bool CDeviceConfigHelperT<Dev>::HasDisplaySlaveTemplate()
{
    if (m_document == nullptr)
        return false;
    for (std::int32_t i = 0; i < helper_layout::kCanTemplates; ++i) {
        // Kind 10 is the one EnsureSlaveTemplate writes for displays. Unlike the search there,
        // extended word and base address are not compared.
        if (helper_ops::Int16(helper_ops::CanTemplate(m_document->GetConstImage(), i)) == 10)
            return true;
    }
    return false;
}

template <class Dev>
bool CDeviceConfigHelperT<Dev>::Build(std::uint16_t serialNumber)
{
    // The collected feedback is dropped when this overload returns; callers who need the messages
    // use the other one.
    CFeedbackCollectorImpl collector;
    return Build(collector, serialNumber);
}

template <class Dev>
bool CDeviceConfigHelperT<Dev>::Build(CFeedbackCollector& collector, std::uint16_t serialNumber)
{
    if (m_document == nullptr)
        return false;
    // Must come before the build, which works from the root device: the pins have to carry the
    // filter settings of the logging entries by then.
    SyncInputFilterFlags();
    return m_document->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        return BuildDeviceTreeImage<Dev>(image.data(), m_document->GetRootDevice(), serialNumber, collector);
    });
}

template <class Dev>
bool CDeviceConfigHelperT<Dev>::CompileMaths()
{
    if (m_document == nullptr)
        return false;
    // The error texts go no further than this function; the caller learns only whether filling the
    // maths area succeeded.
    std::list<std::string> errors;
    return m_document->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        return FillAdvancedMathsArea<Dev>(image.data() + kAdvancedMathsAreaOffset, m_document,
                                          m_document->GetMathExpressions(), errors);
    });
}

template <class Dev>
void CDeviceConfigHelperT<Dev>::SyncInputFilterFlags()
{
    if (m_document == nullptr)
        return;
    using namespace helper_ops;
    using namespace helper_layout;
    IQuarnDevice* root = m_document->GetRootDevice();
    // Filters are switched on for the whole root device first, so a pin whose channel is in
    // neither logging list keeps its filter on.
    SetInputPinFilters(root, true);
    const std::uint8_t* logging = m_document->GetConstImage() + image_sections::kLogging;
    std::map<std::int16_t, bool> filters;
    // All slots are read regardless of the stored entry count. If a channel occurs more than once
    // in this list, its last entry decides.
    for (std::int32_t i = 0; i < kNormalEntrySlots; ++i) {
        const std::uint8_t* entry = LogEntry(logging, kNormalEntriesOffset, i);
        const std::int16_t id = Int16(entry + kEntryChannelOffset);
        if (id > 0)
            filters[id] = Int16(entry + kEntryFilterOffset) != 0;
    }
    for (std::int32_t i = 0; i < kSecondEntrySlots; ++i) {
        const std::uint8_t* entry = LogEntry(logging, kSecondEntriesOffset, i);
        const std::int16_t id = Int16(entry + kEntryChannelOffset);
        if (id <= 0)
            continue;
        const bool filter = Int16(entry + kEntryFilterOffset) != 0;
        // The second list can switch a filter on but not off. A channel with 0 in the normal list
        // and 1 here ends up filtered, and so does one with 1 there and 0 here. A channel found
        // only here takes its own flag.
        auto [at, added] = filters.emplace(id, filter);
        if (!added && filter)
            at->second = true;
    }
    for (const auto& [id, filter] : filters) {
        IInputPin* pin = FindInputPinByChannel(root, id);
        // The setting reaches analog pins only; logged channels without a pin, or with another
        // kind of pin, are ignored.
        if (pin != nullptr && pin->IsAnalog())
            pin->SetFilterEnabled(filter);
    }
}

template <class Dev>
void CDeviceConfigHelperT<Dev>::UpdateBeaconInput()
{
    if (m_document == nullptr)
        return;
    using namespace helper_ops;
    const std::uint8_t* laps = m_document->GetConstImage() + image_sections::kLaps;
    IInputPin* pin = FindInputPinByChannel(m_document->GetRootDevice(), config_image::kBeaconChannel);
    // The generator is the starting choice when no pin supplies the beacon channel or when that
    // pin is a switch. Any other pin turns it off.
    bool generator = pin == nullptr || pin->IsSwitch();
    // With a non-zero beacon source, the pin gets method 3 and the function ends, leaving the
    // stored generator channel unchanged.
    if (Int16(laps + helper_layout::kLapBeaconSourceOffset) != 0) {
        if (pin != nullptr)
            pin->SetMethod(3);
        return;
    }
    if (!IsChannelAvailable(config_image::kBeaconChannel))
        return;
    if (pin != nullptr) {
        // These input types deliver the beacon through method 9, so the generator is switched off
        // even if the pin counts as a switch.
        switch (pin->GetInputType()) {
        case 5:
        case 6:
        case 13:
        case 14:
        case 15:
        case 25:
        case 26:
        case 29:
            pin->SetMethod(9);
            generator = false;
            break;
        default: break;
        }
    }
    SetBeaconGenerator(generator);
}

template <class Dev>
void CDeviceConfigHelperT<Dev>::SetBeaconGenerator(bool generate)
{
    using namespace helper_ops;
    m_document->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        std::uint8_t* laps = image.data() + image_sections::kLaps;
        // The generator channel is written only while the mode word is 0; otherwise the stored
        // value stays. Turning the generator off stores channel 0.
        if (Int16(laps + helper_layout::kLapGeneratorModeOffset) == 0)
            SetInt16(laps + helper_layout::kLapBeaconGeneratorOffset,
                     static_cast<std::int16_t>(generate ? config_image::kBeaconChannel : 0));
    });
}

// Runs its checks one after another without stopping at the first failure, and each one can only
// lower the result to false. Without interactive no dialogs are opened here, the telemetry
// question is not asked and the maths is not compiled, but collected messages and missing sources
// still fail the check.
template <class Dev>
bool CDeviceConfigHelperT<Dev>::CheckConfiguration(bool interactive)
{
    if (m_document == nullptr)
        return false;
    std::unique_ptr<CConfigTreeBase> created;
    CDeviceConfigTree<Dev>* tree = helper_ops::CreateDeviceTree(*m_document, created);
    if (tree == nullptr)
        return false;
    // Conflicts found during the source check are collected rather than reported at once, so that
    // HasMessages can be asked afterwards. Collecting is needed for this one call and is switched
    // off again after it.
    tree->SetReportConflicts(false);
    tree->SetCollectConflicts(true);
    const std::int32_t status = tree->CheckChannelSources();
    tree->SetCollectConflicts(false);

    IConfigCheckReporter& reporter = GetConfigCheckReporter();
    bool result = true;
    // Compares the whole status, so the question appears only if this is the sole finding. The
    // missing-source test further down checks a single bit and also works alongside others.
    if (status == channel_status::kTelemetryWithoutDevice && interactive) {
        const int answer = reporter.ShowErrorMessageEx(
            QStringLiteral("Telemetry channels exist, but no communications device is configured for telemetry."),
            QStringLiteral("Do you wish to continue ?"), reporter.MainWindowCaption(), MB_YESNO | MB_ICONQUESTION,
            IDYES);
        result = answer == IDYES;
    }
    if (tree->HasMessages()) {
        if (interactive) {
            // The messages are cleared only after CheckMultipleInputs has run. The result is false
            // in either mode.
            tree->CheckMultipleInputs();
            tree->ClearMessages();
        }
        result = false;
    }
    if ((status & channel_status::kNoSource) != 0) {
        // Quiet errors suppress the form but not the failure.
        if (interactive && !reporter.IsQuietErrors())
            reporter.ShowNoSourceForm(*m_document);
        result = false;
    }
    if (interactive && !m_document->CompileAllMathExpressions()) {
        reporter.ShowErrorMessage(QStringLiteral("One or more advanced maths expressions could not be compiled."),
                                  reporter.MainWindowCaption(), MB_OK | MB_ICONERROR);
        result = false;
    }
    return result;
}
