/*
 * Sets up a direct and a moved region, both byte-swapped, and brackets programming with the
 * 512-byte write size.
 */
#include "firmware/gex_firmware_loader.h"

#include "comms/device_comms.h"
#include "firmware/hex_memory_region.h"

void CGEXFirmwareLoaderBase::CreateRegions(CHEXMemoryRegion** regions, int& count)
{
    auto* direct = new CHEXMemoryRegion(0x0, 0x7FFF, 0, 0, 0, 0);
    direct->SetSwapBytes(true);
    regions[count++] = direct;
    // HEX address 0x04002200 matches the selector, is cut to 0x2200 and goes to the device as
    // 0x802200.
    auto* moved = new CHEXMemoryRegion(0x2200, 0x3FFF, 0xFFF00000u, 0x04000000u, 0x800000u, 0xFFFFFu);
    moved->SetSwapBytes(true);
    regions[count++] = moved;
}

void CGEXFirmwareLoaderBase::BeforeProgramming(CDeviceComms* comms)
{
    comms->SetWriteBlockSize(512);
}

void CGEXFirmwareLoaderBase::AfterProgramming(CDeviceComms* comms)
{
    comms->UseMaxWriteBlockSize();
}
