#pragma once

#include <string>

// The firmware loaders of the logger's peripherals, as the about box lists
// them; a test of the box gives fakes.

enum class FirmwareLoaderKind { RQV3, RQV2, NQV, GEX, ZGEX };

class IFirmwareServices {
public:
    virtual ~IFirmwareServices() = default;
    // CFirmwareLoader::GetHexFileName of a new loader of that kind: the HEX
    // file it reads from the program's folder.
    virtual std::string GetHexFileName(FirmwareLoaderKind kind) = 0;
    // CFindVersion::FindInFile with a loader of that kind: the version text of
    // the HEX file; false when the file cannot be read or holds none.
    virtual bool FindVersionInFile(FirmwareLoaderKind kind, const std::string& hexFilePath,
                                   std::string& version) = 0;
};

// The services over the firmware subsystem's loaders.
class CFirmwareLoaderServices : public IFirmwareServices {
public:
    std::string GetHexFileName(FirmwareLoaderKind kind) override;
    bool FindVersionInFile(FirmwareLoaderKind kind, const std::string& hexFilePath, std::string& version) override;
};

// The program's loaders.
IFirmwareServices& ProgramFirmwareServices();
