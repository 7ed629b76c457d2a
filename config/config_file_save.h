#pragma once

#include "config/config_file_layer.h"

#include <functional>
#include <ostream>
#include <string>

// Writes the whole content of the new file into the stream.
using ConfigContentWriter = std::function<void(std::ostream&)>;
// The name the old file is kept under; "" keeps no copy.
using ConfigBackupNamer = std::function<std::string()>;

// The temporary name a save writes under, beside the file.
std::string ConfigSaveTempName(const std::string& fileName);

// Saves so that the file already there stays whole under its name until the
// new one is complete: the content goes to a temporary file beside it, which
// is synced to disk; then the old file, when there is one and the namer gives
// a name, is moved to that backup; last the new file takes the name and the
// backup is made read-only. Where the old file cannot be moved to the backup
// (another file system) it is copied there; when no backup can be made the new
// file still replaces the old one. Raises EFileCantWrite (file name) when the temporary
// file cannot be created or put in place, EFileWrite ("File write error") when
// a write, the sync or the close fails; the writer's own exceptions pass
// through. No temporary file is left behind. Returns the backup's name, ""
// when none was kept.
std::string SaveConfigFileAtomically(const std::string& fileName, const ConfigContentWriter& writer,
                                     const ConfigBackupNamer& backupName,
                                     CConfigFileLayer& layer = SystemConfigFileLayer());

// The save of the main window: the old file becomes the next numbered backup
// in the save backups folder ("<title> - NNN.<versionedName>"), and that folder
// is then pruned to the newest 100 read-only backups of the traits letter.
std::string SaveConfigFileWithBackup(const std::string& fileName, const std::string& letter,
                                     const std::string& versionedName, const ConfigContentWriter& writer,
                                     CConfigFileLayer& layer = SystemConfigFileLayer());
