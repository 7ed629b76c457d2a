/*
 * Copies the log on a removable drive into one image file on the PC, converts that image into
 * logged data and, when asked, deletes the drive's folder afterwards. Retrieve drives it for the
 * user: it reads the password table, hands Run to the shell's progress runner and turns the result
 * code into a message. Run wraps Import and erases after a result of Done, so a failed or
 * cancelled import leaves the drive as it was. The configuration parts pass one after another
 * through the shared m_buffer, whose key the constructor sets from part c3, so a decrypted part
 * needs that step first. Sector files bypass that buffer and go straight into the records of the
 * image.
 */
#include "logging/usb_log_import.h"

#include "platform/file_claims.h"

#include "config/checks/details_records.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "details/logged_data_filer.h"
#include "device/kvr/dev_wft.h"
#include "foundation/crc.h"
#include "foundation/file_exceptions.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "logging/kvr_logging_retrieve.h"
#include "logging/log_conversion_job.h"
#include "logging/log_decode_ahead.h"
#include "logging/log_image.h"
#include "platform/file_names.h"
#include "platform/paths.h"
#include "platform/quarn_compression.h"

#include <QElapsedTimer>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>

namespace fs = std::filesystem;

namespace FileSystemLog {

namespace {

constexpr std::uint32_t kConfigBytes = log_image::kConfigBytes;
// Byte offsets of fields in the configuration image that ReadConfiguration fills in again after it
// has expanded the customisations.
constexpr std::uint32_t kCustomisationSizeOffset = 16;
constexpr std::uint32_t kCustomisationCrcOffset = 8;
constexpr std::uint32_t kImageCrcOffset = 0;
constexpr std::uint32_t kIdentBytes = 200;
constexpr double kMegabyte = 1048576.0;

// Copies in the PC's own byte order; memcpy puts no alignment demand on p, which may point
// anywhere in an image or record.
void Put32(std::uint8_t* p, std::uint32_t v)
{
    std::memcpy(p, &v, 4);
}

std::uint32_t Get32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Tell(const char* text, unsigned icon)
{
    ShowMessageBox(QString::fromUtf8(text), QString::fromUtf8(usb_texts::kCaption), MB_OK | icon);
}

} // namespace

// Delegates to the constructor below with the stored keys. When they can't be loaded it logs the
// setting's name and passes none on, so HasKeys is what a caller has to test.
CLoggingRetrieve::CLoggingRetrieve(const std::string& drive) : CLoggingRetrieve(drive, [] {
    std::string missing;
    std::optional<UsbLogKeys> keys = LoadUsbLogKeys(&missing);
    if (!keys)
        qWarning("USB log import: the setting %s is missing or malformed", missing.c_str());
    return keys;
}())
{
}

// Builds the key for the encrypted parts: 12 fixed bytes from the settings, then the 4 bytes of
// c3. Without the keys or c3 it returns early and no key is set.
CLoggingRetrieve::CLoggingRetrieve(const std::string& drive, const std::optional<UsbLogKeys>& keys)
    : m_root(FamilyFolder(drive)), m_keys(keys)
{
    if (!m_keys || !LoadPart("c3", false, 4))
        return;
    std::array<std::uint8_t, 16> material;
    std::memcpy(material.data(), m_keys->fixedMaterial.data(), 12);
    // The bytes go in as stored, before a Swap32; ReadSerialNumber loads c3 again and swaps that
    // copy for its own use.
    std::memcpy(material.data() + 12, m_buffer.data.data(), 4);
    m_buffer.SetKey(material, m_keys->check);
    material.fill(0);
}

// Loads into the one m_buffer, so callers copy what they need out of it before they load the next
// part.
bool CLoggingRetrieve::LoadPart(const char* part, bool decrypt, std::uint32_t expected)
{
    return m_buffer.Load(m_root / "config" / part, decrypt, expected);
}

bool CLoggingRetrieve::ReadPasswordTable(std::array<std::uint8_t, 128>& table)
{
    if (!LoadPart("c4", true, 128))
        return false;
    // The table consists of 16-bit words, and -1 runs the swap to the end of the part.
    m_buffer.Swap16(0, -1);
    std::memcpy(table.data(), m_buffer.data.data(), table.size());
    return true;
}

bool CLoggingRetrieve::ReadSerialNumber(std::uint32_t& serial)
{
    if (!m_keys || !LoadPart("c3", false, 4))
        return false;
    m_buffer.Swap32(0, -1);
    // The subtraction is unsigned and wraps instead of going negative, and the shift drops the
    // lowest bit. With an offset of 1000, a stored 1201 gives 201 >> 1 = 100.
    serial = (Get32(m_buffer.data.data()) - m_keys->serialOffset) >> 1;
    return true;
}

// Part c1 is a fixed image of kConfigBytes, followed by customisations of varying length, usually
// compressed. The method separates the two, expands the second and then repairs the fields of the
// image that depend on it. config is not touched when the part can't be read.
bool CLoggingRetrieve::ReadConfiguration(CConfig& config)
{
    // Expected length 0 accepts any size, so the minimum is checked here; the iterators and
    // offsets below rely on it.
    if (!LoadPart("c1", true, 0) || m_buffer.data.size() < kConfigBytes)
        return false;
    m_buffer.Swap16(0, -1);
    const std::vector<char> compressed(m_buffer.data.begin() + kConfigBytes, m_buffer.data.end());
    std::vector<char> expanded;
    // Stays at -1 without a codec or without customisations; 0 from Decompress is the success
    // value.
    int transformed = -1;
    if (!compressed.empty()) {
        Compression::CodecPtr codec(Compression::GetCodec());
        Compression::CStlInStream<std::vector<char>::const_iterator> in(compressed.begin(), compressed.end());
        Compression::CStlOutStream<std::vector<char>> out(std::back_inserter(expanded));
        if (codec)
            transformed = codec->Decompress(in, out);
    }
    // If expansion did not succeed, the bytes are taken as they were stored.
    const std::vector<char>& custom = transformed == 0 ? expanded : compressed;
    config.image.assign(m_buffer.data.begin(), m_buffer.data.begin() + kConfigBytes);
    config.customisations.assign(custom.begin(), custom.end());
    std::uint8_t* image = config.image.data();
    // Size and checksum must describe the block as it is now held, expanded or not, rather than
    // the one on the drive.
    Put32(image + kCustomisationSizeOffset, static_cast<std::uint32_t>(config.customisations.size()));
    Put32(image + kCustomisationCrcOffset,
          CalcCrc32(config.customisations.data(), static_cast<int>(config.customisations.size())));
    // Swap16 has put the bytes within each half in order, but this field is an int32 and its
    // halves are still exchanged. For 64 the drive holds 00 00 00 40, Swap16 makes it 00 00 40 00,
    // and the two swaps give 40 00 00 00. CLog::Build gets this image later and needs the value in
    // PC order.
    std::uint8_t* words = image + kFrameWordsOffset;
    std::swap(words[0], words[2]);
    std::swap(words[1], words[3]);
    // Comes last, because it covers everything after its own 4 bytes, including the size, checksum
    // and frame words changed above.
    Put32(image + kImageCrcOffset, CalcCrc32(image + 4, static_cast<int>(kConfigBytes - 4)));
    return true;
}

bool CLoggingRetrieve::ReadPart5(std::array<std::uint8_t, 2>& field)
{
    if (!LoadPart("c5", true, 4))
        return false;
    m_buffer.Swap32(0, -1);
    // After the 32-bit swap the first two bytes are the low half of the value: a stored 00 00 12
    // 34 becomes 34 12 00 00, and field receives 34 12.
    std::memcpy(field.data(), m_buffer.data.data(), 2);
    return true;
}

bool CLoggingRetrieve::ReadIdentText(std::string& text)
{
    if (!LoadPart("c6", false, kIdentBytes))
        return false;
    const auto* bytes = reinterpret_cast<const char*>(m_buffer.data.data());
    // The text may fill all its bytes without a terminator, so the search for one is bounded.
    text.assign(bytes, strnlen(bytes, kIdentBytes));
    return true;
}

bool CLoggingRetrieve::ReadEngineLogs(std::vector<std::uint8_t>& data)
{
    if (!LoadPart("c8", false, log_image::kEngineLogBytes))
        return false;
    m_buffer.Swap32(0, -1);
    data = m_buffer.data;
    return true;
}

// Joins c9 and c10, 40 bytes each, in that order. data is replaced once both have been read, so a
// failure on the second leaves it unchanged.
bool CLoggingRetrieve::ReadTellTales(std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> both;
    for (const char* part : {"c9", "c10"}) {
        if (!LoadPart(part, false, 40))
            return false;
        m_buffer.Swap16(0, -1);
        both.insert(both.end(), m_buffer.data.begin(), m_buffer.data.end());
    }
    data = std::move(both);
    return true;
}

// Reads a sector file into the caller's memory, at most limit bytes, and puts it in PC order
// there. It does not use m_buffer, as the decode ahead and the copy loop both come through here.
bool CLoggingRetrieve::LoadSector(const CSector& sector, std::uint8_t* into, std::uint32_t limit,
                                  std::uint32_t* length, bool* whole)
{
    if (!ReadFileUpTo(sector.path, limit, into, length, whole))
        return false;
    // The header consists of 32-bit words and the frames after it of 16-bit words. A file of 100
    // bytes is all header: the second swap then gets a count of 0 instead of a negative one.
    const std::uint32_t header = std::min<std::uint32_t>(*length, kSectorHeaderBytes);
    Swap32(into, header);
    Swap16(into + header, *length - header);
    return true;
}

// True means the user has confirmed the cancel. Without a progress object there is nothing to
// cancel, and the answer is false.
bool CLoggingRetrieve::ConfirmCancel(IProgress* progress)
{
    if (progress == nullptr || !progress->IsCancelled())
        return false;
    const int answer = ShowMessageBox(QString::fromUtf8(usb_texts::kConfirmCancel),
                                      QString::fromUtf8(usb_texts::kCaption),
                                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer == IDYES)
        return true;
    // The request has to be withdrawn, or the next check would ask the same question again.
    progress->SetCancelled(false);
    return false;
}

// Runs the import, turns exceptions into a result code and erases the drive if asked. imageName
// can be set even when the result is a failure.
int CLoggingRetrieve::Run(const LoggingShell& shell, bool includeConfiguration, bool erase,
                          std::string& loggedDataName, std::string& imageName, bool& corrupt, IProgress* progress)
{
    CProgressNestedSection whole(0, 100, progress);
    whole.BeginUpdate();
    whole.Reset();
    whole.SetTitle(usb_texts::kCaption);
    whole.SetOperation("");
    whole.EnableCancel(true);
    whole.EndUpdate();
    int code = usb_result::Unexpected;
    try {
        // With an erase to follow, the import gets the first 85 percent of the bar and the rest is
        // left for the deletion.
        CProgressNestedSection section(0, erase ? 85 : 100, progress);
        code = Import(shell, includeConfiguration, loggedDataName, imageName, corrupt, &section);
    } catch (const std::exception&) {
        code = usb_result::Unexpected;
    }
    // The drive's folder is deleted after complete success alone; a cancel or an error returns
    // before that.
    if (code != usb_result::Done)
        return code;
    if (erase) {
        whole.BeginUpdate();
        whole.SetOperation("Erasing log...");
        whole.EndUpdate();
        // The conversion is finished by now, so a failure here costs no data and is reported with
        // its own code.
        if (!DeleteFolderTree(m_root))
            code = usb_result::EraseFailed;
    }
    whole.BeginUpdate();
    whole.SetDetail("Done.");
    whole.SetOperation("");
    whole.Finish();
    whole.EndUpdate();
    return code;
}

// Works in three stages, with 17, 50 and 33 percent of the progress: read the configuration, copy
// the sectors into the image, convert the image. Cancel is offered between steps of the first two.
int CLoggingRetrieve::Import(const LoggingShell& shell, bool includeConfiguration, std::string& loggedDataName,
                             std::string& imageName, bool& corrupt, IProgress* progress)
{
    if (progress != nullptr)
        progress->EnableCancel(true);
    CProgressNestedSection a(0, 17, progress), b(17, 67, progress), c(67, 100, progress);
    a.BeginUpdate();
    a.Reset();
    a.BeginStage(100, 4);
    a.SetOperation("Importing configuration...");
    a.StageStep(1);
    a.EndUpdate();

    corrupt = false;
    CDeviceConfigT<Dev_WFT> configuration;
    const DeviceFamilyInfo* family = configuration.GetFamilyInfo();
    // The block size determines the length of a sector's slot in the image, so an import without
    // it is impossible.
    if (family == nullptr || family->LoggingBlockSize == 0)
        return usb_result::NoFamily;

    std::uint32_t serial = 0;
    CConfig config;
    std::array<std::uint8_t, 2> part5 {};
    std::string ident;
    // These four parts are required, and the chain stops at the first that fails. Engine logs and
    // tell-tales are optional: if missing, zeros stand in for them and their flag is left out of
    // what.
    const bool firstFour =
        ReadSerialNumber(serial) && ReadConfiguration(config) && ReadPart5(part5) && ReadIdentText(ident);
    std::vector<std::uint8_t> engineLogs(log_image::kEngineLogBytes, 0), tellTales(log_image::kTellTaleBytes, 0);
    const bool hasEngineLogs = ReadEngineLogs(engineLogs);
    if (!hasEngineLogs)
        engineLogs.assign(log_image::kEngineLogBytes, 0);
    const bool hasTellTales = ReadTellTales(tellTales);
    if (!hasTellTales)
        tellTales.assign(log_image::kTellTaleBytes, 0);
    if (!firstFour)
        return usb_result::ReadError;
    a.StageStep(2);
    if (ConfirmCancel(progress))
        return usb_result::Cancelled;

    CLog log(m_root);
    // Needs the image from ReadConfiguration, with the frame words already in PC order.
    if (!log.Build(config.image.data()))
        return usb_result::NoLogData;
    // Handed out at once, so that the caller can warn about it even if a later step fails.
    corrupt = log.corrupt;
    a.StageStep(3);
    if (ConfirmCancel(progress))
        return usb_result::Cancelled;

    const std::uint32_t what = LogWhatLoggedData | (hasEngineLogs ? LogWhatEngineLogs : 0u) |
        (hasTellTales ? LogWhatTellTales : 0u);
    const auto version10 = static_cast<std::int16_t>(family->ConfigVersion * 10);
    // Held until converted, so that no other copy of the program deletes it.
    FileHold held;
    imageName = LoggedDataFiler::CreateNextImageFile(held);
    CLogImageWriter image;
    if (imageName.empty() || !image.Create(imageName))
        return usb_result::WriteError;
    // A slot is the record header plus one logging block, and room is the part of it that a sector
    // file can fill.
    const std::uint32_t slotLength = family->LoggingBlockSize + log_image::kRecordHeaderBytes;
    const std::uint32_t room = slotLength - log_image::kRecordHeaderBytes;
    std::uint32_t frames = 0;
    for (const CSector& sector : log.sectors)
        frames += sector.frames;
    // A sector's record as the image holds it: a file longer than its slot
    // is cut to it, a shorter one padded.
    const auto fillRecord = [&](const CSector& sector, std::uint8_t* record, bool* whole) {
        std::uint8_t* const slot = record + log_image::kRecordHeaderBytes;
        std::uint32_t n = 0;
        if (!LoadSector(sector, slot, room, &n, whole))
            return false;
        Put32(record, SectorKindNormal);
        Put32(record + 4, sector.frames);
        // Stored relative to the oldest sector: with oldest 100, sequence 103 becomes 3. Unsigned
        // arithmetic keeps the distance right when the numbering passes the int32 limit, where
        // 2147483647 followed by -2147483648 still gives 1.
        Put32(record + 8, static_cast<std::uint32_t>(sector.sequence) - static_cast<std::uint32_t>(log.oldest));
        // The record buffers are used in turn, so without padding a short sector would carry bytes
        // of an earlier one into the image.
        std::memset(slot + n, 0x5A, room - n);
        return true;
    };
    // A configuration the document refuses cannot describe the log.
    const bool described =
        configuration.SetImage(config.image.data(), static_cast<std::int32_t>(config.image.size()), version10);
    if (CDeviceConfigFiler* filer = configuration.GetFiler();
        described && filer != nullptr && !config.customisations.empty())
        filer->ReadCustomisationBlock(config.customisations.data(), config.customisations.size());
    LogConversionSource source;
    source.imagePath = imageName;
    source.what = what;
    source.serial = serial;
    source.identification = ident;
    source.includeConfig = includeConfiguration;
    source.recordCount = static_cast<std::uint32_t>(log.sectors.size());
    source.normalFrames = frames;
    if (hasEngineLogs)
        source.engineLogs = engineLogs;
    if (hasTellTales)
        source.tellTales = tellTales;
    source.venue = GetDetailsRecords().GetCurrentVenueData();
    // Declared outside the try because the conversion further down still uses it through
    // source.ahead, and after the log and fillRecord because it is destroyed before them on every
    // return.
    std::optional<CLogDecodeAhead> ahead;
    try {
        const std::string custom(config.customisations.begin(), config.customisations.end());
        // A null image pointer stands for a configuration the user was not allowed to include.
        image.WriteHeader(what, serial, version10, includeConfiguration ? config.image.data() : nullptr, custom);
        image.WriteDeviceBlocks(what, ident, log.status.data(), engineLogs.data(), tellTales.data(), part5.data());
        // Noted before the space is reserved: the first sector record starts here.
        source.recordsOffset = image.File().Tell();
        // The records' space at once rather than record by record.
        image.File().Reserve(std::uint64_t {image.File().Tell()} + std::uint64_t {slotLength} * log.sectors.size());
        a.StageStep(4);
        if (ConfirmCancel(progress))
            return usb_result::Cancelled;

        // The conversion decodes the sectors, oldest first, from the drive
        // while the copy writes them into the image newest first; it takes
        // the decode up after the details window, or drops it.
        if (described) {
            const std::vector<CSector>& sectors = log.sectors;
            try {
                CLogConversionJob job(configuration, source);
                ahead.emplace(job.Inputs(), [&fillRecord, &sectors](std::uint32_t index, std::uint8_t* record) {
                    bool whole = true;
                    // Index 0 is the oldest sector, which is last in the list: of 5 sectors, index
                    // 0 reads sectors[4] and index 4 reads sectors[0]. Whether a file was cut is
                    // ignored here, since the copy loop records it.
                    return index < sectors.size() && fillRecord(sectors[sectors.size() - 1 - index], record, &whole);
                });
            } catch (const std::exception&) {
                // The conversion decodes the image instead, and meets the fault there.
                ahead.reset();
            }
            if (ahead && ahead->Running())
                source.ahead = &*ahead;
        }

        std::int64_t bytes = 0, lastBytes = 0;
        QElapsedTimer clock;
        clock.start();
        qint64 lastTick = 0;
        b.BeginUpdate();
        b.BeginStage(100, static_cast<int>(log.sectors.size()));
        b.SetOperation("Importing logged data");
        b.EndUpdate();
        // Each sector file is read straight into its record, while the
        // record before it is being written. The record starts a little
        // into its buffer, so that the sector lands on a cache line: the
        // system copies into memory that is not aligned a good deal slower.
        const std::size_t page = GetMemoryPageSize();
        constexpr std::uint32_t kSlotAt = 64;
        // The record header ends at byte 64 of the buffer, where the sector's own bytes begin;
        // this requires a header of no more than 64 bytes.
        const std::uint32_t recordAt = kSlotAt - log_image::kRecordHeaderBytes;
        CAsyncReadWriteCtx records[2] = {{page, page, recordAt + slotLength}, {page, page, recordAt + slotLength}};
        int done = 0;
        for (const CSector& sector : log.sectors) {
            // The two buffers alternate. The third sector takes the first buffer again, so its
            // earlier write must be finished before fillRecord overwrites it.
            CAsyncReadWriteCtx& next = records[done % 2];
            if (next.Transfer().started)
                image.FinishSectorRecord(next.Transfer(), slotLength);
            std::uint8_t* const record = next.Buffer() + recordAt;
            bool whole = true;
            if (!fillRecord(sector, record, &whole))
                return usb_result::ReadError;
            // An overlong file doesn't stop the import; what fits the slot is kept and the user is
            // warned at the end.
            if (!whole)
                corrupt = true;
            image.StartSectorRecord(record, slotLength, next.Transfer());
            ++done;
            bytes += static_cast<std::uint32_t>(sector.size);
            const qint64 now = clock.elapsed();
            // Refreshes the text at most about twice a second. The rate covers the time since the
            // last refresh, so 20 MB in 800 ms shows as 25.0 MB/sec, and the condition also rules
            // out a division by zero.
            if (now - lastTick > 500) {
                char text[128];
                std::snprintf(text, sizeof text, "Importing logged data %.1f MB of %.1f MB  (%.1f MB/sec)",
                              static_cast<double>(bytes) / kMegabyte, static_cast<double>(log.totalBytes) / kMegabyte,
                              (static_cast<double>(bytes - lastBytes) / kMegabyte) /
                                  (static_cast<double>(now - lastTick) / 1000.0));
                b.SetOperation(text);
                lastBytes = bytes;
                lastTick = now;
            }
            b.StageStep(done);
            if (ConfirmCancel(progress))
                return usb_result::Cancelled;
        }
        // Up to two writes can still be under way, and they have to end before the file is synced
        // and closed.
        for (CAsyncReadWriteCtx& record : records)
            if (record.Transfer().started)
                image.FinishSectorRecord(record.Transfer(), slotLength);
        // The drive's log may be erased once converted: the image is on the
        // disk first, and so is its name.
        image.File().Sync("Error writing image file");
        image.Close();
        // Whole, the image takes its own name.
        int error = 0;
        const std::string whole = LoggedDataFiler::CompleteImageFile(imageName, error);
        // An empty result keeps the earlier name. A new one must reach both the caller and source,
        // because the conversion opens the image by that path.
        if (!whole.empty())
            imageName = source.imagePath = whole;
        // Syncs the folder that holds the image, after the file has its final name, so that the
        // name is on the disk before an erase.
        if (!SyncFolderEntries(imageName.substr(0, FileNamePosition(imageName))))
            return usb_result::WriteError;
    } catch (const EFileWrite&) {
        // Covers write failures alone; other exceptions travel on to Run, which returns
        // Unexpected.
        return usb_result::WriteError;
    }

    c.BeginUpdate();
    c.SetOperation("Converting log image...");
    c.EndUpdate();
    // Checked this late on purpose of order: the image is already complete on the disk, though it
    // can't be converted.
    if (!described)
        return usb_result::NoFamily;

    try {
        CKvrLoggingRetrieve retrieval(static_cast<int>(what), shell);
        const bool converted = retrieval.ConvertImage(configuration, source, &loggedDataName, &c);
        // Both the return value and the result code must report success. On failure the image
        // stays, and Retrieve tells the user its name.
        if (!converted || retrieval.GetResult() != 0)
            return usb_result::ConversionFailed;
    } catch (const std::exception&) {
        return usb_result::ConversionFailed;
    }
    return usb_result::Done;
}

// Shows at most two messages: one about corrupt sectors, then one for the result code.
void Retrieve(QWidget* owner, const std::string& drive, bool erase, const LoggingShell& shell)
{
    CLoggingRetrieve import(drive);
    // Remains the result if the password table can't be read.
    int code = usb_result::NoPasswordTable;
    bool corrupt = false;
    std::string loggedDataName, imageName;
    std::array<std::uint8_t, 128> table {};
    if (!import.HasKeys()) {
        // Nothing on the drive can be read without the keys.
        code = usb_result::ReadError;
    } else if (import.ReadPasswordTable(table)) {
        // Without a check function the configuration is included. A refused password doesn't stop
        // the import, it just leaves the configuration out of the image.
        const bool includeConfiguration = !shell.checkReadPassword || shell.checkReadPassword(table.data());
        // Captures the locals by reference and sets code, which is read right below, so
        // runWithProgress must not return before the work has ended.
        const auto work = [&](IProgress* progress) {
            code = import.Run(shell, includeConfiguration, erase, loggedDataName, imageName, corrupt, progress);
        };
        if (shell.runWithProgress)
            shell.runWithProgress(owner, work);
        else
            work(nullptr);
    }
    if (corrupt)
        Tell(usb_texts::kCorruptSectors, MB_ICONWARNING);
    switch (code) {
    case usb_result::NoPasswordTable:
    case usb_result::NoLogData:
        Tell(usb_texts::kCorrupt, MB_ICONINFORMATION);
        break;
    case usb_result::ReadError:
        Tell(usb_texts::kReadError, MB_ICONERROR);
        break;
    case usb_result::WriteError:
        Tell(usb_texts::kWriteError, MB_ICONERROR);
        break;
    case usb_result::NoFamily:
        Tell(usb_texts::kError, MB_ICONERROR);
        break;
    case usb_result::ConversionFailed: {
        const std::string text = "A log image has been saved to " + imageName + ".";
        Tell(text.c_str(), MB_ICONINFORMATION);
        break;
    }
    case usb_result::EraseFailed:
        Tell(usb_texts::kEraseFailed, MB_ICONWARNING);
        break;
    case usb_result::Unexpected:
        Tell(usb_texts::kUnexpected, MB_ICONERROR);
        break;
    // Done and Cancelled end here without a message.
    default:
        break;
    }
}

// Needs the stored keys and part c3 but decrypts nothing. info is reset first, so a failure leaves
// it empty; a serial number with no known vehicle still returns true, with an empty name.
bool GetLogInfo(const std::string& drive, USB_LOG_INFO& info)
{
    CLoggingRetrieve import(drive);
    info = USB_LOG_INFO();
    std::uint32_t serial = 0;
    if (!import.ReadSerialNumber(serial))
        return false;
    info.serial = static_cast<std::int32_t>(serial);
    if (auto vehicle = FindVehicleByDashSerial(info.serial)) {
        const auto* name = reinterpret_cast<const char*>(vehicle->data());
        // Takes at most 63 bytes, or fewer if the record is shorter, and needs no terminator
        // within them.
        info.name.assign(name, strnlen(name, std::min<std::size_t>(vehicle->size(), 63)));
    }
    return true;
}

} // namespace FileSystemLog
