#pragma once

#include <cstdint>
#include <istream>
#include <string>

class CDeviceComms;
class CHEXMemoryRegion;
class IProgress;

// Result codes of CFirmwareLoader::Program and its steps.
namespace firmware_result {
constexpr int Success = 0;
constexpr int Refused = 1;
constexpr int NoRegions = 2;
constexpr int CannotOpen = 3;
constexpr int Checksum = 4;
constexpr int ShortRecord = 5;
constexpr int NoMatchingRegion = 6;
constexpr int NoLoader = 7;
constexpr int BootloaderTooOld = 8;
constexpr int HardwareVersion = 9;
constexpr int NoData = 10;
// An erase or write the device answered as not done.
constexpr int NotDone = 11;
} // namespace firmware_result

// Device memory areas the loaders use.
constexpr int kProgramMemoryArea = 0;
constexpr int kBootloaderArea = 1;
constexpr int kMaxFirmwareRegions = 10;

// The base of every device's firmware loader: the firmware file's regions,
// the checks, and the one program sequence (into the loader, erase, program,
// verify, clear the stay request, reset). Comms failures pass through as
// their exceptions; everything else is a result code. The file is read and
// checked whole before anything reaches the device.
class CFirmwareLoader {
public:
    CFirmwareLoader(std::string versionPrefixHex, std::string versionPrefix);
    virtual ~CFirmwareLoader() = default;

    // The firmware file's bare name, looked for in the program's folder.
    virtual std::string GetHexFileName() = 0;
    // Creates the device's regions with new into regions[count++].
    virtual void CreateRegions(CHEXMemoryRegion** regions, int& count) = 0;
    virtual bool CheckDevice(CDeviceComms* comms, int& result, IProgress* progress);
    virtual bool CheckFile(CDeviceComms* comms, std::string fileName, int& result);
    virtual void BeforeProgramming(CDeviceComms* comms);
    virtual void AfterProgramming(CDeviceComms* comms);
    // Exactly the programmed range; the device's answer.
    virtual int EraseRegion(CHEXMemoryRegion& region, CDeviceComms* comms);
    virtual bool VerifyAfterProgramming(CDeviceComms* comms);

    // The whole upgrade of one device from one file; 0 on success.
    int Program(const std::string& fileName, CDeviceComms* comms, bool restartFirst, IProgress* progress,
                int restartWaitMs);
    static std::string ResultText(int result);

    // 0, 3, 4, 5, 6, or 10 when no region received a byte.
    static int LoadFirmwareFile(const std::string& fileName, CHEXMemoryRegion** regions, int count);
    static int LoadFirmwareStream(std::istream& in, CHEXMemoryRegion** regions, int count);
    static bool WaitForDevice(CDeviceComms* comms, bool expectLoader);
    // Whether the line's pairs from its third character sum to 0xFF; every
    // character up to the line end must be a hexadecimal digit, in pairs.
    static bool RecordChecksumOk(const char* line, int length);
    // Skips blanks, then reads up to digits (at most 8) hexadecimal digits.
    static std::uint32_t ParseHex(const char*& cursor, int digits);
    static void FreeRegions(CHEXMemoryRegion** regions, int& count);

    const std::string& GetVersionPrefixHex() const { return m_versionPrefixHex; }
    const std::string& GetVersionPrefix() const { return m_versionPrefix; }

private:
    int ProgramSequence(const std::string& fileName, CDeviceComms* comms, bool restartFirst, IProgress* progress,
                        int restartWaitMs, CHEXMemoryRegion** regions, int count);

    std::string m_versionPrefixHex;
    std::string m_versionPrefix;
};
