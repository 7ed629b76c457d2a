/*
 * Exercises the direct CAN cable transport against a fake CAN layer that records each call and can
 * be told to fail, to shorten its replies or to misstate their length. The fixture tests set the
 * fake's switches, drive a transport through opening, reading, writing, verifying or erasing, and
 * then look at the recorded requests or at the exception. Opening already sends one configuration
 * call, so in a fresh test memory requests start at index 1 of the recorded calls. The last tests
 * leave the fake aside: one checks the slot table and two go to the system's own interface layer.
 */
#include "comms/can_comms.h"
#include "comms/commsexception.h"

#include "tests/comms/fake_can_interface.h"

#include <gtest/gtest.h>

#include <net/if.h>

#include <numeric>
#include <optional>

namespace {

using kvrtest::FakeCanLayer;

// Google Test builds a new fixture for each test, so switches and recorded calls do not carry over
// from one test to the next.
struct CanCableTest : ::testing::Test {
    // The failure of making a cable transport, or its absence.
    static std::optional<CANException> OpenFailure()
    {
        // Just CANException becomes a value here; another exception type passes through and fails
        // the calling test.
        try {
            CCANComms cable(0x340, 0x210, false, 1);
        } catch (const CANException& e) {
            return e;
        }
        return std::nullopt;
    }
    // Picks one 32-bit word out of each recorded call with the given code, in call order. The
    // offset counts bytes from the start of the request, which must still hold a whole word there.
    std::vector<std::uint32_t> Field(std::uint32_t code, int offset) const
    {
        std::vector<std::uint32_t> values;
        for (const auto& call : fake.Calls) {
            if (call.code == code)
                values.push_back(GetCanLong(call.input.data() + offset));
        }
        return values;
    }

    // Transports are built without any reference to this object, so it has to exist before a test
    // body makes one.
    FakeCanLayer fake;
};

// The context must point to a vector of int, as the cast is unchecked. Returning true lets the
// transfer go on; ProgressCanCancel shows what false does.
bool RecordProgress(void* context, int done)
{
    static_cast<std::vector<int>*>(context)->push_back(done);
    return true;
}

TEST_F(CanCableTest, ConfigurationRecordIsSentAtOpening)
{
    CCANComms cable(0x340, 0x210, false, 2);
    EXPECT_EQ(fake.OpenedName, "can0");
    ASSERT_EQ(fake.Calls.size(), 1u);
    EXPECT_EQ(fake.Calls[0].code, kCanConfigure);
    // The record is compared as consecutive 32-bit words, word i starting at byte 4 * i.
    const std::uint32_t expected[8] = {10, 64, 72, 3, 20, 0x7FF, 0x1FFFFFFF, 0x7FF};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(GetCanLong(fake.Calls[0].input.data() + 4 * i), expected[i]) << i;
}

TEST_F(CanCableTest, WriteGoesInBlocksOf512)
{
    CCANComms cable(0x340, 0x210, false, 1);
    std::vector<std::uint8_t> data(1200);
    // The bytes wrap after 255, so byte 256 is 0 again and blocks of 512 start alike. The order of
    // the blocks is therefore shown by the addresses checked below.
    std::iota(data.begin(), data.end(), 0);
    std::vector<int> progress;
    EXPECT_EQ(cable.Write(data.data(), 1200, 16, 100, RecordProgress, &progress), 1200);
    // 1200 bytes split into 512 + 512 + 176, and each address moves on by the block before it:
    // 100, 100 + 512 = 612, 612 + 512 = 1124.
    EXPECT_EQ(Field(kCanWrite, kCanReqLength), (std::vector<std::uint32_t>{512, 512, 176}));
    EXPECT_EQ(Field(kCanWrite, kCanReqAddress), (std::vector<std::uint32_t>{100, 612, 1124}));
    EXPECT_EQ(Field(kCanWrite, kCanReqArea), (std::vector<std::uint32_t>{16, 16, 16}));
    // Progress gives the bytes done before each block, so the final total of 1200 is not reported.
    EXPECT_EQ(progress, (std::vector<int>{0, 512, 1024}));
    // Both identifiers travel in every request.
    const auto& first = fake.Calls[1].input;
    // The identifiers are sent low byte first: 0x340 travels as 0x40, 0x03.
    EXPECT_EQ(first[0] | (first[1] << 8), 0x340);
    EXPECT_EQ(first[2] | (first[3] << 8), 0x210);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), fake.Areas[16].begin() + 100));
}

// The name in the text is chosen by the pair of identifiers; a pair without a name gives the plain
// form with the two numbers.
TEST_F(CanCableTest, Descriptions)
{
    EXPECT_EQ(CCANComms(0x340, 0x210, false, 1).GetDescription(), "CAN Cable to KVR1 (0x340, 0x210)");
    EXPECT_EQ(CCANComms(0x280, 0x200, false, 1).GetDescription(), "CAN Cable to DASH1 (0x280, 0x200)");
    EXPECT_EQ(CCANComms(0x123, 0x456, false, 1).GetDescription(), "CAN Cable (0x123, 0x456)");
}

TEST_F(CanCableTest, NoInterfaceIsNoCable)
{
    // Must be set before the transport is made, since the constructor is what opens the interface
    // and throws.
    fake.Present = false;
    const auto failure = OpenFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Code(), 2);
    EXPECT_EQ(failure->Kind(), 1);
    EXPECT_NE(failure->Text().find("can0"), std::string::npos) << failure->Text();
}

TEST_F(CanCableTest, NotOwnerNamesTheOwner)
{
    fake.OwnerWord1 = 0x1111;
    fake.OwnerWord2 = 0x2222;
    // At configuration: second word into the first value.
    fake.Failures = {kCanErrorNotOwner};
    auto failure = OpenFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(static_cast<std::uint32_t>(failure->Code()), kCanErrorNotOwner);
    EXPECT_EQ(failure->Value1(), 0x2222u);
    EXPECT_EQ(failure->Value2(), 0x1111u);
    // On a memory call: the reply's word at 28 first, then that at 24.
    CCANComms cable(0x340, 0x210, false, 1);
    // The first opening used up the earlier failure, so this cable opened. The new one is queued
    // only now, or the configuration call would have taken it.
    fake.Failures = {kCanErrorNotOwner};
    std::uint8_t buffer[4];
    try {
        cable.Read(buffer, 4, 5, 0);
        FAIL() << "read";
    } catch (const CANException& e) {
        EXPECT_EQ(e.Value1(), 0x2222u);
        EXPECT_EQ(e.Value2(), 0x1111u);
    }
}

TEST_F(CanCableTest, WritesRetryAndReadsDoNot)
{
    CCANComms cable(0x340, 0x210, false, 1);
    std::uint8_t data[8] = {};
    // Two failures are followed by a success, so one write makes three calls.
    fake.Failures = {0xE0000009, 0xE0000009};
    EXPECT_EQ(cable.Write(data, 8, 16, 0), 8);
    EXPECT_EQ(fake.CallsOf(kCanWrite), 3);
    // Three failures in a row exhaust the write, and the exception carries the last code, not the
    // first.
    fake.Failures = {0xE0000009, 0xE000000C, 0xE0000006};
    try {
        cable.Write(data, 8, 16, 0);
        FAIL() << "written";
    } catch (const CANException& e) {
        EXPECT_EQ(static_cast<std::uint32_t>(e.Code()), 0xE0000006u);
    }
    // One failure is enough to end a read, and the single recorded call shows that nothing was
    // repeated.
    fake.Failures = {0xE0000009};
    EXPECT_THROW(cable.Read(data, 8, 16, 0), CANException);
    EXPECT_EQ(fake.CallsOf(kCanRead), 1);
}

TEST_F(CanCableTest, ShortReplies)
{
    fake.Areas[8].resize(2048, 0x5A);
    std::vector<std::uint8_t> buffer(1024);
    fake.ReplyLimit = 100;
    // Allowed: the short reply ends the read.
    EXPECT_EQ(CCANComms(0x340, 0x210, true, 1).Read(buffer.data(), 1024, 8, 0), 100);
    // Not allowed: the read goes on where the reply ended.
    fake.Calls.clear();
    EXPECT_EQ(CCANComms(0x340, 0x210, false, 1).Read(buffer.data(), 1024, 8, 0), 1024);
    const auto addresses = Field(kCanRead, kCanReqAddress);
    // At 100 bytes a reply, 1024 bytes need ten full replies and one of 24, which makes 11
    // requests. The second asks for the remaining 924 in one go, so reads are not cut into blocks
    // of 512 as writes are.
    ASSERT_EQ(addresses.size(), 11u);
    EXPECT_EQ(addresses[1], 100u);
    EXPECT_EQ(Field(kCanRead, kCanReqLength)[1], 924u);
}

TEST_F(CanCableTest, ReplyLongerThanAskedIsRefused)
{
    CCANComms cable(0x340, 0x210, false, 1);
    // The reply claims 1100 bytes for a request of 1024. Accepting that count would run past the
    // caller's buffer.
    fake.ClaimedCount = 1100;
    std::vector<std::uint8_t> buffer(1024);
    try {
        cable.Read(buffer.data(), 1024, 8, 0);
        FAIL() << "read";
    } catch (const CANException& e) {
        EXPECT_EQ(static_cast<std::uint32_t>(e.Code()), 0xE0000008u);
        EXPECT_NE(e.Text().find("CAN Reply Data contained invalid length."), std::string::npos);
    }
}

TEST_F(CanCableTest, BlockThatNeverReturnsDataIsAskedABoundedNumberOfTimes)
{
    CCANComms cable(0x340, 0x210, false, 1);
    // Replies succeed but hold no data, so a read that simply goes on where the reply ended would
    // never advance. It gives up after three requests.
    fake.ReplyLimit = 0;
    std::vector<std::uint8_t> buffer(64);
    EXPECT_THROW(cable.Read(buffer.data(), 64, 8, 0), CANException);
    EXPECT_EQ(fake.CallsOf(kCanRead), 3);
}

TEST_F(CanCableTest, VerifyFindsADifference)
{
    CCANComms cable(0x340, 0x210, false, 1);
    std::vector<std::uint8_t> data(600, 7);
    cable.Write(data.data(), 600, 16, 0);
    EXPECT_EQ(cable.Verify(data.data(), 600, 16, 0), 600);
    // The last byte is the one changed, so a comparison that stopped early would miss it.
    data[599] = 8;
    EXPECT_THROW(cable.Verify(data.data(), 600, 16, 0), CCommsVerifyException);
}

TEST_F(CanCableTest, EraseSendsOneRequestWithoutLength)
{
    CCANComms cable(0x340, 0x210, false, 1);
    // The returned 4096 is the caller's own length: the request goes out under the write code with
    // length 0.
    EXPECT_EQ(cable.EraseFlash(16, 0x10000, 4096), 4096);
    EXPECT_EQ(Field(kCanWrite, kCanReqLength), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(Field(kCanWrite, kCanReqAddress), (std::vector<std::uint32_t>{0x10000}));
}

TEST_F(CanCableTest, ProgressCanCancel)
{
    CCANComms cable(0x340, 0x210, false, 1);
    std::vector<std::uint8_t> data(1200);
    // Refuses at the first report. The context is not used, so a null one will do.
    const auto stop = [](void*, int) { return false; };
    try {
        cable.Write(data.data(), 1200, 16, 0, stop, nullptr);
        FAIL() << "written";
    } catch (const CCommsAbortException& e) {
        EXPECT_STREQ(e.what(), "Set aborted");
    }
}

TEST(CanSlots, Table)
{
    EXPECT_EQ(FindCanSlot(0x340, 0x210), 7);
    EXPECT_EQ(GetCanSlotName(7), "KVR1");
    EXPECT_EQ(GetCanSlotRequestId(15), 0xDCD8);
    // The request identifier of slot 15 finds nothing when paired with 0. Slot 15 is still valid
    // for lookup, while 16 throws.
    EXPECT_EQ(FindCanSlot(0xDCD8, 0), -1);
    EXPECT_THROW(GetCanSlotRequestId(16), Exception);
}

// Needs a real CAN interface: opens it and talks to whatever answers.
TEST(CanCableSocket, RealInterfaceOpens)
{
    // if_nametoindex returns 0 for a name the system does not know, so the test is skipped there
    // instead of failing.
    if (::if_nametoindex("can0") == 0)
        GTEST_SKIP() << "no CAN interface can0 on this machine (the kernel offers no virtual CAN here)";
    EXPECT_NO_THROW(CCANComms(0x340, 0x210, false, 1));
}

TEST(CanCableSocket, MissingInterfaceGivesCodeTwo)
{
    // The system layer, not the fake: an interface name that cannot exist.
    std::uint32_t error = 0;
    // At this level failure is a null result with the reason in the error argument, not an
    // exception.
    EXPECT_EQ(OpenCanInterface("kvrnocan9", error), nullptr);
    EXPECT_EQ(error, kCanErrorNoInterface);
}

} // namespace
