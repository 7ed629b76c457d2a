#pragma once

#include "foundation/file_chunk.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

// The file-level reading of a configuration file: the binary image at its
// start, then blocks of a TFileChunkHeader, a TFileDescriptionBlock and a
// body of length - 256 bytes.

// The first six bytes of the image.
struct ConfigImageStart {
    std::uint32_t StoredCrc = 0;
    std::int16_t VersionWord = 0; // configuration version x 10
};

// Opens the file for binary reading, as OpenFileForRead does: EFileNotFound
// ("File not found - " name) when there is none, EFileCantRead when it is
// not a regular file or cannot be read.
std::unique_ptr<std::istream> OpenConfigFileForRead(const std::string& fileName);
// EFileFormat ("File format not valid - " name) on a short read.
ConfigImageStart ReadConfigImageStart(std::istream& stream, const std::string& fileName);
// For a version word no reader knows: EFileVersion ("File version
// incompatible - " name) when the word is a configuration version's or the
// file carries the CRC-32 of an image (read on from the stream's place after
// the start); else the file is of another kind and EFileFormat says that it
// is not a KVR configuration file.
[[noreturn]] void ThrowUnknownConfigVersion(std::istream& stream, const ConfigImageStart& start,
                                            const std::string& fileName);
// The image of imageSize bytes whose first six bytes are the given start
// and the rest read from the stream. A size of 0 (a version no reader
// knows) raises EFileVersion ("File version incompatible - " name), a size
// below 6 or a short read EFileFormat ("File format not valid - " name).
std::vector<std::uint8_t> ReadConfigImageRest(std::istream& stream, const ConfigImageStart& start,
                                              std::int32_t imageSize, const std::string& fileName);
// The same into the caller's buffer of imageSize bytes, which a failed read
// leaves partly written.
void ReadConfigImageRest(std::istream& stream, const ConfigImageStart& start, std::uint8_t* image,
                         std::int32_t imageSize, const std::string& fileName);

// Handles one block; the stream stands after its description block. True
// when it consumed the body, false to have the body skipped.
using ConfigBlockReader = std::function<bool(std::istream& stream, const TFileChunkHeader& header,
                                             const TFileDescriptionBlock& description)>;

// Reads blocks until the stream ends; a trailing fragment shorter than a
// header and description ends the reading. A block of length 1 to 255,
// shorter than its own header, raises EFileFormat ("File format not valid");
// lengths of 0 or below and 256 skip nothing.
void ReadConfigBlocks(std::istream& stream, const ConfigBlockReader& reader);

// The name an upgraded file is offered to be saved under: the file's name
// with the extension "." + versionedName ("K17"); "" when a file of that
// name already exists.
std::string ConvertedConfigFileName(const std::string& fileName, const std::string& versionedName);
