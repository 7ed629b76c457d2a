#pragma once

#include <memory>
#include <string>

class CDeviceConfig;

// A dash logger's configuration file, chosen by the third character from
// the end of its name (r or 0: RQV3, n: NQV3, u: HQV3), opened as a document
// of its own kind, so upgraded through its family's chain, and its image
// copied into a new KVR configuration. False, leaving document alone, for a
// name of fewer than five characters, a character no reader takes, or a file
// that does not load; the file reader's exceptions pass through.
bool ImportConfigFileByExtension(const std::string& fileName, std::unique_ptr<CDeviceConfig>& document);

// Loads the file as a configuration of Dev and gives its image to target as
// the KVR version 17.
template <class Dev>
bool ImportFromConfigFile(const std::string& fileName, CDeviceConfig& target);

// Makes ImportConfigFileByExtension the workflow's import of dash
// configurations.
void InstallConfigImport();
