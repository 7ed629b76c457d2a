/*
 * Loads a reference lap file, answers questions of time and distance along the lap, and builds the
 * lap table for the device. Read has to succeed first: it opens the file, checks the header,
 * follows the chain of channel descriptors and loads the time and distance arrays. The file then
 * stays open, so that channel samples can be fetched when first asked for and the header can be
 * written back. Lookups interpolate between the two arrays, and the table is built from those
 * lookups.
 */
#include "setup/reflap/reference_lap_filer.h"

#include "foundation/file_exceptions.h"
#include "foundation/file_open.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

namespace {

// Reads exactly size bytes at offset; anything less is a format fault.
void ReadAt(std::iostream& file, std::int64_t offset, void* into, std::size_t size)
{
    // Offsets come from the file as signed numbers, so a damaged one can be negative.
    if (offset < 0)
        throw EFileFormat();
    // An earlier short read leaves the stream in a failed state, in which seekg would fail too.
    file.clear();
    if (!file.seekg(offset))
        throw EFileFormat();
    file.read(static_cast<char*>(into), static_cast<std::streamsize>(size));
    if (static_cast<std::size_t>(file.gcount()) != size)
        throw EFileFormat();
}

// The first index whose value is not less than key; values.size() when none.
// Whatever the order of the values, the index found has values[i - 1] < key.
std::size_t FirstNotLess(const std::vector<std::uint32_t>& values, std::uint32_t key)
{
    std::size_t low = 0;
    std::size_t high = values.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (values[middle] < key)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Finds the first key not below the wanted one and goes on linearly from the entry before it. With
// keys 0, 100, 200 and values 0, 50, 150, key 150 gives 50 + 50 * 100 / 100 = 100. A key at or
// before the first entry gives 0, one past the last gives beyond. Both arrays need the same
// length.
std::uint32_t Interpolate(const std::vector<std::uint32_t>& keys, const std::vector<std::uint32_t>& values,
                          std::uint32_t key, std::uint32_t beyond)
{
    const std::size_t i = FirstNotLess(keys, key);
    if (i == keys.size())
        return beyond;
    if (i == 0)
        return 0;
    const std::uint64_t k0 = keys[i - 1];
    const std::uint64_t k1 = keys[i];
    const std::uint64_t v0 = values[i - 1];
    const std::uint64_t v1 = values[i];
    if (k0 == k1)
        return static_cast<std::uint32_t>((v0 + v1) / 2);
    // The value step as the 32-bit arithmetic sees it, the product in 64 bits.
    const std::uint64_t step = static_cast<std::uint32_t>(v1 - v0);
    return static_cast<std::uint32_t>(v0 + (key - k0) * step / (k1 - k0));
}

std::int64_t Limit(std::int64_t value, std::int64_t low, std::int64_t high)
{
    return std::clamp(value, low, high);
}

// "laps/best.v2.ref" gives "best.v2", as only the last dot counts. Without a slash npos + 1 wraps
// to 0 and keeps the whole name.
std::string LapName(const std::string& fileName)
{
    std::string name = fileName.substr(fileName.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

ERefChannelNotFound::ERefChannelNotFound() : Exception("Reference channel not found") {}

std::unique_ptr<std::iostream> OpenReferenceLapFile(const std::string& fileName)
{
    try {
        return OpenFileForUpdate(fileName);
    } catch (const Exception&) {
        // Read takes null as a failed open and throws EFileNotFound.
        return nullptr;
    }
}

ReferenceLapFiler::ReferenceLapFiler(ReferenceLapOpener open) : m_open(open) {}
ReferenceLapFiler::~ReferenceLapFiler() = default;

void ReferenceLapFiler::Read(const std::string& fileName)
{
    m_fileName = fileName;
    std::error_code error;
    if (!std::filesystem::exists(fileName, error))
        throw EFileNotFound();
    // The file stays open for update, so it cannot be opened a second time.
    if (m_file)
        throw EFileNotFound();
    m_file = m_open(fileName);
    if (!m_file)
        throw EFileNotFound();

    ReadAt(*m_file, 0, &m_header, sizeof m_header);
    if (m_header.version != 1)
        throw EFileVersion();
    if (m_header.header_size != static_cast<std::int32_t>(sizeof(REFLAP_HEADER)))
        throw EFileFormat();
    // This bound also limits the array reads below and the number of rows in the device table.
    if (m_header.num_samples < 1 || m_header.num_samples > reference_lap::kMaxPoints)
        throw EFileFormat();
    ReadDescriptors();
    ReadArray(m_header.time_offset, m_times);
    ReadArray(m_header.distance_offset, m_distances);
    m_valid = true;
}

// Follows next_offset until it is 0. If a channel occurs twice, the descriptor met first is kept.
void ReferenceLapFiler::ReadDescriptors()
{
    std::set<std::int32_t> visited;
    for (std::int32_t offset = m_header.first_channel_offset; offset != 0;) {
        // A chain that comes back to an offset it has been at would never end.
        if (!visited.insert(offset).second)
            throw EFileFormat();
        REFLAP_CHANDESC descriptor {};
        ReadAt(*m_file, offset, &descriptor, sizeof descriptor);
        if (descriptor.size != static_cast<std::int32_t>(sizeof(REFLAP_CHANDESC)))
            throw EFileFormat();
        m_descriptors.try_emplace(descriptor.channel_id, descriptor);
        offset = descriptor.next_offset;
    }
}

void ReferenceLapFiler::ReadArray(std::int32_t offset, std::vector<std::uint32_t>& values)
{
    // Read into a local first, so a short file leaves values as it was.
    std::vector<std::uint32_t> read(static_cast<std::size_t>(m_header.num_samples));
    ReadAt(*m_file, offset, read.data(), read.size() * sizeof(std::uint32_t));
    values = std::move(read);
}

// Rewrites the header alone, at offset 0. The test after flush() also catches a write that failed
// before it.
void ReferenceLapFiler::WriteLapInfo()
{
    if (!m_file)
        throw EFileWrite();
    m_file->clear();
    if (!m_file->seekp(0))
        throw EFileWrite();
    m_file->write(reinterpret_cast<const char*>(&m_header), sizeof m_header);
    if (!m_file->flush())
        throw EFileWrite();
}

// Loads a channel's samples on first request and serves them from m_samples afterwards; a failed
// read caches nothing.
const std::vector<std::int16_t>& ReferenceLapFiler::FindChannel(std::int16_t channelId)
{
    if (const auto cached = m_samples.find(channelId); cached != m_samples.end())
        return cached->second;
    const auto descriptor = m_descriptors.find(channelId);
    if (descriptor == m_descriptors.end())
        throw ERefChannelNotFound();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(m_header.num_samples));
    ReadAt(*m_file, descriptor->second.data_offset, samples.data(), samples.size() * sizeof(std::int16_t));
    return m_samples.emplace(channelId, std::move(samples)).first->second;
}

std::uint32_t ReferenceLapFiler::TimeAtDistance(std::uint32_t distance) const
{
    return Interpolate(m_distances, m_times, distance, m_header.lap_time);
}

std::uint32_t ReferenceLapFiler::ValueAt(std::uint32_t time) const
{
    return Interpolate(m_times, m_distances, time, m_header.lap_distance);
}

// The correction counts in thousandths: 60000 with 5 gives 60300, with -5 it gives 59700.
std::int64_t ReferenceLapFiler::Corrected(std::int64_t value) const
{
    return value + value * m_header.correction / 1000;
}

std::int32_t ReferenceLapFiler::ApplyCorrection(std::int32_t value) const
{
    return static_cast<std::int32_t>(Limit(Corrected(value), std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max()));
}

// Turns the lap, recorded from its start, into rows of metres and time counted from the beacon.
// Distances are in tenths of a metre, beacon_offset in metres. The map orders the rows by metre
// and keeps the first sample of each metre.
void ReferenceLapFiler::BuildDeviceTable(DISTANCE_TIME_DATA& table) const
{
    constexpr std::int64_t kLongest = std::numeric_limits<std::int32_t>::max();
    table = DISTANCE_TIME_DATA {};
    const std::int64_t beacon = m_header.beacon_offset;
    const std::int64_t length = m_header.lap_distance;
    const std::int64_t lapTime = m_header.lap_time;

    // The beacon before the start of the recorded lap is reached before time 0.
    const std::int64_t beaconTime = beacon >= 0
        ? std::int64_t {TimeAtDistance(static_cast<std::uint32_t>(10 * beacon))}
        : std::int64_t {TimeAtDistance(static_cast<std::uint32_t>(10 * beacon + length))} - lapTime;

    std::map<std::int16_t, std::int32_t> byMetre;
    for (const std::uint32_t distance : m_distances) {
        const std::int64_t time = TimeAtDistance(distance / 10 * 10);
        // With beacon 100 and length 50000, distance 500 gives -500, which wraps to 49500, metre
        // 4950. With beacon -20, distance 49900 gives 50100, which wraps to 100, metre 10.
        std::int64_t fromBeacon = std::int64_t {distance} - 10 * beacon;
        if (fromBeacon < 0)
            fromBeacon += length;
        if (fromBeacon > length)
            fromBeacon -= length;
        std::int64_t sinceBeacon = time - beaconTime;
        if (sinceBeacon < 0)
            sinceBeacon += lapTime;
        if (sinceBeacon > lapTime)
            sinceBeacon -= lapTime;
        // Corrected only after wrapping, since the wrap uses the uncorrected lapTime.
        sinceBeacon = Limit(Corrected(sinceBeacon), 0, kLongest);
        const auto metre = static_cast<std::int16_t>(Limit(fromBeacon / 10, 0, 32767));
        byMetre.try_emplace(metre, static_cast<std::int32_t>(sinceBeacon));
    }

    int index = 0;
    for (const auto& [metre, time] : byMetre) {
        table.dist[index] = metre;
        table.time[index] = time;
        ++index;
    }
    table.num_distance_time = static_cast<std::int16_t>(index);
    table.lap_time = static_cast<std::int32_t>(Limit(Corrected(lapTime), 0, kLongest));
    const std::string name = LapName(m_fileName);
    // One place is kept back, so a longer name is cut at kLapNameSize - 1 characters.
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), reference_lap::kLapNameSize - 1), table.PC_lap_name);
    table.beacon_offset = m_header.beacon_offset;
}
