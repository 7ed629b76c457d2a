#include "platform/guid.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

TEST(Guid, RandomBytesFillTheFieldsInOrderUnderVersionAndVariant)
{
    struct Case { std::uint8_t fill; std::uint32_t d1; std::uint16_t d2, d3; std::uint8_t d4first, d4rest; };
    const Case cases[] = {
        {0x00, 0x00000000u, 0x0000, 0x4000, 0x80, 0x00},
        {0xFF, 0xFFFFFFFFu, 0xFFFF, 0x4FFF, 0xBF, 0xFF},
        {0x5A, 0x5A5A5A5Au, 0x5A5A, 0x4A5A, 0x9A, 0x5A},
    };
    for (const auto& c : cases) {
        std::array<std::uint8_t, 16> bytes;
        bytes.fill(c.fill);
        const Guid g = GuidFromRandomBytes(bytes);
        EXPECT_EQ(g.Data1, c.d1);
        EXPECT_EQ(g.Data2, c.d2);
        EXPECT_EQ(g.Data3, c.d3);
        EXPECT_EQ(g.Data4[0], c.d4first);
        for (std::size_t i = 1; i < 8; ++i)
            EXPECT_EQ(g.Data4[i], c.d4rest) << i;
    }

    const std::array<std::uint8_t, 16> counting = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const Guid g = GuidFromRandomBytes(counting);
    EXPECT_EQ(g.Data1, 0x00010203u);
    EXPECT_EQ(g.Data2, 0x0405);
    EXPECT_EQ(g.Data3, 0x4607);
    EXPECT_EQ(g.Data4, (std::array<std::uint8_t, 8>{0x88, 9, 10, 11, 12, 13, 14, 15}));
}

TEST(Guid, NewGuidsAreVersion4AndDistinct)
{
    std::set<std::tuple<std::uint32_t, std::uint16_t, std::uint16_t, std::array<std::uint8_t, 8>>> seen;
    std::uint32_t orData1 = 0;
    for (int i = 0; i < 2000; ++i) {
        const Guid g = CreateGuid();
        EXPECT_EQ(g.Data3 >> 12, 4);
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
        orData1 |= g.Data1;
        EXPECT_TRUE(seen.insert({g.Data1, g.Data2, g.Data3, g.Data4}).second) << "repeated at " << i;
    }
    // Every bit of the first field takes the value 1 somewhere in 2000 draws.
    EXPECT_EQ(orData1, 0xFFFFFFFFu);
}

// A set source gives every new GUID until it is taken away again.
TEST(Guid, ASetSourceStandsInForTheRandomOneUntilCleared)
{
    const Guid fixed = GuidFromRandomBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const GuidSource previous = SetGuidSource([&] { return fixed; });
    EXPECT_FALSE(previous);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(CreateGuid().Data4, fixed.Data4);
    EXPECT_TRUE(SetGuidSource({}));
    EXPECT_NE(CreateGuid().Data4, fixed.Data4);
}
