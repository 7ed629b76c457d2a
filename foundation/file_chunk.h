#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

// The 16-byte header that opens every chunk of the program's own files:
// tag of up to 7 characters and a NUL, int32 version, int32 length of the
// whole chunk including these 16 bytes. Stored little-endian, field by field.
struct TFileChunkHeader {
    static constexpr std::size_t kSize = 16;
    static constexpr std::size_t kTagChars = 7;

    char Tag[8] = {};
    std::int32_t Version = 0;
    std::int32_t Length = 0;

    // The tag's characters up to the first NUL, at most 7, whatever byte 7 holds.
    std::string TagText() const;
};

// The 240-byte block that says in words what a file (or section) is and how
// many chunks make it up.
struct TFileDescriptionBlock {
    static constexpr std::size_t kSize = 240;
    static constexpr std::size_t kDescriptionSize = 64;
    static constexpr std::uint8_t kEndMarker = 0x1A;

    char Description[kDescriptionSize] = {};
    std::int32_t ChunkCount = 0;
    std::int16_t FileKind = 0;
    std::uint8_t EndMarker = 0;
    std::uint8_t Reserved[169] = {};

    // Copies at most 63 characters, NUL-padded.
    void SetDescription(const std::string& text);
    // The text up to the first NUL, at most 64 characters.
    std::string DescriptionText() const;
};

// Lengths are body lengths in bytes; the header's length is body + 16.
void WriteChunkHeader(std::int32_t bodyLength, std::int32_t version, const std::string& tag, std::ostream& stream);
void WriteChunk(const void* body, std::int32_t bodyLength, std::int32_t version, const std::string& tag,
                std::ostream& stream);
void StreamWriteChunkHeader(const TFileChunkHeader& header, std::ostream& stream);
void ReadChunkHeader(TFileChunkHeader& header, std::istream& stream);
void StreamWriteDescriptionBlock(const TFileDescriptionBlock& block, std::ostream& stream);
void StreamReadDescriptionBlock(TFileDescriptionBlock& block, std::istream& stream);

// EFileFormat / EFileVersion with their plain messages when the condition fails.
void CheckFileFormat(bool condition);
void CheckFileVersion(bool condition);

constexpr int kMaxCountedTextLength = 1025;

// Reads count bytes (0 to kMaxCountedTextLength, else EFileFormat) and
// returns them up to the first NUL.
std::string ReadCountedText(int count, std::istream& stream);
// The same, into text.
void ReadCountedText(std::string& text, int count, std::istream& stream);
