// Configuration files and device-tree archives written now must stay byte for
// byte what they were when the golden files in golden/ were made: stored
// files depend on every byte. Opening a golden file and saving it again must
// give the golden bytes too.
//
// To make the golden files anew after a deliberate format change, run the
// test with KVR_WRITE_GOLDEN=1 and review the difference.
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/channel_list_filers.h"
#include "channels/references/image_sections.h"
#include "channels/references/image_write_handle.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer_t.h"
#include "device/device_pointer_archive.h"
#include "device/hardware_types.h"
#include "device/interface_id.h"
#include "device/kvr/dev_wft.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pins_manager.h"
#include "device/singleton.h"
#include "device/slave_devices_mgr.h"
#include "tests/config/config_test_files.h"
#include "tests/config/file/file_test_document.h"
#include "tests/device/numbered_ids.h"
#include "tests/support/golden_files.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

using configtest::CTestFolder;

namespace {

using KvrDocument = CDeviceConfigT<Dev_WFT>;

// Compares with the golden file, or writes it when asked to.
void ExpectGolden(const std::string& name, const std::string& bytes)
{
    kvrtest::ExpectGolden(QStringLiteral("tests/config/file/golden"), name, bytes);
}

using kvrtest::FirstDifference;

using devicetest::NumberTree;

void PutWord(KvrDocument& document, std::int32_t offset, std::int16_t value)
{
    document.WriteImage().SetWord(offset, value);
}

// Telemetry packet groups, Panel Studio messages and maths code that name
// channels, so the user channel block has references to keep.
void FillImage(KvrDocument& document)
{
    namespace is = image_sections;
    PutWord(document, is::kComms + 548452, 3);
    std::int32_t at = is::kComms + 548548;
    for (int group = 0; group < 3; ++group) {
        PutWord(document, at + 2, 4);
        at += 20;
        for (int c = 0; c < 4; ++c, at += 8)
            PutWord(document, at, static_cast<std::int16_t>(100 + group * 4 + c));
    }
    at = is::kPanelStudio;
    for (int entry = 0; entry < 3; ++entry) {
        PutWord(document, at, 1);
        PutWord(document, at + 8, 2);
        at += 16;
        for (int item = 0; item < 2; ++item, at += 8) {
            PutWord(document, at, item == 0 ? 3 : 5);
            PutWord(document, at + 4, static_cast<std::int16_t>(200 + entry * 2 + item));
        }
    }
    std::int32_t word = 0;
    auto code = [&](std::int16_t value) { PutWord(document, is::kAdvancedMaths + 2 * word++, value); };
    for (int expression = 0; expression < 4; ++expression) {
        code(301), code(static_cast<std::int16_t>(10 + expression)), code(0);
        code(200);
        code(302), code(static_cast<std::int16_t>(1000 + expression)), code(0);
    }
    for (std::int32_t i = 0; i < 64; ++i)
        document.WriteImage().SetByte(is::kDisplay + i, static_cast<std::uint8_t>(i * 37));
    document.UpdateImageCrc();
}

CMathExpressionExt<Dev_WFT> Expression(const std::string& text, std::int16_t channel, const DisplayUnits& units)
{
    CMathExpressionExt<Dev_WFT> expression;
    expression.SetText(text);
    expression.SetOutputChannelId(channel);
    expression.SetResultantUnits(units);
    return expression;
}

// A dictionary channel the document renames: referenced ones are kept in the
// file, the unreferenced one is dropped.
void RenameChannels(KvrDocument& document)
{
    ChannelList& master = *::GetChannelListFiler()->GetChannelList();
    for (const std::int16_t id : {100, 201, 1002, 4000}) {
        CHANNEL_LIST_ENTRY entry;
        if (!master.TryGetChannel(id, entry)) {
            entry = CHANNEL_LIST_ENTRY();
            entry.Id = id;
            std::snprintf(entry.Name, sizeof entry.Name, "Master %d", id);
            master.AddChannel(entry);
        }
        document.GetChannelList()->AddChannel(entry);
        std::memset(entry.Name, 0, sizeof entry.Name);
        std::snprintf(entry.Name, sizeof entry.Name, "Renamed %d", id);
        entry.NameOverridden = 1;
        document.GetChannelList()->SetChannel(id, entry);
    }
}

// A main unit with a display and two expanders, a filled image, zero sensors,
// maths, telemetry channels with a security record and the display mode.
void FillDocument(KvrDocument& document)
{
    CQuarnDevicesFactory<Dev_WFT>& factory = *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
    IQuarnDevice* root = document.GetRootDevice();
    root->SetName("Car 7");
    root->SetSerialNumber(512);
    ISlaveDevicesMgr& slaves = *InterfaceOf<ISlaveDevicesMgr>(root);
    slaves.SetBusBaseId(1, 0x640);
    IQuarnDevice* display = factory.CreateSlaveDevice(3, root);
    display->SetName("Dash");
    display->SetCanBus(1);
    slaves.AddSlave(display);
    for (int i = 0; i < 2; ++i) {
        IQuarnDevice* expander = factory.CreateSlaveDevice(4, root);
        expander->SetName("Expander " + std::to_string(i));
        expander->SetBaseAddress(static_cast<std::uint32_t>(244 + i));
        slaves.AddSlave(expander);
        std::vector<IInputPin*> inputs;
        InterfaceOf<IPinsManager>(expander)->GetInputPins(inputs);
        for (std::size_t p = 0; p < inputs.size(); ++p)
            inputs[p]->SetChannelId(static_cast<std::int16_t>(300 + 20 * i + static_cast<int>(p)));
    }
    NumberTree(*root);

    FillImage(document);
    RenameChannels(document);
    auto group = std::make_unique<CZeroSensorInfoGroup>("Front");
    group->GetInfos().emplace_back(12, 5u, 1.5);
    group->GetInfos().emplace_back(13, 7, -0.25);
    document.GetZeroSensors()->GetGroups().push_back(std::move(group));
    document.GetZeroSensors()->GetGroups().push_back(std::make_unique<CZeroSensorInfoGroup>("Empty"));
    MathExpressionExtList<Dev_WFT> expressions;
    expressions.push_back(Expression("'Engine Speed' / 60", 7000, DisplayUnits(2, 1, -2, -1)));
    expressions.push_back(Expression("if ('a' > 1)\n  'b'\nelse\n  'c'", 7001, DisplayUnits(22, 0, -2, 3)));
    document.SetMathExpressions(expressions);
    for (std::uint32_t i = 0; i < 6; ++i)
        document.GetTelemetry()->AddChannelInfo({i * 3, "Alias " + std::to_string(i), static_cast<std::int16_t>(i % 4)});
    // Without built keys: those are salted at random.
    document.GetTelemetry()->SetSecurityName("Team");
    DisplayModuleMode = true;
}

std::string SaveArchive(IQuarnDevice* root)
{
    std::ostringstream out(std::ios::out | std::ios::binary);
    CGexnetArchiveSaver saver(out, root);
    saver.Save();
    return out.str();
}

class GoldenFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() { filertest::QuietChannelFilers(); }
    void SetUp() override { DisplayModuleMode = false; }
    void TearDown() override { DisplayModuleMode = false; }

    // Saves the document under the title "Golden", opens the file into a
    // new document and saves that again elsewhere: both files must be the
    // golden one.
    void CheckSaveAndResave(KvrDocument& document, const std::string& golden)
    {
        CTestFolder folder;
        document.GetFiler()->Save(folder.File("Golden.K17"));
        ExpectGolden(golden, folder.Read("Golden.K17"));

        DisplayModuleMode = false;
        KvrDocument reopened;
        ASSERT_TRUE(reopened.GetFiler()->Load(folder.File("Golden.K17")));
        NumberTree(*reopened.GetRootDevice());
        // A record read from a file gets keys salted at random.
        reopened.GetTelemetry()->CopySecurityFrom(*document.GetTelemetry());
        CTestFolder other;
        reopened.GetFiler()->Save(other.File("Golden.K17"));
        EXPECT_EQ(FirstDifference(other.Read("Golden.K17"), folder.Read("Golden.K17")), "") << golden;
    }
};

TEST_F(GoldenFiles, NewDocumentSavesTheGoldenBytes)
{
    KvrDocument document;
    NumberTree(*document.GetRootDevice());
    CheckSaveAndResave(document, "new-document.K17");
}

TEST_F(GoldenFiles, FilledDocumentSavesTheGoldenBytes)
{
    KvrDocument document;
    FillDocument(document);
    CheckSaveAndResave(document, "filled-document.K17");
}

TEST_F(GoldenFiles, DeviceTreeArchiveIsTheGoldenBytes)
{
    KvrDocument document;
    FillDocument(document);
    const std::string saved = SaveArchive(document.GetRootDevice());
    ExpectGolden("device-tree.archive", saved);

    // Loaded and written again: the same records.
    std::istringstream in(saved, std::ios::in | std::ios::binary);
    CGexnetArchiveLoader loader(in);
    ASSERT_NE(loader.GetRoot(), nullptr);
    EXPECT_EQ(FirstDifference(SaveArchive(loader.GetRoot()), saved), "");
}

} // namespace
