/*
 * Checks the device-typed filer in two ways: documents are saved to and loaded from temporary
 * folders, and block streams put together in memory are handed to ReadBlocks or
 * ReadCustomisationBlock. Fill prepares the sample document, BlockBytes and DisplayModeBlock make
 * raw blocks, and CRecordingFiler notes which blocks the read loop passes on. The state shared by
 * the tests is the process-wide DisplayModuleMode: Save writes it, Load sets it, and the fixture
 * clears it around each test. Many streams end in a display mode block, so that finding the mode
 * proves that what stood before it was skipped by the right length.
 */
#include "config/document/device_config_t.h"
#include "config/file/config_block_io.h"
#include "config/file/device_config_filer_t.h"
#include "device/hardware_types.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"
#include "tests/config/config_test_files.h"
#include "tests/config/file/file_test_document.h"
#include "tests/support/golden_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <tuple>

using configtest::CTestFolder;

namespace {

using KvrDocument = CDeviceConfigT<Dev_WFT>;

// Restores the process-wide mode after each test.
class DeviceConfigFilerT : public ::testing::Test {
protected:
    // The quiet handlers are process-wide, so setting them once before the first test of the suite
    // is enough.
    static void SetUpTestSuite() { filertest::QuietChannelFilers(); }
    // Cleared before the test as well, because tests outside this fixture run in the same process
    // and could leave it on.
    void SetUp() override { DisplayModuleMode = false; }
    void TearDown() override { DisplayModuleMode = false; }
};

// What the order test compares for each block. The defaulted equality lets two whole vectors be
// checked in one expectation.
struct SeenBlock {
    std::string Tag;
    std::int32_t Version;
    bool operator==(const SeenBlock&) const = default;
};

// Lets GoogleTest print a failed comparison as text such as "CZS 100". It has to stay in the
// namespace of SeenBlock to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const SeenBlock& block)
{
    return out << block.Tag << " " << block.Version;
}

// Records every block the loop hands over, then reads it as the filer does.
template <class Dev>
class CRecordingFiler : public CDeviceConfigFilerT<Dev> {
public:
    using CDeviceConfigFilerT<Dev>::CDeviceConfigFilerT;

    // The block is noted before the base class sees it, so blocks that the base class turns down
    // are listed too. Its result is passed on unchanged, which keeps the loop behaving as it does
    // with the plain filer.
    bool ReadBlock(std::istream& stream, std::int32_t bytesRead, const std::string& tag, std::int32_t tagLength,
                   std::int32_t version, std::int32_t size) override
    {
        Seen.push_back({tag, version});
        return CDeviceConfigFilerT<Dev>::ReadBlock(stream, bytesRead, tag, tagLength, version, size);
    }

    // Kept in stream order with repeats: a tag written in two versions, as W5SEC is, gives two
    // entries.
    std::vector<SeenBlock> Seen;
};

using kvrtest::FirstDifference;

// No length is passed in, because WriteConfigBlock does the framing. A garbage body therefore
// still sits in a whole block that can be skipped.
std::string BlockBytes(const std::string& tag, std::int32_t version, const std::string& body)
{
    std::ostringstream out;
    WriteConfigBlock(out, tag, version, "test", body);
    return out.str();
}

// The body is a single four-byte integer, 1 for on and 0 for off. Tests that look at the end of a
// written stream rely on that size.
std::string DisplayModeBlock(std::int32_t mode)
{
    std::ostringstream body;
    WriteStreamInt(body, mode);
    return BlockBytes("COLMODE", 100, body.str());
}

// Sets the parts that the maths test compares after reopening: text, output channel and units.
CMathExpressionExt<Dev_WFT> Expression(const std::string& text, std::int16_t channel, const DisplayUnits& units)
{
    CMathExpressionExt<Dev_WFT> expression;
    expression.SetText(text);
    expression.SetOutputChannelId(channel);
    expression.SetResultantUnits(units);
    return expression;
}

// Gives the document zero sensors, maths, a channel info and a security name. It also turns on the
// process-wide mode as a side effect, so a test that wants to see the mode come out of a file has
// to clear it after this call.
void Fill(KvrDocument& doc)
{
    auto group = std::make_unique<CZeroSensorInfoGroup>("Front");
    group->GetInfos().emplace_back(12, 5u, 1.5);
    doc.GetZeroSensors()->GetGroups().push_back(std::move(group));
    MathExpressionExtList<Dev_WFT> expressions;
    expressions.push_back(Expression("'a' * 2", 7000, DisplayUnits(22, 0, 0, -1)));
    // The first argument of DisplayUnits comes back as the data type (22) and the third as the
    // decimal exponent (-2). The exponent differs from the 0 of the first expression, so a lost
    // value cannot pass for a kept one.
    expressions.push_back(Expression("'b' + 1", 7001, DisplayUnits(22, 0, -2, 3)));
    doc.SetMathExpressions(expressions);
    doc.GetTelemetry()->AddChannelInfo({5, "Speed alias", 3});
    doc.GetTelemetry()->SetSecurityName("Team");
    // As the setup keeps it; a record read from a file gets its keys built.
    doc.GetTelemetry()->BuildSecurityKeys();
    // A document that carries no mode of its own writes the process's, so this value ends up in
    // the saved COLMODE block.
    DisplayModuleMode = true;
}

TEST_F(DeviceConfigFilerT, SaveOpenAndSaveAgainGiveTheSameBytes)
{
    CTestFolder first;
    CTestFolder second;
    KvrDocument doc;
    Fill(doc);
    // Both saves use the same file name in different folders, so nothing taken from the name can
    // make the bytes differ.
    doc.GetFiler()->Save(first.File("Race 1.K17"));

    // Switched off so that the true found after Load can only have come from the file.
    DisplayModuleMode = false;
    KvrDocument reopened;
    ASSERT_TRUE(reopened.GetFiler()->Load(first.File("Race 1.K17")));
    EXPECT_TRUE(DisplayModuleMode);
    EXPECT_TRUE(*reopened.GetZeroSensors() == *doc.GetZeroSensors());
    EXPECT_EQ(reopened.GetMathExpressions().size(), 2u);
    ASSERT_EQ(reopened.GetTelemetry()->GetChannelInfos().size(), 1u);
    EXPECT_EQ(reopened.GetTelemetry()->GetChannelInfos()[0].Alias, "Speed alias");
    EXPECT_EQ(reopened.GetTelemetry()->GetSecurityName(), "Team");

    reopened.GetFiler()->Save(second.File("Race 1.K17"));
    // An empty result means that the two files agree; otherwise the text shows where they part.
    EXPECT_EQ(FirstDifference(second.Read("Race 1.K17"), first.Read("Race 1.K17")), "");
}

// A document that already took one file's security record takes the next
// file's too: the record goes over with its version, so no later read is
// refused as not newer.
TEST_F(DeviceConfigFilerT, ASecondFileLoadedIntoADocumentBringsItsOwnSecurity)
{
    CTestFolder folder;
    KvrDocument first;
    first.GetTelemetry()->SetSecurityName("Team");
    first.GetFiler()->Save(folder.File("A.K17"));
    KvrDocument second;
    second.GetTelemetry()->SetSecurityName("Other");
    second.GetFiler()->Save(folder.File("B.K17"));

    KvrDocument doc;
    ASSERT_TRUE(doc.GetFiler()->Load(folder.File("A.K17")));
    // Proves that the first file's record went in, so the second load really meets a document that
    // already holds one.
    EXPECT_EQ(doc.GetTelemetry()->GetSecurityName(), "Team");
    ASSERT_TRUE(doc.GetFiler()->Load(folder.File("B.K17")));
    EXPECT_EQ(doc.GetTelemetry()->GetSecurityName(), "Other");
}

TEST_F(DeviceConfigFilerT, MathsKeepTheirUnitsAndDecimalExponent)
{
    CTestFolder folder;
    KvrDocument doc;
    Fill(doc);
    doc.GetFiler()->Save(folder.File("Maths.K17"));
    KvrDocument reopened;
    ASSERT_TRUE(reopened.GetFiler()->Load(folder.File("Maths.K17")));
    ASSERT_EQ(reopened.GetMathExpressions().size(), 2u);
    // The last expression is the one with the non-zero exponent. Finding it at the end also shows
    // that the list keeps its order.
    const auto& second = reopened.GetMathExpressions().back();
    EXPECT_EQ(second.Text, "'b' + 1");
    EXPECT_EQ(second.OutputChannel.ID, 7001);
    EXPECT_EQ(second.GetResultantUnits().GetDataType(), 22);
    EXPECT_EQ(second.GetResultantUnits().GetDecimalExponent(), -2);
}

// BuildCustomisationBlock gives the blocks with no image in front, so its result can go straight
// to ReadBlocks. The recording filer is a second filer on the same document, beside the one the
// document owns.
TEST_F(DeviceConfigFilerT, BlocksComeInTheirOrderWithTheirTagsAndVersions)
{
    KvrDocument doc;
    Fill(doc);
    const std::string blocks = doc.GetFiler()->BuildCustomisationBlock();
    KvrDocument other;
    CRecordingFiler<Dev_WFT> filer(&other);
    std::istringstream in(blocks);
    filer.ReadBlocks(in);
    // Pins the written order. W5V2 comes before both W5SEC records, and COLMODE comes last, which
    // the display mode test needs when it looks at the final four bytes.
    const std::vector<SeenBlock> expected = {{"USERCHN", 2}, {"GEXNET", 118}, {"CZS", 100},  {"AME", 102},
                                             {"W5CHANO", 101}, {"W5V2", 102}, {"W5SEC", 100}, {"W5SEC", 102},
                                             {"COLMODE", 100}};
    EXPECT_EQ(filer.Seen, expected);
}

// GEXNET 117, CZS 101 and AME 99 have known tags but not the versions that are written (118, 100
// and 102), while UNKNOWN fails by its tag. If one skip were off by a few bytes, body bytes would
// be taken for the next header and the mode would not be found.
TEST_F(DeviceConfigFilerT, VersionsNotTakenAreSkippedByTheirLength)
{
    // Each is skipped whole; the mode block behind them is still found.
    const std::string model = BlockBytes("RQV3", 100, std::string(50, '\x7F'));
    const std::string blocks = BlockBytes("GEXNET", 117, std::string(40, '\xFF')) +
                               BlockBytes("CZS", 101, "garbage") + BlockBytes("AME", 99, "garbage") +
                               BlockBytes("UNKNOWN", 100, std::string(33, '\x01')) + model + DisplayModeBlock(1);
    // This kind is chosen because its model tag is RQV3, so the RQV3 block bears the document's
    // own tag and still must not disturb the read.
    CDeviceConfigT<Dev_RQV3> doc;
    ASSERT_TRUE(doc.GetFiler()->ReadCustomisationBlock(reinterpret_cast<const std::uint8_t*>(blocks.data()),
                                                       blocks.size()));
    // Read back from a device, the mode is the block's configuration's, not the process's.
    EXPECT_EQ(doc.GetFiler()->GetCarriedDisplayMode(), std::optional<bool>(true));
    EXPECT_FALSE(DisplayModuleMode);
    // Shows that the body of the CZS 101 block was not parsed as zero sensors.
    EXPECT_TRUE(doc.GetZeroSensors()->GetGroups().empty());
}

TEST_F(DeviceConfigFilerT, TheNewerSecurityRecordIsTakenAndTheOlderSkipped)
{
    KvrDocument doc;
    doc.GetTelemetry()->SetSecurityName("Newer");
    std::ostringstream out;
    // The newer record goes into the stream first, so the older W5SEC data arrives when the
    // document already holds a newer name and must not replace it.
    doc.GetTelemetry()->WriteSecurityRecord(out, "W5V2");
    KvrDocument old;
    old.GetTelemetry()->SetSecurityName("Older");
    old.GetTelemetry()->WriteSecurity(out, "W5SEC");
    const std::string blocks = out.str() + DisplayModeBlock(1);

    KvrDocument read;
    CRecordingFiler<Dev_WFT> filer(&read);
    std::istringstream in(blocks);
    filer.ReadBlocks(in);
    EXPECT_EQ(read.GetTelemetry()->GetSecurityName(), "Newer");
    // Counts the older records too: they are handed to the filer and passed over there, and the
    // mode block behind them is still reached.
    EXPECT_EQ(filer.Seen.size(), 4u);
    // ReadBlocks called directly sets the process-wide mode. ReadCustomisationBlock, used in the
    // other tests, leaves it alone and keeps the mode with the document.
    EXPECT_TRUE(DisplayModuleMode);
}

TEST_F(DeviceConfigFilerT, ChannelOrderBlocksOfBothForms)
{
    // The version 100 body is a plain row of DWORDs, one per channel: 7, 3 and 9 take 12 bytes and
    // give three channel infos.
    std::ostringstream order;
    for (std::uint32_t value : {7u, 3u, 9u})
        WriteStreamDWord(order, value);
    // A table of another version behind the newer block is skipped whole.
    std::ostringstream otherTable;
    // This table is a chunk of its own with an empty tag. It follows the version 101 block, whose
    // own body is empty, so the reader has to step over it separately to reach the mode block.
    WriteChunk("abcd", 4, 99, "", otherTable);
    const std::string blocks = BlockBytes("W5CHANORD", 100, order.str()) + BlockBytes("W5CHANORD", 101, "") +
                               otherTable.str() + DisplayModeBlock(1);
    KvrDocument doc;
    ASSERT_TRUE(doc.GetFiler()->ReadCustomisationBlock(reinterpret_cast<const std::uint8_t*>(blocks.data()),
                                                       blocks.size()));
    ASSERT_EQ(doc.GetTelemetry()->GetChannelInfos().size(), 3u);
    EXPECT_EQ(doc.GetTelemetry()->GetChannelInfos()[2].Order, 9u);
    // The block carries order values only, so the display unit stays at -1.
    EXPECT_EQ(doc.GetTelemetry()->GetChannelInfos()[2].DisplayUnit, -1);
    // Read back from a device, the mode is the block's configuration's, not the process's.
    EXPECT_EQ(doc.GetFiler()->GetCarriedDisplayMode(), std::optional<bool>(true));
    EXPECT_FALSE(DisplayModuleMode);
}

// A customisation block read back from a logger or an image is another
// configuration's: the mode it carries stays with its document, which writes
// its blocks again with it, and the process's mode is left as it was, also
// when the block turns out to be corrupt behind its mode.
TEST_F(DeviceConfigFilerT, ABlockReadBackKeepsItsDisplayModeWithItsDocument)
{
    // A USERCAL body has one fixed size, kUserCalBodySize, and 100 bytes is not it, so reading
    // this block throws.
    const std::string corrupt = BlockBytes("USERCAL", 100, std::string(100, '\0'));
    // In the first two rows the block's mode is the opposite of the process's, so a leak either
    // way would show. The last row expects no carried mode at all: one read before the failure
    // must not stay behind.
    const struct {
        const char* what;
        std::string blocks;
        bool process;
        std::optional<bool> carried;
        bool throws;
    } cases[] = {
        {"mode on", DisplayModeBlock(1), false, true, false},
        {"mode off", DisplayModeBlock(0), true, false, false},
        {"no mode block", BlockBytes("AME", 99, "x"), true, std::nullopt, false},
        {"mode, then a corrupt block", DisplayModeBlock(1) + corrupt, false, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayModuleMode = c.process;
        KvrDocument doc;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.blocks.data());
        if (c.throws)
            EXPECT_THROW(doc.GetFiler()->ReadCustomisationBlock(bytes, c.blocks.size()), EFileFormat);
        else
            EXPECT_TRUE(doc.GetFiler()->ReadCustomisationBlock(bytes, c.blocks.size()));
        EXPECT_EQ(DisplayModuleMode, c.process);
        EXPECT_EQ(doc.GetFiler()->GetCarriedDisplayMode(), c.carried);
        // The mode block is the last one written.
        const std::string written = doc.GetFiler()->BuildCustomisationBlock();
        ASSERT_GE(written.size(), 4u);
        // The final four bytes are the mode's integer. In the "mode off" row the carried false is
        // written although the process has true; without a carried mode the process's value is
        // written.
        EXPECT_EQ(written.substr(written.size() - 4), WriteDisplayModeBody(c.carried.value_or(c.process)));

        // Made current, the document writes the process's mode.
        doc.GetFiler()->ForgetCarriedDisplayMode();
        // In the "mode on" row the stream ended in 1 before the carried mode was forgotten, and it
        // ends in 0 now, because the process's mode is off.
        const std::string current = doc.GetFiler()->BuildCustomisationBlock();
        EXPECT_EQ(current.substr(current.size() - 4), WriteDisplayModeBody(c.process));
    }
}

// A CZS block replaces the whole list, while a USERCAL block appends a group named "Default". With
// USERCAL first, CZS wipes out both "Before" and "Default"; with CZS first, "Default" is added
// behind "From CZS".
TEST_F(DeviceConfigFilerT, ZeroSensorBlocksAppendOrReplaceInFileOrder)
{
    CZeroSensorPersistenceMgr groups;
    groups.GetGroups().push_back(std::make_unique<CZeroSensorInfoGroup>("From CZS"));
    const std::string czs = BlockBytes("CZS", 100, WriteZeroSensorBody(groups));
    const std::string userCal = BlockBytes("USERCAL", 100, std::string(kUserCalBodySize, '\0'));

    struct Case {
        std::string blocks;
        std::vector<std::string> names;
    } cases[] = {{userCal + czs, {"From CZS"}}, {czs + userCal, {"From CZS", "Default"}}};
    for (const Case& c : cases) {
        KvrDocument doc;
        doc.GetZeroSensors()->GetGroups().push_back(std::make_unique<CZeroSensorInfoGroup>("Before"));
        ASSERT_TRUE(doc.GetFiler()->ReadCustomisationBlock(reinterpret_cast<const std::uint8_t*>(c.blocks.data()),
                                                           c.blocks.size()));
        std::vector<std::string> names;
        for (const auto& group : doc.GetZeroSensors()->GetGroups())
            names.push_back(group->GetName());
        EXPECT_EQ(names, c.names);
    }
    // A calibration block of another length is a format error.
    const std::string wrong = BlockBytes("USERCAL", 100, std::string(100, '\0'));
    KvrDocument doc;
    EXPECT_THROW(doc.GetFiler()->ReadCustomisationBlock(reinterpret_cast<const std::uint8_t*>(wrong.data()),
                                                        wrong.size()),
                 EFileFormat);
}

TEST_F(DeviceConfigFilerT, AFailedLoadLeavesTheDocumentAndTheModeAsTheyWere)
{
    CTestFolder folder;
    KvrDocument source;
    Fill(source);
    source.GetFiler()->Save(folder.File("Good.K17"));
    // The same file with a broken zero-sensor text after the mode block.
    const std::string bad = folder.Read("Good.K17") + BlockBytes("CZS", 100, "x");
    folder.Put("Bad.K17", bad);

    DisplayModuleMode = false;
    KvrDocument doc;
    auto group = std::make_unique<CZeroSensorInfoGroup>("Mine");
    doc.GetZeroSensors()->GetGroups().push_back(std::move(group));
    // A copy is needed because GetImage points at the document's own bytes, and comparing those
    // with themselves would prove nothing.
    const std::vector<std::uint8_t> image(doc.GetImage(), doc.GetImage() + doc.GetImageSize());
    EXPECT_THROW(doc.GetFiler()->Load(folder.File("Bad.K17")), EFileFormat);
    // Fill had the mode on when the file was saved, and that block was read before the broken one.
    // The mode must therefore not outlast a load that throws.
    EXPECT_FALSE(DisplayModuleMode);
    ASSERT_EQ(doc.GetZeroSensors()->GetGroups().size(), 1u);
    EXPECT_EQ(doc.GetZeroSensors()->GetGroups()[0]->GetName(), "Mine");
    EXPECT_TRUE(doc.GetMathExpressions().empty());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), doc.GetImage()));
}

// The image is read straight into the new document: a file that ends inside
// it leaves the open document's image untouched.
TEST_F(DeviceConfigFilerT, AFileEndingInsideTheImageLeavesTheImageAsItWas)
{
    CTestFolder folder;
    KvrDocument source;
    // Byte 4000 tells the images apart: 0x77 in the file, 0x11 in the open document. It lies
    // within the 300000 bytes that are kept, so the cut file does contain the foreign value.
    source.WriteImage().SetByte(4000, 0x77);
    source.GetFiler()->Save(folder.File("Good.K17"));
    folder.Put("Cut.K17", folder.Read("Good.K17").substr(0, 300000));

    KvrDocument doc;
    doc.WriteImage().SetByte(4000, 0x11);
    // Stamped before the copy is taken, so that stamping the same bytes again would make no
    // difference.
    doc.UpdateImageCrc();
    const std::vector<std::uint8_t> image(doc.GetImage(), doc.GetImage() + doc.GetImageSize());
    EXPECT_THROW(doc.GetFiler()->Load(folder.File("Cut.K17")), EFileFormat);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), doc.GetImage()));

    // The document must still be usable after the failed load, and a whole file must replace both
    // its image and its CRC.
    ASSERT_TRUE(doc.GetFiler()->Load(folder.File("Good.K17")));
    EXPECT_EQ(doc.GetImage()[4000], 0x77);
    EXPECT_EQ(doc.GetImageCrc(), doc.ComputeImageCrc());
}

TEST_F(DeviceConfigFilerT, AFileWithoutMathsKeepsTheDocumentsExpressions)
{
    CTestFolder folder;
    KvrDocument empty;
    empty.GetFiler()->Save(folder.File("NoMaths.K17"));
    KvrDocument doc;
    Fill(doc);
    ASSERT_TRUE(doc.GetFiler()->Load(folder.File("NoMaths.K17")));
    // Expressions are replaced only by a file that brings some; loading one without them does not
    // empty the list.
    EXPECT_EQ(doc.GetMathExpressions().size(), 2u);
}

// Runs without the fixture, so it silences the channel filers itself. Most of the filers here have
// no document, because names and filters depend on the device kind alone.
TEST(DeviceConfigFilerTraits, NamesAndFiltersPerDeviceKind)
{
    filertest::QuietChannelFilers();
    std::string description, pattern;
    CDeviceConfigFilerT<Dev_WFT>().GetOlderVersionsFilter(description, pattern);
    EXPECT_EQ(description, "*.K10 ... *.K16");
    EXPECT_EQ(pattern, "*.K10;*.K11;*.K12;*.K13;*.K14;*.K15;*.K16");
    CDeviceConfigFilerT<Dev_NQV3>().GetOlderVersionsFilter(description, pattern);
    EXPECT_EQ(pattern, "*.N15;*.N14;*.N13");
    CDeviceConfigFilerT<Dev_HQV3>().GetOtherFilesFilter(description, pattern);
    // Joining the two strings checks both at once. They still hold the NQV3 texts from the call
    // before, so the filter call has to clear them and not just leave them.
    EXPECT_EQ(description + pattern, "");
    EXPECT_EQ(CDeviceConfigFilerT<Dev_WFT>::GetModelTag(), "WFT");
    EXPECT_EQ(CDeviceConfigFilerT<Dev_RQV3>::GetModelTag(), "RQV3");
    EXPECT_EQ(CDeviceConfigFilerT<Dev_HQV3>().GetExtensionLetter(), "U");

    KvrDocument doc;
    std::int32_t version = 0;
    // The letter is matched in either case, and the two digits are multiplied by ten: 17 gives
    // 170. The version pointer may be left out, as in the next two calls, which fail for one digit
    // and for a non-digit.
    EXPECT_TRUE(doc.GetFiler()->ParseVersionFromExtension(".k17", &version));
    EXPECT_EQ(version, 170);
    EXPECT_FALSE(doc.GetFiler()->ParseVersionFromExtension(".K1"));
    EXPECT_FALSE(doc.GetFiler()->ParseVersionFromExtension(".KX7"));
}

} // namespace
