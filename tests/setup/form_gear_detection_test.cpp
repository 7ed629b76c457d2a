/*
 * Drives the gear detection dialog through its widgets over a document held in memory, then checks
 * what the dialog shows, what it asks and what the stored section contains afterwards. The tests
 * prepare the section through Stored() before Open(), because the form works on its own copy, seen
 * through Section(), and the document is compared after OK or Cancel. Answers to message boxes are
 * scripted before the action that raises them, since the box is answered inside that call. A
 * second fixture puts a simulated logger behind a fake CAN layer, so that a reading travels from
 * logger memory to a grid cell.
 */
#include "setup/calculations/form_gear_detection.h"

#include "app/controls/clip_string_grid.h"
#include "comms/connection_records.h"
#include "comms/memory_areas.h"
#include "comms/usb_gateway_driver.h"
#include "config/document/device_config_helper.h"
#include "config/tree/calc_sections.h"
#include "device/input_pin.h"
#include "device/interface_id.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pins_manager.h"
#include "device/singleton.h"
#include "device/slave_devices_mgr.h"
#include "foundation/grid_helpers.h"
#include "platform/can_interface.h"
#include "tests/comms/comms_test_support.h"
#include "tests/comms/fake_can_interface.h"
#include "tests/setup/calculations_test_support.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using calctest::Typed;

const QString kCaption = QStringLiteral("Gear Detection Setup");
// Marks a slot without a value in GearValues and Thresholds. Zero can't serve for that, because
// zero is a real value in both arrays.
constexpr std::int16_t E = GEAR_DETECTION::kEmpty;

CHANNEL_LIST_ENTRY SpeedChannel()
{
    // The unit matters here: the grid's row label for the ratio method is expected to be
    // "km/h/1000 rpm", which takes its first part from this channel.
    CHANNEL_LIST_ENTRY entry = Typed(120, "Speed", 4);
    entry.Units = 2; // km/h
    return entry;
}

// An input the test tools read without a range: its reading is shown raw.
class RawInputPin : public CInputPin {
public:
    RawInputPin(IQuarnDevice* device, std::uint16_t index) : CInputPin(device, index) {}
    // IDevicePin is a virtual base, so the most derived class has to construct it. Naming it here
    // makes plain that it is default-constructed and that CInputPin's copy constructor does not
    // copy it.
    RawInputPin(const RawInputPin& other) : IDevicePin(), CInputPin(other) {}
    IDevicePin* Clone(IQuarnDevice* device) const override
    {
        // The copy is bound to the device it is cloned for before it is handed out, so it does not
        // stay tied to the device of its source.
        auto* pin = new RawInputPin(*this);
        pin->SetDevice(device);
        return pin;
    }
    int GetInputType() const override { return 3; }
    // The dialog's refusal says that only analog inputs can be read, so a pin meant for a
    // successful read has to report itself as analog.
    bool IsAnalog() const override { return true; }
};

class GearDetectionWindow : public ::testing::Test {
protected:
    // The list holds the channels the dialog picks by itself: 124 as the output, 18 as the sensor
    // source, 120 and 1 as speed and RPM. Without them the default choices could not be resolved
    // to names.
    GearDetectionWindow()
        : m_world({Typed(124, "Gear", 22), Typed(18, "Gear Sensor", 22), SpeedChannel(), Typed(1, "Engine RPM", 9)})
    {
        // Each test starts from an all-zero section, whatever a new document would hold there.
        Stored() = GEAR_DETECTION {};
    }

    // Returns a reference straight into the document's write image, so an assignment through it
    // changes the document without the dialog. The block is looked up again on each call, which
    // makes a check after OK see the image as it is then.
    GEAR_DETECTION& Stored()
    {
        std::uint8_t* found = nullptr;
        Document().WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* block = nullptr;
            GetGearDetectionSettings(written, block);
            found = block;
        });
        return *reinterpret_cast<GEAR_DETECTION*>(found);
    }
    calctest::OverloadableDocument& Document() { return m_world.Document; }
    std::unique_ptr<TFormGearDetection> Open()
    {
        auto form = std::make_unique<TFormGearDetection>(&Document(), nullptr);
        // The form is shown, not run modally, so control returns to the test, which clicks the
        // buttons and reads result() itself.
        form->show();
        return form;
    }
    static void Choose(TFormGearDetection& form, const QString& text)
    {
        const int index = form.ComboBoxMethod->findText(text);
        // A fatal assertion returns from this helper only; the calling test carries on.
        ASSERT_GE(index, 0);
        form.ComboBoxMethod->setCurrentIndex(index);
        // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the
        // signal is raised by hand. The form may set the box back while handling it, so the chosen
        // text need not be the current one afterwards.
        form.ComboBoxMethod->activated(index);
    }
    static void Type(TFormGearDetection& form, const std::vector<QString>& cells)
    {
        // Column 0 holds the row label, so cells[0] goes to column 1. That column is gear 0 for
        // the sensor method and gear 1 for the ratio method. An empty string leaves a gap, and
        // nothing is entered through the cell editor.
        for (std::size_t i = 0; i < cells.size(); ++i)
            form.StringGridSource->SetCell(static_cast<int>(i) + 1, 1, cells[i]);
    }
    // Binding to an array of exactly twelve keeps fields of another length from compiling. The
    // count must not exceed twelve.
    static std::vector<std::int16_t> Values(const std::int16_t (&array)[12], int count)
    {
        return {array, array + count};
    }
    // A section with detection on by the method, its source and values.
    void Configure(std::int16_t method, std::int16_t source)
    {
        // The output channel is what switches detection on. Method can't do it, since its value 0
        // already stands for the sensor method.
        Stored().GearOutput.ID = 124;
        Stored().Method = method;
        Stored().SourceChannel.ID = source;
        // Only the ratio method, 1, has a second input; the sensor method leaves the RPM channel
        // at 0.
        Stored().RpmChannel.ID = method == 1 ? 1 : 0;
        // The constructor's zeros would count as gear values, so the slots are set to the empty
        // marker to open the grid blank.
        std::fill(std::begin(Stored().GearValues), std::end(Stored().GearValues), E);
    }
    static void Save(TFormGearDetection& form, const char* name)
    {
        // The layout is settled before the picture is taken. Only the saving is checked; the image
        // is not compared with anything.
        form.adjustSize();
        EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath(QString::fromLatin1(name))));
    }

    // Outlives the forms, which are locals of the tests and are given a pointer to its document.
    calctest::CalculationsDocument m_world;
};

TEST_F(GearDetectionWindow, AZeroSectionOpensOffWithoutASource)
{
    auto form = Open();
    EXPECT_EQ(form->windowTitle(), kCaption);
    EXPECT_EQ(form->HelpContext, 1017);
    EXPECT_EQ(form->ComboBoxMethod->currentText(), QStringLiteral("Off"));
    EXPECT_EQ(form->StringGridSource->Cells(0, 0), QStringLiteral("No source selected"));
    EXPECT_FALSE(form->StringGridSource->isEnabled());
    EXPECT_EQ(form->EditAcceptDelay->text(), QStringLiteral("0.00"));
    // The delay is the exception in this loop: it keeps its "0.00" while disabled, whereas the
    // channel edits must be both empty and disabled.
    for (QLineEdit* edit : {form->EditOutputChannel, form->EditSourceChannel1, form->EditAcceptDelay}) {
        EXPECT_TRUE(edit == form->EditAcceptDelay || edit->text().isEmpty());
        EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
    }
    EXPECT_FALSE(form->ButtonReadValue->isEnabled());
    Save(*form, "gear-detection-off.png");
    form->ButtonCancel->click();
}

TEST_F(GearDetectionWindow, TheMethodsSetTheirChannelsAndGrids)
{
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    // Picking a method fills in the default output and source at once, in the form's section only.
    Choose(*form, QStringLiteral("Sensor"));
    EXPECT_EQ(form->Section().GearOutput.ID, 124);
    EXPECT_EQ(form->Section().SourceChannel.ID, 18);
    EXPECT_EQ(form->Section().Method, 0);
    // One label column and eleven value columns, the first for gear 0. The ratio method below has
    // one column fewer because it starts at gear 1.
    EXPECT_EQ(form->StringGridSource->columnCount(), 12);
    EXPECT_EQ(form->StringGridSource->Cells(0, 1), QStringLiteral("units"));
    EXPECT_EQ(form->StringGridSource->Cells(1, 0), QStringLiteral("0"));
    EXPECT_EQ(form->EditSourceChannel1->text(), QStringLiteral("Gear Sensor"));
    EXPECT_TRUE(form->ButtonReadValue->isVisibleTo(form.get()));
    EXPECT_FALSE(form->EditSourceChannel2->isVisibleTo(form.get()));
    // Gives the next method change something to clear; otherwise the check for an empty cell would
    // prove nothing.
    form->StringGridSource->SetCell(1, 1, QStringLiteral("500"));

    Choose(*form, QStringLiteral("Speed / RPM"));
    EXPECT_EQ(form->Section().SourceChannel.ID, 120);
    EXPECT_EQ(form->Section().RpmChannel.ID, 1);
    EXPECT_EQ(form->StringGridSource->columnCount(), 11);
    EXPECT_EQ(form->StringGridSource->Cells(0, 1), QStringLiteral("km/h/1000 rpm"));
    EXPECT_EQ(form->StringGridSource->Cells(1, 0), QStringLiteral("1"));
    EXPECT_TRUE(form->StringGridSource->Cells(1, 1).isEmpty()) << "a method change clears the values";
    EXPECT_EQ(form->GroupBoxSource->title(), QStringLiteral("Ratios"));
    EXPECT_EQ(form->LabelSourceChannel1->text(), QStringLiteral("S&peed channel :"));
    EXPECT_EQ(form->EditSourceChannel2->text(), QStringLiteral("Engine RPM"));
    EXPECT_TRUE(form->ButtonCalculate->isVisibleTo(form.get()));
    EXPECT_FALSE(form->ButtonReadValue->isVisibleTo(form.get()));
    // The default channels were free to use, so neither change had a reason to ask.
    EXPECT_TRUE(prompts.Asked().empty());
    Save(*form, "gear-detection-ratios.png");
    form->ButtonCancel->click();
}

TEST_F(GearDetectionWindow, AGearOutputGeneratedElsewhereKeepsTheMethod)
{
    // Makes channel 124 an incoming CAN channel, so it already has a generator when the form wants
    // it as its output.
    m_world.ReceiveOnCan(124);
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Choose(*form, QStringLiteral("Sensor"));
    const QString text = prompts.Last().Text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("The default channel for the Gear Output Output is \"Gear\".\nThis "
                                               "channel is already being generated")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" by\n\n\""))) << "names the generator: " << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("manually select"))) << "no last sentence";
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONERROR);
    // The refusal is complete: the box returns to Off, and the source is not set either, so no
    // half-applied method remains.
    EXPECT_EQ(form->ComboBoxMethod->currentText(), QStringLiteral("Off"));
    EXPECT_EQ(form->Section().GearOutput.ID, 0);
    EXPECT_EQ(form->Section().SourceChannel.ID, 0);
    form->ButtonCancel->click();
}

TEST_F(GearDetectionWindow, OkBuildsTheBandsFromTheValues)
{
    struct Case {
        std::int16_t method;
        std::int16_t source;
        std::vector<QString> cells;
        int questions; // the channels nothing generates
        std::vector<std::int16_t> values, thresholds, gears;
        std::int16_t count;
    };
    // In the first case "10.0" is stored as 100, in tenths, and slot 0 is a fixed 0. Each
    // threshold is the midpoint of neighbours: (0+100)/2=50, (100+140)/2=120, (140+180)/2=160. The
    // second case is typed out of order, so the values are sorted first: 1000, 2500, 4000 give
    // 1750 and 3250, and the gears in that order are 1, 0, 2. The first threshold is 0 and
    // GearCount is the number of midpoints, so sections without typed values end with 0.
    const Case cases[] = {
        {1, 120, {"10.0", "14.0", "18.0"}, 2, {0, 100, 140, 180, E}, {0, 50, 120, 160, E, E}, {0, 1, 2, 3, 4, 5}, 3},
        {0, 18, {"2500", "1000", "4000"}, 1, {2500, 1000, 4000, E}, {0, 1750, 3250, E, E}, {1, 0, 2, 3, 4}, 2},
        {0, 18, {}, 1, {E, E}, {0, E, E, E, E, E, E, E, E, E, E, E}, {0, 1, 2}, 0},
        {1, 120, {}, 2, {0, E, E}, {0, E, E, E, E, E, E, E, E, E, E, E}, {0, 1, 2}, 0},
    };
    for (const Case& c : cases) {
        // Configure resets the values but not the bands, so each case starts with those of the
        // case before. The third case therefore also shows that the old 1750 and 3250 are replaced
        // by the empty marker.
        Configure(c.method, c.source);
        auto form = Open();
        ASSERT_TRUE(form->SourceValid());
        Type(*form, c.cells);
        kvrtest::ScriptedPrompts prompts;
        // No means keep the selection. The ratio method asks about both speed and RPM, the sensor
        // method about its one source.
        for (int i = 0; i < c.questions; ++i)
            prompts.Then(IDNO);
        form->ButtonOk->click();
        ASSERT_EQ(form->result(), QDialog::Accepted) << c.method << " " << c.cells.size();
        // The length of each expected list decides how many slots are compared.
        const int n = static_cast<int>(c.values.size());
        EXPECT_EQ(Values(Stored().GearValues, n), c.values);
        EXPECT_EQ(Values(Stored().Thresholds, static_cast<int>(c.thresholds.size())), c.thresholds);
        EXPECT_EQ(Values(Stored().ThresholdGears, static_cast<int>(c.gears.size())), c.gears);
        EXPECT_EQ(Stored().GearCount, c.count);
        EXPECT_EQ(Stored().Thresholds[11], E);
    }
}

TEST_F(GearDetectionWindow, AnUnlistedSourceEmptiesTheValuesAndKeepsTheBands)
{
    // Channel 999 is not in the list, so the section has a source the form can't resolve.
    Configure(0, 999);
    // Distinct values, 0 to 110, make it visible whether the old thresholds survive: slot 5 must
    // still be 50 at the end.
    for (int i = 0; i < 12; ++i)
        Stored().Thresholds[i] = static_cast<std::int16_t>(10 * i);
    Stored().GearCount = 4;
    auto form = Open();
    EXPECT_FALSE(form->SourceValid());
    EXPECT_EQ(form->StringGridSource->Cells(0, 0), QStringLiteral("No source selected"));
    EXPECT_FALSE(form->ButtonReadValue->isEnabled());
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    form->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("Input channeluses a channel that\nis not being generated.\n\n"
                                                  "Do you want to change your selection ?"));
    ASSERT_EQ(form->result(), QDialog::Accepted);
    // With no valid source the count drops to 0 while the thresholds stay as stored, so GearCount
    // has to be read along with them.
    EXPECT_EQ(Stored().GearCount, 0);
    EXPECT_EQ(Values(Stored().GearValues, 12), std::vector<std::int16_t>(12, E));
    EXPECT_EQ(Stored().Thresholds[5], 50);
}

TEST_F(GearDetectionWindow, BadValuesGapsAndDelaysAreRefused)
{
    Configure(0, 18);
    {
        auto form = Open();
        // Gears 0 and 2 have values and gear 1 has none. Trailing blanks are accepted, as the
        // shorter lists elsewhere show; a blank between values is not.
        Type(*form, {"100", "", "300"});
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        form->ButtonOk->click();
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("The Gear table contains an empty value.\nPlease make sure all "
                                                      "the gears you are using have values."));
        EXPECT_NE(form->result(), QDialog::Accepted);
        EXPECT_EQ(form->StringGridSource->currentColumn(), 2) << "the gear 1 cell";
        form->ButtonCancel->click();
    }
    // 32767 still fits a signed 16-bit field yet is refused as a gear value; -32769 is one below
    // what such a field can hold.
    for (const char* value : {"32767", "-32769"}) {
        auto form = Open();
        Type(*form, {"100", QString::fromLatin1(value)});
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        form->ButtonOk->click();
        // The message counts columns from 1 and the grid from 0, so "Column 3" and current column
        // 2 are the same cell.
        EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("Column 3"))) << prompts.Last().Text.toStdString();
        EXPECT_NE(form->result(), QDialog::Accepted);
        EXPECT_EQ(form->StringGridSource->currentColumn(), 2);
        EXPECT_NE(GetGridInplaceEditor(*form->StringGridSource), nullptr) << "left editing the cell";
        form->ButtonCancel->click();
    }
    // The forms above were cancelled, so this one opens on the section as Configure left it.
    auto form = Open();
    // The delay is stored in hundredths: 327.68 would become 32768, one more than a signed 16-bit
    // field holds, while 1.25 below becomes 125.
    form->EditAcceptDelay->setText(QStringLiteral("327.68"));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->ButtonOk->click();
    EXPECT_TRUE(prompts.Last().Text.contains(QStringLiteral("acceptance delay"))) << prompts.Last().Text.toStdString();
    EXPECT_NE(form->result(), QDialog::Accepted);
    form->EditAcceptDelay->setText(QStringLiteral("1.25"));
    // The same form is used again after the refusal. This time OK gets as far as asking about the
    // source that nothing generates.
    prompts.Then(IDNO);
    form->ButtonOk->click();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored().AcceptanceDelay, 125);
}

TEST_F(GearDetectionWindow, OffClearsTheChannelsAndKeepsTheRest)
{
    Configure(1, 120);
    // Stored in tenths for the ratio method, so 123 is shown as "12.3"; the delay of 50 hundredths
    // is shown as "0.50".
    Stored().GearValues[1] = 123;
    Stored().AcceptanceDelay = 50;
    auto form = Open();
    EXPECT_EQ(form->StringGridSource->Cells(1, 1), QStringLiteral("12.3"));
    EXPECT_EQ(form->EditAcceptDelay->text(), QStringLiteral("0.50"));
    kvrtest::ScriptedPrompts prompts;
    Choose(*form, QStringLiteral("Off"));
    ASSERT_EQ(form->ComboBoxMethod->currentText(), QStringLiteral("Off"));
    // No answers are scripted, because without channels there is nothing to ask about.
    form->ButtonOk->click();
    ASSERT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Stored().GearOutput.ID, 0);
    EXPECT_EQ(Stored().SourceChannel.ID, 0);
    EXPECT_EQ(Stored().RpmChannel.ID, 0);
    EXPECT_EQ(Stored().GearValues[1], 123);
    EXPECT_EQ(Stored().AcceptanceDelay, 50);
    // Method is still the ratio method although detection is off, so code reading the section must
    // look at the output channel first.
    EXPECT_EQ(Stored().Method, 1);
}

TEST_F(GearDetectionWindow, CancelAndARefusedOkLeaveTheDocumentUnchanged)
{
    Configure(0, 18);
    const std::unique_ptr<CDeviceConfig> saved = Document().Clone();
    {
        auto form = Open();
        kvrtest::ScriptedPrompts prompts;
        // Typed cells and a method change both stay in the form until OK, so Cancel has nothing to
        // undo in the compared document.
        Type(*form, {"5", "6"});
        Choose(*form, QStringLiteral("Speed / RPM"));
        form->ButtonCancel->click();
        EXPECT_TRUE(Document().IsEqual(*saved));
        EXPECT_EQ(Document().GetIdentLevel(), 0);
    }
    auto form = Open();
    Type(*form, {"5", "6"});
    // Switched on only after the form is open, so the channel limit is met by OK and not while
    // opening.
    Document().Overload(true);
    // The overloaded list writes its references into the image as it is built.
    Document().GetHelper()->IsChannelAvailable(18);
    // Taken after the list has been built, so that its references are part of the snapshot and any
    // difference left comes from OK.
    const std::unique_ptr<CDeviceConfig> beforeOk = Document().Clone();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->ButtonOk->click();
    EXPECT_EQ(prompts.Last().Text, QString::fromUtf8(calctest::kChannelLimitText));
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_TRUE(Document().IsEqual(*beforeOk)) << "the refused OK wrote nothing that stays";
    form->ButtonCancel->click();
    EXPECT_TRUE(Document().IsEqual(*beforeOk));
}

TEST_F(GearDetectionWindow, ASectionOfFfBytesOpensOksAndCancels)
{
    // The cast to void pointer tells the compiler that overwriting a class object bytewise is
    // intended.
    std::memset(static_cast<void*>(&Stored()), 0xFF, sizeof(GEAR_DETECTION));
    const std::unique_ptr<CDeviceConfig> saved = Document().Clone();
    {
        auto form = Open();
        form->ButtonCancel->click();
        EXPECT_TRUE(Document().IsEqual(*saved));
    }
    auto form = Open();
    // Each channel ID now reads as -1, which does not count as an output, so the form opens as
    // Off.
    EXPECT_EQ(form->ComboBoxMethod->currentText(), QStringLiteral("Off"));
    kvrtest::ScriptedPrompts prompts;
    form->ButtonOk->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // OK turns the -1 into a plain 0, while Method and the reserved bytes keep their old content.
    EXPECT_EQ(Stored().GearOutput.ID, 0);
    EXPECT_EQ(Stored().Method, -1) << "kept while off";
    EXPECT_EQ(Stored().Reserved90[0], 0xFF);
}

// "Read Value" against the simulated logger over a CAN cable.
class GearReadValue : public GearDetectionWindow {
protected:
    GearReadValue()
    {
        can.Logger = &logger;
        connections.Use(std::make_unique<CCANDeviceConnectionInfo>(true));
        IQuarnDevice* root = Document().GetRootDevice();
        // Second ends up as the device added last. With two slaves its tree position is 1, not 0,
        // so its readings do not start at the beginning of the table.
        for (int i = 0; i < 2; ++i) {
            IQuarnDevice* device = CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance()->CreateSlaveDevice(4, root);
            InterfaceOf<ISlaveDevicesMgr>(root)->AddSlave(device);
            device->SetConfig(&Document());
            Second = device;
        }
        auto* pin = new RawInputPin(Second, 3);
        InterfaceOf<IPinsManager>(Second)->AddPin(pin);
        // Ties the pin to the source channel that Configure selects below; this is how the dialog
        // gets from channel 18 to a device and an index.
        pin->SetChannelId(18);
        pin->SetMethod(3);
        Configure(0, 18);
    }
    // The connection tried USB first and bound the USB library, which the
    // drivers share process-wide: a later test's fake library would go unseen.
    ~GearReadValue() override { CGatewayDriver_FT_Win32_Persist().UnloadDriverLibrary(); }
    // The bytes of area 41 read, from its start on, by the calls so far.
    std::uint32_t LiveInputBytesRead() const
    {
        std::uint32_t bytes = 0;
        for (const kvrtest::CanCall& call : can.Calls) {
            // The length is tested before the area is decoded, so a short request is skipped
            // without reading past its end.
            if (call.code != kCanReadSwapped || call.input.size() < 16
                || GetCanLong(call.input.data() + kCanReqArea) != MemoryArea::LiveInputs)
                continue;
            // Each read must start where the previous one ended: after 1000 bytes the next address
            // has to be 1000. A gap or a repeated block fails here, even if the total comes out
            // right.
            EXPECT_EQ(GetCanLong(call.input.data() + kCanReqAddress), bytes);
            bytes += GetCanLong(call.input.data() + kCanReqLength);
        }
        return bytes;
    }
    // Readings are four bytes each, so index 60 starts at byte 240. The bytes are given in the
    // logger's order, highest first, and must fit in the area from that offset.
    void Put(int index, std::vector<std::uint8_t> bytes)
    {
        std::memcpy(logger.Area(MemoryArea::LiveInputs).data() + 4 * index, bytes.data(), bytes.size());
    }

    // Declared before the CAN layer that points to it, so it is destroyed after it.
    simlogger::SimLogger logger;
    kvrtest::FakeCanLayer can;
    kvrtest::InstalledConnections connections;
    kvrtest::QuietReporter reporter;
    IQuarnDevice* Second = nullptr;
};

TEST_F(GearReadValue, ReadsTheWholeTableAndShowsThePinsReading)
{
    ASSERT_EQ(Second->GetTreePosition(), 1);
    // A decoy: a lookup that ignored the device's position would show 7. The second device's
    // readings begin at 57, so its pin 3 is entry 60.
    Put(3, {0x00, 0x00, 0x00, 0x07});
    Put(57 + 3, {0x00, 0x01, 0x23, 0x45});
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    // Qt takes the row first here, while SetCell and Cells take the column first. This selects the
    // label column, which is no gear; (1, 3) below is the cell later read as Cells(3, 1).
    form->StringGridSource->setCurrentCell(1, 0);
    prompts.Then(IDOK);
    form->ButtonReadValueClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("You should select a Gear column first"));

    form->StringGridSource->setCurrentCell(1, 3);
    // Drops earlier traffic, so that the byte count covers this one reading.
    can.Calls.clear();
    form->ButtonReadValueClick();
    EXPECT_EQ(prompts.Asked().size(), 1U);
    EXPECT_EQ(form->StringGridSource->Cells(3, 1), QStringLiteral("74565")) << "0x00012345 in host order";
    // The whole table is fetched for a single cell: 456 readings of 4 bytes make 1824.
    EXPECT_EQ(LiveInputBytesRead(), 1824U);
    EXPECT_TRUE(form->isVisible());
    form->ButtonCancel->click();
}

TEST_F(GearReadValue, AReadThatFailsForGoodSaysSoAndClosesAsCancel)
{
    can.Present = false;
    reporter.Quiet = true;
    const std::unique_ptr<CDeviceConfig> saved = Document().Clone();
    auto form = Open();
    form->StringGridSource->setCurrentCell(1, 1);
    kvrtest::ScriptedPrompts prompts;
    // One failed read raises two messages in a row, so both answers must be ready beforehand.
    prompts.Then(IDOK).Then(IDOK);
    form->ButtonReadValueClick();
    ASSERT_EQ(prompts.Asked().size(), 2U);
    EXPECT_EQ(prompts.Asked()[0].Text,
              QStringLiteral("Unable to read input value, the selected input source is not calibrated."));
    EXPECT_EQ(prompts.Asked()[1].Text, QStringLiteral("The selected Input channel is not connected to an analog "
                                                      "input.\nOnly analog inputs can be read."));
    // The form closes itself here, with the same result as Cancel and an unchanged document.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_TRUE(Document().IsEqual(*saved));
}

TEST_F(GearReadValue, APinBeyondTheTableReadsNothing)
{
    // Index 456 on the logger lies one past the table's last reading.
    auto* outside = new RawInputPin(Document().GetRootDevice(), 456);
    InterfaceOf<IPinsManager>(Document().GetRootDevice())->AddPin(outside);
    outside->SetChannelId(124);
    outside->SetMethod(3);
    Stored().SourceChannel.ID = 124;
    auto form = Open();
    // A valid gear column is selected, so the refusal can only come from the pin.
    form->StringGridSource->setCurrentCell(1, 1);
    can.Calls.clear();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form->ButtonReadValueClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The selected Input channel is not connected to an analog "
                                                  "input.\nOnly analog inputs can be read."));
    EXPECT_EQ(LiveInputBytesRead(), 0U) << "nothing read";
    form->ButtonCancel->click();
}

} // namespace
