/*
 * Checks the function blocks for logging, display, alarms, shift lights, PID control and shift
 * light modules against channel ids placed at known offsets of the image. Most tests hand
 * CheckBlockCases a table whose rows give the channels to set, further words to set, the path of a
 * system and what is expected there; a null path stands for a block that must not appear. Tests
 * that need stored text, dictionary names, flags or links between channels and systems build their
 * own document and tree. The offsets in the rows are written as start + record size * index, so
 * the index is one less than the number in the expected name.
 */
#include "tests/config/tree/function_block_cases.h"

#include "channels/references/image_sections.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace treetest;
using namespace image_sections;

namespace {

// These helpers turn an offset within a block into an image offset, so that the rows below show
// only the layout of the block itself.
std::int64_t Log(std::int64_t at) { return kLogging + at; }
std::int64_t Disp(std::int64_t at) { return kDisplay + at; }
std::int64_t Alarm(std::int64_t at) { return kAlarms + at; }
std::int64_t Pid(std::int64_t at) { return kPidControllers + at; }
std::int64_t Shift(std::int64_t at) { return kShiftLights + at; }
std::int64_t Module(std::int64_t at) { return kShiftLightModules + at; }

// Copies the characters without a terminating NUL, so a text shorter than its field ends only
// where the image already holds a zero byte. The whole text must fit in the image from the given
// offset.
void SetText(TreeDocument& doc, std::int64_t at, const char* text)
{
    doc.WriteImage().Edit([&](std::span<std::uint8_t> image) {
        std::memcpy(image.data() + at, text, std::strlen(text));
    });
}

} // namespace

// Start, stop and burst conditions are 28 bytes each with the second operand at +4, so 170 + 56 is
// stop condition 3. In the expected texts the number after "*" is the channel's flag value: 2 for
// the 32-bit uptime, 1 for a logged item whose word at +8 is set.
TEST(LoggingBuilder, StatusConditionsAndListSlotsByRoleText)
{
    // Item slots are 18 bytes from 340: channel at +0, rate code at +4, flag word at +8. Slot 4
    // therefore starts at 340 + 54 = 394.
    const std::int64_t slot4 = Log(340 + 18 * 3);
    const std::int64_t slot7 = Log(340 + 18 * 6);
    // Roles are compared byte by byte, not as numbers: "item 10," precedes "item 1000" because a
    // comma sorts before a zero, and both precede "item 2". For the same reason "USB Busy" comes
    // before "Unloading". Rate codes do not rise with speed either: 9 is 1000 times per second, 10
    // is 25, and an unset code 0 is once per second. A code outside the table is shown as its
    // number.
    CheckBlockCases({
        {"nothing set", {}, {}, nullptr, {}},
        {"first start operand", {{Log(0), 500}}, {}, "Functions|Logging",
         {"in:Start condition 1 first input=500"}, {}, true},
        {"third stop condition", {{Log(170 + 56), 500}}, {}, "Functions|Logging", {"in:Stop condition 3 first input=500"}},
        {"uptime is 32-bit", {{Log(19856), 500}}, {}, "Functions|Logging", {"out:Uptime=500*2"}},
        {"status fields",
         {{Log(19828), 501}, {Log(19832), 502}, {Log(19836), 503}, {Log(19840), 504}, {Log(19844), 505},
          {Log(19852), 506}, {Log(19886), 507}},
         {},
         "Functions|Logging",
         {"out:Busy=506", "out:CPU usage=505", "out:Data available=502", "out:Running=504",
          "out:Time remaining=501", "out:USB Busy=507", "out:Unloading=503"}},
        {"rate 10", {{slot4, 500}}, {{slot4 + 4, 10}}, "Functions|Logging|Normal", {"in:item 4, 25 times/second=500"}},
        {"rate 9", {{slot4, 500}}, {{slot4 + 4, 9}}, "Functions|Logging|Normal", {"in:item 4, 1000 times/second=500"}},
        {"rate out of range", {{slot4, 500}}, {{slot4 + 4, 99}}, "Functions|Logging|Normal", {"in:item 4, rate 99=500"}},
        {"logged word gives flag 1", {{slot7, 500}}, {{slot7 + 4, 3}, {slot7 + 8, 1}}, "Functions|Logging|Normal",
         {"in:item 7, 10 times/second=500*1"}},
        {"roles byte-wise, slot 1000 after empty slots", {{Log(340 + 18), 502}, {Log(340 + 18 * 9), 510},
          {Log(340 + 18 * 999), 599}}, {}, "Functions|Logging|Normal",
         {"in:item 10, once/second=510", "in:item 1000, once/second=599", "in:item 2, once/second=502"}},
        {"burst 2 alone", {{Log(19666 + 4), 500}}, {}, "Functions|Logging", {}, {"Burst 2"}, true},
        {"burst roles", {{Log(19394 + 28 * 3), 500}}, {}, "Functions|Logging|Burst 1",
         {"in:Burst condition 4 first input=500"}},
        // Fastest-lap and burst logging lists are not the tree's.
        {"fastest and burst lists", {{Log(18356), 500}, {Log(19268), 501}, {Log(19540), 502}}, {}, nullptr, {}},
        {"flag word of an empty slot", {}, {{Log(340 + 8), 1}}, nullptr, {}},
    });
}

TEST(LoggingBuilder, EveryLoggingSystemCarriesTheLoggingFlag)
{
    TreeDocument doc;
    // One channel for each of the three systems, since a system without content is not created: a
    // status field, item slot 1 and the first burst condition.
    doc.SetChanx(Log(19828), 500);
    doc.SetChanx(Log(340), 501);
    doc.SetChanx(Log(19394), 502);
    Tree tree(doc, 0);
    for (const char* path : {"Functions|Logging", "Functions|Logging|Normal", "Functions|Logging|Burst 1"}) {
        const System* system = FindSystem(tree, path);
        ASSERT_NE(system, nullptr) << path;
        EXPECT_EQ(system->GetFlags(), tree_flags::kSystemLogging) << path;
    }
    // Children keep the order in which they were added; sorted by name, "Burst 1" would come
    // first.
    EXPECT_EQ(ChildNames(*FindSystem(tree, "Functions|Logging")), (std::vector<std::string>{"Normal", "Burst 1"}));
}

TEST(DisplayBuilder, FieldsOfButtonsOutputsModesAndBacklight)
{
    // These two are zero-based, so mode1 is the second mode, "PRACTICE", and mode2 the third,
    // "WARMUP". The row labels count from one instead.
    const std::int64_t mode1 = Disp(kDisplayModeBytes);
    const std::int64_t mode2 = Disp(2 * kDisplayModeBytes);
    CheckBlockCases({
        {"nothing set", {}, {}, nullptr, {}},
        {"page up only", {{Disp(17862), 500}}, {}, "Functions|Display", {}, {"Buttons"}, true},
        {"buttons",
         {{Disp(0), 501}, {Disp(4), 502}, {Disp(8), 503}, {Disp(12), 504}, {Disp(17862), 505}, {Disp(17866), 506},
          {Disp(17870), 507}},
         {},
         "Functions|Display|Buttons",
         {"in:clear=502", "in:mode=501", "in:next=503", "in:page down=506", "in:page reset=507", "in:page up=505",
          "in:previous=504"}},
        {"outputs", {{Disp(17840), 500}, {Disp(17874), 501}}, {}, "Functions|Display|Output Channels",
         {"out:Display mode channel=500", "out:Display page channel=501"}},
        {"backlight", {{Disp(17848), 500}}, {}, "Functions|Display|Backlight", {"in:brightness input=500"}},
        {"centre and bar graph of mode 1", {{Disp(56), 500}, {Disp(112), 501}, {Disp(150), 502}}, {},
         "Functions|Display|RACE", {"in:Bar graph input=501", "in:Bar graph limit=502", "in:Centre=500"}},
        {"bottom line 7 value 2 of mode 3", {{mode2 + 190 + 192 * 6 + 62, 500}}, {}, "Functions|Display|WARMUP",
         {"in:Bottom line 7 value 2=500"}},
        {"last bottom line value", {{Disp(190 + 192 * 19 + 124), 500}}, {}, "Functions|Display|RACE",
         {"in:Bottom line 20 value 3=500"}},
        {"override condition only", {{mode1 + 4230 + 204 * 2, 500}}, {}, "Functions|Display|PRACTICE",
         {"in:Bottom override line 3 condition=500"}},
        {"override value", {{Disp(4034 + 204 * 3 + 124), 500}}, {}, "Functions|Display|RACE",
         {"in:Bottom override line 4 value 3=500"}},
        {"numeric", {{Disp(4860 + 204 * 2 + 66 * 2), 500}}, {}, "Functions|Display|RACE",
         {"in:Right numeric Override 2=500"}},
        {"show channel with show mode 2", {{Disp(4860 + 204 + 36), 500}}, {{Disp(4860 + 204 + 32), 2}},
         "Functions|Display|RACE", {"in:Show Left numeric Default=500"}},
        {"show channel with show mode 1", {{Disp(4860 + 204 + 36), 500}}, {{Disp(4860 + 204 + 32), 1}}, nullptr, {}},
        {"mode 3 condition", {{Disp(17592 + 56 + 4), 500}}, {}, "Functions|Display|WARMUP",
         {"in:Mode condition 3 second input=500"}},
    });
}

// The stored text replaces the fixed name for the second mode only and comes out with each word
// capitalised. The other two keep the name that belongs to their index, so a renamed mode does not
// shift its neighbours.
TEST(DisplayBuilder, ModesNamedByStoredNameElseByIndexInModeOrder)
{
    TreeDocument doc;
    for (int m = 0; m < 3; ++m)
        doc.SetChanx(Disp(kDisplayModeBytes * m + 56), 500);
    SetText(doc, Disp(kDisplayModeBytes + kDisplayModeNameOffset), "low fuel map");
    Tree tree(doc, 0);
    const System* display = FindSystem(tree, "Functions|Display");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(ChildNames(*display), (std::vector<std::string>{"RACE", "Low Fuel Map", "WARMUP"}));
    // One node, read by the three modes.
    ASSERT_EQ(tree.GetChannels().size(), 1u);
    EXPECT_EQ(tree.GetChannels().front()->GetConsumers().size(), 3u);
}

// Alarm slots are 242 bytes: status channel at 0, conditions from 4 in steps of 28, message text
// at 178 and message value at 192. The 48 slots end at 11616, just before the shared acknowledge
// and warning channels. A slot without text still gets its number, which leaves "5. " with a
// trailing space.
TEST(AlarmBuilder, SharedChannelsAndSlotsNamedByNumberAndMessage)
{
    const std::int64_t slot5 = Alarm(242 * 4);
    CheckBlockCases({
        {"nothing set", {}, {}, nullptr, {}},
        {"acknowledge only", {{Alarm(11618), 500}}, {}, "Functions|Alarms", {"in:Acknowledge button=500"}, {}, true},
        {"warning", {{Alarm(11622), 500}}, {}, "Functions|Alarms", {"out:Warning=500"}},
        {"slot 5 status, empty text", {{slot5, 500}}, {}, "Functions|Alarms", {}, {"5. "}, true},
        {"third condition only", {{Alarm(4 + 56), 500}}, {}, "Functions|Alarms|1. ", {"in:Condition 3 first input=500"}},
        {"message value", {{Alarm(242 * 47 + 192), 500}}, {}, "Functions|Alarms|48. ", {"in:Message value=500"}},
        {"constant comparison", {{Alarm(4 + 28), 500}}, {}, "Functions|Alarms|1. ", {"in:Condition 2 first input=500"}},
    });
}

TEST(AlarmBuilder, MessageTextNamesTheSlotWithinItsField)
{
    TreeDocument doc;
    doc.SetChanx(Alarm(242 * 2), 500);
    SetText(doc, Alarm(242 * 2 + 178), "low oil");
    doc.SetChanx(Alarm(242 * 3), 501);
    SetText(doc, Alarm(242 * 3 + 178), "ABCDEFGHIJKLM"); // 13 characters and NUL
    // 14 characters without NUL, directly followed by a set channel field.
    doc.SetChanx(Alarm(242 * 4 + 192), 0x4141);
    SetText(doc, Alarm(242 * 4 + 178), "NOPQRSTUVWXYZZ");
    Tree tree(doc, 0);
    const System* alarms = FindSystem(tree, "Functions|Alarms");
    ASSERT_NE(alarms, nullptr);
    EXPECT_EQ(ChildNames(*alarms), (std::vector<std::string>{"3. Low Oil", "4. ABCDEFGHIJKLM", "5. NOPQRSTUVWXYZZ"}));
}

// Upshift lights are four bytes apart from 16, so 16 + 20 is light 6 and 16 + 28 is light 8. RPM
// and gear belong to the group itself, while "Up" and "Down" exist only when one of their own
// channels is set. Negative ids count as unset, and with nothing else the whole block is missing.
TEST(ShiftLightBuilder, InputsOnTheGroupOutputsUpAndDown)
{
    CheckBlockCases({
        {"nothing set", {}, {}, nullptr, {}},
        {"rpm and gear", {{Shift(0), 500}, {Shift(8), 501}}, {}, "Functions|Shift Lights",
         {"in:Gear=501", "in:Input RPM=500"}, {}, true},
        {"upshift light 6 only", {{Shift(16 + 20), 500}}, {}, "Functions|Shift Lights", {}, {"Up"}, true},
        {"up", {{Shift(12), 500}, {Shift(16), 501}, {Shift(16 + 28), 508}}, {}, "Functions|Shift Lights|Up",
         {"out:Upshift RPM=500", "out:Upshift light 1=501", "out:Upshift light 8=508"}},
        {"downshift light only", {{Shift(252), 500}}, {}, "Functions|Shift Lights", {}, {"Down"}, true},
        {"down", {{Shift(248), 500}, {Shift(252), 501}}, {}, "Functions|Shift Lights|Down",
         {"out:Downshift RPM=500", "out:Downshift light=501"}},
        {"negative id", {{Shift(0), -3}, {Shift(252), -1}}, {}, nullptr, {}},
    });
}

TEST(PidControlBuilder, ControllersNamedByOutputChannelWithTheirComponents)
{
    const std::int64_t c3 = Pid(114 * 2);
    // The three gains share one role text, so sorting by role cannot separate them and they stay
    // in P, I, D order. Ids 503, 501, 502 are chosen so that ordering by id would give a different
    // list.
    CheckBlockCases({
        {"nothing set", {}, {}, nullptr, {}},
        {"controller 3 output", {{c3 + 86, 500}}, {}, "Functions|PID Control", {}, {"3. Undefined - 500"}, true},
        {"aim and feedback, unset output", {{Pid(0), 500}, {Pid(6), 501}, {Pid(86), -7}}, {},
         "Functions|PID Control|1. Undefined - -7", {"in:Aim=500", "in:Feedback=501"}},
        {"linearization", {{Pid(82), 500}}, {}, "Functions|PID Control|1. Undefined - 0", {"in:Linearization=500"}},
        {"own output kept over P and D outputs", {{Pid(86), 500}, {Pid(16 + 10), 501}, {Pid(60 + 10), 502}}, {},
         "Functions|PID Control|1. Undefined - 500", {"out:Output=500"}},
        {"only the I output", {{Pid(38 + 10), 501}}, {}, "Functions|PID Control|1. Undefined - 0", {"out:Output=501"}},
        {"gains and start/stop in P, I, D order",
         {{Pid(16), 503}, {Pid(38), 501}, {Pid(60), 502}, {Pid(16 + 14), 513}, {Pid(60 + 14), 512}},
         {},
         "Functions|PID Control|1. Undefined - 0",
         {"in:Gain=503", "in:Gain=501", "in:Gain=502", "in:Start/Stop=513", "in:Start/Stop=512"}},
    });
}

// A dictionary name replaces the "Undefined - id" form and is capitalised word by word. The
// controller lists one output, its own, yet all three channels name it as their source.
TEST(PidControlBuilder, NameFromTheDictionaryAndEveryOutputSourcedByTheController)
{
    TreeDocument doc;
    doc.AddDictionaryChannel(500, "throttle servo");
    doc.SetChanx(Pid(114 + 86), 500);
    doc.SetChanx(Pid(114 + 16 + 10), 501);
    doc.SetChanx(Pid(114 + 60 + 10), 502);
    Tree tree(doc, 0);
    const System* controller = FindSystem(tree, "Functions|PID Control|2. Throttle Servo");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(DescribeChannels(*controller), std::vector<std::string>{"out:Output=500"});
    for (std::int16_t id : {500, 501, 502}) {
        const Channel* node = tree.FindChannelById(id);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetSource(), controller) << id;
    }
    // The link from channel to source does not imply an entry in the source's output list: 502
    // points to the controller, but the controller has no role for it.
    EXPECT_EQ(controller->GetOutputRole(tree.FindChannelById(502)), "Not generated");
}

// The module count is the word at 0 and limits which modules are read, but never beyond two: with
// a count of 4, channels in modules 3 and 4 still give nothing. Modules and patterns keep the
// number of their place, so an empty first module leaves "Shift Light Module 2" as the only child.
TEST(ShiftLightModuleBuilder, ModulesUpToTheCountAndTheFirstTwoOnly)
{
    // Modules are 1068 bytes from 4: brightness at +0, current pattern at +4, then 32-byte
    // patterns from +8. Pattern 32 is at 8 + 32 * 31 = 1000 within its module.
    const std::int64_t m1 = Module(4);
    const std::int64_t m2 = Module(4 + 1068);
    const std::int64_t m3 = Module(4 + 2 * 1068);
    const std::int64_t m4 = Module(4 + 3 * 1068);
    CheckBlockCases({
        {"count 0", {{m1, 500}}, {}, nullptr, {}},
        {"count 1 ignores module 2", {{m2, 500}}, {{Module(0), 1}}, nullptr, {}},
        {"count 2, slot 1 empty", {{m2, 500}}, {{Module(0), 2}}, "Functions|Shift Light Modules", {},
         {"Shift Light Module 2"}, true},
        {"brightness", {{m2, 500}}, {{Module(0), 2}}, "Functions|Shift Light Modules|Shift Light Module 2",
         {"in:Brightness=500"}},
        {"count 4 never reads modules 3 and 4", {{m3, 500}, {m4 + 8, 501}}, {{Module(0), 4}}, nullptr, {}},
        {"current pattern only", {{m1 + 4, 500}}, {{Module(0), 1}}, "Functions|Shift Light Modules|Shift Light Module 1",
         {"out:Current Pattern=500"}, {}, true},
        {"patterns 4 and 9", {{m1 + 8 + 32 * 3, 500}, {m1 + 8 + 32 * 8, 500}}, {{Module(0), 1}},
         "Functions|Shift Light Modules|Shift Light Module 1", {}, {"Pattern 4", "Pattern 9"}, true},
        {"pattern input", {{m1 + 8 + 32 * 31, 500}}, {{Module(0), 1}},
         "Functions|Shift Light Modules|Shift Light Module 1|Pattern 32", {"in:Input=500"}},
    });
}
