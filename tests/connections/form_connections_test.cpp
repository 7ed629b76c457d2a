/*
 * Drives TFormKVRConnections against a document: opens it, changes its working copy, leaves by OK,
 * Cancel or the close box, and compares the document before and after. The form edits a copy of
 * the device tree; OK validates that copy and writes it back, while the other ways out must leave
 * the document as it was. Windows and prompts are answered by scripts queued beforehand, because
 * they run while the tested call is still waiting. The layout is kept in the user's registry
 * settings, so these are deleted before a test opens the form.
 */
#include "connections/form_connections.h"

#include "app/channels/kvr_channel_services.h"
#include "calibration/calibration_model.h"
#include "channels/references/cfg_chan_desc_list.h"
#include "config/document/config_image.h"
#include "config/document/device_config_helper.h"
#include "connections/connection_props.h"
#include "device/dash_logger_factories.h"
#include "device/expanders.h"
#include "device/device_pin.h"
#include "device/hardware_types.h"
#include "device/pin_calibration_check.h"
#include "device/pins_manager.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/connections/connections_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QScreen>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QMouseEvent>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using conntest::KvrConfig;

constexpr std::int16_t kGex = 1;
constexpr std::int16_t kRqv3 = 3;
constexpr std::int16_t kJ444 = 4;
constexpr std::int16_t kJ412 = 5;
constexpr std::int16_t kZgex = 7;

const QString kKey = QStringLiteral("Connections Form");

// Removes the saved layout, so that the next form starts from its built-in sizes and not from what
// an earlier test left behind.
void DeleteSettings()
{
    TRegistry reg;
    OpenAppUserKey(reg);
    reg.DeleteKey(kKey);
}

// Copies the bytes out, so a snapshot can still be compared after the document has rewritten its
// image.
std::vector<std::uint8_t> Image(CDeviceConfig& config)
{
    return {config.GetImage(), config.GetImage() + config.GetImageSize()};
}

// The text must match exactly, mnemonic ampersand included, as in "&Add..."; the result is null
// when no action has it.
QAction* ActionOf(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Gives each test its own document over a dictionary of six channels. DisplayModuleMode is a
// global that a test may change, so the value found at the start is put back at the end.
class ConnectionsFormTest : public ::testing::Test {
protected:
    ConnectionsFormTest() : Config({7674, 7675, 7682, 7683, 7692, 7693})
    {
        // The pin lists ask whether pins are calibrated.
        InstallCalibrationModel();
        DeleteSettings();
    }
    ~ConnectionsFormTest() override { DisplayModuleMode = m_mode; }

    std::unique_ptr<TFormKVRConnections> Open()
    {
        // The form is handed the document itself, but device changes go to the copy that
        // WorkingCopy() returns, so a test can alter the tree without touching the document.
        auto form = std::make_unique<TFormKVRConnections>(nullptr, &Config.Document);
        form->show();
        return form;
    }
    static ISlaveDevicesMgr& Slaves(IQuarnDevice* device) { return *InterfaceOf<ISlaveDevicesMgr>(device); }
    // A peripheral added straight into a working copy.
    static IQuarnDevice* AddTo(IQuarnDevice* parent, std::int16_t type, std::uint16_t serial)
    {
        // This goes round the form's own way of adding, so no properties window opens, no
        // duplicate check runs and no default pins are given. Serial 5 yields the name Dev5, which
        // keeps such devices apart in the tree.
        IQuarnDevice* device =
            CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance()->CreateSlaveDevice(type, parent);
        device->SetSerialNumber(serial);
        device->SetName("Dev" + std::to_string(serial));
        Slaves(parent).AddSlave(device);
        return device;
    }
    static QTreeWidgetItem* Node(TFormKVRConnections& form, const QString& text)
    {
        // Searches nested nodes as well as the top level, and takes the first match when several
        // nodes show the same text.
        const QList<QTreeWidgetItem*> found = form.TreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    static void Select(TFormKVRConnections& form, const QString& text)
    {
        QTreeWidgetItem* node = Node(form, text);
        // ASSERT macros return without a value on failure, so this helper has to stay void.
        ASSERT_NE(node, nullptr) << text.toStdString();
        form.TreeView1->setCurrentItem(node);
    }

    // A display-capable peripheral with a slave list of its own.
    IQuarnDevice* AddDisplayWithSlaves()
    {
        // Made as a main device rather than with CreateSlaveDevice, because AddTo needs a device
        // that offers ISlaveDevicesMgr. SetParent and AddSlave then tie it to the logger from both
        // ends.
        IQuarnDevice* display = CSingleton<CQuarnDevicesFactory<Dev_RQV3>>::Instance()->CreateMainDevice(&Config.Document);
        display->SetParent(Config.Document.GetRootDevice());
        Config.Slaves().AddSlave(display);
        return display;
    }

    KvrConfig Config;

private:
    bool m_mode = DisplayModuleMode;
};

TEST_F(ConnectionsFormTest, CancelAndCloseBoxLeaveTheDocumentAsItWas)
{
    // Cancel runs first and the close box second, on the same document, so the second pass also
    // shows that the first left nothing behind.
    for (const bool closeBox : {false, true}) {
        const std::unique_ptr<CDeviceConfig> before = Config.Document.Clone();
        // The mode is false when the form opens and is switched to true while it is open. Finding
        // false again at the end shows that the form put back the value it started with.
        DisplayModuleMode = false;
        auto form = Open();
        EXPECT_EQ(Config.Document.GetIdentLevel(), 1);
        AddTo(form->WorkingCopy(), kGex, 5);
        // The GEX sits in the working copy, but this ident goes into the document itself, at the
        // level opened along with the form. Leaving has to close that level too, taking it from 1
        // back to 0.
        Config.Document.AddIdent(7682);
        DisplayModuleMode = true;
        if (closeBox)
            form->close();
        else
            form->findChild<QPushButton*>("ButtonCancel")->click();
        EXPECT_NE(form->result(), QDialog::Accepted);
        EXPECT_TRUE(Config.Document.IsEqual(*before));
        EXPECT_FALSE(DisplayModuleMode);
        EXPECT_EQ(Config.Document.GetIdentLevel(), 0);
    }
}

TEST_F(ConnectionsFormTest, OkWithoutChangeLeavesTheImage)
{
    const std::vector<std::uint8_t> before = Image(Config.Document);
    auto form = Open();
    ASSERT_TRUE(form->grab().save(kvrtest::ArtefactPath("connections_form.png")));
    form->findChild<QPushButton*>("ButtonOK")->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    // Compared byte for byte, so an OK that rewrites unchanged devices must still yield the same
    // image.
    EXPECT_TRUE(Image(Config.Document) == before);
}

TEST_F(ConnectionsFormTest, OkWritesTheTreeAndRebuildsTheImage)
{
    const std::vector<std::uint8_t> before = Image(Config.Document);
    auto form = Open();
    AddTo(form->WorkingCopy(), kGex, 5);
    IQuarnDevice* expander = AddTo(form->WorkingCopy(), kJ444, 0);
    expander->SetBaseAddress(0x0F0);
    {
        // No answer is scripted, because a valid tree has to go through OK without a question.
        kvrtest::ScriptedPrompts prompts;
        form->ButtonOKClick();
        EXPECT_TRUE(prompts.Asked().empty());
    }
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_TRUE(Config.Document.GetRootDevice()->IsEqual(form->WorkingCopy()));
    // The logger counts as a device too: logger, GEX and expander make 3.
    EXPECT_EQ(Config.Document.GetRootDevice()->CountDevices(), 3);
    EXPECT_FALSE(Image(Config.Document) == before);
    // The expander's two message templates went into the comms block of the
    // image, where the channel index pass reads the template id word as the
    // diagnostic channel and writes its index after it, not into the name.
    const std::vector<std::uint8_t> after = Image(Config.Document);
    // Reads a 16-bit word stored low byte first: the bytes F0 00 give 0x00F0.
    const auto word = [&after](std::size_t at) { return static_cast<std::uint16_t>(after[at] | (after[at + 1] << 8)); };
    struct Message {
        const char* Name;
        std::uint16_t Type, Identifier, TemplateId;
    };
    // Both identifiers follow from the base address 0x0F0 set above: the input message uses it
    // unchanged, the output message lies 3 higher at 0x0F3.
    for (const Message& m : {Message{"Expander Inputs", 12, 0x0F0, 8069}, Message{"Expander Outputs", 13, 0x0F3, 9051}}) {
        SCOPED_TRACE(m.Name);
        int found = -1;
        // Looks for the slot by its type word and stops at the first match. If no slot has the
        // type, found stays -1 and the assertion below ends the test before an offset is worked
        // out from it.
        for (int slot = 0; slot < kCanMessageTemplateCount && found < 0; ++slot) {
            // The address is the start of the comms block, plus the start of the template array,
            // plus the slot number times the template size, so slot 2 begins two template sizes
            // after slot 0.
            const std::size_t at = config_image::kCommsOffset + kCanMessageTemplatesOffset + kCanMessageTemplateSize * slot;
            if (word(at) == m.Type)
                found = slot;
        }
        ASSERT_GE(found, 0);
        const std::size_t at = config_image::kCommsOffset + kCanMessageTemplatesOffset + kCanMessageTemplateSize * found;
        // The fields are adjacent: identifier at 7888, template id at 7890, channel index at 7892
        // and name at 7894. An index written one word too far would overwrite the first two
        // characters of the name, which the string comparison below would catch.
        EXPECT_EQ(word(at + 7888), m.Identifier);
        EXPECT_EQ(word(at + 7890), m.TemplateId);
        EXPECT_NE(word(at + 7892), 0) << "the diagnostic channel's index";
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[at + 7894])), m.Name);
    }
    // Starts at -1 so that the expected bus 0 can only come from the call having filled it in.
    std::int16_t bus = -1;
    EXPECT_TRUE(Config.Document.GetHelper()->GetExpanderCommsTemplate(1, &bus, nullptr));
    EXPECT_EQ(bus, 0);
}

// The validator's messages come in the build output window first: closing it
// keeps the Connections window open with the document as it was, Continue
// goes on with the warnings and writes the tree.
TEST_F(ConnectionsFormTest, ValidatorFeedbackShowsTheBuildOutputFirst)
{
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn);
        const std::unique_ptr<CDeviceConfig> before = Config.Document.Clone();
        auto form = Open();
        IQuarnDevice* gex = AddTo(form->WorkingCopy(), kGex, 5);
        // A channel without calibration makes the validator warn.
        IInputPin* pin = InterfaceOf<IPinsManager>(gex)->GetInputPinByIndex(26);
        ASSERT_NE(pin, nullptr);
        pin->SetChannelId(7682);
        // Calls a pin calibrated when it has a calibration object, so pin 26, with a channel and
        // none, draws the warning. The check is installed outside the form and would outlast the
        // test, so each pass removes it at the end.
        SetPinCalibratedCheck([](const IInputPin* checked) { return checked->GetCalibration() != nullptr; });
        QString caption, button, firstRow;
        {
            kvrtest::ModalDialogDriver driver;
            // This turn runs while ButtonOKClick() is still waiting for the modal window, so it
            // has to be queued before that call. The texts are copied out because the window may
            // be gone by the time they are compared.
            driver.Then([&](QWidget& window) {
                caption = window.windowTitle();
                auto* close = window.findChild<QPushButton*>("ButtonClose");
                auto* rows = window.findChild<QTreeWidget*>("lvoutput");
                ASSERT_NE(close, nullptr);
                ASSERT_NE(rows, nullptr);
                button = close->text();
                if (rows->topLevelItemCount() > 0)
                    firstRow = rows->topLevelItem(0)->text(1);
                if (goOn)
                    close->click();
                else
                    qobject_cast<QDialog*>(&window)->reject();
            });
            form->ButtonOKClick();
        }
        EXPECT_EQ(caption, "Build Output");
        EXPECT_EQ(button, "Continue");
        EXPECT_FALSE(firstRow.isEmpty());
        if (goOn) {
            EXPECT_EQ(form->result(), QDialog::Accepted);
            EXPECT_FALSE(Config.Document.IsEqual(*before));
        } else {
            EXPECT_TRUE(form->isVisible());
            EXPECT_NE(form->result(), QDialog::Accepted);
            EXPECT_TRUE(Config.Document.IsEqual(*before));
            // In this pass the form is still open, so it is rejected to end its ident level before
            // the next pass clones the document.
            form->reject();
        }
        SetPinCalibratedCheck(nullptr);
    }
}

// A descriptor list with no building logic of its own: its user sets the image and pushes the
// entries, and CreateEmpty() yields another list of the same type.
class CHandMadeList : public CCfgChanDescList {
public:
    std::unique_ptr<CCfgChanDescList> CreateEmpty() const override { return std::make_unique<CHandMadeList>(); }
};

// A document whose image, once Overloaded is set, generates more channels
// than the logger has slots for.
class OverloadedDocument : public conntest::KvrDocument {
public:
    // With the flag off, the list is built from the document as usual. With it on, 1000 output
    // descriptors are made by hand, whatever devices the document holds.
    void BuildChanDescList() override
    {
        if (!Overloaded) {
            conntest::KvrDocument::BuildChanDescList();
            return;
        }
        auto list = std::make_unique<CHandMadeList>();
        list->SetImage(GetWritableImage(), static_cast<std::size_t>(GetImageSize()));
        // A free stretch of the image, 8 bytes a reference.
        constexpr std::int32_t kArea = 100000;
        for (std::int16_t id = 1; id <= 1000; ++id) {
            // Each id has its own 8 bytes: id 1 starts at 100008 and id 1000 at 108000. The id is
            // the first word, and the second address given to the descriptor lies right behind it,
            // 2 bytes on.
            const std::int32_t at = kArea + 8 * id;
            WriteImage().SetWord(at, id);
            CCfgChanDesc desc(list.get(), at, at + 2);
            desc.SetOutput(true);
            list->GetDescs().push_back(desc);
        }
        // Just the owning pointer moves. The list object stays at its address, so the pointer
        // given to each descriptor above still leads to it.
        SetChanDescList(std::move(list));
    }

    // The list is built the other way from the next request on.
    void SetOverloaded(bool overloaded)
    {
        // The flag is read only when a list is built, so the current list has to be dropped as
        // well; otherwise one built earlier could go on being used.
        Overloaded = overloaded;
        ClearChanDescList();
    }

    bool Overloaded = false;
};

TEST(ConnectionsChannelLimit, RefusedOkLeavesTheDocumentAsItWas)
{
    // This test does without the fixture, so it clears the saved layout itself.
    DeleteSettings();
    conntest::BasicKvrConfig<OverloadedDocument> config({});
    const std::unique_ptr<CDeviceConfig> before = config.Document.Clone();
    const std::vector<std::uint8_t> image = Image(config.Document);
    TFormKVRConnections form(nullptr, &config.Document);
    form.show();
    IQuarnDevice* gex = CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance()->CreateSlaveDevice(1, form.WorkingCopy());
    gex->SetSerialNumber(1);
    InterfaceOf<ISlaveDevicesMgr>(form.WorkingCopy())->AddSlave(gex);
    // Switched on after the form is open and its copy has changed, so that it is OK which runs
    // into the limit.
    config.Document.SetOverloaded(true);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.ButtonOKClick();
    EXPECT_EQ(prompts.Last().Text, "The maximum number of channels has been exceeded.\n"
                                   "You should clear some channels and try again.");
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(form.result(), QDialog::Accepted);
    // The flag is reset directly and not through SetOverloaded(), which would also drop the
    // channel list. The comparisons below therefore see the document as the refused OK left it.
    config.Document.Overloaded = false;
    // One device is the logger alone: the new GEX stayed in the working copy.
    EXPECT_EQ(config.Document.GetRootDevice()->CountDevices(), 1);
    EXPECT_TRUE(Image(config.Document) == image);
    EXPECT_TRUE(config.Document.IsEqual(*before));
    form.reject();
}

TEST_F(ConnectionsFormTest, SplitterRuleAndSavedLayout)
{
    int connectionWidth = 0;
    {
        auto form = Open();
        EXPECT_EQ(form->size(), QSize(800, 600));
        const QPoint centre = form->screen()->availableGeometry().center();
        // The horizontal and vertical offsets together may reach 4 pixels, which leaves room for
        // integer halving of the sizes and for the window frame.
        EXPECT_LE((form->frameGeometry().center() - centre).manhattanLength(), 4);
        EXPECT_EQ(form->DevicePanelWidth(), 163);
        EXPECT_EQ(form->SplitWidth(), 800 - 8);
        // The layout's width, or wider where the caption and its sort image need it.
        connectionWidth = form->findChild<QTreeWidget*>(QStringLiteral("ListViewOutputPins"))->columnWidth(0);
        EXPECT_GE(connectionWidth, 96);
        // The layout is saved even when the form is left by reject(). The scope ends here so that
        // the form is gone before the registry is read.
        form->reject();
    }
    TRegistry reg;
    OpenAppUserKey(reg);
    ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
    EXPECT_EQ(reg.ReadInteger("SplitterPosition"), 163);
    EXPECT_EQ(reg.ReadInteger("ColumnWidthConnection"), connectionWidth);
    EXPECT_EQ(reg.ReadInteger("ColumnWidthMode"), 160);
    EXPECT_EQ(reg.ReadInteger("ColumnWidth"), 17);
    reg.CloseKey();

    struct Case {
        int Saved;
        int Expected; // -1: split width - splitter - 483
    };
    // The position is written before the form opens, and the form limits it at both ends: 50 is
    // raised to 83, 200 is kept, and 5000 is cut down to what the window can hold. At the split
    // width of 792 seen above, that upper limit is 309 less the splitter's own width.
    for (const Case c : {Case {50, 83}, Case {5000, -1}, Case {200, 200}}) {
        TRegistry write;
        OpenAppUserKey(write);
        ASSERT_TRUE(write.OpenKey(kKey, true));
        write.WriteInteger("SplitterPosition", c.Saved);
        write.CloseKey();
        auto form = Open();
        const int expected = c.Expected >= 0 ? c.Expected : form->SplitWidth() - form->SplitterWidth() - 483;
        EXPECT_EQ(form->DevicePanelWidth(), expected) << c.Saved;
        form->reject();
    }
}

TEST_F(ConnectionsFormTest, TreeTextsImagesAndLevels)
{
    IQuarnDevice* gex = Config.Add(kGex);
    gex->SetName("Front Left");
    gex->SetSerialNumber(3);
    Config.Add(kRqv3)->SetSerialNumber(4);
    auto form = Open();
    ASSERT_EQ(form->TreeView1->topLevelItemCount(), 1);
    QTreeWidgetItem* top = form->TreeView1->topLevelItem(0);
    EXPECT_EQ(top->text(0), "(KVR)");
    // The role after Qt::UserRole carries the node's image number: 0 on the logger, then 1 and 2
    // on the two peripherals below it.
    EXPECT_EQ(top->data(0, Qt::UserRole + 1).toInt(), 0);
    ASSERT_EQ(top->childCount(), 2);
    EXPECT_EQ(top->child(0)->text(0), "Front Left (GEX)");
    EXPECT_EQ(top->child(0)->data(0, Qt::UserRole + 1).toInt(), 1);
    EXPECT_EQ(top->child(1)->data(0, Qt::UserRole + 1).toInt(), 2);
    // A form that has just opened stands on the logger with its node expanded, so both peripherals
    // can be seen at once.
    EXPECT_EQ(form->TreeView1->currentItem(), top);
    EXPECT_TRUE(top->isExpanded());
    form->reject();
}

TEST(ConnectionsCanAdd, GroupLimits)
{
    struct Case {
        int Devices, Display, Expanders, Modules;
        bool CanAdd;
    };
    // Eight devices are refused on that count alone. Below eight, the refusals here have all three
    // groups full together: with 1 display, 2 expanders and 6 modules even 5 devices are too many.
    // Relieving one group makes room again, as the rows with 4 modules, no expanders or no display
    // show.
    const Case cases[] = {
        {1, 0, 0, 0, true}, {8, 0, 0, 0, false}, {7, 1, 2, 4, true}, {7, 1, 0, 6, true},
        {7, 1, 2, 6, false}, {7, 0, 2, 6, true}, {5, 1, 2, 6, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TFormKVRConnections::CanAddPeripheral(c.Devices, c.Display, c.Expanders, c.Modules), c.CanAdd)
            << c.Devices << " " << c.Display << " " << c.Expanders << " " << c.Modules;
    }
}

TEST_F(ConnectionsFormTest, AddIsDisabledWithEightDevices)
{
    // The logger is included in the limit: with six GEX there are 7 devices and Add is enabled,
    // and the expander added further down makes 8. It is added while no form is open, so that the
    // next form reads the full tree on opening.
    for (std::uint16_t serial = 1; serial <= 6; ++serial)
        Config.Add(kGex)->SetSerialNumber(serial);
    {
        auto form = Open();
        EXPECT_TRUE(ActionOf(form->PopupMenuConnections, "&Add...")->isEnabled());
        form->reject();
    }
    Config.Add(kJ444);
    auto form = Open();
    EXPECT_FALSE(ActionOf(form->PopupMenuConnections, "&Add...")->isEnabled());
    form->reject();
}

TEST_F(ConnectionsFormTest, AddGivesDefaultPinsAndRefusesDuplicates)
{
    Config.Add(kGex)->SetSerialNumber(9);
    auto form = Open();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    int shown = 0;
    kvrtest::ModalDialogDriver driver;
    // Builds one window turn for a given serial number. The serial is captured by value because
    // the turn runs long after this call has returned, while shown is captured by reference so
    // that the turns share one count.
    const auto fill = [&shown](const QString& serial) {
        return [&shown, serial](QWidget& window) {
            ++shown;
            auto& props = dynamic_cast<TFormKVRConnectionProps&>(window);
            auto* types = props.findChild<QComboBox*>("ComboBoxHWType");
            types->setCurrentIndex(types->findText("GEX"));
            props.findChild<QLineEdit*>("EditSerial")->setText(serial);
            props.findChild<QLineEdit*>("EditName")->setText("Rear");
            props.findChild<QPushButton*>("ButtonOK")->click();
        };
    };
    // Serial 9 belongs to the GEX already in the document, so the first OK brings up the duplicate
    // message and the properties window opens a second time. Serial 10 is free and ends the
    // exchange.
    driver.Then(fill("9")).Then(fill("10"));
    form->AddPeripheral();
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Caption, "Duplicate Entry");
    EXPECT_EQ(prompts.Last().Text, "A device with the same hardware type and serial number already exists in the "
                                   "configuration.\n\nAll devices in the configuration must be unique.");
    // The refused attempt leaves no device behind: the first GEX and the accepted one make 2.
    ASSERT_EQ(Slaves(form->WorkingCopy()).GetSlaves().size(), 2u);
    IQuarnDevice* added = Slaves(form->WorkingCopy()).GetSlaves().back();
    EXPECT_EQ(added->GetSerialNumber(), 10);
    // The new device's internal channels.
    EXPECT_EQ(InterfaceOf<IPinsManager>(added)->GetInputPinByIndex(26)->GetChannelId(), 7682);
    EXPECT_EQ(form->TreeView1->currentItem()->text(0), "Rear (GEX)");
    form->reject();
}

TEST_F(ConnectionsFormTest, ExpandersWithOneBaseAddressAreDuplicates)
{
    auto form = Open();
    IQuarnDevice* first = AddTo(form->WorkingCopy(), kJ444, 1);
    first->SetBaseAddress(0x0F0);
    IQuarnDevice* second = AddTo(form->WorkingCopy(), kJ444, 2);
    second->SetBaseAddress(0x0F4);
    {
        kvrtest::ScriptedPrompts prompts;
        // The device asked about is already in the tree, so this answer also shows that it is not
        // compared with itself.
        EXPECT_FALSE(form->IsDuplicate(second));
    }
    // The serial numbers 1 and 2 still differ, so it is the shared base address alone that makes
    // the pair duplicates.
    second->SetBaseAddress(0x0F0);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    EXPECT_TRUE(form->IsDuplicate(second));
    EXPECT_EQ(prompts.Last().Caption, "Duplicate Entry");
    form->reject();
}

TEST_F(ConnectionsFormTest, RemoveAsksOnlyWhatItMust)
{
    KvrChannelWindowsScope services;
    Config.Add(kGex)->SetSerialNumber(1);
    IQuarnDevice* zgex = Config.Add(kZgex);
    zgex->SetName("Nose");
    zgex->SetSerialNumber(2);
    zgex->SetDiagnosticChannel(7674);
    IQuarnDevice* display = AddDisplayWithSlaves();
    display->SetName("Dash");
    AddTo(display, kGex, 3);
    auto form = Open();
    // A display with slaves has a top-level node of its own, which makes two: the logger and Dash.
    ASSERT_EQ(form->TreeView1->topLevelItemCount(), 2);

    // Dash's slave is shown as "Dev3 (GEX)", so the exact text "(GEX)" finds the unnamed device
    // under the logger. That one has no channels and no slaves, so it goes without a question.
    Select(*form, "(GEX)");
    {
        kvrtest::ScriptedPrompts prompts;
        form->RemovePeripheral();
        EXPECT_TRUE(prompts.Asked().empty());
    }
    EXPECT_EQ(Node(*form, "(GEX)"), nullptr);

    // The ZGEX has diagnostic channel 7674, so removing it would clear a channel and the form has
    // to ask. Answering No keeps the device in the tree.
    Select(*form, "Nose (ZGEX)");
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDNO);
        form->RemovePeripheral();
        EXPECT_EQ(prompts.Last().Caption, "Clear Channels");
    }
    EXPECT_NE(Node(*form, "Nose (ZGEX)"), nullptr);

    // For a device with slaves, the question about its children comes first. No ends the removal
    // there, so exactly one prompt is counted.
    Select(*form, "Dash (RQV3)");
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDNO);
        form->RemovePeripheral();
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Caption, "Delete children confirmation");
        EXPECT_EQ(prompts.Last().Text,
                  "The selected device Dash (RQV3) has children devices associated along.\n\n"
                  "If you remove the selected device its children devices would be removed as well.\n\n"
                  "Would you still like to delete the Dash (RQV3)  device");
    }
    EXPECT_NE(Node(*form, "Dash (RQV3)"), nullptr);
    {
        // Yes, and the slave's channel goes with the subtree.
        Select(*form, "Dash (RQV3)");
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES);
        form->RemovePeripheral();
    }
    EXPECT_EQ(Node(*form, "Dash (RQV3)"), nullptr);
    form->reject();
}

TEST_F(ConnectionsFormTest, RightClickOnEmptySpaceShowsTheLoggerMenu)
{
    Config.Add(kGex)->SetSerialNumber(1);
    auto form = Open();
    // The GEX is made current first, so that finding the logger current afterwards shows the click
    // itself moved the selection.
    form->TreeView1->setCurrentItem(form->TreeView1->topLevelItem(0)->child(0));
    QWidget* viewport = form->TreeView1->viewport();
    // Five pixels above the bottom edge lies well below the two nodes of this tree, so the click
    // hits no item.
    const QPointF at(5, viewport->height() - 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    EXPECT_EQ(form->TreeView1->currentItem(), form->TreeView1->topLevelItem(0));
    // The menu is waited for because it need not be visible yet when sendEvent() returns.
    EXPECT_TRUE(kvrtest::WaitFor([&] { return form->PopupMenuConnections->isVisible(); }));
    EXPECT_FALSE(form->PopupMenuSlaveConnections->isVisible());
    form->PopupMenuConnections->close();
    form->reject();
}

TEST_F(ConnectionsFormTest, AddUnderADisplayWithSlavesShowsItAtTopLevel)
{
    IQuarnDevice* display = AddDisplayWithSlaves();
    display->SetName("Dash");
    AddTo(display, kGex, 3);
    auto form = Open();
    ASSERT_EQ(form->TreeView1->topLevelItemCount(), 2);
    Select(*form, "Dash (RQV3)");
    // The display can take peripherals of its own, so it gets the menu with Add that the logger
    // has, not the one for slaves.
    EXPECT_EQ(form->DeviceMenu(), form->PopupMenuConnections);
    kvrtest::ScriptedPrompts prompts;
    kvrtest::ModalDialogDriver driver;
    driver.Then([](QWidget& window) {
        auto* types = window.findChild<QComboBox*>("ComboBoxHWType");
        types->setCurrentIndex(types->findText("GEX"));
        window.findChild<QLineEdit*>("EditSerial")->setText("4");
        window.findChild<QLineEdit*>("EditName")->setText("Wing");
        window.findChild<QPushButton*>("ButtonOK")->click();
    });
    form->AddPeripheral();
    // Still two top-level nodes: the new GEX hangs under Dash, behind Dev3, and gets no top-level
    // node itself.
    ASSERT_EQ(form->TreeView1->topLevelItemCount(), 2);
    QTreeWidgetItem* second = form->TreeView1->topLevelItem(1);
    EXPECT_EQ(second->text(0), "Dash (RQV3)");
    ASSERT_EQ(second->childCount(), 2);
    EXPECT_EQ(second->child(1)->text(0), "Wing (GEX)");
    form->reject();
}

TEST_F(ConnectionsFormTest, CancelledPropertiesRestoreTheDevice)
{
    IQuarnDevice* gex = Config.Add(kGex);
    gex->SetSerialNumber(1);
    gex->SetName("Front");
    auto form = Open();
    Select(*form, "Front (GEX)");
    IQuarnDevice* edited = Slaves(form->WorkingCopy()).GetSlaves().front();
    // The backup is not put into the slave list, so the test has to release it with Destroy() when
    // the comparison is done.
    IQuarnDevice* backup = edited->Clone(edited->GetParent());
    QString caption;
    kvrtest::ModalDialogDriver driver;
    // Two turns are queued, one for each EditProperties() call below. Both write to caption, so
    // the first title has to be checked before the second call replaces it.
    driver.Then([&caption](QWidget& window) {
        caption = window.windowTitle();
        // The name is changed before Cancel, as otherwise the comparison would hold even if
        // nothing were restored. It uses the device pointer taken before the edit, so the device
        // has to be restored in place.
        window.findChild<QLineEdit*>("EditName")->setText("Changed");
        window.findChild<QPushButton*>("ButtonCancel")->click();
    });
    driver.Then([&caption](QWidget& window) {
        caption = window.windowTitle();
        window.findChild<QPushButton*>("ButtonCancel")->click();
    });
    form->EditProperties();
    EXPECT_EQ(caption, "Front(GEX) Connection Properties");
    EXPECT_TRUE(edited->IsEqual(backup));
    backup->Destroy();

    // The logger opens its bus properties.
    form->TreeView1->setCurrentItem(form->TreeView1->topLevelItem(0));
    form->EditProperties();
    EXPECT_EQ(caption, "Base CAN Properties");
    form->reject();
}

} // namespace
