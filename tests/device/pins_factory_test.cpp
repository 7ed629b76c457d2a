#include "device/input_pin.h"
#include "device/output_pin.h"
#include "device/pins_factory.h"
#include "device/speed_pin.h"
#include "tests/device/pin_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace pintest;

namespace {

using Rqv3NoOutputs = CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 0>, qrn::CNullTypeChild2, 3>;
using NoPins = CConcreteQuarnDeviceImpl<CPinsManagerImpl<4, 0, 0>, qrn::CNullTypeChild2, 4>;
using InputsOnly = CConcreteQuarnDeviceImpl<CPinsManagerImpl<4, 1, 0>, qrn::CNullTypeChild2, 4>;

CPinsFactory& Factory()
{
    return *CSingleton<CPinsFactory>::Instance();
}

struct PinCounts {
    int inputs = 0;
    int speed = 0;
    int outputs = 0;
    std::set<int> hidden;
};

PinCounts Count(IQuarnDevice& device)
{
    PinCounts counts;
    for (IDevicePin* pin : PinsOf(device).GetPins()) {
        if (IInputPin* input = InterfaceOf<IInputPin>(pin)) {
            EXPECT_EQ(input->GetIndex(), counts.inputs) << "inputs come first, in index order";
            ++counts.inputs;
            if (input->IsSpeed())
                ++counts.speed;
            if (!input->GetIsVisible())
                counts.hidden.insert(input->GetIndex());
        } else if (IOutputPin* output = InterfaceOf<IOutputPin>(pin)) {
            EXPECT_EQ(output->GetIndex(), counts.outputs);
            ++counts.outputs;
        }
        EXPECT_EQ(pin->GetDevice(), &device);
    }
    return counts;
}

class PinsFactoryTest : public ::testing::Test {
protected:
    CPinTestEnvironment m_environment;
};

TEST_F(PinsFactoryTest, Rqv3GetsItsInputsSpeedPinsHiddenPinsAndOutputs)
{
    DevicePtr device = MakeDevice<Rqv3Main>();
    const PinCounts counts = Count(*device);
    EXPECT_EQ(counts.inputs, 57);
    EXPECT_EQ(counts.speed, 4);
    EXPECT_EQ(counts.outputs, 8);
    EXPECT_EQ(counts.hidden, (std::set<int>{26, 32}));
    for (std::uint16_t index = 53; index <= 56; ++index) {
        IInputPin* pin = PinsOf(*device).GetInputPinByIndex(index);
        EXPECT_TRUE(pin->IsSpeed()) << index;
        EXPECT_EQ(pin->GetSourceName(), "Speed");
    }
    IInputPin* first = PinsOf(*device).GetInputPinByIndex(0);
    EXPECT_EQ(first->GetChannelId(), 0);
    EXPECT_EQ(first->GetCalibration(), nullptr);
    EXPECT_TRUE(first->GetFilterEnabled());

    DevicePtr display = MakeDevice<Rqv3NoOutputs>();
    const PinCounts displayCounts = Count(*display);
    EXPECT_EQ(displayCounts.inputs, 57);
    EXPECT_EQ(displayCounts.outputs, 0);
}

TEST_F(PinsFactoryTest, ExpandersGetEightOutputsHqv3AndNqv3Four)
{
    struct Case {
        DevicePtr device;
        int inputs;
        int speed;
        int outputs;
    };
    std::vector<Case> cases;
    cases.push_back({MakeDevice<J444>(), 20, 0, 8});
    cases.push_back({MakeDevice<J412>(), 20, 0, 8});
    cases.push_back({MakeDevice<Hqv3>(), 31, 4, 4});
    cases.push_back({MakeDevice<Nqv3>(), 31, 4, 4});
    cases.push_back({MakeDevice<Rqv2>(), 44, 4, 8});
    cases.push_back({MakeDevice<Zgex>(), 40, 2, 0});
    cases.push_back({MakeDevice<KvrMain>(), 0, 0, 0});
    for (Case& c : cases) {
        const PinCounts counts = Count(*c.device);
        EXPECT_EQ(counts.inputs, c.inputs) << c.device->GetHardwareName();
        EXPECT_EQ(counts.speed, c.speed) << c.device->GetHardwareName();
        EXPECT_EQ(counts.outputs, c.outputs) << c.device->GetHardwareName();
    }
}

TEST_F(PinsFactoryTest, VisibilityFollowsTheDescriptorsHiddenFlag)
{
    DevicePtr nqv3 = MakeDevice<Nqv3>();
    EXPECT_EQ(Count(*nqv3).hidden,
              (std::set<int>{5, 6, 7, 8, 10, 12, 13, 14, 15, 16, 19, 20, 30}));
    DevicePtr zgex = MakeDevice<Zgex>();
    EXPECT_EQ(Count(*zgex).hidden, (std::set<int>{6, 7, 16, 17}));
}

TEST_F(PinsFactoryTest, DisplayModuleModeInvertsTheOptionDependentPins)
{
    DisplayModuleMode = true;
    DevicePtr rqv3 = MakeDevice<Rqv3Main>();
    EXPECT_EQ(Count(*rqv3).hidden, (std::set<int>{21, 22, 23, 24, 26, 32, 47, 48}));
    // Pins 5 and 6 of the NQV3 are hidden by their descriptors: shown now.
    DevicePtr nqv3 = MakeDevice<Nqv3>();
    EXPECT_EQ(Count(*nqv3).hidden, (std::set<int>{7, 8, 10, 12, 13, 14, 15, 16, 19, 20, 30}));
    DevicePtr j444 = MakeDevice<J444>();
    EXPECT_TRUE(Count(*j444).hidden.empty());

    DisplayModuleMode = false;
    DevicePtr plain = MakeDevice<Rqv3Main>();
    for (std::uint16_t index : {21, 22, 23, 24, 47, 48})
        EXPECT_TRUE(PinsOf(*plain).GetInputPinByIndex(index)->GetIsVisible()) << index;
}

TEST_F(PinsFactoryTest, ManagerWithoutPinKindsGetsNothingOrOnlyInputs)
{
    DevicePtr none(new NoPins());
    EXPECT_FALSE(Factory().CreatePins(&PinsOf(*none), 4));
    EXPECT_TRUE(PinsOf(*none).GetPins().empty());

    DevicePtr inputs(new InputsOnly());
    EXPECT_TRUE(Factory().CreatePins(&PinsOf(*inputs), 4));
    const PinCounts counts = Count(*inputs);
    EXPECT_EQ(counts.inputs, 20);
    EXPECT_EQ(counts.outputs, 0);
}

TEST_F(PinsFactoryTest, UnknownTypeOrMissingManagerCreatesNothing)
{
    DevicePtr device(new J444());
    for (std::int16_t type : {11, -1, 100})
        EXPECT_FALSE(Factory().CreatePins(&PinsOf(*device), type)) << type;
    EXPECT_TRUE(PinsOf(*device).GetPins().empty());
    EXPECT_FALSE(Factory().CreatePins(nullptr, 3));
}

TEST_F(PinsFactoryTest, CreatePinsAppendsToWhatTheManagerHolds)
{
    DevicePtr device = MakeDevice<Hqv3>();
    ASSERT_TRUE(Factory().CreatePins(&PinsOf(*device), 8));
    EXPECT_EQ(PinsOf(*device).GetPins().size(), 2u * (31 + 4));
}

TEST_F(PinsFactoryTest, PrototypesAreKeyedByTheirExactClassNames)
{
    // Other tests add fakes to the process-wide factory; a new one holds
    // exactly its own three.
    EXPECT_EQ(CPinsFactory().PrototypeCount(), 3u);
    const std::vector<std::string> names = {"CInputPin", "COutputPin", "CSpeedPin"};
    for (const std::string& name : names) {
        IDevicePin* prototype = Factory().Find(name);
        ASSERT_NE(prototype, nullptr) << name;
        EXPECT_EQ(prototype->GetClassName(), name);
        EXPECT_EQ(prototype->GetDevice(), nullptr);
    }
    EXPECT_NE(dynamic_cast<CSpeedPin*>(Factory().Find("CSpeedPin")), nullptr);
    EXPECT_NE(dynamic_cast<COutputPin*>(Factory().Find("COutputPin")), nullptr);
    EXPECT_EQ(dynamic_cast<CSpeedPin*>(Factory().Find("CInputPin")), nullptr);
}

TEST_F(PinsFactoryTest, CreateByNameClonesWithTheGivenIdAndNoDevice)
{
    struct DestroyPin {
        void operator()(IDevicePin* pin) const { pin->Destroy(); }
    };
    std::unique_ptr<IDevicePin, DestroyPin> speed(Factory().CreateByName("CSpeedPin", "{stored-id}"));
    ASSERT_NE(speed, nullptr);
    EXPECT_NE(dynamic_cast<CSpeedPin*>(speed.get()), nullptr);
    EXPECT_EQ(speed->GetId(), "{stored-id}");
    EXPECT_EQ(speed->GetDevice(), nullptr);
    EXPECT_NE(Factory().Find("CSpeedPin")->GetId(), "{stored-id}");

    std::unique_ptr<IDevicePin, DestroyPin> another(Factory().CreateByName("CSpeedPin", "{other}"));
    EXPECT_NE(another.get(), speed.get());

    for (const char* unknown : {"CFancyPin", "cinputpin", "CInputPin ", "", "IDevicePin"})
        EXPECT_EQ(Factory().CreateByName(unknown, "{x}"), nullptr) << unknown;
}

} // namespace
