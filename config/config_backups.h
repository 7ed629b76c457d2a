#pragma once

#include "config/config_file_layer.h"

#include <string>

// Numbered read-only copies of configuration files kept in a backup folder:
// "<folder>/<title> - NNN.<letter><version>".

inline constexpr int kConfigBackupLimit = 100;

// The next free backup name for the source file in the folder, which is
// created when missing: the trimmed title of the source ("No Name" when it
// is empty), " - ", one above the highest three-digit number in use with
// that title, "." and the versioned name ("K17").
std::string BuildConfigBackupName(const std::string& sourceFile, const std::string& folder,
                                  const std::string& versionedName);
// The same in the save backups folder and in the from-device backups folder.
std::string GetConfigSaveBackupName(const std::string& sourceFile, const std::string& versionedName);
std::string GetConfigDeviceBackupName(const std::string& sourceFile, const std::string& versionedName);

// Copies the file to a new read-only file beside the backup name, syncs it,
// gives it the backup name (never replacing anything there) and syncs the
// folder, so that the backup is on the disk, whole, before the file is
// replaced; copies that earlier runs left half-made are removed first. The
// file itself is not touched. Raises what OpenFileForRead
// raises for the file, EFileCantWrite (backup name) when the backup cannot
// be created (its name taken, a link included), EFileWrite (backup name)
// when the copy fails; nothing is left at the backup name then.
void KeepConfigBackup(const std::string& fileName, const std::string& backup,
                      CConfigFileLayer& layer = SystemConfigFileLayer());

// Deletes the oldest read-only files of the folder named "*.<letter>??"
// (ending in two digits; the first in name order among equally old ones)
// until at most limit are left. Writable files are never touched.
void PruneConfigBackups(const std::string& folder, const std::string& letter, int limit,
                        CConfigFileLayer& layer = SystemConfigFileLayer());
void PruneConfigSaveBackups(const std::string& letter);
void PruneConfigDeviceBackups(const std::string& letter);
