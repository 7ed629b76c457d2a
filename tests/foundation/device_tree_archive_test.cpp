/*
 * Saves small device trees to bytes, loads them back and compares both directions with records
 * built by hand. A tree is written depth first: the root's id, then each object's head, its
 * owner's head and its own fields, with a count before each list of children. The loader builds
 * the tree in its constructor and owns it until it is destroyed. Tests share a global registry of
 * ids, the default archive pointer and counters of live and destroyed objects, so the fixture
 * clears the registry around each test and checks that the live count returns to its start.
 */
#include "tests/foundation/archive_test_model.h"

#include "foundation/device_tree_archive.h"
#include "foundation/file_exceptions.h"
#include "foundation/serialization_exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

using namespace archivetest;

namespace {

using Loader = CGexnetArchiveLoaderT<ITestDevice>;
using Saver = CGexnetArchiveSaverT<ITestDevice>;

// The file stores the class name as text, template argument included, so the spelling must match
// exactly.
const std::string kCalibrationClass = "CSpeedImplCalibration<CTestWheelCalibration>";

class DeviceTreeArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The warm-up comes before the count is taken, so whatever it creates belongs to the
        // baseline.
        WarmUpFactories();
        PersistentRegistry().Clear();
        m_liveAtStart = g_liveObjects;
    }
    void TearDown() override
    {
        PersistentRegistry().Clear();
        // A higher count means something was never freed, a lower one that something was destroyed
        // twice. Trees held by the test body are gone by now.
        EXPECT_EQ(g_liveObjects, m_liveAtStart) << "objects leaked or destroyed twice";
    }

    // root D1 (bus) with input pin P1 and its calibration C1, and slave D2
    // (leaf) with output pin P2.
    static std::unique_ptr<CTestBusDevice> SmallTree()
    {
        auto root = std::make_unique<CTestBusDevice>("D1");
        root->Name = "root";
        root->Serial = 1;
        // The last two numbers are the pin's index, 0, and the calibration's gain, 10; both return
        // in the expected bytes.
        AddInputPin(*root, "P1", "C1", 0, 10);
        auto* slave = AddSlave<CTestLeafDevice>(*root, "D2");
        slave->Name = "pod";
        slave->Serial = 2;
        AddOutputPin(*slave, "P2", 5);
        return root;
    }

    static std::string SmallTreeBytes()
    {
        // A second head directly after an object's own names its owner, as a reference without
        // fields; the root has Null there. So P1 is followed by D1, then index 0. The first count
        // is for pins and the second for slaves. The leaf D2 writes just its pin count, which is
        // why no slave count follows P2.
        return CArchiveBytes()
            .Str("D1")
            .Head("D1", kBusDeviceClass, 2).Null().DeviceFields("root", 1)
            .Int(1)
            .Head("P1", "CTestInputPin", 1).Head("D1", kBusDeviceClass, 2).Int(0)
            .Head("C1", kCalibrationClass, 3).Head("P1", "CTestInputPin", 1).Int(10)
            .Int(1)
            .Head("D2", kLeafDeviceClass, 2).Head("D1", kBusDeviceClass, 2).DeviceFields("pod", 2)
            .Int(1)
            .Head("P2", "CTestOutputPin", 1).Head("D2", kLeafDeviceClass, 2).Int(5)
            .Bytes();
    }

    // The caller keeps ownership of the tree; the saver only reads through the pointer.
    static std::string SaveTree(ITestDevice* root)
    {
        std::ostringstream out(std::ios::out | std::ios::binary);
        Saver saver(out, root);
        EXPECT_TRUE(saver.Save());
        return out.str();
    }

    // Loading happens in the loader's constructor, so building one is the whole attempt. An
    // exception of an unrelated type is not caught here and fails the calling test.
    static std::string LoadFailure(const std::string& bytes)
    {
        std::istringstream in(bytes, std::ios::in | std::ios::binary);
        try {
            Loader loader(in);
        } catch (const qrn::CSerializationException& e) {
            return e.Message();
        }
        return "no failure";
    }

    int m_liveAtStart = 0;
};

TEST_F(DeviceTreeArchiveTest, SavedTreeHasTheGoldenBytes)
{
    auto root = SmallTree();
    EXPECT_EQ(SaveTree(root.get()), SmallTreeBytes());
    EXPECT_EQ(PersistentRegistry().Count(), 0u);
}

TEST_F(DeviceTreeArchiveTest, SaveLoadSaveGivesIdenticalBytesAndTheSameTree)
{
    auto original = SmallTree();
    const std::string saved = SaveTree(original.get());
    // The ids must be free again too: a live object named D1 would make the load refuse the root.
    original.reset(); // the file must stand on its own

    std::istringstream in(saved, std::ios::in | std::ios::binary);
    const int destroyCalls = g_destroyCalls;
    {
        Loader loader(in);
        // The registry is already empty while the loader and its tree are still alive, so entries
        // last only for the load itself.
        EXPECT_EQ(PersistentRegistry().Count(), 0u);
        auto* root = dynamic_cast<CTestBusDevice*>(loader.GetRoot());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetId(), "D1");
        EXPECT_EQ(root->Name, "root");
        EXPECT_EQ(root->Parent, nullptr);
        ASSERT_EQ(root->Pins.size(), 1u);
        auto* pin = dynamic_cast<CTestInputPin*>(root->Pins[0].get());
        ASSERT_NE(pin, nullptr);
        EXPECT_EQ(pin->GetId(), "P1");
        // Owner links must point at the newly loaded objects, hence the comparison of addresses
        // and not of ids.
        EXPECT_EQ(pin->Device, root);
        ASSERT_NE(pin->Calibration, nullptr);
        EXPECT_EQ(pin->Calibration->GetId(), "C1");
        EXPECT_EQ(pin->Calibration->Gain, 10);
        EXPECT_EQ(pin->Calibration->Pin, pin);
        ASSERT_EQ(root->Slaves.size(), 1u);
        auto* slave = dynamic_cast<CTestLeafDevice*>(root->Slaves[0].get());
        ASSERT_NE(slave, nullptr);
        EXPECT_EQ(slave->GetId(), "D2");
        EXPECT_EQ(slave->Parent, root);
        ASSERT_EQ(slave->Pins.size(), 1u);
        EXPECT_EQ(slave->Pins[0]->Device, slave);
        EXPECT_EQ(slave->Pins[0]->Index, 5);

        // Saving a loaded tree neither disturbs it nor takes it from the loader, which still
        // destroys it at the end of this block.
        EXPECT_EQ(SaveTree(root), saved);
    }
    // Root, pin, calibration, slave and its pin: each through its Destroy, once.
    EXPECT_EQ(g_destroyCalls, destroyCalls + 5);
}

TEST_F(DeviceTreeArchiveTest, RootTakesTheIdOfTheFirstField)
{
    std::string bytes = SmallTreeBytes();
    const std::string recordId = CArchiveBytes().Str("D1").Bytes();
    // The id stands twice in a row at the start: once for the record, once in the root's head.
    // This overwrites the second, so D1 and ZZ disagree. Both have the same length, so nothing
    // after them moves.
    bytes.replace(recordId.size(), recordId.size(), CArchiveBytes().Str("ZZ").Bytes());
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    Loader loader(in);
    ASSERT_NE(loader.GetRoot(), nullptr);
    EXPECT_EQ(loader.GetRoot()->GetId(), "D1");
}

TEST_F(DeviceTreeArchiveTest, NullRootReadsOnlyTheRecordId)
{
    const std::string bytes = CArchiveBytes().Null().Null().Bytes();
    // The extra text shows where reading stops: the position must be right behind the two nulls.
    std::istringstream in(bytes + "more", std::ios::in | std::ios::binary);
    Loader loader(in);
    EXPECT_EQ(loader.GetRoot(), nullptr);
    EXPECT_EQ(static_cast<std::size_t>(in.tellg()), bytes.size());

    // A saver given no root writes exactly that.
    EXPECT_EQ(SaveTree(nullptr), bytes);
}

TEST_F(DeviceTreeArchiveTest, RootOfUnknownClassRaisesTypeNotFound)
{
    // The second name is the interface the loader is built for; it gives the same failure as a
    // name nobody knows.
    for (const std::string className : {"CNoSuchDevice", "ITestDevice"}) {
        SCOPED_TRACE(className);
        const std::string bytes = CArchiveBytes().Str("R").Head("R", className, 2).Null().Bytes();
        EXPECT_EQ(LoadFailure(bytes), "Type not found.");
    }
}

TEST_F(DeviceTreeArchiveTest, FailureBelowTheRootCarriesItsMessage)
{
    std::string bytes = SmallTreeBytes();
    const std::string known = CArchiveBytes().Str(kCalibrationClass).Bytes();
    // Only one letter changes case and the length stays the same, so the rest of the file still
    // parses and the class lookup alone can fail.
    bytes.replace(bytes.find(known), known.size(),
                  CArchiveBytes().Str("CSpeedImplCalibration<CTestWheelCalibratioN>").Bytes());
    const int destroyCalls = g_destroyCalls;
    // The message names P1, the object being loaded when its calibration failed, and neither C1
    // nor the root.
    EXPECT_EQ(LoadFailure(bytes), "Couldn't Load object P1");
    // The calibration was never created and the slave comes later in the bytes, so no more objects
    // exist at this point.
    EXPECT_EQ(g_destroyCalls, destroyCalls + 2); // the pin and the root
    EXPECT_EQ(PersistentRegistry().Count(), 0u);
}

TEST_F(DeviceTreeArchiveTest, TruncatedTreeRaisesFileFormatAndKeepsNothing)
{
    const std::string bytes = SmallTreeBytes();
    // The cuts fall near the start, in the middle and one byte before the end, where the final
    // number is incomplete and the tree is almost built.
    for (std::size_t cut : {std::size_t(2), std::size_t(9), bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        std::istringstream in(bytes.substr(0, cut), std::ios::in | std::ios::binary);
        // A constructor that throws gets no destructor call, so the partly built tree has to be
        // freed before the exception leaves it.
        EXPECT_THROW(Loader loader(in), EFileFormat);
        EXPECT_EQ(PersistentRegistry().Count(), 0u);
        EXPECT_EQ(g_liveObjects, m_liveAtStart);
    }
}

TEST_F(DeviceTreeArchiveTest, RootNamingALiveObjectIsRefused)
{
    CTestLeafDevice live("D1");
    EXPECT_EQ(LoadFailure(SmallTreeBytes()), "Couldn't Load object D1");
    EXPECT_EQ(live.GetId(), "D1"); // untouched, and not destroyed by the loader
}

TEST_F(DeviceTreeArchiveTest, RootOwningItselfIsRefused)
{
    // R has no pins and one slave, which is R again. Accepting it would make the object its own
    // owner.
    const std::string bytes = CArchiveBytes()
                                  .Str("R")
                                  .Head("R", kBusDeviceClass, 2).Null().DeviceFields("", 0)
                                  .Int(0).Int(1).Head("R", kBusDeviceClass, 2)
                                  .Bytes();
    EXPECT_EQ(LoadFailure(bytes), "Couldn't Load object R");
}

TEST_F(DeviceTreeArchiveTest, NoDefaultArchiveIsReported)
{
    {
        std::ostringstream out;
        CTestLeafDevice device;
        // Constructing the saver is enough to make it the default archive; Save is not called.
        Saver saver(out, &device);
        EXPECT_EQ(DefaultArchive, &saver);
    }
    // A saver or loader that is gone is no longer the default archive.
    EXPECT_EQ(DefaultArchive, nullptr);
    EXPECT_EQ(CurrentArchive, nullptr);
    CTestLeafDevice device;
    // Pass 0 saves and pass 1 loads. Both expect the same text, although it speaks of saving.
    for (int load = 0; load < 2; ++load) {
        try {
            if (load)
                LoadRootDevice<ITestDevice>("x");
            else
                SaveRootDevice<ITestDevice>(&device);
            ADD_FAILURE() << "no failure";
        } catch (const qrn::CSerializationException& e) {
            EXPECT_EQ(e.Message(), "No default archive set when saving.");
        }
    }
}

TEST_F(DeviceTreeArchiveTest, WriteFailurePassesThroughSave)
{
    auto root = SmallTree();
    // The overlong id sits on the slave, so the error strikes after the root has begun to be
    // written. It must arrive as a file error, and the registry must be emptied on this path as
    // well.
    root->Slaves[0]->SetId(std::string(10241, 'x'));
    std::ostringstream out;
    Saver saver(out, root.get());
    EXPECT_THROW(saver.Save(), EFileWrite);
    EXPECT_EQ(PersistentRegistry().Count(), 0u);
}

} // namespace
