#include "tests/foundation/archive_test_model.h"

#include "foundation/file_exceptions.h"
#include "foundation/object_archive.h"
#include "foundation/pointer_record.h"
#include "foundation/serialization_exception.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace archivetest;

namespace {

const std::string kNullRecord("\x08\x00\x00\x00NULL_PTR", 12);

class ObjectArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WarmUpFactories();
        PersistentRegistry().Clear();
        m_liveAtStart = g_liveObjects;
    }
    void TearDown() override
    {
        PersistentRegistry().Clear();
        EXPECT_EQ(g_liveObjects, m_liveAtStart) << "objects leaked or destroyed twice";
    }

    // Saves through a fresh archive over `out`, as one save: the registry
    // holds only what this save writes.
    template <class T>
    static void SaveOne(std::ostringstream& out, T* object)
    {
        PersistentRegistry().Clear();
        qrn::CArchiveImpl<std::string> archive(&out, nullptr);
        SavePointer<T>(&archive, object);
    }

    template <class T>
    static T* LoadOne(const std::string& bytes, std::istringstream** streamOut = nullptr)
    {
        static std::istringstream in;
        in = std::istringstream(bytes, std::ios::in | std::ios::binary);
        if (streamOut)
            *streamOut = &in;
        qrn::CArchiveImpl<std::string> archive(nullptr, &in);
        return LoadPointer<T>(&archive);
    }

    static std::string LoadFailure(const std::string& bytes)
    {
        std::istringstream in(bytes, std::ios::in | std::ios::binary);
        qrn::CArchiveImpl<std::string> archive(nullptr, &in);
        try {
            DevicePtr device(LoadPointer<ITestDevice>(&archive));
        } catch (const qrn::CSerializationException& e) {
            return e.Message();
        }
        return "no failure";
    }

    int m_liveAtStart = 0;
};

TEST_F(ObjectArchiveTest, NullPointerIsTwelveBytesAndReadsBackAlone)
{
    std::ostringstream out;
    SaveOne<ITestDevice>(out, nullptr);
    EXPECT_EQ(out.str(), kNullRecord);

    std::istringstream* in = nullptr;
    EXPECT_EQ(LoadOne<ITestDevice>(kNullRecord + "rest", &in), nullptr);
    EXPECT_EQ(in->tellg(), 12);
}

TEST_F(ObjectArchiveTest, SecondRecordOfAnObjectHasNoBody)
{
    CTestLeafDevice device("dev");
    device.Name = "pod";
    device.Serial = 0x1234;
    PersistentRegistry().Clear();
    std::ostringstream out;
    qrn::CArchiveImpl<std::string> archive(&out, nullptr);
    SavePointer<ITestDevice>(&archive, &device);
    SavePointer<ITestDevice>(&archive, &device);

    const std::string head = CArchiveBytes().Head("dev", kLeafDeviceClass, 2).Bytes();
    const std::string body = CArchiveBytes().Null().DeviceFields("pod", 0x1234).Int(0).Bytes();
    EXPECT_EQ(out.str(), head + body + head);

    // A separate save writes the body again.
    std::ostringstream again;
    SaveOne<ITestDevice>(again, &device);
    EXPECT_EQ(again.str(), head + body);
}

TEST_F(ObjectArchiveTest, ListOfPointersIsEachRecordInTurn)
{
    CTestLeafDevice first("one");
    first.Name = "front";
    CTestLeafDevice second("two");
    second.Serial = 9;
    const std::string firstHead = CArchiveBytes().Head("one", kLeafDeviceClass, 2).Bytes();
    const std::string firstBody = CArchiveBytes().Null().DeviceFields("front", 0).Int(0).Bytes();
    const std::string secondRecord =
        CArchiveBytes().Head("two", kLeafDeviceClass, 2).Null().DeviceFields("", 9).Int(0).Bytes();

    struct Case {
        std::vector<ITestDevice*> List;
        std::string Expected;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{nullptr}, kNullRecord},
        {{&first, nullptr, &second, &first}, firstHead + firstBody + kNullRecord + secondRecord + firstHead},
        {{&second, &second, nullptr},
         secondRecord + CArchiveBytes().Head("two", kLeafDeviceClass, 2).Bytes() + kNullRecord},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        PersistentRegistry().Clear();
        std::ostringstream out;
        qrn::CArchiveImpl<std::string> archive(&out, nullptr);
        SavePointers<ITestDevice>(&archive, cases[i].List);
        EXPECT_EQ(out.str(), cases[i].Expected) << "case " << i;
    }
}

TEST_F(ObjectArchiveTest, PointerBackToTheObjectBeingSavedGivesBodylessRecord)
{
    CTestLeafDevice device("dev");
    AddInputPin(device, "pin", "cal", 4, 77);
    std::ostringstream out;
    SaveOne<ITestPin>(out, device.Pins[0].get());

    const std::string expected =
        CArchiveBytes()
            .Head("pin", "CTestInputPin", 1)
            .Head("dev", kLeafDeviceClass, 2) // the pin's device, first met here: with body
            .Null().DeviceFields("", 0).Int(1)
            .Head("pin", "CTestInputPin", 1) // the device's pin list: the pin, no body
            .Int(4)
            .Head("cal", "CSpeedImplCalibration<CTestWheelCalibration>", 3)
            .Head("pin", "CTestInputPin", 1) // the calibration's pin, no body
            .Int(77)
            .Bytes();
    EXPECT_EQ(out.str(), expected);
}

TEST_F(ObjectArchiveTest, BackPointerLoadsAsTheVerySameObject)
{
    const std::string bytes = CArchiveBytes()
                                  .Head("pin", "CTestInputPin", 1)
                                  .Null()
                                  .Int(9)
                                  .Head("cal", "CSpeedImplCalibration<CTestWheelCalibration>", 3)
                                  .Head("pin", "CTestInputPin", 1)
                                  .Int(5)
                                  .Bytes();
    PinPtr pin(LoadOne<ITestPin>(bytes));
    auto* input = dynamic_cast<CTestInputPin*>(pin.get());
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->GetId(), "pin");
    EXPECT_EQ(input->Index, 9);
    ASSERT_NE(input->Calibration, nullptr);
    EXPECT_EQ(input->Calibration->GetId(), "cal");
    EXPECT_EQ(input->Calibration->Gain, 5);
    EXPECT_EQ(input->Calibration->Pin, input);
}

TEST_F(ObjectArchiveTest, RepeatedIdGivesObjectLoadedFirstAndIgnoresItsHead)
{
    const std::string first = CArchiveBytes()
                                  .Head("out", "CTestOutputPin", 1)
                                  .Null()
                                  .Int(3)
                                  .Bytes();
    // The repeat names another class and version; neither is used.
    const std::string repeat = CArchiveBytes().Head("out", "CTestInputPin", 99).Bytes();
    std::istringstream in(first + repeat + "tail", std::ios::in | std::ios::binary);
    qrn::CArchiveImpl<std::string> archive(nullptr, &in);

    PinPtr loaded(LoadPointer<ITestPin>(&archive));
    ITestPin* again = LoadPointer<ITestPin>(&archive);
    EXPECT_EQ(again, loaded.get());
    EXPECT_NE(dynamic_cast<CTestOutputPin*>(again), nullptr);
    EXPECT_EQ(static_cast<std::size_t>(in.tellg()), first.size() + repeat.size());
}

TEST_F(ObjectArchiveTest, IdRegisteredForAnotherKindLoadsAsNewObject)
{
    CTestCalibration calibration("x");
    const std::string bytes = CArchiveBytes().Head("x", "CTestOutputPin", 1).Null().Int(6).Bytes();
    std::istringstream* in = nullptr;
    PinPtr pin(LoadOne<ITestPin>(bytes, &in));
    ASSERT_NE(pin, nullptr);
    EXPECT_NE(static_cast<void*>(pin.get()), static_cast<void*>(&calibration));
    EXPECT_EQ(pin->GetId(), "x");
    EXPECT_EQ(pin->Index, 6);
    EXPECT_EQ(static_cast<std::size_t>(in->tellg()), bytes.size());
    // The registry still finds the calibration first under that id.
    EXPECT_EQ(PersistentRegistry().Find("x"), &calibration);
}

TEST_F(ObjectArchiveTest, ArchiveWithoutStreamsReadsAndWritesNothing)
{
    qrn::CArchiveImpl<std::string> none(nullptr, nullptr);
    EXPECT_EQ(LoadPointer<ITestDevice>(&none), nullptr);

    CTestLeafDevice device;
    const int versionCalls = g_versionCalls;
    SavePointer<ITestDevice>(&none, &device);
    EXPECT_EQ(g_versionCalls, versionCalls + 1);
    EXPECT_EQ(PersistentRegistry().Find(device.GetId()), &device); // by construction only
    EXPECT_EQ(PersistentRegistry().Count(), 1u);
}

TEST_F(ObjectArchiveTest, StreamOperatorsUseTheCurrentArchive)
{
    CTestLeafDevice device("dev");
    PersistentRegistry().Clear();
    std::ostringstream out;
    std::ostringstream ignored;
    qrn::CArchiveImpl<std::string> archive(&out, nullptr);
    CurrentArchive = &archive;
    ignored << static_cast<ITestDevice*>(&device) << static_cast<ITestDevice*>(&device);
    EXPECT_TRUE(ignored.str().empty());

    PersistentRegistry().Clear();
    std::istringstream in(out.str(), std::ios::in | std::ios::binary);
    qrn::CArchiveImpl<std::string> reader(nullptr, &in);
    CurrentArchive = &reader;
    std::istringstream unused;
    ITestDevice* first = nullptr;
    ITestDevice* second = nullptr;
    unused >> first >> second;
    DevicePtr owner(first);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, &device);
    EXPECT_EQ(first->GetId(), "dev");
    EXPECT_EQ(second, first);
}

TEST_F(ObjectArchiveTest, FailedLoadLeavesOperatorTargetNull)
{
    const std::string bytes = CArchiveBytes().Head("d", "CNoSuchDevice", 2).Bytes();
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    qrn::CArchiveImpl<std::string> archive(nullptr, &in);
    CurrentArchive = &archive;
    CTestLeafDevice existing;
    ITestDevice* target = &existing;
    EXPECT_THROW(in >> target, qrn::CSerializationException);
    EXPECT_EQ(target, nullptr);
}

TEST_F(ObjectArchiveTest, FailureDeepInTreeIsReportedWithOutermostId)
{
    // root -> slave -> pin whose calibration has an unknown class.
    const std::string bytes =
        CArchiveBytes()
            .Head("root", kBusDeviceClass, 2).Null().DeviceFields("r", 1).Int(0)
            .Int(1)
            .Head("slave", kLeafDeviceClass, 2).Head("root", kBusDeviceClass, 2).DeviceFields("s", 2)
            .Int(1)
            .Head("pin", "CTestInputPin", 1).Head("slave", kLeafDeviceClass, 2).Int(0)
            .Head("cal", "CNoSuchCalibration", 3).Int(0)
            .Bytes();
    const int destroyCalls = g_destroyCalls;
    EXPECT_EQ(LoadFailure(bytes), "Couldn't Load object root");
    EXPECT_EQ(g_destroyCalls, destroyCalls + 3); // pin, slave and root, each once
}

// Hostile streams: each must fail with the archive's exceptions, destroy what
// it created and leave no live object behind (the fixture counts them).
struct HostileCase {
    const char* what;
    std::string bytes;
    bool fileFormat; // EFileFormat rather than CSerializationException
};

std::vector<HostileCase> HostileCases()
{
    const auto root = [] { return CArchiveBytes().Head("root", kBusDeviceClass, 2).Null().DeviceFields("r", 1); };
    std::vector<HostileCase> cases;
    cases.push_back({"device in its own slave list",
                     root().Int(0).Int(1).Head("root", kBusDeviceClass, 2).Bytes(), false});
    cases.push_back({"pin owned by two devices",
                     root()
                         .Int(1).Head("p", "CTestOutputPin", 1).Head("root", kBusDeviceClass, 2).Int(0)
                         .Int(1).Head("s", kLeafDeviceClass, 2).Head("root", kBusDeviceClass, 2)
                         .DeviceFields("s", 2).Int(1).Head("p", "CTestOutputPin", 1)
                         .Bytes(),
                     false});
    cases.push_back({"back pointer bringing a new object",
                     CArchiveBytes().Head("p", "CTestOutputPin", 1)
                         .Head("d", kLeafDeviceClass, 2).Null().DeviceFields("", 0).Int(0)
                         .Int(0).Bytes(),
                     false});
    cases.push_back({"unknown class name", CArchiveBytes().Head("d", "CWhatever", 2).Null().Bytes(), false});
    cases.push_back({"class of another family", CArchiveBytes().Head("d", "CTestInputPin", 1).Null().Bytes(), false});
    cases.push_back({"body cut short",
                     root().Int(1).Head("p", "CTestOutputPin", 1).Head("root", kBusDeviceClass, 2).Bytes(),
                     true});
    cases.push_back({"head cut short", CArchiveBytes().Str("root").Str(kBusDeviceClass).Bytes().substr(0, 20), true});
    cases.push_back({"pin count beyond the data", root().Int(1000000).Null().Null().Bytes(), true});
    cases.push_back({"negative slave count", root().Int(0).Int(-1).Bytes(), true});
    cases.push_back({"string count over the limit", root().Int(0).Int(1).Int(10241).Bytes(), true});
    return cases;
}

TEST_F(ObjectArchiveTest, HostileStreamsFailCleanly)
{
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.what);
        const int live = g_liveObjects;
        std::istringstream in(c.bytes, std::ios::in | std::ios::binary);
        qrn::CArchiveImpl<std::string> archive(nullptr, &in);
        if (c.fileFormat) {
            EXPECT_THROW(DevicePtr(LoadPointer<ITestDevice>(&archive)), EFileFormat);
        } else {
            try {
                DevicePtr device(LoadPointer<ITestDevice>(&archive));
                ADD_FAILURE() << "loaded";
            } catch (const qrn::CSerializationException& e) {
                EXPECT_EQ(e.Message().rfind("Couldn't Load object ", 0), 0u) << e.Message();
            }
        }
        EXPECT_EQ(g_liveObjects, live);
        PersistentRegistry().Clear();
    }
}

TEST_F(ObjectArchiveTest, FactoryObjectOfAnotherInterfaceIsDestroyed)
{
    // The pins factory knows the class, but an output pin is no input pin.
    const std::string bytes = CArchiveBytes().Head("p", "CTestOutputPin", 1).Null().Int(0).Bytes();
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    qrn::CArchiveImpl<std::string> archive(nullptr, &in);
    const int destroyCalls = g_destroyCalls;
    try {
        LoadPointer<ITestInputPin>(&archive);
        ADD_FAILURE() << "loaded";
    } catch (const qrn::CSerializationException& e) {
        EXPECT_EQ(e.Message(), "Couldn't Load object p");
    }
    EXPECT_EQ(g_destroyCalls, destroyCalls + 1);
}

TEST_F(ObjectArchiveTest, DeepNestingIsRefusedBeforeTheStackRunsOut)
{
    // Bus devices each owning the next as its only slave, far deeper than the limit.
    const int depth = 5 * kMaxRecordNesting;
    CArchiveBytes bytes;
    for (int i = 0; i < depth; ++i)
        bytes.Head("d" + std::to_string(i), kBusDeviceClass, 2).Null().DeviceFields("", 0).Int(0).Int(1);
    bytes.Null();
    EXPECT_EQ(LoadFailure(bytes.Bytes()), "Couldn't Load object d0");

    // A nesting well inside the limit loads.
    CArchiveBytes shallow;
    for (int i = 0; i < 50; ++i)
        shallow.Head("s" + std::to_string(i), kBusDeviceClass, 2).Null().DeviceFields("", 0).Int(0).Int(1);
    shallow.Null();
    std::istringstream in(shallow.Bytes(), std::ios::in | std::ios::binary);
    qrn::CArchiveImpl<std::string> archive(nullptr, &in);
    DevicePtr top(LoadPointer<ITestDevice>(&archive));
    ASSERT_NE(top, nullptr);
}

TEST_F(ObjectArchiveTest, MissingArchiveIsReported)
{
    CTestLeafDevice device;
    EXPECT_THROW(SavePointer<ITestDevice>(nullptr, &device), qrn::CSerializationException);
    EXPECT_THROW(LoadPointer<ITestDevice>(nullptr), qrn::CSerializationException);
}

TEST_F(ObjectArchiveTest, WriteFailuresPassThrough)
{
    CTestLeafDevice device;
    device.Name = std::string(10241, 'n');
    std::ostringstream out;
    EXPECT_THROW(SaveOne<ITestDevice>(out, &device), EFileWrite);
}

} // namespace
