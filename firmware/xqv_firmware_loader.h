#pragma once

#include "firmware/firmware_loader.h"

#include <string>

struct DeviceFamilyInfo;

// The loggers of the family as CAN slaves, and the display modules and BKY
// that run their firmware: one region from the family's firmware start to its
// end address (included), programmed in whole 64-byte blocks, erased in whole
// 64 KB blocks, in write blocks that the device's loader version allows.
class CxQVFirmwareLoader : public CFirmwareLoader {
public:
    explicit CxQVFirmwareLoader(const DeviceFamilyInfo& family);
    CxQVFirmwareLoader(const DeviceFamilyInfo& family, std::string versionPrefixHex, std::string versionPrefix);

    std::string GetHexFileName() override;
    void CreateRegions(CHEXMemoryRegion** regions, int& count) override;
    void BeforeProgramming(CDeviceComms* comms) override;
    void AfterProgramming(CDeviceComms* comms) override;
    int EraseRegion(CHEXMemoryRegion& region, CDeviceComms* comms) override;

protected:
    const DeviceFamilyInfo& Family() const { return *m_family; }

private:
    const DeviceFamilyInfo* m_family;
};

// The block size for a loader version word: 256 from 500 on, 2 up to 201,
// else 64.
int WriteBlockSizeForLoader(std::int16_t loaderVersion);
// A verify pass only for loaders above 5.07.
bool LoaderVerifies(CDeviceComms* comms);
// The loader needs bootloader 5.21 or later; result 8 otherwise.
bool CheckBootloader(CDeviceComms* comms, int& result);
// 5.0x firmware only on the hardware that takes it; result 9 otherwise.
bool CheckDowngrade(const CFirmwareLoader& loader, CDeviceComms* comms, const std::string& fileName, int& result);

// Writes a support file into device memory; asks for the file when the path
// names none. Files over kMaxSupportFileSize bytes, and empty ones, are not
// sent.
void UploadSupportFile(CDeviceComms* comms, int area, std::uint32_t address, std::string& path);
constexpr std::uint32_t kMaxSupportFileSize = 0x200000;
constexpr std::uint32_t kBitmapAddress = 0x600000;

class CRQV2FirmwareLoader : public CxQVFirmwareLoader {
public:
    CRQV2FirmwareLoader();
    std::string GetHexFileName() override { return "rqv2.hex"; }
};

class CRQV3FirmwareLoader : public CxQVFirmwareLoader {
public:
    CRQV3FirmwareLoader();
    CRQV3FirmwareLoader(std::string versionPrefixHex, std::string versionPrefix);
    std::string GetHexFileName() override { return "rqv3.hex"; }
    bool CheckDevice(CDeviceComms* comms, int& result, IProgress* progress) override;
    bool CheckFile(CDeviceComms* comms, std::string fileName, int& result) override;
    bool VerifyAfterProgramming(CDeviceComms* comms) override { return LoaderVerifies(comms); }
};

class CR480FirmwareLoader : public CRQV3FirmwareLoader {
public:
    CR480FirmwareLoader();
};

class CNQVFirmwareLoader : public CxQVFirmwareLoader {
public:
    CNQVFirmwareLoader();
    std::string GetHexFileName() override { return "nqv.hex"; }
};

class CHQV3FirmwareLoader : public CxQVFirmwareLoader {
public:
    CHQV3FirmwareLoader();
    std::string GetHexFileName() override { return "rqv3.hex"; }
    bool VerifyAfterProgramming(CDeviceComms* comms) override { return LoaderVerifies(comms); }
};

class CNQV3FirmwareLoader : public CxQVFirmwareLoader {
public:
    CNQV3FirmwareLoader();
    CNQV3FirmwareLoader(std::string versionPrefixHex, std::string versionPrefix);
    std::string GetHexFileName() override { return "rqv3.hex"; }
};

class CR420FirmwareLoader : public CNQV3FirmwareLoader {
public:
    CR420FirmwareLoader();
};

class CBKYFirmwareLoader : public CxQVFirmwareLoader {
public:
    CBKYFirmwareLoader();
    std::string GetHexFileName() override { return "bky.hex"; }
    bool CheckDevice(CDeviceComms* comms, int& result, IProgress* progress) override;
    bool VerifyAfterProgramming(CDeviceComms* comms) override { return LoaderVerifies(comms); }
};
