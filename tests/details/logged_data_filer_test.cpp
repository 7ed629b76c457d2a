#include "details/logged_data_filer.h"

#include "foundation/file_exceptions.h"
#include "foundation/named_directories.h"
#include "platform/file_claims.h"
#include "platform/positioned_file.h"
#include "tests/support/scoped_named_directories.h"
#include "tests/support/scripted_prompts.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

namespace {

std::int32_t Int32At(const std::vector<std::uint8_t>& b, std::size_t at)
{
    std::int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

std::uint16_t UInt16At(const std::vector<std::uint8_t>& b, std::size_t at)
{
    std::uint16_t v = 0;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v)
{
    std::memcpy(b.data() + at, &v, 2);
}

void PutText(std::vector<std::uint8_t>& b, std::size_t at, const std::string& text)
{
    std::memcpy(b.data() + at, text.data(), text.size());
}

std::string TextAt(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::string(reinterpret_cast<const char*>(b.data() + at));
}

struct FilerTest : ::testing::Test {
    QTemporaryDir images;
    QTemporaryDir data;
    kvrtest::ScopedNamedDirectories folders;
    void SetUp() override
    {
        folders.Set(LoggingImagesDir, images.path().toStdString());
        folders.Set(LoggedDataFilesDir, data.path().toStdString());
    }
    void MakeImage(const QString& name, int ageSeconds) const
    {
        QFile file(QDir(images.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    }
    std::string ImagePath(const char* name) const { return QDir(images.path()).filePath(name).toStdString(); }
};

} // namespace

TEST_F(FilerTest, ImageNamesCountOnlyNumberedImagesAndKeepNine)
{
    EXPECT_EQ(LoggedDataFiler::GetNextImageFileName(), ImagePath("logimage.001"));

    // Twelve images, logimage.005 the oldest, then 1 and 9.
    for (int n = 1; n <= 12; ++n)
        MakeImage(QString::asprintf("logimage.%03d", n), n == 5 ? 9000 : n == 1 ? 8000 : n == 9 ? 7000 : 100 + n);
    MakeImage("logimage.abc", 99999);
    MakeImage("logimage.000", 99999);
    EXPECT_EQ(LoggedDataFiler::GetNextImageFileName(), ImagePath("logimage.013"));
    QStringList left = QDir(images.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left.size(), 11);
    for (const char* gone : {"logimage.001", "logimage.005", "logimage.009"})
        EXPECT_FALSE(left.contains(gone)) << gone;
    EXPECT_TRUE(left.contains("logimage.abc"));
    EXPECT_TRUE(left.contains("logimage.000"));
}

// An image another copy holds is never deleted, but still counts: the next
// oldest goes in its place.
TEST_F(FilerTest, HeldImagesAreKeptAndTheNextOldestGoes)
{
    for (int n = 1; n <= 10; ++n)
        MakeImage(QString::asprintf("logimage.%03d", n), 1000 - n);
    FileHold held;
    ASSERT_TRUE(held.Hold(ImagePath("logimage.001")));
    EXPECT_EQ(LoggedDataFiler::GetNextImageFileName(), ImagePath("logimage.011"));
    const QStringList left = QDir(images.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_TRUE(left.contains("logimage.001")) << "a held image was deleted";
    EXPECT_FALSE(left.contains("logimage.002"));
    EXPECT_EQ(left.size(), 9);
    held.Release();
    // Released, it is the oldest and goes first once the folder is full again.
    MakeImage("logimage.011", 1);
    EXPECT_EQ(LoggedDataFiler::GetNextImageFileName(), ImagePath("logimage.012"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(ImagePath("logimage.001"))));
    EXPECT_EQ(QDir(images.path()).entryList(QDir::Files).size(), 9);
}

// A new image is made, never over a name that is taken (also by a link that
// points elsewhere), and only its owner may read it.
TEST_F(FilerTest, ImagesAreMadeNewAndOwnerOnly)
{
    MakeImage("logimage.001", 10);
    const QString target = QDir(data.path()).filePath("somebody else's file");
    ASSERT_TRUE(QFile::link(target, QDir(images.path()).filePath("logimage.002")));
    FileHold hold;
    const std::string made = LoggedDataFiler::CreateNextImageFile(hold);
    EXPECT_EQ(made, ImagePath("logimage.003-partial"));
    EXPECT_TRUE(hold.IsHeld());
    EXPECT_FALSE(QFileInfo::exists(target)) << "the link was followed";
    EXPECT_EQ(QFileInfo(QString::fromStdString(made)).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner),
              QFileDevice::Permissions());
    // A second copy takes the next number while the first holds its image.
    FileHold other;
    EXPECT_EQ(LoggedDataFiler::CreateNextImageFile(other), ImagePath("logimage.004-partial"));
}

// An image is made under a name that says it is not whole, and takes its
// own name only once it is. One that never did (its retrieval was killed)
// keeps its number and counts among the ten kept, as a whole one does.
TEST_F(FilerTest, AnImageNotWrittenWholeKeepsItsNumberAndCounts)
{
    const struct {
        const char* name;
        bool incomplete;
    } names[] = {{"logimage.003-partial", true}, {"logimage.1000-partial", true}, {"logimage.003", false},
                 {"logimage.000-partial", false}, {"logimage.abc-partial", false}, {"logimage.-partial", false},
                 {"other.003-partial", false},    {"logimage.003-partial.ld", false}};
    for (const auto& n : names)
        EXPECT_EQ(LoggedDataFiler::IsIncompleteImageName(ImagePath(n.name)), n.incomplete) << n.name;

    MakeImage("logimage.001", 300);
    MakeImage("logimage.002-partial", 200);
    FileHold hold;
    const std::string made = LoggedDataFiler::CreateNextImageFile(hold);
    ASSERT_EQ(made, ImagePath("logimage.003-partial"));
    int error = 0;
    const std::string whole = LoggedDataFiler::CompleteImageFile(made, error);
    EXPECT_EQ(whole, ImagePath("logimage.003")) << error;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(made)));
    EXPECT_FALSE(DeleteUnlessHeld(whole)) << "the hold went with the name";
    hold.Release();
    // A whole name that is taken is never written over.
    MakeImage("logimage.004-partial", 250);
    MakeImage("logimage.004", 100);
    EXPECT_EQ(LoggedDataFiler::CompleteImageFile(ImagePath("logimage.004-partial"), error), "");
    EXPECT_EQ(error, EEXIST);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(ImagePath("logimage.004-partial"))));

    // Eleven images, the killed one among the oldest: it goes as the others
    // do, and an older one still being written (held) stays.
    for (int n = 5; n <= 11; ++n)
        MakeImage(QString::asprintf("logimage.%03d", n), 50 - n);
    QFile::remove(QString::fromStdString(ImagePath("logimage.004")));
    FileHold writing;
    ASSERT_TRUE(writing.Hold(ImagePath("logimage.004-partial")));
    ASSERT_EQ(QDir(images.path()).entryList(QDir::Files).size(), 11);
    EXPECT_EQ(LoggedDataFiler::GetNextImageFileName(), ImagePath("logimage.012"));
    const QStringList left = QDir(images.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_FALSE(left.contains("logimage.001"));
    EXPECT_FALSE(left.contains("logimage.002-partial"));
    EXPECT_TRUE(left.contains("logimage.004-partial")) << "an image being written was deleted";
    EXPECT_EQ(left.size(), 9);
}

// The program's own images folder is the user's alone.
TEST(LoggedDataFilerFolder, TheDefaultImagesFolderIsPrivate)
{
    const std::string own = GetDefaultDirectory(LoggingImagesDir);
    kvrtest::ScopedNamedDirectories folders;
    folders.Set(LoggingImagesDir, own);
    FileHold hold;
    const std::string made = LoggedDataFiler::CreateNextImageFile(hold);
    ASSERT_FALSE(made.empty());
    const QFileInfo folder(QString::fromStdString(own));
    EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther |
                                      QFileDevice::ExeGroup | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    hold.Release();
    QFile::remove(QString::fromStdString(made));
}

TEST_F(FilerTest, ImageNumbersGrowPastThreeDigits)
{
    MakeImage("logimage.998", 10);
    MakeImage("logimage.999", 5);
    EXPECT_EQ(LoggedDataFiler::GetNextImageFileName(), ImagePath("logimage.1000"));
}

TEST_F(FilerTest, LoggedDataNamesAreDateSerialAndSequence)
{
    const std::string date = QDate::currentDate().toString("yyyyMMdd").toStdString();
    EXPECT_EQ(DateStampText(), date);
    const std::string folder = data.path().toStdString();
    EXPECT_EQ(MakeLoggedDataFileName(7, ""), folder + "/" + date + "-0000700.ld");
    EXPECT_EQ(MakeLoggedDataFileName(123456, folder), folder + "/" + date + "-12345600.ld");
    for (const char* seq : {"00", "03"})
        QFile(QString::fromStdString(folder + "/" + date + "-01234" + seq + ".ld")).open(QIODevice::WriteOnly);
    EXPECT_EQ(MakeLoggedDataFileName(1234, ""), folder + "/" + date + "-0123404.ld");
}

TEST_F(FilerTest, CreateLogFilePathMovesTheLoggedDataFolder)
{
    const std::string nested = data.path().toStdString() + "/venue/a";
    LoggedDataFiler::CreateLogFilePath(nested);
    EXPECT_TRUE(QDir(QString::fromStdString(nested)).exists());
    EXPECT_EQ(GetNamedDirectory(LoggedDataFilesDir, true), nested);

    // A folder under a file cannot be made: reported once, folder kept.
    QFile(QString::fromStdString(nested + "/file")).open(QIODevice::WriteOnly);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(1);
    LoggedDataFiler::CreateLogFilePath(nested + "/file/sub");
    EXPECT_TRUE(prompts.Last().Text.startsWith(QString::fromStdString("Unable to create directory " + nested + "/file/sub\n")));
    EXPECT_TRUE(prompts.Last().Text.endsWith(QString::fromStdString("\n\nLogged files will be stored in " + nested)));
    EXPECT_EQ(GetNamedDirectory(LoggedDataFilesDir, true), nested);
}

TEST_F(FilerTest, FreeSpaceChecksWarnOnlyWhenShort)
{
    kvrtest::ScriptedPrompts prompts;
    // The test drives have room for the usual minimums: no message.
    CheckLowDiskSpace();
    CheckDriveFreeSpace(data.path().toStdString(), 1);
    EXPECT_TRUE(prompts.Asked().empty());

    prompts.Then(1);
    CheckDriveFreeSpace(data.path().toStdString() + "/missing", 1);
    EXPECT_TRUE(prompts.Last().Text.startsWith(
        QString::fromStdString("Unable to determine free space on drive " + data.path().toStdString() + "/missing\n")));
    EXPECT_EQ(prompts.Last().Flags, unsigned(MB_OK | MB_ICONINFORMATION));
}

TEST(LogDetailsBlocks, FieldsOffsetsAndAbsentRecords)
{
    std::vector<std::uint8_t> event(4096, 0), venue(4096, 0), vehicle(4096, 0);
    PutText(event, 0, "Round 3");
    PutText(event, 96, "Qualifying");
    PutText(event, 224, std::string(1500, 'c'));
    PutText(venue, 0, "Hill");
    Put16(venue, 328, 2);
    const std::uint32_t length = 365000; // centimetres
    std::memcpy(venue.data() + 330, &length, 4);
    Put16(venue, 326, 83);
    Put16(venue, 324, 45);
    Put16(venue, 2384, 1250);
    PutText(vehicle, 0, "Blue car");
    PutText(vehicle, 64, "ABCDEFGHIJKLMNOP"); // fills the 16 characters, no NUL
    PutText(vehicle, 80, "E1");
    Put16(vehicle, 148, 41);
    Put16(vehicle, 168, 13);
    Put16(vehicle, 150, 3250);
    Put16(vehicle, 188, 7);
    Put16(vehicle, 190, 2);
    Put16(vehicle, 224, 1);
    Put16(vehicle, 226, 650);
    Put16(vehicle, 2348, 1500);

    const auto blocks = BuildLogDetailsBlocks(4096, event.data(), venue.data(), vehicle.data());
    ASSERT_EQ(blocks.size(), 9574u);
    EXPECT_EQ(TextAt(blocks, 0), "Round 3");
    EXPECT_EQ(TextAt(blocks, 64), "Qualifying");
    EXPECT_EQ(TextAt(blocks, 128).size(), 1023u);
    EXPECT_EQ(Int32At(blocks, 1152), 7252);
    const std::size_t v = 3156;
    EXPECT_EQ(TextAt(blocks, v), "Hill");
    EXPECT_EQ(UInt16At(blocks, v + 64), 2);
    EXPECT_EQ(Int32At(blocks, v + 66), 3650000);
    EXPECT_EQ(Int32At(blocks, v + 70), 83450);
    EXPECT_EQ(Int32At(blocks, v + 1098), 10354);
    const std::size_t c = 6258;
    EXPECT_EQ(TextAt(blocks, c), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(TextAt(blocks, c + 64), "Blue car");
    EXPECT_EQ(TextAt(blocks, c + 128), "E1");
    EXPECT_EQ(UInt16At(blocks, c + 192), 650);
    EXPECT_EQ(TextAt(blocks, c + 228), "Front Wheel Drive");
    EXPECT_EQ(UInt16At(blocks, c + 260), 3500);
    EXPECT_EQ(UInt16At(blocks, c + 262), 3153);
    EXPECT_EQ(UInt16At(blocks, c + 264), 3250);
    EXPECT_EQ(UInt16At(blocks, c + 282), 1500);
    EXPECT_EQ(UInt16At(blocks, c + 286), 1250);

    // A vehicle without venue: zero venue block but its offset, no laps per tank.
    Put16(vehicle, 224, 5);
    const auto partial = BuildLogDetailsBlocks(0, nullptr, nullptr, vehicle.data());
    for (std::size_t i = 0; i < 3156; ++i)
        ASSERT_EQ(partial[i], i >= 1152 && i < 1156 ? partial[i] : 0) << i;
    EXPECT_EQ(Int32At(partial, 1152), 3156);
    for (std::size_t i = v; i < v + 3102; ++i)
        ASSERT_EQ(partial[i], i >= v + 1098 && i < v + 1102 ? partial[i] : 0) << i;
    EXPECT_EQ(Int32At(partial, v + 1098), 6258);
    EXPECT_EQ(UInt16At(partial, c + 286), 0);
    EXPECT_EQ(TextAt(partial, c + 228), "");
    Put16(vehicle, 224, 2);
    EXPECT_EQ(TextAt(BuildLogDetailsBlocks(0, nullptr, nullptr, vehicle.data()), c + 228), "Four Wheel Drive");
}

TEST(LogDetailsBlocks, WritersPlaceTheBlocksAtTheirOffset)
{
    QTemporaryDir dir;
    PositionedFile file;
    const std::string path = dir.filePath("x.ld").toStdString();
    ASSERT_TRUE(file.Open(path, PositionedFile::OpenRead | PositionedFile::OpenWrite | PositionedFile::OpenCreate));
    WriteLogDetailsBlock(file, 4096, nullptr, nullptr, nullptr);
    EXPECT_EQ(file.Size(), 4096 + 9574);
    std::vector<std::uint8_t> back(9574);
    ASSERT_EQ(file.ReadAt(back.data(), back.size(), 4096), 9574);
    EXPECT_EQ(back, BuildLogDetailsBlocks(4096, nullptr, nullptr, nullptr));

    std::ostringstream out;
    out << std::string(100, 'x');
    WriteLogDetailsBlock(out, nullptr, nullptr, nullptr);
    const std::string s = out.str();
    ASSERT_EQ(s.size(), 9674u);
    EXPECT_EQ(std::vector<std::uint8_t>(s.begin() + 100, s.end()), BuildLogDetailsBlocks(100, nullptr, nullptr, nullptr));

    // A file opened for reading only refuses the first block.
    PositionedFile readOnly;
    ASSERT_TRUE(readOnly.Open(path, PositionedFile::OpenRead));
    EXPECT_THROW(WriteLogDetailsBlock(readOnly, 0, nullptr, nullptr, nullptr), EFileWrite);
}

TEST_F(FilerTest, LastLogFileHoldsCodeFileAndMessage)
{
    const QString path = QDir(data.path()).filePath("lastlog.tmp");
    auto read = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll().toStdString();
    };
    WriteLastLogFile(0, "/d/x.ld", "");
    EXPECT_EQ(read(), "00,/d/x.ld\r\n");
    WriteLastLogFile(11, "", "Line one\nLine two");
    EXPECT_EQ(read(), "11\r\nLine one\r\nLine two");
}
