/*
 * Writes made-up configuration files into a temporary folder and checks what importing them by
 * extension yields. There are three outcomes: false with no document for a name that selects no
 * reader, an EFileVersion exception for a version that cannot be converted, or a document holding
 * a current KVR image. The fixture first installs the calibration model and the converter chains,
 * and takes the chain factory away afterwards. The last test reaches the import through the
 * workflow's dash import, which needs an importer installed first.
 */
#include "conversion/config_import.h"

#include "calibration/calibration_model.h"
#include "channels/dictionary/filer_messages.h"
#include "conversion/converter_chains.h"
#include "device/device_config.h"
#include "foundation/crc.h"
#include "foundation/file_exceptions.h"
#include "foundation/missing_wiring.h"
#include "workflow/dash_import_services.h"
#include "tests/conversion/step_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace steptest;

namespace {

class ConfigImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetFilerQuietMode([] { return true; }, [](const QString&) {});
        InstallCalibrationModel();
        InstallConverterChains();
        // The test's own name is part of the path, so tests of this fixture do not share a folder.
        Folder = std::filesystem::temp_directory_path() /
                 ("kvr_config_import_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Folder);
    }
    void TearDown() override
    {
        SetCfgConvertVectFactory(nullptr);
        std::filesystem::remove_all(Folder);
    }

    std::string Put(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = (Folder / name).string();
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before its path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::filesystem::path Folder;
};

} // namespace

TEST_F(ConfigImportTest, NamesThatChooseNoReaderAreRefusedWithoutADocument)
{
    std::vector<std::uint8_t> kvr(811352, 0);
    // Size and version are those a converted document has in the next test, which leaves the name
    // as the thing refused.
    Put16(kvr, 4, 170);
    for (const std::string& name : {std::string("a.R5"), std::string("ab.R5"), std::string("x.K17")}) {
        std::unique_ptr<CDeviceConfig> document;
        EXPECT_FALSE(ImportConfigFileByExtension(Put(name, kvr), document)) << name;
        EXPECT_EQ(document, nullptr);
    }
    // The names alone decide: the file beside them is never read.
    for (const std::string& name : {std::string("a.R5"), std::string("ab.R5"), std::string("x.K17")}) {
        std::unique_ptr<CDeviceConfig> document;
        EXPECT_FALSE(ImportConfigFileByExtension(name, document)) << name;
        EXPECT_EQ(document, nullptr);
    }
}

TEST_F(ConfigImportTest, AnRqv2FileIsUpgradedAndBecomesAKvrImage)
{
    // A patterned header over empty sections, so the gen-2 import finds
    // nothing to report; the KVR document rewrites 2284 and 626288 on.
    const std::vector<std::uint8_t> pattern = PatternImage(2484);
    std::vector<std::uint8_t> old(238604, 0);
    std::copy(pattern.begin(), pattern.end(), old.begin());
    Put16(old, 4, 450);
    std::unique_ptr<CDeviceConfig> document;
    for (const std::string& name : {std::string("x.R45"), std::string("y.r45")}) {
        SCOPED_TRACE(name);
        // Dropped between the names, so the second import cannot pass on the first one's document.
        document.reset();
        ASSERT_TRUE(ImportConfigFileByExtension(Put(name, old), document));
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(document->GetImageSize(), 811352);
        const std::vector<std::uint8_t> image(document->GetImage(), document->GetImage() + document->GetImageSize());
        EXPECT_EQ(Get16(image, 4), 170);
        EXPECT_EQ(Get16(image, 2284), 2);
        EXPECT_TRUE(Zero(image, 626288, 544));
        // The first four bytes hold the checksum, lowest byte first, and it covers everything from
        // byte 4 on. The last byte is widened before the shift because 0x80 or more, shifted by
        // 24, does not fit a signed int.
        const std::uint32_t crc = image[0] | (image[1] << 8) | (image[2] << 16) | (std::uint32_t(image[3]) << 24);
        EXPECT_EQ(crc, CalcCrc32(image.data() + 4, 811352 - 4));
        // The header came through the chain.
        EXPECT_TRUE(Moved(image, 6, old, 6, 2284 - 6));
    }
}

TEST_F(ConfigImportTest, NqvAndHqvFilesOfReadableVersionsImportAndOthersAreRefusedByVersion)
{
    struct Case {
        std::string Name;
        std::int16_t Version;
        std::size_t Size;
    };
    // Patterned headers over empty sections; a second-generation NQV file
    // crosses into HQV3 on the way.
    for (const Case& c : {Case {"x.N13", 130, 489668}, Case {"x.U16", 160, 238604}, Case {"x.u21", 210, 465744},
                          Case {"x.U25", 250, 651696}}) {
        SCOPED_TRACE(c.Name);
        const std::vector<std::uint8_t> pattern = PatternImage(2484);
        std::vector<std::uint8_t> old(c.Size, 0);
        std::copy(pattern.begin(), pattern.end(), old.begin());
        // The stored version is ten times the number in the extension: 16 in x.U16 gives 160.
        Put16(old, 4, c.Version);
        std::unique_ptr<CDeviceConfig> document;
        ASSERT_TRUE(ImportConfigFileByExtension(Put(c.Name, old), document));
        ASSERT_NE(document, nullptr);
        const std::vector<std::uint8_t> image(document->GetImage(), document->GetImage() + document->GetImageSize());
        EXPECT_EQ(Get16(image, 4), 170);
        // Bytes 0 to 5 are left out because checksum and version are rewritten; the comparison
        // stops at 2284 because the document sets that field itself.
        EXPECT_TRUE(Moved(image, 6, old, 6, 2284 - 6));
    }
    // HQV 11 has a known size but no step from it, 12 and 14 no layout at
    // all, NQV3 12 is older than the chain: each fails as a file of an
    // incompatible version, and no document is left.
    for (const Case& c : {Case {"y.U11", 110, 230656}, Case {"y.U12", 120, 232008}, Case {"y.U14", 140, 234316},
                          Case {"y.N12", 120, 489668}}) {
        SCOPED_TRACE(c.Name);
        std::vector<std::uint8_t> old(c.Size, 0);
        Put16(old, 4, c.Version);
        const std::string path = Put(c.Name, old);
        std::unique_ptr<CDeviceConfig> document;
        // A version that cannot be converted is reported by an exception, unlike an unknown name,
        // which returns false. Returning at all is therefore a failure here.
        try {
            ImportConfigFileByExtension(path, document);
            ADD_FAILURE() << "imported";
        } catch (const EFileVersion& e) {
            EXPECT_EQ(std::string(e.what()), "File version incompatible - " + path);
        }
        EXPECT_EQ(document, nullptr);
    }
}

TEST_F(ConfigImportTest, TheWorkflowsDashImportReadsThroughTheImporterOnceInstalled)
{
    std::vector<std::uint8_t> old(238604, 0);
    Put16(old, 4, 450);
    const std::string path = Put("x.R45", old);
    std::unique_ptr<CDeviceConfig> document;
    // Before an importer is installed the call throws instead of returning false, which would look
    // like an unsuitable file.
    EXPECT_THROW(ImportDashConfigFile(path, document), EMissingWiring);
    InstallConfigImport();
    EXPECT_FALSE(ImportDashConfigFile(Put("x.K17", old), document));
    EXPECT_EQ(document, nullptr);
    EXPECT_TRUE(ImportDashConfigFile(path, document));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetImageSize(), 811352);
    // The importer is global to the program; taking it out restores the state the EMissingWiring
    // check above starts from.
    SetDashConfigImporter(nullptr);
}
