#pragma once

#include "service/files/file_attributes.h"

#include <string>
#include <sys/stat.h>

// Between the service's wide path texts and the system's UTF-8 file names.
namespace qrn::files {

std::string Native(const std::wstring& path);
std::wstring FromNative(const std::string& path);

// The attribute bits of an entry as lstat saw it.
std::uint32_t AttributesOf(const struct stat& status, const std::string& name);

bool IsDotOrDotDot(const std::string& name);

// Moves an entry into the user's trash. The trash lives in the user's data
// folder, which is made first when it does not exist yet.
bool MoveToTrash(const std::wstring& path);

// "*" and "?" without regard to ASCII letter case; "*.*" matches every name.
bool MatchesWildcard(const std::wstring& pattern, const std::wstring& name);

} // namespace qrn::files
