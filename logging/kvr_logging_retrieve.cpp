/*
 * Moves a logger's data over a device connection into an image file, converts that image into a
 * logged-data file, and can then clear the logger. RetrieveWithRetry restarts RetrieveToImage
 * after a communication failure, and RetrieveToImage passes one Retrieval through its phases in a
 * fixed order. ConvertImage also serves image files saved earlier, through ConvertImageFile, while
 * EraseLoggingMemory clears without retrieving. The outcome travels in m_result, m_message and
 * m_succeeded as well as in return values, and the bits of m_what (1 logged data, 2 engine logs, 4
 * tell-tales) choose the sections.
 */
#include "logging/kvr_logging_retrieve.h"

#include "comms/command_words.h"
#include "comms/comms_messages.h"
#include "comms/commsexception.h"
#include "comms/dash_comms.h"
#include "comms/dash_comms_exception_handler.h"
#include "comms/memory_areas.h"
#include "config/checks/details_records.h"
#include "config/checks/setup_template.h"
#include "config/document/config_image.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "details/details_blocks.h"
#include "details/logged_data_filer.h"
#include "foundation/crc.h"
#include "foundation/device_family.h"
#include "foundation/file_exceptions.h"
#include "foundation/named_directories.h"
#include "foundation/progress.h"
#include "foundation/prompt.h"
#include "logging/log_decode_ahead.h"
#include "logging/log_details_confirm.h"
#include "logging/log_image.h"
#include "logging/log_image_holding.h"
#include "logging/log_image_load.h"
#include "logging/logged_data_output.h"
#include "logging/logging_rates.h"
#include "logging/unload_report.h"
#include "logging/usb_log_import.h"
#include "platform/file_claims.h"
#include "platform/file_names.h"
#include "platform/paths.h"
#include "platform/positioned_file.h"
#include "workflow/config_send_recv.h"
#include "workflow/transfer_support.h"

#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

namespace {

namespace ci = config_image;
namespace rr = retrieve_result;

// Two 32-bit position values, 8 bytes in all, lie here in the Records area. FindVenueFromDevice
// reads them and ClearStoredPosition zeroes them, so both must go on using the same offset.
constexpr std::uint32_t kStoredPositionOffset = 7892;
constexpr std::uint32_t kConfigVersionOffset = 4;
// Points to a 32-bit frame size in the configuration image, which the device keeps with its 16-bit
// halves exchanged. ReadDeviceConfiguration puts it in normal order once, so OpenImage reads it
// without swapping.
constexpr std::int32_t kFrameSizeOffset = ci::kLoggingOffset + logging_block::kNormalWordsPerFrame;
constexpr std::int32_t kEngineLogSetUp = image_sections::kEngineLogs + 698;
constexpr std::int32_t kTellTaleCount = image_sections::kRunningMinMax + 9402;
constexpr std::size_t kEngineLogRecordBytes = 816;
constexpr std::size_t kVenuePositions = 2386;
// With the wait below, this bounds a tell-tale clear: 40 reads, each after 250 ms, make 10 seconds
// of waiting before ClearTellTales gives up.
constexpr int kTellTaleClearReads = 40;
constexpr int kTellTaleClearWaitMs = 250;
constexpr int kRetryLimit = 4;
constexpr int kPasswordTries = 3;
// Function numbers for the shell's password hooks, not bits of m_what: 2 here stands for clearing
// the logging memory, while 2 in m_what stands for the engine logs.
constexpr int kEngineLogFunction = 1;
constexpr int kClearLoggingFunction = 2;
constexpr int kReadConfigFunction = 5;

std::string ApplicationTitle()
{
    return QGuiApplication::applicationDisplayName().toStdString();
}

// Exchanges the two 16-bit halves: 0x00012345 becomes 0x23450001. A second call gives the first
// value back, so a value from the device must be swapped exactly once.
std::uint32_t SwapHalves(std::uint32_t value)
{
    return (value << 16) | (value >> 16);
}

// The word goes into the buffer in the host's byte order, just as ReadWord takes it out, so the
// two must change together. The count the transfer returns is held against the 2 bytes asked for,
// so half a control word does not pass as written.
void WriteWord(CDashComms& comms, int area, std::uint32_t offset, std::uint16_t value)
{
    std::uint8_t bytes[2];
    std::memcpy(bytes, &value, 2);
    RequireWholeTransfer(comms.WriteSwapped(bytes, 2, area, offset), 2);
}

std::uint16_t ReadWord(CDashComms& comms, int area, std::uint32_t offset)
{
    std::uint8_t bytes[2] = {};
    RequireWholeTransfer(comms.ReadSwapped(bytes, 2, area, offset), 2);
    std::uint16_t value = 0;
    std::memcpy(&value, bytes, 2);
    return value;
}

// The caller's buffer must have room for count bytes. The transfer's length is checked here, so
// callers use the whole buffer afterwards without testing it again.
void ReadBlock(CDashComms& comms, std::uint8_t* into, int count, int area, std::uint32_t offset)
{
    RequireWholeTransfer(comms.ReadSwapped(into, count, area, offset), count);
}

// The set-up entries lie 4 bytes apart, so n = 3 reads the 16-bit field at kEngineLogSetUp + 12.
// Zero and negative values both count as not set up.
bool EngineLogSetUp(const std::uint8_t* image, int n)
{
    return ReadImageInt16(image, kEngineLogSetUp + 4 * n) >= 1;
}

// Builds the value from the most significant byte down, whatever the host's byte order: 00 00 01
// 02 gives 258 and FF FF FF FE gives -2. The bytes are widened to unsigned before shifting,
// because a byte of 0x80 or more shifted by 24 as an int would run into the sign bit.
std::int32_t GetBig32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>((std::uint32_t {p[0]} << 24) | (std::uint32_t {p[1]} << 16) |
                                     (std::uint32_t {p[2]} << 8) | p[3]);
}

// What is wrong with the configuration the logger holds: none at all (an
// erased or never written area), or one of another version than the
// program makes; only the second may want newer firmware.
std::string ConfigVersionMismatchText(std::uint16_t version10, const DeviceFamilyInfo* family)
{
    if (family == nullptr)
        return "The device contains an incompatible configuration version.\nYou must update the device firmware first.";
    if (version10 == 0 || version10 == 0xFFFF)
        return "The device contains no configuration.\nYou should send a configuration to the device first.";
    // The device's version counts in tenths, so 47 prints as 4.7. The family's version is a whole
    // number and is multiplied by ten before it comes here: 5 becomes 50 and prints as 5.0.
    const auto version = [](unsigned tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); };
    return "The device contains a configuration of version " + version(version10) + ", and this program makes version "
        + version(static_cast<unsigned>(family->ConfigVersion) * 10)
        + ".\nYou should send a configuration to the device; when it refuses one, update the device firmware.";
}

constexpr const char* kPartialComment = "Partial retrieval: not all logged data was read";
// Said with every failure of a retrieval that leaves the logger's data where it is.
constexpr const char* kNotClearedText = "The logging memory has not been cleared.";
constexpr const char* kWriteErrorText = "Error writing logged data to disk.\n";

// Why a write failed, in the system's words, and the file it failed on.
std::string FailedWriteText(int error, const std::string& path)
{
    // Without a code, the file's layout and what was written to it disagreed.
    const std::string cause = error != 0 ? std::strerror(error) : "The data did not fit its place in the file";
    return cause + ": " + path;
}

// A partial file says so in its event's long comment, on a line of its own,
// when the line fits beside what the user wrote there; the comments are the
// user's and are never cut for it (the file's name and the retrieval's
// message say it in any case).
void MarkPartialEvent(CLogConversionJob& job)
{
    std::optional<std::vector<std::uint8_t>> event = job.Event();
    // A record shorter than the structure is left as it is, since the copy below would read past
    // its end.
    if (!event || event->size() < sizeof(EVENT_DETAILS))
        return;
    EVENT_DETAILS details;
    std::memcpy(&details, event->data(), sizeof details);
    // strnlen bounds the length, as a comment that fills its whole field has no terminating zero.
    const std::string comment(details.LongComment, strnlen(details.LongComment, sizeof details.LongComment));
    // Makes a repeated call harmless, which ConvertImage relies on when it marks the event both
    // before and after the confirmation.
    if (comment.find(kPartialComment) != std::string::npos)
        return;
    const std::string marked = comment.empty() ? std::string(kPartialComment) : comment + "\n" + kPartialComment;
    // At least one byte of the field stays free for the terminating zero. The line is 47
    // characters long and the newline before it one more, so a comment of 10 characters grows to
    // 58.
    if (marked.size() > std::min(kLoggedLongCommentChars, sizeof details.LongComment - 1))
        return;
    // Zeroing the whole field first leaves no remains of the old text behind the new one and
    // supplies the terminating zero that memcpy does not write.
    std::memset(details.LongComment, 0, sizeof details.LongComment);
    std::memcpy(details.LongComment, marked.data(), marked.size());
    std::memcpy(event->data(), &details, sizeof details);
    // The details are set as a group, so the job's own venue and vehicle are handed back along
    // with the changed event.
    job.SetDetails(std::move(event), job.Venue(), job.Vehicle());
}

// The folder itself, or the nearest folder above it that exists, whose file
// system a folder not yet made would be on.
std::string ExistingFolderOf(std::string folder)
{
    while (!folder.empty() && !DirectoryExists(folder)) {
        const std::size_t slash = folder.find_last_of(PathDelimiter);
        if (slash == std::string::npos)
            return {};
        // With / as the delimiter and just /data present, /data/logs/images is cut to /data/logs
        // and then to /data. A delimiter at position 0 keeps the root instead of cutting the path
        // to nothing. A name with no delimiter left gives an empty result, which HasRoomFor takes
        // as space unknown.
        folder = slash == 0 ? std::string(1, PathDelimiter) : folder.substr(0, slash);
    }
    return folder;
}

} // namespace

// Takes and returns what HasRoomFor expects of the shell's freeSpace hook. The error code is
// dropped, because false alone tells that caller that the space is not known.
bool SystemFreeSpace(const std::string& folder, std::uint64_t& freeBytes)
{
    int error = 0;
    return GetFreeDiskSpace(folder, freeBytes, error);
}

// A venue record holds up to six pairs of 32-bit values from byte 2386 on, 8 bytes a pair, so the
// sixth starts at 2426 and ends at 2434. The size test in the loop stops at the end of a shorter
// record, which is then compared by the pairs it does have. Both values must be equal, not merely
// near, and the first venue that matches is taken.
std::optional<std::vector<std::uint8_t>> FindVenueByPosition(std::int32_t first, std::int32_t second)
{
    for (auto& venue : GetDetailsRecords().GetVenueDataList()) {
        for (std::size_t i = 0; i < 6 && kVenuePositions + 8 * i + 8 <= venue.size(); ++i) {
            std::int32_t a = 0, b = 0;
            std::memcpy(&a, venue.data() + kVenuePositions + 8 * i, 4);
            std::memcpy(&b, venue.data() + kVenuePositions + 8 * i + 4, 4);
            if (a == first && b == second)
                return std::move(venue);
        }
    }
    return std::nullopt;
}

CKvrLoggingRetrieve::CKvrLoggingRetrieve(int what, const LoggingShell& shell) : m_what(what), m_shell(shell) {}

// RetrieveToImage disconnects only when it runs to its end. After a phase that stops the
// retrieval, an erase or an exception, the connection stays open until it is closed here.
CKvrLoggingRetrieve::~CKvrLoggingRetrieve()
{
    Disconnect();
}

// The title names the operation's window and messages; the same words in
// lower case go into the sentence of a message.
std::string CKvrLoggingRetrieve::OperationText() const
{
    // "Get Logged Data" becomes "get logged data", as in "Cannot get logged data, the device
    // hardware is incompatible with ...". The running operation must have set m_title before this
    // is called.
    return QString::fromStdString(m_title).toLower().toStdString();
}

std::string CKvrLoggingRetrieve::GetTitle(const std::string& verb) const
{
    std::string subject = "Logged Data";
    // The logged-data bit wins over the others: 1, 3, 5 and 7 give "Logged Data", while 2 gives
    // "Engine Log", 4 "Tell-tales" and 6 "Statistics". Zero keeps the default as well.
    if ((m_what & 1) == 0) {
        switch (m_what & 6) {
        case 2: subject = "Engine Log"; break;
        case 4: subject = "Tell-tales"; break;
        case 6: subject = "Statistics"; break;
        default: break;
        }
    }
    return verb + " " + subject;
}

void CKvrLoggingRetrieve::Report(const std::string& text, unsigned flags)
{
    ShowCommsErrorMessage(QString::fromStdString(text), QString::fromStdString(m_title), MB_OK | flags);
}

void CKvrLoggingRetrieve::BeginProgress(IProgress* progress, bool cancellable)
{
    CProgressNestedSection p(0, 100, progress);
    p.BeginUpdate();
    p.SetTitle(m_title);
    p.SetOperation("");
    p.SetCancelCaption("Cancel");
    p.EnableCancel(cancellable);
    p.EndUpdate();
}

// Makes the connection on first use and hands out the same one until Disconnect, so the phases can
// call this freely. The reference ends with the connection and must not be kept across a
// Disconnect. The shell's own connect hook takes the place of the default one when it is set.
CDashComms& CKvrLoggingRetrieve::Connect()
{
    if (!m_comms)
        m_comms = m_shell.connect ? m_shell.connect()
                                  : std::make_unique<CDashComms>(kDashCommsInteractive | kDashCommsRememberIdentity |
                                                                     kDashCommsShortReplies,
                                                                 nullptr, std::set<eHALT_REASON> {});
    return *m_comms;
}

void CKvrLoggingRetrieve::Disconnect()
{
    m_comms.reset();
}

// The unattended form of Run. An Exception ends up among the quiet messages instead of reaching
// the caller, so the XML report is written for a failed unload too, with success false and
// whatever statistics were gathered.
bool CKvrLoggingRetrieve::UnloadToFolder(const QString& reportFileName)
{
    // Ordered by name, as the report lists them.
    std::map<QString, QString> fields;
    if (m_shell.beginQuiet)
        m_shell.beginQuiet();
    m_result = rr::Completed;
    m_loggerEmpty = false;
    m_succeeded = false;
    m_title = GetTitle("Get");
    RetrieveStats stats;
    std::string loggedDataFileName;
    bool success = false;
    try {
        // RetrieveWithRetry only tells whether the retrieval ran at all; RetrievalDone then judges
        // the result it left in m_result.
        success = RetrieveWithRetry(loggedDataFileName, &stats, nullptr) && RetrievalDone();
        WriteLastLogFile(m_result, loggedDataFileName, m_message);
    } catch (const Exception& e) {
        AddCommsQuietMessage(e.Message());
    }
    m_succeeded = success;
    // The log's name enters the report only on full success. The name of a partial file goes to
    // WriteLastLogFile alone.
    if (success && !loggedDataFileName.empty()) {
        const QString name = QString::fromStdString(loggedDataFileName);
        fields[QStringLiteral("Log")] = name;
        AddCommsQuietMessage(QStringLiteral("Downloaded log file to ") + name);
    }
    fields[QStringLiteral("Min")] = QString::fromStdString(stats.minimum);
    fields[QStringLiteral("Max")] = QString::fromStdString(stats.maximum);
    fields[QStringLiteral("Avg")] = QString::fromStdString(stats.average);
    // Fetched before endQuiet, while the quiet stretch they belong to is still open.
    const QStringList messages = m_shell.quietMessages ? m_shell.quietMessages() : QStringList();
    WriteXmlReport(QStringLiteral("Log Unload"), reportFileName, success, fields, &messages);
    if (m_shell.endQuiet)
        m_shell.endQuiet();
    return success;
}

// The mode holds for this run only and is put back on both ways out. Any mode but 0 makes
// ConvertImage leave the channels out of the logged-data file. A failure is thrown on to the
// caller when a user is present, and turned into a quiet message otherwise.
void CKvrLoggingRetrieve::Run(IProgress* progress, int mode)
{
    const int previousMode = m_mode;
    m_mode = mode;
    m_result = rr::Completed;
    m_loggerEmpty = false;
    m_succeeded = false;
    m_title = GetTitle("Get");
    BeginProgress(progress, true);
    try {
        std::string loggedDataFileName;
        const bool ran = RetrieveWithRetry(loggedDataFileName, nullptr, progress);
        m_succeeded = ran && RetrievalDone();
        CheckLowDiskSpace();
        WriteLastLogFile(m_result, loggedDataFileName, m_message);
    } catch (const Exception& e) {
        m_succeeded = false;
        m_mode = previousMode;
        if (!IsCommsQuiet())
            throw;
        AddCommsQuietMessage(e.Message());
        return;
    }
    m_mode = previousMode;
}

bool CKvrLoggingRetrieve::RetrievalDone() const
{
    // Nothing to retrieve counts only when the logger said so: a configuration
    // without logging channels never looked at its data.
    return m_result == rr::Completed || (m_result == rr::NothingToRetrieve && m_loggerEmpty);
}

// False means that the details were not confirmed and the device was not contacted. True means
// that the retrieval ran, well or badly, with the outcome in m_result, so callers must look there
// too. After a communication failure the handler decides whether the loop goes round again; each
// round starts at the first phase with a new Retrieval.
bool CKvrLoggingRetrieve::RetrieveWithRetry(std::string& loggedDataFileName, RetrieveStats* stats,
                                            IProgress* progress)
{
    if (!ConfirmDetailsBeforeRetrieve(m_title))
        return false;
    CPWCommsExceptionHandler handler(m_title, kRetryLimit);
    for (;;) {
        // Stays null when Connect itself throws, so the handler is not given a connection that was
        // never made.
        CDashComms* comms = nullptr;
        try {
            comms = &Connect();
            RetrieveToImage(loggedDataFileName, stats, progress);
            return true;
        } catch (const CCommsException& e) {
            if (!handler.HandleForDevice(e, comms)) {
                m_result = rr::CommsOrConfig;
                return true;
            }
        } catch (const EFileWriteFailure& e) {
            // The first handler that matches is taken, so both write failures stand before the
            // general Exception. These end the loop at once; only communication failures are tried
            // again.
            m_result = rr::ImageWrite;
            // Nothing is cleared before the logged-data file is whole.
            m_message = kWriteErrorText + FailedWriteText(e.ErrorCode(), e.Path()) + "\n\n" + kNotClearedText;
            Report(m_message, MB_ICONERROR);
            return true;
        } catch (const EFileWrite& e) {
            m_result = rr::ImageWrite;
            m_message = e.Message().toStdString() + "\n\n" + kNotClearedText;
            Report(m_message, MB_ICONERROR);
            return true;
        } catch (const Exception& e) {
            m_result = rr::OtherError;
            Report(e.Message().toStdString(), MB_ICONERROR);
            return true;
        }
    }
}

// Checks the image folder and the logged-data folder before any sector is read. False has already
// set the result and told the user, so the caller only has to stop.
bool CKvrLoggingRetrieve::HasRoomFor(std::uint64_t dataBytes)
{
    // The image carries the sectors with their record headers; the
    // logged-data file the same samples with its own headers and channel
    // records, which stay well below a megabyte.
    constexpr std::uint64_t kFileHeadroom = 1048576;
    struct Need {
        std::string folder;
        std::uint64_t bytes;
    };
    std::vector<Need> needs = {{GetNamedDirectory(LoggingImagesDir, true), dataBytes + kFileHeadroom},
                               {GetNamedDirectory(LoggedDataFilesDir, true), dataBytes + kFileHeadroom}};
    // Folders on one file system share its free space.
    if (ExtractDrive(needs[0].folder) == ExtractDrive(needs[1].folder)) {
        // Both files exist side by side, so on one file system their needs add up: 10 MB of data
        // asks for 11 MB per file and 22 MB together. Only the summed entry stays in the list.
        needs[1].bytes += needs[0].bytes;
        needs.erase(needs.begin());
    }
    for (const Need& need : needs) {
        const std::string existing = ExistingFolderOf(need.folder);
        std::uint64_t freeBytes = 0;
        const bool known = !existing.empty() && m_shell.freeSpace && m_shell.freeSpace(existing, freeBytes);
        // Space that cannot be told is no reason to stop: the writes say
        // what they meet.
        if (!known || freeBytes >= need.bytes)
            continue;
        // Rounded up, so that the figure told is not below the need: 1048577 bytes is told as 2
        // MB.
        const std::uint64_t megabytes = (need.bytes + 1048575) / 1048576;
        m_message = "Cannot retrieve the logged data, the disk is full: " + std::to_string(megabytes)
            + " MB needed in " + need.folder + ".\n" + kNotClearedText;
        m_result = rr::ImageWrite;
        Report(m_message, MB_ICONERROR);
        return false;
    }
    return true;
}

// Fills config from the device in stages: the version word alone, then the whole image, then its
// checksum, version and serial number. An unsuitable version is thus refused before the long read.
// On false, m_result and m_message are set.
bool CKvrLoggingRetrieve::ReadDeviceConfiguration(std::uint32_t serial, CDeviceConfigT<Dev_WFT>& config,
                                                  IProgress* progress)
{
    CDashComms& comms = Connect();
    const std::uint16_t version10 = ReadWord(comms, MemoryArea::Configuration, kConfigVersionOffset);
    const DeviceFamilyInfo* family = config.GetFamilyInfo();
    // The word counts in tenths and the division drops the last digit, so 47 fits a family version
    // of 4 and so does 40.
    if (family == nullptr || version10 / 10 != family->ConfigVersion) {
        m_message = ConfigVersionMismatchText(version10, family);
        m_result = rr::ConfigVersion;
        Report(m_message, MB_ICONINFORMATION);
        return false;
    }
    const auto reader = std::make_unique<CxQVDeviceConfigSendRecv>(&config);
    std::uint16_t read = 0;
    try {
        read = reader->ReadConfiguration(comms, progress, false, false, nullptr);
    } catch (const EAbort& e) {
        // Versions that do not fit. The firmware check has told the user
        // already; the other refusals are told here.
        m_message = e.Message().toStdString();
        m_result = rr::ConfigVersion;
        // Compared word for word with the text of the exception. If that text changes in one place
        // only, the user is told the same refusal twice.
        if (m_message != "Firmware version incompatible.")
            Report(m_message, MB_ICONERROR);
        return false;
    }
    if (read == 0) {
        m_message = "Unable to read the configuration from the device\nYou should send a valid configuration to "
                    "the device.";
        m_result = rr::CommsOrConfig;
        Report(m_message, MB_ICONERROR);
        return false;
    }
    const std::uint8_t* image = config.GetConstImage();
    // Both halves are taken as unsigned 16-bit values before they are joined. As a signed value, a
    // low half of 0x8001 would widen to 0xFFFF8001 and overwrite the high half.
    const std::uint32_t imageSerial = (std::uint32_t {static_cast<std::uint16_t>(ReadImageInt16(image, ci::kSerialHighOffset))}
                                       << 16) |
        static_cast<std::uint16_t>(ReadImageInt16(image, ci::kSerialLowOffset));
    // The family is asked for again, as the read has replaced the image since the first time. The
    // checksum has to be tested before the frame size below is rearranged, because that changes
    // bytes of the image. A serial number other than the connected logger's also makes the image
    // invalid.
    if (config.GetFamilyInfo() == nullptr || ReadImageUInt32(image, ci::kCrcOffset) != ComputeConfigImageCrc(image) ||
        ReadImageInt16(image, ci::kVersionOffset) / 10 != config.GetFamilyInfo()->ConfigVersion ||
        imageSerial != serial) {
        m_message = "The configuration read from the device is not valid.\nYou should send a valid configuration "
                    "to the device.";
        m_result = rr::CommsOrConfig;
        Report(m_message, MB_ICONERROR);
        return false;
    }
    // The device keeps the frame size high half first.
    std::uint32_t words = 0;
    std::memcpy(&words, config.GetConstImage() + kFrameSizeOffset, 4);
    words = SwapHalves(words);
    std::array<std::uint8_t, 4> swapped {};
    std::memcpy(swapped.data(), &words, 4);
    // From here on the image may no longer agree with the checksum stored in it. OpenImage
    // computes a new one for the copy it writes.
    config.WriteImage().Write(kFrameSizeOffset, swapped);
    return true;
}

// Gives nothing on a short read, on two zeros (which is what ClearStoredPosition leaves), and on a
// position that no stored venue has. ReadOut then keeps the current venue.
std::optional<std::vector<std::uint8_t>> CKvrLoggingRetrieve::FindVenueFromDevice()
{
    std::uint8_t bytes[8] = {};
    if (Connect().Read(bytes, 8, MemoryArea::Records, kStoredPositionOffset) < 8)
        return std::nullopt;
    const std::int32_t first = GetBig32(bytes);
    const std::int32_t second = GetBig32(bytes + 4);
    if (first == 0 && second == 0)
        return std::nullopt;
    return FindVenueByPosition(first, second);
}

// What the phases of one retrieval hand on to the next.
struct CKvrLoggingRetrieve::Retrieval {
    // The two sections split the whole bar in halves: 50 percent within a stands at 25 percent
    // overall, and 50 percent within b at 75.
    Retrieval(IProgress* whole, RetrieveStats* retrieveStats, std::string& fileName)
        : progress(whole), a(0, 50, whole), b(50, 100, whole), stats(retrieveStats), loggedDataFileName(fileName)
    {
    }

    IProgress* progress;
    // The retrieval into the image, then its conversion.
    CProgressNestedSection a;
    CProgressNestedSection b;
    RetrieveStats* stats;
    std::string& loggedDataFileName;
    // Members are initialised in the order they are declared, so config has to stay above family,
    // whose first value is asked of it.
    CDeviceConfigT<Dev_WFT> config;
    const DeviceFamilyInfo* family = config.GetFamilyInfo();
    std::uint32_t serial = 0;
    std::array<std::uint8_t, kFunctionPasswordsSize> table {};
    bool includeConfig = true;
    // Empty until PauseLogging makes it, as it needs the open connection. The later phases use it
    // without a test, so they must not run before that one.
    std::optional<CLoggingMemoryReadout> readout;
    // Held from its making to the end of its conversion, so that no other
    // copy of the program deletes it meanwhile.
    FileHold held;
    // Declared after held and therefore destroyed before it, so the hold on the image outlasts its
    // writer.
    CLogImageWriter image;
    std::string identification;
    std::vector<std::uint8_t> status = std::vector<std::uint8_t>(log_image::kStatusBytes, 0);
    std::vector<std::uint8_t> engineLogs = std::vector<std::uint8_t>(log_image::kEngineLogBytes, 0);
    std::vector<std::uint8_t> tellTales = std::vector<std::uint8_t>(log_image::kTellTaleBytes, 0);
    LogStatus logStatus;
    std::uint32_t records = 0, normalFrames = 0, fastestFrames = 0, recordsOffset = 0;
    // Set when the read-out was cut short. The data is still converted, but into a file named and
    // marked as partial, and no clear follows.
    bool partial = false;
    // All of the logger's data is in the image: only then may it be cleared.
    bool retrieved = false;
    // The cause of a write failure the user was told of (0: none).
    int toldWriteError = 0;
    std::optional<std::vector<std::uint8_t>> venue;
};

// The Retrieval lives in this call alone, so what an abandoned round had gathered does not reach
// the next one; only the members of the class carry over.
void CKvrLoggingRetrieve::RetrieveToImage(std::string& loggedDataFileName, RetrieveStats* stats,
                                          IProgress* progress)
{
    Retrieval r(progress, stats, loggedDataFileName);
    if (r.family == nullptr)
        return;
    // Each phase tells whether the retrieval goes on; one that ends it has
    // set the result and told the user why. A write failure is thrown, and
    // told as one. Nothing is given up before the last phase, and that only
    // once the image and the logged-data file, and their names, are on the
    // disk.
    using Phase = bool (CKvrLoggingRetrieve::*)(Retrieval&);
    for (const Phase phase : {&CKvrLoggingRetrieve::ConnectAndCheck, &CKvrLoggingRetrieve::CheckConfiguration,
                              &CKvrLoggingRetrieve::ReadPasswords, &CKvrLoggingRetrieve::PauseLogging,
                              &CKvrLoggingRetrieve::OpenImage, &CKvrLoggingRetrieve::ReadDeviceBlocks,
                              &CKvrLoggingRetrieve::ReadOut, &CKvrLoggingRetrieve::SecureImage}) {
        // Leaves before the message below that the device can be disconnected, and without closing
        // the connection.
        if (!(this->*phase)(r))
            return;
    }
    // Converted, the file is synced and named, and its folder synced.
    if (Convert(r))
        AcknowledgeAndClear(r);
    // The connection is closed first, so that the message which follows is true when the user
    // reads it.
    Disconnect();
    CProgressNestedSection done(0, 100, progress);
    done.SetDetail("It is now safe to disconnect the device.");
    done.Finish();
    done.SetOperation("Done.");
}

bool CKvrLoggingRetrieve::ConnectAndCheck(Retrieval& r)
{
    r.a.BeginUpdate();
    r.a.Reset();
    r.a.SetDetail("Retrieving data :");
    r.a.EndUpdate();
    CDashComms& comms = Connect();
    // Checked before anything else is asked of the device, since all later phases rely on this
    // hardware's memory areas and offsets.
    if (!comms.IsExpectedDeviceType()) {
        m_message = "Cannot " + OperationText() + ", the device hardware is incompatible with " + ApplicationTitle();
        m_result = rr::WrongHardware;
        Report(m_message, MB_ICONERROR);
        return false;
    }
    // Compared with the serial number inside the configuration in the next phase, then written
    // into the image header and used for the name of the logged-data file.
    r.serial = comms.GetSerialNumber();
    return true;
}

bool CKvrLoggingRetrieve::CheckConfiguration(Retrieval& r)
{
    CProgressNestedSection configProgress(0, 10, &r.a);
    return ReadDeviceConfiguration(r.serial, r.config, &configProgress);
}

// Reads the password table, which AcknowledgeAndClear needs again later. Where reading the
// configuration is protected, it goes into the image only if the user is present and the password
// check passes. A refusal does not stop the retrieval: the image is then written without a
// configuration, so this phase returns true in both cases.
bool CKvrLoggingRetrieve::ReadPasswords(Retrieval& r)
{
    CDashComms& comms = Connect();
    r.a.SetPercent(11);
    r.a.SetOperation("Retrieving EE Passwords");
    ReadBlock(comms, r.table.data(), kFunctionPasswordsSize, MemoryArea::FunctionPasswords, 0);
    r.a.SetPercent(12);
    if (m_shell.isPasswordSet && m_shell.isPasswordSet(kReadConfigFunction, r.table.data()))
        r.includeConfig = !IsCommsQuiet() && m_shell.checkPassword &&
            m_shell.checkPassword(kReadConfigFunction, r.table.data(), comms);
    return true;
}

// Logging must stand still before the status and the sectors are read, as the status says which
// sectors hold data and both have to describe the same moment. A logger that stays busy ends the
// retrieval here, before an image file is made.
bool CKvrLoggingRetrieve::PauseLogging(Retrieval& r)
{
    r.a.SetPercent(13);
    r.readout.emplace(Connect(), r.family->LoggingBlockSize, m_shell.clock);
    r.readout->SetQuiet(IsCommsQuiet());
    if (!r.readout->PauseLogging(r.a)) {
        m_message = "Logging memory is busy, unable to pause logging.";
        m_result = rr::CommsOrConfig;
        Report(m_message, MB_ICONERROR);
        return false;
    }
    return true;
}

// Makes the image file and writes its header, then ends the retrieval early if the configuration
// shows that the requested section cannot hold data.
bool CKvrLoggingRetrieve::OpenImage(Retrieval& r)
{
    r.a.SetPercent(14);
    r.a.SetOperation("Opening image file");
    // Written under a name that says it is not whole, it takes its own once it is.
    m_imageFileName = LoggedDataFiler::CreateNextImageFile(r.held);
    // An empty name is the sign of failure, and the cause is kept in the hold. The folder stands
    // in for the file in the message, as there is no file name yet.
    if (m_imageFileName.empty())
        throw EFileWriteFailure("Unable to open image file for output", GetNamedDirectory(LoggingImagesDir, true),
                                r.held.LastError());
    if (!r.image.Create(m_imageFileName))
        throw EFileWriteFailure("Unable to open image file for output", m_imageFileName, r.image.File().LastError());
    r.a.SetPercent(15);
    r.a.SetOperation("Writing image file headers");
    // The image carries the configuration stamped with its customisations.
    std::string customisations;
    std::vector<std::uint8_t> stamped;
    if (r.includeConfig) {
        customisations = r.config.GetFiler()->BuildCustomisationBlock();
        // The stamp goes on a copy, so that config reaches the conversion without these changes.
        stamped.assign(r.config.GetConstImage(), r.config.GetConstImage() + ci::kImageSize);
        WriteImageUInt32(stamped.data(), ci::kCustomisationSizeOffset, static_cast<std::uint32_t>(customisations.size()));
        WriteImageUInt32(stamped.data(), ci::kCustomisationCrcOffset,
                         CalcCrc32(customisations.data(), static_cast<int>(customisations.size())));
        WriteImageInt16(stamped.data(), ci::kCustomisationVersionOffset, CDeviceConfig::kUserCustomisationVersion);
        // Has to come last, as the checksum must cover the size, checksum and version of the
        // customisations written just above.
        WriteImageUInt32(stamped.data(), ci::kCrcOffset, ComputeConfigImageCrc(stamped.data()));
    }
    r.image.WriteHeader(static_cast<std::uint32_t>(m_what), r.serial,
                        static_cast<std::int16_t>(r.family->ConfigVersion * 10),
                        r.includeConfig ? stamped.data() : nullptr, customisations);
    r.a.SetPercent(17);

    const std::uint8_t* cfg = r.config.GetConstImage();
    const char* nothing = nullptr;
    // The frame size is tested whenever logged data is asked for, even along with other sections.
    // The engine log and tell-tale tests apply only to a request for that section alone, so a
    // request for both (6) goes on without either.
    if ((m_what & 1) && ReadImageUInt32(cfg, kFrameSizeOffset) == 0)
        nothing = "There are no logging channels configured.";
    else if (m_what == 2 && !(EngineLogSetUp(cfg, 0) || EngineLogSetUp(cfg, 1) || EngineLogSetUp(cfg, 2) ||
                              EngineLogSetUp(cfg, 3)))
        nothing = "Engine logging is not configured.";
    else if (m_what == 4 && ReadImageInt16(cfg, kTellTaleCount) == 0)
        nothing = "There are no Tell-tales configured.";
    if (nothing == nullptr)
        return true;
    m_message = nothing;
    m_result = rr::NothingToRetrieve;
    Report(m_message, MB_ICONINFORMATION);
    // Nothing more belongs in it: the image is whole as it stands.
    CompleteImage(r.image);
    return false;
}

// Reads the small blocks that stand in the image before the sectors, and decides from the log
// status whether reading the sectors makes sense and has room. Sections not asked for keep the
// zeros they were created with.
bool CKvrLoggingRetrieve::ReadDeviceBlocks(Retrieval& r)
{
    CDashComms& comms = Connect();
    const std::uint8_t* cfg = r.config.GetConstImage();
    r.a.SetPercent(19);
    r.a.SetOperation("Retrieving version string");
    r.identification = comms.GetCopyrightText();
    r.a.SetPercent(20);
    if (m_what & 1) {
        r.a.SetOperation("Retrieving log status");
        ReadBlock(comms, r.status.data(), kLogStatusSize, MemoryArea::LogStatus, 0);
        // The first 20 bytes are five 32-bit values with their halves exchanged. They are put in
        // order before LogStatus::Decode reads them; the rest of the block stays as read.
        for (std::size_t at = 0; at < 20; at += 4) {
            std::uint32_t value = 0;
            std::memcpy(&value, r.status.data() + at, 4);
            value = SwapHalves(value);
            std::memcpy(r.status.data() + at, &value, 4);
        }
        r.a.SetPercent(21);
        r.logStatus = LogStatus::Decode(r.status.data());
        if (!HasRetrievableData(r.logStatus)) {
            r.image.WriteDeviceBlocks(LogWhatLoggedData, r.identification, r.status.data(), nullptr, nullptr);
            m_message = "There is no logged data to retrieve.";
            m_result = rr::NothingToRetrieve;
            // Lets RetrievalDone count this as a success, unlike the same result from a
            // configuration without channels.
            m_loggerEmpty = true;
            // The image of the empty logger is on the disk before the logger hears of it.
            CompleteImage(r.image);
            WriteWord(comms, MemoryArea::Control, LoggingControl::AcknowledgeOffset,
                      LoggingControl::RetrievalAcknowledge);
            Report(m_message, MB_ICONINFORMATION);
            CProgressNestedSection(0, 100, r.progress).Finish();
            return false;
        }
        // A status that does not fit the logging memory would have the
        // read-out walk sectors without end; nothing is read or cleared.
        if (!r.readout->StatusFits(cfg + ci::kLoggingOffset, r.logStatus)) {
            m_message = CLoggingMemoryReadout::kInvalidStatusText;
            m_result = rr::OtherError;
            Report(m_message, MB_ICONERROR);
            // Closed without CompleteImage, so the file keeps the name that says it is not whole.
            r.image.Close();
            return false;
        }
        // Nothing is read from a logger whose data has no room on the disk.
        const std::uint64_t sectors = r.readout->SectorsToRetrieve(cfg + ci::kLoggingOffset, r.logStatus);
        // Each sector is stored behind a record header of its own, so the header is counted once
        // per sector as well.
        if (!HasRoomFor(sectors * (r.family->LoggingBlockSize + log_image::kRecordHeaderBytes))) {
            r.image.Close();
            return false;
        }
    }
    if (m_what & 2) {
        r.a.SetOperation("Retrieving Engine Logs");
        ReadBlock(comms, r.engineLogs.data(), log_image::kEngineLogBytes, LoggingArea::EngineLogs, 0);
        // The four records follow one another without gaps: the second starts at byte 816 and the
        // fourth at 2448.
        for (std::size_t i = 0; i < 4; ++i)
            SwapWordsInEngineLog(r.engineLogs.data() + i * kEngineLogRecordBytes);
        r.a.SetPercent(22);
    }
    if (m_what & 4) {
        r.a.SetOperation("Retrieving Tell-tale data");
        // The device keeps the tell-tales in two areas, 40 bytes in each. They are joined here,
        // the first at bytes 0 to 39 and the second at 40 to 79.
        ReadBlock(comms, r.tellTales.data(), 40, LoggingArea::TellTales, 0);
        ReadBlock(comms, r.tellTales.data() + 40, 40, LoggingArea::TellTalesMore, 0);
        r.a.SetPercent(23);
    }
    r.image.WriteDeviceBlocks(static_cast<std::uint32_t>(m_what), r.identification, r.status.data(),
                              r.engineLogs.data(), r.tellTales.data());
    return true;
}

// Failures while reading sectors are caught here and not left to RetrieveWithRetry, because a new
// round would start a new image and leave behind the sectors already read. A write failure and a
// lost connection both end the reading but not the retrieval.
bool CKvrLoggingRetrieve::ReadOut(Retrieval& r)
{
    // Noted before the first sector is written, since the conversion has to know where the records
    // begin.
    r.recordsOffset = r.image.File().Tell();
    if (m_what & 1) {
        bool allRetrieved = false;
        std::string reason;
        r.a.SetOperation("Retrieving logged data");
        const std::uint8_t* logging = r.config.GetConstImage() + ci::kLoggingOffset;
        try {
            CProgressNestedSection normal(23, 60, &r.a);
            r.readout->RetrieveNormal(logging, r.logStatus, r.image, r.normalFrames, r.records, r.stats, normal);
            CProgressNestedSection fastest(60, 70, &r.a);
            r.readout->RetrieveFastestLap(logging, r.logStatus, r.image, r.fastestFrames, r.records, fastest);
            const std::uint16_t burstFps = r.family->BurstLogCount;
            std::uint32_t burst1 = 0, burst2 = 0;
            CProgressNestedSection burstA(70, 85, &r.a);
            CLoggingMemoryReadout::RetrieveBurst(burstFps, r.logStatus, 0, burst1, burstA);
            CProgressNestedSection burstB(85, 90, &r.a);
            CLoggingMemoryReadout::RetrieveBurst(burstFps, r.logStatus, 1, burst2, burstB);
            // Reached only if none of the four read-outs threw, so anything less counts as
            // partial.
            allRetrieved = true;
        } catch (const EFileWriteFailure& e) {
            m_message = kWriteErrorText + FailedWriteText(e.ErrorCode(), m_imageFileName) +
                "\n\nSome logged data could not be stored.\n" + kNotClearedText;
            m_result = rr::ImageWrite;
            // Kept so that the conversion can stay silent if the same error meets the logged-data
            // file. The user has just been told of it.
            r.toldWriteError = e.ErrorCode();
            Report(m_message, MB_ICONINFORMATION);
        } catch (const CCommsException& e) {
            m_message = "CCommsException : " + e.Message().toStdString();
            reason = e.Message().toStdString();
        } catch (const EAbort& e) {
            m_message = e.Message().toStdString();
            reason = m_message;
        } catch (const Exception& e) {
            m_message = "Exception : " + e.Message().toStdString();
            reason = e.Message().toStdString();
        }
        r.partial = !allRetrieved;
        r.a.SetOperation(r.partial ? "Logging data incomplete" : "Logging data retrieved");
        // A write failure has changed m_result and given its own message, so it passes by here and
        // is not told twice.
        if (m_result == rr::Completed && !allRetrieved) {
            m_result = rr::NotAllRetrieved;
            // The user is told why the read-out ended, not only that it did.
            Report("Not all data was retrieved.\n" + (reason.empty() ? std::string() : reason + "\n") +
                       kNotClearedText,
                   MB_ICONINFORMATION);
        }
    }

    r.a.SetPercent(95);
    // The fallback: it is replaced below only if the logger's stored position matches a known
    // venue.
    r.venue = GetDetailsRecords().GetCurrentVenueData();
    // One of the two conditions for clearing the logger; the other is a conversion that succeeds.
    // Any failure above has moved m_result away from Completed.
    r.retrieved = m_result == rr::Completed;
    if (r.retrieved) {
        try {
            if (auto found = FindVenueFromDevice())
                r.venue = std::move(found);
        } catch (const std::exception&) {
            // The venue is a courtesy; the data is safe.
        }
    }
    // Cut short, what was read is converted all the same, as partial.
    return true;
}

bool CKvrLoggingRetrieve::SecureImage(Retrieval& r)
{
    // The image is all there is of the data until the logged-data file is
    // written: it goes to the disk whole before anything else happens, and
    // only then takes the name of a whole image.
    if (r.partial) {
        // A partial image is synced like a whole one but keeps its present name, which goes on
        // saying that it is not whole.
        r.image.File().Sync("Error writing image file");
        r.image.Close();
        SyncImageFolder();
    } else {
        CompleteImage(r.image);
    }
    r.a.BeginUpdate();
    r.a.SetDetail("Converting retrieved data :");
    r.a.SetPercent(100);
    r.a.EndUpdate();
    return true;
}

// The conversion runs first and r.retrieved is tested after it. The other way round, a cut-short
// read-out would never be converted. True needs both, so a partial file is not followed by the
// acknowledgement and the clear.
bool CKvrLoggingRetrieve::Convert(Retrieval& r)
{
    LogConversionSource source;
    source.imagePath = m_imageFileName;
    source.what = static_cast<std::uint32_t>(m_what);
    source.serial = r.serial;
    source.identification = r.identification.substr(0, log_image::kMaxIdentificationLength);
    source.includeConfig = r.includeConfig;
    source.recordCount = r.records;
    source.recordsOffset = r.recordsOffset;
    source.normalFrames = r.normalFrames;
    source.fastestFrames = r.fastestFrames;
    source.engineLogs = r.engineLogs;
    source.tellTales = r.tellTales;
    source.venue = r.venue;
    source.quiet = IsCommsQuiet();
    source.partial = r.partial;
    // The logger is told of the retrieval, and keeps its data, until the file
    // that holds it is complete.
    return ConvertImage(r.config, source, &r.loggedDataFileName, &r.b, r.toldWriteError) && r.retrieved;
}

// A failed acknowledgement does not hold up the clear, which has its own retries and sets m_result
// to ClearFailed when they run out. The logged-data file is already on the disk, so nothing that
// happens here can cost the data.
bool CKvrLoggingRetrieve::AcknowledgeAndClear(Retrieval& r)
{
    try {
        WriteWord(Connect(), MemoryArea::Control, LoggingControl::AcknowledgeOffset,
                  LoggingControl::RetrievalAcknowledge);
    } catch (const std::exception&) {
        // The acknowledgement is a courtesy; the data is safe.
    }
    ClearMemory(&r.config, r.table.data(),
                "The logged data has been retrieved.\nDo you want to clear the logging memory ?", &r.b);
    return true;
}

// retrievalToldError has three states: absent when a saved image is converted, 0 when a retrieval
// met no write error, and otherwise the error the user has already been told. True means that the
// file is named and on the disk. False can mean a declined confirmation, a stop by the user, or a
// failure already reported.
bool CKvrLoggingRetrieve::ConvertImage(CDeviceConfig& config, const LogConversionSource& source,
                                       std::string* loggedDataFileName, IProgress* progressOrNull,
                                       std::optional<int> retrievalToldError)
{
    CProgressNestedSection progress(0, 100, progressOrNull);
    progress.Reset();
    CLogConversionJob job(config, source);
    LogConversionInputs& in = job.Inputs();
    // A path the caller asked for is kept. Otherwise one is made from the serial number and the
    // folder of the venue.
    if (in.outputPath.empty())
        in.outputPath = MakeLoggedDataFileName(static_cast<std::int32_t>(source.serial), VenueLoggingFolder(job.Venue()));
    if (source.partial)
        MarkPartialEvent(job);
    // Asked before this method makes a folder or a file, so declining leaves nothing new behind.
    if (!ConfirmLogDetails(m_title, source.serial, source.outputPath, source.partial, job, in.outputPath))
        return false;
    // The confirmation had the job in its hands and may have left an event without the partial
    // line. Where the line is still there, this changes nothing.
    if (source.partial)
        MarkPartialEvent(job);
    progress.SetPercent(1);
    const std::size_t slash = in.outputPath.find_last_of(PathDelimiter);
    if (slash != std::string::npos)
        LoggedDataFiler::CreateLogFilePath(in.outputPath.substr(0, slash));
    if (m_mode != 0 && (in.what & LogWhatLoggedData)) {
        // These modes make no channel data files: the file takes the other
        // sections and no channels rather than decoding without them.
        in.what &= ~LogWhatLoggedData;
    }
    CLoggedDataOutput output(in.outputPath);
    // The decode ahead is taken with its file when it is for this file;
    // else it ends, and the image is decoded here.
    CLogDecodeAhead* const ahead = source.ahead;
    // The tests run from left to right: Adopt is tried only for a decode whose inputs are the same
    // as these. If either says no, the decode is stopped and a new output file is created below.
    if (ahead != nullptr && ahead->Fits(in) && output.Adopt(ahead->Output()))
        in.ahead = ahead;
    else if (ahead != nullptr)
        ahead->Stop();
    if (in.ahead == nullptr && !output.Create()) {
        ReportUnableToCreate(in.outputPath, errno, retrievalToldError);
        return false;
    }
    // The data goes into a work file, which takes its final name only in NameLoggedDataFile. A
    // failure on the way therefore leaves no unfinished file under the name the user chose.
    in.workPath = output.WorkPath();
    bool written = false;
    try {
        written = WriteLoggedDataFile(in, &progress);
    } catch (const EFileWriteFailure& e) {
        // A disk that refused the retrieval's image refuses its file the same
        // way: that was told.
        if (retrievalToldError.value_or(0) != 0 && e.ErrorCode() == *retrievalToldError)
            return false;
        // The work file and the channels' own files are the user's file in the making.
        throw EFileWriteFailure(e.Text(), in.outputPath, e.ErrorCode());
    }
    if (!written) {
        ReportUnableToCreate(in.outputPath, errno, retrievalToldError);
        return false;
    }
    // A stop the user confirmed leaves the section cancelled: the file is
    // partial, and is kept under a name that says so.
    if (progress.IsCancelled()) {
        const std::string kept = output.KeepPartial();
        m_message = kept.empty() ? "The convert was stopped. The partial logged-data file could not be kept."
                                 : "The convert was stopped. The logged data converted so far is in the partial file\n" +
                kept;
        Report(m_message, MB_ICONINFORMATION);
        // The name goes back even though the result is false, so the caller can still record the
        // file. It is empty if the partial file could not be kept. The false result keeps the
        // logger from being cleared.
        if (loggedDataFileName != nullptr)
            *loggedDataFileName = kept;
        return false;
    }
    return NameLoggedDataFile(output, source.partial, loggedDataFileName, retrievalToldError);
}

// Gives the finished work file its name and accepts it only once it is synced. The sync error is
// looked at before the name, because a file can have its name and still not be on the disk.
bool CKvrLoggingRetrieve::NameLoggedDataFile(CLoggedDataOutput& output, bool partial, std::string* loggedDataFileName,
                                             std::optional<int> retrievalToldError)
{
    // A file of part of the data says so in its name.
    const std::string name = partial ? output.KeepPartial() : output.Commit();
    if (const int error = output.SyncError(); error != 0) {
        // Not on the disk, it is no copy of the data the logger may give up.
        if (retrievalToldError.value_or(0) != 0 && error == *retrievalToldError)
            return false;
        throw EFileWriteFailure("Error writing logged data file", name.empty() ? output.WantedPath() : name, error);
    }
    if (name.empty()) {
        ReportUnableToCreate(output.WantedPath(), errno, retrievalToldError);
        return false;
    }
    // Reached only by a file that is both named and synced, so WrittenLoggedDataFile does not give
    // the name of a stopped or failed conversion.
    m_loggedDataFileName = name;
    if (loggedDataFileName != nullptr)
        *loggedDataFileName = name;
    return true;
}

void CKvrLoggingRetrieve::ReportUnableToCreate(const std::string& path, int error,
                                               std::optional<int> retrievalToldError)
{
    // A disk the retrieval's message told of refuses the file the same way:
    // that message, and its result, stand.
    if (retrievalToldError.value_or(0) != 0 && error == *retrievalToldError)
        return;
    m_result = rr::OtherError;
    m_message = "Unable to create output file " + path + "\n" + std::strerror(error);
    // A value, even 0, means that a logger is being retrieved from, so the user is told that its
    // memory is untouched. Without one a saved image is being converted, and the sentence would
    // have no meaning.
    if (retrievalToldError)
        m_message += std::string("\n") + kNotClearedText;
    Report(m_message, MB_ICONERROR);
}

// Used for a full read-out and for the early ends in OpenImage and ReadDeviceBlocks. The bytes are
// synced and the file closed before it is renamed, and the folder is synced last. In another
// order, a power cut could leave the name of a whole image on bytes that never reached the disk.
// Afterwards m_imageFileName holds the new name, which the conversion reads.
void CKvrLoggingRetrieve::CompleteImage(CLogImageWriter& image)
{
    image.File().Sync("Error writing image file");
    image.Close();
    int error = 0;
    const std::string whole = LoggedDataFiler::CompleteImageFile(m_imageFileName, error);
    // Left under the name of an image not written whole, its bytes are whole
    // all the same; but the retrieval did not end as it should, and nothing
    // is given up.
    if (whole.empty())
        throw EFileWriteFailure("Error naming image file", m_imageFileName, error);
    m_imageFileName = whole;
    SyncImageFolder();
}

void CKvrLoggingRetrieve::SyncImageFolder()
{
    // The image's name is not there after a power cut until its folder is synced.
    if (!SyncFolderEntries(m_imageFileName.substr(0, FileNamePosition(m_imageFileName))))
        throw EFileWriteFailure("Error writing image file", m_imageFileName, errno);
}

std::string CKvrLoggingRetrieve::WrittenLoggedDataFile() const
{
    return m_loggedDataFileName;
}

// Builds the same LogConversionSource as a retrieval does, but from the header and records of a
// saved image instead of a device. It returns without a word when the image cannot be loaded, so
// ConvertImageFile looks at the file name to see whether anything was made.
void CKvrLoggingRetrieve::ReadImageFile(const std::string& imagePath, const std::string& outputFileName,
                                        std::string& loggedDataFileName, IProgress* progress)
{
    CDeviceConfigT<Dev_WFT> config;
    const DeviceFamilyInfo* family = config.GetFamilyInfo();
    if (family == nullptr || family->LoggingBlockSize == 0)
        return;
    // Held while it is converted, so that no other copy of the program deletes it.
    FileHold held;
    held.Hold(imagePath);
    CProgressNestedSection loading(0, 30, progress);
    LogImageContents contents;
    if (!LoadLogImage(imagePath, config, IsCommsQuiet(), &loading, contents))
        return;
    // The image says which sections it holds, and that replaces the flags this object was created
    // with.
    m_what = static_cast<int>(contents.header.what);
    // Judged by what it holds, whatever its name says.
    const LogImageHolding holding = JudgeLogImageHolding(imagePath, contents, family->LoggingBlockSize);
    CProgressNestedSection converting(30, 100, progress);
    CProgressNestedSection(0, 100, progress).SetDetail("Converting image file :");
    LogConversionSource source;
    source.imagePath = imagePath;
    source.outputPath = outputFileName;
    source.what = contents.header.what;
    source.serial = contents.header.serial;
    source.identification = contents.identification;
    source.includeConfig = !contents.configImage.empty();
    source.recordCount = holding.records;
    source.recordsOffset = contents.recordsOffset;
    // The totals come from the records found in the file: index 0 counts the normal frames and
    // index 1 those of the fastest lap.
    source.normalFrames = holding.frameTotals[0];
    source.fastestFrames = holding.frameTotals[1];
    source.engineLogs = contents.engineLogs;
    source.tellTales = contents.tellTales;
    source.quiet = IsCommsQuiet();
    // An image that holds less than its logger held, however it came to:
    // so does its file, and says so.
    source.partial = !holding.whole;
    // Only a partial image that did convert goes on. The result set below makes ConvertImageFile
    // count it as not succeeded, although the partial file has been written and its name is passed
    // back.
    if (!ConvertImage(config, source, &loggedDataFileName, &converting) || !source.partial)
        return;
    m_result = rr::NotAllRetrieved;
    m_message = "The image file is incomplete: not all logged data was read into it.\nThe logged data it holds is in "
                "the partial file\n" +
        loggedDataFileName;
    Report(m_message, MB_ICONINFORMATION);
}

void CKvrLoggingRetrieve::ConvertImageFile(const std::string& imageFileName, const std::string& outputFileName,
                                           IProgress* progress)
{
    m_result = rr::Completed;
    m_succeeded = false;
    m_title = GetTitle("Convert");
    BeginProgress(progress, false);
    try {
        std::string loggedDataFileName;
        try {
            ReadImageFile(imageFileName, outputFileName, loggedDataFileName, progress);
        } catch (const EFileWriteFailure& e) {
            // Turned into a plain Exception with the full text, so that the handler below deals
            // with it like the others. It says nothing of the logging memory, as no logger takes
            // part in this operation.
            throw Exception(kWriteErrorText + FailedWriteText(e.ErrorCode(), e.Path()));
        }
        // The name is needed as well as the result: an image that failed to load or a declined
        // confirmation can leave m_result at Completed with no file made.
        m_succeeded = m_result == rr::Completed && !loggedDataFileName.empty();
        WriteLastLogFile(m_result, loggedDataFileName, m_message);
    } catch (const Exception& e) {
        m_succeeded = false;
        if (!IsCommsQuiet())
            throw;
        AddCommsQuietMessage(e.Message());
    }
}

void CKvrLoggingRetrieve::EraseLoggingMemory(IProgress* progress)
{
    m_result = rr::Completed;
    m_succeeded = false;
    m_title = GetTitle("Erase");
    BeginProgress(progress, false);
    try {
        CheckDevice(progress);
        // CheckDevice reports through m_result only. Answering no to the clear question leaves it
        // at Completed.
        m_succeeded = m_result == rr::Completed;
    } catch (const Exception& e) {
        m_succeeded = false;
        if (!IsCommsQuiet())
            throw;
        AddCommsQuietMessage(e.Message());
    }
}

// Goes through the same checks as a retrieval, hardware first and then the pause, but reads only
// the serial number and the password table before it offers the clear. Each early return has set
// m_result and told the user.
void CKvrLoggingRetrieve::CheckDevice(IProgress* progressOrNull)
{
    CProgressNestedSection progress(0, 100, progressOrNull);
    progress.BeginUpdate();
    progress.Reset();
    progress.BeginStage(100, 3);
    progress.EndUpdate();
    CDashComms& comms = Connect();
    if (!comms.IsExpectedDeviceType()) {
        m_message = "Cannot " + OperationText() + ", the device hardware is incompatible with " + ApplicationTitle();
        m_result = rr::WrongHardware;
        Report(m_message, MB_ICONERROR);
        return;
    }
    CDeviceConfigT<Dev_WFT> config;
    const DeviceFamilyInfo* family = config.GetFamilyInfo();
    // The readout serves only to pause logging here and reads no sectors, so a block size of 0 is
    // passed when the family is unknown.
    CLoggingMemoryReadout readout(comms, family != nullptr ? family->LoggingBlockSize : 0, m_shell.clock);
    readout.SetQuiet(IsCommsQuiet());
    if (!readout.PauseLogging(progress)) {
        m_message = "Logging memory is busy.\nTry again in 20 seconds.";
        m_result = rr::CommsOrConfig;
        Report(m_message, MB_ICONERROR);
        return;
    }
    if (m_result == rr::Completed) {
        progress.StageStep(1);
        progress.SetOperation("Getting device serial number");
        comms.GetSerialNumber();
        progress.SetOperation("Retrieving EE Passwords");
        std::array<std::uint8_t, kFunctionPasswordsSize> table {};
        ReadBlock(comms, table.data(), kFunctionPasswordsSize, MemoryArea::FunctionPasswords, 0);
        progress.StageStep(2);
        // Without a configuration, ClearMemory leaves the engine logs and tell-tales alone
        // whatever the options say, and offers only the logged data.
        ClearMemory(nullptr, table.data(),
                    "The logged data has not been retrieved\nDo you want to clear the logging memory ?", &progress);
        progress.StageStep(3);
    }
    progress.Finish();
}

// Clears the sections that the options, m_what and the passwords allow. Engine logs and tell-tales
// follow their option bits, while the logged data follows a separate choice and may need the
// user's answer. A failed clear sets m_result to ClearFailed but does not stop the clears after
// it. Without the logged-data bit it ends before the question.
void CKvrLoggingRetrieve::ClearMemory(CDeviceConfig* config, const std::uint8_t* table, const std::string& question,
                                      IProgress* progressOrNull)
{
    CProgressNestedSection progress(0, 100, progressOrNull);
    // Without the hook no option bit is set and the choice is to ask, so only the logged data can
    // be cleared, and only after a question when a user is present.
    const int options = m_shell.retrieveOptions ? m_shell.retrieveOptions()
                                                : retrieve_options::AskToClear << retrieve_options::ChoiceShift;
    const bool quiet = IsCommsQuiet();
    if (config != nullptr) {
        // Engine logs need a passed password check whether or not a password is set, and so they
        // are not cleared in quiet operation. Tell-tales below need none.
        if ((options & retrieve_options::ClearEngineLogs) && (m_what & 2) && !quiet && m_shell.checkPassword &&
            m_shell.checkPassword(kEngineLogFunction, table, Connect())) {
            progress.SetOperation("Clearing Engine Logs");
            if (!ClearEngineLogs(*config))
                m_result = rr::ClearFailed;
            progress.SetOperation("Engine Logs cleared");
        }
        if ((options & retrieve_options::ClearTellTales) && (m_what & 4)) {
            progress.SetOperation("Clearing Telltales");
            if (!ClearTellTales())
                m_result = rr::ClearFailed;
            progress.SetOperation("Telltales cleared");
        }
    }
    if ((m_what & 1) == 0)
        return;
    // The choice takes two bits above the option flags. Anything that is neither the ask nor the
    // always value ends below without a clear.
    int choice = (options >> retrieve_options::ChoiceShift) & 3;
    // Unattended nobody answers the question, but a choice never to clear holds.
    if (quiet && choice == retrieve_options::AskToClear)
        choice = retrieve_options::AlwaysClear;
    if (choice == retrieve_options::AskToClear) {
        PromptRequest request;
        request.Text = QString::fromStdString(question);
        request.Caption = QString::fromStdString(m_title);
        // The second button, No, is the default, so pressing Enter without reading does not clear
        // the memory.
        request.Flags = MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2;
        if (GetPromptSeam().Ask(request) == IDYES)
            choice = retrieve_options::AlwaysClear;
    }
    if (choice != retrieve_options::AlwaysClear)
        return;
    // A password that is set protects the memory even from a choice to clear always. In quiet
    // operation nobody can enter it, so the data stays and m_result is not changed.
    if (m_shell.isPasswordSet && m_shell.isPasswordSet(kClearLoggingFunction, table)) {
        if (quiet || !m_shell.checkPassword || !m_shell.checkPassword(kClearLoggingFunction, table, Connect()))
            return;
    }
    progress.SetOperation("Clearing Logged Data");
    // The position is cleared only after the data has gone. While the data is still on the logger,
    // the position is needed to find its venue at the next retrieval.
    if (!ClearLoggedData() || !ClearStoredPosition())
        m_result = rr::ClearFailed;
    progress.SetOperation("Logged Data cleared");
}

// Runs writes from its beginning again after each communication failure the handler lets pass, so
// the function given must bear being repeated. Connect is called inside the loop, so a connection
// that was dropped is made anew. On giving up, m_message is emptied and false returned, and
// ClearMemory sets the result. Exceptions of other kinds go through to the caller.
bool CKvrLoggingRetrieve::WithRetries(const std::function<void(CDashComms&)>& writes)
{
    CPWCommsExceptionHandler handler(m_title, kRetryLimit);
    for (;;) {
        try {
            writes(Connect());
            return true;
        } catch (const CCommsException& e) {
            if (!handler.HandleForDevice(e, m_comms.get())) {
                m_message.clear();
                return false;
            }
        }
    }
}

bool CKvrLoggingRetrieve::ClearLoggedData()
{
    return WithRetries([](CDashComms& comms) {
        WriteWord(comms, MemoryArea::Control, LoggingControl::ClearLoggedDataOffset, LoggingControl::ClearLoggedData);
    });
}

// Writes the command, then reads the same word until the device has set it back to 0, which is the
// sign that the clear is done.
bool CKvrLoggingRetrieve::ClearTellTales()
{
    return WithRetries([this](CDashComms& comms) {
        WriteWord(comms, MemoryArea::Control, LoggingControl::ClearTellTalesOffset, LoggingControl::ClearTellTales);
        for (int read = 0; read < kTellTaleClearReads; ++read) {
            m_shell.clock.sleep(kTellTaleClearWaitMs);
            if (ReadWord(comms, MemoryArea::Control, LoggingControl::ClearTellTalesOffset) == 0)
                return;
        }
        // Not a communication exception, so WithRetries does not send the command again; it ends
        // in the general handler of RetrieveWithRetry as OtherError.
        throw Exception("Unable to clear telltale data.");
    });
}

// One command word per engine log, and only logs that are set up get the command: with logs 0 and
// 2 set up, the second and fourth words stay 0. With none set up, nothing is sent and that counts
// as success.
bool CKvrLoggingRetrieve::ClearEngineLogs(CDeviceConfig& config)
{
    std::array<std::uint16_t, 4> words {};
    bool any = false;
    for (int n = 0; n < 4; ++n) {
        if (EngineLogSetUp(config.GetConstImage(), n)) {
            words[static_cast<std::size_t>(n)] = LoggingControl::ClearEngineLog;
            any = true;
        }
    }
    if (!any)
        return true;
    // The four words go out in one transfer of 8 bytes, so no log is left for a separate write
    // that could fail alone.
    return WithRetries([&words](CDashComms& comms) {
        std::uint8_t bytes[8];
        std::memcpy(bytes, words.data(), 8);
        RequireWholeTransfer(comms.WriteSwapped(bytes, 8, MemoryArea::Control, LoggingControl::ClearEngineLogsOffset),
                             8);
    });
}

// Two zero values are what FindVenueFromDevice takes for no position, so the next data is not
// given the venue of the data just cleared.
bool CKvrLoggingRetrieve::ClearStoredPosition()
{
    return WithRetries([](CDashComms& comms) {
        const std::uint8_t zeros[8] = {};
        RequireWholeTransfer(comms.Write(zeros, 8, MemoryArea::Records, kStoredPositionOffset), 8);
    });
}

// The flags become m_what of the new object, so they use its bits: 1, 2 and 4, or a sum of them.
std::unique_ptr<CLoggingRetrieve> CKvrLoggingServices::CreateLoggingRetrieve(int flags)
{
    return std::make_unique<CKvrLoggingRetrieve>(flags, m_shell);
}

void CKvrLoggingServices::RetrieveUsbLog(QWidget* owner, const QString& drivePath, bool eraseAfterRetrieve)
{
    // The drive path is converted from the user's native notation before the import sees it. The
    // shell is passed along, so the import uses the same hooks as a retrieval over the connection.
    FileSystemLog::Retrieve(owner, PathFromNativeText(drivePath), eraseAfterRetrieve, m_shell);
}
