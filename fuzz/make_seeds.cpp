// Writes the seed corpus of every fuzz target with the program's own writers:
// small valid inputs and near-valid ones (cut short, one field wrong).
//   kvr_fuzz_seeds <corpus folder>
#include "calibration/cal_table_file.h"
#include "channels/dictionary/channel_list.h"
#include "config/checks/setup_template.h"
#include "config/document/device_config_t.h"
#include "config/file/config_block_io.h"
#include "config/file/device_block_bodies.h"
#include "config/file/device_config_filer_t.h"
#include "config/records/math_expression_ext.h"
#include "config/telemetry/telemetry2_t.h"
#include "config/telemetry/w5_security.h"
#include "config/telemetry/w5_layout.h"
#include "details/details_file.h"
#include "details/gps_data_types.h"
#include "device/gexnet_config_blob.h"
#include "display/panel_studio_channels.h"
#include "device/hardware_checks.h"
#include "channels/dictionary/filer_messages.h"
#include "device/hardware_types.h"
#include "device/device_pointer_archive.h"
#include "device/kvr/dev_wft.h"
#include "platform/quarn_compression.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pins_manager.h"
#include "device/slave_devices_mgr.h"
#include "fuzz/fuzz_quiet_filers.h"
#include "fuzz/kvr_device_fuzz_model.h"
#include "logging/log_image.h"
#include "logging/logging_setup_file.h"
#include "platform/locale_separators.h"
#include "platform/registry.h"
#include "service/gw/can_record.h"
#include "service/gw/gateway_frame.h"
#include "setup/enginelog/engine_log_file.h"
#include "conversion/gen2_sections.h"
#include "tests/logging/usb_drive_builder.h"
#include "setup/outputs/auxiliary_mode_factory.h"
#include "setup/outputs/auxiliary_mode_interfaces.h"
#include "setup/tables/aux_table_file.h"
#include "tests/setup/aux_table_samples.h"
#include "tests/setup/reference_lap_samples.h"
#include "telemetry/telemetry_setup_file.h"
#include "commssetup/device_comms_filer.h"
#include "telemetry/telemetry_warning_list.h"
#include "telemetry/w5_setup_file.h"
#include "channels/dictionary/channel_list_entry.h"
#include "channels/dictionary/channel_list_file.h"
#include "foundation/blob_table.h"
#include "foundation/device_tree_archive.h"
#include "foundation/file_chunk.h"
#include "foundation/object_archive.h"
#include "foundation/pointer_record.h"
#include "foundation/stream_io.h"
#include "tests/foundation/archive_test_model.h"
#include "tests/support/srecord_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#define LTM_DESC
#include <tomcrypt.h>

using namespace archivetest;

namespace {

// Set in main before the first step runs. Each reader has its own folder below it, named by the
// first argument of Seed.
std::filesystem::path g_root;

// An existing file of the same name is overwritten, so names must differ within one reader. A
// failure throws, and as main catches nothing, the run ends there.
void Seed(const std::string& reader, const std::string& name, const std::string& bytes)
{
    const std::filesystem::path folder = g_root / reader;
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::out | std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A full disk may show only when the buffer is written out, so the check comes after a flush
    // and not after write.
    if (!out.flush())
        throw std::runtime_error("cannot write " + (folder / name).string());
}

// The input with its tail cut off, and with one byte changed.
void SeedVariants(const std::string& reader, const std::string& name, const std::string& bytes, std::size_t flipAt)
{
    Seed(reader, name, bytes);
    // With no bytes the subtraction below would wrap, and with one byte the cut would leave an
    // empty file. An input of 40 bytes keeps 40 - 1 - 13 = 26.
    if (bytes.size() > 1)
        Seed(reader, name + "-cut", bytes.substr(0, bytes.size() - 1 - bytes.size() / 3));
    // A position past the end writes no flipped seed, so callers may pass an offset without
    // checking the length first.
    if (flipAt < bytes.size()) {
        std::string flipped = bytes;
        // Toggles the top bit alone: 'a' (0x61) becomes 0xE1, and a zero byte becomes 0x80. In the
        // highest byte of a signed number this changes the sign.
        flipped[flipAt] = static_cast<char>(flipped[flipAt] ^ 0x80);
        Seed(reader, name + "-flipped", flipped);
    }
}

// Binary mode keeps the bytes as written, with no translation of line ends. The seeds that hold
// binary records start from such a stream.
std::ostringstream Out()
{
    return std::ostringstream(std::ios::out | std::ios::binary);
}

// One integer in the program's own stream encoding. The hand-made seeds below use it for counts
// and lengths that the proper writers would not produce.
std::string Int32(std::int32_t value)
{
    std::ostringstream out = Out();
    WriteStreamInt(out, value);
    return out.str();
}

void StreamIo()
{
    {
        std::ostringstream out = Out();
        WriteStreamString(out, "");
        WriteStreamString(out, "abc");
        // The length 10 is given because the text holds a NUL: 3 + 1 + 6 characters. Without it
        // the string would end at "nul".
        WriteStreamString(out, std::string("nul\0inside", 10));
        SeedVariants("stream_io", "strings", out.str(), 4);
    }
    {
        std::ostringstream out = Out();
        // The longest string the format allows. The next seed states one more, so the two stand on
        // either side of the limit.
        WriteStreamString(out, std::string(kMaxStreamStringLength, 'x'));
        Seed("stream_io", "string-at-limit", out.str());
    }
    // Only three bytes follow the count, here and in the next seed, so a reader that trusts the
    // count before checking it runs past the input.
    Seed("stream_io", "count-over-limit", Int32(kMaxStreamStringLength + 1) + "abc");
    Seed("stream_io", "count-negative", Int32(-1) + "abc");
    {
        std::ostringstream out;
        WriteTextStreamString(out, "Engine Speed");
        WriteTextStreamString(out, "");
        // The line break inside the text means a reader cannot find the end by looking for the
        // next line; it has to go by the count.
        WriteTextStreamString(out, "two\nlines");
        SeedVariants("stream_io", "text-strings", out.str(), 0);
    }
    // The count has eleven digits and exceeds the largest 32-bit number, 2147483647, so turning it
    // into an int is itself an edge case.
    Seed("stream_io", "text-count-past-end", "99999999999\nabc\n");
    {
        std::ostringstream out = Out();
        WriteStreamByte(out, 'a');
        // The unsigned values have their top bit set: 0xFE read as a signed byte would be -2, and
        // 0xFFFE as a signed short -2 as well, so a wrong signedness shows.
        WriteStreamUByte(out, 0xFE);
        WriteStreamShort(out, -2);
        WriteStreamUShort(out, 0xFFFE);
        WriteStreamInt(out, -3);
        WriteStreamLong(out, 0x7FFFFFFF);
        WriteStreamDWord(out, 0xFFFFFFFFu);
        WriteStreamDouble(out, -1.5);
        // The byte, unsigned byte, short and unsigned short take 1 + 1 + 2 + 2 = 6 bytes, so
        // offset 9 is the last of the four bytes of the int -3.
        SeedVariants("stream_io", "values", out.str(), 9);
    }
}

void FileChunk()
{
    std::ostringstream out = Out();
    TFileDescriptionBlock block;
    block.SetDescription("Test File");
    // Counts the description chunk itself along with TEXTS and LONG.
    block.ChunkCount = 3;
    block.FileKind = 2;
    block.EndMarker = TFileDescriptionBlock::kEndMarker;
    // Header and body are written apart: the header announces kSize bytes, and the description
    // block that follows must fill exactly that.
    WriteChunkHeader(static_cast<std::int32_t>(TFileDescriptionBlock::kSize), 1, "TESTFIL", out);
    StreamWriteDescriptionBlock(block, out);
    // Three counted texts: a plain one, one with count 0, and one whose count of 3 includes a NUL
    // in the middle.
    const std::string texts = Int32(5) + "hello" + Int32(0) + Int32(3) + std::string("a\0b", 3);
    WriteChunk(texts.data(), static_cast<std::int32_t>(texts.size()), 2, "TEXTS", out);
    // The chunk states its own size correctly, 4 + 1 bytes, while the text inside claims more than
    // the limit. The two lengths have to be checked apart from each other.
    const std::string tooLong = Int32(kMaxCountedTextLength + 1) + "x";
    WriteChunk(tooLong.data(), static_cast<std::int32_t>(tooLong.size()), 2, "LONG", out);
    // Sixteen bytes of chunk header come first, so offset 80 lies 64 bytes into the description
    // block.
    SeedVariants("file_chunk", "header-block-texts", out.str(), 16 + 64);

    // A tag of eight characters and no NUL; a length shorter than a header.
    std::string odd = out.str().substr(0, 16 + TFileDescriptionBlock::kSize);
    // Overwrites the whole eight-byte tag field, so nothing ends the tag but the width of the
    // field.
    std::memcpy(odd.data(), "EIGHTCHR", 8);
    // A chunk header made by hand: eight tag bytes, the version 1 and the length 4. A length
    // counts the header too, so no value below 16 can be right.
    odd += std::string("SHORT\0\0\0", 8) + Int32(1) + Int32(4);
    Seed("file_chunk", "eight-char-tag-short-chunk", odd);
}

// The first index of a cell is its column. Column 0 has a set size of 4, so its cells take data
// without a length. Columns 1 and 2 have no set size, and each Assign gives its own, including 0
// for an empty cell.
CBlobTable SampleTable()
{
    CBlobTable table(3, 2);
    table.SetColumnCellSize(0, 4);
    table.GetCell(0, 0)->SetData("abcd");
    table.GetCell(0, 1)->SetData("efgh");
    table.GetCell(1, 0)->Assign("variable", 8);
    table.GetCell(1, 1)->Assign("", 0);
    table.GetCell(2, 0)->Assign("x", 1);
    table.GetCell(2, 1)->Assign("yz", 2);
    return table;
}

void BlobTable()
{
    const CBlobTable table = SampleTable();
    // WriteBody receives a bare pointer and no size, so the buffer must have the full GetBodySize
    // bytes beforehand.
    std::string body(static_cast<std::size_t>(table.GetBodySize()), '\0');
    table.WriteBody(reinterpret_cast<unsigned char*>(body.data()));
    SeedVariants("blob_table", "body", body, 0);

    std::ostringstream out = Out();
    table.Write(out, 1, "BLOBTBL");
    // The table chunk the reader starts at, behind the description chunk.
    const std::string chunk = out.str().substr(16 + TFileDescriptionBlock::kSize);
    // Behind the 16 header bytes, offset 24 is the ninth byte of the table's body.
    SeedVariants("blob_table", "table-chunk", chunk, 16 + 8);
    std::string otherVersion = chunk;
    // Byte 8, right behind the eight tag bytes, is the low byte of the chunk's version. The table
    // was written with version 1 and now says 101.
    otherVersion[8] = 101;
    Seed("blob_table", "table-chunk-other-version", otherVersion);
    // The product of the two counts is 2 to the power 32, which becomes 0 in 32-bit arithmetic, so
    // a size check done in 32 bits would let these counts pass.
    Seed("blob_table", "huge-counts", Int32(0x10000) + Int32(0x10000) + Int32(0));
    Seed("blob_table", "empty-table", Int32(0) + Int32(0));
}

// Builds device D1 with input pin P1 and its calibration C1, and below it slave D2 with output pin
// P2. The returned pointer holds the whole tree; raw pointers taken from it are good only while it
// lives.
std::unique_ptr<CTestBusDevice> SmallTree()
{
    auto root = std::make_unique<CTestBusDevice>("D1");
    root->Name = "root";
    root->Serial = 1;
    AddInputPin(*root, "P1", "C1", 0, 10);
    auto* slave = AddSlave<CTestLeafDevice>(*root, "D2");
    slave->Name = "pod";
    slave->Serial = 2;
    AddOutputPin(*slave, "P2", 5);
    return root;
}

template <class T>
std::string Records(std::initializer_list<T*> objects)
{
    std::ostringstream out = Out();
    qrn::CArchiveImpl<std::string> archive(&out, nullptr);
    // The registry is shared by the whole program. Clearing it before and after keeps objects of
    // one set of records from being known to the next.
    PersistentRegistry().Clear();
    // Records follow in list order. The callers also pass a null pointer, or the same object
    // twice, to get null records and repeated ones.
    for (T* object : objects)
        SavePointer<T>(&archive, object);
    PersistentRegistry().Clear();
    return out.str();
}

// Each seed is a selector byte and then records of one interface, all taken from the same small
// tree. The calibration and slave pointers are borrowed from the tree and are not freed here.
void ObjectArchive()
{
    auto tree = SmallTree();
    ITestPin* pin = tree->Pins[0].get();
    // Never null here, since SmallTree makes its first pin with AddInputPin; the next line depends
    // on that.
    auto* input = dynamic_cast<CTestInputPin*>(pin);
    ITestCalibration* calibration = input->Calibration.get();
    ITestDevice* slave = tree->Slaves[0].get();
    // Selector byte: interface (0 device, 1 pin, 2 input pin, 3 calibration)
    // plus 4 x (0 any, 1 owned, 2 owned and referring by turns).
    SeedVariants("object_archive", "devices-any", std::string(1, '\0') + Records<ITestDevice>({tree.get(), slave, nullptr}), 30);
    SeedVariants("object_archive", "devices-owned", std::string(1, '\4') + Records<ITestDevice>({tree.get(), nullptr}), 30);
    // '\10' is octal for 8: interface 0 plus 4 x 2. The same root is written twice, so the second
    // record concerns an object already saved.
    Seed("object_archive", "devices-alternating", std::string(1, '\10') + Records<ITestDevice>({tree.get(), tree.get()}));
    // The same pin twice, this time read as interface 1 with option 0.
    SeedVariants("object_archive", "pins", std::string(1, '\1') + Records<ITestPin>({pin, pin}), 20);
    Seed("object_archive", "input-pins", std::string(1, '\2') + Records<ITestInputPin>({input}));
    SeedVariants("object_archive", "calibrations", std::string(1, '\3') + Records<ITestCalibration>({calibration}), 12);
    Seed("object_archive", "null-records", std::string(1, '\4') + Records<ITestDevice>({nullptr, nullptr}));
}

void DeviceTreeArchive()
{
    auto tree = SmallTree();
    std::ostringstream out = Out();
    {
        // The saver lives in a block of its own, so it is gone before the stream's text is taken.
        CGexnetArchiveSaverT<ITestDevice> saver(out, tree.get());
        saver.Save();
    }
    SeedVariants("device_tree_archive", "small-tree", out.str(), 20);
    std::ostringstream none = Out();
    {
        // A null root is a valid thing to save and gives the shortest archive.
        CGexnetArchiveSaverT<ITestDevice> saver(none, nullptr);
        saver.Save();
    }
    Seed("device_tree_archive", "null-root", none.str());
    // The two archive pointers are shared by the whole program. They go back to null, as after the
    // other device archives, so that the next user does not start from an old archive.
    DefaultArchive = nullptr;
    CurrentArchive = nullptr;
}

CHANNEL_LIST_ENTRY Entry(std::int16_t id, const char* name, const char* abbreviation, std::int16_t category,
                         std::int16_t position)
{
    CHANNEL_LIST_ENTRY entry;
    entry.Id = id;
    // Names go into fields of a set size, so the size is passed along with the text. Only the
    // first category slot is filled below; the others keep what the entry starts with.
    SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
    SetFixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, abbreviation);
    entry.CheckRecommendedRate = 1;
    entry.NoAntiAliasFilter = 1;
    entry.CategoryIds[0] = category;
    entry.CategoryPositions[0] = position;
    return entry;
}

// A parent of -1 marks a category at the top level, as FillBase uses it.
ListedCategory Category(std::int16_t id, std::int16_t parent, std::int16_t order, const char* name)
{
    ListedCategory category;
    category.Id = id;
    category.ParentId = parent;
    category.Order = order;
    category.Name = name;
    return category;
}

// The same list the fuzz target reads overrides over.
void FillBase(ChannelList& list)
{
    // Categories go in before the channels that name them, and a parent before its child:
    // Temperatures (2) hangs below Engine (1).
    list.InsertCategory(Category(1, -1, 1, "Engine"));
    list.InsertCategory(Category(2, 1, 1, "Temperatures"));
    list.InsertCategory(Category(3, -1, 2, "Chassis"));
    list.AddChannel(Entry(10, "Water Temp", "WaterT", 2, 1));
    list.AddChannel(Entry(11, "Oil Temp", "OilT", 2, 2));
    CHANNEL_LIST_ENTRY speed = Entry(20, "Ground Speed", "Speed", 3, 1);
    speed.Units = 4;
    // Puts Ground Speed into a second category, Engine, besides Chassis. Its position there keeps
    // the default.
    speed.CategoryIds[1] = 1;
    list.AddChannel(speed);
}

// Starts from the base list and writes it whole, then an additions file, both kinds of overrides
// against it, and a file with an older record. The last two seeds patch the bytes of the master
// file.
void ChannelLists()
{
    ChannelList base;
    FillBase(base);
    std::ostringstream master = Out();
    WriteChannelListFile(base, FullChannelList, kMasterFileDescription, master);
    // The description chunk takes 16 + 240 bytes and the next header 16, so offset 272 is the
    // first body byte of the second chunk.
    SeedVariants("channel_list", "master", master.str(), 16 + 240 + 16);

    ChannelList extra;
    // The parent 3, the category 2 and the channel id 10 belong to the base list and not to this
    // one. The additions therefore only make sense when read over the base, where channel 10
    // already exists.
    extra.InsertCategory(Category(7, 3, 0, "Added"));
    extra.AddChannel(Entry(30, "Brake Pressure", "BrakeP", 7, 0));
    extra.AddChannel(Entry(10, "Water Again", "WaterA", 2, 0));
    std::ostringstream add = Out();
    WriteChannelListFile(extra, AddToChannelList, "Channel List Custom File", add);
    SeedVariants("channel_list", "add-to", add.str(), 16 + 68);

    // A copy of the base with a few changes, since overrides are written as the difference from
    // base: channel 10 gets a name and units, category 3 a name.
    ChannelList changed(base);
    CHANNEL_LIST_ENTRY water;
    // The channel is fetched as a copy, so the changes count only once SetChannel has written it
    // back.
    changed.TryGetChannel(10, water);
    SetFixedFieldText(water.Name, CHANNEL_LIST_ENTRY::kNameSize, "Coolant");
    water.Units = 9;
    changed.SetChannel(10, water);
    changed.GetListedCategory(3).Name = "Fahrwerk";
    for (const bool user : {false, true}) {
        std::stringstream overrides(std::ios::in | std::ios::out | std::ios::binary);
        changed.WriteOverrides(base, user, overrides, nullptr);
        // Offset 276 is four bytes into the body of the second chunk.
        SeedVariants("channel_list", user ? "user-overrides" : "locale-overrides", overrides.str(), 16 + 240 + 20);
    }

    // An older channel record: version 1 with the 80-byte body.
    std::ostringstream old = Out();
    WriteChunkHeader(static_cast<std::int32_t>(TFileDescriptionBlock::kSize), kChannelListVersion, kChannelListTag, old);
    TFileDescriptionBlock block;
    block.SetDescription(kMasterFileDescription);
    // The description chunk and the single record behind it.
    block.ChunkCount = 2;
    block.EndMarker = TFileDescriptionBlock::kEndMarker;
    StreamWriteDescriptionBlock(block, old);
    unsigned char bytes[CHANNEL_LIST_ENTRY::kSize];
    EncodeChannelListEntry(Entry(40, "Old Record", "Old", 0, 0), bytes);
    // The entry is encoded in its present form of kSize bytes, and only the first
    // kChannelListEntryV1Size of them go into the file, under the older version number.
    WriteChunk(bytes, static_cast<std::int32_t>(kChannelListEntryV1Size), kOldChannelRecordVersion, kChannelRecordTag, old);
    SeedVariants("channel_list", "old-record", old.str(), 16 + 240 + 8);

    // A duplicate id, and a category record shorter than its fixed part.
    std::string duplicate = master.str();
    // Offset 416 is 16 + 240 for the description chunk, 16 + 128 for the first record and 16 for
    // the next header: the start of the second record. The two bytes are the id 10 with the low
    // byte first, and the length 2 keeps the zero byte.
    duplicate.replace(16 + 240 + 16 + 128 + 16, 2, std::string("\x0a\x00", 2));
    Seed("channel_list", "duplicate-id", duplicate);
    std::string shortCategory = master.str();
    const std::size_t category = shortCategory.find(kCategoryRecordTag);
    // The length field stands 12 bytes behind the start of the tag: 8 for the tag and 4 for the
    // version. It is set one below the part each category record must have.
    shortCategory.replace(category + 12, 4, Int32(kCategoryRecordFixedLength - 1));
    Seed("channel_list", "short-category", shortCategory);
}

// Short ids in walk order keep the seeds small and the same on every run.
void NumberIds(IQuarnDevice& device, int& next)
{
    // One counter, passed by reference, runs through the whole walk: the device, then each pin
    // with its calibration or mode, then the slaves with their own trees. A first device D1 may
    // thus be followed by P2, its calibration C3 and the next pin P4, and no number comes twice in
    // a tree.
    device.SetId("D" + std::to_string(next++));
    // A device without pins has no such interface, and the walk goes on to its slaves.
    if (auto* pins = InterfaceOf<IPinsManager>(&device)) {
        for (IDevicePin* pin : pins->GetPins()) {
            pin->SetId("P" + std::to_string(next++));
            // A pin may be an input or an output, so both casts are tried, and a pin with nothing
            // attached uses up only its own number.
            if (auto* input = dynamic_cast<IInputPin*>(pin); input && input->GetCalibration())
                input->GetCalibration()->SetId("C" + std::to_string(next++));
            if (auto* output = dynamic_cast<IOutputPin*>(pin); output && output->GetAuxiliaryMode())
                output->GetAuxiliaryMode()->SetId("M" + std::to_string(next++));
        }
    }
    if (auto* slaves = InterfaceOf<ISlaveDevicesMgr>(&device))
        for (IQuarnDevice* slave : slaves->GetSlaves())
            NumberIds(*slave, next);
}

// Ids are given anew on each call, so a tree that has grown since the last save is numbered by its
// present shape. A null root skips the numbering and is saved as such.
std::string SaveKvrTree(IQuarnDevice* root)
{
    if (root) {
        int next = 1;
        NumberIds(*root, next);
    }
    std::ostringstream out = Out();
    CGexnetArchiveSaver saver(out, root);
    saver.Save();
    DefaultArchive = nullptr;
    CurrentArchive = nullptr;
    return out.str();
}

// One tree is saved twice, bare and then with a display and an expander, followed by a main unit
// with one slave for each of several type codes. The registry is cleared once all are written.
void KvrDeviceTrees()
{
    // The makers and pin checks are put in place before the first device is created.
    kvrfuzz::InstallFuzzParts();
    auto& factory = *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
    // Devices are released through their own Destroy and not through delete, so the unique_ptr
    // needs this deleter.
    struct Destroy {
        void operator()(IQuarnDevice* device) const { device->Destroy(); }
    };
    std::unique_ptr<IQuarnDevice, Destroy> root(factory.CreateMainDevice(nullptr));
    root->SetName("Car 7");
    root->SetSerialNumber(512);
    SeedVariants("kvr_device_tree", "main-unit", SaveKvrTree(root.get()), 60);

    ISlaveDevicesMgr& slaves = *InterfaceOf<ISlaveDevicesMgr>(root.get());
    slaves.SetBusBaseId(1, 0x640);
    // A slave is created under its parent and then given to the parent's slave manager. It is held
    // by a plain pointer and gets no Destroy here, unlike the root.
    IQuarnDevice* display = factory.CreateSlaveDevice(3, root.get());
    display->SetName("Dash");
    display->SetCanBus(1);
    slaves.AddSlave(display);
    IQuarnDevice* expander = factory.CreateSlaveDevice(4, root.get());
    expander->SetName("Rear");
    expander->SetBaseAddress(244);
    slaves.AddSlave(expander);
    std::vector<IInputPin*> inputs;
    InterfaceOf<IPinsManager>(expander)->GetInputPins(inputs);
    // The pin at index 3 is used only if the expander has at least four inputs; with fewer, the
    // seed is still written, without a calibration.
    if (inputs.size() > 3) {
        inputs[3]->SetChannelId(321);
        auto* calibration = new kvrfuzz::CFuzzCalibration();
        // A value other than 0 makes the calibration's body differ from a newly made one, so a
        // lost load would show.
        calibration->Stored = 99;
        inputs[3]->SetCalibration(calibration);
    }
    std::vector<IOutputPin*> outputs;
    InterfaceOf<IPinsManager>(display)->GetOutputPins(outputs);
    // As with the inputs, a display without outputs would leave the tree as it is.
    if (!outputs.empty()) {
        auto* mode = new kvrfuzz::CFuzzOutputMode();
        mode->Stored = 7;
        outputs[0]->SetAuxiliaryMode(mode);
    }
    SeedVariants("kvr_device_tree", "main-with-display-and-expander", SaveKvrTree(root.get()), 100);

    // Types 3 and 4 are already in the tree above. Each code gets a new main unit, and a code for
    // which the factory returns null writes no seed.
    for (const std::int16_t code : {0, 1, 2, 5, 7, 8, 10}) {
        std::unique_ptr<IQuarnDevice, Destroy> main(factory.CreateMainDevice(nullptr));
        if (IQuarnDevice* slave = factory.CreateSlaveDevice(code, main.get())) {
            InterfaceOf<ISlaveDevicesMgr>(main.get())->AddSlave(slave);
            Seed("kvr_device_tree", "main-with-type-" + std::to_string(code), SaveKvrTree(main.get()));
        }
    }
    Seed("kvr_device_tree", "null-root", SaveKvrTree(nullptr));
    PersistentRegistry().Clear();
}

// Setup templates of a GEX with a pin set up, of a J444 (another type) and
// of a GEX in the refused block version 117.
void SetupTemplates()
{
    kvrfuzz::InstallFuzzParts();
    auto& factory = *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
    struct Destroy {
        void operator()(IQuarnDevice* device) const { device->Destroy(); }
    };
    // Does for a template what SaveKvrTree does for a tree: numbers the ids, writes, then clears
    // the archive pointers and the registry. The device must not be null.
    const auto write = [](IQuarnDevice* device) {
        int next = 1;
        NumberIds(*device, next);
        std::ostringstream out = Out();
        WriteSetupTemplate(out, device);
        DefaultArchive = nullptr;
        CurrentArchive = nullptr;
        PersistentRegistry().Clear();
        return out.str();
    };
    // Made under a logger, saved as a root of its own.
    std::unique_ptr<IQuarnDevice, Destroy> root(factory.CreateMainDevice(nullptr));
    // Created under the root but never added to its slaves, so it has an owner of its own. It is
    // declared after the root and therefore destroyed before it.
    std::unique_ptr<IQuarnDevice, Destroy> gex(factory.CreateSlaveDevice(1, root.get()));
    // Cutting the link to the parent makes the device the top of what is saved.
    gex->SetParent(nullptr);
    gex->SetName("Front");
    gex->SetDiagnosticChannel(7674);
    std::vector<IInputPin*> inputs;
    InterfaceOf<IPinsManager>(gex.get())->GetInputPins(inputs);
    if (!inputs.empty()) {
        inputs[0]->SetChannelId(321);
        auto* calibration = new kvrfuzz::CFuzzCalibration();
        calibration->Stored = 5;
        inputs[0]->SetCalibration(calibration);
    }
    const std::string gexTemplate = write(gex.get());
    SeedVariants("setup_template", "gex", gexTemplate, 300);
    std::string old = gexTemplate;
    // Byte 8 follows the eight tag bytes and is the low byte of the block's version.
    old[8] = 117;
    Seed("setup_template", "gex-version-117", old);
    std::unique_ptr<IQuarnDevice, Destroy> j444(factory.CreateSlaveDevice(4, root.get()));
    j444->SetParent(nullptr);
    Seed("setup_template", "j444", write(j444.get()));
}

// An expander with one output of each mode, read through the real factory.
void OutputModes()
{
    kvrfuzz::InstallFuzzParts();
    SetAuxiliaryModeMaker(&MakeAuxiliaryModeByName);
    auto& factory = *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
    struct Destroy {
        void operator()(IQuarnDevice* device) const { device->Destroy(); }
    };
    std::unique_ptr<IQuarnDevice, Destroy> root(factory.CreateMainDevice(nullptr));
    IQuarnDevice* expander = factory.CreateSlaveDevice(4, root.get());
    InterfaceOf<ISlaveDevicesMgr>(root.get())->AddSlave(expander);
    std::vector<IOutputPin*> outputs;
    InterfaceOf<IPinsManager>(expander)->GetOutputPins(outputs);
    // Mode 1 goes to the first output, mode 2 to the second and so on up to 7, or until the
    // expander has no more outputs.
    for (unsigned mode = 1; mode <= 7 && mode <= outputs.size(); ++mode)
        CAuxiliaryModeFactory::Instance()->CreateForOutputPin(outputs[mode - 1], mode);
    // The output at index 1 carries mode 2. The call to at() throws if there are fewer than two
    // outputs, and the settings are made only if that mode offers the light interface.
    if (auto* light = InterfaceOf<ILightAuxiliaryMode>(outputs.at(1)->GetAuxiliaryMode())) {
        light->SetDutyChannel({12, 0});
        light->SetBrightness(70);
    }
    SeedVariants("output_modes", "expander-with-each-mode", SaveKvrTree(root.get()), 400);
    PersistentRegistry().Clear();
}

void MathsTexts()
{
    // These texts go to the parser as they stand. Besides nested calls, units and mixed operators
    // there are broken ones: parentheses left open, an empty argument, a quote without an end, a
    // unit with no channel before it, and no text at all.
    const char* const texts[] = {
        "'Engine Speed'[rpm] > 5000 AND !'Pit Lane'",
        "choose('a' > 1, max(abs(-'b'), 2.5^2), \"Pi\" / 3)",
        "round_down(('x'[km/h] + .5) * 2) == 3 || 'y' != FALL xor ~4",
        "hypot(sqrt(sqr('lat')), power('lon', 2)) - remainder(7, 'z'[m])",
        "a.b.c(1, 2, (3 - -4)) <= 5",
        "((((1",
        "min(1,,2)",
        "'unterminated",
        "1 + [km/h]",
        "#",
        "",
    };
    // Files are numbered by their place in the list, so a text put in the middle renames those
    // after it; new ones fit best at the end.
    int n = 0;
    for (const char* text : texts)
        Seed("maths_parser", "expression-" + std::to_string(n++), text);
}

CMathExpressionExt<Dev_WFT> MathExpression(const std::string& text, std::int16_t channel, const DisplayUnits& units)
{
    CMathExpressionExt<Dev_WFT> expression;
    expression.SetExpression(text);
    expression.SetOutputChannel(channel);
    expression.SetUnits(units);
    return expression;
}

std::string MathExpressionText(const MathExpressionExtList<Dev_WFT>& list)
{
    // The list's own writer puts in the counts and lengths, so the expressions may hold line
    // breaks, as one of the seeds below does.
    std::ostringstream out;
    WriteMathExpressionList<Dev_WFT>(out, list);
    return out.str();
}

// Lists in the current form, one in the form of version 100 (no exponent
// lines), and lines ended the wrong way.
void MathExpressionLists()
{
    const std::string reader = "math_expressions";
    SeedVariants(reader, "one",
                 MathExpressionText({MathExpression("'Engine Speed' / 60", 501, DisplayUnits(2, 1, -2, -1))}), 4);
    SeedVariants(reader, "several",
                 MathExpressionText({MathExpression("if ('a' > 1)\n  'b'\nelse\n  'c'", -3, DisplayUnits(3, 0, -1, -1)),
                                     MathExpression("", 0, DisplayUnits(22, 0, 0, -1)),
                                     MathExpression("max('x', 2)", 32767, DisplayUnits(13, 2, 4, -1))}),
                 12);
    Seed(reader, "empty", MathExpressionText({}));
    // The count 2 comes first. The first record has length 3 for a+b, the second length 0 and an
    // empty line for its text.
    Seed(reader, "version-100", "2\n3\na+b\n-3\n1\n2\n\n1\n\n0\n\n12\n2\n13\n\n2\n\n");
    // Each line ends in a carriage return and a line feed, while the length 3 covers a+b alone.
    Seed(reader, "crlf", "1\r\n3\r\na+b\r\n-3\r\n1\r\n2\r\n\r\n1\r\n-2\r\n\r\n");
    // The single record claims 2147483647 characters of text with only two to follow.
    Seed(reader, "huge-count", "1\n2147483647\nab\n");
}

std::string ConfigBlock(const std::string& tag, std::int32_t version, const std::string& body)
{
    std::ostringstream out = Out();
    // The tag is passed twice, so both text arguments of the block agree.
    WriteConfigBlock(out, tag, version, tag, body);
    return out.str();
}

// The blocks behind the image of a filled KVR document, and blocks of the
// older forms the reader still takes.
void ConfigFileBlocks()
{
    const std::string reader = "config_file";
    // The first function answers that filers stay quiet and the second drops their messages, so
    // nothing waits for a user during the run.
    SetFilerQuietMode([] { return true; }, [](const QString&) {});
    CDeviceConfigT<Dev_WFT> document;
    // From here to the security keys the document is given zero sensors, an expression, an alias
    // and a team name, so that the blocks built from it have contents.
    auto group = std::make_unique<CZeroSensorInfoGroup>("Front");
    group->GetInfos().emplace_back(12, -5, 1.5);
    document.GetZeroSensors()->GetGroups().push_back(std::move(group));
    document.SetMathExpressions({MathExpression("'Engine Speed' / 60", 7000, DisplayUnits(2, 1, -2, -1))});
    document.GetTelemetry()->AddChannelInfo({5, "Alias", 3});
    document.GetTelemetry()->SetSecurityName("Team");
    document.GetTelemetry()->BuildSecurityKeys();
    // The flag is shared by the whole program. It is on only while this one block is built, and
    // off again so that later steps build their documents without it.
    DisplayModuleMode = true;
    SeedVariants(reader, "filled-kvr", document.GetFiler()->BuildCustomisationBlock(), 300);
    DisplayModuleMode = false;

    std::ostringstream userCal = Out();
    WriteStreamInt(userCal, 2);
    WriteStreamInt(userCal, 0);
    // Each entry takes 2 + 2 + 4 + 8 = 16 bytes. Entry 3, for example, is 3, 0, 9 and 0.75, so a
    // shifted read shows in the numbers.
    for (int i = 0; i < kUserCalEntries; ++i) {
        WriteStreamShort(userCal, static_cast<std::int16_t>(i));
        WriteStreamShort(userCal, 0);
        WriteStreamInt(userCal, i * 3);
        WriteStreamDouble(userCal, i / 4.0);
    }
    // Four numbers from 0 to 3, the plain order with nothing moved.
    std::ostringstream order = Out();
    for (std::uint32_t i = 0; i < 4; ++i)
        WriteStreamDWord(order, i);
    // The blocks follow each other without anything between them. The last has a tag outside the
    // known set, so the reader must get past it by its length.
    SeedVariants(reader, "older-blocks",
                 ConfigBlock("USERCAL", 100, userCal.str()) + ConfigBlock("W5CHANORD", 100, order.str()) +
                     ConfigBlock("AME", 100, "1\n3\na+b\n-3\n1\n2\n\n1\n\n") + ConfigBlock("COLMODE", 100, Int32(1)) +
                     ConfigBlock("UNKNOWN", 7, "skipped"),
                 20);
    Seed(reader, "empty", "");
}

// Groups with entries, an empty group, names that need their count; and
// texts that announce more than they hold.
void ZeroSensorGroups()
{
    const std::string reader = "zero_sensors";
    // Turns a set of groups into text with the program's writer; only the last two seeds of this
    // function are typed by hand.
    auto text = [](const CZeroSensorPersistenceMgr& groups) {
        std::ostringstream out = Out();
        WriteZeroSensorGroupList(out, groups);
        return out.str();
    };
    CZeroSensorPersistenceMgr groups;
    auto front = std::make_unique<CZeroSensorInfoGroup>("Front");
    front->GetInfos().emplace_back(12, -5, 1.5);
    // Values at the edges: a negative channel, the largest 32-bit method and a small negative
    // number.
    front->GetInfos().emplace_back(-1, 2147483647, -0.001);
    groups.GetGroups().push_back(std::move(front));
    groups.GetGroups().push_back(std::make_unique<CZeroSensorInfoGroup>(""));
    auto odd = std::make_unique<CZeroSensorInfoGroup>("two\nlines 7");
    // A number this large is printed with an exponent, and the channel is the largest a signed
    // 16-bit field holds.
    odd->GetInfos().emplace_back(32767, 0, 1e300);
    groups.GetGroups().push_back(std::move(odd));
    // In the form used by the texts below, the number of groups and a line end come first. Offset
    // 2 is then the digit 5, the length of the name Front.
    SeedVariants(reader, "three-groups", text(groups), 2);
    Seed(reader, "none", text(CZeroSensorPersistenceMgr()));
    // Announces 2147483647 groups and holds no more than one name, so room must not be set aside
    // on the strength of the count.
    Seed(reader, "huge-count", "2147483647\n5\nFront\n");
    Seed(reader, "negative-count", "-1\n");
}

// The start of the telemetry area of a document with channels in several
// groups and rates; the target fills the rest of the area with zeros.
void TelemetryTables()
{
    const std::string reader = "telemetry_table";
    kvrfuzz::QuietChannelFilers();
    auto trimmed = [](const std::uint8_t* area) {
        std::string bytes(reinterpret_cast<const char*>(area), w5_layout::kAreaSize);
        // Drops the zeros at the end. If all bytes are zero, find_last_not_of gives npos, npos + 1
        // is 0, and the whole string is erased, which leaves an empty seed.
        bytes.erase(bytes.find_last_not_of('\0') + 1);
        return bytes;
    };
    CDeviceConfigT<Dev_WFT> document;
    CTelemetry2T<Dev_WFT>& telemetry = *document.GetTelemetry();
    // Taken once and read again after every change below, so it relies on the area keeping its
    // place while the document lives.
    const std::uint8_t* area = telemetry.GetW5Area();
    // The area's bytes written as the program writes them: through a handle.
    const auto write = [&document](const std::function<void(std::uint8_t*)>& change) {
        document.WriteImage().Edit(
            [&change](std::span<std::uint8_t> image) { change(CTelemetry2T<Dev_WFT>::GetW5Area(image)); });
    };
    // Clears what a new document holds in the area, so the seed shows only the channels added
    // below.
    write([](std::uint8_t* w5) { std::memset(w5, 0, w5_layout::kAreaSize); });
    const std::int16_t ids[] = {10, 11, 20, 501, 502, 7000};
    int n = 0;
    for (const std::int16_t id : ids) {
        // The second argument is the group and the third the rate index. The channel 501, with n =
        // 3, goes to group 0 at rate 3, and 7000, with n = 5, to group 2 at rate 1.
        telemetry.CreateChannel(id, n % 3, static_cast<std::int16_t>(n % 4));
        ++n;
    }
    // Channels live in the telemetry object until this call writes them to the image, so it must
    // come before the area is read.
    telemetry.SaveToImage();
    SeedVariants(reader, "six-channels", trimmed(area), w5_layout::kPacketCountOffset);

    write([](std::uint8_t* w5) {
        w5[w5_layout::kSecurityFlagOffset] = static_cast<std::uint8_t>(w5_layout::kSecurityEnabled);
        // The flag and the key are written straight over the table saved above, which otherwise
        // stays the same. The key bytes run from 1 to 31 x 7 + 1 = 218; none is zero, so trimming
        // cannot shorten the key.
        for (std::size_t i = 0; i < 32; ++i)
            w5[w5_layout::kKeyOffset + i] = static_cast<std::uint8_t>(i * 7 + 1);
    });
    Seed(reader, "six-channels-secured", trimmed(area));

    write([](std::uint8_t* w5) { std::memset(w5, 0, w5_layout::kAreaSize); });
    // Loading from the cleared area empties the telemetry object as well. Without it the six
    // channels would still count towards the limit in the loop below.
    telemetry.LoadFromImage();
    // Fills the table to its last place, over two groups and five rates.
    for (int i = 0; i < w5_layout::kMaxChannels; ++i)
        telemetry.CreateChannel(static_cast<std::int16_t>(100 + i), i % 2, static_cast<std::int16_t>(i % 5));
    telemetry.SaveToImage();
    Seed(reader, "full-table", trimmed(area));
    // With the rest filled up by the target, no bytes at all stand for an area of zeros.
    Seed(reader, "empty", "");
}

// Tables the display setup writes: a few channels at three rates, and a
// full one of 200.
void PanelStudioTables()
{
    const std::string reader = "panel_studio";
    kvrfuzz::QuietChannelFilers();
    CDeviceConfigT<Dev_WFT> document;
    // Points into the document's image, so each WriteRssConfig below is seen through it without
    // asking again.
    const std::uint8_t* table = document.GetImage() + image_sections::kPanelStudio;
    const auto trimmed = [table] {
        std::string bytes(reinterpret_cast<const char*>(table), image_sections::kPanelStudioBytes);
        bytes.erase(bytes.find_last_not_of('\0') + 1);
        return bytes;
    };
    CPanelStudioChannels model(document);
    model.SetCanBus(1);
    const std::int16_t ids[] = {10, 11, 20, 501, 502, 7000};
    int n = 0;
    // The rate argument goes 2, 3, 4 and round again, so the six channels share three values.
    for (const std::int16_t id : ids)
        model.AddChannel(id, static_cast<std::int16_t>(n++ % 3 + 2));
    // The model's channels reach the image only here; trimming before this call would give the old
    // bytes.
    model.WriteRssConfig();
    SeedVariants(reader, "six-channels", trimmed(), 10);

    // Removes the six channels so that the loop adds exactly 200 to an empty table.
    model.DeleteAllChannels();
    for (int i = 0; i < 200; ++i)
        model.AddChannel(static_cast<std::int16_t>(100 + i), static_cast<std::int16_t>(i % 5));
    model.WriteRssConfig();
    Seed(reader, "full-table", trimmed());
    Seed(reader, "empty", "");
}

// Two words choose the calculation areas (and the whole tree, conflict
// collecting) and the offset in each; the rest is written there once. All
// ones switches on everything it covers; ascending words name a channel in
// every field; fixed random bytes.
std::string TreeInput(std::uint16_t areas, std::uint16_t offset, const std::string& pattern)
{
    std::string bytes;
    for (const std::uint16_t word : {areas, offset}) {
        // The low byte goes first: 0x87FF becomes FF 87. The pattern follows right behind the four
        // bytes.
        bytes += static_cast<char>(word & 0xFF);
        bytes += static_cast<char>(word >> 8);
    }
    return bytes + pattern;
}

void ConfigTrees()
{
    const std::string reader = "config_tree";
    // The numbers 1 to 1024 take two bytes each, 2048 in all, as long as the pattern of ones. None
    // is zero, so every field they cover is set.
    std::ostringstream words = Out();
    for (int i = 1; i <= 1024; ++i)
        WriteStreamShort(words, static_cast<std::int16_t>(i));
    // Bits 0 to 10 each pick one area, as the loop below does one by one, and 0x87FF has all
    // eleven. Bit 15 is set in every seed here; 0xFFFF adds bits 11 to 14.
    Seed(reader, "zeros", TreeInput(0x87FF, 0, ""));
    Seed(reader, "all-ones", TreeInput(0xFFFF, 0, std::string(2048, '\xff')));
    Seed(reader, "ascending-words", TreeInput(0x87FF, 0, words.str()));
    for (int area = 0; area < 11; ++area)
        Seed(reader, "area-" + std::to_string(area) + "-words",
             TreeInput(static_cast<std::uint16_t>(0x8000 | (1 << area)), 0, words.str()));
    // The tell-tales and the speed fields far into the running min/max area.
    Seed(reader, "min-max-tell-tales", TreeInput(0x8080, 3962, words.str()));
    // Only the words 1 to 6, twelve bytes, go to offset 9404. Both this seed and the one before
    // pick area 7 with 0x0080.
    Seed(reader, "min-max-speed", TreeInput(0x8080, 9404, words.str().substr(0, 12)));
    // A set start value makes the generator give the same bytes on each run and platform, so the
    // seed does not change from one run to the next.
    std::mt19937 random(20261219);
    std::string bytes(2048, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    Seed(reader, "random", TreeInput(0xFFFF, 0, bytes));
}

// Whole configuration files as File Save writes them: a filled KVR
// configuration and a new one; the image alone; the version word of a
// version no reader knows; five bytes.
void ConfigFileLoads()
{
    const std::string reader = "config_file_load";
    kvrfuzz::QuietChannelFilers();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kvr-fuzz-seeds-load";
    std::filesystem::create_directories(folder);
    // Save writes to a path, so the bytes take a way over the disk. Each call overwrites the same
    // file, which is read back before the next one is saved.
    auto saved = [&](CDeviceConfigT<Dev_WFT>& document) {
        const std::string path = (folder / "seed.K17").string();
        document.GetFiler()->Save(path);
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    CDeviceConfigT<Dev_WFT> filled;
    auto group = std::make_unique<CZeroSensorInfoGroup>("Front");
    group->GetInfos().emplace_back(12, -5, 1.5);
    filled.GetZeroSensors()->GetGroups().push_back(std::move(group));
    filled.SetMathExpressions({MathExpression("'Engine Speed' / 60", 7000, DisplayUnits(2, 1, -2, -1))});
    filled.GetTelemetry()->AddChannelInfo({5, "Alias", 3});
    const std::string file = saved(filled);
    // The file is the image with the blocks behind it. This size is where the cuts below separate
    // the two.
    const auto imageSize = static_cast<std::size_t>(filled.GetImageSize());
    // The cut falls in the blocks; the flip in the version word.
    SeedVariants(reader, "filled-kvr", file, 4);
    CDeviceConfigT<Dev_WFT> fresh;
    Seed(reader, "new-kvr", saved(fresh));
    // Ends exactly where the image does, so the first block is looked for at the end of the file.
    Seed(reader, "image-only", file.substr(0, imageSize));
    Seed(reader, "image-cut", file.substr(0, imageSize / 2));
    // The image and 300 bytes of the blocks. Bytes 4 and 5 then turn the version word into 0x7F7F.
    std::string unknown = file.substr(0, imageSize + 300);
    unknown[4] = '\x7f';
    unknown[5] = '\x7f';
    Seed(reader, "unknown-version", unknown);
    // Ends between the two bytes of the version word, which stand at offsets 4 and 5.
    Seed(reader, "five-bytes", file.substr(0, 5));
    Seed(reader, "empty", "");
    std::filesystem::remove_all(folder);
}

// Values for the settings decoders: slot, kind (0 text, 1 integer, 2 bytes,
// 3 delete), length, bytes. Slots count from the file history ("Count",
// "History0" ...), the option records, the telemetry folders, two per named
// folder row and the ten placement values.
std::string SettingValue(std::uint8_t slot, std::uint8_t kind, const std::string& bytes)
{
    // The length has a single byte, so a value may have at most 255 bytes; more would be cut to
    // the low byte and no longer match what follows.
    return std::string{static_cast<char>(slot), static_cast<char>(kind), static_cast<char>(bytes.size())} + bytes;
}

void SettingsValues()
{
    const std::string reader = "settings_values";
    // Claims three entries. The first is a path, the second an integer where a text belongs, and
    // the third a text with bytes that are not UTF-8.
    Seed(reader, "history", SettingValue(0, 1, Int32(3)) + SettingValue(1, 0, "/data/a.K17") +
                                SettingValue(2, 1, Int32(7)) + SettingValue(3, 0, std::string("b\xff\xfe.K17")));
    // The count is the largest 32-bit number, and slot 5 holds raw bytes where the history expects
    // text.
    Seed(reader, "history-count-huge", SettingValue(0, 1, Int32(0x7FFFFFFF)) + SettingValue(5, 2, "bytes"));
    // A negative count beside one real entry.
    Seed(reader, "history-count-negative", SettingValue(0, 1, Int32(-5)) + SettingValue(1, 0, "x"));
    Seed(reader, "options", SettingValue(12, 1, Int32(-1)) + SettingValue(13, 1, Int32(0x300)) +
                                SettingValue(14, 0, "text") + SettingValue(15, 0, "meta"));
    Seed(reader, "telemetry-folders", SettingValue(16, 2, "x") + SettingValue(17, 0, "meta/cache"));
    std::string rows;
    // Steps of five go from slot 18 to 83 and meet both settings of the folder rows. The kind
    // changes with slot % 3, so "folder" is stored as text, as an integer of six bytes and as raw
    // bytes. Fourteen values of 9 bytes make 126, below the bound of 192.
    for (int slot = 18; slot < 18 + 2 * 33 && rows.size() < 16 * 12; slot += 5)
        rows += SettingValue(static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(slot % 3), "folder");
    Seed(reader, "named-folders", rows);
    std::string placement;
    // The ten values fill slots 84 to 93, behind the 18 + 2 x 33 slots before them. The smallest
    // int is written as a subtraction because 2147483648 does not fit an int.
    const std::int32_t values[10] = {0, 3, -1, -1, -2147483647 - 1, 2147483647, -32000, -32000, 2147483647, 100};
    for (int i = 0; i < 10; ++i)
        placement += SettingValue(static_cast<std::uint8_t>(84 + i), 1, Int32(values[i]));
    Seed(reader, "placement-extremes", placement);
    std::string normal;
    // The same ten slots with small everyday numbers, as a counterpart to the extremes.
    const std::int32_t sane[10] = {0, 1, -1, -1, -1, -1, 10, 20, 410, 320};
    for (int i = 0; i < 10; ++i)
        normal += SettingValue(static_cast<std::uint8_t>(84 + i), 1, Int32(sane[i]));
    Seed(reader, "placement", normal);
    Seed(reader, "empty", "");
}

// Key files of the secured telemetry link: public and private keys of the
// library's curves as it exports them, a key cut short and one flipped.
void TelemetryKeyFiles()
{
    const std::string reader = "telemetry_key_file";
    // Must run first: find_prng finds only generators that have been registered, and making a key
    // also needs the library's big-number support.
    w5enc::PrepareCryptoLibrary();
    // Sizes in bytes; the seed names give bits, so 20, 28 and 32 become 160, 224 and 256.
    for (const int size : {20, 28, 32}) {
        ecc_key key;
        // The generator draws from the system's random source, so these seeds have other bytes on
        // each run, unlike those built from set values.
        if (ecc_make_key(nullptr, find_prng("sprng"), size, &key) != CRYPT_OK)
            throw std::runtime_error("cannot make an ECC key");
        for (const int type : {PK_PUBLIC, PK_PRIVATE}) {
            std::vector<unsigned char> exported(1024);
            // Holds the room available when ecc_export is called and the bytes used when it
            // returns. Only that many are kept.
            unsigned long length = static_cast<unsigned long>(exported.size());
            if (ecc_export(exported.data(), &length, type, &key) != CRYPT_OK)
                throw std::runtime_error("cannot export an ECC key");
            const std::string bytes(reinterpret_cast<const char*>(exported.data()), length);
            const std::string name = std::string(type == PK_PUBLIC ? "public-" : "private-") + std::to_string(size * 8);
            // One size is enough for the cut and flipped forms; the flip falls in the middle of
            // the exported key.
            if (size == 28)
                SeedVariants(reader, name, bytes, bytes.size() / 2);
            else
                Seed(reader, name, bytes);
        }
        ecc_free(&key);
    }
    // The first line of a key in text form, while the exported keys are binary.
    Seed(reader, "not-a-key", "-----BEGIN PUBLIC KEY-----\n");
    Seed(reader, "empty", "");
}

// W5 setup files: empty, a few channels over several groups, and one at the
// limit of 300 channels.
void W5SetupFiles()
{
    const std::string reader = "w5_setup_file";
    CDeviceConfigT<Dev_WFT> document;
    CTelemetry2& telemetry = *document.GetTelemetry();
    std::ostringstream empty = Out();
    // Written before any channel is added, so this is a complete file with no channels. The seed
    // named "empty" at the end has no bytes at all.
    WriteW5SetupFile(telemetry, empty);
    Seed(reader, "empty-setup", empty.str());
    telemetry.CreateChannel(110, 0, 0);
    telemetry.CreateChannel(7065, 1, 3)->SetFilter(16);
    // Group 12 is the highest a setup has; the three channels also differ in rate and filter.
    telemetry.CreateChannel(300, 12, 6)->SetFilter(48);
    std::ostringstream few = Out();
    WriteW5SetupFile(telemetry, few);
    SeedVariants(reader, "three-channels", few.str(), 272 + 28);
    // Begins at 3 because three channels are already there, and so ends at 300 in all. The new ids
    // run from 403 to 699 and meet none of the first three.
    for (int i = 3; i < 300; ++i)
        telemetry.CreateChannel(static_cast<std::int16_t>(400 + i), i % 13, static_cast<std::int16_t>(i % 7));
    std::ostringstream full = Out();
    WriteW5SetupFile(telemetry, full);
    Seed(reader, "three-hundred", full.str());
    Seed(reader, "empty", "");
}

// First-generation telemetry setup files: empty and a short list.
void TelemetrySetupFiles()
{
    const std::string reader = "telemetry_setup_file";
    std::ostringstream empty = Out();
    WriteTelemetrySetupFile({}, empty);
    Seed(reader, "empty-list", empty.str());
    std::ostringstream few = Out();
    // Three pairs, the last with the id -1, so the list also carries a value that is no ordinary
    // channel.
    WriteTelemetrySetupFile({{110, 0}, {7065, 3}, {-1, 0}}, few);
    SeedVariants(reader, "three-ids", few.str(), 268);
    Seed(reader, "empty", "");
}

void TelemetryWarningFiles()
{
    // Writes an empty list and one with two warnings, then builds a file of the first format from
    // the start of the second one.
    const std::string reader = "telemetry_warning_file";
    CTelemetryWarningList list;
    std::ostringstream empty = Out();
    list.WriteStream(empty);
    Seed(reader, "empty-list", empty.str());
    CTelemetryWarning warning;
    COMPARISON comparison = NewComparison();
    comparison.Channel = 110;
    comparison.Value = 100;
    warning.AddCondition(comparison);
    warning.Message = "Too fast";
    list.Add(warning);
    // A warning with no condition and no message, beside the filled one.
    list.Add(CTelemetryWarning());
    std::ostringstream two = Out();
    list.WriteStream(two);
    // Past the description chunk of 256 bytes and a header of 16, this is the third byte of the
    // first record.
    SeedVariants(reader, "two-warnings", two.str(), 256 + 16 + 2);
    // The first format: one record of channel 110 with both limits.
    std::string old = two.str().substr(0, 256);
    old[8] = 1;
    // The byte 64 into the description block is set to 2, the number of chunks this file ends up
    // with.
    old[16 + 64] = 2;
    std::string record(64, '\0');
    // Single bytes are enough, as the values are small and the high bytes are already zero. The
    // limits 10 and 90 are each followed by a 1.
    record[0] = 110;
    record[2] = 10;
    record[4] = 1;
    record[6] = 90;
    record[8] = 1;
    std::ostringstream chunk = Out();
    WriteChunkHeader(64, 1, "TELWARN", chunk);
    // Offset 264 is the version of the record's chunk, again eight bytes behind the start of its
    // tag.
    SeedVariants(reader, "version-1", old + chunk.str() + record, 256 + 8);
    Seed(reader, "empty", "");
}

// Hardware type, the slave's descriptor, the device block length and a
// pattern the block is made of.
std::string GexnetInput(std::uint8_t type, std::uint16_t descriptorSize, std::uint16_t version, std::uint32_t maxSize,
                        std::uint16_t header, std::uint16_t input, std::uint16_t speed, std::uint16_t blockLength)
{
    // One byte for the type, then nine words with the low byte first, which makes 19 bytes before
    // the pattern.
    std::string bytes(1, static_cast<char>(type));
    auto word = [&bytes](std::uint16_t value) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
    };
    word(descriptorSize);
    word(version);
    // The 32-bit size goes as two words, the high one first: 0x10000 becomes the words 1 and 0.
    word(static_cast<std::uint16_t>(maxSize >> 16));
    word(static_cast<std::uint16_t>(maxSize & 0xFFFF));
    word(header);
    word(input);
    word(speed);
    word(0);
    word(blockLength);
    // The pattern has the values 1 to 251, never 0. Its length is not a multiple of four, so
    // repeats do not line up with the fields of the block.
    for (int i = 0; i < 251; ++i)
        bytes += static_cast<char>(1 + i);
    return bytes;
}

void GexnetFormats()
{
    const std::string reader = "gexnet_format";
    const auto block = static_cast<std::uint16_t>(kDeviceBlockCheckedSize);
    // One seed for each type from 0 to 10, all with the same descriptor, so only the type decides
    // how they differ.
    for (std::uint8_t type = 0; type <= 10; ++type)
        Seed(reader, "type-" + std::to_string(type), GexnetInput(type, 16, 120, 0x10000, 16, 12, 52, block));
    Seed(reader, "larger-fields", GexnetInput(4, 16, 129, 0x10000, 40, 20, 60, block));
    // From here on each seed differs from type-4 in one value only: version 130 for 120, a header
    // of 15 for 16, a maximum size of 100, a block one byte short, a descriptor of 15 for 16.
    Seed(reader, "version-130", GexnetInput(4, 16, 130, 0x10000, 16, 12, 52, block));
    Seed(reader, "short-header", GexnetInput(4, 16, 120, 0x10000, 15, 12, 52, block));
    Seed(reader, "no-room", GexnetInput(4, 16, 120, 100, 16, 12, 52, block));
    Seed(reader, "short-block", GexnetInput(4, 16, 120, 0x10000, 16, 12, 52, block - 1));
    Seed(reader, "wrong-descriptor", GexnetInput(4, 15, 120, 0x10000, 16, 12, 52, block));
}

// A version-1 table file: one method code, two column exponents, the points.
std::string CalTableVersionOne(std::int16_t code, std::int16_t xExponent, std::int16_t yExponent,
                               const std::vector<std::pair<std::int16_t, std::int16_t>>& points)
{
    std::ostringstream out(std::ios::binary);
    TFileDescriptionBlock block;
    block.SetDescription("Calibration table");
    // The file, description, two column and table chunks.
    block.ChunkCount = 5;
    block.EndMarker = TFileDescriptionBlock::kEndMarker;
    WriteChunkHeader(TFileDescriptionBlock::kSize, 1, "CALFILE", out);
    StreamWriteDescriptionBlock(block, out);
    unsigned char description[48] = {};
    const auto count = static_cast<std::int16_t>(points.size());
    // The number of points goes first in the zeroed 48 bytes and the method code at offset 4. Both
    // are copied as two bytes in the machine's own order.
    std::memcpy(description, &count, 2);
    description[2] = 2;
    std::memcpy(description + 4, &code, 2);
    const std::string text = "sensor notes";
    // The length covers the 48 bytes and the 12 characters of the text behind them, 60 in all. The
    // body is then written in two pieces that must add up to it.
    WriteChunkHeader(static_cast<std::int32_t>(48 + text.size()), 1, "CALDESC", out);
    out.write(reinterpret_cast<const char*>(description), sizeof description);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // One chunk for each column, x before y, with the exponent at offset 4.
    for (std::int16_t exponent : {xExponent, yExponent}) {
        unsigned char column[16] = {};
        column[0] = 16;
        std::memcpy(column + 4, &exponent, 2);
        WriteChunk(column, sizeof column, 1, "CAL_COL", out);
    }
    // Two 16-bit numbers for each point, so two points make a body of 8 bytes.
    WriteChunkHeader(static_cast<std::int32_t>(4 * points.size()), 1, "CALTABL", out);
    for (const auto& [x, y] : points) {
        WriteStreamShort(out, x);
        WriteStreamShort(out, y);
    }
    return out.str();
}

void CalTableFiles()
{
    const std::string reader = "cal_table_file";
    CKvrCalTable table;
    table.MeasurementMethod = 2;
    table.InputUnits = DisplayUnits(16, 1, 0, -1);
    table.OutputUnits = DisplayUnits(1, 0, 0, -1);
    // Three rising points; with the units and the gain this gives a table in which each part holds
    // something.
    table.Points = {{0.5, -10.0}, {2.5, 40.0}, {4.5, 120.0}};
    table.HasGain = true;
    table.Gain = 4.0;
    std::ostringstream written(std::ios::binary);
    table.Write(written);
    SeedVariants(reader, "version-2", written.str(), 256 + 16 + 4);
    // Only the points go. Method, units and gain stay, so the second file differs in its table and
    // not in its settings.
    table.Points.clear();
    std::ostringstream empty(std::ios::binary);
    table.Write(empty);
    Seed(reader, "version-2-empty", empty.str());
    SeedVariants(reader, "version-1", CalTableVersionOne(10, -3, -1, {{100, 0}, {2500, 1234}}), 256 + 16 + 4);
    // Same builder with other method codes and a single point, so the code decides which way the
    // reader goes.
    Seed(reader, "version-1-frequency", CalTableVersionOne(70, 1, 0, {{50, 1}}));
    Seed(reader, "version-1-unsupported", CalTableVersionOne(60, 0, 0, {{1, 1}}));
}

// The 20-point and 20 x 20 files are also the golden files of the table tests.
void AuxTableFiles()
{
    const std::string reader = "aux_table_file";
    std::ostringstream table2D = Out();
    WriteAuxTable2D(auxtabletest::Sample2D(), table2D);
    SeedVariants(reader, "table-2d-20-points", table2D.str(), 336 + 2);
    std::ostringstream table3D = Out();
    WriteAuxTable3D(auxtabletest::Sample3D(), table3D);
    SeedVariants(reader, "table-3d-20x20", table3D.str(), 336 + 2);
    std::ostringstream small = Out();
    // Three by two in place of the full 20 by 20, with sides that differ so that mixed-up rows and
    // columns show.
    WriteAuxTable3D(auxtabletest::Sample3D(3, 2), small);
    Seed(reader, "table-3d-3x2", small.str());
    std::ostringstream empty = Out();
    WriteAuxTable2D(auxtabletest::Sample2D(0), empty);
    Seed(reader, "table-2d-empty", empty.str());
    std::string count21 = table2D.str();
    // Byte 338 holds the number of points. It now says 21, while the file was written with 20; the
    // flipped variants above change the same byte.
    count21[336 + 2] = 21;
    Seed(reader, "table-2d-count-21", count21);
}

void ReferenceLapFiles()
{
    using reflaptest::Td1;
    const std::string reader = "reference_lap_file";
    // Every channel below carries 40 samples to match the 40 of the lap. The later seeds are
    // copies of this lap, each changed in its own way, so the base must stay as it is.
    Td1 lap = reflaptest::EvenLap(40);
    lap.Header.beacon_offset = 2;
    lap.Header.correction = 15;
    lap.Channels = {{0, std::vector<std::int16_t>(40, 7)}, {1, std::vector<std::int16_t>(40, -7)}};
    SeedVariants(reader, "two-channels", lap.Bytes(), 6);
    Td1 duplicate = lap;
    // A third channel with the id 0, which the first channel already has.
    duplicate.Channels.push_back({0, std::vector<std::int16_t>(40, 1)});
    Seed(reader, "duplicate-channel", duplicate.Bytes());
    Td1 loop = lap;
    // The chain of channels leads back on itself, so a reader that only follows links would not
    // come to an end.
    loop.LoopBack = true;
    Seed(reader, "chain-loop", loop.Bytes());
    Td1 past = lap;
    past.PastTheEnd = true;
    Seed(reader, "chain-past-end", past.Bytes());
    Td1 before = lap;
    // A negative offset together with no channel chain at all.
    before.Header.beacon_offset = -3;
    before.Unchained = true;
    Seed(reader, "beacon-before-start-no-channels", before.Bytes());
    // As many samples as the format's limit kMaxPoints allows.
    Td1 most = reflaptest::EvenLap(reference_lap::kMaxPoints);
    Seed(reader, "five-thousand-samples", most.Bytes());
    // Values near the top of 32 bits. Adding the correction 32767 to 0xFFFFFFF0 in 32 bits would
    // wrap round to 32751.
    Td1 large({0, 0xFFFFFFF0u}, {0, 0xFFFFFFF0u});
    large.Header.lap_time = 0xFFFFFFFFu;
    large.Header.lap_distance = 0xFFFFFFFFu;
    large.Header.correction = 32767;
    large.Header.beacon_offset = -32768;
    Seed(reader, "largest-values", large.Bytes());
    // Neither array rises: both drop after the first value, jump to the largest number and fall
    // again, so a search that expects sorted data is put to the test.
    Td1 unsorted({300, 100, 0xFFFFFFFFu, 5}, {50, 10, 0xFFFFFFFFu, 0});
    Seed(reader, "unsorted-arrays", unsorted.Bytes());
}

} // namespace


// Log images as the fuzz target takes them: without the configuration bytes.
void LogImages()
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "kvr_seed_logimage";
    auto image = [&](std::uint32_t what, const std::string& custom, const std::string& id, int records) {
        CLogImageWriter writer;
        if (!writer.Create(file.string()))
            throw std::runtime_error("cannot write " + file.string());
        // The writer needs a configuration, so zeros are handed in; the last line of this function
        // takes them out again.
        const std::vector<std::uint8_t> config(log_image::kConfigBytes, 0);
        writer.WriteHeader(what, 1234, 170, config.data(), custom);
        std::vector<std::uint8_t> status(log_image::kStatusBytes, 0);
        writer.WriteDeviceBlocks(what, id, status.data(), nullptr, nullptr);
        for (int n = 0; n < records; ++n) {
            // Each record is filled with one byte value. Then its first eight bytes are set to a
            // kind that goes 0, 1, 2 and round again and to a frame count of n + 1.
            std::vector<std::uint8_t> record(64 + log_image::kRecordHeaderBytes, 0x5A);
            const std::uint32_t kind = static_cast<std::uint32_t>(n % 3);
            const std::uint32_t frames = static_cast<std::uint32_t>(n + 1);
            std::memcpy(record.data(), &kind, 4);
            std::memcpy(record.data() + 4, &frames, 4);
            writer.WriteSectorRecord(record.data(), static_cast<std::uint32_t>(record.size()));
        }
        // Closing comes before reading, so that everything written is in the file.
        writer.Close();
        std::ifstream in(file, std::ios::binary);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(file);
        // Joins the header to what follows the configuration and leaves out the kConfigBytes
        // between them.
        return all.substr(0, log_image::kHeaderBytes) + all.substr(log_image::kHeaderBytes + log_image::kConfigBytes);
    };
    SeedVariants("log_image", "logged-data", image(LogWhatLoggedData, "ab", "KVR V1.5", 3), 17);
    // The value 7 has its three lowest bits set and so asks for several blocks at once; the id is
    // a text of 1024 characters with no end mark.
    SeedVariants("log_image", "all-blocks", image(7, "", std::string(1024, 'v'), 2), 52 + 408 + 3);
    // No records, no id and no custom text: the shortest image of the three.
    Seed("log_image", "engine-logs", image(LogWhatEngineLogs, "", "", 0));
}

// Drive parts as the fuzz target takes them: a reader byte, then the file.
void UsbLogParts()
{
    const FileSystemLog::UsbLogKeys keys = usbtest::TestKeys();
    // The serial number and the keys must be the ones the fuzz target uses, because the decryption
    // key is made from them. With others every encrypted seed would be refused at once.
    const std::array<std::uint8_t, 4> identity = usbtest::IdentityBytes(12345, keys);
    // The target takes an even first byte as an encrypted part and an odd one as a sector. For
    // sectors it also gives the frame width: 3 means 1 + 3 / 2 = 2 words, 5 means 3 words.
    auto withReader = [](char reader, const std::vector<std::uint8_t>& file) {
        return std::string(1, reader) + std::string(file.begin(), file.end());
    };
    std::vector<std::uint8_t> table(128);
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<std::uint8_t>(i);
    SeedVariants("usb_log_part", "c4", withReader(0, usbtest::Encrypt(table, identity, keys)), 1 + 48 + 5);
    Seed("usb_log_part", "c5", withReader(2, usbtest::Encrypt({1, 2, 3, 4}, identity, keys)));
    // The same 128 bytes as c4, with 100000 passed as the length, so the part announces far more
    // than it holds.
    Seed("usb_log_part", "long-claim", withReader(4, usbtest::Encrypt(table, identity, keys, 100000)));
    SeedVariants("usb_log_part", "sector", withReader(3, usbtest::SectorFile(7, 40, 9)), 1 + 8);
    Seed("usb_log_part", "sector-short", withReader(5, std::vector<std::uint8_t>(200, 1)));
}

void LoggingSetupFiles()
{
    // Writes a list of channels as a file in memory; the older and the unknown version below are
    // patched from its output.
    const auto file = [](const std::vector<LoggedChannel>& channels) {
        std::ostringstream out = Out();
        WriteLoggingSetupFile(channels, out);
        return out.str();
    };
    Seed("logging_setup_file", "empty", file({}));
    SeedVariants("logging_setup_file", "three-channels",
                 file({{40, 3, true, nullptr}, {110, 13, false, nullptr}, {7429, 15, true, nullptr}}), 268);
    // Version 1: 4-byte records; a rate code of 99.
    std::string old = file({});
    // The description chunk takes 256 bytes, so 264 is the version of the next chunk and 268 its
    // length: 16 for the header and 8 for two records.
    old[264] = 1;
    old[268] = 16 + 8;
    // Two records with the low byte first: channel 40 at rate 3 and channel 41 at rate 99.
    old += std::string("\x28\0\x03\0\x29\0\x63\0", 8);
    Seed("logging_setup_file", "version-1", old);
    std::string other = file({{40, 3, true, nullptr}});
    // The contents stay in the present form and only the version number differs.
    other[264] = 2;
    Seed("logging_setup_file", "version-2", other);
}

// A record's file as its own Save writes it.
std::string SavedRecord(CDetailsFile& record)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "kvr_seed_details";
    // Save writes to the name held by the record, so the name is set first. Afterwards the record
    // still points at the removed file; saving it again through this function sets the name anew.
    record.SetFileName(file.string());
    if (!record.Save())
        throw std::runtime_error("cannot write " + file.string());
    std::ifstream in(file, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    return all;
}

void DetailsFiles()
{
    // Records make their folders and an event save stamps the settings: both
    // go to a private home that goes with the run.
    std::string home = (std::filesystem::temp_directory_path() / "kvr-seed-details-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so home holds the real folder name
    // from here on.
    if (mkdtemp(home.data()) == nullptr)
        throw std::runtime_error("cannot make " + home);
    // Copied into a string before the change, because the pointer getenv returns may no longer be
    // good once setenv has run.
    const std::string previousHome = getenv("HOME") != nullptr ? getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    const CScopedRegistryHives hives(RegistryHivePaths{QString::fromStdString(home + "/user.db"),
                                                       QString::fromStdString(home + "/machine.db")});
    // On leaving the function, the private folder is removed and HOME gets its former value, so
    // the later steps run in the user's own surroundings.
    struct Cleanup {
        std::string Home, Previous;
        ~Cleanup()
        {
            std::filesystem::remove_all(Home);
            setenv("HOME", Previous.c_str(), 1);
        }
    } cleanup{home, previousHome};

    CVenue venue;
    WriteDetailsText(venue.Data->VenueName, "Sandown");
    WriteDetailsText(venue.Data->LoggingDirectory, "/data/logged");
    WriteDetailsText(venue.Data->VenueComments, "Clockwise, 3.1 km");
    venue.Data->VenueType = 2;
    venue.Data->VenueLength = 310000;
    venue.Data->BestLapSeconds = 71;
    venue.Data->BestLapHundredths = 55;
    // Coordinates are degrees times ten million: -375000000 stands for -37.5 and 1450000000 for
    // 145.
    venue.Data->GpsPoints[0] = {1450000000, -375000000};
    venue.Data->GpsPoints[1] = {1450000001, -373698526};
    // The smallest and largest int, about 214.7 degrees either way, lie outside any real latitude
    // or longitude.
    venue.Data->GpsPoints[5] = {INT32_MIN, INT32_MAX};
    venue.Data->GpsNotation = 1;
    SeedVariants("details_file", "venue", SavedRecord(venue), 2386 + 3);

    CVehicle vehicle;
    WriteDetailsText(vehicle.Data->Description, "Blue car");
    std::memset(vehicle.Data->VIN, 'V', sizeof vehicle.Data->VIN); // no NUL within the field
    WriteDetailsText(vehicle.Data->Driver, "Ann");
    WriteDetailsText(vehicle.Data->RecentDrivers[0], "Ann");
    WriteDetailsText(vehicle.Data->RecentDrivers[1], "Bob");
    vehicle.Data->DashSerialNumber = 4321;
    vehicle.Data->DiffRatioFirst = 37;
    vehicle.Data->DiffRatioSecond = 9;
    SeedVariants("details_file", "vehicle", SavedRecord(vehicle), 64);

    CEvent event;
    WriteDetailsText(event.Data->EventName, "Club Sprint");
    WriteDetailsText(event.Data->CreationDate, "14/03/2026");
    WriteDetailsText(event.Data->Session, "Practice 2");
    Seed("details_file", "event", SavedRecord(event));
    // The same event record with one byte more, so its length no longer fits the record exactly.
    Seed("details_file", "one-more", SavedRecord(event) + "x");
}

void GpsTexts()
{
    const CGpsDecimalDegreesView decimal;
    const CGPSDegreesMinutesSecondsView dms;
    const CGPSDegreesDecimalMinutesView dm;
    int n = 0;
    // Numbers the texts as they come and puts a byte in front: 1 for a decimal comma, 0 for a
    // point. That byte has to match the separators the text was written with.
    const auto seed = [&n](char separator, const std::string& text) {
        Seed("gps_text", "text-" + std::to_string(n++), std::string(1, separator == ',' ? '\x01' : '\x00') + text);
    };
    for (char separator : {'.', ','}) {
        // The separators apply only within this loop body, so the views write with them and the
        // former ones are back afterwards.
        ScopedLocaleSeparators separators(LocaleSeparators{separator, ':'});
        // Six values in three formats for two separators make 36 texts, so those typed by hand
        // start at text-36. The values include zero and both ends, 90 and 180 degrees.
        for (std::int32_t value : {-375000000, -373698526, 370000001, 0, 900000000, 1800000000}) {
            seed(separator, decimal.FormatLatitude(value));
            seed(separator, dms.FormatLatitude(value));
            seed(separator, dm.FormatLongitude(value));
        }
    }
    // All are marked as using a decimal point, so the one with a comma has the wrong separator.
    // Others lie just past 90 degrees, carry extra spaces or join two coordinates in one text.
    for (const char* text : {"+37.5", "-37,5", "375", "90.0000001", "37 30' S", "37 30.0' S", " 37  22'  11.4694\" s ",
                             "999 59' 59.9999\" E", "-37.3698526131.0353098"})
        seed('.', text);
}

// HEX files written with the tests' S-record writer: GEX and logger images
// with their versions, line ends of both kinds, and near misses.
void HexFiles()
{
    using kvrtest::SRecord;
    // A firmware image with its name and version inside, so the reader finds something to
    // recognise at the given address.
    const auto rqv3 = kvrtest::VersionedFirmware("RQV3 V", "5.21");
    SeedVariants("hex_file", "rqv3", kvrtest::SRecordImage(0x100000, rqv3), 40);
    Seed("hex_file", "rqv3-crlf", kvrtest::SRecordImage(0x100000, rqv3, 0, "\r\n"));
    const auto gex = kvrtest::VersionedFirmware("GEX V", "2.05");
    // After the image come a type 3 record, which has a 32-bit address, and the type 7 record that
    // ends such a file.
    Seed("hex_file", "gex-two-regions",
         kvrtest::SRecordImage(0x0, gex) + SRecord(3, 0x04003000, {0x12, 0x34}) + SRecord(7, 0, {}));
    Seed("hex_file", "outside-regions", SRecord(3, 0x04001000, {1, 2}));
    // The address is the last byte before 0x200000, so the first byte of data fits and the other
    // two lie beyond it.
    Seed("hex_file", "past-region-end", SRecord(2, 0x200000 - 1, {1, 2, 3}));
    // States a count of 9, where two address bytes, three data bytes and the checksum make 6.
    Seed("hex_file", "count-too-large", SRecord(1, 0x100, {1, 2, 3}, "\n", 9));
    // The count 3 covers the address and the checksum, which leaves no data. The checksum is
    // right: the sum is 03 and its complement FC.
    Seed("hex_file", "short-record", "S1030000FC\n");
    Seed("hex_file", "empty-line", "\n" + SRecord(1, 0x100, {1}));
}

void EngineLogFiles()
{
    const auto file = [](int count) {
        EngineLogPairs pairs(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Zeroes the whole pair, gaps between members included, so the file has the same bytes
            // on each run.
            std::memset(static_cast<void*>(&pairs[i]), 0, sizeof pairs[i]);
            pairs[i].first.Count = 1;
            pairs[i].first.Conditions[0].Channel = static_cast<std::int16_t>(40 + i);
            // A reserved byte that is not zero shows whether a read and a write keep it.
            pairs[i].first.Reserved[2] = 0x5A;
            for (int w = 0; w < engine_log::kDataWords; ++w)
                pairs[i].second.Words[w] = static_cast<std::uint32_t>(1000 * i + w);
        }
        std::ostringstream out = Out();
        WriteEngineLogFile(pairs, out);
        return out.str();
    };
    Seed("engine_log_file", "empty", file(0));
    SeedVariants("engine_log_file", "four-logs", file(4), 16 + 64);
    // A count of 9 over one pair.
    std::string short_ = file(1);
    // Changes the count inside the description block and leaves the single pair as it was.
    short_[16 + 64] = 9;
    Seed("engine_log_file", "count-past-end", short_);
    std::string version = file(1);
    // Behind the description chunk of 256 bytes, byte 8 of the next chunk is its version.
    version[256 + 8] = 2;
    Seed("engine_log_file", "version-2", version);
}

// The input, output and comms sections of an RQV2 image: configured records
// of every kind, expanders found by their CAN sections, a resistance table.
void Gen2Imports()
{
    // The three sections lie one after another in one buffer, all zero at first. The offsets below
    // are relative to the start of their section, so each access adds the lengths before it.
    std::string bytes(gen2::kInputsBytes + gen2::kOutputsBytes + gen2::kDashCommsBytes, '\0');
    // Writes a 16-bit value with the low byte first. The place must lie inside the buffer, as
    // nothing here makes it grow.
    auto put = [&](std::size_t at, std::int16_t value) {
        bytes[at] = static_cast<char>(value & 0xFF);
        bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    };
    // The channel goes to the start of a record and the method to offset 4. From offset 6 comes an
    // inner part, of which three values are set.
    auto record = [&](std::size_t at, std::int16_t channel, std::int16_t method) {
        put(at, channel);
        put(at + 4, method);
        put(at + 6 + 2, 4000);
        put(at + 6 + 44, 100);
        put(at + 6 + 84, 2);
    };
    for (int i = 0; i < 21; ++i)
        record(176 * static_cast<std::size_t>(i), static_cast<std::int16_t>(600 + i), i == 3 ? 140 : 20);
    record(gen2::kLambdaOffset, 630, 50);
    put(gen2::kSwitchOffset, 631);
    record(gen2::kDigitalOffset, 632, 160);
    record(gen2::kDigitalOffset + 178, 633, 150);
    record(gen2::kSpeedOffset, 634, 70);
    put(gen2::kSpeedOffset + 164, 1);
    // The second speed record starts 244 bytes after the first and has its extra value in another
    // place, 236 in place of 164.
    record(gen2::kSpeedOffset + 244, 635, 70);
    put(gen2::kSpeedOffset + 244 + 236, 20);
    record(gen2::kExpanderAnalogOffset[0], 640, 20);
    record(gen2::kExpanderDigitalOffset[1], 641, 160);
    put(gen2::kExpanderTypeOffset[1], 1);
    const std::size_t outputs = gen2::kInputsBytes;
    // Output records take 40 bytes. The value at offset 20 goes from 1 to 6 four times over, so
    // each one occurs.
    for (int i = 0; i < 24; ++i) {
        put(outputs + 40 * static_cast<std::size_t>(i) + 20, static_cast<std::int16_t>(1 + i % 6));
        put(outputs + 40 * static_cast<std::size_t>(i) + 22, 1);
    }
    const std::size_t comms = gen2::kInputsBytes + gen2::kOutputsBytes + 8052;
    put(comms, 12);
    put(comms + 7888, 244);
    // The number 15 is the exact length of the text. A different one would shift everything behind
    // it, because replace can change the size of the string. The same holds for the 31 below.
    bytes.replace(comms + 7894, 15, "Expander Inputs");
    // The second section begins 8044 bytes after the first and is filled in the same way.
    put(comms + 8044, 15);
    put(comms + 8044 + 7888, 255);
    bytes.replace(comms + 8044 + 7894, 31, "Expander Outputs (2nd Expander)");
    // Hits the high byte of the 20 stored just before it, at offset 236, which makes it 0x8014, or
    // -32748 as a signed number.
    SeedVariants("gen2_import", "records", bytes, gen2::kSpeedOffset + 244 + 237);
    Seed("gen2_import", "inputs-only", bytes.substr(0, gen2::kInputsBytes));
}

// The online viewers' builders: a diagnostic table with events of every
// kind, counts beyond their arrays, engine logs with clipped and full ranges,
// tell-tale sections with channels missing in the middle.
void OnlineViewers()
{
    const auto put16 = [](std::string& bytes, std::size_t at, std::uint16_t value) {
        bytes[at] = static_cast<char>(value & 0xFF);
        bytes[at + 1] = static_cast<char>(value >> 8);
    };
    // The high word goes first, but each word has its low byte first: 90000, or 0x00015F90, is
    // stored as 01 00 90 5F.
    const auto put32 = [&](std::string& bytes, std::size_t at, std::uint32_t value) {
        put16(bytes, at, static_cast<std::uint16_t>(value >> 16));
        put16(bytes, at + 2, static_cast<std::uint16_t>(value));
    };
    // Mode 0: table and counter as read (high word first), then the section.
    std::string diag(1 + 3600 + 4 + 1502, '\0');
    // Four entries of twelve bytes: two values, a 16-bit code and a byte at offset 11. In the
    // second the second value is 0, the third starts from zeros, and in the fourth the second
    // value is smaller than the first.
    const std::uint32_t events[][4] = {{90000, 92500, 2, 1}, {100000, 0, 65535, 0}, {0, 0, 9, 3}, {500, 400, 7, 200}};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t at = 1 + i * 12;
        put32(diag, at, events[i][0]);
        put32(diag, at + 4, events[i][1]);
        put16(diag, at + 8, static_cast<std::uint16_t>(events[i][2]));
        diag[at + 11] = static_cast<char>(events[i][3]);
        // Byte 10 is still zero while the sum is taken, and then gets what brings the twelve bytes
        // to a multiple of 256. The first entry adds up to 433, which leaves 177, so the byte is
        // 256 - 177 = 79. The fourth would need 171 but gets 0x5A, so its check does not hold.
        unsigned sum = 0;
        for (std::size_t k = 0; k < 12; ++k)
            sum += static_cast<std::uint8_t>(diag[at + k]);
        diag[at + 10] = static_cast<char>(i == 3 ? 0x5A : (256 - (sum & 0xFF)) & 0xFF);
    }
    put32(diag, 1 + 3600, 180000);
    // The section starts behind the mode byte, the 3600 bytes of the table and the four of the
    // counter.
    const std::size_t section = 1 + 3604;
    put16(diag, section + 1472, 2);
    put16(diag, section + 92 + 84, 1);
    put16(diag, section + 92, 40);
    // Changes the code of the first entry without a new check byte, so that entry no longer adds
    // up.
    SeedVariants("online_viewers", "diag-events", diag, 1 + 8);
    std::string counts = diag;
    // 0xFFFF is -1 when read as a signed 16-bit number.
    put16(counts, section + 1472, 0xFFFF);
    Seed("online_viewers", "diag-negative-count", counts);
    // Works on in the same copy: the count is now large and positive, and the inner count takes
    // the largest signed value.
    put16(counts, section + 1472, 300);
    put16(counts, section + 92 + 84, 32767);
    Seed("online_viewers", "diag-counts-beyond", counts);

    // Mode 1: area 600 x 300, 1000 timer counts a second, then the record.
    std::string histogram(1 + 6 + 816, '\0');
    histogram[0] = 1;
    put16(histogram, 1, 600);
    put16(histogram, 3, 300);
    put16(histogram, 5, 1000);
    // Word 0 of the record starts at byte 7, behind the mode byte and three 16-bit values. The
    // record has 816 / 4 = 204 words: three at the front and 201 bins.
    const auto word = [&](std::string& bytes, std::size_t index, std::uint32_t value) {
        std::memcpy(&bytes[7 + index * 4], &value, 4);
    };
    word(histogram, 1, 1234);
    word(histogram, 2, 100);
    // The first bin set is 900 and the others 50, so one bar stands far above the rest.
    for (std::uint32_t bin = 2; bin <= 30; ++bin)
        word(histogram, 3 + bin, bin == 2 ? 900 : 50);
    Seed("online_viewers", "histogram-clipped", histogram);
    std::string full = histogram;
    // Every bin is near the largest 32-bit number, so a total kept in 32 bits wraps after two of
    // them.
    for (std::uint32_t bin = 0; bin < 201; ++bin)
        word(full, 3 + bin, 0xFFFFFFFFu - bin);
    Seed("online_viewers", "histogram-full", full);
    // Width, height and timer rate all become zero, the values a scale would be divided by or
    // multiplied with.
    put16(full, 1, 0);
    put16(full, 3, 0);
    put16(full, 5, 0);
    Seed("online_viewers", "histogram-no-area", full);

    // Mode 2: the min/max section, then the values.
    std::string telltales(1 + 9404 + 80, '\0');
    telltales[0] = 2;
    // The 0 leaves the second entry without a channel, and the channel 40 occurs twice, so neither
    // a stop at the first gap nor a search by channel gives the right entry.
    const std::int16_t channels[] = {40, 0, 1234, 40};
    for (std::size_t i = 0; i < 4; ++i) {
        put16(telltales, 1 + 3962 + i * 136, static_cast<std::uint16_t>(channels[i]));
        put16(telltales, 1 + 3962 + i * 136 + 8, static_cast<std::uint16_t>(i));
    }
    // The count takes the last two bytes of the 9404-byte section.
    put16(telltales, 1 + 9402, 4);
    for (std::size_t i = 0; i < 40; ++i)
        put16(telltales, 1 + 9404 + i * 2, static_cast<std::uint16_t>(100 + i));
    // Flips the low byte of the count, so 4 becomes 132.
    SeedVariants("online_viewers", "telltales", telltales, 1 + 9402);
    // One more than the 40 values that follow the section.
    put16(telltales, 1 + 9402, 41);
    Seed("online_viewers", "telltales-count-beyond", telltales);
}

// Comms setup files: a serial and a CAN file of the current version and a
// serial file of record version 8.
void CommsSetupFiles()
{
    const std::string reader = "comms_setup_file";
    CDeviceCommsFiler filer(nullptr);
    RS232_COMMS_SETUP serial;
    serial.SetDeviceType(2);
    serial.SetBaudRate(115200);
    serial.SetName("Serial seed");
    DATA_INFO entry;
    entry.SetReceivedChannel(1234);
    entry.SetMask(0x00FF0000);
    // The entry goes to the first place and the count of its section is raised to 1; both are
    // needed for the entry to belong to the setup.
    serial.SetEntry(0, entry);
    serial.SetChannelCount(0, 1);
    std::ostringstream serialFile = Out();
    filer.WriteRs232File(serial, serialFile);
    SeedVariants(reader, "serial", serialFile.str(), 272 + 8);
    CAN_COMMS_SETUP can;
    can.SetDeviceType(7);
    can.SetCompound(true);
    can.SetExtended(true);
    can.SetBaseAddress(0x1D2200C7);
    // A section has 16 entries, so 3 x 16 is the first one of section 3, whose count the next line
    // sets.
    can.SetEntry(3 * 16, entry);
    can.SetChannelCount(3, 1);
    std::ostringstream canFile = Out();
    filer.WriteCanFile(can, canFile);
    // Offset 268 is the length field of the record's chunk, behind its tag and version.
    SeedVariants(reader, "can", canFile.str(), 256 + 12);
    // Takes over the description chunk of the present file; a record of the older version follows
    // in place of the new one.
    std::string old = serialFile.str().substr(0, 256);
    std::ostringstream oldRecord = Out();
    WriteChunk(std::string(8046, '\0').data(), 8046, 8, "RS232I_", oldRecord);
    old += oldRecord.str();
    // The first byte of the record's body, behind 256 + 16 bytes, in a record that is otherwise
    // all zeros.
    old[272] = 3;
    SeedVariants(reader, "serial-v8", old, 272 + 7902);
    Seed(reader, "empty", "");
}

// The logger's configuration memory as a send leaves it: the customisation
// block of a new configuration behind the image, raw and compressed.
void ConfigReaderReads()
{
    CDeviceConfigT<Dev_WFT> document;
    std::string raw = document.GetFiler()->BuildCustomisationBlock();
    // Filled up with zeros to whole groups of four bytes: 1001 becomes 1004. The compressed form
    // is treated the same way below, after it is complete.
    while (raw.size() % 4 != 0)
        raw.push_back('\0');
    std::vector<std::uint8_t> packed;
    {
        Compression::CodecPtr codec(Compression::GetCodec());
        Compression::CStlInStream<std::string::const_iterator> input(raw.begin(), raw.end());
        Compression::CStlOutStream<std::vector<std::uint8_t>> output(std::back_inserter(packed));
        codec->Compress(input, output);
        while (packed.size() % 4 != 0)
            packed.push_back(0);
    }
    // One byte of flags, the length of the block in two bytes with the low one first, the block
    // and the start of the image. The block must stay below 65536 bytes for its length to fit.
    const auto seed = [](std::uint8_t flags, const std::string& block, const std::string& imageStart) {
        std::string bytes(1, static_cast<char>(flags));
        bytes += static_cast<char>(block.size() & 0xFF);
        bytes += static_cast<char>(block.size() >> 8);
        return bytes + block + imageStart;
    };
    const std::string compressed(packed.begin(), packed.end());
    // The first 64 bytes of the image are enough to carry the version word at offset 4.
    const std::string imageStart(reinterpret_cast<const char*>(document.GetImage()), 64);
    Seed("config_reader", "raw-block", seed(0, raw, imageStart));
    Seed("config_reader", "compressed-block", seed(0, compressed, imageStart));
    Seed("config_reader", "no-block", seed(0, std::string(), imageStart));
    Seed("config_reader", "block-fields-as-stored", seed(2, compressed, imageStart));
    // Six bytes in place of the image start, with 150 (0x96) in the version word. The length is
    // given because the text begins with zero bytes.
    Seed("config_reader", "older-version", seed(1, raw, std::string("\0\0\0\0\x96\0", 6)));
}

// Gateway answers as the discovery service's client reads them: byte 0 the
// waiting command's kind (see the fuzz target), then the answer bytes, made
// by the service's own frame writer.
void ServiceGatewayResponses()
{
    const std::string reader = "service_gw_response";
    // Each header becomes a frame of its own, and the payload goes with the last one only, so an
    // answer in two parts has its data at the end. The first byte of each header below is the
    // header's own length.
    const auto answer = [](unsigned kind, const std::vector<std::vector<std::uint8_t>>& headers,
                           const std::vector<std::uint8_t>& payload = {}) {
        std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(kind)};
        for (std::size_t i = 0; i < headers.size(); ++i) {
            const bool last = i + 1 == headers.size();
            qrn::gw::AppendFrame(bytes, headers[i].data(), headers[i].size(), last ? payload.data() : nullptr,
                                 last ? payload.size() : 0);
        }
        return std::string(bytes.begin(), bytes.end());
    };
    SeedVariants(reader, "open", answer(0, {{5, 0x30, 3, 0, 0}}), 6);
    Seed(reader, "open-status-35", answer(0, {{5, 0x30, 0xFF, 0, 35}}));
    Seed(reader, "short-open", answer(1, {{5, 0x30, 4, 0, 0}}));
    Seed(reader, "close", answer(2, {{4, 0x31, 1, 0}}));
    SeedVariants(reader, "version", answer(3, {{7, 0x3F, 1, 0, 0, 4, 3}}), 9);
    // Two answers in a row with different fourth bytes, 200 and then 0, so the first has to be
    // passed over before the second is taken.
    Seed(reader, "version-late-then-own", answer(3, {{7, 0x3F, 1, 200, 0, 9, 9}, {7, 0x3F, 1, 0, 0, 4, 3}}));
    Seed(reader, "memory-mode", answer(4, {{5, 0x36, 1, 0, 0}}));
    Seed(reader, "message-mode", answer(5, {{5, 0x36, 1, 0, 0}}));
    Seed(reader, "erase", answer(6, {{5, 0x35, 1, 0, 0}}));
    Seed(reader, "rebase", answer(7, {{5, 0x3B, 1, 0, 0}}));
    Seed(reader, "set-response", answer(8, {{5, 0x3A, 1, 0, 0}}));

    std::vector<std::uint8_t> memory(1024);
    // Neighbouring bytes differ by 7 and the run repeats only after 256 bytes, so data shifted by
    // a few places can be seen.
    for (std::size_t i = 0; i < memory.size(); ++i)
        memory[i] = static_cast<std::uint8_t>(i * 7);
    // The last two header bytes give the payload length, high byte first: 0x0400 is the 1024 bytes
    // of memory.
    SeedVariants(reader, "examine", answer(9, {{7, 0x34, 1, 0, 0, 0x04, 0x00}}, memory), 500);
    const std::vector<std::uint8_t> shortRead(memory.begin(), memory.begin() + 100);
    // The fourth byte is 1 here, and the length of 100 matches the shortened data.
    Seed(reader, "examine-short-second", answer(9, {{7, 0x34, 1, 1, 0, 0, 100}}, shortRead));
    // A fifth byte other than zero, a length of zero and no payload.
    Seed(reader, "examine-status", answer(9, {{7, 0x34, 1, 0, 0x40, 0, 0}}));
    Seed(reader, "set", answer(10, {{7, 0x33, 1, 0, 0, 0x04, 0x00}, {7, 0x33, 1, 1, 0, 0x04, 0x00}}));

    std::vector<std::uint8_t> wire;
    // Three records with identifiers that follow each other, lengths from 1 to 3 and growing
    // times, each turned into the form sent over the wire.
    for (std::uint32_t i = 0; i < 3; ++i) {
        qrn::gw::CCanRecord record{0x9CF80000u + i, {1, 2, 3, 4, 5, 6, 7, 8}, static_cast<std::uint8_t>(i + 1),
                                   0x01020304u * i};
        std::uint8_t bytes[qrn::gw::kWireCanRecordSize];
        qrn::gw::ConvertCanToWireRecord(record, bytes);
        wire.insert(wire.end(), bytes, bytes + sizeof bytes);
    }
    // The stated length of 51 is shared by three records of 17 bytes.
    SeedVariants(reader, "receive", answer(11, {{7, 0x39, 1, 0, 0, 0, 51}}, wire), 14 + 20);
    Seed(reader, "receive-v3", answer(12, {{7, 0x39, 1, 1, 0, 0, 51}}, wire));
    Seed(reader, "receive-empty", answer(11, {{7, 0x39, 1, 0, 0, 0, 0}}));
    Seed(reader, "transmit", answer(13, {{7, 0x38, 1, 0, 0, 0x01, 0x54}, {7, 0x38, 1, 1, 0, 0, 17}}));
    // Kind 9 is waiting, as in the examine seeds, and no answer bytes follow.
    Seed(reader, "empty", std::string(1, '\x09'));
}

// The bytes a client's bus library sends for a call once its handshake is
// done: the library on one end of a socket pair, the server's side of the
// handshake answered ahead on the other.
std::string CallBytes(const char* path, const char* interface, const char* member,
                      const std::function<int(sd_bus_message*)>& append)
{
    // The first socket goes to the bus library, which closes it together with the bus. The second
    // plays the server and is closed here.
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        throw std::runtime_error("no socket pair");
    // The library's client sends its credentials' challenge and BEGIN at once.
    const std::string ok = "DATA\r\nOK 0102030405060708090a0b0c0d0e0f10\r\n";
    // The answer waits in the socket's buffer before the client starts, so one thread can play
    // both sides without either waiting for the other.
    if (::send(fds[1], ok.data(), ok.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(ok.size()))
        throw std::runtime_error("the handshake cannot be answered");
    sd_bus* bus = nullptr;
    sd_bus_message* call = nullptr;
    // The chain stops at the first failure. Passing of file descriptors is turned off before the
    // start, because the prepared answer has no line for it. The bus is not marked as a bus
    // client, so no Hello call comes before the one made here.
    if (sd_bus_new(&bus) < 0 || sd_bus_set_fd(bus, fds[0], fds[0]) < 0 || sd_bus_negotiate_fds(bus, 0) < 0 ||
        sd_bus_start(bus) < 0 ||
        sd_bus_message_new_method_call(bus, &call, "org.quarn.Discovery2", path, interface, member) < 0 ||
        append(call) < 0 || sd_bus_send(bus, call, nullptr) < 0 || sd_bus_flush(bus) < 0)
        throw std::runtime_error(std::string("cannot write the call ") + member);
    sd_bus_message_unref(call);
    // Closing the client's end, once the call has been flushed, is what lets the loop below see
    // the end of the data; with it open, read would wait.
    sd_bus_close_unref(bus);
    std::string sent;
    char buffer[65536];
    for (ssize_t count; (count = ::read(fds[1], buffer, sizeof buffer)) > 0;)
        sent.append(buffer, static_cast<std::size_t>(count));
    ::close(fds[1]);
    // All up to and including this line belongs to the handshake; the 7 added below is the length
    // of BEGIN and its line end.
    const std::size_t begin = sent.find("BEGIN\r\n");
    if (begin == std::string::npos)
        throw std::runtime_error("no handshake");
    return sent.substr(begin + 7);
}

// Writes one call per seed: proper ones first, then calls with unfit arguments, and at the end
// values that are too long, too many or nested too deep. The arguments are built by small
// functions, as sd-bus needs the message created first.
void BusCalls()
{
    const std::string reader = "service_bus_call";
    const char* const object = "/org/quarn/Discovery2";
    const char* const service = "org.quarn.Discovery2";
    const auto call = [&](const char* member, const std::function<int(sd_bus_message*)>& append) {
        return CallBytes(object, service, member, append);
    };
    // Returns 0 because CallBytes takes a negative number as a failure.
    const auto none = [](sd_bus_message*) { return 0; };
    Seed(reader, "list-devices", call("ListDevices", none));
    // The flipped byte lands in the last string: not UTF-8 any more.
    const std::string find = call("FindDevices", [](sd_bus_message* m) {
        return sd_bus_message_append(m, "ss", "serial", "12345");
    });
    // The message ends with the text 12345 and its closing zero, so two bytes before the end is
    // the digit 5.
    SeedVariants(reader, "find-devices", find, find.size() - 2);
    Seed(reader, "get-device", call("GetDevice", [](sd_bus_message* m) {
        return sd_bus_message_append(m, "ss", "_quarn-kvr._udp", "KVR 12345");
    }));
    Seed(reader, "add-service-type-bad-form", call("AddServiceType", [](sd_bus_message* m) {
        return sd_bus_message_append(m, "s", "quarn._sctp");
    }));
    Seed(reader, "resolve-location", call("ResolveLocation", [](sd_bus_message* m) {
        return sd_bus_message_append(m, "sss", "_quarn-kvr._udp", "KVR 12345", "eth0/192.168.1.20");
    }));
    Seed(reader, "ping-too-long", call("Ping", [](sd_bus_message* m) {
        return sd_bus_message_append(m, "ssu", "_quarn-kvr._udp", "KVR 12345", 20000u);
    }));
    Seed(reader, "announce", call("Announce", [](sd_bus_message* m) {
        return sd_bus_message_append(m, "ssqi", "_quarn-kvr._udp", "Bench", static_cast<std::uint16_t>(61600), 0);
    }));
    Seed(reader, "announce-properties", call("SetAnnounceProperties", [](sd_bus_message* m) {
        // Each step runs only if the result so far is not negative, so the first error is the one
        // returned. The key "serial" comes twice, which the wire format allows in a dictionary.
        int result = sd_bus_message_open_container(m, SD_BUS_TYPE_ARRAY, "{say}");
        for (const char* key : {"serial", "model", "serial"}) {
            result = result < 0 ? result : sd_bus_message_open_container(m, SD_BUS_TYPE_DICT_ENTRY, "say");
            result = result < 0 ? result : sd_bus_message_append(m, "s", key);
            result = result < 0 ? result : sd_bus_message_append_array(m, 'y', "12345", 5);
            result = result < 0 ? result : sd_bus_message_close_container(m);
        }
        return result < 0 ? result : sd_bus_message_close_container(m);
    }));
    Seed(reader, "announce-properties-too-many", call("SetAnnounceProperties", [](sd_bus_message* m) {
        int result = sd_bus_message_open_container(m, SD_BUS_TYPE_ARRAY, "{say}");
        // 300 entries with different keys and empty values. The loop ends early on an error, and
        // the array is closed only if all went well.
        for (int i = 0; i < 300 && result >= 0; ++i) {
            result = sd_bus_message_open_container(m, SD_BUS_TYPE_DICT_ENTRY, "say");
            result = result < 0 ? result : sd_bus_message_append(m, "s", std::to_string(i).c_str());
            result = result < 0 ? result : sd_bus_message_append_array(m, 'y', "", 0);
            result = result < 0 ? result : sd_bus_message_close_container(m);
        }
        return result < 0 ? result : sd_bus_message_close_container(m);
    }));
    // Uses CallBytes directly, because the call goes to the standard properties interface and not
    // to the service's own.
    Seed(reader, "property-get", CallBytes(object, "org.freedesktop.DBus.Properties", "Get", [](sd_bus_message* m) {
        return sd_bus_message_append(m, "ss", "org.quarn.Discovery2", "Version");
    }));
    Seed(reader, "introspect", CallBytes(object, "org.freedesktop.DBus.Introspectable", "Introspect", none));
    // Past the bounds: more text, more values, deeper than the service reads.
    Seed(reader, "text-past-bound", call("FindDevices", [](sd_bus_message* m) {
        const std::string text(70000, 'k');
        return sd_bus_message_append(m, "ss", text.c_str(), "v");
    }));
    Seed(reader, "values-past-bound", call("Revoke", [](sd_bus_message* m) {
        const std::vector<std::uint32_t> numbers(5000, 7);
        // The size is given in bytes: 5000 numbers of four bytes are 20000.
        return sd_bus_message_append_array(m, 'u', numbers.data(), numbers.size() * sizeof numbers[0]);
    }));
    Seed(reader, "nested-variants", call("EnableQCBDiscovery", [](sd_bus_message* m) {
        int result = 0;
        // Thirty variants are opened inside each other, and the append below adds one more around
        // a boolean. The second loop closes exactly as many as were opened.
        for (int i = 0; i < 30 && result >= 0; ++i)
            result = sd_bus_message_open_container(m, SD_BUS_TYPE_VARIANT, "v");
        result = result < 0 ? result : sd_bus_message_append(m, "v", "b", 1);
        for (int i = 0; i < 30 && result >= 0; ++i)
            result = sd_bus_message_close_container(m);
        return result;
    }));
    Seed(reader, "nested-arrays", call("Revoke", [](sd_bus_message* m) {
        // Five arrays inside each other. The first four have one element each, the innermost has
        // two, 4 and 5.
        return sd_bus_message_append(m, "aaaaau", 1, 1, 1, 1, 2, 4u, 5u);
    }));
    Seed(reader, "every-basic-type", call("Announce", [](sd_bus_message* m) {
        // The arguments must have the width the signature asks for, since they are read as
        // variable arguments: hence the suffixes on the two 64-bit numbers. The structure takes
        // two arguments, the dictionary a count and then key, type and value.
        return sd_bus_message_append(m, "ybnqiuxtdsog(su)a{sv}", 1, 1, -2, 3, -4, 5u, -6ll, 7ull, 8.5, "s",
                                     "/o", "su", "in", 9u, 1, "key", "s", "value");
    }));
    // A NaN reads as itself, though it is not equal to itself: alone, in a
    // variant, a structure, an array and a dictionary.
    Seed(reader, "nan-doubles", call("Announce", [](sd_bus_message* m) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The array has two elements, 1.5 and a NaN, so an ordinary value stands next to the
        // special one; the variant carries the NaN with its sign changed.
        return sd_bus_message_append(m, "dv(d)ada{sv}", nan, "d", -nan, nan, 2, 1.5, nan, 1, "key", "d", nan);
    }));
}

int main(int argc, char** argv)
{
    // Exactly one argument is taken; otherwise nothing is written and the exit code is 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    // Runs before the first step, so the factories are ready when archives and devices are made.
    WarmUpFactories();
    // Each step writes to its own readers' folders. An exception in one ends the program, and the
    // seeds of the steps behind it are not written.
    StreamIo();
    FileChunk();
    BlobTable();
    ObjectArchive();
    DeviceTreeArchive();
    KvrDeviceTrees();
    ChannelLists();
    MathsTexts();
    MathExpressionLists();
    ConfigFileBlocks();
    ZeroSensorGroups();
    TelemetryTables();
    PanelStudioTables();
    ConfigTrees();
    GexnetFormats();
    CalTableFiles();
    ConfigFileLoads();
    SettingsValues();
    TelemetryKeyFiles();
    W5SetupFiles();
    TelemetrySetupFiles();
    TelemetryWarningFiles();
    OutputModes();
    AuxTableFiles();
    SetupTemplates();
    ReferenceLapFiles();
    LogImages();
    UsbLogParts();
    LoggingSetupFiles();
    HexFiles();
    DetailsFiles();
    GpsTexts();
    EngineLogFiles();
    Gen2Imports();
    OnlineViewers();
    CommsSetupFiles();
    ServiceGatewayResponses();
    ConfigReaderReads();
    BusCalls();
    return 0;
}
