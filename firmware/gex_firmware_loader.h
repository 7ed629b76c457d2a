#pragma once

#include "firmware/firmware_loader.h"

// The vehicle interface modules: a region that HEX addresses name directly,
// and one whose addresses carry the selector 0x040 in their top 12 bits and
// are programmed at 0x800000 up. Both are sent with the bytes of every word
// exchanged, in write blocks of 512 bytes, and always verified.
class CGEXFirmwareLoaderBase : public CFirmwareLoader {
public:
    void CreateRegions(CHEXMemoryRegion** regions, int& count) override;
    void BeforeProgramming(CDeviceComms* comms) override;
    void AfterProgramming(CDeviceComms* comms) override;

protected:
    using CFirmwareLoader::CFirmwareLoader;
};

class CGEXFirmwareLoader : public CGEXFirmwareLoaderBase {
public:
    CGEXFirmwareLoader() : CGEXFirmwareLoaderBase("4745582056", "GEX V") {}
    std::string GetHexFileName() override { return "gex.hex"; }
};

// Its files carry the GEX prefix; its running firmware names itself ZGEX.
class CZGEXFirmwareLoader : public CGEXFirmwareLoaderBase {
public:
    CZGEXFirmwareLoader() : CGEXFirmwareLoaderBase("4745582056", "ZGEX V") {}
    std::string GetHexFileName() override { return "zgex.hex"; }
};
