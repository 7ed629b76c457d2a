/*
 * Exercises the page that lists, creates, edits and loads the CAN templates of one bus, against a
 * plain byte vector standing for the settings block. A test fills slots, binds a frame to the
 * block and a bus with SetupCan, and presses the frame's button handlers. Windows the frame opens
 * on the way are answered by NestedWindows and message boxes by ScriptedPrompts, so both must be
 * set up before the handler is called. The outcome is read from the slots decoded out of the block
 * and from the frame's list and labels.
 */
#include "commssetup/windows/frame_comms_template.h"

#include "app/controls/toggle_list_box.h"
#include "app/dialogs/dialog_seam.h"
#include "app/files/file_manager.h"
#include "app/dialogs/request_filename.h"
#include "channels/ui/channel_select_filter.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "commssetup/device_comms_filer.h"
#include "commssetup/panel_studio_seam.h"
#include "commssetup/windows/form_comms_setup.h"
#include "commssetup/windows/form_comms_template.h"
#include "config/document/device_config_helper.h"
#include "tests/commssetup/test_form_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

namespace {

using namespace commstest;

// Byte offset of CAN slot 0, behind four serial setups; slot n follows at n *
// CAN_COMMS_SETUP::kBytes.
constexpr std::size_t kCanAt = 4 * RS232_COMMS_SETUP::kBytes;

// Runs the frame's nested windows through a step: the file dialogs get the
// path, any other window the step.
class NestedWindows : public IDialogSeam {
public:
    // Installs itself as the program's dialog seam and puts the former one back on destruction, so
    // instances must be destroyed in the reverse order of their creation.
    NestedWindows() : m_previous(SetDialogSeam(this)) {}
    ~NestedWindows() override { SetDialogSeam(m_previous); }
    int Exec(QDialog& dialog) override
    {
        if (auto* files = dynamic_cast<TFormFileManager*>(&dialog)) {
            // File dialogs use up no step: each one is accepted with the same path, so File must
            // be set before the handler runs.
            files->FileName = File;
            return QDialog::Accepted;
        }
        // A window nobody planned for fails the test but still gets an answer, so the code under
        // test can carry on instead of waiting for a user.
        if (Steps.empty()) {
            ADD_FAILURE() << "unexpected window " << dialog.objectName().toStdString();
            return QDialog::Rejected;
        }
        // The step is moved out and erased before it runs, so a window opened from within it gets
        // the next step and the running function is not destroyed under itself.
        auto step = std::move(Steps.front());
        Steps.erase(Steps.begin());
        return step(dialog);
    }
    std::string File;
    // Consumed front to back, one per window. An empty list at the end of a test proves that every
    // expected window was opened.
    std::vector<std::function<int(QDialog&)>> Steps;

private:
    IDialogSeam* m_previous;
};

// Reserves the range with Panel Studio channels present.
class FakePanelStudio : public IPanelStudioSeam {
    class View : public IPanelStudioChannelsView {
    public:
        unsigned GetChannelCount() const override { return 4; }
        bool IsReservedCanId(std::int16_t bus, std::uint32_t id) const override
        {
            // Both ends belong to the range and only bus 1 is affected, so a test of the refusal
            // has to set its frame up on bus 1.
            return bus == 1 && id >= 0x1D220000 && id <= 0x1D2200C7;
        }
        const ChannelSelectFilter& GetChannelSelectFilter() const override { return m_filter; }

    private:
        ChannelSelectExcludeId m_filter {0};
    };

public:
    FakePanelStudio() : m_previous(SetPanelStudioSeam(this)) {}
    ~FakePanelStudio() override { SetPanelStudioSeam(m_previous); }
    std::unique_ptr<IPanelStudioChannelsView> Open(CDeviceConfig&) const override { return std::make_unique<View>(); }
    // The same bounds as in IsReservedCanId, and the ones the expected refusal text names; change
    // them together.
    std::uint32_t GetReservedCanIdFirst() const override { return 0x1D220000; }
    std::uint32_t GetReservedCanIdLast() const override { return 0x1D2200C7; }

private:
    const IPanelStudioSeam* m_previous;
};

// Frames get raw pointers into Block, so it must keep its storage while a frame lives. Tests clear
// it with std::fill and write slots in place; they do not resize it.
class FrameCommsTemplate : public ::testing::Test {
protected:
    // Decodes a copy of the slot: changing the result leaves the block alone until SetSlot writes
    // it back.
    CAN_COMMS_SETUP Slot(int slot) const
    {
        CAN_COMMS_SETUP setup;
        setup.ReadFrom(Block.data() + kCanAt + CAN_COMMS_SETUP::kBytes * slot);
        return setup;
    }
    void SetSlot(int slot, const CAN_COMMS_SETUP& setup)
    {
        setup.WriteTo(Block.data() + kCanAt + CAN_COMMS_SETUP::kBytes * slot);
    }
    // A named template on the bus, in use whatever its channels.
    static CAN_COMMS_SETUP Telemetry(std::int16_t bus, std::uint32_t base, bool extended, const std::string& name)
    {
        CAN_COMMS_SETUP setup;
        setup.SetDeviceType(kCanTelemetry);
        setup.SetCanBus(bus);
        setup.SetExtended(extended);
        setup.SetBaseAddress(base);
        setup.SetName(name);
        setup.SetReceiveTimeout(100);
        return setup;
    }
    // Writes a real template file into the temporary folder and returns its path for
    // NestedWindows::File. The stream closes on return, so the contents are complete before a
    // frame reads them. The file name matters, since loading takes the template's name from it.
    std::string WriteFile(const CAN_COMMS_SETUP& setup, const std::string& name)
    {
        const std::string path = m_folder.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream out(path, std::ios::binary);
        CDeviceCommsFiler(nullptr).WriteCanFile(setup, out);
        return path;
    }
    // Two bytes per bus; SetupCan is given the word of the same bus as its last argument.
    std::uint8_t* RateWord(int bus) { return Block.data() + TFormCommsTemplate::kBusRatesOffset + 2 * bus; }

    DeviceTypesScope Types;
    CommsDocument Comms;
    CDeviceConfig& Document = Comms.Document;
    // All zeros reads as a block without templates, with 64 slots available.
    std::vector<std::uint8_t> Block = std::vector<std::uint8_t>(TFormCommsTemplate::kSettingsBytes, 0);
    QTemporaryDir m_folder;
};

TEST_F(FrameCommsTemplate, ALoadedDiagnosticChannelFollowsItsSlot)
{
    // Templates on bus 3 fill slots 0 to Occupied - 1, so the loaded one lands in slot Occupied.
    // With two taken it goes to slot 2 and the file's 7293 is replaced by 7291. Slot 6 owns 7293
    // itself, so there the value stays. The numbers do not rise evenly with the slot, as 7435 for
    // slot 5 shows.
    struct Case {
        int Occupied;
        std::int16_t Stored;
    };
    for (const Case& c : {Case {2, 7291}, Case {5, 7435}, Case {6, 7293}}) {
        SCOPED_TRACE(c.Occupied);
        std::fill(Block.begin(), Block.end(), 0);
        for (int slot = 0; slot < c.Occupied; ++slot)
            SetSlot(slot, Telemetry(3, static_cast<std::uint32_t>(slot), false, "Other"));
        CAN_COMMS_SETUP file = Telemetry(0, 0x400, false, "Ignored");
        file.SetDiagnosticChannel(7293);
        NestedWindows windows;
        windows.File = WriteFile(file, "Dash Logger.CC7");
        TFrameCommsTemplate frame;
        frame.SetupCan(&Document, Block.data(), RateWord(0), 0);
        frame.ButtonSelectClick();
        const CAN_COMMS_SETUP loaded = Slot(c.Occupied);
        EXPECT_EQ(loaded.GetDiagnosticChannel(), c.Stored);
        // The name stored in the file, "Ignored", gives way to the file's name without its
        // extension.
        EXPECT_EQ(loaded.GetName(), "Dash Logger");
        EXPECT_EQ(loaded.GetCanBus(), 0);
        // One line although Occupied + 1 slots are in use: the list leaves out templates of other
        // buses.
        EXPECT_EQ(ListViewItemCount(frame.ListViewSelector), 1);
        EXPECT_EQ(ListViewCellText(frame.ListViewSelector, 0, 1), QStringLiteral("Dash Logger"));
    }
}

TEST_F(FrameCommsTemplate, SixtyFourTemplatesElsewhereLeaveNoSlot)
{
    // 1 + slot % 5 gives buses 1 to 5 in turn (slot 4 is bus 5, slot 5 is bus 1 again). Bus 0
    // stays empty while the shared pool of 64 slots is full.
    for (int slot = 0; slot < 64; ++slot)
        SetSlot(slot, Telemetry(static_cast<std::int16_t>(1 + slot % 5), static_cast<std::uint32_t>(slot), false, "T"));
    TFrameCommsTemplate frame;
    frame.SetupCan(&Document, Block.data(), RateWord(0), 0);
    EXPECT_EQ(frame.LabelAvailable->text(), QStringLiteral("0 available"));
    EXPECT_FALSE(frame.ButtonNew->isEnabled());
    EXPECT_FALSE(frame.ButtonSelect->isEnabled());
    EXPECT_EQ(ListViewItemCount(frame.ListViewSelector), 0);
    EXPECT_EQ(frame.LabelChannels->text(), QStringLiteral("Channels :"));

    // Cleared in place, because the first frame is still alive and points into this storage.
    std::fill(Block.begin(), Block.end(), 0);
    TFrameCommsTemplate empty;
    empty.SetupCan(&Document, Block.data(), RateWord(0), 0);
    EXPECT_EQ(empty.LabelAvailable->text(), QStringLiteral("64 available"));
    EXPECT_TRUE(empty.ButtonNew->isEnabled());
}

TEST_F(FrameCommsTemplate, LoadingRefusesABaseAddressInUseOnTheBusOfEitherKind)
{
    SetSlot(0, Telemetry(0, 0x100, false, "Gearbox"));
    const std::vector<std::uint8_t> before = Block;
    NestedWindows windows;
    // The file's address is extended while Gearbox's is standard. Loading refuses the equal number
    // all the same, unlike editing, which compares addresses of one kind.
    windows.File = WriteFile(Telemetry(0, 0x100, true, "x"), "Clash.CC7");
    TFrameCommsTemplate frame;
    frame.SetupCan(&Document, Block.data(), RateWord(0), 0);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    frame.ButtonSelectClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("This template cannot be loaded due to a conflict in base addresses. "
                                                  "The stored base address is already allocated to Gearbox.\r\nYou "
                                                  "should select a different template."));
    // Comparing the whole block also rules out a slot half filled before the refusal.
    EXPECT_EQ(Block, before);
}

TEST_F(FrameCommsTemplate, EditingComparesTheBaseAddressOfTheSameKindOnly)
{
    SetSlot(0, Telemetry(0, 0x100, false, "Gearbox"));
    SetSlot(1, Telemetry(0, 0x200, false, "Dash"));
    NestedWindows windows;
    // The dash takes the gearbox's address, first extended (allowed), then standard (refused).
    windows.Steps.push_back([](QDialog& dialog) {
        auto& form = dynamic_cast<TFormCommsSetup&>(dialog);
        form.RadioButtonExtended->setChecked(true);
        // The field is hexadecimal: "100" is stored as 0x100.
        form.EditBaseAddress->setText(QStringLiteral("100"));
        form.ButtonOkClick();
        return form.result();
    });
    TFrameCommsTemplate frame;
    frame.SetupCan(&Document, Block.data(), RateWord(0), 0);
    ListViewSelectIndex(frame.ListViewSelector, 1);
    frame.ButtonEditClick();
    EXPECT_TRUE(Slot(1).IsExtended());
    EXPECT_EQ(Slot(1).GetBaseAddress(), 0x100u);

    windows.Steps.push_back([](QDialog& dialog) {
        auto& form = dynamic_cast<TFormCommsSetup&>(dialog);
        form.RadioButtonStandard->setChecked(true);
        form.EditBaseAddress->setText(QStringLiteral("100"));
        form.ButtonOkClick();
        return form.result();
    });
    // A refusal brings the editor up again, so this second window needs a step of its own;
    // rejecting it ends the edit.
    windows.Steps.push_back([](QDialog& dialog) {
        // Opened again on the edited copy.
        auto& form = dynamic_cast<TFormCommsSetup&>(dialog);
        EXPECT_EQ(form.EditBaseAddress->text(), QStringLiteral("100"));
        return static_cast<int>(QDialog::Rejected);
    });
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    ListViewSelectIndex(frame.ListViewSelector, 1);
    frame.ButtonEditClick();
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("The base address entered is already used by Gearbox.\r\nYou should "
                                                  "use a different base address on CAN bus 0."));
    // The first edit left slot 1 extended at 0x100, so a standard address here would mean that the
    // refused copy was written.
    EXPECT_TRUE(Slot(1).IsExtended()) << "the refused edit never reached the slot";
}

TEST_F(FrameCommsTemplate, APanelStudioAddressIsRefusedWhenTheConfigurationHasItsChannels)
{
    FakePanelStudio panelStudio;
    NestedWindows windows;
    // A new extended telemetry template at the address, named "Panel" when asked.
    const auto newPanelAt = [&windows](const QString& address) {
        // The address is captured by value: the step runs later, when the temporary string passed
        // by the caller is gone.
        windows.Steps.push_back([address](QDialog& dialog) {
            auto& form = dynamic_cast<TFormCommsSetup&>(dialog);
            form.ComboBoxDevice->setCurrentIndex(form.ComboBoxDevice->findText(QStringLiteral("CAN Telemetry")));
            form.EditReceiveTimeout->setText(QStringLiteral("100"));
            form.RadioButtonExtended->setChecked(true);
            form.EditBaseAddress->setText(address);
            form.ButtonOkClick();
            return form.result();
        });
        // The name is asked for after the editor is accepted and before the address is checked, so
        // even a refused template uses up this step.
        windows.Steps.push_back([](QDialog& dialog) {
            auto& request = dynamic_cast<TFormRequestFilename&>(dialog);
            request.EditFilename->setText(QStringLiteral("Panel"));
            request.ButtonOkClick();
            return request.result();
        });
    };
    // The last reserved address, so the refusal shows that the upper bound is inclusive. The
    // windows come in the order editor, name, editor again.
    newPanelAt(QStringLiteral("1D2200C7"));
    // Opened again on the refused copy, then given up.
    windows.Steps.push_back([](QDialog& dialog) {
        EXPECT_EQ(dynamic_cast<TFormCommsSetup&>(dialog).EditBaseAddress->text(), QStringLiteral("1D2200C7"));
        return static_cast<int>(QDialog::Rejected);
    });
    TFrameCommsTemplate frame;
    frame.SetupCan(&Document, Block.data(), RateWord(1), 1);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    frame.ButtonNewClick();
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The base address is reserved use in the Panel Studio configuration.\r\nYou should use a "
                             "different base address outside the range 0x1D220000 to 0x1D2200C7."));
    EXPECT_TRUE(windows.Steps.empty());
    // The slot still equals a default setup, so the refused template left nothing behind.
    EXPECT_EQ(Slot(0), CAN_COMMS_SETUP());

    // Below the range the same template is taken.
    newPanelAt(QStringLiteral("1D21FFFF"));
    // 0x1D21FFFF is one below the first reserved address 0x1D220000, which tests the lower bound.
    frame.ButtonNewClick();
    EXPECT_EQ(Slot(0).GetBaseAddress(), 0x1D21FFFFu);
    EXPECT_EQ(Slot(0).GetName(), "Panel");
    EXPECT_EQ(Slot(0).GetCanBus(), 1);
    EXPECT_EQ(ListViewCellText(frame.ListViewSelector, 0, 1), QStringLiteral("Panel"));
}

// A new section starts at a base address that nothing on its bus uses, not at
// 0, which the send would refuse as an overlap with the peripherals.
TEST_F(FrameCommsTemplate, ANewSectionStartsAtAFreeBaseAddress)
{
    SetSlot(0, Telemetry(0, 0x100, false, "Dash"));
    NestedWindows windows;
    QString proposed;
    windows.Steps.push_back([&proposed](QDialog& dialog) {
        auto& form = dynamic_cast<TFormCommsSetup&>(dialog);
        // Read before anything is changed, so this is the frame's own proposal.
        proposed = form.EditBaseAddress->text();
        form.ComboBoxDevice->setCurrentIndex(form.ComboBoxDevice->findText(QStringLiteral("CAN Telemetry")));
        form.EditReceiveTimeout->setText(QStringLiteral("100"));
        form.ButtonOkClick();
        return form.result();
    });
    windows.Steps.push_back([](QDialog& dialog) {
        auto& request = dynamic_cast<TFormRequestFilename&>(dialog);
        request.EditFilename->setText(QStringLiteral("Second"));
        request.ButtonOkClick();
        return request.result();
    });
    TFrameCommsTemplate frame;
    frame.SetupCan(&Document, Block.data(), RateWord(0), 0);
    // Holds no answers, as no message box is expected on this path.
    kvrtest::ScriptedPrompts none;
    frame.ButtonNewClick();
    EXPECT_TRUE(windows.Steps.empty());
    // Dash holds 0x100 and the proposal is 0x110, sixteen further on; the text is hexadecimal
    // without a prefix.
    EXPECT_EQ(proposed, QStringLiteral("110"));
    EXPECT_EQ(Slot(1).GetBaseAddress(), 0x110u);
    EXPECT_EQ(Slot(1).GetName(), "Second");
}

// A file that is no comms setup, or one cut short, is reported; the program
// goes on with the templates as they were.
TEST_F(FrameCommsTemplate, ABrokenFileIsReportedAndChangesNothing)
{
    const std::string whole = WriteFile(Telemetry(0, 0x200, false, "Dash"), "Whole.CC7");
    std::string cut;
    {
        std::ifstream in(whole, std::ios::binary);
        cut.assign(std::istreambuf_iterator<char>(in), {});
        // Half of a valid file begins correctly and then ends early, which tests something other
        // than text that is wrong from its first byte.
        cut.resize(cut.size() / 2);
    }
    struct Case {
        const char* name;
        std::string bytes;
        QString text;
    };
    const Case cases[] = {{"Broken.CC7", "not a comms setup file at all", QStringLiteral("File format not valid")},
                          {"Cut.CC7", cut, QStringLiteral("File format not valid")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_folder.filePath(QString::fromLatin1(c.name)).toStdString();
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the frame opens the file.
        std::ofstream(path, std::ios::binary) << c.bytes;
        SetSlot(0, Telemetry(0, 0x100, false, "Gearbox"));
        const std::vector<std::uint8_t> before = Block;
        NestedWindows windows;
        windows.File = path;
        TFrameCommsTemplate frame;
        frame.SetupCan(&Document, Block.data(), RateWord(0), 0);
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        EXPECT_NO_THROW(frame.ButtonSelectClick());
        // Fatal on purpose: without exactly one message, the checks on Last() below would mean
        // nothing.
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Text, c.text);
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Communications Setup"));
        EXPECT_EQ(prompts.Last().Flags, unsigned(MB_OK | MB_ICONERROR));
        EXPECT_EQ(Block, before);
    }
}

TEST_F(FrameCommsTemplate, TicksOfAReceivedChannelGenerateOrReleaseIt)
{
    CAN_COMMS_SETUP setup = Telemetry(0, 0x100, false, "Engine");
    setup.SetDeviceType(kCanReceive);
    DATA_INFO entry;
    entry.SetReceivedChannel(kEngineSpeed);
    setup.SetEntry(0, entry);
    // The entry object is reused, so entries 0 and 1 both receive Engine Speed, the second at
    // offset 2. Entry 2 keeps that offset but receives Oil Pressure.
    entry.SetOffset(2);
    setup.SetEntry(1, entry);
    entry.SetReceivedChannel(kOilPressure);
    setup.SetEntry(2, entry);
    setup.SetChannelCount(0, 3);
    SetSlot(0, setup);
    TFrameCommsTemplate frame;
    frame.SetupCan(&Document, Block.data(), RateWord(0), 0);
    EXPECT_EQ(frame.LabelChannels->text(), QStringLiteral("Received Channels :"));
    // Three entries make two lines, because both Engine Speed entries share one. The check is
    // fatal because item(0) is dereferenced next.
    ASSERT_EQ(frame.ListBoxChannels->count(), 2) << "one line per channel";
    EXPECT_EQ(frame.ListBoxChannels->item(0)->text(), QStringLiteral("Engine Speed"));
    EXPECT_TRUE(frame.ListBoxChannels->ShowTicks());
    frame.resize(520, 420);
    EXPECT_TRUE(frame.grab().save(kvrtest::ArtefactPath(QStringLiteral("comms-template-frame.png"))));
    // The toggles run inside ident changes that the test opens itself; ResetIdentChanges at the
    // end drops them again.
    Document.BeginIdentChanges();
    EXPECT_EQ(frame.ListBoxChannels->UMToggleItem(0), 1);
    EXPECT_TRUE(Slot(0).GetEntry(0).IsNotGenerated());
    EXPECT_TRUE(Slot(0).GetEntry(1).IsNotGenerated());
    EXPECT_FALSE(Slot(0).GetEntry(2).IsNotGenerated());
    EXPECT_EQ(frame.ListBoxChannels->UMToggleItem(0), 1);
    EXPECT_FALSE(Slot(0).GetEntry(0).IsNotGenerated());
    // Asked of the document, which is separate from Block here: once ticked again, the channel
    // must be available there too.
    EXPECT_TRUE(Document.GetHelper()->IsChannelAvailable(kEngineSpeed));

    // Half generating: the line is greyed, and a toggle makes both generate.
    CAN_COMMS_SETUP mixed = Slot(0);
    DATA_INFO second = mixed.GetEntry(1);
    second.SetNotGenerated(true);
    mixed.SetEntry(1, second);
    // Written behind the frame's back. The state asked for below must reflect it, so the frame has
    // to read the slot on demand and not from a copy made in SetupCan.
    SetSlot(0, mixed);
    // Starts at a value that is not the expected one, so a handler that leaves it untouched fails
    // the check.
    int state = -1;
    frame.ListBoxChannels->OnGetState(frame.ListBoxChannels, 0, state);
    EXPECT_EQ(state, 2);
    // From the mixed state the toggle goes to all generating: entry 1 is switched on and entry 0
    // stays on, instead of each being inverted.
    EXPECT_EQ(frame.ListBoxChannels->UMToggleItem(0), 1);
    EXPECT_FALSE(Slot(0).GetEntry(0).IsNotGenerated());
    EXPECT_FALSE(Slot(0).GetEntry(1).IsNotGenerated());
    Document.ResetIdentChanges();
}

} // namespace
