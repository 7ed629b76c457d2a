#pragma once

#include "foundation/file_chunk.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

// Reading and writing the bodies of configuration file blocks.

// Header and description block in front of every body.
inline constexpr std::int32_t kConfigBlockHeadSize =
    static_cast<std::int32_t>(TFileChunkHeader::kSize + TFileDescriptionBlock::kSize);

// The description block of a device block: the text, int32 1 at 64, the
// end marker at 70.
TFileDescriptionBlock MakeConfigBlockDescription(const std::string& text);

// Writes a block of description and body; its header length is
// 256 + the body's size.
void WriteConfigBlock(std::ostream& stream, const std::string& tag, std::int32_t version,
                      const std::string& description, const std::string& body);

// Reads a body of size bytes. The bytes are taken in pieces as they arrive,
// so a size larger than the rest of the stream costs no more memory than
// the stream holds; nothing when fewer than size bytes arrive (the stream is
// then at its end).
std::optional<std::string> ReadConfigBlockBody(std::istream& stream, std::int64_t size);

// The text up to the first NUL byte.
std::string ConfigTextUpToNul(const std::string& body);
