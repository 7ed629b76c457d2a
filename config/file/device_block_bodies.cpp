#include "config/file/device_block_bodies.h"

#include "config/document/zero_sensors.h"
#include "config/file/config_block_io.h"
#include "device/device_config.h"
#include "device/device_pointer_archive.h"
#include "device/hardware_types.h"
#include "device/quarn_device.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr std::size_t kUserCalEntryStart = 8;
constexpr std::size_t kUserCalEntrySize = 16;
// Written with 6 significant digits, anything smaller may read back as a
// number below the smallest normal double, which the text reader refuses.
constexpr double kSmallestTextValue = 1e-307;

std::int32_t Int32At(const std::string& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::uint32_t(static_cast<std::uint8_t>(bytes[offset + i])) << (8 * i);
    return static_cast<std::int32_t>(value);
}

} // namespace

std::string WriteZeroSensorBody(const CZeroSensorPersistenceMgr& groups)
{
    std::ostringstream text;
    WriteZeroSensorGroupList(text, groups);
    return text.str();
}

void ReadZeroSensorBody(const std::string& body, CZeroSensorPersistenceMgr& groups)
{
    std::istringstream text(ConfigTextUpToNul(body));
    if (!ReadZeroSensorGroupList(text, groups))
        throw EFileFormat();
}

void ReadUserCalBody(const std::string& body, CZeroSensorPersistenceMgr& groups)
{
    CheckFileFormat(body.size() == static_cast<std::size_t>(kUserCalBodySize));
    // The count field at 0 is not used: all 20 entries are kept.
    std::unique_ptr<CZeroSensorInfoGroup> group = CZeroSensorPersistenceMgr::CreateDefault();
    std::istringstream entries(body.substr(kUserCalEntryStart));
    for (int i = 0; i < kUserCalEntries; ++i) {
        std::int16_t sensorId = 0;
        std::int16_t unused = 0;
        std::int32_t value = 0;
        double realValue = 0;
        ReadStreamShort(entries, sensorId);
        ReadStreamShort(entries, unused);
        ReadStreamInt(entries, value);
        ReadStreamDouble(entries, realValue);
        // The groups are saved again as text, which has no form for these:
        // a value that is no number is refused, one too small for the text
        // to read back is 0.
        CheckFileFormat(std::isfinite(realValue));
        if (std::fabs(realValue) < kSmallestTextValue)
            realValue = 0;
        group->GetInfos().emplace_back(sensorId, static_cast<std::uint32_t>(value), realValue);
    }
    static_assert(kUserCalEntryStart + kUserCalEntries * kUserCalEntrySize == kUserCalBodySize);
    groups.GetGroups().push_back(std::move(group));
}

std::string WriteDeviceTreeBody(IQuarnDevice* root)
{
    std::ostringstream bytes;
    CGexnetArchiveSaver saver(bytes, root);
    saver.Save();
    return bytes.str();
}

void ReadDeviceTreeBody(const std::string& body, CDeviceConfig& document)
{
    std::istringstream bytes(body);
    CGexnetArchiveLoader loader(bytes);
    AssignRootFromFile(document, loader.GetRoot());
}

void AssignRootFromFile(CDeviceConfig& document, IQuarnDevice* root)
{
    IQuarnDevice* own = document.GetRootDevice();
    if (!own || !root)
        return;
    document.AssignRootDevice(root);
    // The document's root keeps its object but takes the file's identity,
    // so the tree saves again as it was read.
    static_cast<qrn::CPersistent<std::string>*>(own)->SetId(
        static_cast<const qrn::CPersistent<std::string>*>(root)->GetId());
}

std::string WriteDisplayModeBody()
{
    return WriteDisplayModeBody(DisplayModuleMode);
}

std::string WriteDisplayModeBody(bool mode)
{
    std::ostringstream bytes;
    WriteStreamInt(bytes, mode ? 1 : 0);
    return bytes.str();
}

void ReadDisplayModeBody(const std::string& body)
{
    if (body.size() >= 4)
        DisplayModuleMode = Int32At(body, 0) != 0;
}
