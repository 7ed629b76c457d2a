#pragma once

#include <cstdint>
#include <string>

// Names of configuration files: the extension is "." + the traits letter
// ("K" for the KVR logger) + the configuration version, e.g. ".K17".
// Extensions are compared in upper case.

// letter + the version in decimal: "K17".
std::string ConfigVersionedName(const std::string& letter, std::int32_t version);
// letter + "??": the search pattern of every version's extension.
std::string ConfigVersionPattern(const std::string& letter);
// The configuration title of every traits type.
std::string ConfigFileTitle();
// True for "." + letter + two decimal digits (any case); version (when given)
// becomes the two-digit number x 10, the form images carry. Nothing else is
// accepted and version is then left alone.
bool ParseConfigVersionFromExtension(const std::string& letter, const std::string& extension,
                                     std::int32_t* version);
// The name with its extension (from the last "." of its last name) replaced
// by newExtension, which includes its ".".
std::string ChangeConfigFileExtension(const std::string& fileName, const std::string& newExtension);
