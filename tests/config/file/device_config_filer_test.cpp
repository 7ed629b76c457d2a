/*
 * Exercises the common filer through CFileTestDocument, a small document with a fixed-size image
 * and one text block of its own. Files are either saved by the filer or put together from
 * TestImage and Block, then loaded into a fresh document and compared, or loaded for the error
 * text they give. The tests also cover saves that fail part way, numbered backups and their
 * pruning, and the conversion of older versions. The master channel list and the conversion
 * factory are process-wide, so the test that installs a factory must remove it at its end.
 */
#include "tests/config/file/file_test_document.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/channel_list_filers.h"
#include "config/config_backups.h"
#include "config/file/config_block_io.h"
#include "foundation/crc.h"
#include "foundation/file_exceptions.h"
#include "foundation/file_utils.h"
#include "foundation/missing_wiring.h"
#include "platform/paths.h"
#include "tests/config/config_test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <fstream>
#include <filesystem>

using configtest::CTestFolder;
using filertest::Block;
using filertest::CFileTestDocument;
using filertest::CWriteFailingLayer;
using filertest::TestImage;

namespace {

// The document owns its filer, so the reference is valid only while the document lives.
CDeviceConfigFiler& FilerOf(CFileTestDocument& doc)
{
    return *doc.GetFiler();
}

// Uses a new document for each call, so one bad file cannot influence the next. The result is
// "loaded" whenever nothing is thrown. EMissingWiring gets past this handler, which the
// old-version check in ErrorTextsNameTheFile depends on.
std::string MessageOfLoad(const std::string& fileName)
{
    CFileTestDocument doc;
    try {
        FilerOf(doc).Load(fileName);
    } catch (const Exception& e) {
        return e.Message().toStdString();
    }
    return "loaded";
}

// A channel of the process-wide list, renamed in the document's own list.
std::int16_t RenameSomeChannel(CFileTestDocument& doc, const std::string& name)
{
    // This list is shared by the whole process, so a channel added here is still there for later
    // tests.
    ChannelList& master = *::GetChannelListFiler()->GetChannelList();
    if (master.GetChannels().empty()) {
        // Without a master file the dictionary is empty: one channel is enough.
        CHANNEL_LIST_ENTRY added;
        added.Id = 5000;
        std::strcpy(added.Name, "Master Name");
        master.AddChannel(added);
    }
    const std::int16_t id = master.GetChannels().begin()->first;
    CHANNEL_LIST_ENTRY entry;
    master.TryGetChannel(id, entry);
    // The master's entry goes into the document's list first, so that SetChannel has an entry
    // under this id to rename.
    doc.GetChannelList()->AddChannel(entry);
    // The whole field is cleared before the copy, and at most its size less one is copied. The
    // name therefore ends in a NUL, and no tail of a longer former name gets into the saved bytes.
    std::memset(entry.Name, 0, sizeof entry.Name);
    std::memcpy(entry.Name, name.data(), std::min(name.size(), sizeof entry.Name - 1));
    entry.NameOverridden = 1;
    doc.GetChannelList()->SetChannel(id, entry);
    return id;
}

TEST(DeviceConfigFiler, SaveOpenAndSaveAgainGiveTheSameBytes)
{
    CTestFolder folder;
    CFileTestDocument doc;
    // The length is given because a plain literal would stop at the NUL: 9 characters, the NUL and
    // 3 more make 13.
    doc.Text = std::string("text with\0nul", 13);
    doc.WriteImage().SetByte(7000, 0x5A);
    const std::int16_t renamed = RenameSomeChannel(doc, "Renamed Channel");
    // Needed for the channel to survive: a save keeps user channels only if the document refers to
    // them.
    doc.SetReferencedChannel(renamed);
    FilerOf(doc).Save(folder.File("Race 1.K17"));
    // Save itself puts the title into the image, taken from the file name without folder and
    // extension.
    EXPECT_EQ(doc.ConfigName(), "Race 1");

    CFileTestDocument reopened;
    // Both start with values that a load of the current version should treat differently: the flag
    // must be set to false, the name must not be touched.
    bool converted = true;
    std::string newName = "unchanged";
    ASSERT_TRUE(FilerOf(reopened).Load(folder.File("Race 1.K17"), &converted, &newName));
    EXPECT_FALSE(converted);
    EXPECT_EQ(newName, "unchanged");
    EXPECT_EQ(reopened.Image(), doc.Image());
    EXPECT_EQ(reopened.Text, doc.Text);
    EXPECT_EQ(reopened.GetChannelList()->GetChannelName(renamed, "", ""), "Renamed Channel");

    // Saved again under the same title elsewhere: the same bytes.
    CTestFolder other;
    FilerOf(reopened).Save(other.File("Race 1.K17"));
    EXPECT_EQ(other.Read("Race 1.K17"), folder.Read("Race 1.K17"));
}

TEST(DeviceConfigFiler, UnreferencedUserChannelsAreNotKept)
{
    CTestFolder folder;
    CFileTestDocument doc;
    const std::int16_t renamed = RenameSomeChannel(doc, "Renamed Channel");
    // The channel is renamed as in the round trip above, but no reference to it is set, and that
    // alone decides that the name is lost.
    FilerOf(doc).Save(folder.File("Race.K17"));

    CFileTestDocument reopened;
    ASSERT_TRUE(FilerOf(reopened).Load(folder.File("Race.K17")));
    EXPECT_NE(reopened.GetChannelList()->GetChannelName(renamed, "", ""), "Renamed Channel");
}

TEST(DeviceConfigFiler, ErrorTextsNameTheFile)
{
    CTestFolder folder;
    const std::string missing = folder.File("Missing.K17");
    EXPECT_EQ(MessageOfLoad(missing), "File not found - " + missing);

    // TestImage leaves the CRC bytes at zero, and 990 still counts as a configuration's version.
    // The word 4000 below does so only with a matching CRC.
    folder.Put("Unknown.K17", TestImage(990, 1));
    EXPECT_EQ(MessageOfLoad(folder.File("Unknown.K17")), "File version incompatible - " + folder.File("Unknown.K17"));
    // A version word beyond every version there has been is still a
    // configuration's when the CRC-32 of an image stands before it.
    std::string stamped = TestImage(4000, 1);
    // The CRC covers the image from byte 4 on, since the first four bytes hold the CRC itself.
    const std::uint32_t crc = CalcCrc32(stamped.data() + 4, static_cast<int>(stamped.size()) - 4);
    // Stored with the lowest byte first, the order in which CFileTestDocument reads it back.
    for (int i = 0; i < 4; ++i)
        stamped[static_cast<std::size_t>(i)] = static_cast<char>(crc >> (8 * i));
    // The bytes added behind the image are outside the CRC, so the stamp has to be checked over
    // the image and not over the whole file.
    folder.Put("Future.K17", stamped + std::string(300, '\x11'));
    EXPECT_EQ(MessageOfLoad(folder.File("Future.K17")), "File version incompatible - " + folder.File("Future.K17"));
    // "Unstamped" has the same version word as the file above but no CRC, so the stamp alone
    // separates "incompatible" from "not a configuration".
    const struct {
        const char* name;
        std::string content;
    } strangers[] = {
        {"Notes.K17", "These are the notes of the race on Sunday, not a configuration at all.\n"},
        {"Unstamped.K17", TestImage(4000, 1)},
        {"Picture.K17", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(2000, '\x42')},
    };
    for (const auto& stranger : strangers) {
        folder.Put(stranger.name, stranger.content);
        EXPECT_EQ(MessageOfLoad(folder.File(stranger.name)),
                  "File format not valid " + folder.File(stranger.name) + " - not a KVR configuration file")
            << stranger.name;
    }

    // The version is known but the image is cut off, which gives the plain format error without
    // the remark about a KVR file.
    folder.Put("Short.K17", TestImage(170, 1).substr(0, 5000));
    EXPECT_EQ(MessageOfLoad(folder.File("Short.K17")), "File format not valid - " + folder.File("Short.K17"));

    // Three bytes do not even reach the version word, which sits at bytes 4 and 5.
    folder.Put("Tiny.K17", "abc");
    EXPECT_EQ(MessageOfLoad(folder.File("Tiny.K17")), "File format not valid - " + folder.File("Tiny.K17"));

    // Neither a folder nor a pipe is opened; the pipe would hold the load.
    ASSERT_EQ(MakeDirectory(folder.File("Folder.K17")), 0);
    EXPECT_EQ(MessageOfLoad(folder.File("Folder.K17")),
              "Cannot open file for read - " + folder.File("Folder.K17") + "\nIt is a folder, not a file.");
    ASSERT_EQ(::mkfifo(NativePath(folder.File("x.K17")).constData(), 0644), 0);
    EXPECT_EQ(MessageOfLoad(folder.File("x.K17")), "Cannot open file for read - " + folder.File("x.K17") +
                                                       "\nIt is a pipe, a device or a socket, not a file.");

    folder.Put("Ok.K17", TestImage(170, 1));
    // The current version loads although its CRC bytes are zero, so the stamp is not demanded
    // here.
    EXPECT_EQ(MessageOfLoad(folder.File("Ok.K17")), "loaded");
    // Older versions need the conversion chains the program installs.
    folder.Put("Old.K16", TestImage(160, 1));
    // Holds only while no conversion factory is installed, which is why the conversion test sets
    // it back to nullptr.
    EXPECT_THROW(MessageOfLoad(folder.File("Old.K16")), EMissingWiring);
}

TEST(DeviceConfigFiler, BlocksAreSkippedByTheirLength)
{
    CTestFolder folder;
    const std::string body = std::string(300, 'x');
    // The length counts a head of 256 bytes plus the body: 256 + 744 = 1000. The TESTTXT block of
    // version 99 is skipped in the same way, only version 100 supplies the text, and the ten zero
    // bytes at the end are too short for a head and must not fail the load.
    const std::string file = TestImage(170, 1) + Block("UNKNOWN", 100, 1000, std::string(744, '\xFF')) +
                             Block("TESTTXT", 99, 256 + 300, body) + Block("TESTTXT", 100, 256 + 4, "good") +
                             std::string(10, '\0');
    folder.Put("Blocks.K17", file);
    CFileTestDocument doc;
    ASSERT_TRUE(FilerOf(doc).Load(folder.File("Blocks.K17")));
    EXPECT_EQ(doc.Text, "good");
    // The marker that TestImage puts at byte 5000.
    EXPECT_EQ(doc.Image()[5000], 1);
}

TEST(DeviceConfigFiler, ShortOrWrongBlocksAreFormatErrors)
{
    // The first length, 100, is less than the 256 bytes of the head. The second is consistent (256
    // + 44 = 300), but a USERCHN block of version 2 must have no body.
    struct Case {
        const char* name;
        std::string blocks;
    } cases[] = {
        {"a length shorter than the block's head", Block("UNKNOWN", 100, 100)},
        {"a user channel block with a body", Block("USERCHN", 2, 300, std::string(44, '\0'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestFolder folder;
        folder.Put("Bad.K17", TestImage(170, 1) + c.blocks);
        // Errors inside the blocks carry no file name, unlike the image errors tested above.
        EXPECT_EQ(MessageOfLoad(folder.File("Bad.K17")), "File format not valid");
    }
}

TEST(DeviceConfigFiler, AFailedLoadLeavesTheDocumentAsItWas)
{
    CTestFolder folder;
    // The image and the text block are read before the bad block is met.
    folder.Put("Bad.K17", TestImage(170, 9) + Block("TESTTXT", 100, 256 + 3, "new") + Block("USERCHN", 2, 257, "x"));
    CFileTestDocument doc;
    doc.Text = "before";
    // The file has 9 in this byte and "new" as its text, so either part taken over too early would
    // show up. The block that fails is USERCHN with a single body byte (256 + 1 = 257).
    doc.WriteImage().SetByte(5000, 4);
    doc.UpdateImageCrc();
    const std::vector<std::uint8_t> image = doc.Image();
    EXPECT_THROW(FilerOf(doc).Load(folder.File("Bad.K17")), EFileFormat);
    EXPECT_EQ(doc.Text, "before");
    EXPECT_EQ(doc.Image(), image);
}

TEST(DeviceConfigFiler, ASaveFailingAtAnyWriteLeavesThePreviousFileWhole)
{
    CTestFolder folder;
    const std::string target = folder.File("Race.K17");
    CFileTestDocument doc;
    doc.Text = "previous";
    FilerOf(doc).Save(target);
    const std::string previous = folder.Read("Race.K17");

    // Changed so that a save that succeeds leaves bytes different from the previous file.
    doc.Text = std::string(200000, 'n');
    // Each round lets one later write fail. The loop ends at the first number beyond the writes
    // that Save makes, so the failure has by then been tried at each of them.
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        CWriteFailingLayer layer(n);
        try {
            FilerOf(doc).Save(target, layer);
        } catch (const EFileWrite&) {
        }
        // No write failed, so the save went through and the new content must be in place.
        if (!layer.Failed) {
            EXPECT_NE(folder.Read("Race.K17"), previous);
            break;
        }
        EXPECT_EQ(folder.Read("Race.K17"), previous);
        // Also shows that a failed save leaves no second file behind in the folder.
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"Race.K17"});
    }
}

TEST(DeviceConfigFiler, BackupsAreNumberedReadOnlyCopiesAndTheDbcFileIsRetried)
{
    CTestFolder folder;
    const std::string target = folder.File("Race 1.K17");
    CFileTestDocument doc;
    // The first six exports fail and the seventh works, with one pause after each failure.
    doc.DbcFailures = 6;
    int pauses = 0;
    const auto pause = [&](int) { ++pauses; };
    FilerOf(doc).Save(target);
    FilerOf(doc).WriteDbcFile(target, pause);
    EXPECT_EQ(pauses, 6);
    EXPECT_EQ(doc.DbcNames.back(), folder.File("Race 1.dbc"));

    // The order matters: the name is asked for and the old file is kept before Save replaces it.
    // Saving first would put the new content into the backup.
    const auto saveWithBackup = [&] {
        const std::string backup = FilerOf(doc).GetSaveBackupName(target);
        KeepConfigBackup(target, backup);
        FilerOf(doc).Save(target);
        return backup;
    };
    const std::string first = saveWithBackup();
    const std::string second = saveWithBackup();
    ASSERT_GE(first.size(), 16u);
    // A backup name ends in three digits and ".K17", seven characters in all. With the nine of
    // "Race 1 - " this makes the 16 required above.
    const std::string prefix = first.substr(0, first.size() - 7);
    EXPECT_EQ(prefix.substr(prefix.size() - 9), "Race 1 - ");
    char expected[16];
    // The first number is read from the name and not assumed; the second backup must have the next
    // one, padded to three digits, as 002 after 001.
    std::snprintf(expected, sizeof expected, "%03d.K17", std::stoi(first.substr(first.size() - 7, 3)) + 1);
    EXPECT_EQ(second, prefix + expected);
    for (const std::string& backup : {first, second}) {
        ASSERT_TRUE(std::filesystem::exists(backup));
        EXPECT_EQ(std::filesystem::status(backup).permissions() & std::filesystem::perms::owner_write,
                  std::filesystem::perms::none);
    }

    doc.DbcFailures = 7;
    // ExportDbcFile counts its calls by the size of this list, so the list must be emptied before
    // the failures are counted afresh.
    doc.DbcNames.clear();
    try {
        FilerOf(doc).WriteDbcFile(target, pause);
        FAIL() << "no exception";
    } catch (const EFileCantWrite& e) {
        EXPECT_EQ(e.Message().toStdString(), "Cannot open file for write - " + folder.File("Race 1.dbc"));
    }
    // Seven tries is the limit: with the seventh one failing too, the error is thrown and no
    // eighth is made.
    EXPECT_EQ(doc.DbcNames.size(), 7u);
}

TEST(DeviceConfigFiler, PruningRemovesTheOldestReadOnlyBackupOnly)
{
    CTestFolder folder;
    // Makes 101 read-only backups, ten seconds apart, with 000 the oldest. A limit of 100 leaves
    // exactly one to remove.
    for (int i = 0; i <= 100; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Race - %03d.K17", i);
        folder.Put(name, "backup", QDateTime::fromSecsSinceEpoch(1600000000 + 10 * i));
        folder.SetReadOnly(name, true);
    }
    // Older than all the others but writable, so it must stay. It does not count towards the limit
    // either: with 102 files counted, 001 would have to go as well.
    folder.Put("Writable - 999.K17", "keep", QDateTime::fromSecsSinceEpoch(1500000000));
    CFileTestDocument doc;
    FilerOf(doc).PruneBackups(folder.Path(), 100);
    EXPECT_FALSE(folder.Exists("Race - 000.K17"));
    EXPECT_TRUE(folder.Exists("Race - 001.K17"));
    EXPECT_TRUE(folder.Exists("Race - 100.K17"));
    EXPECT_TRUE(folder.Exists("Writable - 999.K17"));
}

TEST(DeviceConfigFiler, NamesCarryTheLetterAndVersion)
{
    CFileTestDocument doc;
    const CDeviceConfigFiler& filer = FilerOf(doc);
    EXPECT_EQ(filer.GetVersionedName(), "K17");
    EXPECT_EQ(filer.GetVersionedNameFor(-3), "K-3");
    EXPECT_EQ(filer.GetVersionPattern(), "K??");
    EXPECT_EQ(CDeviceConfigFiler::GetTitle(), "KVR Configuration");
    EXPECT_FALSE(filer.NeedsConversion(170));
    // The last digit of the version word does not matter: 179 / 10 is 17, the current version,
    // while 160 / 10 is 16.
    EXPECT_FALSE(filer.NeedsConversion(179));
    EXPECT_TRUE(filer.NeedsConversion(160));

    struct Case {
        const char* extension;
        bool valid;
        std::int32_t version;
    } cases[] = {{".k17", true, 170}, {".K10", true, 100}, {".K1", false, 0},
                 {".KX7", false, 0},  {"K17", false, 0},   {".R17", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        // Set to -1 so that a refused extension can be seen to leave the caller's value alone.
        std::int32_t version = -1;
        EXPECT_EQ(filer.ParseVersionFromExtension(c.extension, &version), c.valid);
        EXPECT_EQ(version, c.valid ? c.version : -1);
    }
}

TEST(DeviceConfigFiler, TheCustomisationBlockReadsBack)
{
    CFileTestDocument doc;
    doc.Text = "custom";
    const std::string block = FilerOf(doc).BuildCustomisationBlock();
    CFileTestDocument other;
    // The block holds no image, so only what the blocks carry passes from one document to the
    // other.
    EXPECT_TRUE(FilerOf(other).ReadCustomisationBlock(reinterpret_cast<const std::uint8_t*>(block.data()), block.size()));
    EXPECT_EQ(other.Text, "custom");
}

} // namespace

namespace {

// Upgrades version 16 images by marking them; counts its follow-ups.
class CFakeConvertVect : public CCfgConvertVect {
public:
    // The counter belongs to the test and is held by reference, because the filer gets ownership
    // of this object and the count is read after the load.
    explicit CFakeConvertVect(int& followUps) : m_followUps(followUps) {}

    // Knows the version words 160 to 179 and gives 0 for others.
    std::int32_t GetImageSize(std::int16_t versionWord) const override
    {
        return versionWord / 10 == 16 || versionWord / 10 == 17 ? CFileTestDocument::kImageSize : 0;
    }
    // Reads kImageSize bytes from the image, so the caller must supply at least that many. The new
    // word has to be in the 170s, or the document's SetImage would refuse the result.
    bool Convert(const std::uint8_t* image, std::int16_t, std::vector<std::uint8_t>& newImage,
                 std::int16_t& newVersionWord) override
    {
        newImage.assign(image, image + CFileTestDocument::kImageSize);
        newImage[6000] = 0x16;
        newVersionWord = 170;
        return true;
    }
    void RunFollowUpConversions(CDeviceConfig&) override { ++m_followUps; }
    void Clear() override {}

private:
    int& m_followUps;
};

TEST(DeviceConfigFiler, OlderVersionsAreConvertedThroughTheInstalledChain)
{
    int followUps = 0;
    // The factory captures the local counter by reference and is stored process-wide, so it must
    // not stay installed after this test returns.
    SetCfgConvertVectFactory([&](const CfgConvertChainInfo& info) -> std::unique_ptr<CCfgConvertVect> {
        EXPECT_EQ(info.Letter, "K");
        EXPECT_EQ(info.CurrentVersionWord, 170);
        return std::make_unique<CFakeConvertVect>(followUps);
    });
    CTestFolder folder;
    folder.Put("Old.K16", TestImage(160, 3) + Block("TESTTXT", 100, 256 + 3, "old"));
    CFileTestDocument doc;
    bool converted = false;
    std::string newName;
    ASSERT_TRUE(FilerOf(doc).Load(folder.File("Old.K16"), &converted, &newName));
    EXPECT_TRUE(converted);
    // Only a suggestion for the next save: same folder and title, with the current version in the
    // extension.
    EXPECT_EQ(newName, folder.File("Old.K17"));
    EXPECT_EQ(doc.Image()[6000], 0x16);
    EXPECT_EQ(doc.GetImageVersion(), 170);
    // The blocks behind an old image are read as well, not only the converted image.
    EXPECT_EQ(doc.Text, "old");
    EXPECT_EQ(followUps, 1);

    // A file of the current name is there already: no name is offered.
    folder.Put("Old.K17", "taken");
    CFileTestDocument again;
    ASSERT_TRUE(FilerOf(again).Load(folder.File("Old.K16"), &converted, &newName));
    EXPECT_TRUE(converted);
    // The variable still held the name from the first load, so this shows that it is cleared and
    // not merely left alone.
    EXPECT_EQ(newName, "");
    SetCfgConvertVectFactory(nullptr);
}

} // namespace
