// One service type's devices: which record a name or a serial number finds.
#include "discovery/device_genre.h"

#include <gtest/gtest.h>

namespace {

// A null serial leaves "ser" out altogether, which is not the same as an empty one; the default
// port suits tests that don't tell records apart by port.
CEthernetDevice Record(const std::string& name, const char* serial, std::uint16_t port = 5000)
{
    CEthernetDevice device;
    device.name = name;
    device.serviceType = "_quarn-0E._udp";
    device.port = port;
    if (serial)
        device.properties["ser"] = serial;
    // Keeps the properties non-empty even without a serial, so that such a record still counts as
    // one with properties.
    device.properties["k"] = "v";
    return device;
}

// Each case fills a fresh genre in the order given, then checks the number of records and each
// lookup. The port tells which record's contents came back: "dev" added with port 1 and again with
// port 2 must be found under "100" with port 2, and not under "200".
TEST(DeviceGenre, NamesAndSerialNumbersFindTheRecordsTheyFirstNamed)
{
    struct Added {
        std::string name;
        const char* serial;
        std::uint16_t port;
        // False strips every property, "ser" included, whatever serial is given.
        bool properties;
    };
    struct Lookup {
        const char* serial;
        const char* found; // instance name, or null for none
        // Compared only when a record is expected; a miss ignores it.
        std::uint16_t port;
    };
    struct Case {
        const char* what;
        std::vector<Added> added;
        // Records the genre holds after all the adds.
        std::size_t kept;
        std::vector<Lookup> lookups;
    };
    const Case cases[] = {
        {"a record without properties changes nothing", {{"0E:1", "1", 1, false}}, 0, {{"1", nullptr, 0}}},
        {"one name twice: one record, the second's contents, found under the first's ser",
         {{"dev", "100", 1, true}, {"dev", "200", 2, true}},
         1,
         {{"100", "dev", 2}, {"200", nullptr, 0}}},
        {"a known name is refreshed also without properties",
         {{"dev", "100", 1, true}, {"dev", nullptr, 2, false}},
         1,
         {{"100", "dev", 2}}},
        {"two names with one ser: both kept, the first found",
         {{"first", "7", 1, true}, {"second", "7", 2, true}},
         2,
         {{"7", "first", 1}}},
        {"records without ser: the first is found with the empty text",
         {{"a", nullptr, 1, true}, {"b", nullptr, 2, true}, {"c", nullptr, 3, true}},
         3,
         {{"", "a", 1}}},
        {"no normalisation of the text",
         {{"zeros", "0123", 1, true}},
         1,
         {{"123", nullptr, 0}, {"0123 ", nullptr, 0}, {"0123", "zeros", 1}}},
        {"case matters", {{"x", "AB", 1, true}}, 1, {{"ab", nullptr, 0}, {"AB", "x", 1}}},
        {"an empty genre", {}, 0, {{"", nullptr, 0}, {"1", nullptr, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDeviceGenre genre("_quarn-0E._udp");
        EXPECT_EQ(genre.GetServiceType(), "_quarn-0E._udp");
        for (const Added& a : c.added) {
            CEthernetDevice device = Record(a.name, a.serial, a.port);
            if (!a.properties)
                device.properties.clear();
            genre.AddDevice(device);
        }
        EXPECT_EQ(genre.GetDevices().size(), c.kept);
        for (const Lookup& l : c.lookups) {
            SCOPED_TRACE(l.serial);
            // Filled beforehand with a name and port no case uses, so a miss that wrote to the
            // output would show.
            CEthernetDevice output = Record("untouched", "0", 9);
            const bool found = genre.FindDeviceBySerial(l.serial, output);
            EXPECT_EQ(found, l.found != nullptr);
            EXPECT_EQ(output.GetName(), l.found ? l.found : "untouched");
            EXPECT_EQ(output.GetPort(), l.found ? l.port : 9);
        }
    }
}

// The name "b" comes back with another serial: had its old entry outlived Clear, the record would
// still be found under "2" and not under "3".
TEST(DeviceGenre, AfterClearTheNextRecordIsTheFirst)
{
    CDeviceGenre genre("_quarn-0E._udp");
    genre.AddDevice(Record("a", "1"));
    genre.AddDevice(Record("b", "2"));
    genre.Clear();
    EXPECT_TRUE(genre.GetDevices().empty());
    CEthernetDevice output;
    EXPECT_FALSE(genre.FindDeviceBySerial("1", output));
    // Names and serials of before are forgotten with their records.
    genre.AddDevice(Record("b", "3", 7));
    // Stops the test here on an empty genre, as the next line reads the first element.
    ASSERT_EQ(genre.GetDevices().size(), 1u);
    EXPECT_EQ(genre.GetDevices()[0]->GetName(), "b");
    EXPECT_TRUE(genre.FindDeviceBySerial("3", output));
    // The earlier "b" had the default port 5000, so 7 can only come from the new record.
    EXPECT_EQ(output.GetPort(), 7);
    EXPECT_FALSE(genre.FindDeviceBySerial("2", output));
}

} // namespace
