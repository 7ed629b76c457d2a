#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TSafeWinControlList;

// One track map file (.mp1) in memory: the outline as segments of a length
// and a heading, the named sections and the bounding box. Read only.
class TrackMapFiler {
public:
    static constexpr int kHeaderSize = 240;
    static constexpr int kSectionNameSize = 15;

    bool Loaded = false;
    std::string FileName;
    std::array<std::uint8_t, kHeaderSize> Header{};
    std::vector<std::int32_t> Lengths;
    // One more than the segments; the last stays 0.
    std::vector<float> Headings;
    std::vector<std::int32_t> SectionDistances;
    std::vector<std::int32_t> SectionEndPoints;
    std::vector<std::string> SectionNames;
    int SectionCount = 0;

    // Raises Exception with the system's text when the file cannot be
    // opened, EFileFormat for anything the file does not hold; the object
    // is then not Loaded.
    void Read(const std::string& fileName);

    std::int32_t PointCount() const { return HeaderInt32(18); }
    std::int32_t StepCorrectionX() const { return HeaderInt32(22); }
    std::int32_t StepCorrectionY() const { return HeaderInt32(26); }
    std::int16_t LengthsPosition() const { return HeaderInt16(42); }
    std::int16_t HeadingsPosition() const { return HeaderInt16(44); }
    std::int32_t MinX() const { return HeaderInt32(46); }
    std::int32_t MaxX() const { return HeaderInt32(50); }
    std::int32_t MinY() const { return HeaderInt32(54); }
    std::int32_t MaxY() const { return HeaderInt32(58); }
    std::int32_t SectionsPosition() const { return HeaderInt32(66); }
    std::int16_t SectionSlots() const { return HeaderInt16(238); }
    // The circuit's name without its padding.
    std::string TrackName() const;

private:
    std::int32_t HeaderInt32(int offset) const;
    std::int16_t HeaderInt16(int offset) const;
};

// The text with trailing characters at or below the blank removed.
std::string TrimTrackMapText(const char* text, std::size_t size);

// The map every track map gauge draws; empty until a file is loaded.
TrackMapFiler& CurrentTrackMap();
// Every live track map gauge, in the order they were made.
TSafeWinControlList& LiveTrackMaps();

// Reads the file; on success it becomes the current map. A failure is shown
// ("Error loading file " name, a line break and the reason) and leaves the
// current map alone. Either way every live track map refreshes its caption.
bool LoadTrackMapFile(const std::string& fileName);

// How a live track map refreshes its caption; the gauge kind installs it.
using TrackMapCaptionRefresher = void (*)(class QWidget* gauge);
void SetTrackMapCaptionRefresher(TrackMapCaptionRefresher refresher);
