/*
 * Reads a binary track map file into a TrackMapFiler and keeps the one current map that the gauges
 * share. LoadTrackMapFile reads into a local object and moves it over the current map only after
 * Read has finished, so a failed load can't leave a half-read map behind. Read takes all its bytes
 * through CTrackMapInput, which checks each range against the file's size. After a load, good or
 * bad, the installed refresher is called for the live gauges.
 */
#include "telemetry/gauges/track_map_file.h"

#include "foundation/file_exceptions.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "platform/file_handle.h"
#include "telemetry/gauges/safe_control_list.h"

#include <QApplication>
#include <QWidget>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kMagic[] = "Quarn Track Map 1 ";
// Counts the trailing blank but not the terminating zero; the point count follows directly at
// offset 18.
constexpr int kMagicSize = 18;

// Builds the value from single bytes, so the result doesn't depend on the machine's byte order.
// The shifts are done unsigned because shifting into the sign bit of an int is best avoided. Bytes
// 1, 2, 0, 0 give 1 + 2 * 256 = 513.
std::int32_t LittleInt32(const std::uint8_t* bytes)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) |
                                     (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                     (static_cast<std::uint32_t>(bytes[2]) << 16) |
                                     (static_cast<std::uint32_t>(bytes[3]) << 24));
}

// The open file with its size; every read is checked against it, so nothing
// the file claims is reserved before the bytes are known to be there.
class CTrackMapInput {
public:
    explicit CTrackMapInput(const std::string& fileName)
    {
        PathKind kind = PathKind::Missing;
        if (!m_file.OpenRegularForRead(fileName, kind)) {
            int code = m_file.LastError();
            // When the system reports no error code, the kind of path supplies one, so the message
            // still has a reason.
            if (code == 0)
                code = kind == PathKind::Folder ? EISDIR : ENODEV;
            throw Exception(std::string(std::strerror(code)));
        }
        m_size = m_file.Size();
        if (m_size < 0)
            throw Exception(std::string(std::strerror(m_file.LastError())));
    }
    CTrackMapInput(const CTrackMapInput&) = delete;
    CTrackMapInput& operator=(const CTrackMapInput&) = delete;

    std::int64_t Size() const { return m_size; }

    // Whether count items of itemSize bytes fit from offset on.
    bool Holds(std::int64_t offset, std::int64_t count, std::int64_t itemSize) const
    {
        // Divides the room left instead of multiplying count by itemSize, so a huge count can't
        // overflow. With 1000 bytes and offset 243, 757 / 4 lets 189 four-byte items through. A
        // count of 0 passes even at the very end of the file; itemSize must not be 0.
        return offset >= 0 && count >= 0 && offset <= m_size && count <= (m_size - offset) / itemSize;
    }

    void ReadAt(std::int64_t offset, void* buffer, std::size_t count)
    {
        if (!Holds(offset, static_cast<std::int64_t>(count), 1))
            throw EFileFormat();
        auto* out = static_cast<char*>(buffer);
        std::size_t done = 0;
        // One read may return fewer bytes than asked for, so this goes on until count is reached.
        // An end of file or a read error here also counts as a format fault.
        while (done < count) {
            const long got = m_file.ReadAt(out + done, count - done, offset + static_cast<std::int64_t>(done));
            if (got <= 0)
                throw EFileFormat();
            done += static_cast<std::size_t>(got);
        }
    }

    std::int32_t ReadInt32(std::int64_t offset)
    {
        std::uint8_t bytes[4];
        ReadAt(offset, bytes, sizeof bytes);
        return LittleInt32(bytes);
    }

private:
    FileHandle m_file;
    std::int64_t m_size = 0;
};

// Widened first, because the magnitude of the smallest 32-bit value doesn't fit in 32 bits.
std::int64_t Magnitude(std::int32_t value)
{
    return std::llabs(static_cast<long long>(value));
}

TrackMapCaptionRefresher g_captionRefresher = nullptr;

} // namespace

std::string TrimTrackMapText(const char* text, std::size_t size)
{
    std::size_t end = size;
    // Compared as unsigned, so that characters from 128 up aren't taken for negative ones and cut
    // off. Only the end is trimmed; text of nothing but blanks and zeros becomes empty.
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return std::string(text, end);
}

std::int32_t TrackMapFiler::HeaderInt32(int offset) const
{
    return LittleInt32(Header.data() + offset);
}

std::int16_t TrackMapFiler::HeaderInt16(int offset) const
{
    return static_cast<std::int16_t>(Header[offset] | (Header[offset + 1] << 8));
}

std::string TrackMapFiler::TrackName() const
{
    return TrimTrackMapText(reinterpret_cast<const char*>(Header.data() + 74), 20);
}

void TrackMapFiler::Read(const std::string& fileName)
{
    // Cleared first, so an exception anywhere below leaves the object marked as not loaded, even
    // if some fields are already overwritten.
    Loaded = false;
    CTrackMapInput input(fileName);
    if (input.Size() < kHeaderSize)
        throw EFileFormat();
    input.ReadAt(0, Header.data(), Header.size());
    if (std::memcmp(Header.data(), kMagic, kMagicSize) != 0)
        throw EFileFormat();
    // The slot count is forced to 200 or 100, so the header in memory can differ from the file's.
    // The section block's layout below depends on it.
    if (SectionSlots() != 200) {
        Header[238] = 100;
        Header[239] = 0;
    }
    const int slotCount = SectionSlots();

    // A count or position the file cannot back is a format fault, found
    // before any block is sized from it.
    const std::int32_t points = PointCount();
    const std::int64_t lengthsAt = static_cast<std::int64_t>(LengthsPosition()) + 3;
    const std::int64_t headingsAt = static_cast<std::int64_t>(HeadingsPosition()) + 3;
    if (points < 0)
        throw EFileFormat();
    if (points > 0 && (!input.Holds(lengthsAt, points, 4) || !input.Holds(headingsAt, points, 4)))
        throw EFileFormat();

    Lengths.assign(static_cast<std::size_t>(points), 0);
    // The extra heading gives an end point equal to the point count a valid index.
    Headings.assign(static_cast<std::size_t>(points) + 1, 0.0f);
    for (std::int32_t i = 0; i < points; ++i)
        Lengths[i] = input.ReadInt32(lengthsAt + 4 * static_cast<std::int64_t>(i));
    for (std::int32_t i = 0; i < points; ++i) {
        const std::int32_t bits = input.ReadInt32(headingsAt + 4 * static_cast<std::int64_t>(i));
        // The four bytes are a float's bit pattern; they are copied, not converted, after
        // LittleInt32 has put them in order.
        std::memcpy(&Headings[i], &bits, sizeof bits);
    }

    const std::int64_t sectionsAt = static_cast<std::int64_t>(SectionsPosition()) - 1;
    // Checks only that the start lies within the file; the reads below check their own ranges.
    if (!input.Holds(sectionsAt, 0, 1))
        throw EFileFormat();
    SectionDistances.assign(slotCount, 0);
    SectionEndPoints.assign(slotCount, 0);
    SectionCount = slotCount;
    std::int64_t largest = 0;
    // Used sections come first, with distances that grow in magnitude. The first zero or
    // non-growing entry ends the list: 300, -800, 700 gives two sections.
    for (int k = 0; k < slotCount; ++k) {
        SectionDistances[k] = input.ReadInt32(sectionsAt + 4 * k);
        const std::int64_t magnitude = Magnitude(SectionDistances[k]);
        if (SectionDistances[k] == 0 || magnitude <= largest) {
            SectionCount = k;
            break;
        }
        largest = magnitude;
    }
    for (int k = 0; k < SectionCount; ++k) {
        // The block holds all distances, then all end points, then all names, each table sized for
        // slotCount and not SectionCount. With 100 slots the end points start 400 bytes in and the
        // names 800 bytes in.
        const std::int32_t end = input.ReadInt32(sectionsAt + 4 * slotCount + 4 * k);
        // An end equal to points is allowed. The geometry code uses these values as indexes
        // without checking them again.
        if (end < 0 || end > points)
            throw EFileFormat();
        SectionEndPoints[k] = end;
    }
    SectionNames.assign(SectionCount, std::string());
    for (int k = 0; k < SectionCount; ++k) {
        char name[kSectionNameSize];
        input.ReadAt(sectionsAt + 8 * slotCount + kSectionNameSize * k, name, sizeof name);
        SectionNames[k] = TrimTrackMapText(name, sizeof name);
    }
    Loaded = true;
    FileName = fileName;
}

TrackMapFiler& CurrentTrackMap()
{
    // Made on the first call. A load replaces the contents but not the object, so the reference
    // stays good while its vectors change.
    static TrackMapFiler map;
    return map;
}

TSafeWinControlList& LiveTrackMaps()
{
    static TSafeWinControlList list;
    return list;
}

void SetTrackMapCaptionRefresher(TrackMapCaptionRefresher refresher)
{
    g_captionRefresher = refresher;
}

bool LoadTrackMapFile(const std::string& fileName)
{
    bool loaded = false;
    try {
        TrackMapFiler map;
        map.Read(fileName);
        CurrentTrackMap() = std::move(map);
        loaded = true;
    } catch (const Exception& error) {
        const QWidget* active = QApplication::activeWindow();
        ShowMessageBox(QStringLiteral("Error loading file ") + AnsiToUnicode(fileName) + "\n" +
                           error.Message(),
                       active != nullptr ? active->windowTitle() : QString(), MB_OK | MB_ICONINFORMATION);
    }
    // No refresher is installed at first; until then a load leaves the captions as they are.
    if (g_captionRefresher != nullptr) {
        for (QWidget* gauge : LiveTrackMaps().Controls())
            g_captionRefresher(gauge);
    }
    return loaded;
}
