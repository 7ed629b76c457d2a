#pragma once

#include "setup/reflap/reference_lap_records.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace reflaptest {

struct Channel {
    std::int16_t Id = 0;
    std::vector<std::int16_t> Samples;
};

// A reference lap file as bytes: header, then the time and distance arrays,
// then each channel's descriptor and samples. The fields are public so a test
// can spoil one before Bytes() lays the file out.
struct Td1 {
    REFLAP_HEADER Header {};
    std::vector<std::uint32_t> Times;
    std::vector<std::uint32_t> Distances;
    std::vector<Channel> Channels;
    // Bad variants: a descriptor size other than 32, a last descriptor that
    // points back at the first, a chain that points past the end.
    std::int32_t DescriptorSize = 32;
    bool LoopBack = false;
    bool PastTheEnd = false;
    // Channels written but first_channel_offset left 0.
    bool Unchained = false;

    Td1(std::vector<std::uint32_t> times, std::vector<std::uint32_t> distances)
        : Times(std::move(times)), Distances(std::move(distances))
    {
        Header.version = 1;
        Header.header_size = 2048;
        Header.num_samples = static_cast<std::int32_t>(Times.size());
        Header.lap_time = Times.empty() ? 0 : Times.back();
        Header.lap_distance = Distances.empty() ? 0 : Distances.back();
        std::strcpy(Header.driver, "A. Driver");
        std::memset(Header.reserved_1518, 0x5A, sizeof Header.reserved_1518);
    }

    std::string Bytes() const
    {
        REFLAP_HEADER header = Header;
        std::string body;
        auto place = [&](const void* data, std::size_t size) {
            const auto offset = static_cast<std::int32_t>(sizeof(REFLAP_HEADER) + body.size());
            body.append(static_cast<const char*>(data), size);
            return offset;
        };
        header.time_offset = place(Times.data(), Times.size() * 4);
        header.distance_offset = place(Distances.data(), Distances.size() * 4);
        std::vector<std::int32_t> at;
        for (const Channel& channel : Channels) {
            REFLAP_CHANDESC descriptor {};
            descriptor.size = DescriptorSize;
            descriptor.channel_id = channel.Id;
            at.push_back(place(&descriptor, sizeof descriptor));
            const std::int32_t data = place(channel.Samples.data(), channel.Samples.size() * 2);
            std::memcpy(&body[static_cast<std::size_t>(at.back()) - sizeof(REFLAP_HEADER) + 8], &data, 4);
        }
        for (std::size_t i = 0; i < at.size(); ++i) {
            std::int32_t next = i + 1 < at.size() ? at[i + 1] : 0;
            if (i + 1 == at.size() && LoopBack)
                next = at.front();
            if (i + 1 == at.size() && PastTheEnd)
                next = static_cast<std::int32_t>(sizeof(REFLAP_HEADER) + body.size()) + 100;
            std::memcpy(&body[static_cast<std::size_t>(at[i]) - sizeof(REFLAP_HEADER)], &next, 4);
        }
        if (!Unchained && !at.empty())
            header.first_channel_offset = at.front();
        return std::string(reinterpret_cast<const char*>(&header), sizeof header) + body;
    }

    void WriteTo(const std::string& fileName) const
    {
        std::ofstream(fileName, std::ios::binary | std::ios::trunc) << Bytes();
    }
};

// n samples, 0.1 s and 1 m apart.
inline Td1 EvenLap(int n)
{
    std::vector<std::uint32_t> times;
    std::vector<std::uint32_t> distances;
    for (int k = 0; k < n; ++k) {
        times.push_back(static_cast<std::uint32_t>(10 * k));
        distances.push_back(static_cast<std::uint32_t>(10 * k));
    }
    return Td1(times, distances);
}

} // namespace reflaptest
