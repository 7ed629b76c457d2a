#include "device_test_fakes.h"
#include "device_test_types.h"

#include "device/interface_id.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace devicetest;

namespace {

using DevicePtr = std::unique_ptr<IQuarnDevice, DestroyDevice>;

template <class Device>
void ExpectClassName(const char* expected)
{
    Device device;
    EXPECT_EQ(device.GetClassName(), expected);
}

TEST(ConcreteDevice, ClassNamesAreTheArchivedTexts)
{
    ExpectClassName<CConcreteQuarnDeviceImpl<CPinsManagerImpl<0, 1, 1>, qrn::CNullTypeChild2, 0>>(
        "CConcreteQuarnDeviceImpl<CPinsManagerImpl<0,1,1>,qrn::CNullTypeChild2,0>");
    ExpectClassName<CConcreteQuarnDeviceImpl<CPinsManagerImpl<1, 1, 0>, qrn::CNullTypeChild2, 1>>(
        "CConcreteQuarnDeviceImpl<CPinsManagerImpl<1,1,0>,qrn::CNullTypeChild2,1>");
    ExpectClassName<CConcreteQuarnDeviceImpl<CPinsManagerImpl<2, 1, 0>, qrn::CNullTypeChild2, 2>>(
        "CConcreteQuarnDeviceImpl<CPinsManagerImpl<2,1,0>,qrn::CNullTypeChild2,2>");
    ExpectClassName<CConcreteQuarnDeviceImpl<CPinsManagerImpl<2, 1, 1>, qrn::CNullTypeChild2, 2>>(
        "CConcreteQuarnDeviceImpl<CPinsManagerImpl<2,1,1>,qrn::CNullTypeChild2,2>");
    ExpectClassName<CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 0>, qrn::CNullTypeChild2, 3>>(
        "CConcreteQuarnDeviceImpl<CPinsManagerImpl<3,1,0>,qrn::CNullTypeChild2,3>");
    ExpectClassName<CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 1>, qrn::CNullTypeChild2, 3>>(
        "CConcreteQuarnDeviceImpl<CPinsManagerImpl<3,1,1>,qrn::CNullTypeChild2,3>");
    ExpectClassName<CConcreteQuarnDeviceImpl<CPinsManagerImpl<4, 1, 1>, qrn::CNullTypeChild2, 4>>(
        "CConcreteQuarnDeviceImpl<CPinsManagerImpl<4,1,1>,qrn::CNullTypeChild2,4>");
    ExpectClassName<CConcreteQuarnDeviceImpl<CPinsManagerImpl<5, 1, 1>, qrn::CNullTypeChild2, 5>>(
        "CConcreteQuarnDeviceImpl<CPinsManagerImpl<5,1,1>,qrn::CNullTypeChild2,5>");
    ExpectClassName<CConcreteQuarnDeviceImpl<CPinsManagerImpl<7, 1, 0>, qrn::CNullTypeChild2, 7>>(
        "CConcreteQuarnDeviceImpl<CPinsManagerImpl<7,1,0>,qrn::CNullTypeChild2,7>");
    ExpectClassName<CConcreteQuarnDeviceImpl<CPinsManagerImpl<8, 1, 1>, qrn::CNullTypeChild2, 8>>(
        "CConcreteQuarnDeviceImpl<CPinsManagerImpl<8,1,1>,qrn::CNullTypeChild2,8>");
    ExpectClassName<CConcreteQuarnDeviceImpl<CPinsManagerImpl<10, 1, 1>, qrn::CNullTypeChild2, 10>>(
        "CConcreteQuarnDeviceImpl<CPinsManagerImpl<10,1,1>,qrn::CNullTypeChild2,10>");
    ExpectClassName<CConcreteQuarnDeviceImpl<CPinsManagerImpl<3, 1, 1>, CSlaveDevicesMgrImpl<2, 31>, 3>>(
        "CConcreteQuarnDeviceImpl<CPinsManagerImpl<3,1,1>,CSlaveDevicesMgrImpl<2,31>,3>");
    ExpectClassName<CConcreteQuarnDeviceImpl<CPinsManagerImpl<10, 1, 1>, CSlaveDevicesMgrImpl<2, 31>, 10>>(
        "CConcreteQuarnDeviceImpl<CPinsManagerImpl<10,1,1>,CSlaveDevicesMgrImpl<2,31>,10>");
    ExpectClassName<CConcreteQuarnDeviceImpl<CPinsManagerImpl<8, 1, 1>, CSlaveDevicesMgrImpl<2, 31>, 8>>(
        "CConcreteQuarnDeviceImpl<CPinsManagerImpl<8,1,1>,CSlaveDevicesMgrImpl<2,31>,8>");
    ExpectClassName<CConcreteQuarnDeviceImpl<CPinsManagerImpl<6, 1, 0>, CSlaveDevicesMgrImpl<6, 31>, 6>>(
        "CConcreteQuarnDeviceImpl<CPinsManagerImpl<6,1,0>,CSlaveDevicesMgrImpl<6,31>,6>");
}

TEST(ConcreteDevice, PrototypeHasNoPinsAndDefaultBusIds)
{
    CRqv3MainUnit device;
    EXPECT_TRUE(device.GetPins().empty());
    EXPECT_EQ(device.GetParent(), nullptr);
    EXPECT_TRUE(device.GetConfig() == nullptr);
    EXPECT_EQ(device.GetBusBaseIds(), std::vector<std::int16_t>(6, 1536));
    EXPECT_EQ(device.GetVersion(), 2);
    EXPECT_FALSE(device.GetId().empty());
}

TEST(ConcreteDevice, InterfaceQueries)
{
    CJ444Device expander;
    CRqv3MainUnit mainUnit;
    IQuarnDevice& asDevice = expander;
    EXPECT_EQ(InterfaceOf<ISlaveDevicesMgr>(&asDevice), nullptr);
    EXPECT_EQ(InterfaceOf<IPinsManager>(&asDevice), static_cast<IPinsManager*>(&expander));
    IQuarnDevice& asMain = mainUnit;
    EXPECT_EQ(InterfaceOf<ISlaveDevicesMgr>(&asMain), static_cast<ISlaveDevicesMgr*>(&mainUnit));
    EXPECT_EQ(InterfaceOf<IPinsManager>(&asMain), static_cast<IPinsManager*>(&mainUnit));
    EXPECT_EQ(InterfaceOf<IInputPin>(&asMain), nullptr);
    EXPECT_EQ(InterfaceOf<ICalibration>(&asMain), nullptr);
    // A const device gives const parts.
    const IQuarnDevice& constMain = mainUnit;
    const ISlaveDevicesMgr* constSlaves = InterfaceOf<ISlaveDevicesMgr>(&constMain);
    EXPECT_EQ(constSlaves, static_cast<const ISlaveDevicesMgr*>(&mainUnit));
    EXPECT_EQ(InterfaceOf<IPinsManager>(static_cast<IQuarnDevice*>(nullptr)), nullptr);
}

TEST(ConcreteDevice, PinAndBusFactsOfTheType)
{
    CGexDevice gex;
    EXPECT_TRUE(gex.HasInputPins());
    EXPECT_FALSE(gex.HasOutputPins());
    EXPECT_EQ(gex.GetInputPinCount(), 36);
    CRqv3MainUnit rqv3;
    EXPECT_TRUE(rqv3.HasOutputPins());
    EXPECT_EQ(rqv3.GetInputPinCount(), 57);
    EXPECT_EQ(rqv3.GetBusCount(), 2);
    EXPECT_EQ(rqv3.GetBusIdSpan(), 31);
    CKvrMainUnit kvr;
    EXPECT_FALSE(kvr.HasOutputPins());
    EXPECT_EQ(kvr.GetInputPinCount(), 0);
    EXPECT_EQ(kvr.GetBusCount(), 6);
    EXPECT_EQ(kvr.GetBusIdSpan(), 31);
    EXPECT_EQ(kvr.GetHardwareType(), 6);
}

TEST(ConcreteDevice, PinQueries)
{
    CRqv3Device device;
    std::vector<IInputPin*> inputs {nullptr};
    std::vector<IOutputPin*> outputs {nullptr};
    EXPECT_FALSE(device.GetInputPins(inputs));
    EXPECT_TRUE(inputs.empty());
    EXPECT_FALSE(device.GetOutputPins(outputs));
    EXPECT_TRUE(outputs.empty());

    CFakeInputPin* first = AddInput(device, 0, 0, 1);
    AddOutput(device, 0, true);
    CFakeInputPin* second = AddInput(device, 9);
    CFakeInputPin* duplicate = AddInput(device, 9);
    AddOutput(device, 1, false);
    first->ChannelId = 300;
    second->ChannelId = 301;
    duplicate->ChannelId = 301;

    EXPECT_TRUE(device.GetInputPins(inputs));
    EXPECT_EQ(inputs, (std::vector<IInputPin*> {first, second, duplicate}));
    EXPECT_TRUE(device.GetOutputPins(outputs));
    EXPECT_EQ(outputs.size(), 2u);
    EXPECT_EQ(device.GetInputPinByIndex(9), second);
    EXPECT_EQ(device.GetInputPinByIndex(8), nullptr);
    EXPECT_EQ(device.GetInputPinByChannel(301), second);
    EXPECT_EQ(device.GetInputPinByChannel(302), nullptr);

    // Only the first pin has both a channel and a calibration; only output 0 a mode.
    EXPECT_TRUE(device.GetConfiguredInputPins(inputs));
    EXPECT_EQ(inputs, (std::vector<IInputPin*> {first}));
    EXPECT_TRUE(device.GetConfiguredOutputPins(outputs));
    EXPECT_EQ(outputs.size(), 1u);
    EXPECT_TRUE(device.HasConfiguredInputPins());
    EXPECT_TRUE(device.HasConfiguredOutputPins());

    std::map<std::string, IInputPin*> byName {{"stale", nullptr}};
    EXPECT_TRUE(device.GetInputPinsByName(byName));
    EXPECT_EQ(byName.size(), 2u);
    EXPECT_EQ(byName["AV 1"], first);
    EXPECT_EQ(byName["AV 5"], second); // the first pin under a name keeps it
}

TEST(ConcreteDevice, NothingConfiguredWithoutChannelsAndModes)
{
    CJ444Device device;
    AddInput(device, 0, 0, 5);
    AddOutput(device, 0, false);
    EXPECT_FALSE(device.HasConfiguredInputPins());
    EXPECT_FALSE(device.HasConfiguredOutputPins());
}

// A KVR root with an RQV3 main unit (itself with one J444) and a GEX as slaves.
struct Tree {
    Tree()
    {
        root.reset(MakeDevice<CKvrMainUnit>("Root"));
        root->SetSerialNumber(11);
        root->SetBusBaseId(3, 0x700);
        AddInput(*root, 2, 7, 70);
        middle = MakeDevice<CRqv3MainUnit>("Middle", root.get());
        AddInput(*middle, 0, 1, 10);
        AddOutput(*middle, 3, true);
        leaf = MakeDevice<CJ444Device>("Leaf", middle);
        AddInput(*leaf, 4, 2);
        gex = MakeDevice<CGexDevice>("Gex", root.get());
        root->SetConfig(reinterpret_cast<CDeviceConfig*>(&configDummy));
    }

    int configDummy = 0;
    std::unique_ptr<CKvrMainUnit, DestroyDevice> root;
    CRqv3MainUnit* middle = nullptr;
    CJ444Device* leaf = nullptr;
    CGexDevice* gex = nullptr;
};

void CollectIds(IQuarnDevice* device, std::vector<std::string>& ids)
{
    ids.push_back(device->GetId());
    if (auto* pins = InterfaceOf<IPinsManager>(device)) {
        for (IDevicePin* pin : pins->GetPins()) {
            ids.push_back(pin->GetId());
            EXPECT_EQ(pin->GetDevice(), device);
        }
    }
    if (auto* slaves = InterfaceOf<ISlaveDevicesMgr>(device)) {
        for (IQuarnDevice* slave : slaves->GetSlaves()) {
            EXPECT_EQ(slave->GetParent(), device);
            CollectIds(slave, ids);
        }
    }
}

TEST(ConcreteDevice, CloneIsDeepWithNewIdsAndTheGivenParent)
{
    Tree tree;
    CRqv3MainUnit other;
    DevicePtr clone(tree.middle->Clone(&other));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetClassName(), tree.middle->GetClassName());
    EXPECT_EQ(clone->GetParent(), &other);
    EXPECT_TRUE(clone->GetConfig() == tree.middle->GetConfig());
    EXPECT_EQ(clone->GetName(), "Middle");
    EXPECT_TRUE(clone->IsEqual(tree.middle));
    EXPECT_TRUE(tree.middle->IsEqual(clone.get()));

    std::vector<std::string> sourceIds;
    std::vector<std::string> cloneIds;
    CollectIds(tree.middle, sourceIds);
    CollectIds(clone.get(), cloneIds);
    ASSERT_EQ(cloneIds.size(), 5u); // device, two pins, slave, its pin
    std::set<std::string> all(sourceIds.begin(), sourceIds.end());
    all.insert(cloneIds.begin(), cloneIds.end());
    EXPECT_EQ(all.size(), sourceIds.size() + cloneIds.size());

    auto* clonePins = InterfaceOf<IPinsManager>(clone.get());
    ASSERT_EQ(clonePins->GetPins().size(), 2u);
    EXPECT_NE(InterfaceOf<IInputPin>(clonePins->GetPins()[0]), nullptr);
    EXPECT_NE(InterfaceOf<IOutputPin>(clonePins->GetPins()[1]), nullptr);
    auto* cloneCal = InterfaceOf<IInputPin>(clonePins->GetPins()[0])->GetCalibration();
    ASSERT_NE(cloneCal, nullptr);
    EXPECT_NE(cloneCal, dynamic_cast<CFakeInputPin*>(tree.middle->GetPins()[0])->Calibration);
}

TEST(ConcreteDevice, CloneOfTheRootCopiesTheBusTable)
{
    Tree tree;
    DevicePtr clone(tree.root->Clone(nullptr));
    auto* slaves = InterfaceOf<ISlaveDevicesMgr>(clone.get());
    EXPECT_EQ(slaves->GetBusBaseId(3), 0x700);
    EXPECT_EQ(slaves->GetSlaves().size(), 2u);
    EXPECT_EQ(clone->CountDevices(), 4);
    EXPECT_TRUE(clone->IsEqual(tree.root.get()));
}

TEST(ConcreteDevice, DestroyFreesPinsAndSubtree)
{
    const int before = g_liveFakes;
    {
        Tree tree;
        EXPECT_GT(g_liveFakes, before);
    }
    EXPECT_EQ(g_liveFakes, before);
}

TEST(ConcreteDevice, EqualityCases)
{
    CJ444Device j444;
    CJ412Device j412;
    EXPECT_FALSE(j444.IsEqual(&j412)); // other class, equal settings
    EXPECT_FALSE(j412.IsEqual(&j444));
    EXPECT_FALSE(j444.IsEqual(nullptr));
    EXPECT_TRUE(j444.IsEqual(&j444));

    struct Change {
        const char* what;
        void (*apply)(IQuarnDevice&);
        bool equal;
    };
    const Change changes[] = {
        {"serial", [](IQuarnDevice& d) { d.SetSerialNumber(5); }, false},
        {"bus", [](IQuarnDevice& d) { d.SetCanBus(1); }, false},
        {"diagnostic", [](IQuarnDevice& d) { d.SetDiagnosticChannel(7674); }, false},
        {"name", [](IQuarnDevice& d) { d.SetName("Front"); }, false},
        {"base address", [](IQuarnDevice& d) { d.SetBaseAddress(244); }, false},
        {"parent", [](IQuarnDevice& d) { d.SetParent(&d); }, true},
        {"configuration", [](IQuarnDevice& d) { d.SetConfig(reinterpret_cast<CDeviceConfig*>(&d)); }, true},
    };
    for (const Change& change : changes) {
        CJ444Device a;
        CJ444Device b;
        change.apply(b);
        EXPECT_EQ(a.IsEqual(&b), change.equal) << change.what;
        EXPECT_EQ(b.IsEqual(&a), change.equal) << change.what;
    }
}

TEST(ConcreteDevice, PinsInAnotherOrderAreNotEqual)
{
    CRqv3Device a;
    CRqv3Device b;
    AddInput(a, 0);
    AddInput(a, 1);
    AddInput(b, 1);
    AddInput(b, 0);
    EXPECT_FALSE(a.IsEqual(&b));
    CRqv3Device c;
    AddInput(c, 0);
    EXPECT_FALSE(a.IsEqual(&c));
    EXPECT_FALSE(c.IsEqual(&a));
}

TEST(ConcreteDevice, SlavesAndBusTablesTakePartInEquality)
{
    Tree a;
    Tree b;
    EXPECT_TRUE(a.root->IsEqual(b.root.get()));
    b.root->SetBusBaseId(5, 0x610);
    EXPECT_FALSE(a.root->IsEqual(b.root.get()));
    b.root->SetBusBaseId(5, 0x600);
    b.leaf->SetName("Other");
    EXPECT_FALSE(a.root->IsEqual(b.root.get()));
    b.leaf->SetName("Leaf");
    EXPECT_TRUE(a.root->IsEqual(b.root.get()));
    b.root->RemoveSlave(b.gex);
    EXPECT_FALSE(a.root->IsEqual(b.root.get()));
}

TEST(ConcreteDevice, AssignFromAnotherClassOrItselfChangesNothing)
{
    CJ444Device j444;
    j444.SetName("Expander");
    AddInput(j444, 0);
    CJ412Device j412;
    j412.SetSerialNumber(3);
    EXPECT_EQ(j412.Assign(&j444), &j412);
    EXPECT_EQ(j412.GetName(), "");
    EXPECT_TRUE(j412.GetPins().empty());
    EXPECT_EQ(j412.Assign(nullptr), &j412);

    IDevicePin* pin = j444.GetPins()[0];
    EXPECT_EQ(j444.Assign(&j444), &j444);
    ASSERT_EQ(j444.GetPins().size(), 1u);
    EXPECT_EQ(j444.GetPins()[0], pin); // not replaced by a clone of itself
    EXPECT_EQ(j444.GetName(), "Expander");
}

TEST(ConcreteDevice, AssignCopiesSettingsPinsAndSlavesButKeepsItsPlace)
{
    Tree source;
    Tree target;
    source.middle->SetSerialNumber(99);
    source.middle->SetBaseAddress(248);
    source.middle->SetBusBaseId(0, 0x650);
    AddInput(*source.middle, 7, 3);
    CRqv3MainUnit outsider;
    IQuarnDevice* targetParent = target.middle->GetParent();
    const CDeviceConfig* targetConfig = target.middle->GetConfig();
    target.middle->SetConfig(nullptr);

    EXPECT_EQ(target.middle->Assign(source.middle), target.middle);
    EXPECT_TRUE(target.middle->IsEqual(source.middle));
    EXPECT_EQ(target.middle->GetParent(), targetParent);
    EXPECT_TRUE(target.middle->GetConfig() == nullptr);
    EXPECT_TRUE(targetConfig != nullptr);
    EXPECT_EQ(target.middle->GetBusBaseId(0), 0x650);
    // Everything below is a fresh copy that belongs to the target.
    for (IDevicePin* pin : target.middle->GetPins()) {
        EXPECT_EQ(pin->GetDevice(), target.middle);
        for (IDevicePin* sourcePin : source.middle->GetPins())
            EXPECT_NE(pin, sourcePin);
    }
    ASSERT_EQ(target.middle->GetSlaves().size(), 1u);
    EXPECT_NE(target.middle->GetSlaves()[0], source.leaf);
    EXPECT_EQ(target.middle->GetSlaves()[0]->GetParent(), target.middle);
    EXPECT_EQ(target.middle->GetTreePosition(), 0);
}

TEST(ConcreteDevice, AssignFromADeviceInsideItsOwnSubtree)
{
    // The source dies with the old slaves; everything must be copied first.
    std::unique_ptr<CKvrMainUnit, DestroyDevice> root(MakeDevice<CKvrMainUnit>("Root"));
    auto* inner = MakeDevice<CKvrMainUnit>("Inner", root.get());
    AddInput(*inner, 1, 4, 40);
    MakeDevice<CGexDevice>("Deep", inner);
    root->Assign(inner);
    EXPECT_EQ(root->GetName(), "Inner");
    ASSERT_EQ(root->GetPins().size(), 1u);
    EXPECT_EQ(dynamic_cast<CFakeInputPin*>(root->GetPins()[0])->Setting, 4);
    ASSERT_EQ(root->GetSlaves().size(), 1u);
    EXPECT_EQ(root->GetSlaves()[0]->GetName(), "Deep");
    EXPECT_EQ(root->GetSlaves()[0]->GetParent(), root.get());
}

} // namespace
