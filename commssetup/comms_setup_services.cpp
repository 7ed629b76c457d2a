#include "commssetup/comms_setup_services.h"

#include "commssetup/device_comms_filer.h"
#include "config/document/comms_filer_factory.h"
#include "foundation/file_exceptions.h"
#include "platform/paths.h"

#include <fstream>
#include <sstream>

namespace {

std::ifstream OpenToRead(const std::string& path)
{
    std::ifstream in(NativePath(path).constData(), std::ios::in | std::ios::binary);
    if (!in)
        throw EFileNotFound(path);
    return in;
}

template <class Record, class Read, class Write>
bool Convert(const std::string& source, const std::string& destination, Read read, Write write)
{
    CDeviceCommsFiler filer(nullptr);
    Record record;
    std::ifstream in = OpenToRead(source);
    (filer.*read)(record, in);
    std::ostringstream bytes(std::ios::out | std::ios::binary);
    (filer.*write)(record, bytes);
    std::ofstream out(NativePath(destination).constData(), std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out)
        throw EFileCantWrite(destination);
    const std::string file = bytes.str();
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    if (!out.flush())
        throw EFileWrite(destination);
    return true;
}

} // namespace

bool ConvertCommsSetupFile(const std::string& source, const std::string& destination)
{
    if (CDeviceCommsFiler::IsCanFileName(destination))
        return Convert<CAN_COMMS_SETUP>(source, destination, &CDeviceCommsFiler::ReadCanFile,
                                        &CDeviceCommsFiler::WriteCanFile);
    if (CDeviceCommsFiler::IsRs232FileName(destination))
        return Convert<RS232_COMMS_SETUP>(source, destination, &CDeviceCommsFiler::ReadRs232File,
                                          &CDeviceCommsFiler::WriteRs232File);
    return false;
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
