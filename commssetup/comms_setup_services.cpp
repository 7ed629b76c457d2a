/*
 * Turns comms setup files of older versions into current ones and hooks this, with the comms
 * filer, into the program. The destination's extension picks CAN or serial; the source is read
 * into memory, passed through a CDeviceCommsFiler and only then written out. Configuration files
 * go on to the conversions found at install time, so those must be in place first.
 */
#include "commssetup/comms_setup_services.h"

#include "commssetup/device_comms_filer.h"
#include "config/document/comms_filer_factory.h"
#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/file_open.h"
#include "platform/paths.h"

#include <fstream>
#include <sstream>

namespace {

// More than a file of any version holds: the reader takes what it needs.
constexpr std::size_t kMostFileBytes = 64 * 1024;

// The read runs even for a file that is then kept, since it raises on a malformed one. Bytes after
// the record are dropped.
template <class Record, class Read, class Write>
std::string Convert(const std::string& bytes, std::size_t recordBytes, Read read, Write write)
{
    CDeviceCommsFiler filer(nullptr);
    Record record;
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    (filer.*read)(record, in);
    // A file of the current version is kept as it is, every byte of its
    // description block included; only older ones are written anew.
    const std::size_t whole = 256 + TFileChunkHeader::kSize + recordBytes;
    // The record chunk starts at byte 256 and its version, 9 here, lies 8 bytes in, low byte
    // first. The size is tested first because compare throws when its start is past the end.
    if (bytes.size() >= whole && bytes.compare(256 + 8, 4, std::string("\x09\0\0\0", 4)) == 0)
        return bytes.substr(0, whole);
    std::ostringstream out(std::ios::out | std::ios::binary);
    (filer.*write)(record, out);
    return out.str();
}

} // namespace

std::string ConvertCommsSetupBytes(const std::string& bytes, bool can)
{
    if (can)
        return Convert<CAN_COMMS_SETUP>(bytes, CAN_COMMS_SETUP::kBytes, &CDeviceCommsFiler::ReadCanFile,
                                        &CDeviceCommsFiler::WriteCanFile);
    return Convert<RS232_COMMS_SETUP>(bytes, RS232_COMMS_SETUP::kBytes, &CDeviceCommsFiler::ReadRs232File,
                                      &CDeviceCommsFiler::WriteRs232File);
}

bool ConvertCommsSetupFile(const std::string& source, const std::string& destination)
{
    const bool can = CDeviceCommsFiler::IsCanFileName(destination);
    if (!can && !CDeviceCommsFiler::IsRs232FileName(destination))
        return false;
    std::string bytes(kMostFileBytes, '\0');
    {
        // The inner block closes the source before the destination is opened, so both may name the
        // same file.
        const std::unique_ptr<std::istream> in = OpenFileForRead(source);
        in->read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<std::size_t>(in->gcount()));
    }
    const std::string file = ConvertCommsSetupBytes(bytes, can);
    // Opening truncates, so it waits for the conversion: a source that fails to convert leaves the
    // destination as it was.
    std::ofstream out(NativePath(destination).constData(), std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out)
        throw EFileCantWrite(destination);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    // Flushed here because the stream's destructor would hide a failed write.
    if (!out.flush())
        throw EFileWrite(destination);
    return true;
}

bool CCommsSetupFileConversions::ConvertConfiguration(const std::string& source, const std::string& destination)
{
    return m_configurations.ConvertConfiguration(source, destination);
}

void InstallCommsSetupServices()
{
    SetCommsFilerMaker([](CDeviceConfig& document) { return new CDeviceCommsFiler(&document); });
    // The conversions in use until now keep the configuration files.
    static CCommsSetupFileConversions conversions(GetFileConversions());
    SetFileConversions(&conversions);
}
