/*
 * Checks the device factories of the KVR, RQV3, NQV3 and HQV3 kinds: which classes they know and
 * which devices they make or refuse. Each factory is a shared singleton that finds its prototypes
 * by the exact class name, which the helpers here spell out. Creating by name gives a device with
 * an id but no pins, while slaves made from a hardware code come with pins, a parent and the
 * parent's configuration. Tests that create devices first set up a CKvrDeviceEnvironment, which
 * therefore outlives them. One test also sends pins through the archive saver and loader.
 */
#include "kvr_device_test_support.h"

#include "device/concrete_devices.h"
#include "device/dash_logger_factories.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/device_pointer_archive.h"
#include "device/hardware_types.h"
#include "device/input_pin.h"
#include "foundation/live_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace kvrdevtest;

namespace {

// Binds to the shared instance, so the tests look at the registered prototypes themselves and not
// at a copy.
CQuarnDevicesFactory<Dev_WFT>& KvrFactory()
{
    return *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
}

// The numbers return as properties of the device: 6 is the hardware type, the 0 means no output
// pins, and <6,31> gives six buses with an id span of 31.
const std::string kKvrMainUnit = "CConcreteQuarnDeviceImpl<CPinsManagerImpl<6,1,0>,CSlaveDevicesMgrImpl<6,31>,6>";

// Peripheral(4, true) gives
// "CConcreteQuarnDeviceImpl<CPinsManagerImpl<4,1,1>,qrn::CNullTypeChild2,4>". Lookup goes by this
// text, so even an added space would make it fail.
std::string Peripheral(int type, bool outputs)
{
    return "CConcreteQuarnDeviceImpl<CPinsManagerImpl<" + std::to_string(type) + ",1," + (outputs ? "1" : "0")
        + ">,qrn::CNullTypeChild2," + std::to_string(type) + ">";
}

// Differs from a peripheral of the same type only in the second argument, where a slave manager
// takes the place of the null type. Types 3, 8 and 10 occur in both forms, so the type number
// alone does not tell the class.
std::string MainUnit(int type)
{
    return "CConcreteQuarnDeviceImpl<CPinsManagerImpl<" + std::to_string(type) + ",1,1>,CSlaveDevicesMgrImpl<2,31>,"
        + std::to_string(type) + ">";
}

TEST(KvrDevicesFactory, PrototypesIncludeEveryMainUnit)
{
    CQuarnDevicesFactory<Dev_WFT>& factory = KvrFactory();
    const std::vector<std::string> names {
        kKvrMainUnit,       Peripheral(0, true), Peripheral(1, false), Peripheral(7, false), Peripheral(2, true),
        Peripheral(3, true), Peripheral(8, true), Peripheral(10, true), Peripheral(4, true),  Peripheral(5, true),
        MainUnit(3),        MainUnit(10),        MainUnit(8),
    };
    // The 13 names are all different, so an equal count together with a successful lookup of each
    // leaves no room for a further prototype.
    EXPECT_EQ(factory.PrototypeCount(), names.size());
    for (const std::string& name : names) {
        IQuarnDevice* prototype = factory.Find(name);
        ASSERT_NE(prototype, nullptr) << name;
        EXPECT_EQ(prototype->GetClassName(), name);
        // Prototypes carry no pins, which is why a device created by name starts without them as
        // well.
        EXPECT_TRUE(PinsOf(*prototype).GetPins().empty()) << name;
    }
    // The RQV3 kind's output-less classes stay unknown here.
    EXPECT_EQ(factory.Find(Peripheral(3, false)), nullptr);
    EXPECT_EQ(factory.Find(Peripheral(2, false)), nullptr);
}

// A new device is entered in the registry under its id, and an unknown class name must give null
// without leaving an entry behind.
TEST(KvrDevicesFactory, CreateByNameGivesAnEmptyDeviceWithTheId)
{
    CKvrDeviceEnvironment environment;
    DevicePtr main(KvrFactory().CreateByName(kKvrMainUnit, "{root-id}"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetId(), "{root-id}");
    EXPECT_EQ(main->GetHardwareType(), 6);
    EXPECT_EQ(main->GetParent(), nullptr);
    EXPECT_TRUE(PinsOf(*main).GetPins().empty());
    EXPECT_EQ(PersistentRegistry().Find("{root-id}"), main.get());

    DevicePtr rqv3Main(KvrFactory().CreateByName(MainUnit(3), "{rqv3}"));
    ASSERT_NE(rqv3Main, nullptr);
    // A main unit of another kind can be created by name here, and it comes with its slave
    // manager.
    EXPECT_NE(InterfaceOf<ISlaveDevicesMgr>(rqv3Main.get()), nullptr);
    EXPECT_EQ(KvrFactory().CreateByName(Peripheral(3, false), "{x}"), nullptr);
    EXPECT_EQ(PersistentRegistry().Find("{x}"), nullptr);
}

TEST(KvrDevicesFactory, MainDeviceHasPinsAndDefaultBuses)
{
    CKvrDeviceEnvironment environment;
    DevicePtr main(KvrFactory().CreateMainDevice(nullptr));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetHardwareType(), 6);
    IPinsManager& pins = PinsOf(*main);
    EXPECT_TRUE(pins.HasInputPins());
    EXPECT_FALSE(pins.HasOutputPins());
    // HasInputPins is true although a new KVR main device has an empty pin list, so this compares
    // 0 with 0. Whether the kind has inputs and whether pins exist are separate questions.
    EXPECT_EQ(static_cast<int>(InputPinsOf(*main).size()), pins.GetInputPinCount());
    std::vector<IOutputPin*> outputs;
    EXPECT_FALSE(pins.GetOutputPins(outputs));
    ISlaveDevicesMgr* slaves = InterfaceOf<ISlaveDevicesMgr>(main.get());
    ASSERT_NE(slaves, nullptr);
    EXPECT_EQ(slaves->GetBusCount(), 6);
    EXPECT_EQ(slaves->GetBusIdSpan(), 31);
    // One entry for each of the six buses, all starting at 0x600.
    EXPECT_EQ(slaves->GetBusBaseIds(), std::vector<std::int16_t>(6, 0x600));
}

// The devices only keep the configuration's address; they never reach into it.
CDeviceConfig* SomeConfiguration()
{
    // Static, so each call returns the same address, which the comparisons with GetConfig rely on.
    // The byte is no configuration and must not be read through the returned pointer.
    static char storage;
    return reinterpret_cast<CDeviceConfig*>(&storage);
}

TEST(KvrDevicesFactory, SlavesByHardwareType)
{
    CKvrDeviceEnvironment environment;
    DevicePtr main(KvrFactory().CreateMainDevice(SomeConfiguration()));
    EXPECT_TRUE(main->GetConfig() == SomeConfiguration());
    struct Case {
        std::int16_t code;
        std::string className;
    };
    // These are all the codes the KVR factory accepts between 0 and 10; 6, the type of its main
    // unit, and 9 are refused below.
    const std::vector<Case> made {
        {0, Peripheral(0, true)}, {1, Peripheral(1, false)}, {2, Peripheral(2, true)},
        {3, Peripheral(3, true)}, {4, Peripheral(4, true)},  {5, Peripheral(5, true)},
        {7, Peripheral(7, false)}, {8, Peripheral(8, true)}, {10, Peripheral(10, true)},
    };
    for (const Case& c : made) {
        DevicePtr slave(KvrFactory().CreateSlaveDevice(c.code, main.get()));
        ASSERT_NE(slave, nullptr) << c.code;
        EXPECT_EQ(slave->GetClassName(), c.className);
        EXPECT_EQ(slave->GetHardwareType(), c.code);
        EXPECT_EQ(slave->GetParent(), main.get());
        // The configuration was given to the main device only, so the slave must have taken it
        // from its parent.
        EXPECT_TRUE(slave->GetConfig() == SomeConfiguration());
        EXPECT_FALSE(InputPinsOf(*slave).empty()) << c.code;
    }
    // Creating a slave sets its parent but does not add it to the parent's list. That is a
    // separate step for the caller, who holds the device until then.
    EXPECT_TRUE(InterfaceOf<ISlaveDevicesMgr>(main.get())->GetSlaves().empty());

    for (std::int16_t code : {6, 9, 11, -1})
        EXPECT_EQ(KvrFactory().CreateSlaveDevice(code, main.get()), nullptr) << code;
    DevicePtr expander(KvrFactory().CreateSlaveDevice(4, main.get()));
    // An expander has no slave manager and cannot be a parent. This and a null parent are answered
    // with null, not an exception, so callers have to check the result.
    EXPECT_EQ(KvrFactory().CreateSlaveDevice(0, expander.get()), nullptr);
    EXPECT_EQ(KvrFactory().CreateSlaveDevice(0, nullptr), nullptr);
}

TEST(KvrDevicesFactory, LoadedPinsComeOutSortedByIndex)
{
    CKvrDeviceEnvironment environment;
    DevicePtr main(KvrFactory().CreateMainDevice(nullptr));
    // The KVR record lists no pins of its own, so stored pins keep the
    // visibility they were saved with.
    ASSERT_EQ(GetHardwareInfo(6)->PinCount, 0);
    IPinsManager& pins = PinsOf(*main);
    ASSERT_TRUE(pins.GetPins().empty());
    // Deliberately out of order and with mixed flags, so both the sorting and the tie between an
    // index and its flag can be seen.
    const std::vector<std::pair<std::uint16_t, bool>> stored {{7, true}, {2, false}, {5, true}, {0, false}};
    for (const auto& [index, visible] : stored) {
        auto* pin = new CInputPin(main.get(), index);
        pin->SetIsVisible(visible);
        pins.AddPin(pin);
    }

    // One stream serves for writing and then reading, and binary mode keeps the bytes free of
    // newline translation.
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    // The saver is a temporary and is gone at the end of this statement, before the loader starts
    // to read.
    CGexnetArchiveSaver(stream, main.get()).Save();
    CGexnetArchiveLoader loader(stream);
    ASSERT_NE(loader.GetRoot(), nullptr);
    std::vector<std::pair<std::uint16_t, bool>> loaded;
    for (IInputPin* input : InputPinsOf(*loader.GetRoot()))
        loaded.emplace_back(input->GetIndex(), input->GetIsVisible());
    // The flags moved with their pins: 7 was stored first as visible and comes out last, still
    // visible.
    EXPECT_EQ(loaded, (std::vector<std::pair<std::uint16_t, bool>> {{0, false}, {2, false}, {5, true}, {7, true}}));
}

// RQV3 registers types 2 and 3 without outputs, whereas NQV3 and HQV3 register them with outputs.
// The names differ in a single digit.
TEST(DashLoggerFactories, PrototypesOfEachKind)
{
    auto* rqv3 = CSingleton<CQuarnDevicesFactory<Dev_RQV3>>::Instance();
    const std::vector<std::string> rqv3Names {MainUnit(3),          Peripheral(0, true),  Peripheral(1, false),
                                              Peripheral(7, false), Peripheral(2, false), Peripheral(3, false),
                                              Peripheral(4, true),  Peripheral(5, true)};
    EXPECT_EQ(rqv3->PrototypeCount(), rqv3Names.size());
    for (const std::string& name : rqv3Names)
        EXPECT_NE(rqv3->Find(name), nullptr) << name;

    const std::vector<std::string> slaves {Peripheral(0, true), Peripheral(2, true), Peripheral(3, true),
                                           Peripheral(4, true)};
    auto* nqv3 = CSingleton<CQuarnDevicesFactory<Dev_NQV3>>::Instance();
    auto* hqv3 = CSingleton<CQuarnDevicesFactory<Dev_HQV3>>::Instance();
    // Four shared slave classes and one main unit make five. Only the main unit differs between
    // these two kinds.
    EXPECT_EQ(nqv3->PrototypeCount(), 5u);
    EXPECT_EQ(hqv3->PrototypeCount(), 5u);
    EXPECT_NE(nqv3->Find(MainUnit(10)), nullptr);
    EXPECT_NE(hqv3->Find(MainUnit(8)), nullptr);
    for (const std::string& name : slaves) {
        EXPECT_NE(nqv3->Find(name), nullptr) << name;
        EXPECT_NE(hqv3->Find(name), nullptr) << name;
    }
}

TEST(DashLoggerFactories, MainDevices)
{
    CKvrDeviceEnvironment environment;
    DevicePtr nqv3(CSingleton<CQuarnDevicesFactory<Dev_NQV3>>::Instance()->CreateMainDevice(nullptr));
    EXPECT_EQ(nqv3->GetHardwareType(), 10);
    EXPECT_EQ(InputPinsOf(*nqv3).size(), 31u);
    ISlaveDevicesMgr* buses = InterfaceOf<ISlaveDevicesMgr>(nqv3.get());
    ASSERT_NE(buses, nullptr);
    EXPECT_EQ(buses->GetBusCount(), 2);
    EXPECT_FALSE(buses->HasSlaves());

    DevicePtr rqv3(CSingleton<CQuarnDevicesFactory<Dev_RQV3>>::Instance()->CreateMainDevice(nullptr));
    EXPECT_EQ(rqv3->GetClassName(), MainUnit(3));
    // Six base ids although the class name carries <2,31>, so the length of this list must not be
    // taken from the name.
    EXPECT_EQ(InterfaceOf<ISlaveDevicesMgr>(rqv3.get())->GetBusBaseIds(), std::vector<std::int16_t>(6, 0x600));
    DevicePtr hqv3(CSingleton<CQuarnDevicesFactory<Dev_HQV3>>::Instance()->CreateMainDevice(nullptr));
    EXPECT_EQ(hqv3->GetClassName(), MainUnit(8));
}

// The expander has 20 inputs and 8 outputs. As with the KVR factory, making it does not attach it,
// so HasSlaves stays false.
TEST(DashLoggerFactories, Rqv3Slaves)
{
    CKvrDeviceEnvironment environment;
    auto* factory = CSingleton<CQuarnDevicesFactory<Dev_RQV3>>::Instance();
    DevicePtr main(factory->CreateMainDevice(nullptr));
    DevicePtr expander(factory->CreateSlaveDevice(4, main.get()));
    ASSERT_NE(expander, nullptr);
    EXPECT_EQ(expander->GetParent(), main.get());
    EXPECT_EQ(InputPinsOf(*expander).size(), 20u);
    std::vector<IOutputPin*> outputs;
    PinsOf(*expander).GetOutputPins(outputs);
    EXPECT_EQ(outputs.size(), 8u);
    EXPECT_FALSE(InterfaceOf<ISlaveDevicesMgr>(main.get())->HasSlaves());

    // Types 2 and 3 are made with outputs, unlike the registered prototypes.
    DevicePtr display(factory->CreateSlaveDevice(3, main.get()));
    EXPECT_EQ(display->GetClassName(), Peripheral(3, true));
    // The KVR factory makes slaves of types 8 and 10, but this one refuses them; the accepted
    // codes depend on the kind.
    for (std::int16_t code : {6, 8, 9, 10})
        EXPECT_EQ(factory->CreateSlaveDevice(code, main.get()), nullptr) << code;
    EXPECT_EQ(factory->CreateSlaveDevice(0, expander.get()), nullptr);
}

TEST(DashLoggerFactories, Hqv3ImportedExpanderShowsOnlyThermocouples)
{
    CKvrDeviceEnvironment environment;
    auto* factory = CSingleton<CQuarnDevicesFactory<Dev_HQV3>>::Instance();
    DevicePtr main(factory->CreateMainDevice(nullptr));
    DevicePtr expander(factory->CreateImportedSlave(4, main.get()));
    ASSERT_NE(expander, nullptr);
    std::vector<std::string> visible;
    // Goes through the full pin list, not only the inputs, so an output left visible would show up
    // as an extra name.
    for (IDevicePin* pin : PinsOf(*expander).GetPins()) {
        if (pin->GetIsVisible())
            visible.push_back(pin->GetPinName());
    }
    EXPECT_EQ(visible, (std::vector<std::string> {"TC 1", "TC 2", "TC 3", "TC 4", "TC 5", "TC 6", "TC 7", "TC 8"}));

    DevicePtr display(factory->CreateImportedSlave(3, main.get()));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetClassName(), Peripheral(3, true));
    // Importing accepts a narrower set of codes than there are device types; the others give null,
    // as does a null parent.
    for (std::int16_t code : {1, 5, 7, 8, 10})
        EXPECT_EQ(factory->CreateImportedSlave(code, main.get()), nullptr) << code;
    EXPECT_EQ(factory->CreateImportedSlave(0, nullptr), nullptr);
}

} // namespace
