#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The folder the KVR logger writes to a removable drive: "kvr" with the
// configuration parts in "config", the sector files in "log" and "syslog".
// Everything read here comes from outside: every length is checked before
// it is used, and failures are false, never exceptions.
namespace FileSystemLog {

inline constexpr std::uint32_t kSectorHeaderBytes = 256;
inline constexpr std::uint32_t kEncryptedHeadBytes = 48;
inline constexpr std::uint32_t kPlainHeadBytes = 288;
// Offsets in the configuration image of the logging block's normal words per
// frame (int32) and frames per sector (uint16).
inline constexpr std::uint32_t kFrameWordsOffset = 625364;
inline constexpr std::uint32_t kFramesPerSectorOffset = 625368;
// No part or sector file of a drive comes near this; larger ones are refused
// rather than loaded.
inline constexpr std::uint64_t kMaxFileBytes = 64u * 1024u * 1024u;

// The firmware's constants of the drive files, kept as settings of the
// program (values "UsbLogKeyMaterial", 12 bytes, "UsbLogCheck", 16 bytes, and
// "UsbLogSerialOffset" under the application key).
struct UsbLogKeys {
    std::array<std::uint8_t, 12> fixedMaterial {};
    std::array<std::uint8_t, 16> check {};
    std::uint32_t serialOffset = 0;
};

// The stored keys, or none with the name of the first missing or malformed
// value in missing.
std::optional<UsbLogKeys> LoadUsbLogKeys(std::string* missing);

// drive + "/kvr/".
std::filesystem::path FamilyFolder(const std::string& drive);

// The family folder holds "config", "log" and "syslog".
bool IsLogDrive(const std::string& drive);

// Byte order of the logger: most significant byte first. Offset and length
// of the range to put in PC order; a length of -1 runs to the end, and a
// remainder shorter than a word is left alone.
void Swap32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int64_t length);
void Swap16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int64_t length);
// The same on the count bytes at bytes.
void Swap32(std::uint8_t* bytes, std::size_t count);
void Swap16(std::uint8_t* bytes, std::size_t count);

// Reads at most limit bytes of a regular file that is not a link into the
// memory at into; *length is how many, *whole whether that was all of it.
bool ReadFileUpTo(const std::filesystem::path& path, std::uint32_t limit, std::uint8_t* into, std::uint32_t* length,
                  bool* whole);

// One file of the drive in memory, decrypted when asked.
class CFileBuffer {
public:
    // Loads the whole file; expected 0 takes any payload length.
    bool Load(const std::filesystem::path& path, bool decrypt, std::uint32_t expected);
    // The first n bytes only.
    bool LoadHead(const std::filesystem::path& path, std::uint32_t n);
    // The 12 fixed bytes and the 4 bytes of c3 as stored.
    bool SetKey(const std::array<std::uint8_t, 16>& keyMaterial, const std::array<std::uint8_t, 16>& check);
    // Decrypts the loaded bytes in place: afterwards they are the payload.
    bool Decrypt();
    void Swap32(std::size_t offset, std::int64_t length) { FileSystemLog::Swap32(data, offset, length); }
    void Swap16(std::size_t offset, std::int64_t length) { FileSystemLog::Swap16(data, offset, length); }
    std::int32_t Size() const { return static_cast<std::int32_t>(data.size()); }
    void Clear() { data.clear(); }

    std::vector<std::uint8_t> data;

private:
    int m_cipher = -1;
    std::array<std::uint8_t, 16> m_keyMaterial {};
    std::array<std::uint8_t, 16> m_check {};
};

struct CSector {
    std::string name;
    std::int32_t size = 0;
    std::filesystem::path path;
    // Whole frames of the file; unsigned, as a full sector is compared.
    std::uint16_t frames = 0;
    std::int32_t sequence = 0;
};

// The sector files of the log folder, newest first, and the logging status
// that describes them.
class CLog {
public:
    explicit CLog(const std::filesystem::path& familyFolder) : root(familyFolder / "log") {}
    // False when the image gives a frame size of 0 or no sector was found.
    bool Build(const std::uint8_t* configImage);
    void Scan(const std::filesystem::path& folder, std::uint32_t frameBytes, bool& corruptFlag, int depth = 0);
    bool ReadSectorHeader(const std::filesystem::path& path, std::array<std::uint8_t, kSectorHeaderBytes>& header);

    std::filesystem::path root;
    std::array<std::uint8_t, 180> status {};
    std::vector<CSector> sectors;
    std::int32_t oldest = 0;
    std::int64_t totalBytes = 0;
    bool corrupt = false;

private:
    CFileBuffer m_buffer;
};

// Removes the folder and everything in it without following links; a link
// is left where it is and makes the result false. The deletion goes on past
// a failure.
bool DeleteFolderTree(const std::filesystem::path& folder);

} // namespace FileSystemLog
