/*
 * Checks how filers for communications setup files are supplied to device documents, and how setup
 * files are converted to the current version. The typed test takes a filer from a document's
 * configuration helper, which throws until a maker is installed. The conversion tests write files
 * into a temporary folder, convert them by path and compare the resulting bytes, using filers
 * without a configuration to build the input and read the output. The maker and the channel list
 * of the conversion steps are program-wide settings, so the tests set them first and put them back
 * or clear them afterwards.
 */
#include "commssetup/comms_setup_services.h"

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/filer_messages.h"
#include "commssetup/device_comms_filer.h"
#include "config/document/comms_filer_factory.h"
#include "config/document/device_config_helper_t.h"
#include "config/document/device_config_t.h"
#include "conversion/rqv_steps.h"
#include "device/dash_logger_traits.h"
#include "foundation/file_chunk.h"
#include "foundation/file_exceptions.h"
#include "foundation/missing_wiring.h"
#include "platform/exception.h"

#include <QFile>
#include <QTemporaryDir>
#include "tests/support/fifo_guard.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

template <class Dev>
class CommsFilerOfEveryKind : public ::testing::Test {
protected:
    void SetUp() override { SetFilerQuietMode([] { return true; }, [](const QString&) {}); }
};

using Kinds = ::testing::Types<Dev_WFT, Dev_RQV3, Dev_NQV3, Dev_HQV3>;
TYPED_TEST_SUITE(CommsFilerOfEveryKind, Kinds);

// A file that cannot be opened gives an empty string, the same as an empty file, so callers
// compare the result with a known size or content.
std::string Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The ASSERT leaves this helper alone, not the calling test. The QFile closes as it goes out of
// scope, so the bytes are written out before a conversion opens the path.
void WriteBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Records the configuration conversions handed on to it.
class CConfigurationConversions : public IFileConversions {
public:
    bool ConvertConfiguration(const std::string& source, const std::string&) override
    {
        Calls += "configuration " + source;
        return true;
    }
    bool ConvertCommsSetup(const std::string&, const std::string&) override
    {
        Calls += "comms";
        return true;
    }
    // Appended to by each call, so a repeated or misdirected call changes the text the test
    // compares.
    std::string Calls;
};

// Older records pass conversion steps that look channels up.
class CommsSetupConversion : public ::testing::Test {
protected:
    void SetUp() override { SetRqvStepChannelList(&m_dictionary); }
    // Runs before the members are destroyed, so the conversion steps are not left with a pointer
    // to a dead dictionary.
    void TearDown() override { SetRqvStepChannelList(nullptr); }

    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    std::string File(const char* name) const { return Path(name).toStdString(); }

private:
    ChannelList m_dictionary;
    QTemporaryDir m_dir;
};

} // namespace

TYPED_TEST(CommsFilerOfEveryKind, HelperMakesAFilerForItsDocument)
{
    CDeviceConfigT<TypeParam> document;
    CDeviceConfigHelper* helper = document.GetHelper();
    ASSERT_NE(helper, nullptr);

    // An empty maker goes in and the former one is kept, so the missing wiring can be provoked
    // here and undone on the last line of the test.
    CommsFilerMaker before = SetCommsFilerMaker({});
    CDeviceCommsFiler* filer = nullptr;
    try {
        helper->CreateCommsFiler(filer);
        ADD_FAILURE() << "a filer without a maker";
    } catch (const EMissingWiring& e) {
        EXPECT_NE(std::string(e.what()).find("SetCommsFilerMaker"), std::string::npos) << e.what();
    }

    InstallCommsSetupServices();
    ASSERT_TRUE(helper->CreateCommsFiler(filer));
    // The helper hands out a raw pointer, and the test takes over deleting it.
    std::unique_ptr<CDeviceCommsFiler> owned(filer);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->GetConfig(), &document);
    // It writes and reads like any other.
    std::ostringstream out;
    CAN_COMMS_SETUP setup;
    setup.SetDeviceType(3);
    owned->WriteCanFile(setup, out);
    // 256 bytes of description chunk, a 16-byte record header and 8044 bytes of record make 8316.
    EXPECT_EQ(out.str().size(), 8316u);
    SetCommsFilerMaker(std::move(before));
}

TEST_F(CommsSetupConversion, OlderFilesAreWrittenAsTheCurrentVersion)
{
    // A serial file of record version 8, its record 8046 bytes.
    std::string old;
    {
        std::ostringstream head;
        CDeviceCommsFiler(nullptr).WriteRs232File(RS232_COMMS_SETUP(), head);
        std::ostringstream record;
        std::string body(8046, '\0');
        body[0] = 4;
        // In version 8 the name starts at 7902; byte 0, set above, is the device type. Both are
        // read back after the conversion.
        body.replace(7902, 3, "Old");
        WriteChunk(body.data(), 8046, 8, "RS232I_", record);
        // The first 256 bytes, the description chunk, come from the filer itself; its version 9
        // record chunk is cut off and the version 8 one put in its place.
        old = head.str().substr(0, 256) + record.str();
    }
    WriteBytes(Path("old.CR3"), old);
    InstallCommsSetupServices();
    ASSERT_TRUE(GetFileConversions().ConvertCommsSetup(File("old.CR3"), File(".new~1234.CR7")));
    const std::string converted = Bytes(Path(".new~1234.CR7"));
    // 256 + 16 + 8052: the record grew from 8046 bytes to the current 8052.
    ASSERT_EQ(converted.size(), 8324u);
    // Of the current version, with the old record's fields.
    EXPECT_EQ(converted.substr(256, 12), std::string("RS232I_\0\x09\0\0\0", 12));
    RS232_COMMS_SETUP record;
    std::istringstream in(converted);
    CDeviceCommsFiler(nullptr).ReadRs232File(record, in);
    EXPECT_EQ(record.GetDeviceType(), 4);
    EXPECT_EQ(record.GetName(), "Old");

    // A CAN file of the current version is copied as it is.
    CAN_COMMS_SETUP can;
    can.SetDeviceType(7);
    can.SetName("CAN");
    std::ostringstream canFile;
    CDeviceCommsFiler(nullptr).WriteCanFile(can, canFile);
    WriteBytes(Path("can.CC7"), canFile.str());
    ASSERT_TRUE(ConvertCommsSetupFile(File("can.CC7"), File("copy.CC7")));
    EXPECT_TRUE(Bytes(Path("copy.CC7")) == canFile.str());
    // Every byte of its description block too, though the reader reads
    // none of them but the chunk count.
    std::string marked = canFile.str();
    // Offsets 46 and 216 lie inside the 256-byte description chunk, after the zero that ends its
    // text at 41 and clear of the chunk count at 80, so the file still reads as valid.
    marked[46] = 1;
    marked[16 + 200] = 'x';
    WriteBytes(Path("marked.CC7"), marked);
    ASSERT_TRUE(ConvertCommsSetupFile(File("marked.CC7"), File("copy2.CC7")));
    EXPECT_TRUE(Bytes(Path("copy2.CC7")) == marked);
}

// A current file read and written back, by the same filer or another,
// keeps every byte of its description block; another record gets the
// writer's own block.
TEST_F(CommsSetupConversion, AFileReadAndWrittenBackKeepsItsDescriptionBlock)
{
    CAN_COMMS_SETUP can;
    can.SetDeviceType(9);
    can.SetName("Kept");
    std::ostringstream written;
    CDeviceCommsFiler(nullptr).WriteCanFile(can, written);
    std::string marked = written.str();
    marked[46] = 1;
    marked[16 + 200] = 'x';
    for (const bool sameFiler : {true, false}) {
        SCOPED_TRACE(sameFiler);
        CDeviceCommsFiler reader(nullptr);
        CAN_COMMS_SETUP read;
        std::istringstream in(marked);
        reader.ReadCanFile(read, in);
        std::ostringstream back;
        // This filer has read nothing, so a marked block in its output must have come along with
        // the record.
        CDeviceCommsFiler other(nullptr);
        (sameFiler ? reader : other).WriteCanFile(read, back);
        EXPECT_TRUE(back.str() == marked) << "the description block changed";
        read.SetName("Changed");
        std::ostringstream changed;
        // The name differs now, so even the filer that read the marked file writes the standard
        // block.
        reader.WriteCanFile(read, changed);
        EXPECT_EQ(changed.str().substr(0, 256), written.str().substr(0, 256));
    }
}

TEST_F(CommsSetupConversion, WhatIsNotAFileOfTheKindIsRefused)
{
    std::ostringstream canFile;
    CDeviceCommsFiler(nullptr).WriteCanFile(CAN_COMMS_SETUP(), canFile);
    WriteBytes(Path("can.CC7"), canFile.str());
    // The destination's extension says which kind is read.
    EXPECT_THROW(ConvertCommsSetupFile(File("can.CC7"), File("out.CR7")), EFileFormat);
    EXPECT_FALSE(QFile::exists(Path("out.CR7")));
    // An extension of neither kind gives false, while a source that does not suit the kind throws.
    EXPECT_FALSE(ConvertCommsSetupFile(File("can.CC7"), File("out.txt")));
    EXPECT_THROW(ConvertCommsSetupFile(File("missing.CC7"), File("out.CC7")), EFileNotFound);
    // 4000 bytes keep both headers, which end at 272, and cut the file inside the record body.
    WriteBytes(Path("short.CC7"), canFile.str().substr(0, 4000));
    EXPECT_THROW(ConvertCommsSetupFile(File("short.CC7"), File("out.CC7")), EFileFormat);
    EXPECT_FALSE(QFile::exists(Path("out.CC7")));

    // A pipe of the name is refused at once, never waited on.
    kvrtest::FifoGuard pipe(QStringLiteral("pipe.CC3"));
    ASSERT_TRUE(pipe.Made());
    EXPECT_THROW(ConvertCommsSetupFile(pipe.Path(), File("out.CC7")), EFileCantRead);
    EXPECT_FALSE(pipe.Blocked());
    EXPECT_FALSE(QFile::exists(Path("out.CC7")));
}

TEST(CommsSetupFileConversions, ConfigurationsGoToTheConversionsBefore)
{
    CConfigurationConversions configurations;
    CCommsSetupFileConversions conversions(configurations);
    EXPECT_TRUE(conversions.ConvertConfiguration("car.K16", "car.K56"));
    // The log holds one entry, so the call was passed on once and as a configuration, not as a
    // comms setup.
    EXPECT_EQ(configurations.Calls, "configuration car.K16");
}
