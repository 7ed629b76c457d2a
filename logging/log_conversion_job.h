#pragma once

#include "logging/log_conversion.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CDeviceConfig;
class CLogDecodeAhead;

// What a retrieval or an image read hands to the conversion besides the
// configuration document.
struct LogConversionSource {
    std::string imagePath;
    std::string outputPath;
    std::uint32_t what = 0;
    std::uint32_t serial = 0;
    std::string identification;
    bool includeConfig = true;
    std::uint32_t recordCount = 0;
    // Where the image's first sector record starts; 0: its records end the file.
    std::uint32_t recordsOffset = 0;
    std::uint32_t normalFrames = 0;
    std::uint32_t fastestFrames = 0;
    // 4 x 816 bytes, and 40 16-bit values; empty: none read.
    std::vector<std::uint8_t> engineLogs;
    std::vector<std::uint8_t> tellTales;
    std::optional<std::vector<std::uint8_t>> venue;
    bool quiet = false;
    // The read-out stopped before the end: the file holds part of the data.
    bool partial = false;
    // The channels decoded ahead while the image was written; taken when
    // they fit the file, else stopped. Null: none.
    CLogDecodeAhead* ahead = nullptr;
};

// The inputs of one conversion built from a configuration document (its image
// is the one the log was recorded with) and the details, with the storage the
// inputs point into. Not copyable: the inputs point into it.
class CLogConversionJob {
public:
    CLogConversionJob(CDeviceConfig& config, const LogConversionSource& source);
    CLogConversionJob(const CLogConversionJob&) = delete;
    CLogConversionJob& operator=(const CLogConversionJob&) = delete;

    LogConversionInputs& Inputs() { return m_inputs; }
    // The details records for the file; the details window may replace them.
    void SetDetails(std::optional<std::vector<std::uint8_t>> event, std::optional<std::vector<std::uint8_t>> venue,
                    std::optional<std::vector<std::uint8_t>> vehicle);
    const std::optional<std::vector<std::uint8_t>>& Event() const { return m_event; }
    const std::optional<std::vector<std::uint8_t>>& Venue() const { return m_venue; }
    const std::optional<std::vector<std::uint8_t>>& Vehicle() const { return m_vehicle; }

private:
    void PointAtDetails();

    LogConversionInputs m_inputs;
    std::vector<std::uint8_t> m_image;
    std::vector<std::uint8_t> m_engineLogs;
    std::optional<std::vector<std::uint8_t>> m_event;
    std::optional<std::vector<std::uint8_t>> m_venue;
    std::optional<std::vector<std::uint8_t>> m_vehicle;
};

// The identification text followed by the program's version lines.
std::string BuildLogCopyrightText(const std::string& identification);
// The vehicle whose data block names the logger's serial number, or none;
// serial 0 gives none.
std::optional<std::vector<std::uint8_t>> FindVehicleByDashSerial(std::int32_t serial);
// Where the logged-data file goes for a venue: its logging folder, "" without one.
std::string VenueLoggingFolder(const std::optional<std::vector<std::uint8_t>>& venue);
