#pragma once

#include <string>

// The system's well-known folders, as 8-bit path texts (platform/paths.h).
// The program is installed as <prefix>/bin/kvrmanager with its shared,
// read-only files under <prefix>/share; each user's files follow the XDG
// base and user directories.

// <prefix>/share: the folder of installed shared files; no trailing delimiter.
std::string ProgramFilesFolder();
// The folder of the program's own read-only files (master channel list, help,
// release notes, templates), with a trailing delimiter: <prefix>/share/kvrmanager
// when it exists beside the program's folder, else the program's own folder,
// where the build tree keeps them.
std::string ProgramDataFolder();
// The same for a program in the given folder.
std::string ProgramDataFolderOf(const std::string& programFolder);
// The user's documents folder (XDG_DOCUMENTS_DIR, else ~/Documents); no trailing delimiter.
std::string DocumentsFolder();
// The temporary folder (TMPDIR, else /tmp) with a trailing delimiter.
std::string TempFolder();
// The user's own cache folder ($XDG_CACHE_HOME, else ~/.cache), for files
// that other users must not reach; no trailing delimiter.
std::string UserCacheFolder();
// Application data shared by the user's programs ($XDG_DATA_HOME, else
// ~/.local/share); no trailing delimiter. There is no folder that every user
// may write, so the user's own data folder takes its place.
std::string CommonAppDataFolder();
