#include "firmware/firmware_loader.h"

#include "comms/device_comms.h"
#include "firmware/firmware_waits.h"
#include "firmware/hex_memory_region.h"
#include "firmware/hex_records.h"
#include "foundation/file_open.h"
#include "foundation/progress.h"
#include "platform/exception.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace {

constexpr int kWaitMs = 600;

template <typename F>
void Update(IProgress* progress, F f)
{
    if (!progress)
        return;
    progress->BeginUpdate();
    f(*progress);
    progress->EndUpdate();
}

// The regions of one Program call, freed however it ends.
class RegionSet {
public:
    RegionSet() { m_regions.fill(nullptr); }
    ~RegionSet() { CFirmwareLoader::FreeRegions(m_regions.data(), m_count); }
    RegionSet(const RegionSet&) = delete;
    RegionSet& operator=(const RegionSet&) = delete;
    CHEXMemoryRegion** Array() { return m_regions.data(); }
    int& Count() { return m_count; }

private:
    std::array<CHEXMemoryRegion*, kMaxFirmwareRegions> m_regions;
    int m_count = 0;
};

int WaitAttempts(CDeviceComms& comms)
{
    return static_cast<int>(comms.GetReconnectSeconds() * 1000u / kWaitMs);
}

std::string DisplayName(const std::string& fileName)
{
    if (fileName.size() > 50)
        return "..." + fileName.substr(fileName.size() - 47);
    return fileName;
}

} // namespace

CFirmwareLoader::CFirmwareLoader(std::string versionPrefixHex, std::string versionPrefix)
    : m_versionPrefixHex(std::move(versionPrefixHex))
    , m_versionPrefix(std::move(versionPrefix))
{
}

bool CFirmwareLoader::CheckDevice(CDeviceComms* comms, int&, IProgress*)
{
    return comms != nullptr;
}

bool CFirmwareLoader::CheckFile(CDeviceComms* comms, std::string, int&)
{
    return comms != nullptr;
}

void CFirmwareLoader::BeforeProgramming(CDeviceComms*) {}

void CFirmwareLoader::AfterProgramming(CDeviceComms*) {}

int CFirmwareLoader::EraseRegion(CHEXMemoryRegion& region, CDeviceComms* comms)
{
    return comms->EraseFlash(kProgramMemoryArea, region.GetFirstAddress(),
                             static_cast<int>(region.GetProgramLength()));
}

bool CFirmwareLoader::VerifyAfterProgramming(CDeviceComms*)
{
    return true;
}

std::string CFirmwareLoader::ResultText(int result)
{
    switch (result) {
    case firmware_result::Success:
        return "Success";
    case firmware_result::NoRegions:
        return "No memory regions have been specified for the selected device";
    case firmware_result::CannotOpen:
        return "Could not open the HEX file";
    case firmware_result::Checksum:
        return "Checksum error in HEX file";
    case firmware_result::ShortRecord:
        return "Short record in HEX file";
    case firmware_result::NoMatchingRegion:
        return "There is a record in the HEX file that does not match any of the device's regions";
    case firmware_result::NoLoader:
        return "Unable to put the device into loader";
    case firmware_result::BootloaderTooOld:
        return "The bootloader in the device is too old. The bootloader needs to be updated before the firmware "
               "can be updated.";
    case firmware_result::NoData:
        return "The HEX file holds no data for the device";
    default:
        return "An error has occurred while sending the firmware to the device";
    }
}

std::uint32_t CFirmwareLoader::ParseHex(const char*& cursor, int digits)
{
    while (*cursor == ' ')
        ++cursor;
    std::uint32_t value = 0;
    for (int i = 0; i < digits && i < 8; ++i) {
        const char c = *cursor;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        value = value * 16 + static_cast<std::uint32_t>(digit);
        ++cursor;
    }
    return value;
}

bool CFirmwareLoader::RecordChecksumOk(const char* line, int length)
{
    if (!line || length <= 2)
        return false;
    int end = length;
    if (line[end - 1] == '\n')
        --end;
    if (end <= 2 || (end - 2) % 2 != 0)
        return false;
    unsigned sum = 0;
    for (int i = 2; i < end; i += 2) {
        const char* cursor = line + i;
        // Two digits and nothing else: a blank or other character is an error.
        if (*cursor == ' ')
            return false;
        const std::uint32_t value = ParseHex(cursor, 2);
        if (cursor != line + i + 2)
            return false;
        sum += value;
    }
    return (sum & 0xFFu) == 0xFFu;
}

void CFirmwareLoader::FreeRegions(CHEXMemoryRegion** regions, int& count)
{
    for (int i = 0; i < count; ++i) {
        delete regions[i];
        regions[i] = nullptr;
    }
    count = 0;
}

int CFirmwareLoader::LoadFirmwareFile(const std::string& fileName, CHEXMemoryRegion** regions, int count)
{
    std::unique_ptr<std::istream> in;
    try {
        in = OpenFileForRead(fileName);
    } catch (const Exception&) {
        return firmware_result::CannotOpen;
    }
    return LoadFirmwareStream(*in, regions, count);
}

int CFirmwareLoader::LoadFirmwareStream(std::istream& in, CHEXMemoryRegion** regions, int count)
{
    for (int i = 0; i < count; ++i)
        std::fill(regions[i]->GetData(), regions[i]->GetData() + regions[i]->GetSize(), 0xFF);
    int result = firmware_result::Success;
    CHexLineReader reader(in);
    std::string line;
    HexRecord record;
    while (result == firmware_result::Success && reader.Next(line)) {
        result = ReadHexRecord(line, record);
        if (result != firmware_result::Success || !IsDataRecord(record.Type))
            continue;
        CHEXMemoryRegion* region = nullptr;
        for (int i = 0; i < count && !region; ++i) {
            if (regions[i]->Contains(record.Address))
                region = regions[i];
        }
        if (!region) {
            result = firmware_result::NoMatchingRegion;
            break;
        }
        std::uint32_t address = record.Address;
        region->Translate(address);
        if (record.Data.empty())
            continue;
        const std::uint64_t last = static_cast<std::uint64_t>(address) + record.Data.size() - 1;
        if (last > region->GetEnd()) {
            result = firmware_result::NoMatchingRegion;
            break;
        }
        std::copy(record.Data.begin(), record.Data.end(), region->GetData() + (address - region->GetStart()));
        if (address < region->GetLowMark())
            region->SetLowMark(address);
        if (last > region->GetHighMark())
            region->SetHighMark(static_cast<std::uint32_t>(last));
    }
    for (int i = 0; i < count; ++i)
        regions[i]->SwapBytesIfSet();
    if (result != firmware_result::Success)
        return result;
    for (int i = 0; i < count; ++i) {
        if (regions[i]->HasData())
            return firmware_result::Success;
    }
    return firmware_result::NoData;
}

bool CFirmwareLoader::WaitForDevice(CDeviceComms* comms, bool expectLoader)
{
    if (!comms)
        return false;
    IFirmwareWaits& waits = GetFirmwareWaits();
    for (int attempts = WaitAttempts(*comms); attempts > 0; --attempts) {
        waits.ProcessMessages();
        try {
            const std::string text = comms->GetCopyrightText();
            if (!expectLoader || text.find(comms->GetLoaderName()) != std::string::npos)
                return true;
        } catch (const Exception&) {
            // Not back yet: the next attempt asks again.
        }
        waits.Sleep(kWaitMs);
    }
    return false;
}

int CFirmwareLoader::Program(const std::string& fileName, CDeviceComms* comms, bool restartFirst,
                             IProgress* progress, int restartWaitMs)
{
    int result = firmware_result::Refused;
    RegionSet regions;
    CreateRegions(regions.Array(), regions.Count());
    if (regions.Count() < 1)
        return firmware_result::NoRegions;
    // The file is outside input: read and checked whole before the device
    // sees anything.
    const int loaded = LoadFirmwareFile(fileName, regions.Array(), regions.Count());
    if (loaded != firmware_result::Success)
        return loaded;
    // A transport that allows no time to reconnect can never see the device
    // come back in its loader: leave it running.
    if (comms && WaitAttempts(*comms) < 1)
        return firmware_result::NoLoader;
    if (!CheckDevice(comms, result, progress))
        return result;
    if (!CheckFile(comms, fileName, result))
        return result;
    return ProgramSequence(fileName, comms, restartFirst, progress, restartWaitMs, regions.Array(),
                           regions.Count());
}

int CFirmwareLoader::ProgramSequence(const std::string& fileName, CDeviceComms* comms, bool restartFirst,
                                     IProgress* progress, int restartWaitMs, CHEXMemoryRegion** regions, int count)
{
    Update(progress, [&fileName](IProgress& p) {
        p.Reset();
        p.SetTitle("Loading Firmware");
        p.SetOperation("Loading HEX file " + DisplayName(fileName));
        p.BeginStage(5, 1);
    });
    Update(progress, [](IProgress& p) {
        p.StageStep(1);
        p.BeginStage(10, 2);
        p.SetOperation("Setting Stay and resetting device");
    });
    int result = firmware_result::Refused;
    int verified = 0;
    if (restartFirst)
        comms->Restart(restartWaitMs);
    const bool ok = WaitForDevice(comms, true);
    Update(progress, [](IProgress& p) {
        p.SetOperation("Device reset OK");
        p.StageStep(2);
    });
    if (ok) {
        BeforeProgramming(comms);
        const float step = (95.0f - 10.0f) / (3.0f * static_cast<float>(count));
        float pos = 10.0f;
        const auto regionText = [count](int i, const CHEXMemoryRegion& region) {
            return "Region " + std::to_string(i + 1) + " of " + std::to_string(count) + " ("
                + std::to_string(region.GetProgramLength()) + " bytes)";
        };
        const auto nextSection = [&pos, step, progress]() {
            CProgressNestedSection section(static_cast<int>(pos), static_cast<int>(pos + step), progress);
            pos += step;
            return section;
        };
        for (int i = 0; i < count; ++i) {
            CProgressNestedSection section = nextSection();
            const std::string t = regionText(i, *regions[i]);
            Update(progress, [&](IProgress&) {
                section.Reset();
                section.BeginStage(100, 1);
                section.SetOperation("Erasing Code Flash " + t);
            });
            if (regions[i]->HasData() && EraseRegion(*regions[i], comms) <= 0)
                return firmware_result::NotDone;
            Update(progress, [&](IProgress&) {
                section.SetOperation("Code Flash " + t + " erased OK");
                section.Finish();
            });
        }
        for (int i = 0; i < count; ++i) {
            CProgressNestedSection section = nextSection();
            CHEXMemoryRegion& region = *regions[i];
            const std::string t = regionText(i, region);
            Update(progress, [&](IProgress&) {
                section.Reset();
                section.BeginStage(100, static_cast<int>(region.GetProgramLength()));
                section.SetOperation("Programming " + t);
            });
            if (region.HasData()
                && comms->Write(region.GetProgramData(), static_cast<int>(region.GetProgramLength()),
                                kProgramMemoryArea, region.GetFirstAddress(), StageStepCallback,
                                static_cast<IProgress*>(&section))
                       <= 0)
                return firmware_result::NotDone;
            Update(progress, [&](IProgress&) {
                section.SetOperation(t + " Programmed OK");
                section.Finish();
            });
        }
        if (VerifyAfterProgramming(comms)) {
            for (int i = 0; i < count; ++i) {
                CProgressNestedSection section = nextSection();
                CHEXMemoryRegion& region = *regions[i];
                const std::string t = regionText(i, region);
                Update(progress, [&](IProgress&) {
                    section.Reset();
                    section.BeginStage(100, static_cast<int>(region.GetProgramLength()));
                    section.SetOperation("Verifying " + t);
                });
                if (region.HasData())
                    comms->Verify(region.GetProgramData(), static_cast<int>(region.GetProgramLength()),
                                  kProgramMemoryArea, region.GetFirstAddress(), StageStepCallback,
                                  static_cast<IProgress*>(&section));
                Update(progress, [&](IProgress&) {
                    section.SetOperation(t + " Verified OK");
                    section.Finish();
                });
                ++verified;
            }
        } else {
            verified = count;
        }
        Update(progress, [](IProgress& p) {
            p.SetOperation("Clear stay");
            p.BeginStage(100, 2);
        });
        comms->ClearHalt();
        Update(progress, [](IProgress& p) {
            p.SetOperation("Stay cleared OK");
            p.StageStep(1);
            p.SetOperation("Reset device");
        });
        comms->Reset();
        WaitForDevice(comms, false);
    } else {
        result = firmware_result::NoLoader;
    }
    AfterProgramming(comms);
    Update(progress, [](IProgress& p) {
        p.SetOperation("Device reset OK");
        p.StageStep(1);
    });
    if (verified == count)
        result = firmware_result::Success;
    Update(progress, [](IProgress& p) {
        p.Finish();
        p.SetOperation("Done");
    });
    return result;
}
