#include "channels/dictionary/filer_messages.h"
#include "config/document/device_config_t.h"
#include "config/file/device_block_bodies.h"
#include "device/device_pin.h"
#include "device/kvr/dev_wft.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/singleton.h"
#include "foundation/file_exceptions.h"
#include "foundation/pointer_record.h"
#include "foundation/serialization_exception.h"
#include "foundation/stream_io.h"
#include "tests/device/kvr_device_test_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace kvrdevtest;

namespace {

using Document = CDeviceConfigT<Dev_WFT>;

std::string Counted(const std::string& text)
{
    std::ostringstream out(std::ios::binary);
    WriteStreamString(out, text);
    return out.str();
}

class DeviceTreeBodyTest : public ::testing::Test {
protected:
    // The document's filer sits on the process-wide channel dictionary, which
    // would ask the user for a master file.
    void SetUp() override
    {
        SetFilerQuietMode([] { return true; }, [](const QString&) {});
    }

    // The document's KVR main unit with a display and an expander below it;
    // one expander input has a channel and a calibration, and the display's
    // name holds a NUL byte.
    void FillTree(Document& document)
    {
        CQuarnDevicesFactory<Dev_WFT>& factory = *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
        IQuarnDevice* root = document.GetRootDevice();
        root->SetName("Car 7");
        root->SetSerialNumber(512);
        ISlaveDevicesMgr& slaves = *InterfaceOf<ISlaveDevicesMgr>(root);
        slaves.SetBusBaseId(1, 0x640);

        IQuarnDevice* display = factory.CreateSlaveDevice(3, root);
        display->SetName(std::string("Da\0sh", 5));
        display->SetCanBus(1);
        slaves.AddSlave(display);

        IQuarnDevice* expander = factory.CreateSlaveDevice(4, root);
        expander->SetName("Rear");
        expander->SetBaseAddress(244);
        slaves.AddSlave(expander);
        IInputPin* input = InputPinsOf(*expander).at(3);
        input->SetChannelId(321);
        auto* calibration = new CRecordingCalibration();
        calibration->Stored = 99;
        input->SetCalibration(calibration);
    }

    CKvrDeviceEnvironment m_environment;
};

TEST_F(DeviceTreeBodyTest, TreeWrittenAndReadIntoAnotherDocumentIsEqual)
{
    Document saved;
    FillTree(saved);
    const std::string body = WriteDeviceTreeBody(saved.GetRootDevice());
    // The body opens with the root's id, then the root's own record.
    const std::string rootId = Counted(saved.GetRootDevice()->GetId());
    ASSERT_EQ(body.compare(0, 2 * rootId.size(), rootId + rootId), 0);

    Document opened;
    IQuarnDevice* ownRoot = opened.GetRootDevice();
    ASSERT_FALSE(ownRoot->IsEqual(saved.GetRootDevice()));
    ReadDeviceTreeBody(body, opened);

    // The document keeps its own root object, now holding the saved tree.
    EXPECT_EQ(opened.GetRootDevice(), ownRoot);
    EXPECT_TRUE(ownRoot->IsEqual(saved.GetRootDevice()));
    EXPECT_EQ(ownRoot->GetConfig(), &opened);
    const std::vector<IQuarnDevice*>& slaves = InterfaceOf<ISlaveDevicesMgr>(ownRoot)->GetSlaves();
    ASSERT_EQ(slaves.size(), 2u);
    EXPECT_EQ(slaves[0]->GetName(), std::string("Da\0sh", 5));
    EXPECT_EQ(slaves[1]->GetName(), "Rear");
    // The pins' records of their device read back as that one device.
    for (IInputPin* input : InputPinsOf(*slaves[1]))
        EXPECT_EQ(input->GetDevice(), slaves[1]);

    // A second save and open of the assigned tree gives the same tree again.
    Document reopened;
    ReadDeviceTreeBody(WriteDeviceTreeBody(ownRoot), reopened);
    EXPECT_TRUE(reopened.GetRootDevice()->IsEqual(saved.GetRootDevice()));
}

TEST_F(DeviceTreeBodyTest, NullRootIsTheNullRecordAndChangesNothing)
{
    const std::string body = WriteDeviceTreeBody(nullptr);
    EXPECT_EQ(body, Counted(kNullPointerId) + Counted(kNullPointerId));
    EXPECT_EQ(body.substr(0, 12), std::string("\x08\0\0\0NULL_PTR", 12));

    Document document;
    FillTree(document);
    Document before;
    before.AssignRootDevice(document.GetRootDevice());
    ReadDeviceTreeBody(body, document);
    EXPECT_TRUE(document.GetRootDevice()->IsEqual(before.GetRootDevice()));
}

// A body that fails to load leaves the document's tree as it was, whatever
// the place it fails at.
TEST_F(DeviceTreeBodyTest, CutOrDamagedBodiesAreRefusedAndChangeNothing)
{
    Document saved;
    FillTree(saved);
    const std::string body = WriteDeviceTreeBody(saved.GetRootDevice());

    Document document;
    document.GetRootDevice()->SetName("Untouched");
    Document before;
    before.AssignRootDevice(document.GetRootDevice());

    std::vector<std::string> broken;
    for (std::size_t cut = 0; cut < body.size(); cut += 1 + cut / 64)
        broken.push_back(body.substr(0, cut));
    // A root id count far beyond the body, and a class nobody knows.
    std::string hugeCount = body;
    hugeCount.replace(0, 4, std::string("\xff\xff\xff\x7f", 4));
    broken.push_back(hugeCount);
    std::string unknownClass = body;
    const std::string className = Counted(saved.GetRootDevice()->GetClassName());
    const std::size_t at = unknownClass.find(className);
    ASSERT_NE(at, std::string::npos);
    unknownClass.replace(at + 4, 1, "#");
    broken.push_back(unknownClass);

    for (const std::string& bytes : broken) {
        SCOPED_TRACE(bytes.size());
        try {
            ReadDeviceTreeBody(bytes, document);
            ADD_FAILURE() << "read";
        } catch (const EFileFormat&) {
        } catch (const qrn::CSerializationException&) {
        }
        ASSERT_TRUE(document.GetRootDevice()->IsEqual(before.GetRootDevice()));
    }
}

} // namespace
