/*
 * Pins the texts and fields of the communications exceptions: the wording for CAN error codes and
 * halt reasons, and the kind, code and extra values the classes carry. The last test raises
 * prefixed copies and catches them by class, since a handler selects by type and not by text.
 */
#include "comms/commsexception.h"

#include "foundation/system_error_text.h"

#include <gtest/gtest.h>

namespace {

TEST(DescribeCanError, TableAndFallbacks)
{
    // A code without a text of its own falls back in one of two ways: 0x10000005 is printed as the
    // decimal 268435461, while 0 and 0xE0000010 take the system's text. 0xE0000010 lies between
    // listed codes, so the range alone does not give it a text.
    const struct {
        std::uint32_t code;
        std::string text;
    } cases[] = {
        {0xE0000001, "The interface cable is not connected to the PC"},
        {0xE000000E, "Not owner"},
        {0xE0000104, "Set memory failed. Ensure the device has at least 10.5V supply."},
        {0xE0000107, "Incorrect received data order"},
        {0xFFFFFFFF, "Unrecognised function"},
        {2, "Device driver file not found"},
        {5, "CAN interface unavailable"},
        {0x10000005, "Unknown CAN error :268435461"},
        {0x1000ABCD, "Unknown CAN error :268479437"},
        {0, SystemErrorText(0)},
        {0xE0000010, SystemErrorText(static_cast<int>(0xE0000010u))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeCanError(c.code), c.text) << std::hex << c.code;
}

TEST(HaltReasonName, NamedAndUnknown)
{
    // The names have gaps: 4 has one and 5 has none. A number without a name, zero and negatives
    // included, is shown as a signed decimal.
    EXPECT_EQ(HaltReasonName(1), "PC_REQUEST");
    EXPECT_EQ(HaltReasonName(4), "CFG_CRC_ERROR");
    EXPECT_EQ(HaltReasonName(49), "GEXCFG_CAN_BUS");
    EXPECT_EQ(HaltReasonName(52), "BAD_CFG");
    EXPECT_EQ(HaltReasonName(57), "BANNED_AXIS");
    EXPECT_EQ(HaltReasonName(58), "UNKNOWN (58)");
    EXPECT_EQ(HaltReasonName(0), "UNKNOWN (0)");
    EXPECT_EQ(HaltReasonName(5), "UNKNOWN (5)");
    EXPECT_EQ(HaltReasonName(-3), "UNKNOWN (-3)");
}

TEST(CommsExceptions, KindsCodesAndMessages)
{
    const CANException can(0xE0000002, "CAN Error on Gateway");
    EXPECT_EQ(can.Kind(), 1);
    EXPECT_EQ(static_cast<std::uint32_t>(can.Code()), 0xE0000002u);
    EXPECT_EQ(can.Text(), "The CAN interface cable has no power (CAN Error on Gateway)");
    EXPECT_EQ(can.Value1(), 0u);
    EXPECT_EQ(can.Value2(), 0u);

    // The code stays 0 for a halt, so the reason has to be read through HaltReason. An empty
    // detail leaves out the parentheses that reason 52 gets below.
    const CANHaltException halt(4, "KVR", "");
    EXPECT_EQ(halt.Text(), "KVR Halted reason code CFG_CRC_ERROR");
    EXPECT_EQ(halt.Kind(), 1);
    EXPECT_EQ(halt.Code(), 0);
    EXPECT_EQ(halt.HaltReason(), 4);
    EXPECT_EQ(halt.HaltReasonName(), "CFG_CRC_ERROR");
    EXPECT_EQ(CANHaltException(52, "KVR", "at 0x12").Text(), "KVR Halted reason code BAD_CFG (at 0x12)");

    const CCommsVerifyException verify;
    EXPECT_EQ(verify.Kind(), 0);
    EXPECT_EQ(verify.Code(), 3);
    EXPECT_EQ(verify.Text(), "Verify operation failed");
    EXPECT_EQ(CCommsBadDeviceException().Code(), 2);
    // With two arguments the kind is 2; the three-argument form used further down takes the kind
    // first, then the code.
    EXPECT_EQ(CGatewayCommsException(9, "x").Kind(), 2);
    EXPECT_EQ(std::string(ECommsFunctionInvalid().what()), "Communications function not available.");
}

// A prefix changes the text only: the class, kind, code and halt fields stay.
TEST(CommsExceptions, PrefixKeepsClassKindAndCode)
{
    try {
        // RaisePrefixed must throw an object of the same class; thrown as a base class, it would
        // miss this handler.
        CANHaltException(49, "KVR", "").RaisePrefixed("Error reading from device. ");
        FAIL() << "not raised";
    } catch (const CANHaltException& e) {
        EXPECT_EQ(e.Text(), "Error reading from device. KVR Halted reason code GEXCFG_CAN_BUS");
        EXPECT_EQ(e.HaltReason(), 49);
        EXPECT_EQ(e.Kind(), 1);
    }
    try {
        CGatewayCommsException(6, 35, "x").RaisePrefixed("p ");
        FAIL() << "not raised";
    } catch (const CGatewayCommsException& e) {
        EXPECT_EQ(e.Text(), "p x");
        EXPECT_EQ(e.Kind(), 6);
        EXPECT_EQ(e.Code(), 35);
    }
    try {
        CCommsVerifyException().RaisePrefixed("Error while verifying device content ");
        FAIL() << "not raised";
    } catch (const CCommsVerifyException& e) {
        EXPECT_EQ(e.Text(), "Error while verifying device content Verify operation failed");
    }
    try {
        CANException can(0xE0000001, "");
        // Set before raising, since the raised object must carry both values along.
        can.SetValues(7, 9);
        can.RaisePrefixed("q ");
        FAIL() << "not raised";
    } catch (const CANHaltException&) {
        FAIL() << "wrong class";
    } catch (const CANException& e) {
        EXPECT_EQ(e.Value1(), 7u);
        EXPECT_EQ(e.Value2(), 9u);
    }
}

} // namespace
