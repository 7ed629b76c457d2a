#pragma once

#include <cstdint>
#include <string>

class CDeviceConfig;
class CZeroSensorPersistenceMgr;
class IQuarnDevice;

// The bodies of the device blocks of a configuration file that do not
// depend on the device kind.

// "USERCAL": count, a word not read, 20 entries of 16 bytes.
inline constexpr std::int32_t kUserCalBodySize = 328;
inline constexpr int kUserCalEntries = 20;

// "CZS": the zero-sensor groups as text, without a terminating NUL.
std::string WriteZeroSensorBody(const CZeroSensorPersistenceMgr& groups);
// Reads the text up to its first NUL; the groups read replace those held.
// EFileFormat, with the groups as they were, for a text that does not read.
void ReadZeroSensorBody(const std::string& body, CZeroSensorPersistenceMgr& groups);
// Appends a "Default" group of all 20 entries of a "USERCAL" body of
// kUserCalBodySize bytes.
void ReadUserCalBody(const std::string& body, CZeroSensorPersistenceMgr& groups);

// "GEXNET": the device-tree archive of the root.
std::string WriteDeviceTreeBody(IQuarnDevice* root);
// Loads the whole tree from the body first and only then assigns it to the
// document's root, so a body that fails to load changes nothing.
void ReadDeviceTreeBody(const std::string& body, CDeviceConfig& document);
// Assigns the tree to the document's root, which takes the root's id too.
void AssignRootFromFile(CDeviceConfig& document, IQuarnDevice* root);

// "COLMODE": the int32 of the process-wide display-module mode, or of the
// mode given.
std::string WriteDisplayModeBody();
std::string WriteDisplayModeBody(bool mode);
// Sets the mode from the first 4 bytes; a shorter body changes nothing.
void ReadDisplayModeBody(const std::string& body);
