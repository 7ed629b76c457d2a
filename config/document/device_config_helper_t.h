#pragma once

#include "config/document/comms_filer_factory.h"
#include "config/document/config_messages.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "config/document/config_image.h"
#include "foundation/device_family.h"

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

template <class Dev>
class CDeviceConfigTree;

// The helper of one device kind's documents. Bound to its document (not
// owned) when the document creates its parts.
template <class Dev>
class CDeviceConfigHelperT : public CDeviceConfigHelper {
public:
    explicit CDeviceConfigHelperT(CDeviceConfigT<Dev>* document = nullptr) : m_document(document) {}

    void SetDocument(CDeviceConfigT<Dev>* document) { m_document = document; }
    CDeviceConfigT<Dev>* GetDocument() const { return m_document; }

    std::unique_ptr<CDeviceConfigHelper> Clone() const override
    {
        return std::make_unique<CDeviceConfigHelperT<Dev>>(m_document);
    }

    bool CheckChannelCount(bool showMessage) override
    {
        if (AssignChannelIndices())
            return true;
        if (showMessage) {
            ReportConfigMessage("The maximum number of channels has been exceeded.\n"
                                "You should clear some channels and try again.",
                                ActiveWindowCaption(), MB_OK | MB_ICONINFORMATION);
        }
        return false;
    }

    // Gives every channel reference of the image its channel index: one per
    // distinct generated channel, 1 upwards in order of first appearance,
    // copied to the inputs that read it. False when the channels need the
    // product's channel slot count or more; the indices written by then stay.
    bool AssignChannelIndices();

    bool HasTelemetryCommsDevice() override;
    void GetUsedChannelIds(IdentSet& ids) override;
    bool IsChannelAvailable(std::int16_t id) override;
    bool CheckConfiguration(bool interactive) override;
    bool HasChannelSource(std::int16_t id) override;
    std::uint32_t FindFirstUnusedChannel(const std::vector<std::uint16_t>& ids, std::uint32_t start) override;
    void GetChannelReference(std::int16_t id, std::map<std::int16_t, std::string>& refs) override;
    // The details vehicle fitted with the logger whose serial number the
    // image's header holds, or null.
    CVehicle* GetVehicle() override;
    void SetBurstDuration(const std::uint8_t* venueData) override;
    bool HasDisplaySetup() override;
    bool GetExpanderCommsTemplate(int expander, std::int16_t* bus, bool* flag) override;
    // The comms filer comes from the maker the comms setup installs.
    bool CreateCommsFiler(CDeviceCommsFiler*& filer) override
    {
        filer = nullptr;
        return m_document != nullptr && CreateCommsFilerFor(*m_document, filer);
    }
    bool CheckLoggingRates() override;
    bool AskLogBeaconChannel() override;
    bool EnsureDisplaySlaveTemplate() override;
    bool EnsureAuxOutSlaveTemplate() override;
    bool Build(std::uint16_t serialNumber) override;
    bool Build(CFeedbackCollector& collector, std::uint16_t serialNumber) override;
    bool CompileMaths() override;
    bool HasOwnDisplay() override { return Dev::HasBuiltInDisplay(); }
    void SyncInputFilterFlags() override;
    void UpdateBeaconInput() override;
    bool HasDisplaySlaveTemplate() override;

    // The source and second rate of a channel for the logging rate check;
    // false when nothing generates it.
    bool GetChannelRates(std::int16_t id, CDeviceConfigTree<Dev>& tree, std::int16_t* sourceRate,
                         std::int16_t* secondRate);
    // The CAN bus of the root's first display-capable slave; -1 without one.
    int GetDisplaySlaveBus();
    // The first CAN template with the same device kind, extended flag and
    // base address as templ; null when none.
    std::uint8_t* FindCommsTemplate(std::span<std::uint8_t> image, const std::uint8_t* templ);
    // The highest-numbered free CAN template; null when all are in use.
    std::uint8_t* FindFreeCommsTemplate(std::span<std::uint8_t> image);
    void SetBeaconGenerator(bool generate);

    // KVR logger only. A null logging section means the document's own.
    bool CheckLoggingLoad(std::uint8_t* logging, bool ask)
        requires std::same_as<Dev, Dev_WFT>;
    void StoreVehicleAndVenue()
        requires std::same_as<Dev, Dev_WFT>;
    void MarkLogged32BitChannels(std::uint8_t* logging)
        requires std::same_as<Dev, Dev_WFT>;
    // 1 set, 2 the beacon channel is not in use, 0 not possible.
    int SetBeaconLogging(std::uint8_t* logging)
        requires std::same_as<Dev, Dev_WFT>;
    // copy is the logging setup's edited section, or null for the image's own.
    bool RegenerateConfigGuid(std::uint8_t* copy)
        requires std::same_as<Dev, Dev_WFT>;
    bool GetFirstDisplaySlaveType(int* type)
        requires std::same_as<Dev, Dev_WFT>;
    // After an older device description was read: the tree's input pins take
    // the settings the image's device blocks hold for them.
    void UpdateInputPinsFromImage()
        requires std::same_as<Dev, Dev_WFT>;
    bool FindOrAddLoggedChannel(std::int16_t id, std::uint8_t* logging, std::uint8_t*& entry)
        requires std::same_as<Dev, Dev_WFT>;
    void FillLoggedChannel(std::int16_t id, std::int16_t rateCode, std::int16_t wide, std::int16_t filter,
                           std::uint8_t* entry)
        requires std::same_as<Dev, Dev_WFT>;
    // The integer scaling the logger applies to show a channel's value in the
    // unit with the decimal places: raw * multiplier / divisor + offset. The
    // record is 20 bytes, its channel at +0; false when the channel is not
    // listed or the scaling does not fit 16 bits.
    bool SetChannelScaling(std::uint8_t* record, std::int16_t unit, std::int16_t decimals)
        requires std::same_as<Dev, Dev_WFT>;

private:
    bool EnsureSlaveTemplate(bool display);

    CDeviceConfigT<Dev>* m_document;
};

template <class Dev>
bool CDeviceConfigHelperT<Dev>::AssignChannelIndices()
{
    const DEVICE_FAMILY_INFO* product = GetProductFamilyInfo();
    if (m_document == nullptr || product == nullptr)
        return false;
    const CCfgChanDescList* list = m_document->GetChanDescList();
    if (list == nullptr)
        return false;
    // The slot count is read as a 16-bit word; a slot count of 0 or 1 leaves
    // no index to hand out.
    const auto max = static_cast<std::int32_t>(static_cast<std::uint16_t>(product->ChannelCount));
    std::int32_t next = 1;
    std::map<std::int16_t, std::int16_t> indices;
    // The references only read: their index words are written here, at
    // their offsets, through the one handle.
    CImageWriteHandle image = m_document->WriteImage();

    for (const CCfgChanDesc& desc : list->GetDescs()) {
        if (!desc.IsOutput() || !desc.IsEnabled())
            continue;
        if (!desc.IsActiveOutput()) {
            image.SetWord(desc.GetIndexOffset(), 0);
            continue;
        }
        const std::int16_t id = desc.GetIdent();
        const auto found = indices.find(id);
        if (found != indices.end()) {
            image.SetWord(desc.GetIndexOffset(), found->second);
            continue;
        }
        if (next >= max)
            return false;
        const auto index = static_cast<std::int16_t>(next++);
        indices.emplace(id, index);
        image.SetWord(desc.GetIndexOffset(), index);
    }

    const bool telemetry = HasTelemetryCommsDevice();
    for (const CCfgChanDesc& desc : list->GetDescs()) {
        if (!desc.IsInput() || !desc.IsEnabled())
            continue;
        image.SetWord(desc.GetIndexOffset(), 0);
        if (!desc.IsActiveInput() || (desc.IsTelemetry() && !telemetry))
            continue;
        const auto found = indices.find(desc.GetIdent());
        if (found == indices.end())
            continue;
        image.SetWord(desc.GetIndexOffset(), found->second);
        if (desc.GetThirdOffset() != 0)
            image.SetWord(desc.GetThirdOffset(), 0);
    }

    const std::int16_t lapTimeChannel = ReadImageInt16(m_document->GetConstImage(), config_image::kLapTimeOutputChannelOffset);
    if (lapTimeChannel > 0 && IsChannelAvailable(lapTimeChannel))
        image.Edit([max](std::span<std::uint8_t> bytes) {
            MarkLoggedBeaconChannel(bytes.data(), static_cast<std::int16_t>(max));
        });
    return true;
}

#include "config/checks/device_config_helper_ops.h"
#include "config/checks/kvr_helper_ops.h"
