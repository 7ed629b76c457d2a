#pragma once

#include "logging/log_file_var.h"
#include "logging/logged_data_format.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IDecodeAhead;
class IProgress;

// One tell-tale record as the configuration gives it.
struct LdTellTale {
    std::string conditions;
    std::int16_t channelId = 0;
    std::int16_t kind = 0;
    std::int16_t value = 0;
};

// Everything the conversion of one log image needs, taken from the image,
// the configuration and the details beforehand.
struct LogConversionInputs {
    std::string imagePath;
    std::string outputPath;
    // Where the file is written until it is whole (CLoggedDataOutput); empty:
    // at the output path itself.
    std::string workPath;
    std::uint32_t what = 0;
    std::uint32_t serial = 0;
    // The identification text with the program's version lines.
    std::string copyright;
    // The configuration image (stamped) and its customisations; null: not included.
    const std::uint8_t* configImage = nullptr;
    std::uint32_t configImageSize = 0;
    std::string customisations;
    std::string comments;
    std::int16_t beaconId = 0;
    // The logging block; a copy is recounted when its counts are out of range.
    std::vector<std::uint8_t> logging;
    std::uint32_t sectorSize = 0;
    std::uint16_t familyConstant = 1000;
    std::uint32_t familyWord8 = 0;
    std::uint32_t recordCount = 0;
    // Where the image's first sector record starts; 0: its records end the file.
    std::uint32_t recordsOffset = 0;
    std::uint32_t normalFrames = 0;
    std::uint32_t fastestFrames = 0;
    const std::uint8_t* engineLogs = nullptr;
    std::array<std::string, 4> engineConditions;
    std::vector<LdTellTale> tellTales;
    // Details records (4,096-byte blocks) or null.
    const std::uint8_t* event = nullptr;
    const std::uint8_t* venue = nullptr;
    const std::uint8_t* vehicle = nullptr;
    // The dictionary's display fields of a channel.
    std::function<LdChannelUnits(std::int16_t)> units;
    std::string tempFolder;
    bool quiet = false;
    // Local date and time texts of the conversion.
    std::string date;
    std::string time;
    // The channels decoded ahead, straight into the work file, for a file of
    // these inputs; null: decoded here from the image.
    IDecodeAhead* ahead = nullptr;
};

// What the inputs make of the file before its channel data: the logging
// block (recounted when its counts are out of range) and the sections'
// positions, which fits says stay within what the file can hold.
struct LdFilePlan {
    std::vector<std::uint8_t> logging;
    bool recounted = false;
    bool fits = false;
    std::int16_t normalCount = 0;
    std::int16_t fastestCount = 0;
    std::uint64_t configLength = 0;
    LdLayoutInputs layoutInputs;
    LdLayout layout;
};
LdFilePlan PlanLoggedDataFile(const LogConversionInputs& inputs);
// Both fit and put every section in the same place.
bool SamePlan(const LdFilePlan& a, const LdFilePlan& b);

// The channels of a plan, each at its place in out, where their samples go
// straight when they fit. The plan and out outlive them.
struct LdChannels {
    LdChannels(const LogConversionInputs& inputs, const LdFilePlan& plan, CSafeFileHandle& out);
    std::unique_ptr<CLogVarMemory> memory;
    std::vector<std::unique_ptr<CLogFileVar>> owned;
    std::vector<ILogFileVar*> normal;
    std::vector<ILogFileVar*> fastest;
    // Where the last channel's samples end.
    std::uint32_t end = 0;
};

// The text and caption of the warning about a logging block whose counts
// are out of range.
inline constexpr const char* kInvalidLoggingText =
    "The logging parameters retrieved from the device are invalid.\nAn attempt will be made to recover from this "
    "error, however your\ndata integrity may be compromised.";
inline constexpr const char* kInvalidLoggingCaption = "Logging Retrieve";

// A warning of the conversion: shown, or in quiet mode collected with the
// unattended unload's messages.
void ShowLoggingWarning(const QString& text, const QString& caption, bool quiet);

// Writes the logged-data file: every section at its precomputed position,
// checked after it is written; the normal header last. False when the
// output cannot be created (nothing written). Failures raise file exceptions.
bool WriteLoggedDataFile(const LogConversionInputs& inputs, IProgress* progress);

// A path cut to about width characters for a progress text: "..." and its
// end, without a leading delimiter.
std::string ShortenPathText(const std::string& text, int width);

std::array<std::uint8_t, ld_format::kTellTaleRecordBytes> BuildTellTaleRecord(std::uint32_t next,
                                                                              const LdTellTale& tellTale,
                                                                              const LdChannelUnits& units);
