/*
 * Reads configurations back from a simulated logger and checks what reaches the document, the
 * return code and the message boxes. A source document is stamped and stored in the logger's
 * configuration area, a second document is filled through CxQVDeviceConfigSendRecv, and the two
 * are compared. ReadConfiguration is handed an open connection and lets a failure out as an
 * exception, while GetConfiguration connects through the ConnectedLogger in place and reports bad
 * data in a prompt. The confirm setting and the conversion factory outlive a single read, so tests
 * that depend on them set them first and reset the factory afterwards.
 */
#include "workflow/config_send_recv.h"

#include "calibration/calibration_model.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/dictionary/channel_list_filers.h"
#include "config/document/config_image.h"
#include "config/file/cfg_convert_vect.h"
#include "config/file/device_config_filer.h"
#include "foundation/missing_wiring.h"
#include "conversion/converter_chains.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"
#include "foundation/crc.h"
#include "foundation/named_directories.h"
#include "foundation/registry_keys.h"
#include "platform/quarn_compression.h"
#include "platform/registry.h"
#include "tests/support/scoped_named_directories.h"
#include "tests/support/scripted_prompts.h"
#include "tests/workflow/transfer_test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

namespace {

using namespace transfertest;
namespace ci = config_image;

// The value is written under the application's user key and stays there after the call, so a test
// that depends on it sets it before reading. With 0, IsFileMatchEnabled() is false and
// GetConfiguration takes the data from the logger instead of a file on the PC.
void SetConfigConfirmOptions(int value)
{
    TRegistry reg;
    OpenAppUserKey(reg);
    reg.WriteInteger(QStringLiteral("ConfigConfirmOptions"), value);
}

Bytes Compressed(const Bytes& plain)
{
    Compression::CodecPtr codec(Compression::GetCodec());
    Bytes packed;
    Compression::CStlInStream<Bytes::const_iterator> input(plain.begin(), plain.end());
    Compression::CStlOutStream<Bytes> output(std::back_inserter(packed));
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function returning Bytes.
    EXPECT_EQ(codec->Compress(input, output), 0);
    // The padding becomes part of the block: StoreConfiguration takes both the CRC and the length
    // from the padded bytes. A packed size of 10 grows to 12, while 12 stays as it is.
    while (packed.size() % 4 != 0)
        packed.push_back(0);
    return packed;
}

// A configuration whose PC side tells it apart: a zero-sensor group.
void MarkPcSide(KvrDocument& document, std::int32_t value)
{
    auto group = CZeroSensorPersistenceMgr::CreateDefault();
    // The value goes into the name and into the sensor info, so documents marked with different
    // values differ in both places.
    group->SetName("Track " + std::to_string(value));
    group->GetInfos().emplace_back(static_cast<std::int16_t>(12), value, 1.5);
    document.GetZeroSensors()->GetGroups().push_back(std::move(group));
}

// The logger as a send leaves it: the stamped image, the block behind it.
void StoreConfiguration(simlogger::SimLogger& logger, KvrDocument& source, const Bytes& block)
{
    // The stamp has to come before the image is copied out below, because the stored image must
    // already carry the block's CRC and length. Both are taken from the block exactly as it will
    // be stored, compressed or not.
    source.StampImage(static_cast<std::int32_t>(logger.Options().serial), CalcCrc32(block.data(), static_cast<int>(block.size())),
                      100, static_cast<std::uint32_t>(block.size()), 0);
    StoreSwapped(logger, 0, Bytes(source.GetImage(), source.GetImage() + kImageSize));
    StoreSwapped(logger, kImageSize, block);
}

Bytes RawBlock(KvrDocument& document)
{
    // Gives the same zero-padded bytes that a send puts behind the image, so a test can store them
    // directly or pass them through Compressed first.
    const std::string raw = document.GetFiler()->BuildCustomisationBlock();
    Bytes bytes(raw.begin(), raw.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    return bytes;
}

// Members are destroyed in reverse order, so Folders goes before Personal and the folder setting
// never outlasts the temporary directory it points to. The constructor body runs once all members
// exist, which is why it can use both.
struct ReaderTest : ::testing::Test {
    ReaderTest()
    {
        // Points the configuration folder at an empty temporary directory, so a search for a
        // matching file can find only what the test itself saved there.
        Folders.Set(KvrConfigFilesDir, Personal.path().toStdString());
    }

    QuietChannelFiles quiet;
    QTemporaryDir Personal;
    kvrtest::ScopedNamedDirectories Folders;
    RecordingProgress progress;
};

} // namespace

// With a matching file on the PC only the header is read from the logger.
TEST_F(ReaderTest, AMatchingFileOnThePcIsTakenAfterReadingTheHeader)
{
    KvrDocument source;
    MarkPcSide(source, 77);
    const std::string file = QDir(Personal.path()).filePath("Silverstone.K17").toStdString();
    source.GetFiler()->Save(file);
    simlogger::SimLogger logger;
    // Only the image is stored, with no block behind it, so the PC side marked 77 can reach the
    // document only from the saved file.
    StoreSwapped(logger, 0, Bytes(source.GetImage(), source.GetImage() + kImageSize));
    CDashComms comms(PipeTransport(logger), 0, nullptr, {});

    KvrDocument document;
    CxQVDeviceConfigSendRecv reader(&document);
    // Drops what was logged before the read, as the byte count below must cover this read alone.
    logger.ClearRequests();
    std::string name;
    EXPECT_EQ(reader.ReadConfiguration(comms, &progress, true, true, &name), kConfigFromMatchingFile);
    EXPECT_EQ(name, file);
    EXPECT_TRUE(document.IsEqual(source));
    std::uint32_t read = 0;
    for (const auto& r : logger.Requests()) {
        // Command 4 is a read in the simulator's log. Each one must end at or before byte 2484, so
        // a read that strays past the header fails even if the total happens to fit.
        if (r.command == 4 && r.area == MemoryArea::Configuration) {
            read += r.length;
            EXPECT_LE(r.offset + r.length, 2484u);
        }
    }
    // The 2-byte version word is read by itself, then the header of 2484 bytes: 2486 in all, far
    // short of the whole image.
    EXPECT_EQ(read, 2u + 2484u);
    EXPECT_EQ(progress.Operations.back(), "Get Configuration complete");
}

// Get Configuration with the search switched off reads the image and the
// block, stored raw or compressed, and restores the PC side from either.
TEST_F(ReaderTest, RawAndCompressedBlocksBothRestoreThePcSide)
{
    SetConfigConfirmOptions(0);
    EXPECT_FALSE(CxQVDeviceConfigSendRecv::IsFileMatchEnabled());
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        // Each pass gets a new logger and a new document, so the compressed pass cannot succeed on
        // data left by the raw one. The marks 1 and 2 differ for the same reason.
        ConnectedLogger connected;
        KvrDocument source;
        MarkPcSide(source, compressed ? 2 : 1);
        StoreConfiguration(connected.logger, source, compressed ? Compressed(RawBlock(source)) : RawBlock(source));
        // Changed only after the image was stored. The document read back must not show the 'Q',
        // which proves its image came from the logger's copy.
        source.WriteImage().SetByte(ci::kNameOffset, 'Q');
        KvrDocument document;
        CxQVDeviceConfigSendRecv reader(&document);
        // No answer is scripted, because a clean read asks nothing; a prompt that did appear would
        // be listed in Asked().
        kvrtest::ScriptedPrompts prompts;
        std::string name;
        EXPECT_EQ(reader.GetConfiguration(&progress, &name), kConfigFromDevice);
        EXPECT_TRUE(prompts.Asked().empty()) << prompts.Last().Text.toStdString();
        EXPECT_TRUE(*document.GetZeroSensors() == *source.GetZeroSensors());
        EXPECT_NE(document.GetImage()[ci::kNameOffset], 'Q');
        EXPECT_EQ(document.GetImageCrc(), document.ComputeImageCrc());
        EXPECT_EQ(progress.Title, "Get Configuration");
    }
}

TEST_F(ReaderTest, ABlockLengthAboveTheBoundIsACorruptSection)
{
    SetConfigConfirmOptions(0);
    ConnectedLogger connected;
    KvrDocument source;
    // The length is only 4 bytes over the capacity, so this tests the bound itself. No block is
    // stored, since the length in the image is enough to reject the section.
    source.StampImage(1, 0, 100, kCustomisationCapacity + 4, 0);
    StoreSwapped(connected.logger, 0, Bytes(source.GetImage(), source.GetImage() + kImageSize));
    KvrDocument document;
    CxQVDeviceConfigSendRecv reader(&document);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // The result is 0, so no configuration counts as read. A wrong CRC is treated more mildly:
    // there the image is kept and the user is only warned. Null is accepted for both the progress
    // and the name.
    EXPECT_EQ(reader.GetConfiguration(nullptr, nullptr), 0);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, "The device contains a corrupt or incompatible user customisations section");
    EXPECT_EQ(prompts.Last().Caption, "Get Configuration");
    EXPECT_EQ(prompts.Last().Flags, unsigned{MB_OK | MB_ICONINFORMATION});
}

// A logger whose configuration area was never written (or was erased) holds
// nothing to read: the user is told, and nothing past the version word is read.
TEST_F(ReaderTest, ABlankLoggerSaysItHoldsNoConfiguration)
{
    // Erased flash reads 0xFF, which makes the version word -1 as a signed 16-bit value; an area
    // of zeros makes it 0. Neither is a version, and both must lead to the same message.
    for (const std::uint8_t fill : {std::uint8_t{0xFF}, std::uint8_t{0x00}}) {
        SCOPED_TRACE(int(fill));
        ConnectedLogger connected;
        StoreSwapped(connected.logger, 0, Bytes(kImageSize, fill));
        // Cleared after the setup, so the loop at the end sees only the requests of the read under
        // test.
        connected.logger.ClearRequests();
        KvrDocument document;
        CxQVDeviceConfigSendRecv reader(&document);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_EQ(reader.GetConfiguration(nullptr, nullptr), 0);
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Text, "The logger holds no valid configuration.");
        EXPECT_EQ(prompts.Last().Caption, "Get Configuration");
        for (const simlogger::RequestRecord& request : connected.logger.Requests())
            if (request.area == MemoryArea::Configuration) {
                // A request of up to 2 bytes is the version word. Going on to the header would
                // show up here as a longer request.
                EXPECT_LE(request.length, 2u) << "read " << request.length << " bytes at " << request.offset;
            }
    }
}

TEST_F(ReaderTest, ABlockWhoseCrcDisagreesOnlyWarns)
{
    SetConfigConfirmOptions(0);
    ConnectedLogger connected;
    KvrDocument source;
    MarkPcSide(source, 5);
    Bytes block = RawBlock(source);
    StoreConfiguration(connected.logger, source, block);
    // One bit of the block changes after its CRC was taken.
    block[3] ^= 0x01;
    // Only the block is written again. The image keeps the CRC of the unchanged bytes, so the two
    // now disagree by one bit while the length is still right.
    StoreSwapped(connected.logger, kImageSize, block);
    KvrDocument document;
    CxQVDeviceConfigSendRecv reader(&document);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // The read still counts as one from the device, because the image itself is intact.
    EXPECT_EQ(reader.GetConfiguration(nullptr, nullptr), kConfigFromDevice);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, "The user customisation data could not be read from the device.");
    EXPECT_EQ(prompts.Last().Caption, "Configuration Warning");
    // The configuration is kept without its PC side.
    EXPECT_FALSE(*document.GetZeroSensors() == *source.GetZeroSensors());
    EXPECT_EQ(document.GetImageCrc(), source.GetImageCrc());
}

namespace {

// A chain that knows one older version, 16, whose image is shorter.
class FakeChain : public CCfgConvertVect {
public:
    // Tells the reader how many bytes an image of this version has, before it is read. Version
    // words are ten times the version, so 160 is version 16; 0 means the chain does not know the
    // word.
    std::int32_t GetImageSize(std::int16_t versionWord) const override { return versionWord == 160 ? 700000 : 0; }
    bool Convert(const std::uint8_t* image, std::int16_t versionWord, std::vector<std::uint8_t>& newImage,
                 std::int16_t& newVersionWord) override
    {
        // An unknown word leaves both output arguments untouched and reports failure.
        if (versionWord != 160)
            return false;
        // The result starts as the image of a new document, so everything outside the carried
        // bytes is a valid current image.
        KvrDocument fresh;
        newImage.assign(fresh.GetImage(), fresh.GetImage() + kImageSize);
        // The old image's first bytes carry over, as a step would.
        std::copy(image + 100000, image + 100016, newImage.begin() + 100000);
        newVersionWord = 170;
        return true;
    }
    // Nothing to follow up in this fake; the version-12 test below runs the installed chains and
    // checks what they add to the device tree.
    void RunFollowUpConversions(CDeviceConfig&) override {}
    void Clear() override {}
};

} // namespace

TEST_F(ReaderTest, AnOlderImageGoesThroughTheConversionChain)
{
    SetConfigConfirmOptions(0);
    // The pass without a factory comes first, so it shows what happens when none is installed. The
    // second pass installs the fake and must convert.
    for (const bool fake : {false, true}) {
        SCOPED_TRACE(fake);
        if (fake)
            SetCfgConvertVectFactory([](const CfgConvertChainInfo&) { return std::make_unique<FakeChain>(); });
        ConnectedLogger connected;
        Bytes old(700000, 0);
        WriteImageInt16(old.data(), ci::kVersionOffset, 160);
        for (int i = 0; i < 16; ++i)
            old[100000 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xA0 + i);
        // The marker bytes run from 0xA0 at 100000 to 0xAF at 100015. Convert copies just these
        // 16, so finding 0xAF at 100015 shows the old image went through the chain.
        StoreSwapped(connected.logger, 0, old);
        KvrDocument document;
        CxQVDeviceConfigSendRecv reader(&document);
        kvrtest::ScriptedPrompts prompts;
        if (fake) {
            // Both flags are expected together: the data came from the device and had to be
            // converted on the way.
            EXPECT_EQ(reader.GetConfiguration(nullptr, nullptr), kConfigFromDevice | kConfigUpgraded);
            EXPECT_EQ(document.GetImage()[100015], 0xAF);
            EXPECT_EQ(document.GetImageVersion(), 170);
        } else {
            // Without the chains the program installs, the read is the
            // program's fault, not a message for the user.
            EXPECT_THROW(reader.GetConfiguration(nullptr, nullptr), EMissingWiring);
        }
        EXPECT_TRUE(prompts.Asked().empty());
        // The factory is shared by the process; left in place, FakeChain would convert for
        // whichever test runs next.
        SetCfgConvertVectFactory(nullptr);
    }
}

namespace {

// A version-12 image of a logger with a J444 expander holding one voltage
// input, and the CAN section with the expander's output template: what only
// the importer behind the chain brings into the device tree.
Bytes Version12ImageWithAnExpanderInput()
{
    constexpr std::size_t kInputs = 3374;
    constexpr std::size_t kCan = 50216;
    // All fields not set below stay zero, and that also ends the two names, which are copied
    // without a terminator.
    Bytes old(473988, 0);
    WriteImageInt16(old.data(), ci::kVersionOffset, 120);
    // The record starts at 3374 + 7376 = 10750, and the offsets below count from there.
    const std::size_t record = kInputs + 7376;
    // The channel the input feeds. It must equal the Id the test adds to the channel list, and
    // ExpectTheExpanderInput looks for it on the pin.
    WriteImageInt16(old.data(), record, 505);
    WriteImageInt16(old.data(), record + 4, 20);
    WriteImageInt16(old.data(), record + 8, 5000);
    WriteImageInt16(old.data(), record + 6 + 44, 500);
    WriteImageInt16(old.data(), record + 6 + 84, 2);
    std::memcpy(old.data() + record + 6 + 86, "Oil", 3);
    WriteImageInt16(old.data(), record + 166, 50);
    // This section starts at 50216 + 8044 * 20 = 211096, well inside the 473988 bytes.
    const std::size_t can = kCan + 8044 * 20;
    WriteImageInt16(old.data(), can, 13);
    WriteImageInt16(old.data(), can + 7888, 243);
    std::memcpy(old.data() + can + 7894, "Expander Outputs", 16);
    return old;
}

// Returns void because ASSERT needs it. A failed ASSERT leaves only this helper, and the calling
// test goes on.
void ExpectTheExpanderInput(KvrDocument& document)
{
    const std::vector<IQuarnDevice*> slaves = InterfaceOf<ISlaveDevicesMgr>(document.GetRootDevice())->GetSlaves();
    ASSERT_EQ(slaves.size(), 1u);
    EXPECT_EQ(slaves[0]->GetHardwareType(), 4);
    EXPECT_EQ(slaves[0]->GetBaseAddress(), 240u);
    std::map<std::string, IInputPin*> pins;
    InterfaceOf<IPinsManager>(slaves[0])->GetInputPinsByName(pins);
    // Checked before pins["AV 1"] is used, since operator[] would insert a null pointer for a
    // missing name and the next line would call through it.
    ASSERT_EQ(pins.count("AV 1"), 1u);
    EXPECT_EQ(pins["AV 1"]->GetChannelId(), 505);
    EXPECT_EQ(pins["AV 1"]->GetPullupResistance(), 100.0);
}

} // namespace

// A logger still holding an older image: what Get Configuration makes of it
// is what opening the same image from a file makes, the inputs the importer
// carries into the device tree included.
TEST_F(ReaderTest, AnOlderLoggerImageGetsTheFollowUpsItsFileGets)
{
    // The setting and both installations come before either document is loaded, because the file
    // and the logger must go through the same chains.
    SetConfigConfirmOptions(0);
    InstallCalibrationModel();
    InstallConverterChains();
    const Bytes old = Version12ImageWithAnExpanderInput();
    // The input's channel, in the process-wide list both documents start from.
    CHANNEL_LIST_ENTRY oil;
    oil.Id = 505;
    oil.DataType = 16;
    std::strcpy(oil.Name, "Oil");
    ::GetChannelListFiler()->GetChannelList()->AddChannel(oil);

    const std::string file = QDir(Personal.path()).filePath("car.K12").toStdString();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Load opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(old.data()),
                                                static_cast<std::streamsize>(old.size()));
    // Neither way asks anything: every pin imports.
    kvrtest::ScriptedPrompts prompts;
    KvrDocument opened;
    ASSERT_TRUE(opened.GetFiler()->Load(file));
    ExpectTheExpanderInput(opened);

    ConnectedLogger connected;
    StoreSwapped(connected.logger, 0, old);
    KvrDocument document;
    CxQVDeviceConfigSendRecv reader(&document);
    EXPECT_EQ(reader.GetConfiguration(nullptr, nullptr), kConfigFromDevice | kConfigUpgraded);
    ExpectTheExpanderInput(document);
    // The same image but its CRC, which only the reader stamps anew.
    EXPECT_TRUE(std::equal(document.GetImage() + 4, document.GetImage() + kImageSize, opened.GetImage() + 4));
    EXPECT_EQ(document.GetImageCrc(), document.ComputeImageCrc());
    // Removes the chains installed above, so a test that expects no factory still finds none if it
    // runs later.
    SetCfgConvertVectFactory(nullptr);
}

TEST_F(ReaderTest, WithoutConversionAnOlderImageIsRefused)
{
    simlogger::SimLogger logger;
    // Only the version word is stored. The refusal rests on those 2 bytes, so the rest of the old
    // image is not needed.
    Bytes word(2);
    WriteImageInt16(word.data(), 0, 160);
    StoreSwapped(logger, ci::kVersionOffset, word);
    CDashComms comms(PipeTransport(logger), 0, nullptr, {});
    KvrDocument document;
    CxQVDeviceConfigSendRecv reader(&document);
    // Caught by hand and not with EXPECT_THROW, because the message has to be checked as well as
    // the throw.
    try {
        reader.ReadConfiguration(comms, nullptr, false, true, nullptr);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Unable to convert configuration.");
    }
}
