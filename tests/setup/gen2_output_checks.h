#pragma once

// What the expander's output pins hold after the version-16 file of
// kvr16::EveryMode was opened: each output's mode and settings.

#include "device/auxiliary_mode.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"
#include "setup/outputs/auxiliary_mode_interfaces.h"
#include "tests/conversion/kvr16_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace setuptest {

inline void ExpectEveryGen2Mode(IQuarnDevice* root)
{
    ASSERT_NE(root, nullptr);
    const std::vector<IQuarnDevice*>& slaves = InterfaceOf<ISlaveDevicesMgr>(root)->GetSlaves();
    ASSERT_EQ(slaves.size(), 1u);
    EXPECT_EQ(slaves[0]->GetHardwareType(), 4) << "a J444";
    EXPECT_EQ(slaves[0]->GetBaseAddress(), 240u);
    std::vector<IOutputPin*> pins;
    ASSERT_TRUE(InterfaceOf<IPinsManager>(slaves[0])->GetOutputPins(pins));
    const std::vector<kvr16::Output> outputs = kvr16::EveryMode();
    ASSERT_GE(pins.size(), outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        SCOPED_TRACE("output " + std::to_string(i));
        const kvr16::Output& o = outputs[i];
        IAuxiliaryMode* mode = pins[i]->GetAuxiliaryMode();
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->GetMode(), o.Mode);
        EXPECT_TRUE(pins[i]->IsEnabled());
        if (auto* duty = InterfaceOf<IDutyAuxiliaryMode>(mode)) {
            EXPECT_EQ(duty->GetDutyChannel().ID, o.DutyChannel);
            EXPECT_EQ(duty->GetValueAt0(), o.DutyAt0);
            EXPECT_EQ(duty->GetValueAt100(), o.DutyAt100);
            EXPECT_EQ(duty->GetFixedFrequency(), o.FixedFrequency);
        }
        if (auto* frequency = InterfaceOf<IFrequencyAuxiliaryMode>(mode)) {
            EXPECT_EQ(frequency->GetFreqChannel().ID, o.FrequencyChannel);
            EXPECT_EQ(frequency->GetValueAt0Hz(), o.FrequencyAt0);
            EXPECT_EQ(frequency->GetValueAt1000Hz(), o.FrequencyAt1000);
            EXPECT_EQ(frequency->GetFixedDuty(), o.FixedDuty);
        }
        if (auto* light = InterfaceOf<ILightAuxiliaryMode>(mode)) {
            EXPECT_EQ(light->GetBrightnessChannel().ID, o.LightChannel);
            EXPECT_EQ(light->GetBrightness(), o.Brightness);
        }
        if (auto* onOff = InterfaceOf<ISwitchAuxiliaryMode>(mode)) {
            EXPECT_EQ(onOff->GetActiveHigh(), o.Polarity != 0 ? 1 : 0);
        }
        if (auto* sync = InterfaceOf<IVideoSyncAuxiliaryMode>(mode)) {
            const kvr16::VideoSync expected = kvr16::EveryModeSync();
            EXPECT_EQ(sync->GetSyncChannel().ID, expected.Channel);
            EXPECT_EQ(sync->GetFrequency(), expected.Frequency);
            EXPECT_EQ(sync->GetBaudDiv(), expected.BaudDiv);
            EXPECT_EQ(sync->GetPeriod(), expected.Period);
        }
    }
    // The interface each mode must offer.
    EXPECT_NE(InterfaceOf<ISwitchAuxiliaryMode>(pins[0]->GetAuxiliaryMode()), nullptr);
    EXPECT_NE(InterfaceOf<ILightAuxiliaryMode>(pins[1]->GetAuxiliaryMode()), nullptr);
    EXPECT_NE(InterfaceOf<IDutyAuxiliaryMode>(pins[2]->GetAuxiliaryMode()), nullptr);
    EXPECT_NE(InterfaceOf<IFrequencyAuxiliaryMode>(pins[3]->GetAuxiliaryMode()), nullptr);
    EXPECT_NE(InterfaceOf<IFrequencyAuxiliaryMode>(pins[4]->GetAuxiliaryMode()), nullptr);
    EXPECT_NE(InterfaceOf<IDutyAuxiliaryMode>(pins[4]->GetAuxiliaryMode()), nullptr);
    EXPECT_NE(InterfaceOf<IVideoSyncAuxiliaryMode>(pins[5]->GetAuxiliaryMode()), nullptr);
    // Outputs the file leaves unconfigured keep no mode.
    for (std::size_t i = outputs.size(); i < pins.size(); ++i)
        EXPECT_EQ(pins[i]->GetAuxiliaryMode(), nullptr) << i;
}

} // namespace setuptest
