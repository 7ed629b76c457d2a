/*
 * Answers questions about firmware files by building a fresh loader of the asked kind for each
 * call. No loader is kept between calls, so nothing carries over from one file to the next.
 */
#include "app/shell/firmware_services.h"

#include "firmware/find_version.h"
#include "firmware/gex_firmware_loader.h"
#include "firmware/xqv_firmware_loader.h"
#include "platform/exception.h"

#include <memory>

namespace {

std::unique_ptr<CFirmwareLoader> MakeLoader(FirmwareLoaderKind kind)
{
    switch (kind) {
    case FirmwareLoaderKind::RQV3:
        return std::make_unique<CRQV3FirmwareLoader>();
    case FirmwareLoaderKind::RQV2:
        return std::make_unique<CRQV2FirmwareLoader>();
    case FirmwareLoaderKind::NQV:
        return std::make_unique<CNQVFirmwareLoader>();
    case FirmwareLoaderKind::GEX:
        return std::make_unique<CGEXFirmwareLoader>();
    case FirmwareLoaderKind::ZGEX:
        return std::make_unique<CZGEXFirmwareLoader>();
    }
    // Reached only by a value outside the enumeration, such as a bad cast, or by a new kind that
    // has no case yet.
    throw Exception(QStringLiteral("Unknown firmware loader."));
}

} // namespace

std::string CFirmwareLoaderServices::GetHexFileName(FirmwareLoaderKind kind)
{
    return MakeLoader(kind)->GetHexFileName();
}

bool CFirmwareLoaderServices::FindVersionInFile(FirmwareLoaderKind kind, const std::string& hexFilePath,
                                                std::string& version)
{
    // The temporary loader lives until the whole call has finished, so the reference stays valid
    // throughout.
    return CFindVersion::FindInFile(*MakeLoader(kind), hexFilePath, version);
}

IFirmwareServices& ProgramFirmwareServices()
{
    static CFirmwareLoaderServices loaders;
    return loaders;
}
