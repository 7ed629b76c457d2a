/*
 * Builds the exceptions that carry a failure up through the communication layers, and turns CAN
 * codes and halt reasons into text. In the CCommsException family, RaisePrefixed throws a new
 * object of the same class, made by a constructor that copies the old one's values but takes a
 * longer text. A layer can therefore catch by CCommsException reference, add its prefix and still
 * leave outer handlers able to catch the exact class.
 */
#include "comms/commsexception.h"

#include "foundation/system_error_text.h"
#include "platform/ansi_text.h"

#include <QGuiApplication>

#include <array>
#include <utility>

CCommsException::CCommsException(int kind, int code, const std::string& message)
    : Exception(message)
    , m_text(message)
    , m_kind(kind)
    , m_code(code)
{
}

// The Exception base and m_text both get the new text, so the two cannot differ after a prefix is
// added.
CCommsException::CCommsException(const CCommsException& other, const std::string& message)
    : Exception(message)
    , m_text(message)
    , m_kind(other.m_kind)
    , m_code(other.m_code)
{
}

void CCommsException::RaisePrefixed(const std::string& prefix) const
{
    // Prefixes pile up at the front: "timeout" raised with "Read: " and then with "Gateway: " ends
    // as "Gateway: Read: timeout".
    throw CCommsException(*this, prefix + m_text);
}

CCommsVerifyException::CCommsVerifyException()
    : CCommsException(0, 3, "Verify operation failed")
{
}

void CCommsVerifyException::RaisePrefixed(const std::string& prefix) const
{
    // The inherited version would throw a plain CCommsException, and handlers for this class would
    // no longer match.
    throw CCommsVerifyException(*this, prefix + Text());
}

// The application's display name is read when the exception is built, and is converted because the
// message is 8-bit text.
CCommsBadDeviceException::CCommsBadDeviceException()
    : CCommsException(0, 2, std::string("Cannot perform operation, the device hardware is incompatible with ")
                                + UnicodeToAnsi(QGuiApplication::applicationDisplayName()))
{
}

void CCommsBadDeviceException::RaisePrefixed(const std::string& prefix) const
{
    throw CCommsBadDeviceException(*this, prefix + Text());
}

CGatewayCommsException::CGatewayCommsException(int kind, int code, const std::string& message)
    : CCommsException(kind, code, message)
{
}

CGatewayCommsException::CGatewayCommsException(int code, const std::string& message)
    : CCommsException(2, code, message)
{
}

void CGatewayCommsException::RaisePrefixed(const std::string& prefix) const
{
    throw CGatewayCommsException(*this, prefix + Text());
}

static std::string CanMessage(std::uint32_t code, const std::string& detail)
{
    std::string message = DescribeCanError(code);
    if (!detail.empty())
        message += " (" + detail + ")";
    return message;
}

// The code is kept as an int, so high codes read back negative: 0xE0000009 gives a Code() of
// -536870903.
CANException::CANException(std::uint32_t code, const std::string& detail)
    : CCommsException(1, static_cast<int>(code), CanMessage(code, detail))
{
}

void CANException::RaisePrefixed(const std::string& prefix) const
{
    // The copying constructor takes both extra values along, so what SetValues stored survives a
    // prefix.
    throw CANException(*this, prefix + Text());
}

void CANException::SetValues(std::uint32_t value1, std::uint32_t value2)
{
    m_value1 = value1;
    m_value2 = value2;
}

static std::string HaltMessage(int haltReason, const std::string& deviceName, const std::string& detail)
{
    // Reason 44 on a device named "Unit" with detail "boot" gives "Unit Halted reason code
    // WATCH_DOG (boot)".
    std::string message = deviceName + " Halted" + " reason code " + ::HaltReasonName(haltReason);
    if (!detail.empty())
        message += " (" + detail + ")";
    return message;
}

// The temporary CANException serves to reach the constructor that accepts a finished text. It
// supplies kind 1 and code 0, and its own text is discarded. The leading :: is needed because the
// member HaltReasonName hides the free function here.
CANHaltException::CANHaltException(int haltReason, const std::string& deviceName, const std::string& detail)
    : CANException(CANException(0, std::string()), HaltMessage(haltReason, deviceName, detail))
    , m_haltReason(haltReason)
    , m_haltReasonName(::HaltReasonName(haltReason))
{
}

void CANHaltException::RaisePrefixed(const std::string& prefix) const
{
    throw CANHaltException(*this, prefix + Text());
}

ECommsFunctionInvalid::ECommsFunctionInvalid()
    : Exception("Communications function not available.")
{
}

std::string HaltReasonName(int haltReason)
{
    // The position in the table is the reason number, so an entry must not be removed or inserted
    // in the middle. A null holds the place of a number that has no name.
    static const std::array<const char*, 58> names = {
        nullptr, "PC_REQUEST", "START_FAIL", "WRONG_CFG_VER", "CFG_CRC_ERROR", nullptr,
        "NOT_CALIBRATED", nullptr, "SELF_TEST", "EE_LAP_CNT_FAIL", "EE_ODO_FAIL", "EE_TRIP_FAIL",
        "EE_ENG_LOG_FAIL", "EE_MIN_FAIL", "EE_MAX_FAIL", "EE_TELLTALE_FAIL", "EE_FUEL_USED_FAIL",
        "EE_LOG_SETUP_NUM_FAIL", "EE_LOG_CRC_FAIL", "AD_ABS_REF_FAIL", "NORM_LOG_FLASH_FAIL",
        "FASTEST_LOG_FLASH_FAIL", "B0_LOG_FLASH_FAIL", "B1_LOG_FLASH_FAIL", "CFG_TRANSFER_FAIL",
        "BUS_ERROR", "ADDR_ERR", "ILLEGAL_INSTRUCT", "DIV_BY_0", "PRIV_VIOLATION", "UNINIT_INT",
        "SPUR_INT", "LOADER_STAY_CMD", "NO_PROGRAM", "DOUBLE_BUS_FAULT", "PLL_FAILURE", "CAL_CHECK",
        "USER_TEST", "FPGA_NO_PROGRAM", "FPGA_FAIL", "PASSWORD", "EE_PRESERVE", "EE_DIAGNOSTIC",
        "EE_WEAR", "WATCH_DOG", "GEXCFG_CRC", "GEXCFG_HW_NUM", "GEXCFG_SERIAL_NUM", "GEXCFG_VERSION",
        "GEXCFG_CAN_BUS", "GEXCFG_PACKET_SIZE", "GEXCFG_LEN", "BAD_CFG", "EE_LOG_SEQ_NUM_FAIL",
        "EE_GPS_DEF_FAIL", "EE_TOTAL_FUEL_USED_FAIL", "FIRMWARE_EXCEPTION", "BANNED_AXIS",
    };
    // The range test comes before the lookup, so negative numbers never index the table. Reason 5
    // is in range but null, and gives "UNKNOWN (5)".
    if (haltReason >= 1 && haltReason < static_cast<int>(names.size()) && names[haltReason])
        return names[haltReason];
    return "UNKNOWN (" + std::to_string(haltReason) + ")";
}

std::string DescribeCanError(std::uint32_t code)
{
    static const std::pair<std::uint32_t, const char*> texts[] = {
        {0xE0000001, "The interface cable is not connected to the PC"},
        {0xE0000002, "The CAN interface cable has no power"},
        {0xE0000003, "PC Port is not bi-directional"},
        {0xE0000004, "Bad CAN chip"},
        {0xE0000005, "Default params"},
        {0xE0000006, "Bad data"},
        {0xE0000007, "Odd bytes"},
        {0xE0000008, "Message length error"},
        {0xE0000009, "Communications timeout (the device may not be connected)"},
        {0xE000000A, "Reinitialised"},
        {0xE000000B, "Excessive number of CAN bus errors. Interface disabled"},
        {0xE000000C, "Large number of errors occurring on CAN bus"},
        {0xE000000D, "Bad message buffer"},
        {0xE000000E, "Not owner"},
        {0xE0000100, "Invalid ready command"},
        {0xE0000101, "Invalid memory base"},
        {0xE0000102, "Data length error"},
        {0xE0000103, "Odd bytes"},
        {0xE0000104, "Set memory failed. Ensure the device has at least 10.5V supply."},
        {0xE0000105, "Examine memory failed"},
        {0xE0000106, "No length specified"},
        {0xE0000107, "Incorrect received data order"},
        {0xFFFFFFFF, "Unrecognised function"},
        {2, "Device driver file not found"},
        {5, "CAN interface unavailable"},
    };
    // The table must be searched before the bit test below: 0xFFFFFFFF has that bit set too and
    // would lose its own text. Likewise 2 and 5 would otherwise get the system's wording.
    for (const auto& [known, text] : texts) {
        if (known == code)
            return text;
    }
    // The number is printed in decimal, so 0x10000001 ends in 268435457.
    if (code & 0x10000000)
        return "Unknown CAN error :" + std::to_string(code);
    return SystemErrorText(static_cast<int>(code));
}
