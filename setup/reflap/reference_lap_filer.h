#pragma once

#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "setup/reflap/reference_lap_records.h"

#include <QString>

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ERefChannelNotFound : public Exception {
public:
    ERefChannelNotFound();
};

// How a filer opens its file for reading and writing; null when it cannot.
// Tests give their own to see a refused open (they run as root, who opens any file).
using ReferenceLapOpener = std::unique_ptr<std::iostream> (*)(const std::string& fileName);
// The ordinary opener: a regular file only, as a pipe of the name would hold
// the first read.
std::unique_ptr<std::iostream> OpenReferenceLapFile(const std::string& fileName);

// One reference lap file, kept open for update for the filer's whole life:
// channel samples are read when first asked for and the header is written
// back in place.
class ReferenceLapFiler {
public:
    explicit ReferenceLapFiler(ReferenceLapOpener open = &OpenReferenceLapFile);
    ~ReferenceLapFiler();
    ReferenceLapFiler(const ReferenceLapFiler&) = delete;
    ReferenceLapFiler& operator=(const ReferenceLapFiler&) = delete;

    // EFileNotFound, EFileVersion or EFileFormat; the filer stays not valid then.
    void Read(const std::string& fileName);
    bool IsValid() const { return m_valid; }
    const std::string& GetFileName() const { return m_fileName; }
    REFLAP_HEADER& GetLapInfo() { return m_header; }
    const std::vector<std::uint32_t>& GetDistances() const { return m_distances; }

    void SetCorrection(std::int16_t correction) { m_header.correction = correction; }
    void SetBeaconOffset(std::int16_t offset) { m_header.beacon_offset = offset; }
    // EFileWrite on a short write.
    void WriteLapInfo();

    // Loaded on the first request; ERefChannelNotFound, EFileFormat.
    const std::vector<std::int16_t>& FindChannel(std::int16_t channelId);

    // Time in 0.01 s at a distance in 0.1 m, and the other way round.
    std::uint32_t TimeAtDistance(std::uint32_t distance) const;
    std::uint32_t ValueAt(std::uint32_t time) const;
    std::int32_t ApplyCorrection(std::int32_t value) const;
    // The logger's table, plain little-endian.
    void BuildDeviceTable(DISTANCE_TIME_DATA& table) const;

    static const char* GetDefaultExtension() { return "td1"; }
    static const char* GetFileFilter() { return "Reference Lap Files|*.td1"; }

private:
    void ReadDescriptors();
    void ReadArray(std::int32_t offset, std::vector<std::uint32_t>& values);
    std::int64_t Corrected(std::int64_t value) const;

    ReferenceLapOpener m_open;
    std::string m_fileName;
    std::unique_ptr<std::iostream> m_file;
    bool m_valid = false;
    REFLAP_HEADER m_header {};
    std::map<std::int16_t, REFLAP_CHANDESC> m_descriptors;
    std::vector<std::uint32_t> m_times;
    std::vector<std::uint32_t> m_distances;
    std::map<std::int16_t, std::vector<std::int16_t>> m_samples;
};

// A text field of the header, read only up to its NUL or the end of its span.
template <std::size_t N>
QString LapInfoText(const char (&field)[N])
{
    std::size_t length = 0;
    while (length < N && field[length] != '\0')
        ++length;
    return AnsiToUnicode(std::string(field, length));
}
