/*
 * Places log images and logged-data files in two configured folders, and composes the parts of
 * those files that come from the event, venue and vehicle records. A new image takes three steps:
 * the folder is listed, its oldest images are pruned, and CreateNextImageFile claims a number
 * above the highest listed one under a name ending in "-partial", which CompleteImageFile later
 * takes off. The details blocks are built whole in memory and then written one by one, to a
 * positioned file or to a stream. Folders are asked for again at each use, so no path is kept
 * between calls.
 */
#include "details/logged_data_filer.h"

#include "config/document/config_messages.h"
#include "foundation/file_exceptions.h"
#include "foundation/file_utils.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "foundation/string_utils.h"
#include "foundation/system_error_text.h"
#include "platform/ansi_text.h"
#include "platform/file_claims.h"
#include "platform/file_status.h"
#include "platform/paths.h"
#include "platform/positioned_file.h"

#include <QDate>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <ostream>

namespace {

// The module's logged-data folder row.
constexpr int kLoggedDataRow = LoggedDataFilesDir;
// Includes the image about to be made: pruning goes on until at most nine are left.
constexpr int kMaxImages = 10;
constexpr const char* kImageBaseName = "logimage";
// Ends the name of an image until it is written whole.
constexpr const char* kIncompleteMark = "-partial";

void Inform(const std::string& text)
{
    PromptRequest request;
    request.Text = AnsiToUnicode(text);
    request.Caption = ActiveWindowCaption();
    request.Flags = MB_OK | MB_ICONINFORMATION;
    GetPromptSeam().Ask(request);
}

// The extension as a decimal number, an image not written whole with its
// mark after it; -1 when it is not one.
long ImageNumber(const std::string& name)
{
    // The first dot counts: "logimage.012" and "logimage.012-partial" both give 12, while
    // "logimage.012.bak" gives -1 at its second dot. With no digits before the mark the result is
    // 0, which both callers turn down because they ask for at least 1.
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos || dot + 1 >= name.size())
        return -1;
    std::size_t end = name.size();
    const std::size_t mark = std::strlen(kIncompleteMark);
    if (end - dot > mark && name.compare(end - mark, mark, kIncompleteMark) == 0)
        end -= mark;
    long value = 0;
    for (std::size_t i = dot + 1; i < end; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        value = value * 10 + (name[i] - '0');
        // Tested after each digit, so the value stays below 1,000,000,010 at its largest and
        // cannot overflow a 32-bit long.
        if (value > 100000000)
            return -1;
    }
    return value;
}

void PutInt16(std::uint8_t* p, std::int16_t value)
{
    // Copies bytes instead of storing through a cast pointer, since some fields lie at offsets
    // that are no multiple of four, such as 66 in the venue block. The bytes keep the machine's
    // own order.
    std::memcpy(p, &value, sizeof value);
}

void PutInt32(std::uint8_t* p, std::int32_t value)
{
    std::memcpy(p, &value, sizeof value);
}

std::int16_t Int16(const std::uint8_t* p)
{
    std::int16_t value = 0;
    std::memcpy(&value, p, sizeof value);
    return value;
}

std::uint16_t UInt16(const std::uint8_t* p)
{
    // The cast keeps the 16 bits, so two bytes of FF read as 65535 and not as -1.
    return static_cast<std::uint16_t>(Int16(p));
}

// A NUL-terminated text of the source field into a zeroed field, at most
// maxChars characters.
void PutText(std::uint8_t* field, const std::uint8_t* source, std::size_t sourceSize, std::size_t maxChars)
{
    // The copy ends at the first NUL, at the source's size or at maxChars, whichever comes first,
    // so a source field without a NUL is not read past its end. No terminator is written: the text
    // ends in a NUL because the target was zeroed and is longer than maxChars.
    const std::size_t limit = std::min(sourceSize, maxChars);
    std::size_t length = 0;
    while (length < limit && source[length] != 0)
        ++length;
    std::memcpy(field, source, length);
}

void PutText(std::uint8_t* field, const char* text, std::size_t maxChars)
{
    PutText(field, reinterpret_cast<const std::uint8_t*>(text), std::strlen(text), maxChars);
}

// A ratio kept as (first, second): first x 1000 / second, or first itself
// when second is 0.
std::uint16_t Ratio(std::uint16_t first, std::uint16_t second)
{
    // The division drops the remainder: 41 and 11 give 41000 / 11 = 3727. The product is at most
    // 65,535,000 and fits 32 bits; the quotient fits 16 bits up to 65535, the limit TextToRatio
    // holds a pair of tooth counts to.
    if (second == 0)
        return first;
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(first) * 1000u / second);
}

const char* const kDriveTypeTexts[] = {"Rear Wheel Drive", "Front Wheel Drive", "Four Wheel Drive"};

} // namespace

namespace {

// The numbered images of the folder; those below 1 are left alone.
struct NumberedImages {
    struct Image {
        std::string name;
        QDateTime written;
    };
    std::vector<Image> images;
    long highest = 0;
};

NumberedImages ListImages(const std::string& folder)
{
    SortedFileMap found;
    FindFilesSorted(found, AppendPathName(folder, std::string(kImageBaseName) + ".*"), 0);
    NumberedImages list;
    for (const auto& [name, record] : found) {
        const long number = ImageNumber(name);
        if (number < 1)
            continue;
        // Incomplete images match the pattern as well and raise the highest number, so the number
        // of an image still being written is not offered again.
        list.highest = std::max(list.highest, number);
        list.images.push_back({name, record.LastWriteTime});
    }
    return list;
}

// Deletes the oldest images until fewer than ten remain. An image that a copy
// of the program holds (it is being written or converted) is never deleted
// but still counts, so the next oldest goes in its place.
void PruneImages(const std::string& folder, NumberedImages& list)
{
    auto& candidates = list.images;
    std::size_t kept = 0;
    // Example: of twelve images the oldest is held. It moves to kept (1 + 11), then the next three
    // are deleted, until 1 + 8 = 9 remain. A kept image must leave the candidates, or it would be
    // picked as the oldest again without end.
    while (!candidates.empty() && kept + candidates.size() >= kMaxImages) {
        auto oldest = candidates.begin();
        for (auto it = candidates.begin(); it != candidates.end(); ++it) {
            if (it->written < oldest->written)
                oldest = it;
        }
        // One held, or not deletable, stays.
        if (!DeleteUnlessHeld(AppendPathName(folder, oldest->name)))
            ++kept;
        candidates.erase(oldest);
    }
}

std::string ImageName(const std::string& folder, long number)
{
    return AppendPathName(folder, FormatString("%s.%03ld", kImageBaseName, number));
}

// The images folder, kept to the user alone when it is the program's own.
std::string ImagesFolder()
{
    const std::string folder = GetNamedDirectory(LoggingImagesDir, true);
    if (folder == GetDefaultDirectory(LoggingImagesDir))
        MakePrivateFolder(folder);
    return folder;
}

} // namespace

std::string LoggedDataFiler::GetNextImageFileName()
{
    const std::string folder = ImagesFolder();
    NumberedImages list = ListImages(folder);
    PruneImages(folder, list);
    // The highest number was read before pruning, so the numbering does not fall back when the
    // highest image is itself deleted. With 7 as the highest, the name is "logimage.008". Nothing
    // is created here, so the number is not reserved.
    return ImageName(folder, list.highest + 1);
}

std::string LoggedDataFiler::CreateNextImageFile(FileHold& hold)
{
    const std::string folder = ImagesFolder();
    NumberedImages list = ListImages(folder);
    PruneImages(folder, list);
    // Another copy may take a number between the listing and the creation:
    // the next one is tried, and a name is never shared. A number is taken
    // by its incomplete name, which every copy makes first.
    constexpr int kTries = 1000;
    for (long number = list.highest + 1; number <= list.highest + kTries; ++number) {
        // The whole image's name must be free to take later, from a link too.
        if (PathNameTaken(ImageName(folder, number)))
            continue;
        const std::string path = ImageName(folder, number) + kIncompleteMark;
        if (hold.Create(path))
            return path;
        // A name already there or a path not found leads on to the next number. Another error ends
        // the loop at once instead of being met up to a thousand times.
        if (hold.LastError() != EEXIST && hold.LastError() != ENOENT)
            break;
    }
    return std::string();
}

bool LoggedDataFiler::IsIncompleteImageName(const std::string& path)
{
    const std::string name = path.substr(FileNamePosition(path));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The number test turns down a name with no digits, and the ending tells an incomplete image
    // from a whole one, which ImageNumber reads alike.
    return name.rfind(std::string(kImageBaseName) + ".", 0) == 0 && ImageNumber(name) >= 1 &&
        name.ends_with(kIncompleteMark);
}

std::string LoggedDataFiler::CompleteImageFile(const std::string& path, int& error)
{
    if (!IsIncompleteImageName(path)) {
        error = EINVAL;
        return std::string();
    }
    // The check above proves the ending is there, so cutting its length is enough:
    // "logimage.012-partial" becomes "logimage.012".
    const std::string whole = path.substr(0, path.size() - std::strlen(kIncompleteMark));
    // Never over a file of that name; a hold stays with the file.
    if (!RenameWithoutReplacing(path, whole, error))
        return std::string();
    return whole;
}

void LoggedDataFiler::CreateLogFilePath(const std::string& folder)
{
    if (folder.empty())
        return;
    if (!DirectoryExists(folder)) {
        try {
            CreateDirectoryPath(folder);
        } catch (const ESystemError& error) {
            Inform("Unable to create directory " + folder + "\n" + error.what() + "\n\nLogged files will be stored in " +
                   GetNamedDirectory(kLoggedDataRow, true));
            return;
        }
    }
    // Reached when the folder was there or has just been made; the return after a failed creation
    // is what keeps the stored folder.
    SetNamedDirectory(kLoggedDataRow, folder);
}

std::string DateStampText()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toStdString();
}

std::string MakeLoggedDataFileName(std::int32_t serialNumber, const std::string& folder)
{
    const std::string base = folder.empty() ? GetNamedDirectory(kLoggedDataRow, true) : folder;
    // The serial number is padded to five digits, 42 giving "00042"; a longer one is written in
    // full.
    const std::string prefix = AppendPathName(base, DateStampText() + "-" + FormatString("%05d", serialNumber));
    return NextNumberedFileName(prefix, 2, ".ld");
}

std::string PartialLoggedDataFileName(const std::string& path)
{
    const std::size_t at = FileNamePosition(path);
    // A dot counts as the start of an extension only after the first character of the file name.
    // For "/a.b/log" the last dot belongs to the folder, so the mark goes at the very end:
    // "/a.b/log-partial".
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= at)
        return path + kIncompleteMark;
    return path.substr(0, dot) + kIncompleteMark + path.substr(dot);
}

void CheckDriveFreeSpace(const std::string& drive, std::int32_t minimumBytes)
{
    std::uint64_t freeBytes = 0;
    int error = 0;
    // Drives here are mount points: their names are shown as they are, since
    // case matters in them.
    if (!GetFreeDiskSpace(drive.empty() ? std::string(1, PathDelimiter) : drive, freeBytes, error)) {
        Inform("Unable to determine free space on drive " + drive + "\n" + SystemErrorText(error));
        return;
    }
    // Capping the free space at the largest 32-bit value keeps the signed comparison below right
    // for huge drives. It cannot change the outcome, since the minimum is itself a 32-bit number.
    const std::uint64_t limited =
        std::min<std::uint64_t>(freeBytes, static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()));
    if (static_cast<std::int64_t>(limited) >= minimumBytes)
        return;
    Inform("Warning - Low Disk Space\n\n" + FormatString("Drive %s is running out of available space.\n", drive.c_str()) +
           "You should free some space on this drive before continuing.");
}

void CheckLowDiskSpace()
{
    const std::string imageDrive = ExtractDrive(GetNamedDirectory(LoggingImagesDir, true));
    const std::string dataDrive = ExtractDrive(GetNamedDirectory(kLoggedDataRow, true));
    if (QString::fromStdString(imageDrive).compare(QString::fromStdString(dataDrive), Qt::CaseInsensitive) != 0) {
        CheckDriveFreeSpace(dataDrive, 10485760);
        CheckDriveFreeSpace(imageDrive, 10485760);
    } else {
        // One drive takes both kinds of file, so its minimum is the sum of the two used above.
        CheckDriveFreeSpace(imageDrive, 20971520);
    }
}

std::vector<std::uint8_t> BuildLogDetailsBlocks(std::uint32_t start, const std::uint8_t* event,
                                                const std::uint8_t* venue, const std::uint8_t* vehicle)
{
    // Starting from zeros ends the copied texts and leaves the fields of an absent record zero.
    // Both links below are written even when the records are null.
    std::vector<std::uint8_t> blocks(kLogDetailsBytes, 0);
    std::uint8_t* e = blocks.data();
    std::uint8_t* v = e + kEventBlockBytes;
    std::uint8_t* c = v + kVenueBlockBytes;

    if (event != nullptr) {
        PutText(e + 0, event + 0, 64, 63);        // EventName
        PutText(e + 64, event + 96, 64, 63);      // Session
        PutText(e + 128, event + 224, 2048, kLoggedLongCommentChars); // LongComment
    }
    // Holds the file position of the venue block, as the venue block holds that of the vehicle
    // block: with a start of 1000 they are 4156 and 7258. Blocks built for one position are
    // therefore wrong at another.
    PutInt32(e + 1152, static_cast<std::int32_t>(start + kEventBlockBytes));

    if (venue != nullptr) {
        PutText(v + 0, venue + 0, 64, 63); // VenueName
        PutInt16(v + 64, Int16(venue + 328));
        std::uint32_t length = 0;
        std::memcpy(&length, venue + 330, sizeof length);
        PutInt32(v + 66, static_cast<std::int32_t>(length * 10u));
        // Joins two counts into thousandths: 83 at offset 326 and 45 at 324 give 83000 + 450 =
        // 83450.
        PutInt32(v + 70, static_cast<std::int32_t>(UInt16(venue + 326) * 1000 + UInt16(venue + 324) * 10));
        PutText(v + 74, venue + 336, 2048, 1023); // VenueComments
    }
    PutInt32(v + 1098, static_cast<std::int32_t>(start + kEventBlockBytes + kVenueBlockBytes));

    if (vehicle != nullptr) {
        PutText(c + 0, vehicle + 64, 16, 16);   // VIN
        PutText(c + 64, vehicle + 0, 64, 63);   // Description
        PutText(c + 128, vehicle + 80, 64, 63); // EngineID
        PutInt16(c + 192, Int16(vehicle + 226));
        PutInt16(c + 194, Int16(vehicle + 230));
        PutText(c + 196, vehicle + 192, 32, 31); // VehicleType
        // Rear wheel drive, the editor's default, is written as no text.
        const std::int16_t drive = Int16(vehicle + 224);
        // A number outside the table also leaves the text empty, so the table is never read out of
        // range.
        if (drive == 1 || drive == 2)
            PutText(c + 228, kDriveTypeTexts[drive], 31);
        PutInt16(c + 260, static_cast<std::int16_t>(Ratio(UInt16(vehicle + 188), UInt16(vehicle + 190))));
        for (int gear = 0; gear < 10; ++gear) {
            // The record keeps ten first numbers from 148 and ten second numbers from 168, two
            // bytes each. Index 3 reads 154 and 174 and writes 268.
            const std::uint16_t ratio = Ratio(UInt16(vehicle + 148 + 2 * gear), UInt16(vehicle + 168 + 2 * gear));
            PutInt16(c + 262 + 2 * gear, static_cast<std::int16_t>(ratio));
        }
        PutInt16(c + 282, Int16(vehicle + 2348));
        PutInt16(c + 284, Int16(vehicle + 2352));
        // This field of the vehicle block comes from the venue record, so it needs both records.
        if (venue != nullptr)
            PutInt16(c + 286, Int16(venue + 2384));
        PutText(c + 288, vehicle + 236, 2048, 1023); // VehicleComments
    }
    return blocks;
}

void WriteLogDetailsBlock(PositionedFile& file, std::int64_t offset, const std::uint8_t* event,
                          const std::uint8_t* venue, const std::uint8_t* vehicle)
{
    const std::vector<std::uint8_t> blocks =
        BuildLogDetailsBlocks(static_cast<std::uint32_t>(offset), event, venue, vehicle);
    std::int64_t at = offset;
    const std::uint8_t* block = blocks.data();
    for (const std::int32_t size : {kEventBlockBytes, kVenueBlockBytes, kVehicleBlockBytes}) {
        if (file.WriteAt(block, static_cast<std::size_t>(size), at) != size)
            throw EFileWrite();
        at += size;
        block += size;
    }
}

void WriteLogDetailsBlock(std::ostream& out, const std::uint8_t* event, const std::uint8_t* venue,
                          const std::uint8_t* vehicle)
{
    // The position must be read before the first write, because the blocks carry absolute
    // positions.
    const auto start = static_cast<std::uint32_t>(static_cast<std::int64_t>(out.tellp()));
    const std::vector<std::uint8_t> blocks = BuildLogDetailsBlocks(start, event, venue, vehicle);
    const std::uint8_t* block = blocks.data();
    for (const std::int32_t size : {kEventBlockBytes, kVenueBlockBytes, kVehicleBlockBytes}) {
        if (!out.write(reinterpret_cast<const char*>(block), size))
            throw EFileWrite();
        block += size;
    }
}

void WriteLastLogFile(std::int32_t resultCode, const std::string& dataFileName, const std::string& message)
{
    std::string text = FormatString("%02d", resultCode);
    if (!dataFileName.empty())
        text += "," + dataFileName;
    text += "\r\n";
    for (std::size_t i = 0; i < message.size(); ++i) {
        const char c = message[i];
        // A lone line feed gets a carriage return before it, while a pair already complete is
        // kept: "a\nb" becomes "a\r\nb", and "a\r\nb" stays as it is.
        if (c == '\n' && (i == 0 || message[i - 1] != '\r'))
            text += '\r';
        text += c;
    }
    PositionedFile file;
    const std::string path = AppendPathName(GetNamedDirectory(kLoggedDataRow, true), "lastlog.tmp");
    if (file.Open(path, PositionedFile::OpenWrite | PositionedFile::OpenCreate))
        file.WriteAt(text.data(), text.size(), 0);
}
