#include "firmware/xqv_firmware_loader.h"

#include "channels/dictionary/open_file_seam.h"
#include "comms/device_comms.h"
#include "firmware/find_version.h"
#include "firmware/hex_memory_region.h"
#include "foundation/device_family.h"
#include "foundation/file_open.h"
#include "foundation/file_utils.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "platform/paths.h"

#include <QFileInfo>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

enum FamilyIndex { kRqv2 = 0, kNqv = 1, kRqv3 = 3, kHqv3 = 4, kBky = 5, kNqv3 = 6 };

const DeviceFamilyInfo& FamilyEntry(int index)
{
    return *GetDeviceFamilyInfo(index);
}

struct KnownBootloader {
    std::uint16_t version;
    std::uint32_t address;
};

constexpr KnownBootloader kKnownBootloaders[] = {
    {517, 0x2F654}, {518, 0x2F6F4}, {519, 0x27E44}, {520, 0x27D04},
    {521, 0x27814}, {522, 0x27794}, {523, 0x27A74}, {524, 0x27AA4},
};

std::uint16_t ReadWord(CDeviceComms& comms, int area, std::uint32_t offset)
{
    std::uint16_t word = 0;
    comms.ReadSwapped(reinterpret_cast<std::uint8_t*>(&word), 2, area, offset);
    return word;
}

// The decimal number at the start of the text, as the runtime's atoi reads it.
int LeadingNumber(const std::string& text)
{
    return std::atoi(text.c_str());
}

bool FileExists(const std::string& path)
{
    return !path.empty() && QFileInfo(NativePathText(path)).isFile();
}

void Inform(const std::string& text, const char* caption)
{
    ShowMessageBox(AnsiToUnicode(text), QString::fromLatin1(caption), MB_OK | MB_ICONINFORMATION);
}

} // namespace

CxQVFirmwareLoader::CxQVFirmwareLoader(const DeviceFamilyInfo& family)
    : CxQVFirmwareLoader(family, family.VersionPrefixHex, family.VersionPrefix)
{
}

CxQVFirmwareLoader::CxQVFirmwareLoader(const DeviceFamilyInfo& family, std::string versionPrefixHex,
                                       std::string versionPrefix)
    : CFirmwareLoader(std::move(versionPrefixHex), std::move(versionPrefix))
    , m_family(&family)
{
}

std::string CxQVFirmwareLoader::GetHexFileName()
{
    return m_family->FirmwareFile;
}

void CxQVFirmwareLoader::CreateRegions(CHEXMemoryRegion** regions, int& count)
{
    // The size field holds the region's last address.
    auto* region = new CHEXMemoryRegion(m_family->FirmwareRegionStart, m_family->FirmwareRegionSize, 0, 0, 0, 0);
    region->SetAlignTo64(true);
    regions[count++] = region;
}

int WriteBlockSizeForLoader(std::int16_t loaderVersion)
{
    if (loaderVersion >= 500)
        return 256;
    if (loaderVersion <= 201)
        return 2;
    return 64;
}

void CxQVFirmwareLoader::BeforeProgramming(CDeviceComms* comms)
{
    comms->SetWriteBlockSize(WriteBlockSizeForLoader(comms->GetLoaderVersion()));
}

void CxQVFirmwareLoader::AfterProgramming(CDeviceComms* comms)
{
    comms->UseMaxWriteBlockSize();
}

int CxQVFirmwareLoader::EraseRegion(CHEXMemoryRegion& region, CDeviceComms* comms)
{
    const std::uint32_t from = region.GetFirstAddress() & 0xFFFF0000u;
    const std::uint32_t to = region.GetLastAddress() | 0xFFFFu;
    return comms->EraseFlash(kProgramMemoryArea, from, static_cast<int>(to - from + 1));
}

bool LoaderVerifies(CDeviceComms* comms)
{
    return comms && comms->GetLoaderVersion() > 507;
}

bool CheckBootloader(CDeviceComms* comms, int& result)
{
    if (!comms) {
        result = firmware_result::Refused;
        return false;
    }
    std::uint16_t words[2] = {};
    comms->ReadSwapped(reinterpret_cast<std::uint8_t*>(words), 4, kProgramMemoryArea, 220);
    std::uint32_t pointer = (static_cast<std::uint32_t>(words[0]) << 16) | words[1];
    if (pointer > 0x80000000u)
        pointer -= 0x80000000u;
    std::uint16_t version = 0;
    if (pointer != 0) {
        version = ReadWord(*comms, kProgramMemoryArea, pointer);
    } else {
        bool found = false;
        for (const KnownBootloader& known : kKnownBootloaders) {
            if (ReadWord(*comms, kBootloaderArea, known.address) == known.version) {
                version = known.version;
                found = true;
                break;
            }
        }
        if (!found) {
            result = firmware_result::BootloaderTooOld;
            return false;
        }
    }
    if (version < 521) {
        Inform("The version of bootloader in your RQV3 is too old.\n"
               "The device is required to have minimum bootloader version of 5.21 or greater to use firmware "
               "version 5.1 or higher.\n"
               "Please contact quarn for details on updating your RQV3 bootloader.",
               "bootloader update needed");
        result = firmware_result::BootloaderTooOld;
        return false;
    }
    return true;
}

bool CheckDowngrade(const CFirmwareLoader& loader, CDeviceComms* comms, const std::string& fileName, int& result)
{
    if (!comms) {
        result = firmware_result::Refused;
        return false;
    }
    std::string version;
    if (!CFindVersion::FindInFile(loader, fileName, version)) {
        result = firmware_result::Refused;
        return false;
    }
    const int major = LeadingNumber(version.substr(0, 1));
    const std::size_t dot = version.find('.');
    const int minor = LeadingNumber(dot == std::string::npos ? version.substr(0, 2) : version.substr(dot + 1, 2));
    if (major != 5 || minor >= 10)
        return true;
    const std::uint32_t id = comms->GetDeviceId();
    const std::uint32_t serial = comms->GetSerialNumber();
    const bool idFits = id == 0x12000000u || id == 0x12000001u || id == 0x12000002u;
    const bool serialFits = (serial >= 8000 && serial <= 8444) || (serial >= 15000 && serial <= 15396)
                            || (serial >= 18000 && serial <= 18444);
    if (idFits && serialFits)
        return true;
    Inform("The hardware version of the device does not support downgrade to version 5.0 firmware..\n",
           "Incorrect hardware version");
    result = firmware_result::HardwareVersion;
    return false;
}

void UploadSupportFile(CDeviceComms* comms, int area, std::uint32_t address, std::string& path)
{
    const std::string given = path;
    if (!FileExists(path)) {
        OpenFileRequest request;
        request.Title = QStringLiteral("Find Bitmap File");
        request.Filter = QStringLiteral("Bitmap Files (*.bin)|*.bin");
        request.DefaultExtension = QStringLiteral("bin");
        request.InitialFolder = NativePathText(GetApplicationDirectory());
        const QString chosen = GetOpenFileSeam().ChooseFile(request);
        if (chosen.isEmpty())
            return;
        path = PathFromNativeText(chosen);
        if (!FileExists(path)) {
            Inform("Cannot find the file " + given + ". This file is required to update the BKY.", "Upgrade Bitmap");
            return;
        }
    }
    std::vector<std::uint8_t> bytes;
    try {
        std::unique_ptr<std::istream> in = OpenFileForRead(path);
        // One byte past the bound tells a file that is too large.
        bytes.resize(kMaxSupportFileSize + 1);
        in->read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(in->gcount()));
    } catch (const Exception&) {
        return;
    }
    if (bytes.empty() || bytes.size() > kMaxSupportFileSize)
        return;
    const int size = static_cast<int>(bytes.size());
    if (comms->EraseFlash(area, address, size) <= 0)
        return;
    comms->Write(bytes.data(), size, area, address);
}

CRQV2FirmwareLoader::CRQV2FirmwareLoader() : CxQVFirmwareLoader(FamilyEntry(kRqv2)) {}

CRQV3FirmwareLoader::CRQV3FirmwareLoader() : CxQVFirmwareLoader(FamilyEntry(kRqv3)) {}

CRQV3FirmwareLoader::CRQV3FirmwareLoader(std::string versionPrefixHex, std::string versionPrefix)
    : CxQVFirmwareLoader(FamilyEntry(kRqv3), std::move(versionPrefixHex), std::move(versionPrefix))
{
}

bool CRQV3FirmwareLoader::CheckDevice(CDeviceComms* comms, int& result, IProgress*)
{
    return CheckBootloader(comms, result);
}

bool CRQV3FirmwareLoader::CheckFile(CDeviceComms* comms, std::string fileName, int& result)
{
    return CheckDowngrade(*this, comms, fileName, result);
}

CR480FirmwareLoader::CR480FirmwareLoader() : CRQV3FirmwareLoader("523438302056", "r480 v") {}

CNQVFirmwareLoader::CNQVFirmwareLoader() : CxQVFirmwareLoader(FamilyEntry(kNqv)) {}

CHQV3FirmwareLoader::CHQV3FirmwareLoader() : CxQVFirmwareLoader(FamilyEntry(kHqv3)) {}

CNQV3FirmwareLoader::CNQV3FirmwareLoader() : CxQVFirmwareLoader(FamilyEntry(kNqv3)) {}

CNQV3FirmwareLoader::CNQV3FirmwareLoader(std::string versionPrefixHex, std::string versionPrefix)
    : CxQVFirmwareLoader(FamilyEntry(kNqv3), std::move(versionPrefixHex), std::move(versionPrefix))
{
}

CR420FirmwareLoader::CR420FirmwareLoader() : CNQV3FirmwareLoader("523432302056", "r420 v") {}

CBKYFirmwareLoader::CBKYFirmwareLoader() : CxQVFirmwareLoader(FamilyEntry(kBky)) {}

bool CBKYFirmwareLoader::CheckDevice(CDeviceComms* comms, int&, IProgress* progress)
{
    if (!comms)
        return false;
    if (progress) {
        progress->BeginUpdate();
        progress->SetOperation("Loading bitmap...");
        progress->EndUpdate();
    }
    std::string path = AppendPathName(GetApplicationDirectory(), "bitmaps.bin");
    UploadSupportFile(comms, kProgramMemoryArea, kBitmapAddress, path);
    return true;
}
