#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace trackmaptest {

// A track map file laid out byte by byte: the 240-byte header, then the
// length, heading and section blocks. The fields are public so a test can
// spoil one before Bytes() lays the file out.
struct Mp1 {
    std::string Magic = "Quarn Track Map 1 ";
    std::vector<std::int32_t> Lengths;
    std::vector<float> Headings;
    std::int32_t StepCorrectionX = 0;
    std::int32_t StepCorrectionY = 0;
    std::int32_t MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    // Up to 20 bytes, padding included.
    std::string TrackName;
    std::int16_t SectionSlots = 200;
    std::vector<std::int32_t> SectionDistances;
    std::vector<std::int32_t> SectionEndPoints;
    // 15 bytes each, padding included.
    std::vector<std::string> SectionNames;
    // Put the section block before the length block, so the headings end
    // the file.
    bool SectionsFirst = false;
    // Overrides of what the header says (0: as laid out).
    bool OverridePointCount = false;
    std::int32_t PointCount = 0;
    std::int16_t LengthsPosition = 0;
    std::int32_t SectionsPosition = 0;
    std::string Trailer;

    int Slots() const { return SectionSlots == 200 ? 200 : 100; }

    std::string SectionBlock() const
    {
        std::string block(static_cast<std::size_t>(8 * Slots()), '\0');
        for (std::size_t k = 0; k < SectionDistances.size(); ++k)
            std::memcpy(&block[4 * k], &SectionDistances[k], 4);
        for (std::size_t k = 0; k < SectionEndPoints.size(); ++k)
            std::memcpy(&block[4 * Slots() + 4 * k], &SectionEndPoints[k], 4);
        for (const std::string& name : SectionNames)
            block += (name + std::string(15, ' ')).substr(0, 15);
        return block;
    }

    std::string Bytes() const
    {
        std::string header(240, '\0');
        std::memcpy(&header[0], Magic.data(), std::min<std::size_t>(Magic.size(), 18));
        auto put32 = [&](int at, std::int32_t value) { std::memcpy(&header[at], &value, 4); };
        auto put16 = [&](int at, std::int16_t value) { std::memcpy(&header[at], &value, 2); };
        const auto n = static_cast<std::int32_t>(Lengths.size());
        put32(18, OverridePointCount ? PointCount : n);
        put32(22, StepCorrectionX);
        put32(26, StepCorrectionY);
        put32(46, MinX);
        put32(50, MaxX);
        put32(54, MinY);
        put32(58, MaxY);
        std::memcpy(&header[74], TrackName.data(), std::min<std::size_t>(TrackName.size(), 20));
        put16(238, SectionSlots);

        std::string lengths(4, 'L');
        for (std::int32_t length : Lengths)
            lengths.append(reinterpret_cast<const char*>(&length), 4);
        std::string headings(4, 'H');
        for (float heading : Headings)
            headings.append(reinterpret_cast<const char*>(&heading), 4);
        const std::string sections = SectionBlock();

        std::string body;
        int lengthsAt = 0, headingsAt = 0, sectionsAt = 0;
        auto place = [&](const std::string& block) {
            const int at = 241 + static_cast<int>(body.size());
            body += block;
            return at;
        };
        if (SectionsFirst)
            sectionsAt = place(sections);
        lengthsAt = place(lengths);
        headingsAt = place(headings);
        if (!SectionsFirst)
            sectionsAt = place(sections);
        put16(42, LengthsPosition != 0 ? LengthsPosition : static_cast<std::int16_t>(lengthsAt));
        put16(44, static_cast<std::int16_t>(headingsAt));
        put32(66, SectionsPosition != 0 ? SectionsPosition : sectionsAt);
        return header + body + Trailer;
    }

    void WriteTo(const std::string& fileName) const
    {
        std::ofstream(fileName, std::ios::binary | std::ios::trunc) << Bytes();
    }
};

// A square of side 100,000 units driven clockwise on the screen from the top
// left corner: right, down, left, up; one section per side, 10 large units
// long, named with trailing blanks or NULs.
inline Mp1 SquareTrack()
{
    const float pi = static_cast<float>(M_PI);
    Mp1 map;
    map.Lengths = {100000, 100000, 100000, 100000};
    map.Headings = {0.0f, -pi / 2, pi, pi / 2};
    map.MaxX = 100000;
    map.MaxY = 100000;
    map.TrackName = std::string("Silverbank   ") + std::string(7, '\0');
    map.SectionDistances = {10, 20, 30, 40};
    map.SectionEndPoints = {1, 2, 3, 4};
    map.SectionNames = {"North Straight ", std::string("East") + std::string(11, '\0'), "South  Bend", "West"};
    return map;
}

} // namespace trackmaptest
