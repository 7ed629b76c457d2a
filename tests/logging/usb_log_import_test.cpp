/*
 * Runs the import of a USB drive's log through FileSystemLog::Retrieve and checks what comes out:
 * the image, the logged-data file, the prompts and the erase. UsbImportTest builds a drive and a
 * matching logger configuration in a temporary directory, and its shell callbacks answer the
 * password question and run the work on a progress the test owns. A test adds sectors, scripts its
 * answers before the call, retrieves, and then reads the files back by offset, size or digest.
 * WriteParts has to run before a size is worked out, because it fills the customisations and the
 * frame count that the expected numbers use. UsbSyncTest repeats the import with different syncs
 * refused.
 */
#include "logging/usb_log_import.h"

#include "config/document/config_image.h"
#include "device/hardware_types.h"
#include "foundation/named_directories.h"
#include "foundation/registry_keys.h"
#include "logging/kvr_logging_retrieve.h"
#include "logging/log_image.h"
#include "logging/logging_rates.h"
#include "platform/quarn_compression.h"
#include "platform/registry.h"
#include "tests/logging/failing_writes.h"
#include "tests/logging/logged_data_logger.h"
#include "tests/logging/scripted_details.h"
#include "tests/logging/usb_drive_builder.h"
#include "tests/support/golden_files.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"
#include "tests/workflow/transfer_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using namespace FileSystemLog;
using transfertest::KvrDocument;

constexpr std::uint32_t kSerial = 12345;
// The room one sector takes in the image: a record header and a full sector, whatever the length
// of the drive's file was.
constexpr std::uint32_t kSlot = loggedtest::kSector + log_image::kRecordHeaderBytes;
const char* const kIdent = "KVR V1.5";

// Copies the value out instead of casting the pointer, since the offsets need not be aligned: 64 +
// 6 = 70 is no multiple of 4. Nothing checks the range, so the caller has to know that the bytes
// reach at + sizeof(T).
template <class T>
T GetAt(const QByteArray& bytes, qsizetype at)
{
    T value {};
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

// A file that cannot be opened gives the same empty array as an empty file, so a test has to look
// at the size, or know that the file exists, before it reads at an offset.
QByteArray ReadAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the test keys where the program looks for them.
void StoreKeys(const UsbLogKeys& keys)
{
    TRegistry reg;
    OpenAppUserKey(reg);
    reg.WriteBinaryData("UsbLogKeyMaterial", QByteArray(reinterpret_cast<const char*>(keys.fixedMaterial.data()), 12));
    reg.WriteBinaryData("UsbLogCheck", QByteArray(reinterpret_cast<const char*>(keys.check.data()), 16));
    reg.WriteInteger("UsbLogSerialOffset", static_cast<int>(keys.serialOffset));
}

// A test progress that can be cancelled by the test.
class CancellableProgress : public transfertest::RecordingProgress {
public:
    // The flag stays up until SetCancelled(false) lowers it, so one press lasts over any number of
    // checks.
    bool IsCancelled() override { return cancelled; }
    void SetCancelled(bool value) override { cancelled = value; }
    bool cancelled = false;
};

// Gives each test its own folders, registry hives and drive, so a test may erase the drive or
// delete a key without touching the next one.
struct UsbImportTest : ::testing::Test {
    UsbImportTest()
        : hives({dir.filePath("user.db"), dir.filePath("machine.db")}),
          mount(dir.filePath("usb").toStdString()), drive(mount, kSerial)
    {
        SetNamedDirectory(LoggingImagesDir, dir.filePath("images").toStdString());
        SetNamedDirectory(LoggedDataFilesDir, dir.filePath("data").toStdString());
        // Only the images folder is made here. The data folder has to come from the import, and
        // until then DataFiles gives an empty list.
        QDir(dir.path()).mkpath("images");
        StoreKeys(usbtest::TestKeys());
        // Copies the 128 bytes during the call, so a test can look at them after the import
        // without relying on how long the pointer lives. The counter tells whether the import got
        // as far as asking.
        shell.checkReadPassword = [this](const std::uint8_t* table) {
            ++passwordChecks;
            std::memcpy(checkedTable.data(), table, 128);
            return passwordGiven;
        };
        // The work runs to its end inside this call, on the fixture's own progress. Tests that
        // press Cancel replace this callback to hand in another one.
        shell.runWithProgress = [this](QWidget*, const std::function<void(IProgress*)>& work) {
            ++progressWindows;
            work(&progress);
        };
        WriteParts();
    }

    // Every part the logger writes, in its byte order.
    void WriteParts()
    {
        // The identity goes on the drive unencrypted. GetLogInfo depends on this part: with c3
        // removed it fails.
        drive.Plain("c3", std::vector<std::uint8_t>(drive.Identity().begin(), drive.Identity().end()));
        KvrDocument source;
        const loggedtest::LoggingLayout layout = loggedtest::StoreLoggingConfiguration(logger, source, kSerial);
        words = layout.words;
        framesPerSector = layout.framesPerSector;
        // A reference into the logger's memory, so the logger must have been given its
        // configuration by the call above before the bytes are copied out.
        const std::vector<std::uint8_t>& area = logger.Area(MemoryArea::Configuration);
        // The logger's configuration area holds the image in device word order.
        std::vector<std::uint8_t> c1(area.begin(), area.begin() + config_image::kImageSize);
        const std::string block = source.GetFiler()->BuildCustomisationBlock();
        // Keeps the block as it was before compression. The drive carries it compressed, but the
        // image holds it expanded, so the expected sizes count these bytes.
        customisations.assign(block.begin(), block.end());
        std::vector<char> compressed;
        {
            Compression::CodecPtr codec(Compression::GetCodec());
            Compression::CStlInStream<std::string::const_iterator> in(block.begin(), block.end());
            Compression::CStlOutStream<std::vector<char>> out(std::back_inserter(compressed));
            EXPECT_EQ(codec->Compress(in, out), 0);
        }
        std::vector<std::uint8_t> tail(compressed.begin(), compressed.end());
        // The image in c1 is in device word order already, so the compressed bytes alone are
        // swapped before the two are joined. Swapping the joined part would turn the image's words
        // round again.
        Swap16(tail, 0, -1);
        c1.insert(c1.end(), tail.begin(), tail.end());
        drive.Encrypted("c1", c1);
        table.fill(0);
        // The import swaps the bytes in pairs before it asks for the password, so this byte at
        // index 2 must arrive at index 3 of checkedTable. A table passed on unswapped would show
        // it at 2.
        table[2] = 0x12; // high byte of the first word, as the logger writes it
        drive.Encrypted("c4", std::vector<std::uint8_t>(table.begin(), table.end()));
        // Four different bytes show which pair the import takes and in what order: the image must
        // hold the last pair reversed, 0x02 and then 0x01.
        drive.Encrypted("c5", {0xAB, 0xCD, 0x01, 0x02});
        // The text is padded with zeros to 200 bytes, but the image takes up just its 8
        // characters, which is why HeadBytes counts strlen(kIdent).
        std::vector<std::uint8_t> ident(200, 0);
        std::memcpy(ident.data(), kIdent, std::strlen(kIdent));
        drive.Plain("c6", ident);
        drive.Plain("c8", std::vector<std::uint8_t>(log_image::kEngineLogBytes, 0));
        // c9 and c10 belong together: if either is removed, the image leaves out the whole
        // tell-tale block.
        drive.Plain("c9", std::vector<std::uint8_t>(40, 0));
        drive.Plain("c10", std::vector<std::uint8_t>(40, 0));
    }

    // A full sector: exactly as long as its slot in the image.
    std::vector<std::uint8_t> FullSector(std::uint32_t sequence, std::size_t extra = 0) const
    {
        // The payload is a sector less its header, so header and payload come to exactly kSector
        // bytes. With extra = 100 the file is 100 bytes too long for its slot.
        return usbtest::SectorFile(sequence, loggedtest::kSector - kSectorHeaderBytes + extra, 3);
    }
    // The names and folders disagree with the sequence numbers, so sorting by name or by place on
    // the drive gives a wrong order. By sequence, newest first, it is b (7), c (6), sub/a (5). The
    // one in a subfolder has to be found as well.
    void GiveThreeSectors()
    {
        drive.Sector("b", FullSector(7));
        drive.Sector("sub/a", FullSector(5));
        drive.Sector("c", FullSector(6));
    }
    // Gives bare names without the folder. The pattern takes in files ending in -partial.ld too,
    // so a test that cares has to look at the ending.
    QStringList DataFiles() const { return QDir(dir.filePath("data")).entryList({"*.ld"}, QDir::Files); }
    std::string Image() const
    {
        // The list is sorted by name and the last entry counts, so a test that imports several
        // times relies on the latest image sorting last. With no image the result is an empty
        // string.
        const QStringList images = QDir(dir.filePath("images")).entryList({"logimage.*"}, QDir::Files);
        return images.isEmpty() ? std::string() : dir.filePath("images/" + images.last()).toStdString();
    }
    // The qualified name is needed because this member hides the function of the same name.
    void Retrieve(bool erase = false) { FileSystemLog::Retrieve(nullptr, mount.string(), erase, shell); }
    // Bytes of the image before its sector records.
    std::uint32_t HeadBytes(bool withConfig, bool engineLogs = true, bool tellTales = true) const
    {
        // Adds up the blocks that stand before the first record. The configuration and the
        // customisations come or go together, as the password decides; the engine logs and the
        // tell-tales can each drop out alone.
        return log_image::kHeaderBytes + (withConfig ? log_image::kConfigBytes + customisations.size() : 0) +
            log_image::kDashCalBytes + 2 + 2 + static_cast<std::uint32_t>(std::strlen(kIdent)) +
            log_image::kStatusBytes + (engineLogs ? log_image::kEngineLogBytes : 0) +
            (tellTales ? log_image::kTellTaleBytes : 0);
    }

    transfertest::QuietChannelFiles quietFiles;
    // The details at the conversion are confirmed as they stand.
    loggedtest::ScopedConfirmOptions confirmOptions;
    // Answers the details window: LogAnswer confirms or refuses it, ChosenFileName names the file
    // to write, and LogCaptions grows as the window is shown.
    loggedtest::ScriptedDetails details;
    // Members are built in the order they are declared, whatever the constructor's list says. dir
    // must stay ahead of hives and mount, which take their paths from it, and mount ahead of
    // drive.
    QTemporaryDir dir;
    CScopedRegistryHives hives;
    fs::path mount;
    usbtest::Drive drive;
    simlogger::SimLogger logger;
    kvrtest::ScriptedPrompts prompts;
    CancellableProgress progress;
    LoggingShell shell;
    std::array<std::uint8_t, 128> table {};
    // Stays zero until the password question comes.
    std::array<std::uint8_t, 128> checkedTable {};
    std::vector<std::uint8_t> customisations;
    // A refusal does not end the import; it goes on without the configuration.
    bool passwordGiven = true;
    int passwordChecks = 0;
    int progressWindows = 0;
    std::int32_t words = 0;
    std::uint16_t framesPerSector = 0;
};

TEST_F(UsbImportTest, DriveImportsIntoAnImageAndALoggedDataFileThatConvertsAgain)
{
    GiveThreeSectors();
    Retrieve(true);

    EXPECT_TRUE(prompts.Asked().empty());
    EXPECT_EQ(passwordChecks, 1);
    EXPECT_EQ(checkedTable[3], 0x12) << "the table is in PC word order";
    ASSERT_EQ(DataFiles().size(), 1);
    const QByteArray ld = ReadAll(dir.filePath("data/" + DataFiles().first()).toStdString());
    // The offsets written as 64 + n count from byte 64 of the file; the descriptors' place is read
    // from the file itself, at byte 8.
    EXPECT_EQ(GetAt<std::uint32_t>(ld, 64 + 6), kSerial);
    EXPECT_EQ(GetAt<std::int16_t>(ld, 64 + 22), loggedtest::kChannels);
    const auto descriptors = GetAt<std::uint32_t>(ld, 8);
    ASSERT_NE(descriptors, 0u);
    // A channel descriptor is 124 bytes long, with the sample count at its byte 12. Three sectors
    // of framesPerSector frames, at LogRates[6] samples a frame, make the expected count, so a
    // sector lost or decoded twice shows here.
    for (int i = 0; i < loggedtest::kChannels; ++i)
        EXPECT_EQ(GetAt<std::uint32_t>(ld, descriptors + 124 * i + 12),
                  3u * framesPerSector * static_cast<std::uint32_t>(LogRates[6]))
            << i;

    const QByteArray image = ReadAll(Image());
    const std::uint32_t head = HeadBytes(true);
    ASSERT_EQ(static_cast<std::uint32_t>(image.size()), head + 3 * kSlot) << "full sectors get no padding";
    // 7 is 1 + 2 + 4, where 2 marks the engine logs and 4 the tell-tales. Removing those parts
    // gives 5 and 3 in a later test.
    EXPECT_EQ(GetAt<std::uint32_t>(image, 8), 7u);
    EXPECT_EQ(GetAt<std::uint32_t>(image, 12), kSerial);
    // The size held here covers the configuration and the expanded customisations together; it is
    // 0 when the password is refused.
    EXPECT_EQ(GetAt<std::uint32_t>(image, 20), log_image::kConfigBytes + customisations.size());
    // The 2-byte field of c5 after the calibration.
    const std::uint32_t field = log_image::kHeaderBytes + log_image::kConfigBytes +
        static_cast<std::uint32_t>(customisations.size()) + log_image::kDashCalBytes;
    // The drive's c5 ends in 0x01, 0x02, so the swapped pair reads 0x02 first.
    EXPECT_EQ(static_cast<std::uint8_t>(image[field]), 0x02);
    EXPECT_EQ(static_cast<std::uint8_t>(image[field + 1]), 0x01);
    // Newest first, numbered from the oldest.
    const std::uint32_t numbers[] = {2, 1, 0};
    // A record's header holds the frame count at byte 4 and its number at byte 8. Sequences 7, 6
    // and 5 become 2, 1 and 0: the number counts from the oldest sector imported and is not the
    // drive's own sequence.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GetAt<std::uint32_t>(image, head + i * kSlot + 4), framesPerSector) << i;
        EXPECT_EQ(GetAt<std::uint32_t>(image, head + i * kSlot + 8), numbers[i]) << i;
    }
    EXPECT_FALSE(fs::exists(drive.Family())) << "erased after the import";

    CKvrLoggingRetrieve again(7, shell);
    // The image alone must be enough to make the file again, since the drive has been erased by
    // now. Only the lengths are compared, as the two files carry the time of their own conversion.
    again.ConvertImageFile(Image(), dir.filePath("again.ld").toStdString(), nullptr);
    EXPECT_EQ(again.GetResult(), 0);
    EXPECT_EQ(ReadAll(dir.filePath("again.ld").toStdString()).size(), ld.size());

    // Cut at a record's edge and renamed, it holds less than its log status
    // gives: a partial file of the newest two sectors.
    {
        QFile cut(dir.filePath("car.img"));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        // The records stand newest first, so cutting after the second one loses the oldest sector,
        // and the cut falls exactly between two records.
        ASSERT_EQ(cut.write(image.left(head + 2 * kSlot)), head + 2 * kSlot);
    }
    // The conversion of the shortened image shows a message, which needs its answer scripted
    // beforehand.
    prompts.Then(IDOK);
    CKvrLoggingRetrieve shorter(7, shell);
    shorter.ConvertImageFile(dir.filePath("car.img").toStdString(), dir.filePath("cut.ld").toStdString(), nullptr);
    EXPECT_EQ(shorter.GetResult(), retrieve_result::NotAllRetrieved);
    // The file was asked for as cut.ld, but a partial one gets its ending before the extension. A
    // caller has to take the name from the object, not from what it passed in.
    EXPECT_EQ(shorter.GetLoggedDataFileName(), dir.filePath("cut-partial.ld").toStdString());
    const QByteArray partial = ReadAll(shorter.GetLoggedDataFileName());
    const auto partialDescriptors = GetAt<std::uint32_t>(partial, 8);
    ASSERT_NE(partialDescriptors, 0u);
    EXPECT_EQ(GetAt<std::uint32_t>(partial, partialDescriptors + 12),
              2u * framesPerSector * static_cast<std::uint32_t>(LogRates[6]));
}

// The image and the logged-data file stay byte for byte what they were
// when the golden digests were made (see tests/support/golden_files.h).
TEST_F(UsbImportTest, ImportedFilesKeepTheirBytes)
{
    GiveThreeSectors();
    Retrieve();
    ASSERT_EQ(DataFiles().size(), 1);
    QByteArray ld = ReadAll(dir.filePath("data/" + DataFiles().first()).toStdString());
    // The blanked range ends at 30 + 64 = 94 past byte 64. The check makes sure it lies inside the
    // file, so the replacement keeps the length.
    ASSERT_GT(ld.size(), 64 + 94);
    // The date and time of the conversion are the day's.
    ld.replace(64 + 30, 64, QByteArray(64, '\0'));
    const QString golden = QStringLiteral("tests/logging/golden");
    // The image is compared as it stands, with nothing blanked, so a time or another changing
    // value written into it would break this digest.
    kvrtest::ExpectGoldenDigest(golden, "usb-import.logimage.sha256", ReadAll(Image()).toStdString());
    kvrtest::ExpectGoldenDigest(golden, "usb-import.ld.sha256", ld.toStdString());
}

// The configuration open in the program names its devices in the other
// display-module mode than the drive's was made in: the import and a
// conversion of its image leave that mode, and the files written carry the
// drive's, byte for byte as they do when both agree.
TEST_F(UsbImportTest, TheDrivesConfigurationLeavesTheOpenConfigurationsDisplayMode)
{
    // Puts the global mode back when the test is left, also when an ASSERT returns early. Without
    // it the mode would leak into the tests that run after this one in the same process.
    struct KeepMode {
        const bool before = DisplayModuleMode;
        ~KeepMode() { DisplayModuleMode = before; }
    } keep;
    ASSERT_FALSE(DisplayModuleMode) << "the drive's configuration is made with the mode off";
    // Must come after the fixture has written the drive's parts, which happens in its constructor.
    // Set earlier, the drive's configuration would be made in this mode too and the two would
    // agree.
    DisplayModuleMode = true;
    GiveThreeSectors();
    Retrieve();
    EXPECT_TRUE(DisplayModuleMode) << "the import changed the open configuration";
    ASSERT_EQ(DataFiles().size(), 1);
    QByteArray ld = ReadAll(dir.filePath("data/" + DataFiles().first()).toStdString());
    ASSERT_GT(ld.size(), 64 + 94);
    ld.replace(64 + 30, 64, QByteArray(64, '\0'));
    const QString golden = QStringLiteral("tests/logging/golden");
    // The same digests as in the test above, which runs with the mode off: the open
    // configuration's mode must not show in either file.
    kvrtest::ExpectGoldenDigest(golden, "usb-import.logimage.sha256", ReadAll(Image()).toStdString());
    kvrtest::ExpectGoldenDigest(golden, "usb-import.ld.sha256", ld.toStdString());

    CKvrLoggingRetrieve again(7, shell);
    again.ConvertImageFile(Image(), dir.filePath("again.ld").toStdString(), nullptr);
    EXPECT_EQ(again.GetResult(), 0);
    EXPECT_TRUE(DisplayModuleMode) << "converting the image changed the open configuration";
    QByteArray converted = ReadAll(dir.filePath("again.ld").toStdString());
    // Stops here if the lengths differ, so that the blanking below covers the same range in both
    // files.
    ASSERT_EQ(converted.size(), ld.size());
    converted.replace(64 + 30, 64, QByteArray(64, '\0'));
    EXPECT_EQ(converted, ld);
}

TEST_F(UsbImportTest, LongerSectorIsCutToItsSlotWithTheSectorWarning)
{
    // 100 bytes more than the slot holds.
    drive.Sector("long", FullSector(1, 100));
    prompts.Then(IDOK);
    Retrieve();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, usb_texts::kCorruptSectors);
    EXPECT_EQ(prompts.Last().Caption, "Retrieve Log");
    // The flags hold the buttons as well as the icon, so the mask picks out the icon before the
    // comparison.
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONWARNING);
    // One slot exactly: the 100 bytes too many are dropped, and the import still goes on to write
    // its logged-data file.
    EXPECT_EQ(static_cast<std::uint32_t>(ReadAll(Image()).size()), HeadBytes(true) + kSlot);
    EXPECT_EQ(DataFiles().size(), 1);
}

TEST_F(UsbImportTest, ShortSectorIsPaddedToItsSlot)
{
    drive.Sector("s", usbtest::SectorFile(4, 40));
    Retrieve();
    const QByteArray image = ReadAll(Image());
    const std::uint32_t head = HeadBytes(true);
    ASSERT_EQ(static_cast<std::uint32_t>(image.size()), head + kSlot);
    // Past the 12-byte record header, the 256-byte sector header and the 40 bytes of payload lies
    // the first byte of padding. This check and the next one look at both ends of the fill.
    EXPECT_EQ(static_cast<std::uint8_t>(image[head + 12 + 256 + 40]), 0x5A);
    EXPECT_EQ(static_cast<std::uint8_t>(image.back()), 0x5A);
}

TEST_F(UsbImportTest, MissingPartsGiveTheirMessages)
{
    struct Case {
        const char* part;
        const char* text;
        // How often the password is asked before the message. c3 and c4 are needed before the
        // question, so it never comes; the other three are found absent after it.
        int checks;
    };
    const Case cases[] = {
        {"c4", usb_texts::kCorrupt, 0}, {"c3", usb_texts::kCorrupt, 0}, {"c1", usb_texts::kReadError, 1},
        {"c5", usb_texts::kReadError, 1}, {"c6", usb_texts::kReadError, 1},
    };
    GiveThreeSectors();
    for (const Case& c : cases) {
        // Puts back the part that the previous round removed, so that each round lacks one part
        // and no more.
        WriteParts();
        drive.Remove(c.part);
        passwordChecks = 0;
        // A script of its own for the round, so that the count of questions starts at zero and an
        // answer left over cannot serve the next case.
        kvrtest::ScriptedPrompts script;
        script.Then(IDOK);
        // Asks for the erase on purpose: the check on the log folder below has a meaning only when
        // an erase was wanted.
        Retrieve(true);
        ASSERT_EQ(script.Asked().size(), 1u) << c.part;
        EXPECT_EQ(script.Last().Text, c.text) << c.part;
        EXPECT_EQ(passwordChecks, c.checks) << c.part;
        EXPECT_TRUE(DataFiles().isEmpty()) << c.part;
        EXPECT_TRUE(fs::exists(drive.Family() / "log" / "b")) << "nothing is erased";
    }
}

TEST_F(UsbImportTest, MissingEngineLogsOrTellTalesImportWithoutThem)
{
    struct Case {
        const char* part;
        std::uint32_t what;
    };
    // The expected value is 7 less the bit of the block left out: 7 - 2 = 5 without c8, and 7 - 4
    // = 3 without c9 or c10.
    const Case cases[] = {{"c8", 5}, {"c9", 3}, {"c10", 3}};
    drive.Sector("s", FullSector(1));
    for (const Case& c : cases) {
        WriteParts();
        drive.Remove(c.part);
        Retrieve();
        const QByteArray image = ReadAll(Image());
        EXPECT_EQ(GetAt<std::uint32_t>(image, 8), c.what) << c.part;
        // The bits turn straight into the flags of HeadBytes: with 5, the engine logs (2) are not
        // counted and the tell-tales (4) are.
        EXPECT_EQ(static_cast<std::uint32_t>(image.size()),
                  HeadBytes(true, c.what & 2, c.what & 4) + kSlot)
            << c.part;
    }
    // Each of the three imports has added a file of its own and replaced none.
    EXPECT_EQ(DataFiles().size(), 3);
}

TEST_F(UsbImportTest, RefusedPasswordImportsWithoutTheConfiguration)
{
    drive.Sector("s", FullSector(1));
    passwordGiven = false;
    Retrieve();
    const QByteArray image = ReadAll(Image());
    EXPECT_EQ(GetAt<std::uint32_t>(image, 20), 0u);
    // The image is shorter by the configuration and the customisations, but keeps its engine logs,
    // tell-tales and the sector.
    EXPECT_EQ(static_cast<std::uint32_t>(image.size()), HeadBytes(false) + kSlot);
    EXPECT_EQ(DataFiles().size(), 1);
}

TEST_F(UsbImportTest, EraseLeavesLinksOffTheDriveAndSaysItFailed)
{
    drive.Sector("s", FullSector(1));
    // Lies beside the drive's folder and not under it, so an erase that follows the link would
    // delete a file that is not the drive's.
    const fs::path outside = dir.filePath("outside").toStdString();
    fs::create_directories(outside);
    usbtest::WriteBytes(outside / "keep", {1, 2, 3});
    fs::create_directory_symlink(outside, drive.Family() / "syslog" / "elsewhere");
    prompts.Then(IDOK);
    Retrieve(true);
    EXPECT_EQ(prompts.Last().Text, usb_texts::kEraseFailed);
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_TRUE(fs::exists(outside / "keep"));
    // The link stays in place along with what it points to, and this is why the erase reports a
    // failure although the import worked.
    EXPECT_TRUE(fs::is_symlink(drive.Family() / "syslog" / "elsewhere"));
    EXPECT_EQ(DataFiles().size(), 1) << "the import itself succeeded";
}

TEST_F(UsbImportTest, CancelledSectorCopyKeepsTheImageAndErasesNothing)
{
    GiveThreeSectors();
    // No at the first sector, Yes at the second.
    prompts.Then([](const PromptRequest& r) {
        // No is the second button and the default, so pressing Enter carries on with the copy.
        EXPECT_EQ(r.Text, usb_texts::kConfirmCancel);
        EXPECT_EQ(r.Flags & MB_DEFMASK, MB_DEFBUTTON2);
        return IDNO;
    });
    prompts.Then([](const PromptRequest&) { return IDYES; });
    // Begins to press Cancel when the operation's text announces the copy, so no earlier stage can
    // be stopped. Each later step raises the flag again after a No, which brings the second
    // question.
    struct CancelInCopy final : CancellableProgress {
        void SetOperation(const std::string& text) override
        {
            RecordingProgress::SetOperation(text);
            if (text == "Importing logged data")
                copying = true;
        }
        // Cancel is pressed during every sector.
        void StageStep(int) override { cancelled = cancelled || copying; }
        bool copying = false;
    } cancelling;
    shell.runWithProgress = [&cancelling](QWidget*, const std::function<void(IProgress*)>& work) { work(&cancelling); };
    Retrieve(true);
    EXPECT_EQ(prompts.Asked().size(), 2u) << "no message after a cancel";
    EXPECT_TRUE(DataFiles().isEmpty());
    ASSERT_FALSE(Image().empty());
    // The sector being copied when Cancel is pressed is still written: the first is kept after No
    // and the second in spite of Yes, which makes two records.
    EXPECT_EQ(static_cast<std::uint32_t>(ReadAll(Image()).size()), HeadBytes(true) + 2 * kSlot)
        << "the copy went on after No and stopped after Yes";
    // Compares the space taken on the disk with the file's length. The 4096 bytes allow for the
    // rounding up to a block.
    EXPECT_LE(kvrtest::DiskBytes(Image()), static_cast<std::uint64_t>(ReadAll(Image()).size()) + 4096u)
        << "the space set aside for the records not copied is given back";
    EXPECT_TRUE(fs::exists(drive.Family() / "log" / "b"));
}

TEST_F(UsbImportTest, WithoutTheKeySettingsNothingIsReadAndTheReadErrorIsShown)
{
    {
        // The inner scope closes the key before the import opens it to read.
        TRegistry reg;
        OpenAppUserKey(reg);
        reg.DeleteValue("UsbLogCheck");
    }
    std::string missing;
    EXPECT_FALSE(LoadUsbLogKeys(&missing));
    EXPECT_EQ(missing, "UsbLogCheck");
    drive.Sector("s", FullSector(1));
    prompts.Then(IDOK);
    Retrieve();
    EXPECT_EQ(prompts.Last().Text, usb_texts::kReadError);
    // The keys are loaded before the password question, so a value that is not there ends the
    // import without asking the user anything.
    EXPECT_EQ(passwordChecks, 0);
    EXPECT_TRUE(DataFiles().isEmpty());
}

TEST_F(UsbImportTest, LogInfoGivesTheSerialAndTheVehicleOfIt)
{
    USB_LOG_INFO info;
    ASSERT_TRUE(GetLogInfo(mount.string(), info));
    EXPECT_EQ(info.serial, static_cast<std::int32_t>(kSerial));
    EXPECT_EQ(info.name, "") << "no vehicle has its serial";
    // The serial comes from this part alone here: with c3 gone the call fails, though the other
    // parts are still on the drive.
    fs::remove(drive.Family() / "config" / "c3");
    EXPECT_FALSE(GetLogInfo(mount.string(), info));
}

} // namespace

// The import's windows and questions in their order, with the user pressing
// Cancel at each point where a question comes: the copy's cancel question,
// the details window, the conversion's stop question while it decodes (the
// decode goes on behind the details window), and its stop question while it
// builds the file. Each answer leaves what it leaves: the image always,
// whole unless the copy stopped; a logged-data file only when the
// conversion ran, partial after a stop, under its own name otherwise; and
// no work file anywhere.
TEST_F(UsbImportTest, EachWindowAndQuestionComesInItsOrderAndAStopAtEachLeavesItsFiles)
{
    GiveThreeSectors();
    enum class Ld { None, Whole, Partial };
    struct Case {
        const char* what;
        // The operation at which Cancel is pressed; empty: none.
        const char* cancelAt;
        // The answer to every question.
        int answer;
        bool confirmDetails;
        // The questions and messages, in order, by caption (a message
        // without one by its first sentence); the details window stands as
        // "details".
        QStringList sequence;
        Ld ld;
        // A stop in the copy leaves 1 record, because the sector in hand is finished first. In the
        // other cases the copy is complete and the image keeps its 3.
        std::uint32_t imageRecords;
    };
    const QString caption = QString::fromUtf8(usb_texts::kCaption);
    // A stop while decoding, for example, runs like this: the details window opens, the stop
    // question comes and gets Yes, a message tells of the stop, and a last one closes the import
    // under its usual caption. A No leaves just the window and the question, and a whole file.
    const Case cases[] = {
        {"stopped in the copy", "Importing logged data", IDYES, true, {caption}, Ld::None, 1},
        {"not stopped in the copy", "Importing logged data", IDNO, true, {caption, "details"}, Ld::Whole, 3},
        {"details not confirmed", "", IDOK, false, {"details", caption}, Ld::None, 3},
        {"stopped while decoding", "Converting sector", IDYES, true,
         {"details", "Convert Stopped", "The convert was stopped", caption}, Ld::Partial, 3},
        {"not stopped while decoding", "Converting sector", IDNO, true, {"details", "Convert Stopped"}, Ld::Whole, 3},
        {"stopped while building", "Building normal channel", IDYES, true,
         {"details", "Build Stopped", "The convert was stopped", caption}, Ld::Partial, 3},
        {"not stopped while building", "Building normal channel", IDNO, true, {"details", "Build Stopped"},
         Ld::Whole, 3},
        {"not stopped", "", IDOK, true, {"details"}, Ld::Whole, 3},
    };
    // Hidden files are counted too, since a work file whose name begins with a dot would not be
    // listed otherwise.
    const QDir::Filters anyFile = QDir::Files | QDir::Hidden | QDir::System;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both folders are cleared in each round, so that the files found afterwards belong to
        // this case. The data folder is left for the import to make again.
        QDir(dir.filePath("images")).removeRecursively();
        QDir(dir.path()).mkpath("images");
        QDir(dir.filePath("data")).removeRecursively();
        QStringList sequence;
        struct Stopping final : CancellableProgress {
            void SetOperation(const std::string& text) override
            {
                RecordingProgress::SetOperation(text);
                // rfind from position 0 compares the start of the text only, so a name followed by
                // a number or a channel still matches. pressed limits this to a single press; a No
                // would otherwise be followed by a new question at the next such operation.
                if (!at.empty() && text.rfind(at, 0) == 0 && !pressed) {
                    cancelled = true;
                    pressed = true;
                }
            }
            std::string at;
            bool pressed = false;
        } stopping;
        stopping.at = c.cancelAt;
        // Set again in each round, because it refers to that round's stopping.
        shell.runWithProgress = [&stopping](QWidget*, const std::function<void(IProgress*)>& work) {
            work(&stopping);
        };
        details.LogAnswer = c.confirmDetails;
        details.LogCaptions.clear();
        std::size_t detailsSeen = 0;
        // The window is not a prompt and reports nothing by itself, so it is worked out
        // afterwards: when a question comes and LogCaptions has grown since the last note, the
        // window was shown before that question and is entered first.
        const auto note = [&](const QString& what) {
            // The details window is noted where it came among the prompts.
            for (; detailsSeen < details.LogCaptions.size(); ++detailsSeen)
                sequence.push_back("details");
            sequence.push_back(what);
        };
        kvrtest::ScriptedPrompts asked;
        // One answer for each step that is a prompt; the details window takes its answer from
        // LogAnswer. A question beyond these finds no answer scripted.
        for (const QString& step : c.sequence)
            if (step != "details")
                asked.Then([&](const PromptRequest& r) {
                    note(r.Caption.isEmpty() ? r.Text.section('.', 0, 0) : r.Caption);
                    return c.answer;
                });
        Retrieve();
        // A window shown after the last prompt, or with no prompt at all, has not been entered
        // yet. Noting an end mark brings it in, and the mark is then taken off again.
        note("end");
        sequence.pop_back();
        EXPECT_EQ(sequence.join(" | ").toStdString(), c.sequence.join(" | ").toStdString());

        ASSERT_FALSE(Image().empty()) << "the image is kept";
        EXPECT_EQ(static_cast<std::uint32_t>(ReadAll(Image()).size()), HeadBytes(true) + c.imageRecords * kSlot);
        const QStringList images = QDir(dir.filePath("images")).entryList(anyFile);
        // The names joined must equal the image's own, so a second file in the folder fails the
        // check and appears in its output.
        EXPECT_EQ(images.join(" ").toStdString(), QFileInfo(QString::fromStdString(Image())).fileName().toStdString())
            << "nothing but the image is left beside it";
        const QStringList data = QDir(dir.filePath("data")).entryList(anyFile);
        const QStringList files = DataFiles();
        EXPECT_EQ(data.size(), files.size()) << "no work file is left: " << data.join(" ").toStdString();
        switch (c.ld) {
        case Ld::None:
            EXPECT_TRUE(files.isEmpty()) << files.join(" ").toStdString();
            break;
        case Ld::Whole:
            ASSERT_EQ(files.size(), 1);
            EXPECT_FALSE(files.first().endsWith("-partial.ld")) << files.first().toStdString();
            // The name holds the serial in at least five digits, filled with zeros on the left;
            // here that is -12345.
            EXPECT_TRUE(files.first().contains(QStringLiteral("-%1").arg(kSerial, 5, 10, QChar('0'))))
                << files.first().toStdString();
            break;
        case Ld::Partial:
            ASSERT_EQ(files.size(), 1);
            EXPECT_TRUE(files.first().endsWith("-partial.ld")) << files.first().toStdString();
            break;
        }
    }
}

// A name the details window gives, in a folder of its own, takes the file
// the decode behind the window wrote; it is the same file as without the
// window's name.
TEST_F(UsbImportTest, TheFileNamedInTheDetailsWindowHoldsTheDecodedLog)
{
    GiveThreeSectors();
    Retrieve();
    ASSERT_EQ(DataFiles().size(), 1);
    QByteArray plain = ReadAll(dir.filePath("data/" + DataFiles().first()).toStdString());
    // Clears away the first import's files; their bytes have been read into plain already.
    QDir(dir.filePath("data")).removeRecursively();
    QDir(dir.filePath("images")).removeRecursively();
    QDir(dir.path()).mkpath("images");

    // The folder chosen does not exist yet, so the import has to make it.
    const QString chosen = dir.filePath("chosen/run 7.ld");
    details.ChosenFileName = chosen.toStdString();
    Retrieve();
    QByteArray named = ReadAll(chosen.toStdString());
    ASSERT_EQ(named.size(), plain.size());
    // The date and time of the conversion are the day's.
    plain.replace(64 + 30, 64, QByteArray(64, '\0'));
    named.replace(64 + 30, 64, QByteArray(64, '\0'));
    EXPECT_TRUE(named == plain);
    EXPECT_EQ(QDir(dir.filePath("chosen")).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no work file is left beside it";
}

namespace {

using loggedtest::Synced;

// Which of the import's syncs the system refuses.
struct SyncCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // Synced::Other marks the case in which the import has to succeed.
    Synced refused;
    // The message of the refusal: the text, or the image named after it.
    const char* text;
};

// GoogleTest finds this by the type's namespace and prints the name in its reports instead of the
// bytes of the struct.
void PrintTo(const SyncCase& c, std::ostream* out)
{
    *out << c.name;
}

struct UsbSyncTest : UsbImportTest, ::testing::WithParamInterface<SyncCase> {
    Synced KindOf(const std::string& path) const
    {
        return loggedtest::SyncedKind(path, dir.filePath("images").toStdString() + "/",
                                      dir.filePath("data").toStdString() + "/");
    }
};

} // namespace

// The drive's log is erased only once the image, the logged-data file and
// their names are on the disk; a sync the system refuses fails the import
// with its message and erases nothing.
TEST_P(UsbSyncTest, TheDriveIsErasedOnlyOnceTheImageAndTheLoggedDataFileAreOnTheDisk)
{
    const SyncCase& c = GetParam();
    GiveThreeSectors();
    const bool fails = c.refused != Synced::Other;
    if (fails)
        prompts.Then(IDOK);
    // Declared outside the block, because the watcher ends with it and its record has to be copied
    // out before.
    std::vector<loggedtest::WatchedSyncs::Sync> syncs;
    {
        // The first function is asked at a sync and notes whether the drive's log still stood at
        // that moment, so an erase that came too early shows up later in the record. The second
        // decides which syncs fail.
        loggedtest::WatchedSyncs watched([this] { return std::string(fs::exists(drive.Family()) ? "kept" : "erased"); },
                                         [&](const std::string& path) { return KindOf(path) == c.refused; });
        Retrieve(true);
        syncs = watched.Syncs();
    }
    std::vector<Synced> order;
    for (const auto& sync : syncs) {
        if (KindOf(sync.path) == Synced::Other)
            continue;
        EXPECT_EQ(sync.moment, "kept") << sync.path;
        order.push_back(KindOf(sync.path));
    }
    if (!fails) {
        EXPECT_TRUE(prompts.Asked().empty());
        // Contents come before names: the image and then its folder, the logged-data file and then
        // its folder. The exact list also fails on a sync left out or done twice.
        EXPECT_EQ(order,
                  (std::vector<Synced> {Synced::Image, Synced::ImagesFolder, Synced::LoggedData, Synced::DataFolder}));
        EXPECT_FALSE(fs::exists(drive.Family())) << "erased after the import";
        EXPECT_EQ(DataFiles().size(), 1);
        return;
    }
    ASSERT_FALSE(order.empty());
    // The refused sync is recorded as well and must be the last one, so the import went no further
    // after it.
    EXPECT_EQ(order.back(), c.refused) << "the import ends at the refused sync";
    ASSERT_EQ(prompts.Asked().size(), 1u);
    // The image's name is not known until the import has run, so these cases carry an empty text
    // and the message is put together here.
    const std::string text = std::string(c.text).empty() ? "A log image has been saved to " + Image() + "." : c.text;
    EXPECT_EQ(prompts.Last().Text.toStdString(), text);
    EXPECT_TRUE(fs::exists(drive.Family() / "log")) << "nothing is erased";
    EXPECT_TRUE(QDir(dir.filePath("data")).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty())
        << "no work file outlives the import";
}

// The cases follow the order of the syncs. Once the image and its name are on the disk, a refusal
// no longer gives the write error: the message tells where the image was saved.
INSTANTIATE_TEST_SUITE_P(Syncs, UsbSyncTest,
                         ::testing::Values(SyncCase {"AllDone", Synced::Other, ""},
                                           SyncCase {"ImageRefused", Synced::Image, usb_texts::kWriteError},
                                           SyncCase {"ImageNameRefused", Synced::ImagesFolder, usb_texts::kWriteError},
                                           SyncCase {"LoggedDataRefused", Synced::LoggedData, ""},
                                           SyncCase {"LoggedDataNameRefused", Synced::DataFolder, ""}),
                         [](const ::testing::TestParamInfo<SyncCase>& info) { return std::string(info.param.name); });
