#pragma once

#include "comms/comms_exception_handler.h"

#include <QDialog>

// Adds the halt location to the message of an invalid-configuration halt.
class CHaltLocnCommsExceptionHandler : public CCommsExceptionHandler {
public:
    using CCommsExceptionHandler::CCommsExceptionHandler;

    bool DescribeHalt(const CANHaltException& e) override;
};

// The handler of the program's device operations: every failure counts
// against the one limit and is retried on the user's word; an old gateway
// or interface firmware ends the operation. Callers give the device with
// each failure through HandleForDevice.
class CPWCommsExceptionHandler : public CHaltLocnCommsExceptionHandler {
public:
    CPWCommsExceptionHandler(const std::string& caption, int retryLimit);

    std::unique_ptr<QDialog> CreateNoPowerForm() override;
    bool HandleBusErrors(const CANException& e) override { return ReportError(e); }
    bool HandleTimeout(const CANException& e) override { return ReportError(e); }
    bool ReportError(const CCommsException& e) override;
    bool HandleInvalidMemoryBase(const CCommsException& e) override { return ReportError(e); }
    bool HandleGatewayTooOld(const CCommsException& e) override;
    bool HandleInterfaceFirmwareUpdate(const CCommsException& e) override;
    bool HandleGatewayError(const CCommsException& e) override { return ReportError(e); }
    bool HandleCommsError(const CCommsException& e) override { return ReportError(e); }
};
