#pragma once

#include <cstdint>

// What the service's folder operations know of a file, as attribute bits.
namespace qrn {

inline constexpr std::uint32_t FILE_ATTRIBUTE_READONLY = 0x1;      // no write permission for its owner
inline constexpr std::uint32_t FILE_ATTRIBUTE_HIDDEN = 0x2;        // the name begins with a dot
inline constexpr std::uint32_t FILE_ATTRIBUTE_SYSTEM = 0x4;        // a device, pipe or socket
inline constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr std::uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;      // a regular file
inline constexpr std::uint32_t FILE_ATTRIBUTE_TEMPORARY = 0x100;   // never set here
inline constexpr std::uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x400; // a symbolic link, never followed

// Times in nanoseconds since 1 January 1970 (UTC); creation is 0 where the
// file system does not keep it.
struct FileAttributeData {
    std::uint32_t attributes = 0;
    std::int64_t creationTime = 0;
    std::int64_t lastAccessTime = 0;
    std::int64_t lastWriteTime = 0;
    std::uint64_t size = 0;
};

} // namespace qrn
