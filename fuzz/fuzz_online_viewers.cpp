// The row and graph builders of the online viewers over hostile device
// tables and configuration images. The first byte picks the builder:
//   0  diagnostic events: the 3600-byte table and 4-byte counter as read,
//      then the diagnostic log section of the image;
//   1  engine log histogram: area width and height (two little-endian
//      words), the family's timer rate (one word), then the 816-byte record;
//   2  tell-tales: the min/max section of the image, then the 40 values.
// Missing bytes are zeros. Every count stays inside its array, every row
// names an entry that exists and every point of the graph stays in its plot.
#include "config/document/device_config_t.h"
#include "config/tree/calc_item_sections.h"
#include "config/tree/function_sections.h"
#include "device/kvr/dev_wft.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/fuzz_support.h"
#include "online/diag_log_events.h"
#include "online/engine_log_histogram.h"
#include "online/telltale_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The input from the offset on, cut or padded with zeros to the size.
std::vector<std::uint8_t> Part(const std::uint8_t* data, std::size_t size, std::size_t offset, std::size_t count)
{
    // Starting from zeros gives a short input the same fixed-size block as a long one, so callers
    // can index and copy the whole count without checking the input's size.
    std::vector<std::uint8_t> bytes(count, 0);
    // The subtraction below is unsigned: past the end it would wrap to a huge number, and the copy
    // would read outside the input. An offset at or past the end leaves all zeros.
    if (offset < size)
        std::memcpy(bytes.data(), data + offset, std::min(count, size - offset));
    return bytes;
}

std::uint16_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    // Low byte first, whatever the host's byte order: 0x34, 0x12 gives 0x1234. The caller must
    // hold at least at + 2 bytes.
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// One document serves every input of the process, so edits outlive the call. Each builder
// overwrites its whole section, padding included, before reading it, so nothing in that section is
// left from an earlier input.
CDeviceConfigT<Dev_WFT>& Document()
{
    kvrfuzz::QuietChannelFilers();
    static CDeviceConfigT<Dev_WFT> document;
    return document;
}

void DiagnosticEvents(const std::uint8_t* data, std::size_t size)
{
    // Offsets count from after the selector byte: the table starts at 0, the counter at 3600 and
    // the section at 3604. An input that ends inside the table therefore leaves the counter and
    // section zero.
    const std::vector<std::uint8_t> table = Part(data, size, 0, diag_log_view::kTableBytes);
    const std::vector<std::uint8_t> total = Part(data, size, diag_log_view::kTableBytes, 4);
    const std::vector<std::uint8_t> section =
        Part(data, size, diag_log_view::kTableBytes + 4, static_cast<std::size_t>(function_sections::kDiagnosticLogsBytes));
    CDeviceConfigT<Dev_WFT>& document = Document();
    document.WriteImage().Edit([&section](std::span<std::uint8_t> image) {
        std::uint8_t* written = nullptr;
        GetDiagnosticLogSettings(image, written);
        std::memcpy(written, section.data(), section.size());
    });
    const std::uint8_t* block = nullptr;
    GetDiagnosticLogSettings(document.GetConstImage(), block);

    diag_log_view::CDiagLogEvents events;
    events.SetConfig(&document);
    events.SetFromDevice(table.data(), total.data());
    // Two passes over the same loaded table: first with incomplete records and relative start
    // times, then with complete ones only and absolute times. The flags are set before each
    // BuildEntries.
    for (const bool include : {true, false}) {
        events.IncludeIncomplete = include;
        events.AbsoluteStartTimes = !include;
        events.BuildEntries();
        const int count = events.GetEntryCount();
        KVR_FUZZ_REQUIRE(count >= 0 && count <= diag_log_view::kSlots);
        for (int i = 0; i < count; ++i) {
            const diag_log_view::CDLEntry& entry = events.Entries()[static_cast<std::size_t>(i)];
            const diag_log_view::DIAG_LOG_RECORD& record = *entry.Record;
            // An entry points into the record array held by events, not to a copy, so its address
            // must fall within the slots.
            KVR_FUZZ_REQUIRE(entry.Record >= events.Records().data()
                             && entry.Record < events.Records().data() + diag_log_view::kSlots);
            // A slot whose start, end and checksum are all zero counts as empty and gets no entry.
            KVR_FUZZ_REQUIRE(record.Start != 0 || record.End != 0 || record.Checksum != 0);
            KVR_FUZZ_REQUIRE(entry.Complete == (diag_log_view::ComputeChecksum(record) == record.Checksum));
            KVR_FUZZ_REQUIRE(include || entry.Complete);
            // Entries run from the highest event number down; equal numbers may stand next to each
            // other.
            KVR_FUZZ_REQUIRE(i == 0 || events.Entries()[static_cast<std::size_t>(i - 1)].Record->Event >= record.Event);
            KVR_FUZZ_REQUIRE(events.GetEntryNumberText(i) == std::to_string(record.Event));
            const std::string time = events.GetEntryTimeText(i);
            KVR_FUZZ_REQUIRE(time == "N/A" || time.ends_with(" (Hrs)"));
            const std::string duration = events.GetEntryDurationText(i);
            KVR_FUZZ_REQUIRE(duration == "N/A" || duration.ends_with(" (s)"));
            const std::string condition = events.GetEntryConditionText(i);
            // Exactly one holds: a condition is found, or the text says that none matches.
            KVR_FUZZ_REQUIRE(events.FindCondition(record).has_value() != (condition == "(No matching condition found)"));
        }
        // The index one past the last entry, and -1 below, must get the neutral answer instead of
        // reaching outside the list.
        KVR_FUZZ_REQUIRE(events.GetEntryConditionText(count) == "N/A");
        KVR_FUZZ_REQUIRE(!events.GetEntryFlag(-1));
    }
    KVR_FUZZ_REQUIRE(events.GetTotalHoursText().ends_with(" (Hrs)"));
}

void Histogram(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> head = Part(data, size, 0, 6);
    const std::vector<std::uint8_t> bytes = Part(data, size, 6, sizeof(ENGINE_LOG_DATA));
    ENGINE_LOG_DATA record;
    std::memcpy(&record, bytes.data(), sizeof record);
    DEVICE_FAMILY_INFO family {};
    // The rate may be 0, and the running time must still yield a text.
    family.TimingBase = Word(head, 4);
    // The remainder keeps each side within 0 to 4095, zero included: a word of 5000 gives 904.
    const engine_log_view::Rect area {0, 0, Word(head, 0) % 4096, Word(head, 2) % 4096};
    // Text width is a fixed 7 per character, so "5000" measures 28 and the layout needs no real
    // font.
    const engine_log_view::TextMetrics metrics {[](const std::string& text) { return static_cast<int>(text.size()) * 7; },
                                                13};

    KVR_FUZZ_REQUIRE(!engine_log_view::RunningTimeText(record, &family).empty());
    const engine_log_view::HISTOGRAM_RANGE range = engine_log_view::FindHistogramRange(record);
    const engine_log_view::HistogramLayout layout =
        engine_log_view::LayoutHistogram(record, range, area, metrics, &family);
    // Without a valid range there is no polygon, and the bin arithmetic below has no meaning.
    if (!range.Valid) {
        KVR_FUZZ_REQUIRE(layout.Polygon.empty());
        return;
    }
    // EndBin is exclusive. This check also keeps the subtraction below from wrapping and bins at 1
    // or more.
    KVR_FUZZ_REQUIRE(range.FirstBin < range.EndBin && range.EndBin <= engine_log_view::kBins);
    const std::size_t bins = range.EndBin - range.FirstBin;
    // Ten bins give a capacity of 25 and 23 points, two fewer. The limit of 407 corresponds to 201
    // bins.
    KVR_FUZZ_REQUIRE(layout.PolygonCapacity == 2 * bins + 5 && layout.PolygonCapacity <= 407);
    KVR_FUZZ_REQUIRE(layout.Polygon.size() == 2 * bins + 3);
    const engine_log_view::Rect& plot = layout.Plot;
    // A plot too small for its margins turns over; the points stay between its edges.
    for (const engine_log_view::Point& point : layout.Polygon) {
        KVR_FUZZ_REQUIRE(point.X >= std::min(plot.Left, plot.Right) && point.X <= std::max(plot.Left, plot.Right));
        KVR_FUZZ_REQUIRE(point.Y >= std::min(plot.Top, plot.Bottom) && point.Y <= std::max(plot.Top, plot.Bottom));
    }
    KVR_FUZZ_REQUIRE(layout.TimeTicks.size() == 5 && layout.RpmTicks.size() == 5);
    // Separators may appear only above a scale of 3.0; at exactly 3.0 there must be none.
    KVR_FUZZ_REQUIRE(layout.XScale > 3.0 || layout.Separators.empty());
    KVR_FUZZ_REQUIRE(layout.Arrows.size() <= bins);
}

void Telltales(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> section = Part(data, size, 0, telltale_view::kSectionBytes);
    const std::vector<std::uint8_t> bytes = Part(data, size, telltale_view::kSectionBytes, 2 * telltale_view::kItems);
    std::int16_t values[telltale_view::kItems];
    std::memcpy(values, bytes.data(), sizeof values);
    CDeviceConfigT<Dev_WFT>& document = Document();
    document.WriteImage().Edit([&section](std::span<std::uint8_t> image) {
        std::uint8_t* written = nullptr;
        GetMinMaxSettings(image, written);
        std::memcpy(written, section.data(), section.size());
    });
    const std::uint8_t* block = nullptr;
    GetMinMaxSettings(document.GetConstImage(), block);

    const int count = telltale_view::ItemCount(block);
    KVR_FUZZ_REQUIRE(count >= 0 && count <= telltale_view::kItems);
    // The rows are built first without values, when every value text must be empty, then with
    // those from the input.
    for (const std::int16_t* shown : {static_cast<const std::int16_t*>(nullptr), static_cast<const std::int16_t*>(values)}) {
        const std::vector<telltale_view::TelltaleRow> rows =
            telltale_view::BuildTelltaleRows(block, document.GetChannelList(), shown);
        KVR_FUZZ_REQUIRE(rows.size() <= static_cast<std::size_t>(count));
        int previous = -1;
        for (const telltale_view::TelltaleRow& row : rows) {
            // Starting from -1, item numbers must strictly rise, so no item is listed twice; gaps
            // are allowed, as there may be fewer rows than items.
            KVR_FUZZ_REQUIRE(row.Item > previous && row.Item < count);
            KVR_FUZZ_REQUIRE(row.Channel > 0 && row.Channel == telltale_view::ItemChannel(block, row.Item));
            KVR_FUZZ_REQUIRE(row.Kind == "Maximum" || row.Kind == "Minimum");
            KVR_FUZZ_REQUIRE(shown != nullptr || row.Value.empty());
            // The report line is 79 characters long whatever the lengths of the name and value.
            KVR_FUZZ_REQUIRE(
                telltale_view::TelltaleReportLine(row.Name, row.Abbreviation, row.Kind, row.Value).size() == 79);
            previous = row.Item;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The selector wraps, so every byte picks a builder: 7 gives 1, the histogram. An input of one
    // byte runs its builder on zeros alone.
    switch (data[0] % 3) {
    case 0: DiagnosticEvents(data + 1, size - 1); break;
    case 1: Histogram(data + 1, size - 1); break;
    default: Telltales(data + 1, size - 1); break;
    }
    return 0;
}
