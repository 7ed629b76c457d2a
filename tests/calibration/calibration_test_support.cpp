/*
 * Implements the configurable test pin and builds the byte streams that calibration tests read and
 * write. The pin derives its analog or digital kind from its input type and can be cloned,
 * compared and assigned. The body helpers run a calibration's Save or Load over a string stream,
 * with the global CurrentArchive pointing at a local archive for the duration of the call. The
 * remaining builders write a common block or a whole version-1 file field by field, so their write
 * order is the format.
 */
#include "calibration_test_support.h"

#include "foundation/file_chunk.h"
#include "foundation/live_objects.h"
#include "foundation/object_archive.h"
#include "foundation/stream_io.h"

#include <cstring>
#include <sstream>

namespace caltest {

// Worked out from InputType on each call, so changing that field changes the answer at once. No
// type is in both this list and the digital one; 3, 4 and 24 are in neither and are covered by the
// lambda and switch queries.
bool CCalPin::IsAnalog() const
{
    switch (InputType) {
    case 0: case 1: case 2: case 7: case 8: case 9: case 10: case 11: case 16: case 17: case 18: case 19:
    case 20: case 21: case 22: case 23: case 27: case 28: case 31: case 32: case 33: case 34:
        return true;
    default:
        return false;
    }
}

bool CCalPin::IsDigital() const
{
    switch (InputType) {
    case 5: case 6: case 12: case 13: case 14: case 15: case 25: case 26: case 29: case 30:
        return true;
    default:
        return false;
    }
}

// The copy is allocated here and handed out as a raw pointer, bound to the given device instead of
// the source's.
IDevicePin* CCalPin::Clone(IQuarnDevice* device) const
{
    auto* copy = new CCalPin(*this);
    copy->SetDevice(device);
    return copy;
}

bool CCalPin::IsEqual(const IDevicePin* other) const
{
    // A null or a pin of another class yields null here, and the && chain below then stops before
    // reading any field.
    const auto* same = dynamic_cast<const CCalPin*>(other);
    // Two missing channels are equal, one missing is not. Present ones are compared by id, data
    // type and exponent only.
    const auto channelsEqual = [](const std::optional<CHANNEL_LIST_ENTRY>& a,
                                  const std::optional<CHANNEL_LIST_ENTRY>& b) {
        return a.has_value() == b.has_value()
            && (!a || (a->Id == b->Id && a->DataType == b->DataType && a->DecimalExponent == b->DecimalExponent));
    };
    return same && CFakeInputPin::IsEqual(other) && same->InputType == InputType && same->Method == Method
        && same->Gain == Gain && same->Timeout == Timeout && same->PullUp == PullUp && same->Speed == Speed
        && same->Compensation == Compensation && same->Name == Name && channelsEqual(same->Channel, Channel);
}

void CCalPin::Assign(const IDevicePin* other)
{
    const auto* same = dynamic_cast<const CCalPin*>(other);
    // Null, a pin of another class or the pin itself leaves everything as it was.
    if (!same || same == this)
        return;
    InputType = same->InputType;
    Method = same->Method;
    Gain = same->Gain;
    Timeout = same->Timeout;
    PullUp = same->PullUp;
    Speed = same->Speed;
    Compensation = same->Compensation;
    Name = same->Name;
    Channel = same->Channel;
    ChannelId = same->ChannelId;
    Setting = same->Setting;
    Visible = same->Visible;
    // The calibration is cloned for this pin so that the two pins never share one object. A source
    // without one passes null.
    SetCalibration(same->Calibration ? same->Calibration->Clone(this) : nullptr);
}

// Gives every channel the same id, 500, and keeps ChannelId in step with the record. Returning the
// pin lets calls be chained.
CCalPin& CCalPin::WithChannel(std::int16_t dataType, std::int16_t unit, std::int16_t exponent, std::int16_t word46)
{
    CHANNEL_LIST_ENTRY entry {};
    entry.Id = 500;
    entry.DataType = dataType;
    entry.Units = unit;
    entry.DecimalExponent = exponent;
    entry.Spare1 = word46;
    Channel = entry;
    ChannelId = entry.Id;
    return *this;
}

std::string SaveBody(ICalibration& calibration)
{
    std::ostringstream stream(std::ios::binary);
    qrn::CArchiveImpl<std::string> archive(&stream, nullptr);
    // Must be set before Save and reset before returning, because the archive is a local object.
    CurrentArchive = &archive;
    calibration.Save(stream, calibration.GetVersion());
    CurrentArchive = nullptr;
    return stream.str();
}

void LoadBody(ICalibration& target, const std::string& body)
{
    std::istringstream stream(body, std::ios::binary);
    qrn::CArchiveImpl<std::string> archive(nullptr, &stream);
    CurrentArchive = &archive;
    try {
        target.Load(stream, 1);
    } catch (...) {
        CurrentArchive = nullptr;
        throw;
    }
    CurrentArchive = nullptr;
}

// Layout: the text for an absent pin, the name, then custom, editable and loadable as one byte
// each.
std::string CommonBlock(const std::string& name, bool custom, bool editable, bool loadable)
{
    std::ostringstream out(std::ios::binary);
    WriteStreamString(out, "NULL_PTR");
    WriteStreamString(out, name);
    WriteStreamByte(out, custom ? 1 : 0);
    WriteStreamByte(out, editable ? 1 : 0);
    WriteStreamByte(out, loadable ? 1 : 0);
    return out.str();
}

std::string VersionOneFile(std::int16_t code, VersionOneColumn input, VersionOneColumn output,
                           const std::vector<std::pair<std::int16_t, std::int16_t>>& points)
{
    std::ostringstream out(std::ios::binary);
    TFileDescriptionBlock block;
    block.SetDescription("Calibration table");
    // Counts the CALFILE chunk itself: CALFILE, CALDESC, two CAL_COL and CALTABL.
    block.ChunkCount = 5;
    block.EndMarker = TFileDescriptionBlock::kEndMarker;
    WriteChunkHeader(TFileDescriptionBlock::kSize, 1, "CALFILE", out);
    StreamWriteDescriptionBlock(block, out);
    // Zero-filled, with three int16 fields at the front: row count at offset 0, column count at 2,
    // method code at 4.
    unsigned char description[48] = {};
    const auto count = static_cast<std::int16_t>(points.size());
    const std::int16_t columns = 2;
    std::memcpy(description, &count, 2);
    std::memcpy(description + 2, &columns, 2);
    std::memcpy(description + 4, &code, 2);
    const std::string text = "old text";
    // The chunk length covers the block and the text after it, here 48 + 8 = 56 bytes.
    WriteChunkHeader(static_cast<std::int32_t>(48 + text.size()), 1, "CALDESC", out);
    out.write(reinterpret_cast<const char*>(description), sizeof description);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Input column first, matching the x, y order of the points. Data type sits at offset 0 and
    // exponent at 4.
    for (const VersionOneColumn& c : {input, output}) {
        unsigned char column[16] = {};
        std::memcpy(column, &c.DataType, 2);
        std::memcpy(column + 4, &c.Exponent, 2);
        WriteChunk(column, sizeof column, 1, "CAL_COL", out);
    }
    // Each point is two int16 values, so three points make a 12-byte chunk.
    WriteChunkHeader(static_cast<std::int32_t>(4 * points.size()), 1, "CALTABL", out);
    for (const auto& [x, y] : points) {
        WriteStreamShort(out, x);
        WriteStreamShort(out, y);
    }
    return out.str();
}

} // namespace caltest
