// The service's index of devices by a TXT item's value: a device is found by
// its item, or by the end of its name after ':' or '-' (a second
// announcer's " #N" left out), and only while it has them.
#include "service/dbus/device_lookup.h"

#include <gtest/gtest.h>

namespace {

using qrn::bus::CDeviceLookup;
using qrn::bus::TxtItems;

TEST(DeviceLookup, FindsADeviceByItsItemOrTheEndOfItsName)
{
    struct Case {
        QString name;
        TxtItems txt;
        QByteArray value;
        bool found;
    };
    const Case cases[] = {
        {"dev", {{"ser", "123"}}, "123", true},
        {"dev", {{"ser", "123"}}, "12", false},
        {"dev", {{"ser", "123"}, {"hw", "77"}}, "77", false}, // another key's value
        {"0E:123", {}, "123", true},
        {"KVR-123", {}, "123", true},
        {"KVR-123 #2", {}, "123", true},
        {"KVR-123 #x", {}, "123", false},
        {"KVR-123-can", {}, "123", false},
        {"KVR-9123", {}, "123", false},
        {"123", {}, "123", false}, // no ':' or '-' before it
        {"KVR-", {}, "", false},
        {"dev", {{"ser", ""}}, "", true}, // an item without a value is found as such
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " " + c.value.toStdString());
        EXPECT_EQ(CDeviceLookup::Matches(c.name, c.txt, "ser", c.value), c.found);
        CDeviceLookup lookup;
        lookup.Update("_t._udp", c.name, c.txt);
        EXPECT_EQ(lookup.Candidates("ser", c.value).size(), c.found ? 1u : 0u);
    }
}

TEST(DeviceLookup, ComparesKeysWithoutRegardToCase)
{
    struct Case {
        QString held;  // the device's key
        QString asked; // the lookup's
        bool found;
    };
    const Case cases[] = {
        {"ser", "SER", true},
        {"Serial", "sERIAL", true},
        {"SER", "ser", true},
        {"ser", "se", false},
        {"s\u00e9r", "S\u00c9R", false}, // DNS-SD keys are ASCII: only ASCII letters fold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held.toStdString() + " " + c.asked.toStdString());
        const TxtItems txt{{c.held, "7"}};
        EXPECT_EQ(CDeviceLookup::Matches("dev", txt, c.asked, "7"), c.found);
        CDeviceLookup lookup;
        lookup.Update("_t._udp", "dev", txt);
        EXPECT_EQ(lookup.Candidates(c.asked, "7").size(), c.found ? 1u : 0u);
        EXPECT_FALSE(CDeviceLookup::Matches("dev", txt, c.asked, "8"));
    }
}

TEST(DeviceLookup, KeepsEachDeviceUnderWhatItHasNow)
{
    CDeviceLookup lookup;
    lookup.Update("_b._udp", "KVR-5", {{"ser", "6"}});
    lookup.Update("_a._udp", "0C:5", {});
    lookup.Update("_a._udp", "dev", {{"ser", "5"}});
    using Device = CDeviceLookup::Device;
    // Each once, by type and then name.
    EXPECT_EQ(lookup.Candidates("ser", "5"),
              (std::vector<Device>{{"_a._udp", "0C:5"}, {"_a._udp", "dev"}, {"_b._udp", "KVR-5"}}));
    EXPECT_EQ(lookup.Candidates("ser", "6"), (std::vector<Device>{{"_b._udp", "KVR-5"}}));
    lookup.Update("_a._udp", "dev", {{"ser", "7"}});
    lookup.Remove("_a._udp", "0C:5");
    lookup.Remove("_a._udp", "nobody");
    EXPECT_EQ(lookup.Candidates("ser", "5"), (std::vector<Device>{{"_b._udp", "KVR-5"}}));
    EXPECT_EQ(lookup.Candidates("ser", "7"), (std::vector<Device>{{"_a._udp", "dev"}}));
    EXPECT_TRUE(lookup.Candidates("hw", "7").empty());
}

} // namespace
