/*
 * Exercises the helpers that walk a device tree: finding an input pin by channel, reading
 * diagnostic channel rates and switching the filters of analog pins. The fixture builds a main
 * unit with two expanders, and the order in which they are added decides which pin a search meets
 * first. Tests change pins directly and then call a helper on the root, on an expander or on null.
 */
#include "config/document/device_tree_utils.h"

#include "config/document/device_config_t.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/singleton.h"
#include "device/slave_devices_mgr.h"
#include "tests/config/document/document_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A device without a pins manager gives an empty list, so callers assert the sizes they need
// before indexing.
std::vector<IInputPin*> InputPins(IQuarnDevice* device)
{
    std::vector<IInputPin*> pins;
    if (auto* manager = InterfaceOf<IPinsManager>(device))
        manager->GetInputPins(pins);
    return pins;
}

// A KVR document's main unit with two expanders, visited in slave order.
class DeviceTreeUtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doctest_support::QuietChannelFilers();
        document = std::make_unique<CDeviceConfigT<Dev_WFT>>();
        root = document->GetRootDevice();
        // The expanders are attached in the order created, so searches reach the first one's pins
        // before the second's. A failed ASSERT in SetUp keeps the test body from running with null
        // devices.
        auto& factory = *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
        expander = factory.CreateSlaveDevice(4, root);
        ASSERT_NE(expander, nullptr);
        InterfaceOf<ISlaveDevicesMgr>(root)->AddSlave(expander);
        second = factory.CreateSlaveDevice(5, root);
        ASSERT_NE(second, nullptr);
        InterfaceOf<ISlaveDevicesMgr>(root)->AddSlave(second);
    }

    std::unique_ptr<CDeviceConfigT<Dev_WFT>> document;
    // Borrowed from the document, so it is good only while the document lives.
    IQuarnDevice* root = nullptr;
    IQuarnDevice* expander = nullptr;
    IQuarnDevice* second = nullptr;
};

} // namespace

TEST_F(DeviceTreeUtilsTest, FindsTheFirstPinProducingTheChannelDepthFirst)
{
    const std::vector<IInputPin*> first = InputPins(expander);
    const std::vector<IInputPin*> later = InputPins(second);
    ASSERT_GE(first.size(), 2u);
    ASSERT_FALSE(later.empty());
    // The later expander gets the channel first, so the search has to pass the earlier one without
    // a match. When a pin of the earlier expander then takes the same channel, that pin wins,
    // although the other still has it. A search started at the second expander sees only its own
    // part of the tree.
    later[0]->SetChannelId(321);
    EXPECT_EQ(FindInputPinByChannel(root, 321), later[0]);
    first[1]->SetChannelId(321);
    EXPECT_EQ(FindInputPinByChannel(root, 321), first[1]);
    EXPECT_EQ(FindInputPinByChannel(second, 321), later[0]);
    EXPECT_EQ(FindInputPinByChannel(root, 322), nullptr);
    EXPECT_EQ(FindInputPinByChannel(nullptr, 321), nullptr);
}

TEST_F(DeviceTreeUtilsTest, DiagnosticChannelRatesOnlyForTheDevicesOwnChannel)
{
    root->SetDiagnosticChannel(77);
    std::int16_t source = 5;
    // Hides the fixture's expander of the same name. The starting values 5 and 6 show that a
    // failing call leaves both outputs untouched.
    std::int16_t second = 6;
    EXPECT_FALSE(GetDiagnosticChannelRates(root, source, second, 78));
    EXPECT_EQ(source, 5);
    EXPECT_EQ(second, 6);
    EXPECT_FALSE(GetDiagnosticChannelRates(nullptr, source, second, 77));
    EXPECT_TRUE(GetDiagnosticChannelRates(root, source, second, 77));
    EXPECT_EQ(source, 1000);
    EXPECT_EQ(second, 1000);
}

TEST_F(DeviceTreeUtilsTest, FiltersOfAnalogPinsOfTheWholeTree)
{
    std::vector<IInputPin*> all = InputPins(root);
    for (IQuarnDevice* slave : {expander, second}) {
        const std::vector<IInputPin*> pins = InputPins(slave);
        int analog = 0;
        for (IInputPin* pin : pins)
            analog += pin->IsAnalog() ? 1 : 0;
        // Each expander needs analog pins and others too, or one half of the rule would go
        // untested.
        ASSERT_GT(analog, 0);
        ASSERT_LT(analog, static_cast<int>(pins.size()));
        all.insert(all.end(), pins.begin(), pins.end());
    }

    for (const bool enabled : {true, false, true}) {
        // Each pin starts with the opposite setting. For enabled = true, all begin at false;
        // afterwards the analog pins read true and the others still false, so both the change and
        // the restraint show.
        for (IInputPin* pin : all)
            pin->SetFilterEnabled(!enabled);
        SetInputPinFilters(root, enabled);
        for (IInputPin* pin : all)
            EXPECT_EQ(pin->GetFilterEnabled(), pin->IsAnalog() ? enabled : !enabled);
    }
    // A null root is accepted and does nothing.
    SetInputPinFilters(nullptr, true);
}

TEST(ProductFamily, IsTheKvrLoggersRowWhateverTheDocument)
{
    const DEVICE_FAMILY_INFO* product = GetProductFamilyInfo();
    ASSERT_NE(product, nullptr);
    // No document is passed in, so the row is fixed.
    EXPECT_EQ(product->FamilyIndex, 2);
    EXPECT_EQ(product->ConfigVersion, 17);
    EXPECT_EQ(product->ChannelCount, 1000u);
}
