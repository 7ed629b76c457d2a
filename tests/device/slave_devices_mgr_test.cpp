/*
 * Checks what a slave-managing device adds: a table of six bus base ids and an ordered list of
 * slave devices that it owns. MakeDevice enters a device in its parent's list; from then on
 * RemoveSlave or the end of the parent destroys it. Cloning and SetConfig both work down through
 * the slaves.
 */
#include "device_test_fakes.h"
#include "device_test_types.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace devicetest;

namespace {

TEST(SlaveDevicesMgr, BusTableHasSixEntriesAtStartAndAfterReset)
{
    CRqv3MainUnit twoBuses;
    EXPECT_EQ(twoBuses.GetBusBaseIds(), std::vector<std::int16_t>(6, 1536));
    // Each bus gets a value of its own, such as 0x100 + 5 = 0x105 for bus 5, so mixed-up entries
    // would show.
    for (std::uint16_t bus = 0; bus < 6; ++bus)
        twoBuses.SetBusBaseId(bus, static_cast<std::int16_t>(0x100 + bus));
    EXPECT_EQ(twoBuses.GetBusBaseId(5), 0x105);
    std::vector<std::int16_t> copy = twoBuses.GetBusBaseIds();
    copy[0] = 1;
    EXPECT_EQ(twoBuses.GetBusBaseId(0), 0x100); // a copy, not the table
    EXPECT_EQ(twoBuses.ResetBusBaseIds(), std::vector<std::int16_t>(6, 1536));
    EXPECT_EQ(twoBuses.GetBusBaseIds(), std::vector<std::int16_t>(6, 1536));
}

TEST(SlaveDevicesMgr, BusOutsideTheTableIsRefused)
{
    CKvrMainUnit device;
    // Buses run from 0 to 5, so 6 is the first one refused. The failed write must leave the table
    // as it was.
    EXPECT_THROW(device.SetBusBaseId(6, 1), std::out_of_range);
    EXPECT_THROW(device.GetBusBaseId(6), std::out_of_range);
    EXPECT_EQ(device.GetBusBaseIds(), std::vector<std::int16_t>(6, 1536));
}

TEST(SlaveDevicesMgr, AddIndexAndRemove)
{
    std::unique_ptr<CRqv3MainUnit, DestroyDevice> root(MakeDevice<CRqv3MainUnit>("Root"));
    EXPECT_TRUE(root->IsSlaveManager());
    EXPECT_FALSE(root->HasSlaves());
    // A null slave is ignored, not listed.
    root->AddSlave(nullptr);
    EXPECT_FALSE(root->HasSlaves());

    auto* a = MakeDevice<CJ444Device>("A", root.get());
    auto* b = MakeDevice<CJ412Device>("B", root.get());
    auto* c = MakeDevice<CGexDevice>("C", root.get());
    // g_liveFakes shows the end of pins and calibrations, so b is given some to make its own end
    // visible.
    AddInput(*b, 0, 0, 1);
    EXPECT_TRUE(root->HasSlaves());
    EXPECT_EQ(root->IndexOfSlave(c), 2);

    CJ444Device stranger;
    EXPECT_EQ(root->IndexOfSlave(&stranger), -1);
    root->RemoveSlave(&stranger); // not listed: neither removed nor destroyed
    EXPECT_EQ(root->GetSlaves().size(), 3u);
    EXPECT_EQ(stranger.GetName(), "");

    const int before = g_liveFakes;
    root->RemoveSlave(b);
    EXPECT_EQ(g_liveFakes, before - 2); // b's pin and its calibration went with it
    EXPECT_EQ(root->GetSlaves(), (std::vector<IQuarnDevice*> {a, c}));
    // The list closes up after a removal: c moves from index 2 to 1, so an index kept from before
    // is stale.
    EXPECT_EQ(root->IndexOfSlave(c), 1);
}

TEST(SlaveDevicesMgr, SameDeviceAddedTwiceIsListedTwice)
{
    std::unique_ptr<CRqv3MainUnit, DestroyDevice> root(MakeDevice<CRqv3MainUnit>("Root"));
    auto* a = MakeDevice<CJ444Device>("A", root.get());
    root->AddSlave(a);
    EXPECT_EQ(root->GetSlaves().size(), 2u);
    EXPECT_EQ(root->IndexOfSlave(a), 0);
    // GetSlaves gives the list itself, so this takes out the second entry without destroying the
    // device. Otherwise the root's end would meet the same pointer twice.
    root->GetSlaves().pop_back(); // one owner only
}

TEST(SlaveDevicesMgr, CloneGivesNewSlavesBelowTheClone)
{
    std::unique_ptr<CRqv3MainUnit, DestroyDevice> root(MakeDevice<CRqv3MainUnit>("Root"));
    auto* a = MakeDevice<CJ444Device>("A", root.get());
    auto* b = MakeDevice<CRqv3Device>("B", root.get());
    // The caller owns the clone, which is made here without a parent. Its slaves keep their order
    // and names but have the clone as parent, not the source root.
    std::unique_ptr<IQuarnDevice, DestroyDevice> clone(root->Clone(nullptr));
    auto* slaves = InterfaceOf<ISlaveDevicesMgr>(clone.get());
    ASSERT_EQ(slaves->GetSlaves().size(), 2u);
    EXPECT_NE(slaves->GetSlaves()[0], a);
    EXPECT_NE(slaves->GetSlaves()[1], b);
    EXPECT_EQ(slaves->GetSlaves()[0]->GetName(), "A");
    EXPECT_EQ(slaves->GetSlaves()[1]->GetName(), "B");
    for (IQuarnDevice* slave : slaves->GetSlaves())
        EXPECT_EQ(slave->GetParent(), clone.get());
}

TEST(SlaveDevicesMgr, ConfigurationReachesEveryDevice)
{
    std::unique_ptr<CKvrMainUnit, DestroyDevice> root(MakeDevice<CKvrMainUnit>("Root"));
    auto* middle = MakeDevice<CRqv3MainUnit>("Middle", root.get());
    auto* leaf = MakeDevice<CJ444Device>("Leaf", middle);
    auto* other = MakeDevice<CGexDevice>("Other", root.get());
    int dummy = 0;
    // The test only compares this pointer, so the address of any local object will do.
    auto* config = reinterpret_cast<CDeviceConfig*>(&dummy);
    root->SetConfig(config);
    for (IQuarnDevice* device : std::vector<IQuarnDevice*> {root.get(), middle, leaf, other})
        EXPECT_TRUE(device->GetConfig() == config) << device->GetName();
    // A change at middle reaches its own subtree: leaf loses the configuration, while other,
    // beside middle, keeps it.
    middle->SetConfig(nullptr);
    EXPECT_TRUE(leaf->GetConfig() == nullptr);
    EXPECT_TRUE(other->GetConfig() == config);
}

} // namespace
