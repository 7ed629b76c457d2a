#pragma once

#include "config/document/config_messages.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "config/document/helper_not_available.h"
#include "config/document/config_image.h"
#include "foundation/device_family.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

    // Built with the checks and the comms templates; until then each says
    // that it is not available yet.
    bool HasTelemetryCommsDevice() override { HelperNotAvailable("HasTelemetryCommsDevice"); }
    void GetUsedChannelIds(IdentSet&) override { HelperNotAvailable("GetUsedChannelIds"); }
    bool IsChannelAvailable(std::int16_t) override { HelperNotAvailable("IsChannelAvailable"); }
    bool CheckConfiguration(bool) override { HelperNotAvailable("CheckConfiguration"); }
    bool HasChannelSource(std::int16_t) override { HelperNotAvailable("HasChannelSource"); }
    std::uint32_t FindFirstUnusedChannel(const std::vector<std::uint16_t>&, std::uint32_t) override
    {
        HelperNotAvailable("FindFirstUnusedChannel");
    }
    void GetChannelReference(std::int16_t, std::map<std::int16_t, std::string>&) override
    {
        HelperNotAvailable("GetChannelReference");
    }
    CVehicle* GetVehicle() override { HelperNotAvailable("GetVehicle"); }
    void SetBurstDuration(const std::uint8_t*) override { HelperNotAvailable("SetBurstDuration"); }
    bool HasDisplaySetup() override { HelperNotAvailable("HasDisplaySetup"); }
    bool GetExpanderCommsTemplate(int, std::int16_t*, bool*) override
    {
        HelperNotAvailable("GetExpanderCommsTemplate");
    }
    bool CreateCommsFiler(CDeviceCommsFiler*&) override { HelperNotAvailable("CreateCommsFiler"); }
    bool CreateConfigSender(CDeviceConfigSender*&) override { HelperNotAvailable("CreateConfigSender"); }
    bool CreateConfigReader(CxQVDeviceConfigSendRecv*&) override { HelperNotAvailable("CreateConfigReader"); }
    bool CheckLoggingRates() override { HelperNotAvailable("CheckLoggingRates"); }
    bool AskLogBeaconChannel() override { HelperNotAvailable("AskLogBeaconChannel"); }
    bool EnsureDisplaySlaveTemplate() override { HelperNotAvailable("EnsureDisplaySlaveTemplate"); }
    bool EnsureAuxOutSlaveTemplate() override { HelperNotAvailable("EnsureAuxOutSlaveTemplate"); }
    bool Build(std::uint16_t) override { HelperNotAvailable("Build"); }
    bool Build(CFeedbackCollector&, std::uint16_t) override { HelperNotAvailable("Build"); }
    bool CompileMaths() override { HelperNotAvailable("CompileMaths"); }
    bool HasOwnDisplay() override { HelperNotAvailable("HasOwnDisplay"); }
    void SyncInputFilterFlags() override { HelperNotAvailable("SyncInputFilterFlags"); }
    void UpdateBeaconInput() override { HelperNotAvailable("UpdateBeaconInput"); }
    bool HasDisplaySlaveTemplate() override { HelperNotAvailable("HasDisplaySlaveTemplate"); }

private:
    CDeviceConfigT<Dev>* m_document;
};

template <class Dev>
bool CDeviceConfigHelperT<Dev>::AssignChannelIndices()
{
    const DEVICE_FAMILY_INFO* product = GetProductFamilyInfo();
    if (m_document == nullptr || product == nullptr)
        return false;
    CCfgChanDescList* list = m_document->GetChanDescList();
    if (list == nullptr)
        return false;
    // The slot count is read as a 16-bit word; a slot count of 0 or 1 leaves
    // no index to hand out.
    const auto max = static_cast<std::int32_t>(static_cast<std::uint16_t>(product->ChannelCount));
    std::int32_t next = 1;
    std::map<std::int16_t, std::int16_t> indices;

    for (CCfgChanDesc& desc : list->GetDescs()) {
        if (!desc.IsOutput() || !desc.IsEnabled())
            continue;
        if (!desc.IsActiveOutput()) {
            desc.GetIndexWord().Set(0);
            continue;
        }
        const std::int16_t id = desc.GetIdent().Get();
        const auto found = indices.find(id);
        if (found != indices.end()) {
            desc.GetIndexWord().Set(found->second);
            continue;
        }
        if (next >= max)
            return false;
        const auto index = static_cast<std::int16_t>(next++);
        indices.emplace(id, index);
        desc.GetIndexWord().Set(index);
    }

    const bool telemetry = HasTelemetryCommsDevice();
    for (CCfgChanDesc& desc : list->GetDescs()) {
        if (!desc.IsInput() || !desc.IsEnabled())
            continue;
        desc.GetIndexWord().Set(0);
        if (!desc.IsActiveInput() || (desc.IsTelemetry() && !telemetry))
            continue;
        const auto found = indices.find(desc.GetIdent().Get());
        if (found == indices.end())
            continue;
        desc.GetIndexWord().Set(found->second);
        if (desc.GetThirdOffset() != 0)
            desc.GetThirdWord().Set(0);
    }

    const std::int16_t lapTimeChannel = ReadImageInt16(m_document->GetImage(), config_image::kLapTimeOutputChannelOffset);
    if (lapTimeChannel > 0 && IsChannelAvailable(lapTimeChannel))
        MarkLoggedBeaconChannel(m_document->GetImage(), static_cast<std::int16_t>(max));
    return true;
}
