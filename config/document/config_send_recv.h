#pragma once

// Reads the configuration of the connected logger into the document it was
// made on (the document helper's CreateConfigReader makes one; the caller
// owns it). The communications code provides the working reader.
class CxQVDeviceConfigSendRecv {
public:
    CxQVDeviceConfigSendRecv() = default;
    CxQVDeviceConfigSendRecv(const CxQVDeviceConfigSendRecv&) = delete;
    CxQVDeviceConfigSendRecv& operator=(const CxQVDeviceConfigSendRecv&) = delete;
    virtual ~CxQVDeviceConfigSendRecv() = default;

    // Whether the read succeeded.
    virtual bool ReadConfiguration() = 0;
};
