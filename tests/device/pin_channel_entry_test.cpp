#include "channels/dictionary/channel_list.h"
#include "device/input_pin.h"
#include "tests/device/pin_test_support.h"
#include "tests/device/test_document.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace pintest;

namespace {

class PinChannelEntryTest : public ::testing::Test {
protected:
    CPinTestEnvironment m_environment;
};

TEST_F(PinChannelEntryTest, EntryComesFromTheDocumentsDictionary)
{
    CTestDocument document;
    CHANNEL_LIST_ENTRY listed;
    listed.Id = 4321;
    std::snprintf(listed.Name, sizeof listed.Name, "%s", "Oil Pressure");
    document.GetChannelList()->AddChannel(listed);

    DevicePtr device = MakeDevice<Rqv3Main>(&document);
    CInputPin pin(device.get(), 0);
    CHANNEL_LIST_ENTRY entry;
    entry.Id = 1;
    EXPECT_FALSE(pin.GetChannelEntry(&entry));
    EXPECT_EQ(entry.Id, 1);

    pin.SetChannelId(4321);
    EXPECT_TRUE(pin.GetChannelEntry(nullptr));
    ASSERT_TRUE(pin.GetChannelEntry(&entry));
    EXPECT_EQ(entry.Id, 4321);
    EXPECT_STREQ(entry.Name, "Oil Pressure");

    DevicePtr unbound = MakeDevice<Rqv3Main>();
    CInputPin loose(unbound.get(), 0);
    loose.SetChannelId(4321);
    EXPECT_FALSE(loose.GetChannelEntry(&entry));
    CInputPin orphan;
    orphan.SetChannelId(4321);
    EXPECT_FALSE(orphan.GetChannelEntry(&entry));
}

} // namespace
