// The CRCs against their standard check values and against the simulated
// logger's own bitwise CRC.
#include "service/gw/crc.h"
#include "service/gw/timeout.h"
#include "tests/simlogger/sim_frame_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

const std::uint8_t kDigits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

TEST(GatewayCrcTest, CheckValues)
{
    EXPECT_EQ(qrn::gw::Crc16(kDigits, sizeof kDigits), 0x29B1);
    EXPECT_EQ(qrn::gw::Crc32(kDigits, sizeof kDigits), 0xCBF43926u);
    EXPECT_EQ(qrn::gw::Crc16(nullptr, 0), 0xFFFF);
    EXPECT_EQ(qrn::gw::Crc32(nullptr, 0), 0u);
}

TEST(GatewayCrcTest, AgreesWithTheDeviceSideAndContinues)
{
    std::mt19937 random(7);
    for (std::size_t length : {1u, 2u, 7u, 8u, 9u, 17u, 1024u, 1451u}) {
        std::vector<std::uint8_t> bytes(length);
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        EXPECT_EQ(qrn::gw::Crc16(bytes.data(), length), simlogger::FrameCrc(bytes.data(), length)) << length;
        // A CRC continued from the first part's value is the CRC of the whole.
        const std::size_t half = length / 2;
        EXPECT_EQ(qrn::gw::Crc16(qrn::gw::Crc16(bytes.data(), half), bytes.data() + half, length - half),
                  qrn::gw::Crc16(bytes.data(), length));
    }
}

TEST(GatewayCrcTest, WordsAreFedHighByteFirst)
{
    const std::uint16_t words[] = {0x3132, 0x3334, 0x3536, 0x3738};
    EXPECT_EQ(qrn::gw::Crc16Words(0xFFFF, words, 4), qrn::gw::Crc16(kDigits, 8));
    EXPECT_EQ(qrn::gw::Crc16Words(0x1D0F, words, 4), qrn::gw::Crc16(0x1D0F, kDigits, 8));
}

TEST(GatewayTimeoutTest, RemainingSurvivesTheTickCountWrap)
{
    struct Case {
        std::uint32_t start;
        std::uint32_t now;
        std::uint32_t remaining;
    };
    const Case cases[] = {
        {1000, 1000, 100}, {1000, 1060, 40}, {1000, 1100, 0}, {1000, 1101, 0},
        {0xFFFFFFC0u, 0xFFFFFFFFu, 37}, {0xFFFFFFC0u, 0x00000010u, 20}, {0xFFFFFFC0u, 0x00000030u, 0},
        // A clock read before the start counts as long past.
        {1000, 999, 0},
    };
    for (const Case& c : cases) {
        qrn::gw::CTimeout timeout;
        timeout.SetTimeout(100);
        timeout.SetStart(c.start);
        EXPECT_EQ(timeout.Remaining(c.now), c.remaining) << c.start << " " << c.now;
    }
}

} // namespace
