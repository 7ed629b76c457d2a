/*
 * Checks bookkeeping that needs no device: the block sizes and retry count kept by
 * CTransportComms, and the stack of extra timeouts kept by a gateway driver. BareTransport stubs
 * out the memory operations so that the base class can be created on its own. The tests set values
 * and read them straight back, so no data is transferred.
 */
#include "comms/comms_protocol.h"
#include "comms/gateway_driver.h"

#include "tests/comms/scripted_driver.h"

#include <gtest/gtest.h>

namespace {

// The block bookkeeping alone, with the memory operations left out.
class BareTransport : public CTransportComms {
public:
    int Write(const std::uint8_t*, int, int, std::uint32_t, ProgressCallback, void*) override { return 0; }
    int Read(std::uint8_t*, int, int, std::uint32_t, ProgressCallback, void*) override { return 0; }
    int Verify(const std::uint8_t*, int, int, std::uint32_t, ProgressCallback, void*) override { return 0; }
    int WriteSwapped(const std::uint8_t*, int, int, std::uint32_t, ProgressCallback, void*) override { return 0; }
    int ReadSwapped(std::uint8_t*, int, int, std::uint32_t, ProgressCallback, void*) override { return 0; }
    int VerifySwapped(const std::uint8_t*, int, int, std::uint32_t, ProgressCallback, void*) override { return 0; }
    int EraseFlash(int, std::uint32_t, int length) override { return length; }
    std::string GetDescription() override { return {}; }
    int Retries() const { return m_Retries; }
};

TEST(TransportComms, BlockSizesStayWithinTheMaximum)
{
    BareTransport transport;
    EXPECT_EQ(transport.GetWriteBlockSize(), 512);
    EXPECT_EQ(transport.GetReadBlockSize(), 1024);
    for (const int size : {0, -5, 513}) {
        // Going through 100 first shows that a size out of range selects the maximum of 512 and
        // does not just leave the former value in place.
        transport.SetWriteBlockSize(100);
        transport.SetWriteBlockSize(size);
        EXPECT_EQ(transport.GetWriteBlockSize(), 512) << size;
    }
    transport.SetWriteBlockSize(300);
    EXPECT_EQ(transport.GetWriteBlockSize(), 300);
    transport.SetReadBlockSize(10);
    // Setting the maximum also replaces the block size in use: the 10 set just before gives way to
    // 2048.
    transport.SetMaxReadBlockSize(2048);
    EXPECT_EQ(transport.GetReadBlockSize(), 2048);
    transport.SetReadBlockSize(4096);
    EXPECT_EQ(transport.GetReadBlockSize(), 2048);
}

TEST(TransportComms, NegativeRetriesRestoreTheDefault)
{
    BareTransport transport;
    // Zero is a valid count and is kept, while a negative one selects the default of 3.
    transport.SetRetries(0);
    EXPECT_EQ(transport.Retries(), 0);
    transport.SetRetries(-1);
    EXPECT_EQ(transport.Retries(), 3);
}

TEST(GatewayDriverBase, OnlyTheInnermostExtraTimeoutCounts)
{
    kvrtest::ScriptedDriver driver;
    driver.PushTimeout(2000);
    EXPECT_EQ(driver.GetExtraTimeout(), 2000);
    driver.PushTimeout(5000);
    EXPECT_EQ(driver.GetExtraTimeout(), 5000);
    // A pop returns the entry it removes and brings back the one below it. On an empty stack it
    // returns 0 and changes nothing.
    EXPECT_EQ(driver.PopTimeout(), 5000);
    EXPECT_EQ(driver.GetExtraTimeout(), 2000);
    EXPECT_EQ(driver.PopTimeout(), 2000);
    EXPECT_EQ(driver.GetExtraTimeout(), 0);
    EXPECT_EQ(driver.PopTimeout(), 0);
    EXPECT_EQ(driver.GetExtraTimeout(), 0);
    {
        CGatewayDriverTimeoutOverride longer(&driver, 1500);
        EXPECT_EQ(driver.GetExtraTimeout(), 1500);
    }
    EXPECT_EQ(driver.GetExtraTimeout(), 0);
    // Both the constructor and the destructor, which runs at the end of the test, have to accept a
    // null driver.
    CGatewayDriverTimeoutOverride none(nullptr, 1500); // nothing to act on
}

} // namespace
