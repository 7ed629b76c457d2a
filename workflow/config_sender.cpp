/*
 * Writes a configuration to the logger. SendOwnerToDevice connects, sends the venues' GPS table,
 * then has WriteConfiguration erase the configuration area and write and verify the image with the
 * PC customisation block behind it. The image is stamped with the block's checksum, version and
 * length before anything is erased, so the block must be final by then. A started mark is set
 * before the connection and a finished mark after the last write, which lets an interrupted send
 * be recognised. Communication errors in the GPS step are reported there and do not stop the
 * configuration; errors in the configuration write go to the retry handler.
 */
#include "workflow/config_sender.h"

#include "comms/comms_messages.h"
#include "foundation/prompt.h"
#include "comms/dash_comms.h"
#include "comms/dash_comms_exception_handler.h"
#include "comms/interrupted_send.h"
#include "comms/memory_areas.h"
#include "config/checks/details_records.h"
#include "config/document/config_image.h"
#include "config/file/device_config_filer.h"
#include "config/tree/calc_sections.h"
#include "foundation/crc.h"
#include "foundation/progress.h"
#include "foundation/registry_keys.h"
#include "platform/ansi_text.h"
#include "platform/quarn_compression.h"
#include "platform/registry.h"
#include "platform/registry_hold.h"
#include "workflow/transfer_support.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace {

namespace ci = config_image;
using Bytes = std::vector<std::uint8_t>;

// The erase length is rounded up to a multiple of this.
constexpr std::uint32_t kEraseBlock = 65536;
constexpr int kGpsAreaBytes = 262144;
constexpr int kGpsRecordBytes = 16;
// Where a venue's data block holds its six coordinate pairs.
constexpr std::size_t kVenueGpsOffset = 2386;
// Six pairs of two 4-byte values take 48 bytes, so a venue block needs at least 2386 + 48 = 2434
// bytes to hold them all.
constexpr int kVenueGpsPairs = 6;
// The lap time and number word that must be 0 for the table to be written.
constexpr std::size_t kLapGpsWordOffset = 538;

std::function<std::string()>& MetadataPathSource()
{
    static std::function<std::string()> source;
    return source;
}

// Appends zero bytes up to a multiple of four: 5 bytes become 8, while 8 bytes or none stay as
// they are. Checksum and length are taken after this, so they include the padding.
void PadToFour(Bytes& bytes)
{
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

// Each byte is widened to unsigned before the shift; shifting a promoted int by 24 could run into
// the sign bit.
std::int32_t LittleInt32(const std::uint8_t* at)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8
                                     | static_cast<std::uint32_t>(at[2]) << 16
                                     | static_cast<std::uint32_t>(at[3]) << 24);
}

// Highest byte first, the reverse of LittleInt32: the venue data holds coordinates low byte first,
// the logger's records high byte first.
void PutBigInt32(std::uint8_t* at, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    at[0] = static_cast<std::uint8_t>(v >> 24);
    at[1] = static_cast<std::uint8_t>(v >> 16);
    at[2] = static_cast<std::uint8_t>(v >> 8);
    at[3] = static_cast<std::uint8_t>(v);
}

// The "Done" and Finish that end a write, however it ends.
class FinishOnExit {
public:
    explicit FinishOnExit(IProgress* progress) : m_progress(progress) {}
    ~FinishOnExit()
    {
        // Runs in the destructor, so the progress is also finished when a transfer throws out of
        // WriteConfiguration.
        UpdateProgress(m_progress, [](IProgress& p) {
            p.SetOperation("Done");
            p.Finish();
        });
    }
    FinishOnExit(const FinishOnExit&) = delete;
    FinishOnExit& operator=(const FinishOnExit&) = delete;

private:
    // Not owned; it must outlive this object.
    IProgress* m_progress;
};

} // namespace

std::function<std::string()> SetTelemetryMetadataPathSource(std::function<std::string()> source)
{
    // Hands back the source it replaces, so a caller can restore it later.
    return std::exchange(MetadataPathSource(), std::move(source));
}

CDeviceConfigSender::CDeviceConfigSender(CDeviceConfig* document) : CxQVDeviceConfigSendRecv(document) {}

// Gives each logger its own settings value: serial number 4660 yields LastConfigSent_00001234. The
// name takes 23 characters and its terminator, which fits the 32-byte buffer.
std::string CDeviceConfigSender::SentConfigValueName(std::uint32_t serialNumber)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s_%08X", "LastConfigSent", static_cast<unsigned>(serialNumber));
    return name;
}

bool CDeviceConfigSender::SendOwnerToDevice(IProgress* progress)
{
    CPWCommsExceptionHandler handler("Send Configuration", 4);
    // With the limit at 0 the handler makes no retries by itself; the loop below repeats only if
    // HandleForDevice answers true.
    handler.SetRetryLimit(0);
    if (progress)
        progress->SetTitle("Send Configuration");
    std::unique_ptr<CDashComms> comms;
    for (;;) {
        try {
            UpdateProgress(progress, [](IProgress& p) {
                p.Reset();
                p.BeginStage(10, 2);
                p.SetOperation("Connecting to device");
            });
            // Drops the connection of a failed attempt before a new one is opened. The object
            // lives outside the try block so that the handler can still use it after an exception.
            comms.reset();
            CRegistryHold settings;
            settings.CloseAfterEnd();
            // Written while the logger is connected, the GPS area goes and
            // the image is prepared; on the disk before the configuration is
            // erased. A Send that ends before its first write takes it back.
            CSendStartedMark started;
            comms = ConnectDevice(true);
            if (!comms)
                return false;
            UpdateProgress(progress, [](IProgress& p) {
                p.StageStep(1);
                p.StageStep(2);
            });
            // The CRC sent and the finished mark, written one after the
            // other, share one opening of the settings file and are on the
            // disk soon after the Send ends, without it waiting for them;
            // what the connection wrote is there already.
            settings.SyncAtEnd();
            SendGpsCoordinates(*comms);
            // From here on the mark stays even if the attempt fails, since the configuration is
            // about to be erased and a failure can leave the logger without a complete one.
            started.Keep();
            WriteConfiguration(*comms, progress, &started);
            // Also where there was nothing to write: the finished mark goes
            // after the started one.
            started.Wait();
            // Reached only when WriteConfiguration returned without an exception, so a failed
            // write leaves the started mark standing alone.
            MarkConfigurationSendFinished();
            UpdateProgress(progress, [](IProgress& p) {
                p.Finish();
                p.SetOperation("OK");
            });
            return true;
        } catch (const std::exception& e) {
            if (!handler.HandleForDevice(e, comms.get()))
                return false;
        }
    }
}

// Needs an open connection. Returns without touching the logger if the document, its family or its
// image is missing; a failed transfer leaves by exception. The parameter started may be null, in
// which case there is no mark to wait for.
void CDeviceConfigSender::WriteConfiguration(CDeviceComms& comms, IProgress* progress, CSendStartedMark* started)
{
    const DeviceFamilyInfo* family = m_document ? m_document->GetFamilyInfo() : nullptr;
    const std::uint8_t* image = m_document ? m_document->GetConstImage() : nullptr;
    const std::int32_t imageSize = m_document ? m_document->GetImageSize() : 0;
    if (!family || !image || imageSize <= 0)
        return;

    const std::string pcSide = m_document->GetFiler()->BuildCustomisationBlock();
    Bytes block(pcSide.begin(), pcSide.end());
    const std::uint32_t serial = comms.GetSerialNumber();
    PadToFour(block);
    // The checksum covers the bytes as they will lie in the logger, so it is taken after padding
    // and again after compression.
    std::uint32_t crc = CalcCrc32(block.data(), static_cast<int>(block.size()));
    std::uint16_t blockVersion = kCustomisationVersion;

    // The family's room; for this logger the record's area is smaller than
    // the image, the difference wraps and the block is never compressed.
    const std::uint32_t room = family->ConfigAreaSize - static_cast<std::uint32_t>(imageSize);
    // Compression is tried only when the plain block does not fit. With an image of 811,352 bytes
    // in a 1,048,576-byte area the room is 237,224 bytes, so a block of 200,000 goes as it is and
    // one of 300,000 is packed first.
    if (block.size() > room) {
        Compression::CodecPtr codec(Compression::GetCodec());
        Bytes packed;
        Compression::CStlInStream<Bytes::const_iterator> input(block.begin(), block.end());
        Compression::CStlOutStream<Bytes> output(std::back_inserter(packed));
        codec->Compress(input, output);
        PadToFour(packed);
        block = std::move(packed);
        crc = CalcCrc32(block.data(), static_cast<int>(block.size()));
    }
    // The second limit matters where the room has wrapped to a huge number: the first test then
    // passes nearly anything, and kCustomisationCapacity alone holds the block to 237,224 bytes.
    if (block.size() > room || block.size() > kCustomisationCapacity) {
        ShowCommsErrorMessage(QStringLiteral("The PC configuration data will not fit in the device.\nThis means that "
                                             "all user customisations will be lost when the configuration is "
                                             "retrieved."),
                              QStringLiteral("Configuration Warning"), MB_OK | MB_ICONWARNING);
        // Checksum, version and length all go to zero together, so the stamp describes no block;
        // the image itself is still sent.
        crc = 0;
        blockVersion = 0;
        block.clear();
    }
    const auto length = static_cast<std::uint32_t>(block.size());

    UpdateProgress(progress, [](IProgress& p) {
        p.BeginStage(40, 1);
        p.SetOperation("Preparing Config for Send");
    });
    WriteTelemetryMetadata();
    // Must come after the block's last change and before the image is written, because the stamp
    // carries the block's checksum, version and length.
    m_document->StampImage(static_cast<std::int32_t>(serial), crc, static_cast<std::int16_t>(blockVersion), length, 0);
    UpdateProgress(progress, [](IProgress& p) { p.StageStep(1); });

    FinishOnExit finish(progress);
    // The erase covers what is written: the image and the block behind it,
    // in whole erase blocks.
    const std::uint32_t written = static_cast<std::uint32_t>(imageSize) + length;
    // Rounds up to whole erase blocks: an image of 811,352 bytes alone needs 13 blocks or 851,968
    // bytes, and with a block of 100,000 behind it 14 blocks or 917,504.
    const auto erase = static_cast<int>((written + kEraseBlock - 1) / kEraseBlock * kEraseBlock);
    UpdateProgress(progress, [](IProgress& p) {
        p.BeginStage(50, 1);
        p.SetOperation("Erasing Config Block");
    });
    if (started)
        started->Wait();
    // An erase that covers less than asked is handed to the transfer check as zero bytes done; one
    // that reports more is accepted.
    if (comms.EraseFlash(MemoryArea::Configuration, 0, erase) < erase)
        RequireWholeTransfer(0, erase);
    UpdateProgress(progress, [](IProgress& p) {
        p.SetOperation("Erase Config Block OK");
        p.StageStep(1);
    });

    UpdateProgress(progress, [imageSize](IProgress& p) {
        p.BeginStage(60, imageSize);
        p.SetOperation("Writing Configuration");
    });
    RequireWholeTransfer(
        comms.WriteSwapped(image, imageSize, MemoryArea::Configuration, 0, StageStepCallback, progress), imageSize);
    UpdateProgress(progress, [imageSize](IProgress& p) {
        p.BeginStage(75, imageSize);
        p.SetOperation("Verifying Configuration");
    });
    RequireWholeTransfer(
        comms.VerifySwapped(image, imageSize, MemoryArea::Configuration, 0, StageStepCallback, progress), imageSize);
    UpdateProgress(progress, [](IProgress& p) { p.SetOperation("Verify OK"); });

    const int count = static_cast<int>(length);
    // The block starts directly behind the image, with no gap.
    const auto at = static_cast<std::uint32_t>(imageSize);
    if (count > 0) {
        UpdateProgress(progress, [count](IProgress& p) {
            p.BeginStage(80, count);
            p.SetOperation("Writing User Customisations");
        });
        RequireWholeTransfer(
            comms.WriteSwapped(block.data(), count, MemoryArea::Configuration, at, StageStepCallback, progress), count);
        UpdateProgress(progress, [count](IProgress& p) {
            p.BeginStage(95, count);
            p.SetOperation("Verifying User Customisations");
        });
        RequireWholeTransfer(
            comms.VerifySwapped(block.data(), count, MemoryArea::Configuration, at, StageStepCallback, progress),
            count);
        UpdateProgress(progress, [](IProgress& p) { p.SetOperation("Verify OK"); });
    } else {
        UpdateProgress(progress, [](IProgress& p) {
            p.BeginStage(95, 1);
            p.StageStep(1);
        });
    }

    TRegistry reg;
    OpenAppUserKey(reg);
    // Kept only after everything was written and verified; an exception on the way here leaves the
    // previous value for this logger.
    reg.WriteInteger(AnsiToUnicode(SentConfigValueName(serial)), static_cast<int>(m_document->GetImageCrc()));
}

// Rebuilds the logger's venue coordinate table from the details records. The area is erased first,
// so each early return after that leaves it without a table.
void CDeviceConfigSender::SendGpsCoordinates(CDeviceComms& comms)
{
    if (!m_document)
        return;
    const QString caption = QStringLiteral("Send GPS Coordinates");
    try {
        comms.EraseFlash(MemoryArea::VenueGps, 0, kGpsAreaBytes);
        const std::uint8_t* laps = nullptr;
        if (!GetLapTimeNumberSettings(m_document->GetConstImage(), laps) || ReadImageInt16(laps, kLapGpsWordOffset) != 0)
            return;

        Bytes records;
        int count = 0;
        for (const Bytes& venue : GetDetailsRecords().GetVenueDataList()) {
            // Too short to hold all six pairs, so the venue is skipped whole rather than read past
            // its end.
            if (venue.size() < kVenueGpsOffset + 8 * kVenueGpsPairs)
                continue;
            std::uint16_t index = 0;
            for (int pair = 0; pair < kVenueGpsPairs; ++pair) {
                const std::uint8_t* at = venue.data() + kVenueGpsOffset + 8 * pair;
                const std::int32_t latitude = LittleInt32(at);
                const std::int32_t longitude = LittleInt32(at + 4);
                // A pair of two zeros counts as an unused slot. A point with only one zero
                // coordinate is kept.
                if (latitude == 0 && longitude == 0)
                    continue;
                // Checked only when another real pair turns up, so a table that is exactly full is
                // still written. One pair more and nothing is written, as the records are sent
                // only after the loop.
                if (count == kMaxGpsRecords) {
                    ShowCommsErrorMessage(QStringLiteral("The maximum number of GPS coordinates that can be stored "
                                                         "on the device have been exceeded."),
                                          caption, MB_OK | MB_ICONERROR);
                    return;
                }
                std::uint8_t record[kGpsRecordBytes] = {};
                PutBigInt32(record, latitude);
                PutBigInt32(record + 4, longitude);
                // The index is stored low byte first, unlike the coordinates, and bytes 10 to 15
                // stay zero. It restarts for each venue and counts only kept pairs: if the first
                // and third are set, they get 0 and 1.
                record[8] = static_cast<std::uint8_t>(index);
                record[9] = static_cast<std::uint8_t>(index >> 8);
                records.insert(records.end(), record, record + kGpsRecordBytes);
                ++index;
                ++count;
            }
        }
        const int bytes = static_cast<int>(records.size());
        RequireWholeTransfer(comms.Write(records.data(), bytes, MemoryArea::VenueGps, 0), bytes);
        const Bytes zeros(kBeaconSize, 0);
        // The beacon bytes are cleared only after the table has been written.
        RequireWholeTransfer(comms.Write(zeros.data(), kBeaconSize, MemoryArea::Records, kBeaconOffset), kBeaconSize);
    } catch (const CCommsException&) {
        // The exception ends here, so SendOwnerToDevice goes on to write the configuration.
        ShowCommsErrorMessage(QStringLiteral("An unexpected error occurred."), caption, MB_OK | MB_ICONERROR);
    }
}

// Requires a document, which WriteConfiguration has checked before the call. A failure is only a
// warning and the send continues.
void CDeviceConfigSender::WriteTelemetryMetadata()
{
    std::string folder = MetadataPathSource() ? MetadataPathSource()() : std::string();
    // Strips trailing separators of either kind, so /data// becomes /data. The size test keeps a
    // lone / from becoming an empty name.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    if (m_document->WriteTelemetryDescription(folder, m_firmwareVersion))
        return;
    const QString text = folder.empty()
        ? QStringLiteral("Failed to write telemetry metadata.")
        : QStringLiteral("Failed to write telemetry metadata to ") + AnsiToUnicode(folder)
            + QStringLiteral(".\r\n\r\nThe location may be inaccessible.");
    ShowCommsErrorMessage(text, QStringLiteral("Generate Telemetry Metadata"), MB_OK | MB_ICONWARNING);
}
