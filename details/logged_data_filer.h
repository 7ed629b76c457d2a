#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class FileHold;
class PositionedFile;

// Where retrieved logged data is stored, and the parts of the stored files
// that come from the event details. The details records are their 4,096-byte
// data blocks (event, venue, vehicle); a null block is an absent record.

namespace LoggedDataFiler {
// The path the next log image is to take ("logimage.%03d" in the logging
// images folder, one above the highest number there); deletes the oldest
// numbered images first until fewer than ten remain, leaving alone those
// that a copy of the program holds.
std::string GetNextImageFileName();
// The same, and makes the image: a new file of the user's alone, held by
// the hold until the caller is done with it, so no copy deletes it
// meanwhile. It is made under a name that says it is not whole
// ("logimage.%03d-partial"), which counts in the numbering and the ten kept
// as the ordinary names do. The path, or "" when no image can be made (the
// hold tells why).
std::string CreateNextImageFile(FileHold& hold);
// Whether the path names an image that was never written whole: cut short,
// or still being written.
bool IsIncompleteImageName(const std::string& path);
// Gives an image that was written whole its ordinary name, never over a
// file of that name. The name it has now, or "" with the system's error
// code.
std::string CompleteImageFile(const std::string& path, int& error);
// Makes sure the folder exists and makes it the logged-data folder; a folder
// that cannot be made is reported and the stored folder kept.
void CreateLogFilePath(const std::string& folder);
} // namespace LoggedDataFiler

// A new logged-data file's path: date-serial and a two-digit sequence, ".ld";
// an empty folder means the logged-data folder.
std::string MakeLoggedDataFileName(std::int32_t serialNumber, const std::string& folder);
// The name a logged-data file of part of the data is kept under:
// "<name>-partial.ld" for "<name>.ld".
std::string PartialLoggedDataFileName(const std::string& path);
// Today's local date as "yyyymmdd".
std::string DateStampText();

// Warns about each drive of the logged-data and logging images folders that
// is short of space; only warns.
void CheckLowDiskSpace();
void CheckDriveFreeSpace(const std::string& drive, std::int32_t minimumBytes);

inline constexpr std::int32_t kEventBlockBytes = 3156;
inline constexpr std::int32_t kVenueBlockBytes = 3102;
inline constexpr std::int32_t kVehicleBlockBytes = 3316;
inline constexpr std::int32_t kLogDetailsBytes = kEventBlockBytes + kVenueBlockBytes + kVehicleBlockBytes;
// Characters of the event's long comment the event block keeps.
inline constexpr std::size_t kLoggedLongCommentChars = 1023;

// The event, venue and vehicle blocks as a logged-data file holds them at
// the start offset.
std::vector<std::uint8_t> BuildLogDetailsBlocks(std::uint32_t start, const std::uint8_t* event,
                                                const std::uint8_t* venue, const std::uint8_t* vehicle);
// Writes the three blocks at the offset; EFileWrite "File write error" at
// the first short write, the later blocks unwritten.
void WriteLogDetailsBlock(PositionedFile& file, std::int64_t offset, const std::uint8_t* event,
                          const std::uint8_t* venue, const std::uint8_t* vehicle);
// The same at the stream's current position.
void WriteLogDetailsBlock(std::ostream& out, const std::uint8_t* event, const std::uint8_t* venue,
                          const std::uint8_t* vehicle);

// Rewrites "lastlog.tmp" in the logged-data folder: the result code, the
// logged-data file and the message, for other programs to read. Fails silently.
void WriteLastLogFile(std::int32_t resultCode, const std::string& dataFileName, const std::string& message);
