#pragma once

#include "comms/commsexception.h"

#include <QDialog>
#include <QString>

#include <exception>
#include <memory>
#include <string>

class CDeviceComms;

// The retry policy around one device operation: the caller tries the
// operation and, on a comms failure, tries again while Handle answers true.
// Failures are counted against one limit; the user answers Retry or Cancel,
// and in quiet mode nothing is retried.
class CCommsExceptionHandler {
public:
    // The caption defaults to the device name.
    CCommsExceptionHandler(CDeviceComms* device, const std::string& caption, int retryLimit);
    virtual ~CCommsExceptionHandler() = default;
    CCommsExceptionHandler(const CCommsExceptionHandler&) = delete;
    CCommsExceptionHandler& operator=(const CCommsExceptionHandler&) = delete;

    void SetRetryLimit(int limit);
    int GetRetryCount() const { return m_retryCount; }
    const QString& GetCaption() const { return m_caption; }

    // True: try again.
    virtual bool Handle(const std::exception& e);
    virtual bool HandleForDevice(const std::exception& e, CDeviceComms* device);
    virtual std::string GetDeviceName() { return m_deviceName; }
    // The device's name, or "Device" without one.
    virtual void SetDevice(CDeviceComms* device);
    virtual CDeviceComms* GetDevice() { return m_device; }
    virtual bool CanRetry() { return m_retryCount < m_retryLimit; }
    virtual void ResetRetries() { m_retryCount = 0; }
    virtual QString GetRetryPrompt();
    virtual QString GetCannotCompleteText();
    // IDRETRY or IDCANCEL; in quiet mode the text is collected and the
    // answer is IDCANCEL.
    virtual int AskRetry(const QString& text);
    virtual void ShowError(const QString& text);
    virtual std::unique_ptr<QDialog> CreateNoPowerForm();
    virtual bool HandleDeviceChanged();
    virtual bool HandleCableNotConnected();
    virtual bool HandleInterfaceOwnedElsewhere(const CANException& e);
    virtual bool HandleBusErrors(const CANException&) { return true; }
    virtual bool HandleNoPower(const CANException& e);
    virtual bool HandleTimeout(const CANException&) { return true; }
    virtual bool ReportError(const CCommsException& e);
    virtual bool DescribeHalt(const CANHaltException& e);
    virtual bool HandleInvalidMemoryBase(const CCommsException& e) { return ReportError(e); }
    virtual bool HandleGatewayTooOld(const CCommsException& e);
    virtual bool HandleInterfaceFirmwareUpdate(const CCommsException& e);
    virtual bool HandleGatewayError(const CCommsException& e);
    virtual bool HandleCommsError(const CCommsException& e);

    // Option bit 1: a no-power failure opens the waiting window.
    static constexpr int kOfferNoPowerWindow = 1;
    int GetOptions() const { return m_options; }

protected:
    // Counts one failure; below the limit asks (true unless Cancel), at the
    // limit shows the final error (false).
    bool CountAndAsk(const QString& text);
    void ClearOption(int mask) { m_options &= ~mask; }
    void SetOption(int mask) { m_options |= mask; }

    int m_retryLimit;
    CDeviceComms* m_device = nullptr; // not owned
    std::string m_deviceName;
    QString m_caption;
    int m_retryCount = 0;
    int m_options = 0xFFFF;
};

// The interface firmware text shown when the USB-to-CAN interface is too old.
QString InterfaceFirmwareUpdateText();
