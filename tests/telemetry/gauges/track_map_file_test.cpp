/*
 * Writes track map files from a well-formed sample, often with one detail spoiled, and checks what
 * the reader makes of them. Some tests read into a map of their own; others go through
 * LoadTrackMapFile, which reports a failure in a message box and on success replaces the
 * process-wide current map. That map is reset after each test, and a failed load must leave it
 * alone.
 */
#include "telemetry/gauges/track_map_file.h"

#include "tests/support/scripted_prompts.h"
#include "tests/telemetry/gauges/track_map_samples.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

using trackmaptest::Mp1;
using trackmaptest::SquareTrack;

class TrackMapFile : public ::testing::Test {
protected:
    // The current map is global, so a map loaded here would otherwise leak into the next test.
    void TearDown() override { CurrentTrackMap() = TrackMapFiler(); }

    std::string Write(const Mp1& map, const std::string& name = "track.mp1")
    {
        const std::string path = Path(name);
        map.WriteTo(path);
        return path;
    }
    std::string Path(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)).toStdString(); }
    // The message a failed load shows.
    QString LoadFailure(const std::string& path)
    {
        // The scripted OK answers the one message box a failed load brings up; its text is what
        // the tests compare.
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_FALSE(LoadTrackMapFile(path));
        return prompts.Last().Text;
    }
    QString FormatFailure(const std::string& path) const
    {
        return QStringLiteral("Error loading file ") + QString::fromStdString(path) + "\nFile format not valid";
    }

    QTemporaryDir m_dir;
};

TEST_F(TrackMapFile, TheSquareTrackReadsWhole)
{
    TrackMapFiler map;
    map.Read(Write(SquareTrack()));
    EXPECT_TRUE(map.Loaded);
    EXPECT_EQ(map.PointCount(), 4);
    EXPECT_EQ(map.Lengths, (std::vector<std::int32_t>{100000, 100000, 100000, 100000}));
    // The file holds four headings for four points. The fifth closes the outline and equals the
    // first, which is 0.
    ASSERT_EQ(map.Headings.size(), 5u);
    EXPECT_FLOAT_EQ(map.Headings[2], static_cast<float>(M_PI));
    EXPECT_EQ(map.Headings[4], 0.0f);
    EXPECT_EQ(map.MaxX(), 100000);
    EXPECT_EQ(map.TrackName(), "Silverbank");
    EXPECT_EQ(map.SectionCount, 4);
    // The slot tables are kept at full length although four sections are in use. The sample writes
    // four names, not 200, so the reader must take names only for sections in use or it would run
    // off the end.
    EXPECT_EQ(map.SectionDistances.size(), 200u);
    EXPECT_EQ((std::vector<std::int32_t>(map.SectionEndPoints.begin(), map.SectionEndPoints.begin() + 4)),
              (std::vector<std::int32_t>{1, 2, 3, 4}));
    // Trailing blanks and NULs go, inner blanks stay.
    EXPECT_EQ(map.SectionNames, (std::vector<std::string>{"North Straight", "East", "South  Bend", "West"}));
}

TEST_F(TrackMapFile, AnySlotCountButTwoHundredReadsAHundredSlots)
{
    for (const std::int16_t slotCount : {std::int16_t(150), std::int16_t(100), std::int16_t(0), std::int16_t(200)}) {
        Mp1 file = SquareTrack();
        file.SectionSlots = slotCount;
        const std::string path = Write(file);
        TrackMapFiler map;
        map.Read(path);
        // The sample lays out 100 slots for a header that says 150. Taking 150 at its word would
        // look for the end points 600 bytes into the block instead of 400 and miss the names as
        // well.
        const int expected = slotCount == 200 ? 200 : 100;
        EXPECT_EQ(map.SectionSlots(), expected) << slotCount;
        EXPECT_EQ(static_cast<int>(map.SectionDistances.size()), expected) << slotCount;
        EXPECT_EQ(map.SectionEndPoints[3], 4) << slotCount;
        EXPECT_EQ(map.SectionNames[3], "West") << slotCount;
    }
}

TEST_F(TrackMapFile, TheSectionsInUseAreTheLeadingIncreasingRun)
{
    struct Case {
        std::vector<std::int32_t> Ends;
        int Count;
    };
    std::vector<std::int32_t> increasing;
    for (int k = 1; k <= 100; ++k)
        increasing.push_back(k * (k % 2 == 0 ? 10 : -10));
    // The run is judged by magnitude, and the sign does not break it: 100, 250, 400 rise and 300
    // ends the run, so 3. The first distance must exceed 0, and an equal one ends the run. In the
    // last case the run goes -10, 20, -30 and on through all slots, so the count has to stop at
    // the table's end.
    const Case cases[] = {
        {{100, -250, 400, 300}, 3},
        {{0, 100, 200}, 0},
        {{100, 100, 200}, 1},
        {{-5, 4}, 1},
        {increasing, 100},
    };
    for (const Case& test : cases) {
        Mp1 file = SquareTrack();
        file.SectionSlots = 100;
        file.SectionDistances = test.Ends;
        // Point 4 is valid for the four-point outline, so only the distances decide the outcome.
        file.SectionEndPoints.assign(test.Ends.size(), 4);
        file.SectionNames.assign(test.Ends.size(), "S");
        TrackMapFiler map;
        map.Read(Write(file));
        EXPECT_TRUE(map.Loaded);
        EXPECT_EQ(map.SectionCount, test.Count) << test.Ends.size();
        EXPECT_EQ(static_cast<int>(map.SectionNames.size()), test.Count);
    }
}

TEST_F(TrackMapFile, EndPointsMustLieOnTheOutline)
{
    // Both ends of the allowed range: with four points an end point may be 0 to 4 inclusive, so 5
    // and -1 below are the nearest bad values.
    for (const std::int32_t end : {4, 0}) {
        Mp1 file = SquareTrack();
        file.SectionEndPoints[3] = end;
        file.SectionEndPoints[0] = 0;
        EXPECT_NO_THROW(TrackMapFiler().Read(Write(file)));
    }
    for (const std::int32_t end : {5, -1}) {
        Mp1 file = SquareTrack();
        file.SectionEndPoints[2] = end;
        const std::string path = Write(file);
        EXPECT_EQ(LoadFailure(path), FormatFailure(path)) << end;
    }
}

TEST_F(TrackMapFile, FaultsOfTheFileAreFormatErrors)
{
    struct Case {
        const char* What;
        std::function<void(Mp1&)> Spoil;
    };
    // Each entry spoils one thing in a good file. A count of 1 << 30 four-byte values comes to
    // 2^32 bytes, which wraps to 0 in 32-bit arithmetic and could slip past a size check. A count
    // of 5 needs the sections first: the headings then end the file and the fifth lies just past
    // it, instead of being read from the section block.
    const Case cases[] = {
        {"one character of the magic", [](Mp1& f) { f.Magic[6] = 'X'; }},
        {"letter case of the magic", [](Mp1& f) { f.Magic = "quarn Track Map 1 "; }},
        {"magic without its blank", [](Mp1& f) { f.Magic = "Quarn Track Map 1_"; }},
        {"negative point count", [](Mp1& f) { f.OverridePointCount = true, f.PointCount = -1; }},
        {"point count beyond the file", [](Mp1& f) { f.OverridePointCount = true, f.PointCount = 1 << 30; }},
        {"point count one past the blocks", [](Mp1& f) { f.SectionsFirst = true, f.OverridePointCount = true, f.PointCount = 5; }},
        {"length block before the file", [](Mp1& f) { f.LengthsPosition = -5; }},
        {"section block before the file", [](Mp1& f) { f.SectionsPosition = -5; }},
        {"section block beyond the end", [](Mp1& f) { f.SectionsPosition = 1 << 30; }},
        {"file ending inside the names", [](Mp1& f) { f.SectionNames.pop_back(); }},
    };
    for (const Case& test : cases) {
        Mp1 file = SquareTrack();
        test.Spoil(file);
        const std::string path = Write(file);
        EXPECT_EQ(LoadFailure(path), FormatFailure(path)) << test.What;
        EXPECT_FALSE(CurrentTrackMap().Loaded) << test.What;
    }
}

TEST_F(TrackMapFile, AShortFileFailsAndTrailingBytesDoNot)
{
    Mp1 file = SquareTrack();
    // With the headings at the end, the byte removed below belongs to the last heading and not to
    // padding.
    file.SectionsFirst = true;
    std::string bytes = file.Bytes();
    bytes.pop_back();
    const std::string shortPath = Path("short.mp1");
    std::ofstream(shortPath, std::ios::binary) << bytes;
    EXPECT_EQ(LoadFailure(shortPath), FormatFailure(shortPath));

    const std::string header = Path("header.mp1");
    // One byte less than the 240-byte header.
    std::ofstream(header, std::ios::binary) << file.Bytes().substr(0, 239);
    EXPECT_EQ(LoadFailure(header), FormatFailure(header));

    file.Trailer = std::string(2000, 'x');
    EXPECT_TRUE(LoadTrackMapFile(Write(file)));
}

TEST_F(TrackMapFile, AFileThatCannotBeOpenedShowsTheSystemsText)
{
    const std::string missing = Path("missing.mp1");
    EXPECT_EQ(LoadFailure(missing),
              QStringLiteral("Error loading file ") + QString::fromStdString(missing) + "\nNo such file or directory");
    // Opening a pipe for reading normally blocks until a writer appears, so the load has to refuse
    // it instead of hanging. The system's wording is left open.
    const std::string fifo = Path("pipe.mp1");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(LoadFailure(fifo).startsWith(QStringLiteral("Error loading file ") + QString::fromStdString(fifo) + "\n"));
    EXPECT_TRUE(LoadFailure(Path("")).startsWith("Error loading file "));
}

TEST_F(TrackMapFile, AFailedLoadKeepsTheCurrentMap)
{
    // The two files have different names, so writing the bad one does not overwrite the good one.
    const std::string good = Write(SquareTrack(), "good.mp1");
    EXPECT_TRUE(LoadTrackMapFile(good));
    EXPECT_TRUE(CurrentTrackMap().Loaded);
    EXPECT_EQ(CurrentTrackMap().FileName, good);

    Mp1 bad = SquareTrack();
    bad.Magic[0] = 'q';
    LoadFailure(Write(bad, "bad.mp1"));
    EXPECT_TRUE(CurrentTrackMap().Loaded);
    EXPECT_EQ(CurrentTrackMap().FileName, good);
    // A reader that filled the current map while still parsing would fail here.
    EXPECT_EQ(CurrentTrackMap().SectionCount, 4);
}

} // namespace
