#include "tests/online/zero_sensor_support.h"

#include "calibration/calibration_factory.h"
#include "calibration/calibration_model.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/dictionary/filer_messages.h"
#include "config/document/config_image.h"
#include "config/image/image_build_layout.h"
#include "config/tree/calc_sections.h"
#include "device/calibration_interfaces.h"
#include "device/device_pin.h"
#include "device/input_pin_seeker.h"
#include "device/interface_id.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"
#include "foundation/live_objects.h"
#include "foundation/string_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace zerotest {
namespace {

constexpr std::int32_t kCommsRecord = image_build::kCanTemplates + 3 * image_build::kCanTemplateBytes;
constexpr std::int32_t kCommsEntry = kCommsRecord + 2 + 480 * 2;

ICalTableStyleCalibration* TableOf(IInputPin* pin)
{
    return InterfaceOf<ICalTableStyleCalibration>(pin->GetCalibration());
}

} // namespace

ZeroConfig::Installed::Installed()
{
    static const bool installed = [] {
        SetFilerQuietMode([] { return true; }, [](const QString&) {});
        InstallCalibrationModel();
        return true;
    }();
    (void)installed;
}

ZeroConfig::ZeroConfig()
{
    AddChannel(kPinChannel, "Oil Pressure");
    AddChannel(kCommsChannel, "Wheel Offset");
    AddChannel(kUnusedChannel, "Unused");
    for (const std::int16_t id : {15, 16, 28})
        AddChannel(id, "Kept Output");

    auto& factory = *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
    IQuarnDevice* root = Document.GetRootDevice();
    ISlaveDevicesMgr& slaves = *InterfaceOf<ISlaveDevicesMgr>(root);
    for (int i = 0; i < 3; ++i) {
        IQuarnDevice* expander = factory.CreateSlaveDevice(4, root);
        expander->SetBaseAddress(static_cast<std::uint32_t>(244 + i));
        slaves.AddSlave(expander);
    }
    root->SetConfig(&Document);
    std::vector<IInputPin*> pins;
    InterfaceOf<IPinsManager>(slaves.GetSlaves()[2])->GetInputPins(pins);
    for (IInputPin* pin : pins) {
        if (pin->GetIndex() == 5)
            m_pin = pin;
    }
    EXPECT_NE(m_pin, nullptr);
    EXPECT_EQ(slaves.GetSlaves()[2]->GetTreePosition(), 2);
    SetPinChannel(kPinChannel);
    SetTable({100, 900}, {0, 800});

    // Channel 500 is made by the gear detection output, which the logger keeps
    // at live slot 7, and received by CAN record 3, whose lists are all in use.
    Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
        std::uint8_t* image = written.data();
        const auto gear = static_cast<std::int32_t>(calc_sections::kGearDetectionOffset);
        WriteImageInt16(image, gear + 8, kCommsChannel);
        WriteImageInt16(image, gear + 10, static_cast<std::int16_t>(kCommsSlot));
        WriteImageInt16(image, kCommsRecord + 7686, 1);
        WriteImageInt16(image, kCommsRecord + 7688 + 2 * 2, 1);
        WriteImageInt16(image, kCommsEntry, kCommsChannel);
        // An entry in a list that is not in use does not count.
        const std::int32_t unused = image_build::kCanTemplates + 1 * image_build::kCanTemplateBytes;
        WriteImageInt16(image, unused + 7688 + 2, 1);
        WriteImageInt16(image, unused + 2 + 480, kCommsChannel);
        WriteImageInt16(image, unused + 2 + 480 + 14, 999);
        SetCommsOffset(10);
    });
}

void ZeroConfig::AddChannel(std::int16_t id, const char* name)
{
    CHANNEL_LIST_ENTRY entry;
    entry.Id = id;
    std::snprintf(entry.Name, sizeof entry.Name, "%s", name);
    entry.DataType = 22;
    Document.GetChannelList()->AddChannel(entry);
}

IInputPin* ZeroConfig::Pin() const
{
    CInputPinByChanIdSeeker seeker(m_channel);
    const_cast<KvrDocument&>(Document).GetRootDevice()->Accept(seeker);
    return seeker.GetPin();
}

void ZeroConfig::SetPinChannel(std::int16_t channel)
{
    if (m_channel != 0)
        m_pin = Pin();
    m_pin->SetChannelId(channel);
    m_pin->SetMethod(2);
    m_channel = channel;
}

void ZeroConfig::SetTable(const std::vector<std::int32_t>& inputs, const std::vector<std::int32_t>& outputs)
{
    if (m_channel != 0)
        m_pin = Pin();
    ICalibration* calibration =
        CCalibrationFactory::Instance()->CreateByName("CBasicCalTableStyleCalibration", NewGuidString());
    calibration->SetInputPin(m_pin);
    ICalTableStyleCalibration* table = InterfaceOf<ICalTableStyleCalibration>(calibration);
    table->SetRowCount(static_cast<std::int16_t>(inputs.size()));
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        table->SetDeviceValue(static_cast<int>(i), inputs[i]);
        table->SetChannelValue(static_cast<int>(i), outputs[i]);
    }
    m_pin->SetCalibration(calibration);
}

std::vector<std::int32_t> ZeroConfig::Inputs() const
{
    std::vector<std::int32_t> values;
    for (int i = 0; i < TableOf(Pin())->GetRowCount(); ++i)
        values.push_back(TableOf(Pin())->GetDeviceValue(i));
    return values;
}

std::vector<std::int32_t> ZeroConfig::Outputs() const
{
    std::vector<std::int32_t> values;
    for (int i = 0; i < TableOf(Pin())->GetRowCount(); ++i)
        values.push_back(TableOf(Pin())->GetChannelValue(i));
    return values;
}

std::int16_t ZeroConfig::CommsOffset() const
{
    return ReadImageInt16(Document.GetImage(), kCommsEntry + 14);
}

void ZeroConfig::SetCommsOffset(std::int16_t offset)
{
    Document.WriteImage().SetWord(kCommsEntry + 14, offset);
}

} // namespace zerotest
