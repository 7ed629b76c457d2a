/*
 * Checks the auxiliary output modes in the two forms they are written in, the saved archive and
 * the 40-byte output record, and then their interfaces, equality and factory. OneOfEach supplies a
 * changed mode of each class; the round trip clones these onto the pins of an OutputModeTree,
 * saves the tree, loads it and saves it again. SavedBody and Record cut out the bytes of a single
 * mode for comparison. Modes without a pin are held by ModePtr, which ends them through Destroy().
 */
#include "setup/outputs/auxiliary_modes.h"

#include "device/device_pointer_archive.h"
#include "foundation/stream_io.h"
#include "tests/setup/output_mode_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <sstream>

namespace {

using setuptest::OutputModeTree;
using setuptest::SaveTree;

// A mode is ended through its own Destroy(), so the default delete of unique_ptr must not be used
// on it.
struct ModeDeleter {
    void operator()(IAuxiliaryMode* mode) const { mode->Destroy(); }
};
using ModePtr = std::unique_ptr<IAuxiliaryMode, ModeDeleter>;

// Writes text with the same stream function as the program, so the tests can search for stored
// strings without knowing how the length is laid out.
std::string Counted(const std::string& text)
{
    std::ostringstream out(std::ios::binary);
    WriteStreamString(out, text);
    return out.str();
}

// The mode's body as an archive of the mode alone holds it, after its record.
std::string SavedBody(IAuxiliaryMode& mode)
{
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    CGexnetArchiveSaverT<IAuxiliaryMode> saver(stream, &mode);
    EXPECT_TRUE(saver.Save());
    // The length 4 has to be given, since a string made from the bare literal would stop at its
    // first zero byte. The mode's ID is part of the search text, so the match belongs to this very
    // object.
    const std::string record = Counted(mode.GetId()) + Counted(mode.GetClassName()) + std::string("\x01\0\0\0", 4);
    const std::string bytes = stream.str();
    const std::size_t at = bytes.find(record);
    EXPECT_NE(at, std::string::npos);
    // npos plus the record size would wrap round to a small, meaningless offset, so a miss,
    // already reported above, gives an empty body.
    return at == std::string::npos ? std::string() : bytes.substr(at + record.size());
}

// Fills the 40 bytes with a marker before the mode writes to them. Bytes that still hold the
// marker afterwards are ones the mode leaves alone.
std::array<std::uint8_t, 40> Record(const IAuxiliaryMode& mode, std::uint8_t fill = 0xEE)
{
    std::array<std::uint8_t, 40> record;
    record.fill(fill);
    mode.WriteOutputRecord(record);
    return record;
}

std::int16_t Word(const std::array<std::uint8_t, 40>& record, std::size_t at)
{
    // The low byte comes first: 0x02 followed by 0x01 gives 0x0102. The cast restores the sign, so
    // two 0xFF bytes give -1.
    return static_cast<std::int16_t>(record[at] | (record[at + 1] << 8));
}

// One mode of every class, each with settings other than its initial ones.
std::vector<ModePtr> OneOfEach(IOutputPin* pin)
{
    std::vector<ModePtr> modes;
    auto* on = new CSwitchAuxiliaryMode(pin);
    on->SetDutyChannel({12, 3});
    on->SetActiveHigh(1);
    modes.emplace_back(on);
    auto* light = new CLightAuxiliaryMode(pin);
    light->SetDutyChannel({13, 0});
    light->SetBrightnessChannel({14, 0});
    light->SetBrightness(70);
    modes.emplace_back(light);
    auto* duty = new CDutyAuxiliaryMode(pin);
    duty->SetDutyChannel({15, 0});
    duty->SetValueAt0(-5);
    duty->SetValueAt100(900);
    duty->SetFixedFrequency(250);
    modes.emplace_back(duty);
    auto* freq = new CFrequencyAuxiliaryMode(pin);
    freq->SetFreqChannel({16, 0});
    freq->SetValueAt0Hz(1);
    freq->SetValueAt1000Hz(2000);
    freq->SetFixedDuty(40);
    modes.emplace_back(freq);
    auto* both = new CDutyFrequencyAuxiliaryMode(pin);
    both->SetDutyChannel({17, 0});
    both->SetFreqChannel({18, 0});
    both->SetValueAt100(77);
    both->SetValueAt1000Hz(88);
    // This object has a duty part and a frequency part, each with a mode interface. The cast
    // chooses the duty part as the one the list holds.
    modes.emplace_back(static_cast<CDutyAuxiliaryMode*>(both));
    auto* sync = new CVideoSyncAuxiliaryMode(pin);
    sync->SetFrequency(500);
    modes.emplace_back(sync);
    auto* timed = new CTimedEventsMode(pin);
    timed->SetOnTimeChannel({19, 0});
    timed->SetOffTimeChannel({20, 0});
    modes.emplace_back(timed);
    return modes;
}

TEST(AuxiliaryModes, BodiesAfterThePinRecord)
{
    OutputModeTree tree;
    const std::string nullPin = Counted("NULL_PTR");
    // Sizes are counted after the pin record and include the mode byte. Mode 5 is missing because
    // it writes two bodies and is measured separately below.
    const struct {
        std::int32_t mode;
        std::size_t body;
    } cases[] = {{1, 12}, {2, 17}, {3, 11}, {4, 11}, {6, 11}, {7, 9}};
    for (const auto& c : cases) {
        ASSERT_TRUE(CAuxiliaryModeFactory::Instance()->CreateForOutputPin(tree.Outputs[0], c.mode));
        IAuxiliaryMode* mode = tree.Outputs[0]->GetAuxiliaryMode();
        // Without a pin the body begins with a fixed text of known length, so what follows it can
        // be measured.
        mode->SetOutputPin(nullptr);
        const std::string bytes = SavedBody(*mode);
        ASSERT_EQ(bytes.compare(0, nullPin.size(), nullPin), 0) << c.mode << ": a mode without a pin writes NULL_PTR";
        EXPECT_EQ(bytes.size() - nullPin.size(), c.body) << "mode " << c.mode;
        EXPECT_EQ(static_cast<unsigned char>(bytes[nullPin.size()]), c.mode) << "the mode byte follows the pin";
    }
    // Duty cycle and frequency: the duty body, then the frequency body with its own head.
    CDutyFrequencyAuxiliaryMode both;
    const std::string bytes = SavedBody(both);
    // Two bodies of 11 bytes, each with its own pin record. The second therefore starts at
    // nullPin.size() + 11, and its mode byte follows at 2 * nullPin.size() + 11.
    ASSERT_EQ(bytes.size(), 2 * (nullPin.size() + 11));
    EXPECT_EQ(bytes.compare(nullPin.size() + 11, nullPin.size(), nullPin), 0);
    EXPECT_EQ(bytes[nullPin.size()], 5);
    EXPECT_EQ(bytes[2 * nullPin.size() + 11], 5);
}

TEST(AuxiliaryModes, TreeSavesReopensAndSavesAgainTheSame)
{
    OutputModeTree tree;
    // The seven modes of OneOfEach need a pin each.
    ASSERT_GE(tree.Outputs.size(), 7u);
    std::vector<ModePtr> modes = OneOfEach(nullptr);
    std::vector<std::array<std::uint8_t, 40>> records;
    for (std::size_t i = 0; i < modes.size(); ++i) {
        IAuxiliaryMode* copy = modes[i]->Clone(tree.Outputs[i]);
        tree.Outputs[i]->SetAuxiliaryMode(copy);
        tree.Outputs[i]->SetEnabled(i % 2 == 0);
        // The record contains the pin's enabled flag, so it has to be taken after SetEnabled.
        // Alternating the flag sends both states through the archive.
        records.push_back(Record(*copy));
    }
    const std::string first = SaveTree(tree.Root.get());

    std::stringstream in(first, std::ios::in | std::ios::binary);
    CGexnetArchiveLoader loader(in);
    IQuarnDevice* root = loader.GetRoot(); // the loader's
    ASSERT_NE(root, nullptr);
    std::vector<IOutputPin*> loaded;
    // Relies on the loaded pins coming in the same order as tree.Outputs, because the loop below
    // pairs them by index.
    InterfaceOf<IPinsManager>(InterfaceOf<ISlaveDevicesMgr>(root)->GetSlaves().at(0))->GetOutputPins(loaded);
    for (std::size_t i = 0; i < modes.size(); ++i) {
        IAuxiliaryMode* mode = loaded[i]->GetAuxiliaryMode();
        ASSERT_NE(mode, nullptr) << i;
        EXPECT_EQ(mode->GetClassName(), modes[i]->GetClassName());
        // Compared with the clone on the pin and not with modes[i], because a clone gets an ID of
        // its own.
        EXPECT_EQ(mode->GetId(), tree.Outputs[i]->GetAuxiliaryMode()->GetId());
        // modes[i] has no pin and another ID, so this holds only as long as equality looks at the
        // settings alone.
        EXPECT_TRUE(mode->IsEqual(modes[i].get())) << mode->GetClassName();
        EXPECT_EQ(mode->GetOutputPin(), loaded[i]) << "the pin record refers back to the pin";
        EXPECT_EQ(Record(*mode), records[i]) << mode->GetClassName();
    }
    // Equal bytes also mean that loading keeps the stored IDs instead of making new ones.
    EXPECT_EQ(SaveTree(root), first);
}

TEST(AuxiliaryModes, OutputRecordBytes)
{
    OutputModeTree tree;
    IOutputPin* pin = tree.Outputs[0];
    pin->SetEnabled(true);
    CFrequencyAuxiliaryMode freq(pin);
    // Four different byte values, so a swapped byte order or a mix-up of the two words can't go
    // unnoticed.
    freq.SetFreqChannel({0x0102, 0x0304});
    freq.SetValueAt1000Hz(1000);
    freq.SetValueAt0Hz(-1);
    freq.SetFixedDuty(50);
    auto record = Record(freq);
    // Samples bytes outside the ones this mode writes: its words are at 8 to 16 and at 20 and 22,
    // so the gap at 18 has to keep the marker.
    for (std::size_t at : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 18u, 19u, 24u, 39u})
        EXPECT_EQ(record[at], 0xEE) << "byte " << at << " is not the frequency mode's";
    EXPECT_EQ(Word(record, 8), 50);
    EXPECT_EQ(Word(record, 10), 0x0102);
    EXPECT_EQ(Word(record, 12), 0x0304);
    EXPECT_EQ(Word(record, 14), 1000);
    EXPECT_EQ(Word(record, 16), -1);
    EXPECT_EQ(Word(record, 20), 4);
    EXPECT_EQ(Word(record, 22), 1);

    freq.SetOutputPin(nullptr);
    // Record starts from fresh marker bytes, so the flag written a moment ago can't be mistaken
    // for a new one.
    record = Record(freq);
    EXPECT_EQ(record[22], 0xEE) << "no pin, no enabled flag";
    EXPECT_EQ(record[23], 0xEE);

    CSwitchAuxiliaryMode on;
    on.SetDutyChannel({9, 0});
    on.SetFixedFrequency(100);
    on.SetActiveHigh(1);
    record = Record(on);
    EXPECT_EQ(Word(record, 0), 9);
    EXPECT_EQ(Word(record, 18), 100);
    EXPECT_EQ(Word(record, 20), 1);
    EXPECT_EQ(Word(record, 30), 1);
    EXPECT_EQ(record[8], 0xEE);

    CTimedEventsMode timed;
    timed.SetOnTimeChannel({21, 0});
    timed.SetOffTimeChannel({22, 0});
    record = Record(timed);
    // The on-time channel goes where the frequency mode above has its channel, and the off-time
    // channel goes where the on/off mode has its duty channel.
    EXPECT_EQ(Word(record, 10), 21);
    EXPECT_EQ(Word(record, 0), 22);
}

TEST(AuxiliaryModes, InterfacesAnswered)
{
    std::vector<ModePtr> modes = OneOfEach(nullptr);
    // Order of OneOfEach: on/off, light, duty, frequency, duty and frequency, video sync, timed events.
    const bool duty[] = {true, true, true, false, true, false, false};
    // The combined mode at index 4 is the one that is true in both tables.
    const bool freq[] = {false, false, false, true, true, false, false};
    for (std::size_t i = 0; i < modes.size(); ++i) {
        IAuxiliaryMode* mode = modes[i].get();
        // Asking a mode for its base interface has to give the same pointer back. For the combined
        // mode this settles which of its two parts answers.
        EXPECT_EQ(InterfaceOf<IAuxiliaryMode>(mode), mode) << mode->GetClassName();
        EXPECT_EQ(InterfaceOf<IDutyAuxiliaryMode>(mode) != nullptr, duty[i]) << mode->GetClassName();
        EXPECT_EQ(InterfaceOf<IFrequencyAuxiliaryMode>(mode) != nullptr, freq[i]) << mode->GetClassName();
        EXPECT_EQ(InterfaceOf<IVideoSyncAuxiliaryMode>(mode) != nullptr, i == 5) << mode->GetClassName();
        EXPECT_EQ(InterfaceOf<ITimedEventsMode>(mode) != nullptr, i == 6) << mode->GetClassName();
        EXPECT_EQ(InterfaceOf<ILightAuxiliaryMode>(mode) != nullptr, i == 1) << mode->GetClassName();
        EXPECT_EQ(InterfaceOf<ISwitchAuxiliaryMode>(mode) != nullptr, i == 0) << mode->GetClassName();
    }
    // The light mode's duty channel is reached through its light interface.
    auto* light = InterfaceOf<ILightAuxiliaryMode>(modes[1].get());
    EXPECT_EQ(light->GetDutyChannel().ID, 13);
}

TEST(AuxiliaryModes, EqualityCopiesAndTexts)
{
    CDutyAuxiliaryMode a;
    a.SetDutyChannel({7, 1});
    CDutyAuxiliaryMode b;
    b.SetDutyChannel({7, 2});
    EXPECT_TRUE(a.IsEqual(&b)) << "the X word takes no part";
    EXPECT_NE(a.GetId(), b.GetId());
    EXPECT_FALSE(a.IsEqual(nullptr));
    CLightAuxiliaryMode light;
    light.SetDutyChannel({7, 0});
    // Asked in both directions, since the answer comes from the object on the left and the two are
    // of different classes.
    EXPECT_FALSE(a.IsEqual(&light)) << "the mode numbers differ";
    EXPECT_FALSE(light.IsEqual(&a));

    ModePtr clone(a.Clone(nullptr));
    EXPECT_NE(clone->GetId(), a.GetId());
    EXPECT_TRUE(clone->IsEqual(&a));
    // One changed setting has to be enough to end the equality that held above.
    b.SetFixedFrequency(1);
    EXPECT_FALSE(a.IsEqual(&b));

    CVideoSyncAuxiliaryMode sync;
    EXPECT_EQ(sync.GetDescription(), "freq = 1000, baud_div = 2, period = 60");
    CDutyAuxiliaryMode fresh;
    EXPECT_EQ(fresh.GetDescription(), "");
    CDutyFrequencyAuxiliaryMode both;
    EXPECT_EQ(both.GetModeName(), "Duty Cycle & Frequency Control");
    EXPECT_EQ(both.GetMode(), 5);
    both.SetMode(8);
    EXPECT_EQ(both.GetModeName(), "") << "no name for a number no mode has";
    CSwitchAuxiliaryMode on;
    EXPECT_EQ(on.GetModeName(), "On/Off");
    // The flag just adds the unit: the text with it is the plain text followed by a space and a
    // percent sign.
    EXPECT_EQ(AuxDutyUnits().Raw16ToText(50, true), AuxDutyUnits().Raw16ToText(50, false) + " %");
}

TEST(AuxiliaryModeFactory, CreatesForAPinByNumber)
{
    OutputModeTree tree;
    IOutputPin* pin = tree.Outputs[1];
    CAuxiliaryModeFactory& factory = *CAuxiliaryModeFactory::Instance();
    EXPECT_EQ(&factory, CAuxiliaryModeFactory::Instance());

    // The pin starts disabled, so finding it enabled afterwards proves that creating a mode
    // switched it on.
    pin->SetEnabled(false);
    ASSERT_TRUE(factory.CreateForOutputPin(pin, 5));
    IAuxiliaryMode* mode = pin->GetAuxiliaryMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetMode(), 5);
    EXPECT_EQ(mode->GetOutputPin(), pin);
    EXPECT_TRUE(pin->IsEnabled());

    // 0 and 8 lie just outside the mode numbers 1 to 7. A valid mode is put on the pin before
    // each, so the null pointer afterwards shows that a refused number still takes the old mode
    // away.
    for (unsigned gone : {0u, 8u}) {
        ASSERT_TRUE(factory.CreateForOutputPin(pin, 3));
        EXPECT_FALSE(factory.CreateForOutputPin(pin, gone)) << gone;
        EXPECT_EQ(pin->GetAuxiliaryMode(), nullptr) << gone;
        EXPECT_TRUE(pin->IsEnabled()) << "the enabled flag is left alone";
    }
    EXPECT_FALSE(factory.CreateForOutputPin(nullptr, 3));
}

TEST(AuxiliaryModeFactory, CreatesByClassName)
{
    OutputModeTree tree;
    // The mode takes the ID it is given instead of making one, and it has no pin yet.
    ModePtr on(MakeAuxiliaryModeByName("CSwitchAuxiliaryMode", "{made-by-name}"));
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->GetMode(), 1);
    EXPECT_EQ(on->GetId(), "{made-by-name}");
    EXPECT_EQ(on->GetOutputPin(), nullptr);
    EXPECT_EQ(MakeAuxiliaryModeByName("CNoSuchMode", "{x}"), nullptr);
    for (const char* name : {"CDutyAuxiliaryMode", "CFrequencyAuxiliaryMode", "CLightAuxiliaryMode",
                             "CVideoSyncAuxiliaryMode", "CDutyFrequencyAuxiliaryMode", "CTimedEventsMode"}) {
        ModePtr mode(MakeAuxiliaryModeByName(name, std::string("{") + name + "}"));
        ASSERT_NE(mode, nullptr) << name;
        // Saved records carry the class name, so the name a mode reports has to be the one it can
        // be made from.
        EXPECT_EQ(mode->GetClassName(), name);
    }
}

} // namespace
