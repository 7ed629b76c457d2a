/*
 * Writes one logged-data file from the parts gathered in LogConversionInputs. PlanLoggedDataFile
 * first fixes the channel counts and every section's position without touching the disk, and the
 * writer and LdChannels both work from that plan. WriteLoggedDataFile then writes the sections
 * front to back, checking the file position against the plan as it goes, and has the channels'
 * samples decoded into the data area. What is known only after decoding, such as the channel
 * descriptors and the normal header, is filled in by seeking back to space left for it. The
 * channels come either from an LdChannels made here or from a decode-ahead object that already
 * holds them.
 */
#include "logging/log_conversion.h"

#include "comms/comms_messages.h"
#include "details/logged_data_filer.h"
#include "foundation/file_exceptions.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "logging/log_file_var.h"
#include "logging/logging_rates.h"
#include "logging/logging_readout.h"
#include "logging/sector_decoder.h"
#include "platform/paths.h"
#include "platform/system_memory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Highest believable channel counts in the logging block. A count above its limit makes the
// planner recount the entries instead of trusting the number.
constexpr std::uint16_t kMaxNormal = 1000;
constexpr std::uint16_t kMaxFastest = 50;

// Copies the bytes rather than casting the pointer, because fields in the logging block need not
// be aligned for T. The caller makes sure that sizeof(T) bytes are readable at p.
template <class T>
T Get(const std::uint8_t* p)
{
    T value {};
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Writes as many bytes as T has, so the argument's type is part of the record layout. Callers
// passing a literal name the type, as in Put<std::int16_t>(p, 3), since a plain int would
// overwrite the next field.
template <class T>
void Put(std::uint8_t* p, T value)
{
    std::memcpy(p, &value, sizeof value);
}

// Copies at most size - 1 bytes and writes no terminator itself, so the field must be zeroed
// beforehand. An 8-byte field keeps at most 7 characters of text. The size must not be 0, as size
// - 1 would wrap.
void PutText(std::uint8_t* field, std::size_t size, const std::string& text)
{
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Throws when the file is not exactly at the planned position. The pointers at the front of the
// file are written before the sections they point to, so a section that came out longer or shorter
// would leave them pointing at the wrong bytes.
void Expect(CSafeFileHandle& file, std::uint32_t position, const char* expression)
{
    if (file.Tell() != position)
        throw EFileWriteFailure(std::string("Attempting to write to invalid file position (") + expression + ")",
                                file.Name(), 0);
}

// Counts entries up to the first whose leading 16-bit word is zero or negative, or up to the
// limit. Entries after such a gap are not counted.
std::int16_t CountLeading(const std::uint8_t* entries, int limit)
{
    std::int16_t n = 0;
    while (n < limit && Get<std::int16_t>(entries + n * logging_block::kEntryBytes) > 0)
        ++n;
    return n;
}

// Highest and lowest rate over the list.
std::pair<std::int16_t, std::int16_t> RateRange(const std::uint8_t* entries, int count)
{
    // An empty list gives 0 for both. Otherwise the first entry sets both values; without that,
    // low would stay at its starting 0 whatever the rates are.
    std::int16_t high = 0, low = 0;
    for (int i = 0; i < count; ++i) {
        // The rate code comes from the logger's data, so it is clamped before it indexes the
        // table.
        const auto rate = static_cast<std::int16_t>(
            LogRates[static_cast<std::size_t>(ClampRateCode(Get<std::int16_t>(entries + i * logging_block::kEntryBytes +
                                                                               logging_block::kEntryRateCode)))]);
        high = i == 0 ? rate : std::max(high, rate);
        low = i == 0 ? rate : std::min(low, rate);
    }
    return {high, low};
}

// Builds the doubly linked descriptors as one block to be written at position. The links are
// absolute file positions: with descriptors of S bytes starting at P, the second one sits at P +
// S, has previous P and next P + 2S. The first has previous 0 and the last has next 0. Call it
// after decoding, since it takes each channel's extremes and CRC from the channel itself.
std::vector<std::uint8_t> DescriptorList(const std::vector<ILogFileVar*>& list, std::uint32_t position,
                                         const LogConversionInputs& in)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const ILogFileVar& var = *list[i];
        LdDescriptor d;
        const std::uint32_t at = position + static_cast<std::uint32_t>(i) * ld_format::kDescriptorBytes;
        d.previous = i == 0 ? 0 : at - ld_format::kDescriptorBytes;
        d.next = i + 1 < list.size() ? at + ld_format::kDescriptorBytes : 0;
        d.dataStart = var.GetDataStart();
        d.is32Bit = var.Is32Bit();
        // Turns bytes into samples: 400 bytes are 100 samples of a 32-bit channel or 200 of a
        // 16-bit one.
        d.samples = var.GetDataSize() / (d.is32Bit ? 4u : 2u);
        d.channelId = Get<std::int16_t>(var.GetLogInfo() + logging_block::kEntryChannel);
        d.rate = static_cast<std::int16_t>(LogRates[static_cast<std::size_t>(ClampRateCode(var.GetRateCode()))]);
        // The units lookup is optional; without it the descriptor keeps its default units.
        if (in.units)
            d.units = in.units(d.channelId);
        d.largest = var.GetMax();
        d.smallest = var.GetMin();
        d.crc = ~var.GetCrc();
        const auto record = BuildDescriptor(d);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

} // namespace

// In quiet mode nothing is shown and the caption is dropped; only the text joins the collected
// comms messages, so an unattended run never waits for an answer.
void ShowLoggingWarning(const QString& text, const QString& caption, bool quiet)
{
    if (quiet) {
        AddCommsQuietMessage(text);
        return;
    }
    PromptRequest request;
    request.Text = text;
    request.Caption = caption;
    request.Flags = MB_OK | MB_ICONWARNING;
    GetPromptSeam().Ask(request);
}

// Keeps the end of a path, which tells more than its start, behind "...". With width 42, a
// 60-character path without doubled delimiters gives "..." and its last 39 characters, 42 in all.
// Widths below 3 are turned away first because width - 3 would go negative and become a huge size.
std::string ShortenPathText(const std::string& text, int width)
{
    if (width < 3 || text.size() < 5)
        return text;
    // A doubled delimiter counts as one character when deciding whether the text fits, but the
    // text itself is not changed. A 43-character path with one doubled delimiter therefore passes
    // whole at width 42.
    std::size_t length = text.size();
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == PathDelimiter && text[i + 1] == PathDelimiter) {
            --length;
            ++i;
        }
    }
    if (length <= static_cast<std::size_t>(width))
        return text;
    const std::size_t take = std::min<std::size_t>(text.size(), static_cast<std::size_t>(width - 3));
    std::string tail = text.substr(text.size() - take);
    // A tail starting with a single delimiter loses it, making the result one character shorter. A
    // doubled delimiter stays, so it is not cut in half.
    if (tail.size() >= 2 && tail[0] == PathDelimiter && tail[1] != PathDelimiter)
        tail.erase(0, 1);
    if (take < 2)
        return text;
    return "..." + tail;
}

// Fills a fixed-size record at fixed offsets; next is the absolute position of the following
// record, or 0 for the last. The record starts zeroed, which ends the texts and leaves the unit
// fields 0 when the channel's units were not found.
std::array<std::uint8_t, ld_format::kTellTaleRecordBytes> BuildTellTaleRecord(std::uint32_t next,
                                                                              const LdTellTale& t,
                                                                              const LdChannelUnits& units)
{
    std::array<std::uint8_t, ld_format::kTellTaleRecordBytes> r {};
    Put(r.data() + 0, next);
    PutText(r.data() + 4, 512, t.conditions);
    Put(r.data() + 516, t.channelId);
    // This value stands unless units are found and are of the off/on kind, which replaces it with
    // 0 and also forces the offset to 0.
    Put<std::int16_t>(r.data() + 518, 3);
    if (units.found) {
        if (units.offOn)
            Put<std::int16_t>(r.data() + 518, 0);
        Put<std::int16_t>(r.data() + 520, units.offOn ? 0 : units.offset);
        Put(r.data() + 522, units.multiplier);
        Put(r.data() + 524, units.divisor);
        Put(r.data() + 526, units.decimals);
        PutText(r.data() + 528, 30, units.name);
        PutText(r.data() + 560, 8, units.abbreviation);
        PutText(r.data() + 568, 8, units.unitsAbbreviation);
    }
    Put(r.data() + 576, t.kind);
    Put(r.data() + 578, t.value);
    return r;
}

// Works out counts and layout from the inputs alone, without file access or messages, so that a
// plan can be made early and compared with a later one. A layout that cannot be made is reported
// through fits, and plan.layout then keeps its defaults.
LdFilePlan PlanLoggedDataFile(const LogConversionInputs& in)
{
    LdFilePlan plan;
    plan.logging = in.logging;
    // The plan works on its own copy of the logging block, brought to exactly the full block size.
    // A short or empty input is filled with zeros, so the reads at fixed offsets stay inside it
    // and find counts of 0.
    plan.logging.resize(logging_block::kBytes, 0);
    std::uint8_t* block = plan.logging.data();
    const bool loggedData = (in.what & LogWhatLoggedData) != 0;
    // The counts are read unsigned here, so a negative one is also out of range: -1 reads as
    // 65535. One bad count makes both be recounted, and afterwards they lie within 0 to 1000 and 0
    // to 50. The corrected numbers go into the copied block too, so later readers of the block
    // agree with the plan.
    if (loggedData && (Get<std::uint16_t>(block + logging_block::kNormalCount) > kMaxNormal ||
                       Get<std::uint16_t>(block + logging_block::kFastestCount) > kMaxFastest)) {
        plan.recounted = true;
        Put(block + logging_block::kNormalCount, CountLeading(block + logging_block::kNormalEntries, kMaxNormal));
        Put(block + logging_block::kFastestCount, CountLeading(block + logging_block::kFastestEntries, kMaxFastest));
    }
    plan.normalCount = loggedData ? Get<std::int16_t>(block + logging_block::kNormalCount) : 0;
    plan.fastestCount = loggedData ? Get<std::int16_t>(block + logging_block::kFastestCount) : 0;
    // Fastest channels without any frames get no room in the layout, though plan.fastestCount
    // keeps its number.
    const bool withFastest = plan.fastestCount > 0 && in.fastestFrames > 0;

    const bool withConfig = in.configImage != nullptr;
    // Added in 64 bits and then capped at the 32-bit maximum for the layout. In 32 bits,
    // 0xFFFFFFF0 plus 0x20 would wrap to a length of 0x10.
    plan.configLength = withConfig ? std::uint64_t {in.configImageSize} + in.customisations.size() : 0;
    LdLayoutInputs& layoutInputs = plan.layoutInputs;
    // The length is later stored in a signed 16-bit field, whose largest value is 32767; longer
    // text is cut there.
    layoutInputs.copyrightLength = static_cast<std::uint32_t>(std::min<std::size_t>(in.copyright.size(), 32767));
    layoutInputs.configLength = static_cast<std::uint32_t>(std::min<std::uint64_t>(plan.configLength, 0xFFFFFFFFu));
    layoutInputs.engineLogs = (in.what & LogWhatEngineLogs) != 0;
    layoutInputs.tellTales = (in.what & LogWhatTellTales) ? static_cast<std::uint32_t>(in.tellTales.size()) : 0;
    layoutInputs.loggedData = loggedData;
    layoutInputs.normalChannels = static_cast<std::uint32_t>(std::max<std::int16_t>(plan.normalCount, 0));
    layoutInputs.fastestChannels = withFastest ? static_cast<std::uint32_t>(plan.fastestCount) : 0;
    const auto layout = PlanLoggedDataLayout(layoutInputs);
    plan.fits = layout.has_value();
    if (layout)
        plan.layout = *layout;
    return plan;
}

// Compares the whole logging block as well as the positions, since different channels can lead to
// the same layout. A plan that does not fit equals nothing, not even itself.
bool SamePlan(const LdFilePlan& a, const LdFilePlan& b)
{
    const LdLayout& x = a.layout;
    const LdLayout& y = b.layout;
    return a.fits && b.fits && a.logging == b.logging && a.recounted == b.recounted && a.normalCount == b.normalCount &&
        a.fastestCount == b.fastestCount && a.configLength == b.configLength && x.headerEnd == y.headerEnd &&
        x.eeData == y.eeData && x.eventHeader == y.eventHeader && x.engineLogs == y.engineLogs &&
        x.tellTaleData == y.tellTaleData && x.normalDescriptors == y.normalDescriptors &&
        x.fastestHeader == y.fastestHeader && x.data == y.data;
}

// Creates the channel objects in two passes: the first finds the largest channel so that the
// memory budget can be fitted to it, the second builds the channels with that budget. The channels
// are handed pointers to the shared memory and to out, so both must stay alive while the channels
// are in use.
LdChannels::LdChannels(const LogConversionInputs& in, const LdFilePlan& plan, CSafeFileHandle& out)
{
    const std::uint8_t* block = plan.logging.data();
    const std::uint32_t page = static_cast<std::uint32_t>(GetMemoryPageSize());
    const std::size_t tempSector = GetFileSystemBlockSize(in.tempFolder);
    std::uint64_t largest = 0;
    const auto note = [&](const std::uint8_t* entries, int count, std::uint32_t frames) {
        for (int i = 0; i < count; ++i)
            largest = std::max(largest, LogVarSampleBytes(entries + i * logging_block::kEntryBytes, frames));
    };
    note(block + logging_block::kNormalEntries, plan.normalCount, in.normalFrames);
    note(block + logging_block::kFastestEntries, plan.fastestCount, in.fastestFrames);
    const std::uint32_t budget = FitLogVarBudget(GetLogVarBudget(block, GetPhysicalMemorySize(), page), largest, page);
    memory = std::make_unique<CLogVarMemory>(
        page, tempSector, budget,
        static_cast<std::size_t>(std::max<int>(plan.normalCount, 0) + std::max<int>(plan.fastestCount, 0)));
    // The channels lie one after another from the start of the data area, normal ones before
    // fastest. Init takes a channel's start and returns the bytes it occupies: with data at 4096
    // and a first channel of 800 bytes, the second starts at 4896. When all are made, end is the
    // position just past the last one.
    end = plan.layout.data;
    auto make = [&](const std::uint8_t* entries, int count, std::uint32_t frames, std::vector<ILogFileVar*>& list) {
        for (int i = 0; i < count; ++i) {
            auto var = std::make_unique<CLogFileVar>(static_cast<std::int16_t>(i), page, tempSector, budget,
                                                     in.tempFolder, memory.get());
            var->SetDirectOutput(&out);
            end += var->Init(end, entries + i * logging_block::kEntryBytes, frames);
            // The list keeps a plain pointer while owned keeps the object. Moving the unique_ptr
            // does not move the channel, so the pointer stays valid as long as owned holds it.
            list.push_back(var.get());
            owned.push_back(std::move(var));
        }
    };
    make(block + logging_block::kNormalEntries, plan.normalCount, in.normalFrames, normal);
    make(block + logging_block::kFastestEntries, plan.fastestCount, in.fastestFrames, fastest);
}

// Returns false only when the file cannot be opened; a layout that does not fit or a wrong file
// position is thrown. An exception can leave a partly written file behind, so the caller must not
// treat the file as whole until this returns true.
bool WriteLoggedDataFile(const LogConversionInputs& in, IProgress* progressOrNull)
{
    CProgressNestedSection progress(0, 100, progressOrNull);
    const LdFilePlan plan = PlanLoggedDataFile(in);
    if (plan.recounted)
        ShowLoggingWarning(QString::fromUtf8(kInvalidLoggingText), QString::fromUtf8(kInvalidLoggingCaption),
                           in.quiet);
    if (!plan.fits)
        throw EFileWriteFailure("The logged-data file would pass the largest position it can hold", in.outputPath, EFBIG);
    const LdLayout& layout = plan.layout;
    const LdLayoutInputs& layoutInputs = plan.layoutInputs;
    const std::uint8_t* block = plan.logging.data();
    const bool loggedData = (in.what & LogWhatLoggedData) != 0;
    const std::int16_t normalCount = plan.normalCount;
    const std::int16_t fastestCount = plan.fastestCount;
    const bool withConfig = in.configImage != nullptr;
    const std::uint64_t configLength = plan.configLength;
    // The channels were decoded ahead into the work file: the sections
    // before them go in beside them through a handle of their own.
    IDecodeAhead* const ahead = loggedData ? in.ahead : nullptr;

    progress.BeginUpdate();
    progress.SetPercent(2);
    progress.SetOperation("Opening output file " + ShortenPathText(in.outputPath, 42));
    progress.EndUpdate();
    CSafeFileHandle head;
    // With a work path the existing work file is opened and not created, because it may already
    // hold decoded samples. Otherwise the output file itself is created.
    const bool atWork = !in.workPath.empty();
    if (!head.Open(atWork ? in.workPath : in.outputPath,
                   PositionedFile::OpenRead | PositionedFile::OpenWrite | (atWork ? 0u : PositionedFile::OpenCreate)))
        return false;
    // Without decode-ahead, out and head are the same handle and share one position. With it they
    // are two handles on separate positions, and out must be sought before its first write here.
    CSafeFileHandle& out = ahead != nullptr ? ahead->File() : head;

    progress.SetOperation("Writing headers to output file");
    const auto pointers = BuildLogPointers(layout);
    head.Write(pointers.data(), ld_format::kPointersBytes, "Writing logfile pointers");
    Expect(head, ld_format::kHeaderPosition, "log_pointers.header");
    head.WritePadding(layout.headerEnd - head.Tell(), "Padding logfile header");
    Expect(head, layout.headerEnd, "header_end");
    if (withConfig) {
        Expect(head, layout.eeData, "log_pointers.ee_data");
        progress.SetOperation("Writing configuration to output file");
        head.Write(in.configImage, in.configImageSize, "Writing configuration to log file");
        if (!in.customisations.empty())
            head.Write(in.customisations.data(), static_cast<std::uint32_t>(in.customisations.size()),
                      "Writing user customisations to log file");
    }
    progress.SetOperation("Writing details to output file");
    Expect(head, layout.eventHeader, "log_pointers.event_header");
    // The blocks are built for the position they will be written at, so nothing may be written
    // between this Tell and the Write.
    const auto details = BuildLogDetailsBlocks(head.Tell(), in.event, in.venue, in.vehicle);
    head.Write(details.data(), static_cast<std::uint32_t>(details.size()), "Writing details to log file");
    if (layout.engineLogs != 0) {
        progress.SetOperation("Writing engine logs to output file");
        Expect(head, layout.engineLogs, "log_pointers.engine_logs");
        // When engine logs are wanted but none were supplied, four zeroed records take their
        // place, so the section is still written where the layout planned it.
        const std::vector<std::uint8_t> none(4 * ld_format::kEngineLogImageRecordBytes, 0);
        const auto records = BuildEngineLogRecords(layout.engineLogs, in.engineLogs ? in.engineLogs : none.data(),
                                                   in.engineConditions, in.familyConstant);
        head.Write(records.data(), static_cast<std::uint32_t>(records.size()), "Writing engine logs");
    }
    if (layout.tellTaleData != 0) {
        progress.SetOperation("Writing telltales to output file");
        Expect(head, layout.tellTaleData, "log_pointers.telltale_data");
        for (std::size_t k = 0; k < in.tellTales.size(); ++k) {
            // Records follow one another directly, so the next one begins one record length after
            // the current position; 0 ends the chain.
            const std::uint32_t next =
                k + 1 < in.tellTales.size() ? head.Tell() + ld_format::kTellTaleRecordBytes : 0;
            const LdChannelUnits units = in.units ? in.units(in.tellTales[k].channelId) : LdChannelUnits {};
            const auto record = BuildTellTaleRecord(next, in.tellTales[k], units);
            head.Write(record.data(), ld_format::kTellTaleRecordBytes, "Writing telltales");
        }
    }

    // A position left at 0 goes into the normal header as it is: both when no logged data is
    // converted, the events one also when no normal channel has events.
    std::uint32_t eventsPosition = 0, videoPosition = 0;
    // Where the file ends; channels that were not copied after a stop may
    // have put samples beyond it.
    std::uint32_t fileEnd = 0;
    if (loggedData) {
        progress.SetOperation("Converting image to file " + ShortenPathText(in.outputPath, 42));
        LdVideoSync sync;
        sync.framesPerSector = Get<std::uint16_t>(block + logging_block::kFramesPerSector);
        if (head.Tell() < layout.data)
            head.WritePadding(layout.data - head.Tell(), "Padding logfile header");
        Expect(head, layout.data, "log_pointers.data");

        // Declared outside the branch because the channel lists below refer into it and are needed
        // until the descriptors are written.
        std::optional<LdChannels> made;
        if (ahead == nullptr) {
            made.emplace(in, plan, out);
            // The channels' samples reach this far. Their writes, spread over
            // the channels' places, cost the system far less in space set aside
            // at once.
            out.Reserve(made->end);
        } else {
            // The sections before the data are finished, so their handle is closed and everything
            // from here on, the normal header included, goes through the decode-ahead handle.
            head.Close();
            out.Seek(layout.data);
        }
        const std::vector<ILogFileVar*>& normal = ahead != nullptr ? ahead->Normal() : made->normal;
        const std::vector<ILogFileVar*>& fastest = ahead != nullptr ? ahead->Fastest() : made->fastest;

        CProgressNestedSection decoding(10, 90, &progress);
        // Decodes the image's records into the channels and collects the video sync data; the
        // returned value is kept for the fastest header. The events and video data are written at
        // the file position this call leaves behind.
        const std::uint32_t fastestValue =
            BuildChannels({in.imagePath, in.sectorSize, block, in.recordCount, in.quiet, in.recordsOffset}, normal,
                          fastest, sync, out, &decoding, ahead);

        // Only the first normal channel that has events supplies the device events section; the
        // loop then stops.
        for (const ILogFileVar* var : normal) {
            const auto& events = var->GetLogFileEvents();
            if (events.empty())
                continue;
            progress.SetOperation("Writing device events to output file");
            eventsPosition = out.Tell();
            const auto bytes = BuildDeviceEvents(eventsPosition, events);
            out.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), "Writing device events");
            Expect(out, eventsPosition + static_cast<std::uint32_t>(bytes.size()),
                   "device_events_ptr + sizeof(LOGFILE_DEVICE_EVENTS) + (sizeof(LOGFILE_DEVICE_EVENT) * "
                   "events_var_p->GetLogFileEvents().size())");
            break;
        }
        progress.SetOperation("Writing videosync data to output file");
        videoPosition = out.Tell();
        const auto video = BuildVideoSync(sync);
        out.Write(video.data(), ld_format::kVideoSyncBytes, "Writing videosync data");
        Expect(out, videoPosition + ld_format::kVideoSyncBytes, "videosync_data_ptr + sizeof(LOGFILE_VIDEOSYNC_DATA)");
        // Must be taken before the seeks back to the descriptors, after which the position no
        // longer marks the end of the file.
        fileEnd = out.Tell();

        // The descriptor space was skipped as padding earlier, and is filled now that the channels
        // have their extremes and CRCs.
        if (!normal.empty()) {
            progress.SetOperation("Writing normal file pointers");
            out.Seek(layout.normalDescriptors);
            const auto bytes = DescriptorList(normal, layout.normalDescriptors, in);
            out.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), "Writing logfile vars");
        }
        if (layout.fastestHeader != 0) {
            progress.SetOperation("Writing fastest file pointers");
            out.Seek(layout.fastestHeader);
            const auto range = RateRange(block + logging_block::kFastestEntries, fastestCount);
            // The header is built for its own position and the fastest descriptors follow it
            // directly, which is why their list starts kHeaderBytes further on.
            const auto header = BuildFastestHeader(layout.fastestHeader, fastestCount, range.first, range.second,
                                                   fastestValue);
            out.Write(header.data(), ld_format::kHeaderBytes, "Writing fastest header");
            const auto bytes = DescriptorList(fastest, layout.fastestHeader + ld_format::kHeaderBytes, in);
            out.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()), "Writing logfile vars");
        }
        progress.SetOperation("Cleaning up");
    }

    LdHeaderFields fields;
    fields.familyConstant = in.familyConstant;
    fields.baseRate = Get<std::int16_t>(block + logging_block::kBaseRate);
    fields.serial = in.serial;
    // Cut to the same capped length the layout used, so that the text fills exactly the space
    // reserved for it.
    fields.copyright = in.copyright.substr(0, layoutInputs.copyrightLength);
    if (loggedData) {
        fields.normalChannels = normalCount;
        // With no normal channels both rates come out as 0.
        const auto range = RateRange(block + logging_block::kNormalEntries, normalCount);
        fields.highestRate = range.first;
        fields.lowestRate = range.second;
        fields.beaconId = in.beaconId;
    }
    fields.date = in.date;
    fields.time = in.time;
    fields.vehicle = in.vehicle;
    fields.venue = in.venue;
    fields.event = in.event;
    fields.comments = in.comments;
    fields.configLength = configLength;
    fields.familyWord8 = in.familyWord8;
    fields.deviceEvents = eventsPosition;
    fields.videoSync = videoPosition;
    const auto header = BuildNormalHeader(fields);
    // Remembers the end before seeking back to the header. Without logged data the file's present
    // size serves, as there are no samples that could lie beyond the last section.
    const std::uint32_t end = loggedData ? fileEnd : out.GetSize();
    out.Seek(ld_format::kHeaderPosition);
    out.Write(header.data(), ld_format::kHeaderBytes, "Writing normal header");
    const auto length = static_cast<std::int16_t>(layoutInputs.copyrightLength);
    out.Write(&length, 2, "Writing CopyRight length");
    out.Write(fields.copyright.data(), layoutInputs.copyrightLength, "Writing CopyRight");
    Expect(out, layout.headerEnd, "header_end");
    out.Seek(end);
    // Only ever shortens the file, cutting off whatever lies beyond the video sync data.
    if (out.GetSize() > end)
        out.SetEnd(end, "Setting end of log file");
    progress.BeginUpdate();
    progress.SetOperation("Convert complete");
    progress.Finish();
    progress.EndUpdate();
    out.Close();
    return true;
}
