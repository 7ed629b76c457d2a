/*
 * Checks the comparison of version texts and how the peripherals' configuration senders judge and
 * update firmware, with memory in place of the slave. A sender wrapped in OverMemory opens its
 * comms on a copy of Template, which Fill prepares, while the installed loaders supply the file's
 * version and record what is programmed. Template, discovery message and loader settings must be
 * in place before the sender is called; Last holds the outcome once the comms are destroyed. The
 * states expected are 0 for unknown, 1 for update required, 2 for older than the file, 3 for
 * newer, and 4 for equal or not comparable.
 */
#include "comms/memory_areas.h"
#include "comms/peripheral_comms.h"
#include "comms/dash_comms.h"
#include "config/document/config_image.h"
#include "device/hardware_types.h"
#include "foundation/device_family.h"
#include "foundation/file_utils.h"
#include "tests/comms/comms_test_support.h"
#include "tests/comms/discovery_test_support.h"
#include "tests/comms/memory_transport.h"
#include "tests/simlogger/sim_peripherals.h"
#include "tests/support/scripted_prompts.h"
#include "tests/workflow/fake_firmware_loaders.h"
#include "tests/workflow/transfer_test_support.h"
#include "workflow/slave_config_senders.h"
#include "workflow/slave_records.h"
#include "workflow/version_compare.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <QFile>

namespace {

using kvrtest::MemoryTransport;
using workflowtest::InstalledLoaders;

TEST(VersionCompare, DigitRunsByValueCaseIgnored)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // Digit runs compare as numbers, so 10 is after 9 and "02" equals "2". When one text is the
    // beginning of the other, the shorter comes first, as with "1.2" and "1.2.1" or "2.0rc" and
    // "2.0RC1".
    const Case cases[] = {
        {"5.10", "5.9", 1},  {"5.9", "5.10", -1}, {"5.9", "5.9", 0},   {"V1.2a", "v1.2A", 0},
        {"1.2", "1.2.1", -1}, {"1.02", "1.2", 0},  {"1.2b", "1.2a", 1}, {"", "1", -1},
        {"10", "9a", 1},      {"2.0rc", "2.0RC1", -1},
    };
    for (const Case& c : cases) {
        const int order = CompareVersionTexts(c.a, c.b);
        // Only the sign of the result is compared, so the function may return any positive or
        // negative value.
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
    }
}

// The slave's memory: the GEXNET header, its configuration version and its
// identification text.
void Fill(MemoryTransport& memory, int headerArea, std::uint16_t version, const std::string& text,
          std::uint16_t configVersion = 0)
{
    // The caller names the header's area because it differs by device: the tests use 9 for the GEX
    // and 38 for the RQV3 and R480.
    const simlogger::Bytes header = simlogger::GexnetSizesHeader(version, 4096);
    memory.Areas[headerArea] = header;
    memory.SetWord(MemoryArea::ConfigVersion, 0, configVersion);
    auto& id = memory.Areas[MemoryArea::Identification];
    // Zeroing the whole area first removes the rest of a longer text from an earlier call. The
    // text must not be longer than kIdentificationSize, as the copy does not check it.
    id.assign(kIdentificationSize, 0);
    std::copy(text.begin(), text.end(), id.begin());
}

// A sender whose slave is the test's memory instead of a gateway.
template <typename Sender>
class OverMemory : public Sender {
    // Hands what happened to it back to the sender when the comms let go.
    struct Tracked : MemoryTransport {
        // The transport is a copy, so what the sender writes does not change Template and each
        // connection starts from the same memory. Clearing the reads leaves just those of this
        // connection.
        Tracked(const MemoryTransport& from, OverMemory& owner) : MemoryTransport(from), to(owner)
        {
            Reads.clear();
        }
        ~Tracked() override
        {
            // The result is handed over on destruction, so Last is current only after the sender
            // has released its comms, and the owner must outlive them.
            to.Last.Areas = Areas;
            to.Last.Reads = Reads;
        }
        OverMemory& to;
    };

public:
    // The hardware type is read from the slot during construction, so the slot must be filled in
    // before the sender is made.
    OverMemory(std::uint8_t* slot) : Sender(GetHardwareInfo(ReadSlotFields(slot).hardwareType), slot) {}
    std::unique_ptr<CDeviceComms> CreateDeviceComms(bool, bool, bool) override
    {
        ++Connections;
        // A null result stands for a slave that cannot be reached; UpgradeDeviceFirmware then
        // returns 1.
        if (!Reachable)
            return nullptr;
        auto* memory = new Tracked(Template, *this);
        // Senders derived from CGEXNETxQVConfigSender talk through dash comms, which need their
        // family's information; the others use plain GEX comms. The choice is made at compile
        // time, so GetFamilyIndex is required only of the first kind. In both branches the comms
        // take ownership of the transport.
        if constexpr (std::is_base_of_v<CGEXNETxQVConfigSender, Sender>)
            return std::make_unique<CDashComms>(std::unique_ptr<CTransportComms>(memory), 0,
                                                GetDeviceFamilyInfo(this->GetFamilyIndex()),
                                                std::set<eHALT_REASON>{});
        else
            return std::make_unique<CGEXComms>(std::unique_ptr<CTransportComms>(memory));
    }

    // The memory each connection starts from, and what the last one left.
    MemoryTransport Template;
    // Only the areas and the reads are copied here, not the error settings of the connection.
    MemoryTransport Last;
    bool Reachable = true;
    int Connections = 0;
};

std::vector<std::uint8_t> SlotBytes(int hardwareType, int bus, int serial)
{
    // All fields other than these three stay zero.
    std::vector<std::uint8_t> bytes(slave_block::kSlotBytes, 0);
    WriteImageInt16(bytes.data(), slave_block::kSlotHardwareType, static_cast<std::int16_t>(hardwareType));
    WriteImageInt16(bytes.data(), slave_block::kSlotSerialNumber, static_cast<std::int16_t>(serial));
    WriteImageInt16(bytes.data(), slave_block::kSlotCanBus, static_cast<std::int16_t>(bus));
    return bytes;
}

struct GexFirmware : ::testing::Test {
    GexFirmware() : sender(slot.data())
    {
        sender.SetName("GEX 417");
        sender.SetDiscoveryMessage(std::make_unique<CDeviceDiscoveryMessage>(12, 417, 1, 1, 0x280, 0x200, 0));
        Fill(sender.Template, 9, 125, "GEX V2.01 build 7");
    }
    kvrtest::QuietReporter reporter;
    InstalledLoaders loaders;
    // Must stay declared before the sender, whose constructor reads these bytes; members are
    // initialised in order of declaration.
    std::vector<std::uint8_t> slot = SlotBytes(1, 1, 417);
    OverMemory<CGEXNETGEXConfigSender> sender;
};

TEST_F(GexFirmware, StateAgainstTheFileOnDisk)
{
    struct Case {
        const char* name;
        std::string text;
        std::string fileVersion;
        int state;
    };
    // The slave's version is the text between a "V" and the following space. Without either of
    // them, or without a version in the file, there is nothing to compare and the state is 4, even
    // against a file at 9.99.
    const Case cases[] = {
        {"same version", "GEX V2.01 build 7", "2.01", 4},
        {"letter case only", "GEX V2.01B build 7", "2.01b", 4},
        {"older in the slave", "GEX V2.01 build 7", "2.02", 2},
        // By digit runs, not characters: 5.10 is after 5.9.
        {"newer in the slave", "GEX V5.10 build 7", "5.9", 3},
        {"no prefix", "GEX 2.01 build 7", "9.99", 4},
        {"nothing after the version", "GEX V2.01", "9.99", 4},
        {"no version in the HEX file", "GEX V2.01 build 7", "", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(sender.Template, 9, 125, c.text);
        // The same sender serves all rows, so both the slave's text and the file's version must be
        // read anew at each call.
        loaders.Loader.FileVersion = c.fileVersion;
        kvrtest::ScriptedPrompts none;
        EXPECT_EQ(sender.GetFirmwareState(), c.state);
        EXPECT_TRUE(none.Asked().empty());
    }
    // Seven calls leave a single entry, because the sender makes its loader once and keeps it.
    EXPECT_EQ(loaders.Kinds, std::vector<SlaveLoaderKind>{SlaveLoaderKind::GEX}) << "one loader per sender";
    ASSERT_FALSE(loaders.Loader.FilesRead.empty());
    EXPECT_EQ(loaders.Loader.FilesRead[0], AppendPathName(GetApplicationDirectory(), "gex.hex"));
}

TEST_F(GexFirmware, UpdateRequired)
{
    // Comms version 0: no read at all.
    sender.SetDiscoveryMessage(std::make_unique<CDeviceDiscoveryMessage>(12, 417, 0, 1, 0x280, 0x200, 0));
    EXPECT_EQ(sender.GetFirmwareState(), 1);
    EXPECT_TRUE(sender.Last.Reads.empty());
    // Back to comms version 1, since with 0 the following calls would return 1 before reading
    // anything.
    sender.SetDiscoveryMessage(std::make_unique<CDeviceDiscoveryMessage>(12, 417, 1, 1, 0x280, 0x200, 0));
    // A header of another format.
    Fill(sender.Template, 9, 130, "GEX V2.01 build 7");
    EXPECT_EQ(sender.GetFirmwareState(), 1);
    // The slave in its loader answers the header read with an invalid base.
    Fill(sender.Template, 9, 125, "GEX V2.01 build 7");
    // The error is set for the header's area alone. It counts as an answer from a slave that needs
    // an update, so no message is shown.
    sender.Template.CanErrors[9] = 0xE0000101u;
    kvrtest::ScriptedPrompts none;
    EXPECT_EQ(sender.GetFirmwareState(), 1);
    EXPECT_TRUE(none.Asked().empty());
    // Any other failure is told and leaves the state unknown.
    sender.Template.CanErrors.clear();
    // The specific error has to be cleared first, so that this failure is an ordinary one and not
    // taken for a slave in its loader.
    sender.Template.FailReads = true;
    kvrtest::ScriptedPrompts told;
    told.Then(IDOK);
    EXPECT_EQ(sender.GetFirmwareState(), 0);
    ASSERT_EQ(told.Asked().size(), 1u);
    EXPECT_EQ(told.Last().Caption, QStringLiteral("Check Device firmware"));
}

TEST_F(GexFirmware, UpdateThroughTheLoader)
{
    std::string reason = "untouched";
    // Success returns 0 and leaves the caller's reason as it was.
    EXPECT_EQ(sender.UpgradeDeviceFirmware(&reason), 0);
    EXPECT_EQ(reason, "untouched");
    ASSERT_EQ(loaders.Loader.Programmed.size(), 1u);
    EXPECT_EQ(loaders.Loader.Programmed[0], AppendPathName(GetApplicationDirectory(), "gex.hex"));
    EXPECT_FALSE(sender.IsIdentified()) << "the slave restarted and must be found again";

    loaders.Loader.ProgramResult = 7;
    // A loader failure returns 2 with the result in the reason. The reason is optional: the call
    // with a null pointer returns the same code.
    EXPECT_EQ(sender.UpgradeDeviceFirmware(&reason), 2);
    EXPECT_EQ(reason, "Loader result 7");
    EXPECT_EQ(sender.UpgradeDeviceFirmware(nullptr), 2);

    sender.Reachable = false;
    EXPECT_EQ(sender.UpgradeDeviceFirmware(&reason), 1);
}

TEST(XqvFirmware, ConfigurationVersionOfTheFamily)
{
    kvrtest::QuietReporter reporter;
    InstalledLoaders loaders;
    loaders.Loader.FileVersion = "5.9";
    auto slot = SlotBytes(3, 1, 1234);
    OverMemory<CGEXNETRQV3ConfigSender> sender(slot.data());
    sender.SetDiscoveryMessage(std::make_unique<CDeviceDiscoveryMessage>(18, 1234, 1, 1, 0x280, 0x200, 0));
    const std::uint16_t expected = GetDeviceFamilyInfo(3)->ConfigVersion;
    // The slave's word carries an extra decimal digit that is not compared: a family version of 12
    // would match 120 to 129. Here the family's version with a final 3 is still accepted.
    Fill(sender.Template, 38, 125, "RQV3 V5.9 build 1", static_cast<std::uint16_t>(expected * 10 + 3));
    EXPECT_EQ(sender.GetFirmwareState(), 4);
    // The firmware text equals the file's 5.9, so only the next family version can cause the
    // required update.
    Fill(sender.Template, 38, 125, "RQV3 V5.9 build 1", static_cast<std::uint16_t>((expected + 1) * 10));
    EXPECT_EQ(sender.GetFirmwareState(), 1);
}

// An R480 on bus 1 behind the USB-to-CAN interface; after the logger's own
// update it is found again by discovery.
struct DisplayLoggerFirmware : ::testing::Test {
    DisplayLoggerFirmware() : connected(Options()), clock(&connected.logger), option(true), sender(slot.data())
    {
        // The announced code 35 and serial number 1234 match the discovery message below, which
        // lets the search after the update find this device again.
        connected.logger.AddCanDevice(kvrtest::Announcer(1, 35, 1234));
        sender.SetName("R480 1234");
        sender.SetDiscoveryMessage(std::make_unique<CDeviceDiscoveryMessage>(35, 1234, 1, 1, 0x280, 0x200, 0));
        Fill(sender.Template, 38, 125, "RQV3 V5.9 build 1",
             static_cast<std::uint16_t>(GetDeviceFamilyInfo(3)->ConfigVersion * 10));
        loaders.Loader.FileVersion = "5.9";
    }
    static simlogger::SimLoggerOptions Options()
    {
        auto options = transfertest::ConnectedLogger::Options();
        options.messageMaskFreesBits = true;
        return options;
    }
    struct DisplayModuleOption {
        // The mode is a global, so the old value is saved here and put back by the destructor,
        // keeping other tests unaffected.
        explicit DisplayModuleOption(bool on) : saved(DisplayModuleMode) { DisplayModuleMode = on; }
        ~DisplayModuleOption() { DisplayModuleMode = saved; }
        bool saved;
    };

    kvrtest::QuietReporter reporter;
    InstalledLoaders loaders;
    transfertest::ConnectedLogger connected;
    // Holds a pointer to the simulated logger, so it is declared after it and destroyed before it.
    kvrtest::CountedDiscoveryClock clock;
    DisplayModuleOption option;
    std::vector<std::uint8_t> slot = SlotBytes(3, 1, 1234);
    OverMemory<CGEXNETR480ConfigSender> sender;
};

TEST_F(DisplayLoggerFirmware, StateCountsTheDisplayModule)
{
    // The logger's own firmware matches the file at 5.9, so the 2 and 3 further down can come only
    // from the display module's version.
    EXPECT_EQ(sender.GetFirmwareState(), 4);
    EXPECT_EQ(loaders.Codes, std::vector<int>{37});
    loaders.Dm.Running = 110;
    EXPECT_EQ(sender.GetFirmwareState(), 2);
    loaders.Dm.Running = 130;
    EXPECT_EQ(sender.GetFirmwareState(), 3);
    loaders.Dm.Readable = false;
    // A module whose version cannot be read does not count, and the logger's own state 4 remains.
    EXPECT_EQ(sender.GetFirmwareState(), 4);
    // The logger itself needs an update: the display module is not asked.
    loaders.Codes.clear();
    Fill(sender.Template, 38, 130, "RQV3 V5.9 build 1");
    EXPECT_EQ(sender.GetFirmwareState(), 1);
    EXPECT_TRUE(loaders.Codes.empty());
}

TEST_F(DisplayLoggerFirmware, MissingDisplayModuleFile)
{
    // The file is looked for beside the program. Its absence is reported as result 2, with the
    // full path in the reason and no upload tried.
    loaders.Dm.FileName = "no-such-dm.bin";
    std::string reason;
    EXPECT_EQ(sender.UpgradeDeviceFirmware(&reason), 2);
    const std::string path = AppendPathName(GetApplicationDirectory(), "no-such-dm.bin");
    EXPECT_EQ(reason, "File " + path + " doesn't exist");
    EXPECT_TRUE(loaders.Dm.Uploads.empty());
    // Found again on its bus after the logger's update.
    ASSERT_NE(sender.GetDiscoveryMessage(), nullptr);
    EXPECT_EQ(sender.GetDiscoveryMessage()->GetSerialNumber(), 1234);
    // The hold command was set and cleared again.
    const auto& control = sender.Last.Areas[6];
    // Fill puts nothing into area 6 of the template. The size is asserted first because the two
    // bytes below are indexed directly.
    ASSERT_GE(control.size(), 54u);
    EXPECT_EQ(control[52], 0);
    EXPECT_EQ(control[53], 0);
}

TEST_F(DisplayLoggerFirmware, CancelledOptionsStillUpdateAndKeepThePanelConfiguration)
{
    // The firmware file beside the program, for this test only.
    loaders.Dm.FileName = "dm-" + std::to_string(QCoreApplication::applicationPid()) + ".bin";
    const QString file = QString::fromStdString(AppendPathName(GetApplicationDirectory(), loaders.Dm.FileName));
    // Opening for writing creates an empty file, and the temporary closes it at the end of the
    // statement. The content is irrelevant, as the upload is simulated.
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    loaders.Confirm = false;
    loaders.KeepChoice = false;
    std::string reason;
    EXPECT_EQ(sender.UpgradeDeviceFirmware(&reason), 0);
    // Removed before the assertions, so that a failing one does not leave the file behind.
    QFile::remove(file);
    ASSERT_EQ(loaders.Dm.Uploads.size(), 1u);
    EXPECT_EQ(loaders.Dm.Uploads[0].first, file.toStdString());
    // True although KeepChoice is false: a choice from cancelled options is not used, and the
    // panel configuration is kept.
    EXPECT_TRUE(loaders.Dm.Uploads[0].second);
    // A failed upload gives the loader's reason.
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    loaders.Dm.UploadWorks = false;
    EXPECT_EQ(sender.UpgradeDeviceFirmware(&reason), 2);
    QFile::remove(file);
    EXPECT_EQ(reason, "Upload failed.");
}

} // namespace
