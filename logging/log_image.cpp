/*
 * Encodes and decodes the image header, decodes the logging status, writes an image front to back
 * and reads one back. The layout holds no index, so the writer's calls must follow file order:
 * Create, WriteHeader, WriteDeviceBlocks, then the sector records. WriteHeader and
 * WriteDeviceBlocks need the same what-flags, because the reader decides from the header's flags
 * which blocks to expect. ReadLogImage walks the same order, hands the configuration to its
 * callback on the way, and at the end steps over the sectors to count records and frames.
 */
#include "logging/log_image.h"

#include "foundation/file_exceptions.h"
#include "foundation/progress.h"

#include <QGuiApplication>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

template <class T>
T Get(const std::uint8_t* p)
{
    // Copied rather than cast: p points into a byte buffer and need not be aligned for T. The
    // bytes are taken in the machine's own order.
    T value {};
    std::memcpy(&value, p, sizeof value);
    return value;
}

// The type of the argument decides how many bytes go out, so changing the type of a LogImageHeader
// field changes the file layout.
template <class T>
void Put(std::uint8_t* p, T value)
{
    std::memcpy(p, &value, sizeof value);
}

std::string ApplicationTitle()
{
    return QGuiApplication::applicationDisplayName().toStdString();
}

LogRing FastestRing(const std::uint8_t* r)
{
    // The four sector fields are 16 bits wide here and pass through uint16_t so that they widen
    // without a sign: bytes FF FF become 65535, not 4294967295.
    LogRing ring;
    ring.firstSector = static_cast<std::uint16_t>(Get<std::int16_t>(r + 0));
    ring.sectorCount = static_cast<std::uint16_t>(Get<std::int16_t>(r + 2));
    ring.fullSectors = static_cast<std::uint16_t>(Get<std::int16_t>(r + 4));
    ring.newestSector = static_cast<std::uint16_t>(Get<std::int16_t>(r + 6));
    ring.framesInNewest = Get<std::uint16_t>(r + 8);
    return ring;
}

// Allocates the whole size before reading, so a size that comes from the file has to be checked
// against the bytes left before the call.
std::vector<std::uint8_t> ReadBlock(CSafeFileHandle& file, std::uint32_t size, const char* text)
{
    std::vector<std::uint8_t> block(size);
    file.Read(block.data(), size, text, true);
    return block;
}

} // namespace

std::array<std::uint8_t, log_image::kHeaderBytes> LogImageHeader::Encode() const
{
    // Zeroed first because the fields leave gaps: bytes 6-7, 18-19 and 24-51 go out as zeros.
    std::array<std::uint8_t, log_image::kHeaderBytes> bytes {};
    Put(bytes.data() + 0, zero);
    Put(bytes.data() + 4, version10);
    Put(bytes.data() + 8, what);
    Put(bytes.data() + 12, serial);
    bytes[16] = origin;
    bytes[17] = headerVersion;
    Put(bytes.data() + 20, storedConfigSize);
    return bytes;
}

// Takes the fields as they are and checks none of them; ReadLogImage does the judging. Bytes up to
// offset 23 must be readable.
LogImageHeader LogImageHeader::Decode(const std::uint8_t* bytes)
{
    LogImageHeader header;
    header.zero = Get<std::uint32_t>(bytes + 0);
    header.version10 = Get<std::int16_t>(bytes + 4);
    header.what = Get<std::uint32_t>(bytes + 8);
    header.serial = Get<std::uint32_t>(bytes + 12);
    header.origin = bytes[16];
    header.headerVersion = bytes[17];
    header.storedConfigSize = Get<std::uint32_t>(bytes + 20);
    return header;
}

LogStatus LogStatus::Decode(const std::uint8_t* bytes)
{
    using namespace log_status;
    // No length is passed, so the caller must supply a full status block. The two fastest-lap
    // entries start at 108 and 144, the two burst entries at 40 and 72.
    LogStatus status;
    status.normal.sectorCount = Get<std::uint32_t>(bytes + kNumSectors);
    status.normal.fullSectors = Get<std::uint32_t>(bytes + kNumFullSectors);
    status.normal.newestSector = Get<std::uint32_t>(bytes + kSectorNum);
    status.normal.firstSector = Get<std::uint16_t>(bytes + kBaseSector);
    status.normal.framesInNewest = Get<std::uint16_t>(bytes + kNumPackets);
    status.secondsToStop = Get<std::int16_t>(bytes + kSecondsToStop);
    status.loggingPaused = Get<std::int16_t>(bytes + kLoggingPaused);
    for (int i = 0; i < 2; ++i) {
        const std::uint8_t* f = bytes + kFastest + i * kFastestBytes;
        status.fastest[i] = FastestRing(f);
        // The lap marker lies in the same 36-byte entry as its ring, 12 bytes in: at 120 for the
        // first and 156 for the second.
        status.lapMarker[i] = Get<std::int32_t>(f + 12);
        const std::uint8_t* b = bytes + kBurst + i * kBurstBytes;
        status.burst[i] = {Get<std::int16_t>(b + 0), Get<std::int16_t>(b + 2), Get<std::int16_t>(b + 4),
                           Get<std::int16_t>(b + 6), Get<std::int16_t>(b + 8)};
    }
    return status;
}

bool HasRetrievableData(const LogStatus& status)
{
    if (status.normal.fullSectors != 0 || status.normal.framesInNewest != 0)
        return true;
    for (int i = 0; i < 2; ++i) {
        if (status.burst[i].framesLogged != 0)
            return true;
        // Both 0 and -1 stand for no lap, and then the ring's counts are ignored: a marker of -1
        // with 5 frames in the newest sector gives nothing to retrieve.
        const bool lap = status.lapMarker[i] != 0 && status.lapMarker[i] != -1;
        if (lap && (status.fastest[i].fullSectors != 0 || status.fastest[i].framesInNewest != 0))
            return true;
    }
    return false;
}

bool CLogImageWriter::Create(const std::string& path)
{
    return m_file.Open(path, PositionedFile::OpenWrite | PositionedFile::OpenCreate | PositionedFile::OpenSequential);
}

void CLogImageWriter::WriteHeader(std::uint32_t what, std::uint32_t serial, std::int16_t version10,
                                  const std::uint8_t* configImage, const std::string& customisations)
{
    LogImageHeader header;
    header.version10 = version10;
    header.what = what;
    header.serial = serial;
    // The size covers configuration and customisations together; the reader subtracts the fixed
    // part to find where the customisations end. With 100 bytes of customisations it is 811452.
    header.storedConfigSize =
        configImage != nullptr ? log_image::kConfigBytes + static_cast<std::uint32_t>(customisations.size()) : 0;
    const auto bytes = header.Encode();
    m_file.Write(bytes.data(), log_image::kHeaderBytes, "Writing image header");
    if (configImage == nullptr)
        return;
    m_file.Write(configImage, log_image::kConfigBytes, "Writing image device config");
    if (!customisations.empty())
        m_file.Write(customisations.data(), static_cast<std::uint32_t>(customisations.size()),
                     "Writing image user customisations");
}

void CLogImageWriter::WriteDeviceBlocks(std::uint32_t what, const std::string& identification,
                                        const std::uint8_t* status, const std::uint8_t* engineLogs,
                                        const std::uint8_t* tellTales, const std::uint8_t* field2)
{
    m_file.WritePadding(log_image::kDashCalBytes, "Writing image device calibration");
    if (field2 != nullptr)
        m_file.Write(field2, 2, "Writing image device calibration");
    else
        m_file.WritePadding(2, "Writing image device calibration");
    // Cut before the cast, so the length fits 16 bits and stays within the limit ReadLogImage
    // enforces. A text of 1500 characters is stored as 1024, and the length goes out first because
    // the text has no terminator.
    const auto length = static_cast<std::int16_t>(
        std::min<std::size_t>(identification.size(), log_image::kMaxIdentificationLength));
    m_file.Write(&length, sizeof length, "Writing image copyright length");
    m_file.Write(identification.data(), static_cast<std::uint32_t>(length), "Writing image copyright");
    // One zero buffer serves all three blocks below because the engine log is the largest of them.
    // A larger block added later would need a larger buffer.
    const std::vector<std::uint8_t> zeros(log_image::kEngineLogBytes, 0);
    // A flagged block without data is still written, as zeros. Leaving it out would shift what
    // follows, since the reader expects each flagged block at its full size.
    auto block = [&](std::uint32_t flag, const std::uint8_t* data, std::uint32_t size, const char* text) {
        if (what & flag)
            m_file.Write(data != nullptr ? data : zeros.data(), size, text);
    };
    block(LogWhatLoggedData, status, log_image::kStatusBytes, "Writing image log status");
    block(LogWhatEngineLogs, engineLogs, log_image::kEngineLogBytes, "Writing image engine log");
    block(LogWhatTellTales, tellTales, log_image::kTellTaleBytes, "Writing image telltale data");
}

void CLogImageWriter::WriteSectorRecord(const std::uint8_t* record, std::uint32_t size)
{
    m_file.Write(record, size, "Writing log sector buffer");
}

void CLogImageWriter::StartSectorRecord(const std::uint8_t* record, std::uint32_t size, AsyncTransfer& transfer)
{
    // The write gets its file offset explicitly and the position is moved on by hand afterwards,
    // so the next record lands behind this one even while this one is still going out.
    m_file.WriteAsync(record, m_file.Tell(), size, transfer, "Writing log sector buffer");
    m_file.Seek(m_file.Tell() + size);
}

void CLogImageWriter::FinishSectorRecord(AsyncTransfer& transfer, std::uint32_t size)
{
    // Stays 0 when waiting raises, so both caught failures end in the size check below and reach
    // the caller as one kind of exception. The size must be the one given to StartSectorRecord; a
    // short write without an exception is reported with error 0.
    std::uint32_t written = 0;
    int error = 0;
    try {
        written = m_file.WaitAsync(transfer);
    } catch (const EFileWriteFailure& e) {
        // Told below with the record's own step.
        error = e.ErrorCode();
    } catch (const EFileRead&) {
        // A transfer never started: the record is not written either.
        error = EBADF;
    }
    if (written != size)
        throw EFileWriteFailure("Writing log sector buffer", m_file.Name(), error);
}

// Fills contents step by step as the file is read. After an early return or an exception the
// members of later steps still hold what the caller passed in.
LogImageRead ReadLogImage(const std::string& path, std::uint16_t configVersion, std::uint32_t sectorSize,
                          IProgress* progress, LogImageContents& contents,
                          const std::function<bool(LogImageContents&)>& onConfiguration)
{
    using namespace log_image;
    CProgressNestedSection loading(0, 30, progress);
    loading.BeginUpdate();
    loading.Reset();
    loading.SetOperation("Opening logging image file");
    loading.EndUpdate();

    CSafeFileHandle file;
    if (!file.Open(path, PositionedFile::OpenRead | PositionedFile::OpenSequential))
        throw EFileRead("Unable to open image file");
    const std::uint32_t fileSize = file.GetSize();

    loading.SetPercent(1);
    loading.SetOperation("Loading image file headers");
    std::uint8_t headerBytes[kHeaderBytes];
    file.Read(headerBytes, kHeaderBytes, "Reading image logfile header", true);
    contents.header = LogImageHeader::Decode(headerBytes);
    const LogImageHeader& header = contents.header;
    if (header.origin != 0)
        throw Exception("This image file was not created by " + ApplicationTitle());
    // Integer division drops the last decimal digit of version10: 123 and 127 both match a
    // configuration version of 12.
    if (header.zero != 0 || header.version10 / 10 != configVersion)
        throw Exception("The image file is from an incompatible version of " + ApplicationTitle());

    loading.SetPercent(1);
    loading.SetOperation("Loading config from image file");
    // Header versions below 2 are taken to hold the bare configuration, whatever the size field
    // says, so custom comes out as 0 for them.
    const std::uint32_t stored = header.headerVersion < 2 ? kConfigBytes : header.storedConfigSize;
    if (stored < kConfigBytes)
        return LogImageRead::NoConfiguration;
    contents.configImage = ReadBlock(file, kConfigBytes, "Reading image device config");
    const std::uint32_t custom = stored - kConfigBytes;
    // The stored size comes from outside: never more than the file holds.
    if (custom > fileSize - file.Tell())
        throw EFileRead("EOF Error reading from file");
    contents.customisations = ReadBlock(file, custom, "Reading image user customisations");
    // Called before the remaining blocks are read, so a refusal costs no further reading. An empty
    // function counts as consent.
    if (onConfiguration && !onConfiguration(contents))
        return LogImageRead::Stopped;

    loading.SetPercent(4);
    loading.SetOperation("Loading device calibration from image file");
    contents.dashCal = ReadBlock(file, kDashCalBytes, "Reading image device calibration");
    loading.SetPercent(5);
    std::uint8_t field[2];
    // Read only to move past the two bytes; contents does not keep them.
    file.Read(field, 2, "Reading image device calibration", true);

    loading.SetPercent(6);
    loading.SetOperation("Loading copyright from image file");
    std::int16_t length = 0;
    file.Read(&length, sizeof length, "Reading image copyright length", true);
    if (length < 0 || length > kMaxIdentificationLength)
        throw EFileFormat(path, "CopyRight length in image file is too large");
    contents.identification.assign(static_cast<std::size_t>(length), '\0');
    file.Read(contents.identification.data(), static_cast<std::uint32_t>(length), "Reading image copyright", true);

    // Sized and zeroed even when the flags leave a block out, so users can decode the status
    // without a length check. An all-zero status has no retrievable data by HasRetrievableData.
    contents.status.assign(kStatusBytes, 0);
    contents.engineLogs.assign(kEngineLogBytes, 0);
    contents.tellTales.assign(kTellTaleBytes, 0);
    loading.SetPercent(7);
    loading.SetOperation("Loading log status from image file");
    if (header.what & LogWhatLoggedData)
        file.Read(contents.status.data(), kStatusBytes, "Reading image log status", true);
    loading.SetPercent(8);
    loading.SetOperation("Loading engine logs from image file");
    if (header.what & LogWhatEngineLogs)
        file.Read(contents.engineLogs.data(), kEngineLogBytes, "Reading image engine log", true);
    loading.SetPercent(9);
    loading.SetOperation("Loading telltales from image file");
    if (header.what & LogWhatTellTales)
        file.Read(contents.tellTales.data(), kTellTaleBytes, "Reading image telltale data", true);
    loading.SetPercent(10);

    // Must be taken before the scan below moves the position on.
    contents.recordsOffset = file.Tell();
    contents.recordCount = 0;
    contents.frameTotals = {};
    contents.cut = false;
    if ((header.what & LogWhatLoggedData) && sectorSize > 0) {
        const std::uint32_t recordSize = sectorSize + kRecordHeaderBytes;
        const std::uint32_t records = (fileSize - file.Tell()) / recordSize;
        // What is left after the whole records is an incomplete one. With 4096-byte sectors a
        // record takes 4108 bytes, so 10000 remaining bytes give 2 records and 1784 bytes over,
        // and the image counts as cut.
        contents.cut = (fileSize - file.Tell()) % recordSize != 0;
        loading.SetOperation("Scanning logged data");
        loading.BeginStage(100, static_cast<int>(records));
        // Only the record headers matter here; the sectors are read by the
        // conversion.
        for (std::uint32_t n = 0; n < records; ++n) {
            std::uint8_t recordHeader[kRecordHeaderBytes];
            file.Read(recordHeader, kRecordHeaderBytes, "Scanning image sector records", true);
            file.Seek(file.Tell() + sectorSize);
            ++contents.recordCount;
            const std::uint32_t kind = Get<std::uint32_t>(recordHeader);
            // The kind comes from the file and indexes a fixed array, so it is checked first. A
            // record of an unlisted kind still counts in recordCount but adds no frames.
            if (kind < static_cast<std::uint32_t>(kKindCount))
                contents.frameTotals[kind] += Get<std::uint32_t>(recordHeader + 4);
            loading.StageStep(static_cast<int>(contents.recordCount));
        }
    }
    file.Close();
    loading.BeginUpdate();
    loading.SetDetail("Converting image file :");
    loading.SetPercent(100);
    loading.EndUpdate();
    return LogImageRead::Loaded;
}
