#pragma once

#include "platform/exception.h"

#include <cstdint>
#include <string>

// Every failure of device communication: the layer that failed (kind) and
// what failed inside it (code). Handlers dispatch on class, kind and code,
// never on the text. Layers on the way up may put a prefix before the text.
class CCommsException : public Exception {
public:
    CCommsException(int kind, int code, const std::string& message);

    int Kind() const { return m_kind; }
    int Code() const { return m_code; }
    // The 8-bit message text.
    const std::string& Text() const { return m_text; }

    // Raises a copy of the same class, kind and code with prefix + message.
    [[noreturn]] virtual void RaisePrefixed(const std::string& prefix) const;

protected:
    CCommsException(const CCommsException& other, const std::string& message);

private:
    std::string m_text;
    int m_kind;
    int m_code;
};

// A verify found different bytes: kind 0, code 3.
class CCommsVerifyException : public CCommsException {
public:
    CCommsVerifyException();
    [[noreturn]] void RaisePrefixed(const std::string& prefix) const override;

private:
    CCommsVerifyException(const CCommsVerifyException& other, const std::string& message)
        : CCommsException(other, message) {}
};

// The connected hardware is not the kind the operation needs: kind 0, code 2.
class CCommsBadDeviceException : public CCommsException {
public:
    CCommsBadDeviceException();
    [[noreturn]] void RaisePrefixed(const std::string& prefix) const override;

private:
    CCommsBadDeviceException(const CCommsBadDeviceException& other, const std::string& message)
        : CCommsException(other, message) {}
};

// The gateway protocol failed: the stream and memory engine (kind 2) or a
// reply status (kind 6).
class CGatewayCommsException : public CCommsException {
public:
    CGatewayCommsException(int kind, int code, const std::string& message);
    CGatewayCommsException(int code, const std::string& message);
    [[noreturn]] void RaisePrefixed(const std::string& prefix) const override;

private:
    CGatewayCommsException(const CGatewayCommsException& other, const std::string& message)
        : CCommsException(other, message) {}
};

// A CAN interface or CAN device reported an error: kind 1. The two extra
// values identify the owner of a busy CAN interface.
class CANException : public CCommsException {
public:
    CANException(std::uint32_t code, const std::string& detail);
    [[noreturn]] void RaisePrefixed(const std::string& prefix) const override;

    std::uint32_t Value1() const { return m_value1; }
    std::uint32_t Value2() const { return m_value2; }
    void SetValues(std::uint32_t value1, std::uint32_t value2);

protected:
    CANException(const CANException& other, const std::string& message)
        : CCommsException(other, message), m_value1(other.m_value1), m_value2(other.m_value2) {}

private:
    std::uint32_t m_value1 = 0;
    std::uint32_t m_value2 = 0;
};

// The device reports that it has halted, with its halt reason.
class CANHaltException : public CANException {
public:
    CANHaltException(int haltReason, const std::string& deviceName, const std::string& detail);
    [[noreturn]] void RaisePrefixed(const std::string& prefix) const override;

    int HaltReason() const { return m_haltReason; }
    const std::string& HaltReasonName() const { return m_haltReasonName; }

private:
    CANHaltException(const CANHaltException& other, const std::string& message)
        : CANException(other, message), m_haltReason(other.m_haltReason),
          m_haltReasonName(other.m_haltReasonName) {}

    int m_haltReason;
    std::string m_haltReasonName;
};

// An operation that the transport in use cannot carry out; not a comms failure.
class ECommsFunctionInvalid : public Exception {
public:
    ECommsFunctionInvalid();
};

// The halt reasons the device reports in area 6.
enum eHALT_REASON {
    NOT_HALTED = 0,
    PC_REQUEST = 1,
    WRONG_CFG_VER = 3,
    CFG_CRC_ERROR = 4,
    GEXCFG_CRC = 45,
    GEXCFG_HW_NUM = 46,
    GEXCFG_SERIAL_NUM = 47,
    GEXCFG_VERSION = 48,
    GEXCFG_CAN_BUS = 49,
    GEXCFG_PACKET_SIZE = 50,
    GEXCFG_LEN = 51,
    BAD_CFG = 52,
};

// The name of a halt reason: the device's own for 1 to 57, else
// "UNKNOWN (<n>)".
std::string HaltReasonName(int haltReason);

// The text of a CAN error code.
std::string DescribeCanError(std::uint32_t code);
