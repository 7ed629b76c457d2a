// The configuration rules before a send.
#include "tests/workflow/workflow_test_support.h"

#include "channels/references/image_sections.h"
#include "config/document/config_image.h"
#include "config/tree/function_sections.h"
#include "device/interface_id.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/singleton.h"
#include "device/slave_devices_mgr.h"
#include "workflow/send_rules.h"
#include "workflow/slave_records.h"

namespace {

using namespace workflowtest;
using namespace send_rules;

// Every test starts from a blank configuration and writes raw words into its image, so a rule sees
// just the entries that the test has put there. Refusals without a question end up in
// Shell.Errors, and questions are answered by a ScriptedPrompts object.
class SendRules : public WorkflowFixture {
protected:
    SendRules() { NewBlank(); }

    // The bytes of a handle ended at once: the next lookup compares the

    // image, as after a write of the program's own.

    std::uint8_t* Image()

    {

        std::uint8_t* bytes = nullptr;

        // The pointer is carried out of the callback and used after the edit has ended. Call this
        // again after a new configuration is made instead of keeping an old pointer.
        Helper->GetDeviceConfig()->WriteImage().Edit([&](std::span<std::uint8_t> image) { bytes = image.data(); });

        return bytes;

    }
    IQuarnDevice* Root() { return Helper->GetDeviceConfig()->GetRootDevice(); }
    ISlaveDevicesMgr& Slaves() { return *InterfaceOf<ISlaveDevicesMgr>(Root()); }
    void AddDisplay(int hardwareType)
    {
        // The display is created with the root device as its parent and gets its bus before it
        // joins the slave list.
        auto& factory = *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
        IQuarnDevice* display = factory.CreateSlaveDevice(hardwareType, Root());
        display->SetCanBus(1);
        Slaves().AddSlave(display);
    }
    void SetCanSection(int index, std::int16_t bus, std::uint16_t id, const char* name)
    {
        // Sections lie one after another, so index 2 begins two template sizes after the first.
        // The index counts from 0, while the warning text numbers sections from 1.
        std::uint8_t* can = Image() + function_sections::kCanTemplatesOffset
            + index * function_sections::kCanTemplateBytes;
        WriteImageInt16(can, 0, 1);
        WriteImageInt16(can, 7880, bus);
        // The image stores signed words; the cast keeps the bit pattern of the identifier.
        WriteImageInt16(can, 7888, static_cast<std::int16_t>(id));
        std::strcpy(reinterpret_cast<char*>(can + 7894), name);
    }
    void ConfigureAuxOutputs(int count)
    {
        // Marks the first records as configured and clears none, so a smaller count after a larger
        // one needs a new configuration first.
        for (int i = 0; i < count; ++i)
            WriteImageInt16(Image() + image_sections::kAuxOutputs + i * kAuxOutputBytes, kAuxOutputConfiguredOffset, 1);
    }
};

TEST_F(SendRules, UserConditionWithAnOutputButNoConditionsNamesItsChannelOrUnknown)
{
    std::uint8_t* block = Image() + image_sections::kUserConditions;
    // The count is kept once, relative to the start of the block, while outputs and condition
    // counts repeat in each record. Record 1 stays blank and must pass because it has no output.
    WriteImageInt16(block, kUserConditionCountOffset, 3);
    // The second has an output and conditions; the third an output only.
    WriteImageInt16(block + kUserConditionBytes, kConditionOutputOffset, 110);
    WriteImageInt16(block + kUserConditionBytes, kConditionCountOffset, 2);
    // No channel name is found for 32000, hence "Unknown" in the message. The record index 2 is
    // reported as condition 3.
    WriteImageInt16(block + 2 * kUserConditionBytes, kConditionOutputOffset, 32000);
    kvrtest::ScriptedPrompts none;
    EXPECT_FALSE(Helper->Send().CheckBeforeSend(nullptr, nullptr));
    ASSERT_EQ(Shell.Errors.size(), 1u);
    EXPECT_EQ(Shell.Errors[0].Text,
              QStringLiteral("User condition 3 has an output channel (Unknown) but no conditions defined.\n"
                             "This configuration cannot be sent to the KVR until this error is corrected.\n\n"
                             "Please check your user conditions setup."));
    EXPECT_EQ(Shell.Errors[0].Caption, QStringLiteral("Invalid User Condition"));

    // Beyond the count nothing is looked at.
    WriteImageInt16(block, kUserConditionCountOffset, 2);
    // Record 3 still holds its output without conditions. Lowering the count from 3 to 2 is all
    // that turns the refusal into a pass.
    EXPECT_TRUE(Helper->Send().CheckBeforeSend(nullptr, nullptr));
}

TEST_F(SendRules, CanSectionsInsideAPeripheralRangeOrAtIdentifierZeroAreListed)
{
    // The peripherals of bus 1 take 32 identifiers from the base: 0x640 + 31 = 0x65F still
    // collides, and 0x640 + 32 = 0x660 is the first free one.
    Slaves().SetBusBaseId(1, 0x640);
    SetCanSection(0, 1, 0x640 + 31, "Near");
    SetCanSection(1, 1, 0x640 + 32, "Beyond");
    // Bus 7 has no peripheral range: only identifier 0 overlaps there.
    SetCanSection(2, 7, 0, "");
    // 0x645 would collide on bus 1, but ranges are kept per bus, so this section must not be
    // listed.
    SetCanSection(3, 7, 0x645, "Other bus");
    // A section whose unchecked word is set is left alone.
    SetCanSection(4, 1, 0x641, "Unchecked");
    WriteImageInt16(Image() + function_sections::kCanTemplatesOffset + 4 * function_sections::kCanTemplateBytes, 7884, 1);
    kvrtest::ScriptedPrompts prompts;
    // All overlaps are gathered into one question. Answering No makes the whole check fail.
    prompts.Then(IDNO);
    EXPECT_FALSE(Helper->Send().CheckBeforeSend(nullptr, nullptr));
    ASSERT_EQ(prompts.Asked().size(), 1u);
    // The name follows the section number only if there is one: "CAN 1 - Near" for index 0, plain
    // "CAN 3" for the unnamed index 2.
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The following CAN communication sections are causing CAN address overlaps\n"
                             "with peripheral devices:\n\nCAN 1 - Near\nCAN 3\n\n"
                             "You should move the base address of your peripheral devices in the\n"
                             "connections setup dialog or reconfigure the conflicting CAN communications devices."
                             "\r\n\r\nDo you want to send the configuration anyway ?"));
    EXPECT_EQ(prompts.Last().Caption, View.Caption);
}

TEST_F(SendRules, BusLoadAsksFrom950000AndRefusesFrom1000000)
{
    struct Case {
        std::int64_t load;
        int prompts;
        int errors;
        bool result;
    };
    // Both limits are inclusive: 949999 passes silently, 950000 asks, and 1000000 is refused
    // outright with an error and no question.
    for (const Case c : {Case{949999, 0, 0, true}, Case{950000, 1, 0, true}, Case{999999, 1, 0, true},
                         Case{1000000, 0, 1, false}}) {
        SCOPED_TRACE(c.load);
        Shell.Errors.clear();
        kvrtest::ScriptedPrompts prompts;
        // One Yes is scripted for each expected warning, so a warned load still ends in true.
        for (int i = 0; i < c.prompts; ++i)
            prompts.Then(IDYES);
        EXPECT_EQ(Helper->Send().CheckCanBusLoads({{2, c.load}}), c.result);
        ASSERT_EQ(static_cast<int>(Shell.Errors.size()), c.errors);
        if (c.prompts) {
            // The bus number is printed as it was passed in, without adding one as the section
            // list does.
            EXPECT_TRUE(prompts.Last().Text.startsWith(
                QStringLiteral("The logging that you have configured is close to the bandwidth limit on CAN bus 2.")));
        }
        if (c.errors) {
            EXPECT_TRUE(Shell.Errors[0].Text.endsWith(QStringLiteral("This configuration cannot be sent.")));
        }
    }
    // No to the warning stops before the next bus is looked at.
    Shell.Errors.clear();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    // Bus 1 at 2000000 would have added an error, so the empty error list proves that the check
    // ended at bus 0.
    EXPECT_FALSE(Helper->Send().CheckCanBusLoads({{0, 960000}, {1, 2000000}}));
    EXPECT_TRUE(Shell.Errors.empty());
}

TEST_F(SendRules, SlaveOfUpTo4000SamplesIsCharged19BitsPerByteAbove15)
{
    // An RQV2: pins 0 to 3 sample at 1000 Hz, pin 32 at 100 Hz.
    std::vector<std::uint8_t> slot(slave_block::kSlotBytes, 0);
    WriteImageInt16(slot.data(), slave_block::kSlotHardwareType, 0);
    // The divider reduces the pin's own rate: 1 on a 1000 Hz pin gives 1000 samples per second,
    // and 100 on a 100 Hz pin gives 1.
    auto logPin = [&slot](int pin, std::int16_t divider) {
        std::uint8_t* record = slot.data() + kPinRecordsOffset + pin * kPinRecordBytes;
        WriteImageInt16(record, 0, divider);
        WriteImageInt16(record, 2, 2);
    };
    for (int pin = 0; pin < 4; ++pin)
        logPin(pin, 1);
    // Four pins at 1000 samples make 4000 per second, the last total at the higher rate: 4000 * 2
    // * 19 = 152000.
    EXPECT_EQ(SlaveSlotCanLoad(slot.data()), 4000 * 2 * 19);
    logPin(32, 100);
    // One more sample per second moves the entire total to 15 bits per byte, so the load drops to
    // 4001 * 2 * 15 = 120030.
    EXPECT_EQ(SlaveSlotCanLoad(slot.data()), 4001 * 2 * 15);
    // A type without a record adds nothing.
    WriteImageInt16(slot.data(), slave_block::kSlotHardwareType, 11);
    // The pin records are still filled in; the hardware type alone decides that they are not
    // charged.
    EXPECT_EQ(SlaveSlotCanLoad(slot.data()), 0);
}

TEST_F(SendRules, AuxiliaryOutputsAgainstTheDisplayTheyRunOn)
{
    struct Case {
        int displayType; // -1: none
        int outputs;
        const char* question; // null: none
    };
    // The question is expected once the counted outputs reach the display's own number: with type
    // 8, which has 4, three pass and four ask. Without a display a single output is enough.
    const Case cases[] = {
        // Only seven records are counted, which is below the RQV3's eight.
        {3, 8, nullptr},
        {8, 4, "There are invalid auxiliary outputs configured.\nThe selected display device only supports 4 "
               "auxiliary outputs."},
        {8, 3, nullptr},
        {-1, 1, "There are auxiliary outputs configured but no display device present."},
        {-1, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.displayType << " " << c.outputs);
        // Starting over removes the display and the output records of the row before, which would
        // otherwise add to this one.
        Helper->OpenSave().NewBlankConfiguration();
        if (c.displayType >= 0)
            AddDisplay(c.displayType);
        ConfigureAuxOutputs(c.outputs);
        kvrtest::ScriptedPrompts prompts;
        if (c.question)
            prompts.Then(IDNO);
        // Since each question is answered No, the check succeeds exactly in the rows that expect
        // none.
        EXPECT_EQ(Helper->Send().CheckBeforeSend(nullptr, nullptr), c.question == nullptr);
        if (c.question) {
            EXPECT_EQ(prompts.Last().Text,
                      QString::fromLatin1(c.question) + QStringLiteral("\r\n\r\nDo you want to continue ?"));
        }
    }
}

TEST(DisplayAuxOutputs, CountsByHardwareType)
{
    // The index is the hardware type. The rows for types 3 and 8 in the test above rest on the
    // values 8 and 4 here.
    const int expected[] = {8, 0, 4, 8, 0, 0, 0, 0, 4, 0, 4, 0};
    for (int type = 0; type < 12; ++type)
        EXPECT_EQ(GetDisplayAuxOutputCount(type), expected[type]) << type;
}

} // namespace
