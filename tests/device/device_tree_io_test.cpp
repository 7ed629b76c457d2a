/*
 * Runs whole device trees through the archive saver and loader and checks the bytes as well as the
 * objects. Tree builds a main unit with two slaves, SaveTree turns it into a string, and the tests
 * load that string as it is, with a class name altered or cut short. The last two tests work below
 * the saver and loader on single pointer and list records, so they manage the object registry, and
 * for lists CurrentArchive, themselves.
 */
#include "kvr_device_test_support.h"

#include "device/device_pointer_archive.h"
#include "device/kvr/kvr_devices_factory.h"
#include "foundation/file_exceptions.h"
#include "foundation/live_objects.h"
#include "foundation/serialization_exception.h"
#include "foundation/stream_io.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace kvrdevtest;

namespace {

CQuarnDevicesFactory<Dev_WFT>& KvrFactory()
{
    return *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
}

// Builds the expected bytes with the stream writer itself. The form is a four-byte length and then
// the text, so the eight letters of NULL_PTR take 12 bytes.
std::string Counted(const std::string& text)
{
    std::ostringstream out(std::ios::binary);
    WriteStreamString(out, text);
    return out.str();
}

std::string SaveTree(IQuarnDevice* root)
{
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    CGexnetArchiveSaver saver(stream, root);
    // A failed save is recorded as a test failure, and whatever was written is still returned.
    EXPECT_TRUE(saver.Save());
    return stream.str();
}

// A KVR main unit with an RQV3 display and a J444 expander below it; one of
// the expander's inputs has a channel and a calibration.
struct Tree {
    Tree() : Root(KvrFactory().CreateMainDevice(nullptr))
    {
        ISlaveDevicesMgr& slaves = *InterfaceOf<ISlaveDevicesMgr>(Root.get());
        // These ids differ from the default 0x600, so a load that fell back to defaults would be
        // noticed.
        slaves.SetBusBaseId(1, 0x640);
        slaves.SetBusBaseId(5, 0x700);
        Root->SetName("Car 7");
        Root->SetSerialNumber(512);

        Display = KvrFactory().CreateSlaveDevice(3, Root.get());
        Display->SetName("Dash");
        Display->SetSerialNumber(1234);
        Display->SetCanBus(1);
        // The display goes in before the expander; the tests rely on finding them as slaves 0 and
        // 1.
        slaves.AddSlave(Display);

        Expander = KvrFactory().CreateSlaveDevice(4, Root.get());
        Expander->SetName("Rear");
        Expander->SetBaseAddress(244);
        Expander->SetDiagnosticChannel(7676);
        slaves.AddSlave(Expander);
        // Throws if the expander has fewer than four inputs, instead of reading past the end.
        IInputPin* input = InputPinsOf(*Expander).at(3);
        input->SetChannelId(321);
        input->SetMethod(2);
        auto* calibration = new CRecordingCalibration();
        calibration->Stored = 99;
        input->SetCalibration(calibration);
        CalibrationId = calibration->GetId();
    }

    // Keeps the whole tree alive; the two pointers below are valid as long as it is.
    DevicePtr Root;
    IQuarnDevice* Display; // owned by Root
    IQuarnDevice* Expander; // owned by Root
    std::string CalibrationId;
};

TEST(DeviceTreeIo, SaveLoadSaveGivesTheSameBytes)
{
    CKvrDeviceEnvironment environment;
    Tree tree;
    const std::string first = SaveTree(tree.Root.get());

    std::stringstream in(first, std::ios::in | std::ios::binary);
    // The original tree still exists during the load, so both trees carry the same ids at once.
    CGexnetArchiveLoader loader(in);
    IQuarnDevice* root = loader.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetId(), tree.Root->GetId());
    EXPECT_TRUE(root->IsEqual(tree.Root.get()));
    EXPECT_EQ(root->GetParent(), nullptr);
    const std::vector<IQuarnDevice*>& slaves = InterfaceOf<ISlaveDevicesMgr>(root)->GetSlaves();
    ASSERT_EQ(slaves.size(), 2u);
    for (IQuarnDevice* slave : slaves)
        EXPECT_EQ(slave->GetParent(), root);
    EXPECT_EQ(slaves[0]->GetId(), tree.Display->GetId());
    EXPECT_EQ(slaves[1]->GetBaseAddress(), 244u);
    // Finding the pin by its channel shows that the channel came back, and on the right slave.
    IInputPin* input = PinsOf(*slaves[1]).GetInputPinByChannel(321);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->GetDevice(), slaves[1]);
    auto* calibration = dynamic_cast<CRecordingCalibration*>(input->GetCalibration());
    ASSERT_NE(calibration, nullptr);
    EXPECT_EQ(calibration->Stored, 99);
    EXPECT_EQ(calibration->GetId(), tree.CalibrationId);
    EXPECT_EQ(InterfaceOf<ISlaveDevicesMgr>(root)->GetBusBaseId(5), 0x700);

    // Ids are part of the bytes, so this also fails if loading gives an object a new id or changes
    // the order of a list.
    EXPECT_EQ(SaveTree(root), first);
}

TEST(DeviceTreeIo, RootParentIsTheNullRecordAndSlavesRepeatTheirParent)
{
    CKvrDeviceEnvironment environment;
    Tree tree;
    const std::string bytes = SaveTree(tree.Root.get());
    const std::string rootId = Counted(tree.Root->GetId());
    // The root's id stands twice, once by itself and once as the first field of its record. The
    // version 2 follows as four bytes, low byte first. The explicit length 4 is needed because a
    // string made from the bare literal would end at the first zero byte.
    const std::string rootRecord = rootId + rootId + Counted(tree.Root->GetClassName()) + std::string("\x02\0\0\0", 4);
    // Root id, root record, then its body opens with the null parent record.
    ASSERT_EQ(bytes.compare(0, rootRecord.size(), rootRecord), 0);
    EXPECT_EQ(bytes.substr(rootRecord.size(), 12), std::string("\x08\0\0\0NULL_PTR", 12));
    // The display's body opens with its parent's record, without a body.
    const std::string displayRecord =
        Counted(tree.Display->GetId()) + Counted(tree.Display->GetClassName()) + std::string("\x02\0\0\0", 4);
    const std::size_t display = bytes.find(displayRecord);
    ASSERT_NE(display, std::string::npos);
    // The same three fields as the root's own record, but no body follows, since the root is
    // already being written.
    const std::string parentRecord = rootId + Counted(tree.Root->GetClassName()) + std::string("\x02\0\0\0", 4);
    EXPECT_EQ(bytes.compare(display + displayRecord.size(), parentRecord.size(), parentRecord), 0);
    // Starts at 1 to step over the expected match at offset 0.
    EXPECT_EQ(bytes.find(rootRecord, 1), std::string::npos) << "the root's body was written twice";
}

// Replaces the first occurrence of a counted text by one of the same length,
// so everything around it stays in place.
std::string Renamed(std::string bytes, const std::string& from, const std::string& to)
{
    // The function returns a value, so it cannot use the ASSERT macros. Failures are recorded, and
    // if the text is not found the bytes come back unchanged.
    EXPECT_EQ(from.size(), to.size());
    const std::size_t at = bytes.find(Counted(from));
    EXPECT_NE(at, std::string::npos) << from;
    // Replaces the length together with the text: for the 21 letters of CRecordingCalibration that
    // is 25 bytes.
    if (at != std::string::npos)
        bytes.replace(at, from.size() + 4, Counted(to));
    return bytes;
}

// Loads the bytes and returns the error message, or "loaded" on success, so an unexpected success
// shows up as a plain text mismatch. Exceptions of other types pass through and fail the test.
std::string LoadFailure(const std::string& bytes)
{
    std::stringstream in(bytes, std::ios::in | std::ios::binary);
    try {
        CGexnetArchiveLoader loader(in);
        return "loaded";
    } catch (const qrn::CSerializationException& e) {
        return e.Message();
    }
}

TEST(DeviceTreeIo, UnknownClassNames)
{
    CKvrDeviceEnvironment environment;
    Tree tree;
    const std::string bytes = SaveTree(tree.Root.get());
    // Taken after the tree is built, so the tree's own calibration is part of the baseline.
    const int calibrations = CRecordingCalibration::s_live;

    const std::string root = tree.Root->GetClassName();
    std::string unknownRoot = root;
    // Both texts have six characters, as Renamed needs. If the class name did not contain the
    // first one, replace would throw out_of_range.
    unknownRoot.replace(unknownRoot.find("<6,31>"), 6, "<6,32>");
    EXPECT_EQ(LoadFailure(Renamed(bytes, root, unknownRoot)), "Type not found.");

    // A display class this factory does not hold: the failure ends as the
    // outermost record below the root that could not be loaded.
    const std::string display = tree.Display->GetClassName();
    std::string outputless = display;
    outputless.replace(outputless.find("<3,1,1>"), 7, "<3,1,0>");
    EXPECT_EQ(LoadFailure(Renamed(bytes, display, outputless)), "Couldn't Load object " + tree.Display->GetId());

    // A calibration nobody can make, three levels down.
    EXPECT_EQ(LoadFailure(Renamed(bytes, "CRecordingCalibration", "CRecordingCalibrati0n")),
              "Couldn't Load object " + tree.Expander->GetId());

    EXPECT_EQ(CRecordingCalibration::s_live, calibrations) << "a failed load left objects behind";
    // An entry left in the registry would point at an object the failed load has already
    // destroyed.
    EXPECT_EQ(PersistentRegistry().Count(), 0u);
}

TEST(DeviceTreeIo, TruncatedTreesRaiseAndLeaveNothing)
{
    CKvrDeviceEnvironment environment;
    Tree tree;
    const std::string bytes = SaveTree(tree.Root.get());
    const int calibrations = CRecordingCalibration::s_live;
    const std::size_t calibrationRecord = bytes.find(Counted("CRecordingCalibration"));
    ASSERT_NE(calibrationRecord, std::string::npos);
    // The fixed cuts cover the borders: an empty file, just before and at the end of the first
    // four-byte length, inside and around the calibration record, and the last one or two bytes
    // missing.
    std::vector<std::size_t> cuts {0, 3, 4, 20, 60, bytes.size() / 3, bytes.size() / 2, calibrationRecord,
                                   calibrationRecord + 30, bytes.size() - 40, bytes.size() - 2, bytes.size() - 1};
    // Adds cuts at 97, 1094, 2091 and so on, which samples the whole length without a load for
    // every byte.
    for (std::size_t cut = 97; cut < bytes.size(); cut += 997)
        cuts.push_back(cut);
    for (std::size_t cut : cuts) {
        std::stringstream in(bytes.substr(0, cut), std::ios::in | std::ios::binary);
        // Loading happens in the loader's constructor, so declaring it is the whole statement
        // under test.
        EXPECT_THROW(CGexnetArchiveLoader loader(in), EFileFormat) << "cut at " << cut << " of " << bytes.size();
        EXPECT_EQ(CRecordingCalibration::s_live, calibrations) << "cut at " << cut;
        EXPECT_EQ(PersistentRegistry().Count(), 0u) << "cut at " << cut;
    }
}

TEST(DeviceTreeIo, PointerReadersAndTheirEdges)
{
    CKvrDeviceEnvironment environment;
    DevicePtr display(KvrFactory().CreateSlaveDevice(3, DevicePtr(KvrFactory().CreateMainDevice(nullptr)).get()));
    // The main device used as parent is a temporary that is gone once the statement above ends, so
    // the link must be cleared before the display is saved.
    display->SetParent(nullptr);
    // Writes the display the given number of times and then a null record. The registry is emptied
    // first so that the first record includes the body, and afterwards so that reading does not
    // find the original.
    auto write = [&](int times) {
        std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
        qrn::CArchiveImpl<std::string> out(&stream, nullptr);
        PersistentRegistry().Clear();
        for (int i = 0; i < times; ++i)
            SavePointer<IQuarnDevice>(&out, display.get());
        SavePointer<IQuarnDevice>(&out, nullptr);
        PersistentRegistry().Clear();
        return stream.str();
    };
    const std::string header = Counted(display->GetId()) + Counted(display->GetClassName()) + std::string("\x02\0\0\0", 4);
    // The second record of the same device has no body.
    EXPECT_EQ(write(2).size(), write(1).size() + header.size());
    std::stringstream stream(write(2), std::ios::in | std::ios::binary);

    qrn::CArchiveImpl<std::string> in(nullptr, &stream);
    // The first read creates the device, and this pointer becomes its owner. The second read
    // returns the same object, so it is compared as a raw pointer; a second DevicePtr would
    // destroy it twice.
    DevicePtr first(ReadDevicePointer(&in));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FindLoadedDevice(&in, display->GetId()), first.get());
    // The id is known but belongs to a device, so asking for a pin gives null.
    EXPECT_EQ(FindLoadedPin(&in, display->GetId()), nullptr);
    EXPECT_EQ(ReadDevicePointer(&in), first.get());
    EXPECT_EQ(ReadDevicePointer(&in), nullptr);
    EXPECT_TRUE(first->IsEqual(display.get()));
    PersistentRegistry().Clear();

    // An archive without an input stream reads as null instead of failing.
    qrn::CArchiveImpl<std::string> noInput(nullptr, nullptr);
    EXPECT_EQ(ReadDevicePointer(&noInput), nullptr);
    EXPECT_EQ(ReadPinPointer(&noInput), nullptr);
}

TEST(DeviceTreeIo, ListRecords)
{
    CKvrDeviceEnvironment environment;
    DevicePtr main(KvrFactory().CreateMainDevice(nullptr));
    DevicePtr expander(KvrFactory().CreateSlaveDevice(5, main.get()));
    // This is a copy of the list, so cutting it to three entries leaves the expander's own pins
    // alone.
    std::vector<IDevicePin*> pins = PinsOf(*expander).GetPins();
    pins.resize(3);

    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    qrn::CArchiveImpl<std::string> archive(&stream, &stream);
    CurrentArchive = &archive;
    // As inside the expander's own body: the pins' device records name it.
    PersistentRegistry().Clear();
    PersistentRegistry().Append(expander.get());
    stream << pins;
    stream << std::vector<IQuarnDevice*> {};
    stream << std::vector<short> {0x600, -1};
    // Forgets the pins just written, so that reading creates new ones, but keeps the expander
    // known for their device records.
    PersistentRegistry().Clear();
    PersistentRegistry().Append(expander.get());

    // Starts with an entry in it to show that reading replaces the old content; the slave list
    // below does the same.
    std::vector<IDevicePin*> readPins {nullptr};
    stream >> readPins;
    ASSERT_EQ(readPins.size(), 3u);
    for (std::size_t i = 0; i < readPins.size(); ++i) {
        EXPECT_EQ(readPins[i]->GetId(), pins[i]->GetId());
        EXPECT_TRUE(readPins[i]->IsEqual(pins[i]));
    }
    std::vector<IQuarnDevice*> readSlaves {main.get()};
    stream >> readSlaves;
    EXPECT_TRUE(readSlaves.empty());
    std::vector<unsigned short> ids;
    stream >> ids;
    // The value -1 was written as a signed short, and the same 16 bits read as unsigned give
    // 0xFFFF.
    EXPECT_EQ(ids, (std::vector<unsigned short> {0x600, 0xFFFF}));
    // The pins read here were put on no device's list, so the test has to destroy them.
    for (IDevicePin* pin : readPins)
        pin->Destroy();
    PersistentRegistry().Clear();

    // A negative count reads nothing; a count the stream cannot hold raises.
    std::stringstream negative(std::string("\xFB\xFF\xFF\xFF", 4), std::ios::in | std::ios::binary);
    std::vector<unsigned short> none {1};
    negative >> none;
    EXPECT_TRUE(none.empty());
    // The count here is 65536, and the stream ends right after it, so reading the first record
    // already fails.
    std::stringstream huge(std::string("\x00\x00\x01\x00", 4), std::ios::in | std::ios::binary);
    qrn::CArchiveImpl<std::string> hugeArchive(nullptr, &huge);
    // Pointer records are read through CurrentArchive, so it has to move to the new stream. It is
    // cleared at the end because the archive is local.
    CurrentArchive = &hugeArchive;
    std::vector<IQuarnDevice*> slaves;
    EXPECT_THROW(huge >> slaves, EFileFormat);
    CurrentArchive = nullptr;
}

} // namespace
