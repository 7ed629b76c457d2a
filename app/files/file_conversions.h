#pragma once

#include <string>

// The conversions of older or compatible file formats that the file manager
// offers when a file is brought into a personal folder. Configurations are
// converted by the program's own; the comms setup code, which comes after
// this library, installs the conversions of comms setup files at start-up, and
// without it converting one raises EMissingWiring.
class IFileConversions {
public:
    virtual ~IFileConversions() = default;
    // Loads a configuration file of any supported version into a new, empty
    // configuration of the KVR logger kind and saves it under the destination
    // name. True when the destination was written.
    virtual bool ConvertConfiguration(const std::string& source, const std::string& destination) = 0;
    // Reads a comms setup of any supported version, CAN when the destination
    // name has a CAN comms setup extension, else serial when it has a serial
    // one, and writes it as the current version. True when written.
    virtual bool ConvertCommsSetup(const std::string& source, const std::string& destination) = 0;
};

// The conversions in use: the installed ones, else the program's own.
IFileConversions& GetFileConversions();
// Installs conversions (not owned; null brings back the program's own) and
// returns those replaced.
IFileConversions* SetFileConversions(IFileConversions* conversions);
