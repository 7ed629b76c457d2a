#pragma once

#include "comms/device_comms.h"

#include <memory>
#include <string>

// The display module's device comms: the defaults of CDeviceComms under the
// name "DM". A peripheral never counts as a different device.
class CDisplayModuleComms : public CDeviceComms {
public:
    explicit CDisplayModuleComms(std::unique_ptr<CTransportComms> transport);
    ~CDisplayModuleComms() override;

    bool IsDifferentDevice() override { return false; }
    void CheckHalted() override { CheckHaltedDefault(); }
};

// The vehicle interface modules: their serial numbers count from 2048 and
// each kind holds itself in its loader with its own text.
class CGEXCommsBase : public CDeviceComms {
public:
    CGEXCommsBase(const std::string& deviceName, std::unique_ptr<CTransportComms> transport);
    ~CGEXCommsBase() override;

    bool IsDifferentDevice() override { return false; }
    void CheckHalted() override { CheckHaltedDefault(); }
    virtual void SetLoaderNames() = 0;
};

class CGEXComms : public CGEXCommsBase {
public:
    explicit CGEXComms(std::unique_ptr<CTransportComms> transport);
    ~CGEXComms() override;
    void SetLoaderNames() override;
};

class CZGEXComms : public CGEXCommsBase {
public:
    explicit CZGEXComms(std::unique_ptr<CTransportComms> transport);
    ~CZGEXComms() override;
    void SetLoaderNames() override;
};
