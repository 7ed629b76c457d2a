/*
 * Reads and changes fixed-offset fields of the configuration image held by m_document, and of
 * logging sections that a caller keeps as a separate copy. Where a method takes a logging section,
 * null stands for the document's own. Changes to the document are made inside WriteImage().Edit,
 * and some of those callbacks call members that open an Edit of their own. SetBeaconLogging shows
 * the usual chain: FindOrAddLoggedChannel yields a slot, then FillLoggedChannel writes it. Apart
 * from FillLoggedChannel, which needs just an entry, the members do nothing useful without a
 * document and return early.
 */
#pragma once

// Members of CDeviceConfigHelperT that only the KVR logger has: the logging
// setup's load check, vehicle and venue blocks, 32-bit flags of logged
// channels, beacon logging and the configuration identity, and the display
// slave query, and the integer scaling of a shown channel value. Included by
// device_config_helper_t.h.

#include "config/checks/check_reporter.h"
#include "config/checks/details_records.h"
#include "config/checks/helper_layout.h"
#include "config/document/logging_layout.h"
#include "config/image/image_input_pins.h"
#include "channels/dictionary/channel_list.h"
#include "channels/units/display_units.h"
#include "channels/units/scaled_decimal.h"
#include "platform/exception.h"
#include "config/tree/device_config_tree.h"
#include "device/first_display_slave_seeker.h"
#include "device/quarn_device.h"

#include <QUuid>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kvr_helper_ops {

inline std::uint8_t* OwnLogging(std::uint8_t* image, std::uint8_t* logging)
{
    return logging != nullptr ? logging : image + image_sections::kLogging;
}

} // namespace kvr_helper_ops

// Lays out the logging memory first and judges the load afterwards. A failed layout is an error
// that the user cannot override; a load above the family's recommended maximum is a question, put
// only when ask is set. The layout is written to the section in either case, so this is not a
// read-only check.
template <class Dev>
bool CDeviceConfigHelperT<Dev>::CheckLoggingLoad(std::uint8_t* logging, bool ask)
    requires std::same_as<Dev, Dev_WFT>
{
    using namespace helper_layout;
    if (m_document == nullptr)
        return false;
    const std::uint8_t* own = m_document->GetConstImage() + image_sections::kLogging;
    const std::uint32_t blockDataSize = m_document->GetLogBlockDataSize();
    bool computed = false;
    if (logging == nullptr || logging == own) {
        // The document's own section is laid out in the image itself.
        m_document->WriteImage().Edit([&](std::span<std::uint8_t> image) {
            computed = ComputeLoggingMemoryLayout(image.data(), blockDataSize);
        });
    } else {
        // The setup's own copy of the section: laid out in a scratch image.
        std::vector<std::uint8_t> scratch(static_cast<std::size_t>(config_image::kImageSize), 0);
        // ComputeLoggingMemoryLayout takes a whole image, so the copy is placed where an image has
        // its logging section. Everything around it stays zero, and the document's image is not
        // touched.
        std::memcpy(scratch.data() + image_sections::kLogging, logging, kLoggingSectionBytes);
        computed = ComputeLoggingMemoryLayout(scratch.data(), blockDataSize);
        // Copied back even when the layout failed, so the caller's section may have changed
        // although the result is false.
        std::memcpy(logging, scratch.data() + image_sections::kLogging, kLoggingSectionBytes);
    }
    IConfigCheckReporter& reporter = GetConfigCheckReporter();
    if (!computed) {
        reporter.ShowErrorMessage(
            QStringLiteral("The total amount of logged channels and selected log rates is too high.\r\n\r\n"
                           "Reduce the number of logged channels, or reduce the selected log rates on some "
                           "channels."),
            QStringLiteral("Too much logging"), MB_OK | MB_ICONERROR);
        return false;
    }
    if (!ask)
        return true;
    const DEVICE_FAMILY_INFO* family = m_document->GetFamilyInfo();
    const std::uint8_t* section = logging != nullptr ? logging : own;
    std::uint32_t load = 0;
    // Puts the 32-bit load together from its lowest byte up, whatever the host's byte order or the
    // field's alignment: bytes 10 27 00 00 (hex) give 10000. It is read after the layout step,
    // from the section that step worked on.
    for (int i = 0; i < 4; ++i)
        load |= static_cast<std::uint32_t>(section[kNormalLoadOffset + i]) << (8 * i);
    // A load equal to the maximum passes. Without family information there is no limit to compare
    // with, so the setup is accepted.
    if (family == nullptr || load <= family->RecommendedMaxWordsPerFrame)
        return true;
    const int answer = reporter.ShowErrorMessageEx(
        QStringLiteral("The total amount of logged channels and selected log rates exceeds the recommended "
                       "maximum.\r\n\r\nYou should reduce the number of logged channels, or reduce the selected "
                       "log rates on some channels."),
        QStringLiteral("Proceed anyway ?"), QStringLiteral("Too much logging"),
        MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, IDYES);
    return answer == IDYES;
}

// Looks the vehicle up by the serial number in the image and returns null without a document or
// image. Unlike the other members, it is not limited to Dev_WFT.
template <class Dev>
CVehicle* CDeviceConfigHelperT<Dev>::GetVehicle()
{
    if (m_document == nullptr || m_document->GetConstImage() == nullptr)
        return nullptr;
    const std::uint8_t* image = m_document->GetConstImage();
    // Both halves go through uint16_t before they are joined. A low half of 8000 hex reads as
    // -32768 in signed form, and its sign bits would overwrite the high half; as unsigned, high 1
    // and low 8000 hex give 18000 hex.
    const auto high = static_cast<std::uint16_t>(ReadImageInt16(image, config_image::kSerialHighOffset));
    const auto low = static_cast<std::uint16_t>(ReadImageInt16(image, config_image::kSerialLowOffset));
    return GetDetailsRecords().FindVehicleByDashSerial((std::uint32_t(high) << 16) | low);
}

// Copies selected fields of the current vehicle and venue into their image blocks. Each source is
// optional: when one is absent or too short, its block keeps the old contents.
template <class Dev>
void CDeviceConfigHelperT<Dev>::StoreVehicleAndVenue()
    requires std::same_as<Dev, Dev_WFT>
{
    using namespace helper_ops;
    if (m_document == nullptr)
        return;
    constexpr std::int32_t kVehicleBlock = 2484;
    constexpr std::int32_t kVenueBlock = 2958;
    // The furthest fields read: vehicle +232, venue +2,384.
    constexpr std::size_t kVehicleBytes = 234;
    constexpr std::size_t kVenueBytes = 2386;
    m_document->WriteImage().Edit([&](std::span<std::uint8_t> bytes) {
        std::uint8_t* image = bytes.data();
        const IDetailsRecords& details = GetDetailsRecords();
        std::optional<std::vector<std::uint8_t>> vehicle = details.GetCurrentVehicleData();
        std::optional<std::vector<std::uint8_t>> venue = details.GetCurrentVenueData();
        // The size test covers the last word read, 232 + 2 = 234 bytes here and 2384 + 2 = 2386
        // for the venue. Data that is too short is treated as absent, which keeps the fixed
        // offsets below within the buffers.
        if (vehicle && vehicle->size() < kVehicleBytes)
            vehicle.reset();
        if (venue && venue->size() < kVenueBytes)
            venue.reset();
        auto ratio = [](std::uint16_t numerator, std::uint16_t denominator) {
            // The ratio is in thousandths, rounded down: 10 and 3 give 3333. With a zero
            // denominator the numerator is stored unscaled. The product is at most 65535 * 1000,
            // which fits an int.
            return static_cast<std::int16_t>(denominator != 0 ? numerator * 1000 / denominator : numerator);
        };
        if (vehicle) {
            const std::uint8_t* v = vehicle->data();
            std::uint8_t* block = image + kVehicleBlock;
            // Fills three parallel tables of ten words: ratios from +0, numerators from +20,
            // denominators from +40. The single pair at 188 and 190 then follows from +60 in the
            // same order.
            for (std::int32_t i = 0; i < 10; ++i) {
                const std::uint16_t numerator = Word(v + 148 + 2 * i);
                const std::uint16_t denominator = Word(v + 168 + 2 * i);
                SetInt16(block + 2 * i, ratio(numerator, denominator));
                SetInt16(block + 20 + 2 * i, static_cast<std::int16_t>(numerator));
                SetInt16(block + 40 + 2 * i, static_cast<std::int16_t>(denominator));
            }
            SetInt16(block + 60, ratio(Word(v + 188), Word(v + 190)));
            SetInt16(block + 62, Int16(v + 188));
            SetInt16(block + 64, Int16(v + 190));
            SetInt16(block + 66, Int16(v + 224));
            SetInt16(block + 68, Int16(v + 230));
            SetInt16(block + 70, Int16(v + 232));
            // This word comes from the venue but belongs to the vehicle block, so it is written
            // only when there is a vehicle, and is zero without a venue.
            SetInt16(block + 72, venue ? Int16(venue->data() + 2384) : 0);
        }
        if (venue) {
            const std::uint8_t* v = venue->data();
            std::uint8_t* block = image + kVenueBlock;
            // The source has the low word first and the block wants the high word first, so the
            // halves change places. The same pair is stored twice, at +0 and at +4.
            const std::uint16_t low = Word(v + 330);
            const std::uint16_t high = Word(v + 332);
            SetInt16(block + 0, static_cast<std::int16_t>(high));
            SetInt16(block + 2, static_cast<std::int16_t>(low));
            SetInt16(block + 4, static_cast<std::int16_t>(high));
            SetInt16(block + 6, static_cast<std::int16_t>(low));
            SetInt16(block + 8, Int16(v + 334));
            SetInt16(block + 10, Int16(v + 328));
            SetInt16(block + 12, Int16(v + 324));
            SetInt16(block + 14, Int16(v + 326));
        }
        // Runs even without a venue and then receives null, so the burst duration is handled on
        // every call.
        SetBurstDuration(venue ? venue->data() : nullptr);
    });
}

// Sets the wide word of each counted logging entry to 1 or 0 from the 32-bit flag of its channel
// in the device tree.
template <class Dev>
void CDeviceConfigHelperT<Dev>::MarkLogged32BitChannels(std::uint8_t* logging)
    requires std::same_as<Dev, Dev_WFT>
{
    using namespace helper_ops;
    using namespace helper_layout;
    if (m_document == nullptr)
        return;
    m_document->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        logging = kvr_helper_ops::OwnLogging(image.data(), logging);
        // The clamp keeps the loops inside the entry array. The array ends at 340 + 1000 * 18 =
        // 18340, which is where the count itself is stored, so a larger count would run over it.
        const std::int32_t count = std::clamp<std::int32_t>(Int16(logging + kNormalCountOffset), 0, kNormalEntrySlots);
        const DEVICE_FAMILY_INFO* family = m_document->GetFamilyInfo();
        if (family == nullptr || family->Supports32BitChannels == 0) {
            // Without 32-bit support in the family no entry may stay wide, so the words are
            // cleared without building a tree.
            for (std::int32_t i = 0; i < count; ++i)
                SetInt16(LogEntry(logging, kNormalEntriesOffset, i) + kEntryWideOffset, 0);
            return;
        }
        if (count == 0)
            return;
        // Passed by reference to CreateDeviceTree and kept until the callback ends, so that a tree
        // placed in it outlives the lookups below.
        std::unique_ptr<CConfigTreeBase> created;
        CDeviceConfigTree<Dev>* tree = CreateDeviceTree(*m_document, created);
        if (tree == nullptr)
            return;
        tree->SetReportConflicts(false);
        tree->SetCollectConflicts(true);
        for (std::int32_t i = 0; i < count; ++i) {
            std::uint8_t* entry = LogEntry(logging, kNormalEntriesOffset, i);
            // An entry whose channel is not in the tree keeps the wide word it had.
            if (const RQVChannel<Dev>* node = tree->FindChannelById(Int16(entry + kEntryChannelOffset)))
                SetInt16(entry + kEntryWideOffset, (node->GetFlags() & tree_flags::kChannel32Bit) != 0 ? 1 : 0);
        }
    });
}

// Returns 1 when the beacon channel has been entered, 2 when that channel is not available, and 0
// when there is no document, no known base rate or no free slot.
template <class Dev>
int CDeviceConfigHelperT<Dev>::SetBeaconLogging(std::uint8_t* logging)
    requires std::same_as<Dev, Dev_WFT>
{
    using namespace helper_ops;
    using namespace helper_layout;
    if (m_document == nullptr)
        return 0;
    return m_document->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        logging = kvr_helper_ops::OwnLogging(image.data(), logging);
        // Comes before the availability test, so that the test sees the beacon input as updated.
        UpdateBeaconInput();
        if (!IsChannelAvailable(config_image::kBeaconChannel))
            return 2;
        // Rate code pairs (lap word 5 or more, below 5) of the base rate settings.
        static constexpr std::int16_t kCodes[3][2] = {{0, 2}, {3, 5}, {6, 8}};
        const std::int16_t setting = Int16(logging + kBaseRateOffset);
        // A setting the logger does not know gives no rate to log the beacon at.
        if (setting < 0 || setting > 2)
            return 0;
        std::uint8_t* entry = nullptr;
        if (!FindOrAddLoggedChannel(config_image::kBeaconChannel, logging, entry))
            return 0;
        // The lap word is taken from the document's image even when logging is a separate copy.
        // With setting 1 and a lap word of 4 the code is kCodes[1][1] = 5; a lap word of 5 would
        // give 3.
        const std::int16_t lapWord = Int16(m_document->GetConstImage() + image_sections::kLaps + kLapRateWordOffset);
        // Rewrites the whole entry, so a beacon entry that was already there loses its earlier
        // rate, wide and filter values.
        FillLoggedChannel(config_image::kBeaconChannel, kCodes[setting][lapWord >= 5 ? 0 : 1], 0, 0, entry);
        return 1;
    });
}

// Writes a new GUID and returns true, or returns false with nothing changed. Null renews the
// document's own section. A copy is renewed only if it differs from that section, which is itself
// left alone, so repeating the call with such a copy gives it another GUID.
template <class Dev>
bool CDeviceConfigHelperT<Dev>::RegenerateConfigGuid(std::uint8_t* copy)
    requires std::same_as<Dev, Dev_WFT>
{
    using namespace helper_layout;
    if (m_document == nullptr)
        return false;
    return m_document->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        std::uint8_t* own = image.data() + image_sections::kLogging;
        std::uint8_t* target = own;
        if (copy != nullptr)
            target = std::memcmp(copy, own, kLoggingSectionBytes) != 0 ? copy : nullptr;
        if (target == nullptr)
            return false;
        // Stored as the platform GUID: first three fields little-endian, then 8 bytes.
        const QUuid guid = QUuid::createUuid();
        std::uint8_t* at = target + kConfigGuidOffset;
        // Shifting fixes the byte order on any host: a first field of 12345678 hex is stored as 78
        // 56 34 12.
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<std::uint8_t>(guid.data1 >> (8 * i));
        for (int i = 0; i < 2; ++i) {
            at[4 + i] = static_cast<std::uint8_t>(guid.data2 >> (8 * i));
            at[6 + i] = static_cast<std::uint8_t>(guid.data3 >> (8 * i));
        }
        std::memcpy(at + 8, guid.data4, 8);
        return true;
    });
}

template <class Dev>
void CDeviceConfigHelperT<Dev>::UpdateInputPinsFromImage()
    requires std::same_as<Dev, Dev_WFT>
{
    if (m_document == nullptr || m_document->GetRootDevice() == nullptr)
        return;
    ReadInputPinsFromImage(m_document->GetConstImage(), *m_document->GetRootDevice());
}

// Sends a seeker through the device tree from the root and reports the hardware type of the device
// it found. On false, *type is not written.
template <class Dev>
bool CDeviceConfigHelperT<Dev>::GetFirstDisplaySlaveType(int* type)
    requires std::same_as<Dev, Dev_WFT>
{
    IQuarnDevice* root = m_document != nullptr ? m_document->GetRootDevice() : nullptr;
    if (root == nullptr)
        return false;
    CDeviceSeeker<CFirstDisplaySlaveSearchCriteria> seeker(root);
    root->Accept(seeker);
    if (seeker.GetFound() == nullptr || type == nullptr)
        return false;
    *type = seeker.GetFound()->GetHardwareType();
    return true;
}

// Points entry at the slot that already holds id, or at a new slot at the end of the list; on
// false it is null. The pointer leads into the section itself, so it is valid only as long as that
// memory stays in place.
template <class Dev>
bool CDeviceConfigHelperT<Dev>::FindOrAddLoggedChannel(std::int16_t id, std::uint8_t* logging, std::uint8_t*& entry)
    requires std::same_as<Dev, Dev_WFT>
{
    using namespace helper_ops;
    using namespace helper_layout;
    entry = nullptr;
    if (m_document == nullptr)
        return false;
    return m_document->WriteImage().Edit([&](std::span<std::uint8_t> image) {
        logging = kvr_helper_ops::OwnLogging(image.data(), logging);
        for (std::int32_t i = 0; i < kNormalEntrySlots; ++i) {
            std::uint8_t* candidate = LogEntry(logging, kNormalEntriesOffset, i);
            if (Int16(candidate + kEntryChannelOffset) == id) {
                entry = candidate;
                return true;
            }
        }
        // A negative stored count is taken as an empty list.
        const std::int32_t count = std::max<std::int32_t>(Int16(logging + kNormalCountOffset), 0);
        if (count >= kNormalEntrySlots)
            return false;
        entry = LogEntry(logging, kNormalEntriesOffset, count);
        // The new slot is counted but still has channel 0. The caller has to fill it in, as
        // SetBeaconLogging does, or a later search for id will not find it.
        std::memset(entry, 0, kLogEntryBytes);
        SetInt16(logging + kNormalCountOffset, static_cast<std::int16_t>(count + 1));
        return true;
    });
}

template <class Dev>
void CDeviceConfigHelperT<Dev>::FillLoggedChannel(std::int16_t id, std::int16_t rateCode, std::int16_t wide,
                                                  std::int16_t filter, std::uint8_t* entry)
    requires std::same_as<Dev, Dev_WFT>
{
    using namespace helper_ops;
    using namespace helper_layout;
    if (entry == nullptr)
        return;
    std::memset(entry, 0, kLogEntryBytes);
    SetInt16(entry + kEntryChannelOffset, id);
    SetInt16(entry + kEntryRateOffset, rateCode);
    // Stores the rate code a second time as a single bit: code 5 gives 32. Codes outside 0 to 15
    // have no bit in the word and give 0, which also avoids an invalid shift.
    SetInt16(entry + kEntryRateBitOffset,
             static_cast<std::int16_t>(rateCode >= 0 && rateCode < 16 ? 1u << rateCode : 0u));
    SetInt16(entry + kEntryWideOffset, wide);
    SetInt16(entry + kEntryFilterOffset, filter);
}

// Turns unit and decimals into the integer multiplier, divisor and offset of the record. Fields
// are written as the work goes on and are not restored, so after false the record may hold a mix
// of new and old values.
template <class Dev>
bool CDeviceConfigHelperT<Dev>::SetChannelScaling(std::uint8_t* record, std::int16_t unit, std::int16_t decimals)
    requires std::same_as<Dev, Dev_WFT>
{
    using namespace helper_ops;
    if (m_document == nullptr || record == nullptr)
        return false;
    SetInt16(record + 18, unit);
    SetInt16(record + 16, decimals);
    // The count at +10 is never negative, while +16 keeps the number as given.
    SetInt16(record + 10, decimals < 0 ? 0 : decimals);
    const ChannelList* channels = m_document->GetChannelList();
    CHANNEL_LIST_ENTRY channel {};
    if (channels == nullptr || !channels->TryGetChannel(Int16(record), channel))
        return false;
    UNITS_INFO info;
    try {
        info = DisplayUnits::FindUnitsInfo(channel.DataType, unit);
    } catch (const Exception&) {
        // A unit lookup that throws ends as an ordinary false.
        return false;
    }
    // A shown value is raw * 10^(e + x) * M / D + O in the unit; times 10^p
    // it is what the logger shows. The offset starts in raw steps, truncated
    // as the program truncates it for the values it shows, so that the
    // logger and the program show the same value.
    const std::int32_t e = channel.DecimalExponent;
    std::int32_t offset = 0;
    // Example: e = -1, exponent 0, 9/5 with offset 32 and one decimal. The offset becomes 320 raw
    // steps and d is 0, so raw 250 gives 250 * 9 / 5 + 320 = 770, shown as 77.0.
    if (!ScalePow10(info.Offset, -(e + info.Exponent), offset))
        return false;
    std::int32_t multiplier = info.Multiplier;
    std::int32_t divisor = info.Divisor;
    // Written unscaled first; these values remain if the range test on d below fails.
    SetInt16(record + 4, static_cast<std::int16_t>(multiplier));
    SetInt16(record + 6, static_cast<std::int16_t>(divisor));
    SetInt16(record + 12, 1);
    const std::int32_t d = e + info.Exponent + decimals;
    // 10^|d| must fit 16 bits.
    if (d < -4 || d > 4)
        return false;
    std::int32_t f = 1;
    for (std::int32_t i = 0; i < std::abs(d); ++i)
        f *= 10;
    if (d < 0) {
        // Dividing by f is done on the divisor while it still fits 16 bits, otherwise on the
        // multiplier with loss of digits. For f = 100 the limit is 327: divisor 5 becomes 500, but
        // with divisor 400 the multiplier is divided instead.
        if (32767 / f < std::abs(divisor))
            multiplier /= f;
        else
            divisor *= f;
        offset /= f;
    } else {
        // The mirror case for d of 0 or more: the multiplier grows if it can, otherwise the
        // divisor shrinks. With d = 0, f is 1 and nothing changes.
        if (32767 / f < std::abs(multiplier))
            divisor /= f;
        else
            multiplier *= f;
        // The offset has no partner to take the factor, so one that would overflow is refused:
        // with f = 100, 327 passes and 328 does not.
        if (32767 / f < std::abs(offset))
            return false;
        offset *= f;
    }
    SetInt16(record + 4, static_cast<std::int16_t>(multiplier));
    SetInt16(record + 6, static_cast<std::int16_t>(divisor));
    if (offset < -32768 || offset > 32767)
        return false;
    SetInt16(record + 8, static_cast<std::int16_t>(offset));
    // The integer divisions above can end at zero, for example 40 / 100. Such a scaling is
    // reported as failed, although its fields have been stored.
    return multiplier != 0 && divisor != 0;
}
