/*
 * Checks that a prototype factory hands out new objects made from registered examples, looked up
 * by class name. The factories defined here register their prototypes in their constructors. Find
 * returns the prototype itself, while CreateByName returns a separate object with the given id, or
 * null for an unknown name. The last two tests go to the shared pins factory through its singleton
 * and to the archive traits.
 */
#include "device_test_fakes.h"
#include "device_test_types.h"

#include "device/pins_factory.h"
#include "device/prototype_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace devicetest;

namespace {

// A device factory of the tests' own; made directly so its end can be seen.
class CTestDevicesFactory : public CPrototypeFactory<CTestDevicesFactory, std::string, IQuarnDevice> {
public:
    CTestDevicesFactory()
    {
        Register(new CKvrMainUnit());
        Register(new CJ444Device());
        Register(nullptr);
    }
};

// The key CKvrMainUnit is filed under. It must equal the text of GetClassName character for
// character, template arguments included.
const char* const kKvrMainUnitName = "CConcreteQuarnDeviceImpl<CPinsManagerImpl<6,1,0>,CSlaveDevicesMgrImpl<6,31>,6>";

TEST(PrototypeFactory, CreatesNewObjectsOfTheNamedClassWithTheGivenId)
{
    CTestDevicesFactory factory;
    EXPECT_EQ(factory.PrototypeCount(), 2u); // null was not registered
    IQuarnDevice* prototype = factory.Find(kKvrMainUnitName);
    ASSERT_NE(prototype, nullptr);
    // Kept to show below that creating objects leaves the prototype's own id as it was.
    const std::string prototypeId = prototype->GetId();

    std::unique_ptr<IQuarnDevice, DestroyDevice> first(factory.CreateByName(kKvrMainUnitName, "{ID-1}"));
    std::unique_ptr<IQuarnDevice, DestroyDevice> second(factory.CreateByName(kKvrMainUnitName, "{ID-2}"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), prototype);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->GetId(), "{ID-1}");
    EXPECT_EQ(second->GetId(), "{ID-2}");
    EXPECT_EQ(first->GetClassName(), kKvrMainUnitName);
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(prototype->GetId(), prototypeId);
    // Creation also enters the object in the persistent registry, which gives back the same
    // pointer, not a copy.
    EXPECT_EQ(PersistentRegistry().Find("{ID-1}"), first.get());
}

TEST(PrototypeFactory, UnknownNamesGiveNull)
{
    CTestDevicesFactory factory;
    EXPECT_EQ(factory.Find("CConcreteQuarnDeviceImpl<CPinsManagerImpl<3,1,0>,qrn::CNullTypeChild2,3>"), nullptr);
    EXPECT_EQ(factory.CreateByName("", "{ID}"), nullptr);
    // The template name without its arguments finds nothing: a prefix is no match.
    EXPECT_EQ(factory.CreateByName("CConcreteQuarnDeviceImpl", "{ID}"), nullptr);
    // A failed creation must leave no entry under the requested id.
    EXPECT_EQ(PersistentRegistry().Find("{ID}"), nullptr);
}

// Counts pins made from its prototypes' class, so the factory's end shows.
class CTestPinsFactory : public CPrototypeFactory<CTestPinsFactory, std::string, IDevicePin> {
public:
    CTestPinsFactory()
    {
        Register(new CFakeInputPin());
        Register(new CFakeOutputPin());
    }
};

TEST(PrototypeFactory, RegisteringAgainReplacesAndTheEndDestroysAll)
{
    // Other fakes may be alive already, so counts are compared with this value and not with zero.
    const int before = g_liveFakes;
    {
        CTestPinsFactory factory;
        EXPECT_EQ(g_liveFakes, before + 2);
        auto* replacement = new CFakeInputPin();
        factory.Register(replacement);
        EXPECT_EQ(factory.PrototypeCount(), 2u);
        EXPECT_EQ(factory.Find("CFakeInputPin"), replacement);
        // The old prototype ends when its name is registered again: before + 2, plus the
        // replacement, less the old input pin, is before + 2.
        EXPECT_EQ(g_liveFakes, before + 2);
    }
    EXPECT_EQ(g_liveFakes, before);
}

TEST(PrototypeFactory, PinsFactoryIsOneObject)
{
    CPinsFactory* factory = CSingleton<CPinsFactory>::Instance();
    EXPECT_EQ(CSingleton<CPinsFactory>::Instance(), factory);
    EXPECT_EQ(factory->CreateByName("NoSuchPin", "{X}"), nullptr);
}

TEST(PrototypeFactory, ArchiveTraitsUseThePinsFactory)
{
    InstallFakeFactories();
    IDevicePin* pin = qrn::CPersistenceTraits<IDevicePin>::CreateByName("CFakeOutputPin", "{PIN}");
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->GetId(), "{PIN}");
    EXPECT_NE(InterfaceOf<IOutputPin>(pin), nullptr);
    // No smart pointer holds the pin, so the test ends it by hand.
    pin->Destroy();
    EXPECT_EQ(qrn::CPersistenceTraits<IInputPin>::CreateByName("Unknown", "{PIN}"), nullptr);
    ICalibration* calibration = qrn::CPersistenceTraits<ICalibration>::CreateByName("CFakeCalibration", "{CAL}");
    ASSERT_NE(calibration, nullptr);
    EXPECT_EQ(calibration->GetId(), "{CAL}");
    calibration->Destroy();
    EXPECT_EQ(qrn::CPersistenceTraits<ICalibration>::CreateByName("CNoSuchCalibration", "{CAL}"), nullptr);
}

} // namespace
