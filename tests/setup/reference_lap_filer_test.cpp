/*
 * Runs ReferenceLapFiler on files that Td1 lays out in a temporary folder, from refusing bad input
 * to filling the device table. A test alters the Td1 fields first and writes afterwards, because
 * Bytes() works out the offsets and the channel chain at that moment. The filer then reads the
 * path and is queried through its lookups, or changed and written back. File distances count 0.1 m
 * and times 0.01 s, while the beacon offset and the device table's distances count whole metres. A
 * filer keeps its file open after a good read, so a test takes a new filer for another file.
 */
#include "setup/reflap/reference_lap_filer.h"

#include "foundation/file_exceptions.h"
#include "tests/setup/reference_lap_samples.h"
#include "tests/support/fifo_guard.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

namespace {

using namespace reflaptest;

class ReferenceLapFilerTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)).toStdString(); }

    // Writing again under the same name replaces the earlier file, since WriteTo truncates. Tests
    // that need two files side by side must pass a second name.
    std::string Write(const Td1& file, const std::string& name = "lap.td1") const
    {
        const std::string path = PathOf(name);
        file.WriteTo(path);
        return path;
    }

    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Removes the folder and the files in it when the fixture is destroyed, so no test sees files
    // from another.
    QTemporaryDir m_dir;
};

// Expects Read to throw Failure with exactly this message and to leave the filer invalid. An
// exception of an unrelated type is not caught here, so it escapes to the test framework and fails
// the test.
template <class Failure>
void ExpectRefused(const std::string& path, const char* message, ReferenceLapOpener open = &OpenReferenceLapFile)
{
    ReferenceLapFiler filer(open);
    try {
        filer.Read(path);
        ADD_FAILURE() << "read";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.Message().toStdString(), message);
    }
    EXPECT_FALSE(filer.IsValid());
}

TEST_F(ReferenceLapFilerTest, SampleCountsOutsideOneToFiveThousandAreRefused)
{
    ReferenceLapFiler filer;
    filer.Read(Write(EvenLap(5000)));
    EXPECT_TRUE(filer.IsValid());
    EXPECT_EQ(filer.GetDistances().size(), 5000u);
    // The last sample of EvenLap(5000) has time 10 * 4999 = 49990, which Td1 also takes as the lap
    // time. The unary plus hands the macro a copied value instead of a reference to the record's
    // field.
    EXPECT_EQ(+filer.GetLapInfo().lap_time, 49990u);
    EXPECT_EQ(LapInfoText(filer.GetLapInfo().driver), "A. Driver");

    for (const std::int32_t count : {0, 5001, -1}) {
        Td1 file = EvenLap(5000);
        // The arrays still hold 5000 samples; just the count in the header changes. For 0 and -1
        // there is thus plenty of data, and the count itself is the reason for refusal.
        file.Header.num_samples = count;
        ExpectRefused<EFileFormat>(Write(file), "File format not valid");
    }
}

TEST_F(ReferenceLapFilerTest, BadHeadersAndChainsAreRefused)
{
    Td1 version = EvenLap(10);
    version.Header.version = 2;
    ExpectRefused<EFileVersion>(Write(version), "File version incompatible");

    std::vector<std::function<void(Td1&)>> spoil = {
        [](Td1& f) { f.Header.header_size = 2047; },
        [](Td1& f) { f.DescriptorSize = 31; },
        [](Td1& f) { f.PastTheEnd = true; },
        [](Td1& f) { f.LoopBack = true; },
        [](Td1& f) { f.Unchained = true; f.Header.first_channel_offset = -32; },
        [](Td1& f) { f.Channels.clear(); f.Header.num_samples = 11; }, // the file ends inside the distances
    };
    for (std::size_t i = 0; i < spoil.size(); ++i) {
        SCOPED_TRACE(i);
        Td1 file = EvenLap(10);
        // Two channels give the chain a real link to follow. With LoopBack it runs 5, 6, 5 and so
        // on, which a reader without a check would follow forever.
        file.Channels = {{5, std::vector<std::int16_t>(10, 1)}, {6, std::vector<std::int16_t>(10, 2)}};
        spoil[i](file);
        ExpectRefused<EFileFormat>(Write(file), "File format not valid");
    }

    // A header cut short.
    const std::string path = PathOf("short.td1");
    // One byte less than the 2048 that the header gives as its own size.
    std::ofstream(path, std::ios::binary) << EvenLap(10).Bytes().substr(0, 2047);
    ExpectRefused<EFileFormat>(path, "File format not valid");
}

TEST_F(ReferenceLapFilerTest, MissingOrUnopenableFilesAreNotFound)
{
    ExpectRefused<EFileNotFound>(PathOf("none.td1"), "File not found");

    const std::string path = Write(EvenLap(10));
    ExpectRefused<EFileNotFound>(path, "File not found", [](const std::string&) -> std::unique_ptr<std::iostream> {
        return nullptr; // as for a read-only or locked file
    });

    // A pipe would hold the first read: it is no reference lap file.
    kvrtest::FifoGuard pipe(QStringLiteral("pipe.td1"));
    ASSERT_TRUE(pipe.Made());
    ExpectRefused<EFileNotFound>(pipe.Path(), "File not found");
    EXPECT_FALSE(pipe.Blocked());

    // The file stays open, so the same filer cannot read it again.
    ReferenceLapFiler filer;
    filer.Read(path);
    EXPECT_THROW(filer.Read(path), EFileNotFound);
}

TEST_F(ReferenceLapFilerTest, ChannelsAreFoundByFirstDescriptorOnly)
{
    Td1 file = EvenLap(3);
    // Id 7 occurs twice with different samples, so the result tells which descriptor was used: 1,
    // 2, 3 from the first, not 9, 9, 9 from the last.
    file.Channels = {{7, {1, 2, 3}}, {8, {4, 5, 6}}, {7, {9, 9, 9}}};
    ReferenceLapFiler filer;
    filer.Read(Write(file));
    EXPECT_EQ(filer.FindChannel(7), (std::vector<std::int16_t> {1, 2, 3}));
    EXPECT_EQ(filer.FindChannel(8), (std::vector<std::int16_t> {4, 5, 6}));
    try {
        filer.FindChannel(9);
        ADD_FAILURE() << "found";
    } catch (const ERefChannelNotFound& failure) {
        EXPECT_EQ(failure.Message(), "Reference channel not found");
    }

    // The channel bytes are still written, but the header's first offset stays 0. Such a file is
    // valid and simply has no channels to find.
    file.Unchained = true;
    ReferenceLapFiler unchained;
    unchained.Read(Write(file, "unchained.td1"));
    EXPECT_TRUE(unchained.IsValid());
    EXPECT_THROW(unchained.FindChannel(7), ERefChannelNotFound);
}

// Counts the seeks of the filer's file, one for every block it reads.
int g_seeks = 0;
// Kept at namespace level because the opener passed to the filer is a lambda without captures and
// cannot reach a test's local variables.
std::string g_bytes;

// Overrides both seek functions because streams use both: seekg with an absolute position ends in
// seekpos, while seekg with a direction, and tellg, end in seekoff.
class CountingBuffer : public std::stringbuf {
public:
    explicit CountingBuffer(const std::string& bytes) : std::stringbuf(bytes, std::ios::in | std::ios::out | std::ios::binary) {}

protected:
    pos_type seekpos(pos_type at, std::ios::openmode which) override
    {
        ++g_seeks;
        return std::stringbuf::seekpos(at, which);
    }
    pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode which) override
    {
        ++g_seeks;
        return std::stringbuf::seekoff(off, dir, which);
    }
};

class CountingStream : public std::iostream {
public:
    // The iostream base is constructed before m_buffer exists, so it starts with a null buffer.
    // The rdbuf call then attaches the real one and also clears the error state that the null
    // buffer had set.
    explicit CountingStream(const std::string& bytes) : std::iostream(nullptr), m_buffer(bytes) { rdbuf(&m_buffer); }

private:
    CountingBuffer m_buffer;
};

TEST_F(ReferenceLapFilerTest, ChannelSamplesAreReadOnce)
{
    Td1 file = EvenLap(4);
    file.Channels = {{3, {10, 20, 30, 40}}};
    g_bytes = file.Bytes();
    const std::string path = Write(file);
    ReferenceLapFiler filer(
        [](const std::string&) -> std::unique_ptr<std::iostream> { return std::make_unique<CountingStream>(g_bytes); });
    filer.Read(path);
    // Taken after Read, so the seeks for the header and arrays do not count towards the lookups.
    const int afterRead = g_seeks;
    const std::vector<std::int16_t>& first = filer.FindChannel(3);
    const std::vector<std::int16_t>& second = filer.FindChannel(3);
    // Equal addresses show that the second lookup returns the stored samples, not a newly read
    // copy.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first, (std::vector<std::int16_t> {10, 20, 30, 40}));
    EXPECT_EQ(g_seeks - afterRead, 1);
}

TEST_F(ReferenceLapFilerTest, WriteBackChangesOnlyCorrectionAndBeaconOffset)
{
    Td1 file = EvenLap(20);
    file.Channels = {{1, std::vector<std::int16_t>(20, -3)}};
    const std::string path = Write(file);
    const std::string original = Contents(path);
    {
        // The inner block ends this filer's life, and with it the open file, before the path is
        // read again.
        ReferenceLapFiler filer;
        filer.Read(path);
        filer.SetCorrection(-12);
        filer.SetBeaconOffset(-250);
        filer.WriteLapInfo();
    }
    ReferenceLapFiler again;
    again.Read(path);
    EXPECT_EQ(+again.GetLapInfo().correction, -12);
    EXPECT_EQ(+again.GetLapInfo().beacon_offset, -250);
    const std::string written = Contents(path);
    ASSERT_EQ(written.size(), original.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        // Both fields start at 0 and take two bytes. Negative values change both bytes: -12 is F4
        // FF and -250 is 06 FF. A small positive value would leave its high byte 0, and the
        // comparison would then fail.
        const bool field = i == 38 || i == 39 || i == 1516 || i == 1517;
        EXPECT_EQ(written[i] != original[i], field) << "byte " << i;
    }
}

TEST_F(ReferenceLapFilerTest, InterpolatesAlongTheLap)
{
    // Times 100..400 at distances 50..200, a repeated distance at 200.
    Td1 file({100, 200, 300, 400}, {50, 100, 200, 200});
    file.Header.lap_time = 450;
    file.Header.lap_distance = 210;
    ReferenceLapFiler filer;
    filer.Read(Write(file));
    struct Case {
        std::uint32_t at, time;
    };
    // At or before the first sample the time is 0, even though that sample holds 100. Between
    // samples it is linear: 75 lies halfway from 50 to 100, giving 150. The repeated distance 200
    // yields its first time, 300, and past the last sample the lap time 450 applies.
    for (const Case c : {Case {0, 0}, Case {50, 0}, Case {75, 150}, Case {150, 250}, Case {200, 300},
                         Case {201, 450}, Case {0xFFFFFFFF, 450}}) {
        EXPECT_EQ(filer.TimeAtDistance(c.at), c.time) << c.at;
    }
    // The reverse lookup, from time to distance, so the field named time holds the expected
    // distance here. Time 150 lies halfway from 100 to 200, giving 75; past 400 the lap distance
    // 210 applies.
    for (const Case c : {Case {100, 0}, Case {150, 75}, Case {400, 200}, Case {401, 210}}) {
        EXPECT_EQ(filer.ValueAt(c.at), c.time) << c.at;
    }

    ReferenceLapFiler even;
    even.Read(Write(EvenLap(10), "even.td1"));
    // Differs from the last sample's 90 on purpose, so that the result shows whether the sample or
    // the lap total was used.
    even.GetLapInfo().lap_time = 97;
    EXPECT_EQ(even.TimeAtDistance(0), 0u);
    EXPECT_EQ(even.TimeAtDistance(90), 90u);
    EXPECT_EQ(even.TimeAtDistance(91), 97u);
    even.GetLapInfo().lap_distance = 95;
    EXPECT_EQ(even.ValueAt(91), 95u);

    filer.SetCorrection(10);
    // The correction counts thousandths: 10 adds 1 %, so 12345 becomes 12468.45 and is cut to
    // 12468.
    EXPECT_EQ(filer.ApplyCorrection(12345), 12468);
    EXPECT_EQ(filer.ApplyCorrection(-5), -5);
    filer.SetCorrection(32767);
    EXPECT_EQ(filer.ApplyCorrection(2147483647), 2147483647); // limited, not wrapped
}

TEST_F(ReferenceLapFilerTest, DeviceTableStartsAtTheBeacon)
{
    // 1000 samples a metre apart, 1 s per metre: a lap of 1000 m in 1000 s.
    std::vector<std::uint32_t> times;
    std::vector<std::uint32_t> distances;
    for (std::uint32_t k = 0; k < 1000; ++k) {
        times.push_back(100 * k);
        distances.push_back(10 * k);
    }
    Td1 file(times, distances);
    file.Header.lap_distance = 10000;
    file.Header.lap_time = 100000;
    file.Header.beacon_offset = 100;
    ReferenceLapFiler filer;
    filer.Read(Write(file, "fast lap.td1"));
    DISTANCE_TIME_DATA table;
    // Filled with a non-zero pattern so that the zero checks below also prove that
    // BuildDeviceTable clears what it does not fill.
    std::memset(&table, 0xEE, sizeof table);
    filer.BuildDeviceTable(table);
    ASSERT_EQ(+table.num_distance_time, 1000);
    EXPECT_EQ(+table.lap_time, 100000);
    EXPECT_EQ(+table.beacon_offset, 100);
    // From the beacon at 100 m on, then the samples before it after the end.
    EXPECT_EQ(+table.dist[0], 0);
    EXPECT_EQ(+table.time[0], 0);
    // Sample 999 lies 999 - 100 = 899 m past the beacon, and its time is 99900 - 10000 = 89900.
    EXPECT_EQ(+table.dist[899], 899);
    EXPECT_EQ(+table.time[899], 89900);
    EXPECT_EQ(+table.dist[900], 900);
    EXPECT_EQ(+table.time[900], 90000); // sample 0: -10000 wrapped by the lap time
    EXPECT_EQ(+table.dist[999], 999);
    EXPECT_EQ(+table.time[999], 99900);
    EXPECT_STREQ(table.PC_lap_name, "fast lap");
    for (int i = 1000; i < reference_lap::kMaxPoints; ++i)
        ASSERT_TRUE(table.dist[i] == 0 && table.time[i] == 0) << i;
    for (std::size_t i = std::strlen(table.PC_lap_name); i < sizeof table.PC_lap_name; ++i)
        ASSERT_EQ(table.PC_lap_name[i], '\0');
    EXPECT_EQ(+table.reserved_2[0] | table.reserved_2[1] | table.reserved_30110[0] | table.reserved_30110[1], 0);

    // A beacon 50 m before the start: the 0 m sample is 50 m past it.
    filer.SetBeaconOffset(-50);
    filer.BuildDeviceTable(table);
    EXPECT_EQ(+table.beacon_offset, -50);
    EXPECT_EQ(+table.dist[49], 50);
    EXPECT_EQ(+table.time[49], 5000);
    EXPECT_EQ(+table.dist[999], 1000); // the sample at the beacon, one lap on
    EXPECT_EQ(+table.num_distance_time, 1000);
}

TEST_F(ReferenceLapFilerTest, DeviceTableLimitsNamesAndLargeValues)
{
    // Values near the top of the unsigned 32-bit range, which the signed table fields cannot hold.
    // They must be limited, since a wrapped value would turn negative.
    Td1 file({0, 0xFFFFFFF0u}, {0, 0xFFFFFFF0u});
    file.Header.lap_time = 0xFFFFFFFFu;
    file.Header.lap_distance = 0xFFFFFFFFu;
    file.Header.correction = 32767;
    file.Header.beacon_offset = -32768;
    const std::string name(120, 'n');
    ReferenceLapFiler filer;
    filer.Read(Write(file, name + ".td1"));
    DISTANCE_TIME_DATA table;
    filer.BuildDeviceTable(table);
    // Of the 120 characters 99 are kept, which leaves index 99 for the terminator.
    EXPECT_EQ(std::string(table.PC_lap_name, 99), std::string(99, 'n'));
    EXPECT_EQ(+table.PC_lap_name[99], '\0');
    EXPECT_EQ(+table.lap_time, 2147483647);
    ASSERT_EQ(+table.num_distance_time, 2);
    EXPECT_EQ(+table.dist[1], 32767);
    for (int i = 0; i < 2; ++i)
        EXPECT_GE(+table.time[i], 0);
}

} // namespace
