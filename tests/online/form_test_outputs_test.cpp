/*
 * Checks the auxiliary output test window against a simulated logger and a prepared configuration.
 * Open installs a reader that hands out a clone of the fixture's document, and showing the window
 * leads to a read that binds the tabs; tests that use a tab wait for that first. From then on Set
 * changes one record in a block the window keeps and sends the whole block, a one-second timer
 * sends a short keep-alive, and Clear idles the outputs of one tab. Closing resets the logger if a
 * Set was attempted and outputs were not cleared since.
 */
#include "online/windows/form_test_outputs.h"

#include "calibration/calibration_model.h"
#include "channels/dictionary/filer_messages.h"
#include "comms/command_words.h"
#include "comms/memory_areas.h"
#include "config/document/device_config_t.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/kvr/kvr_devices_factory.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "device/singleton.h"
#include "foundation/vclfunc.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/online/sim_device_access.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

namespace {

using KvrDocument = CDeviceConfigT<Dev_WFT>;
using Record = std::array<std::uint16_t, 4>;

// Byte offsets of the record regions in the block. A record is four words, 8 bytes: duty,
// frequency, a word that is 0 in these tests, and active. The main region runs from 2 up to the
// enable word at 66, and the first expander region from 108 to 172, so each has room for eight
// records.
constexpr std::uint32_t kMain = 2;
constexpr std::uint32_t kExpander1 = 108;
constexpr std::uint32_t kExpander2 = 172;

// A KVR configuration with peripherals of the given hardware types, in order.
struct OutputTestConfig {
    // Builds the device tree under the document's root in the order of the list. Addresses count
    // up from 240, so types {3, 5, 4} get 240, 241 and 242, and tests can tell the devices apart
    // by address even in a clone.
    explicit OutputTestConfig(std::initializer_list<std::int16_t> types)
    {
        auto& factory = *CSingleton<CQuarnDevicesFactory<Dev_WFT>>::Instance();
        IQuarnDevice* root = Document.GetRootDevice();
        std::uint32_t address = 240;
        for (const std::int16_t type : types) {
            IQuarnDevice* slave = factory.CreateSlaveDevice(type, root);
            slave->SetBaseAddress(address++);
            InterfaceOf<ISlaveDevicesMgr>(root)->AddSlave(slave);
        }
        // The root is tied to the document only after the slaves are in place, and the image CRC
        // is updated last, once nothing more changes the tree.
        root->SetConfig(&Document);
        Document.UpdateImageCrc();
    }
    IQuarnDevice* Slave(int i)
    {
        return InterfaceOf<ISlaveDevicesMgr>(Document.GetRootDevice())->GetSlaves()[static_cast<std::size_t>(i)];
    }
    // Quiet channel files and the calibration model, before the document.
    struct Installed {
        // Members are built in declaration order, so this one runs before Document's constructor.
        // The static makes the installation happen once per process, however many configurations
        // the tests build.
        Installed()
        {
            static const bool installed = [] {
                SetFilerQuietMode([] { return true; }, [](const QString&) {});
                InstallCalibrationModel();
                return true;
            }();
            (void)installed;
        }
    } installed;
    KvrDocument Document;
};

std::size_t OutputCount(IQuarnDevice* device)
{
    std::vector<IOutputPin*> outputs;
    InterfaceOf<IPinsManager>(device)->GetOutputPins(outputs);
    return outputs.size();
}

class TestOutputsWindow : public ::testing::Test {
protected:
    // The default list gives a display and two expanders, the J412 before the J444. It also lets
    // TEST_F build the fixture without arguments; a derived fixture passes its own list.
    explicit TestOutputsWindow(std::initializer_list<std::int16_t> types = {3, 5, 4}) : config(types) {}

    std::unique_ptr<TFormTestOutputs> Open(CDeviceConfig* current = nullptr)
    {
        auto window = std::make_unique<TFormTestOutputs>(nullptr, current, nullptr);
        // Returning false means that no configuration could be read. Each success hands over a
        // fresh clone that the window owns, so tests compare devices by address or name, not by
        // pointer.
        window->SetConfigReader([this](std::unique_ptr<CDeviceConfig>& read) {
            if (!deviceHasConfig)
                return false;
            read = config.Document.Clone();
            return true;
        });
        onlinetest::UseSimLogger(window->DeviceAccess(), logger);
        // The pause callback records the length and moves the logger's clock on, so tests can
        // count pauses without spending the time.
        window->DeviceAccess().SetPause([this](int ms) {
            pauses.push_back(ms);
            logger.AdvanceTime(ms);
        });
        window->show();
        return window;
    }
    // The tab has no binder until the configuration has been read and accepted, so a non-null
    // binder marks the window as ready. It stays null when the read fails.
    static bool Started(TFormTestOutputs& window) { return window.BinderOf(window.TabSheetAV) != nullptr; }
    std::unique_ptr<TFormTestOutputs> OpenStarted()
    {
        auto window = Open();
        EXPECT_TRUE(kvrtest::WaitFor([&] { return Started(*window); }));
        return window;
    }

    const simlogger::AreaWrites& Writes() const { return logger.TestBlockWrites(); }
    // Record i starts 8 * i bytes into its region: record 1 of the second expander is at 172 + 8 =
    // 180.
    static Record RecordAt(const simlogger::AreaWrite& write, std::uint32_t region, int i)
    {
        const std::uint32_t at = region + 8 * static_cast<std::uint32_t>(i);
        return {write.WordAt(at), write.WordAt(at + 2), write.WordAt(at + 4), write.WordAt(at + 6)};
    }
    static bool AllZero(const simlogger::AreaWrite& write)
    {
        return write.offset == 0 && write.bytes.size() == TestControl::BlockBytes
               && std::all_of(write.bytes.begin(), write.bytes.end(), [](std::uint8_t b) { return b == 0; });
    }
    // Selects the tab and the row, and sets the editors.
    static void Choose(TFormTestOutputs& window, QWidget* sheet, int row, const char* duty = nullptr,
                       const char* frequency = nullptr)
    {
        window.PageControl1->setCurrentWidget(sheet);
        const OutputTestControls& controls = window.BinderOf(sheet)->Controls();
        // Row 0 of the grid is the header, hence row + 1. The row is selected before the editors
        // are filled, because selecting it loads the row's own values into them and would
        // overwrite the text.
        controls.Grid->setCurrentCell(row + 1, 0);
        if (duty)
            controls.EditDuty->setText(QString::fromLatin1(duty));
        if (frequency)
            controls.EditFrequency->setText(QString::fromLatin1(frequency));
    }
    // Clicks the real button, so the text goes through the window's range checks first. On refused
    // input or a silent logger a prompt comes up, so a test must script the answer beforehand.
    static void Set(TFormTestOutputs& window, QWidget* sheet, int row, const char* duty, const char* frequency)
    {
        Choose(window, sheet, row, duty, frequency);
        window.BinderOf(sheet)->Controls().ButtonSet->click();
    }
    static QString Cell(TFormTestOutputs& window, QWidget* sheet, int column, int row)
    {
        return GetGridCell(*window.BinderOf(sheet)->Controls().Grid, column, row + 1);
    }

    OutputTestConfig config;
    simlogger::SimLogger logger;
    bool deviceHasConfig = true;
    std::vector<int> pauses;
};

TEST_F(TestOutputsWindow, SetWritesTheWholeBlockHighByteFirst)
{
    auto window = OpenStarted();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Test Auxiliary Outputs"));
    EXPECT_EQ(window->PageControl1->currentWidget(), window->TabSheetAV);
    IQuarnDevice* display = config.Slave(0);
    std::vector<IOutputPin*> outputs;
    InterfaceOf<IPinsManager>(display)->GetOutputPins(outputs);
    ASSERT_FALSE(outputs.empty());
    EXPECT_EQ(Cell(*window, window->TabSheetAV, 0, 0).toStdString(), outputs[0]->GetName());
    EXPECT_EQ(Cell(*window, window->TabSheetAV, 1, 0).toStdString(), outputs[0]->GetPinName());
    EXPECT_EQ(GetGridCell(*window->ControlsAV.Grid, 4, 0), QStringLiteral("Frequency"));
    EXPECT_TRUE(Writes().empty());

    Set(*window, window->TabSheetAV, 0, "30", "100");
    ASSERT_EQ(Writes().size(), 1u);
    const simlogger::AreaWrite& write = Writes().back();
    ASSERT_EQ(write.offset, 0u);
    ASSERT_EQ(write.bytes.size(), 238u);
    EXPECT_EQ(write.bytes[0], 0);
    // The first word is 250, sent as bytes 0 and 250, the same two bytes the keep-alive sends on
    // its own.
    EXPECT_EQ(write.bytes[1], 250);
    EXPECT_EQ(RecordAt(write, kMain, 0), (Record {30, 100, 0, 1}));
    EXPECT_EQ(write.bytes[2], 0);
    EXPECT_EQ(write.bytes[3], 30);
    EXPECT_EQ(write.WordAt(TestControl::OutputEnableOffset), TestControl::OutputTestEnable);
    // Walks all 119 words of the 238 bytes. Besides word 0, the enable word at 66 and the four
    // words of the first record at bytes 2 to 9, everything must be 0.
    for (std::uint32_t at = 0; at < 238; at += 2) {
        if (at != 0 && at != 66 && (at < kMain || at >= kMain + 8)) {
            EXPECT_EQ(write.WordAt(at), 0) << at;
        }
    }
    EXPECT_EQ(Cell(*window, window->TabSheetAV, 3, 0), QStringLiteral("30"));
    EXPECT_EQ(Cell(*window, window->TabSheetAV, 4, 0), QStringLiteral("100"));
    EXPECT_TRUE(Cell(*window, window->TabSheetAV, 3, 1).isEmpty());
    EXPECT_TRUE(window->IsKeepAliveActive());
    window->grab().save(kvrtest::ArtefactPath("form_test_outputs.png"));
}

TEST_F(TestOutputsWindow, TheFirstExpanderAmongItsParentsSlavesUsesTheFirstRegion)
{
    // The J412 (type 5) comes before the J444 (type 4).
    auto window = OpenStarted();
    // The window works on the configuration read from the logger.
    const auto address = [&](QWidget* sheet) { return window->BinderOf(sheet)->GetDevice()->GetBaseAddress(); };
    EXPECT_EQ(address(window->TabSheetExAV1), config.Slave(1)->GetBaseAddress());
    EXPECT_EQ(address(window->TabSheetExAV2), config.Slave(2)->GetBaseAddress());
    EXPECT_EQ(window->LabelExpander1Type->text().toStdString(), config.Slave(1)->GetHardwareName());
    EXPECT_EQ(window->LabelExpander2Type->text().toStdString(), config.Slave(2)->GetHardwareName());
    EXPECT_TRUE(window->TabSheetExAV1->isEnabled());

    Set(*window, window->TabSheetExAV2, 1, "40", "200");
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(RecordAt(Writes().back(), kExpander2, 1), (Record {40, 200, 0, 1}));
    EXPECT_EQ(RecordAt(Writes().back(), kExpander1, 1), (Record {0, 0, 0, 0}));
    Set(*window, window->TabSheetExAV1, 0, "60", "300");
    ASSERT_EQ(Writes().size(), 2u);
    EXPECT_EQ(RecordAt(Writes().back(), kExpander1, 0), (Record {60, 300, 0, 1}));
    // The earlier record at 180 is sent again: the window keeps the block between sets, so setting
    // one output does not drop another.
    EXPECT_EQ(RecordAt(Writes().back(), kExpander2, 1), (Record {40, 200, 0, 1}));
    window->PageControl1->setCurrentWidget(window->TabSheetExAV1);
    window->grab().save(kvrtest::ArtefactPath("form_test_outputs_expander.png"));
}

class TestOutputsWithoutExpanders : public TestOutputsWindow {
protected:
    TestOutputsWithoutExpanders() : TestOutputsWindow({3}) {}
};

TEST_F(TestOutputsWithoutExpanders, BothExpanderTabsAreDisabled)
{
    auto window = OpenStarted();
    EXPECT_TRUE(window->TabSheetAV->isEnabled());
    for (QWidget* sheet : {window->TabSheetExAV1, window->TabSheetExAV2}) {
        EXPECT_FALSE(sheet->isEnabled());
        const OutputTestControls& controls = window->BinderOf(sheet)->Controls();
        for (QWidget* control : std::initializer_list<QWidget*> {controls.Grid, controls.ButtonSet,
                                                                 controls.ButtonClear, controls.EditDuty,
                                                                 controls.UpDownFrequency})
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_TRUE(Cell(*window, sheet, 0, 0).isEmpty());
        EXPECT_EQ(window->BinderOf(sheet)->GetDevice(), nullptr);
    }
}

TEST_F(TestOutputsWindow, SetOnARowWithoutAnOutputWritesNothing)
{
    // An expander with two outputs fewer than rows.
    std::vector<IDevicePin*>& pins = InterfaceOf<IPinsManager>(config.Slave(1))->GetPins();
    for (int dropped = 0; dropped < 2; ++dropped) {
        const auto last = std::find_if(pins.rbegin(), pins.rend(),
                                       [](IDevicePin* pin) { return InterfaceOf<IOutputPin>(pin) != nullptr; });
        ASSERT_NE(last, pins.rend());
        (*last)->Destroy();
        // A reverse iterator's base is one past the element it denotes, so next(last).base() is
        // the forward iterator to that same pin. The pin must leave the list because Destroy has
        // just been called on it.
        pins.erase(std::next(last).base());
    }
    const std::size_t outputs = OutputCount(config.Slave(1));
    ASSERT_EQ(outputs, 6u);
    auto window = OpenStarted();
    // Six outputs remain for the eight rows, so row 6, counted from 0, is the first without one.
    // The pins were dropped before Open because the window works on a clone taken when it reads.
    Choose(*window, window->TabSheetExAV1, static_cast<int>(outputs));
    // The editors follow the row: nothing to set there.
    EXPECT_FALSE(window->ControlsEx1.ButtonSet->isEnabled());
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    // The disabled button cannot be clicked, so the action is called directly to reach its own
    // check for a missing output.
    window->SetActiveOutput();
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("You should select an output to test."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Test Auxiliary Outputs"));
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_TRUE(Writes().empty());
    EXPECT_FALSE(window->IsWritten());
}

TEST_F(TestOutputsWindow, EditorsAreCheckedAgainstTheirTabsRanges)
{
    struct Case {
        bool expander;
        const char* duty;
        const char* frequency;
        const char* field; // null: accepted
        const char* text;
        int lo, hi;
    };
    // Both ends of each range are tried: duty 0 to 100, frequency 22 to 10000 on the main tab and
    // 0 to 3000 on an expander. Text that is not a whole integer, such as 5x or nothing, is
    // refused with the same message.
    const Case cases[] = {
        {false, "0", "22", nullptr, "", 0, 0},
        {false, "100", "10000", nullptr, "", 0, 0},
        {false, "101", "100", "duty cycle", "101", 0, 100},
        {false, "-1", "100", "duty cycle", "-1", 0, 100},
        {false, "5x", "100", "duty cycle", "5x", 0, 100},
        {false, "50", "21", "frequency", "21", 22, 10000},
        {false, "50", "10001", "frequency", "10001", 22, 10000},
        {true, "50", "0", nullptr, "", 0, 0},
        {true, "50", "3000", nullptr, "", 0, 0},
        {true, "50", "3001", "frequency", "3001", 0, 3000},
        {true, "100", "", "frequency", "", 0, 3000},
    };
    auto window = OpenStarted();
    std::size_t written = 0;
    for (const Case& c : cases) {
        QWidget* sheet = c.expander ? window->TabSheetExAV1 : window->TabSheetAV;
        kvrtest::ScriptedPrompts prompts;
        // A prompt is scripted only for refused cases, and each case has its own ScriptedPrompts,
        // so the count of questions starts at 0.
        if (c.field)
            prompts.Then(IDOK);
        Set(*window, sheet, 0, c.duty, c.frequency);
        if (c.field) {
            ASSERT_EQ(prompts.Asked().size(), 1u) << c.duty << " " << c.frequency;
            EXPECT_EQ(prompts.Last().Text, IntegerRangeMessage(QString::fromLatin1(c.field),
                                                               QString::fromLatin1(c.text), c.lo, c.hi));
            EXPECT_EQ(Writes().size(), written);
        } else {
            EXPECT_TRUE(prompts.Asked().empty()) << c.duty << " " << c.frequency;
            EXPECT_EQ(Writes().size(), ++written);
        }
    }
}

TEST_F(TestOutputsWindow, TheKeepAliveGoesEverySecondOnlyAfterASuccessfulSet)
{
    auto window = OpenStarted();
    EXPECT_EQ(window->Timer1->interval(), 1000);
    EXPECT_TRUE(window->Timer1->isActive());
    // The timer runs from the start, but a tick sends nothing until a Set has succeeded. Calling
    // the handler directly gives a tick without waiting a second.
    window->Timer1Timer();
    EXPECT_TRUE(Writes().empty());

    // A Set that does not get through starts nothing.
    logger.SetSilent(true);
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDCANCEL);
        Set(*window, window->TabSheetAV, 0, "30", "100");
    }
    logger.SetSilent(false);
    EXPECT_FALSE(window->IsKeepAliveActive());
    window->Timer1Timer();
    EXPECT_TRUE(Writes().empty());

    Set(*window, window->TabSheetAV, 0, "30", "100");
    ASSERT_EQ(Writes().size(), 1u);
    // The window's own timer is left running here, so the second write comes from a real tick
    // through the event loop.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Writes().size() >= 2; }));
    const simlogger::AreaWrite& keepAlive = Writes()[1];
    EXPECT_EQ(keepAlive.offset, 0u);
    EXPECT_EQ(keepAlive.bytes, (simlogger::Bytes {0, 250}));
}

TEST_F(TestOutputsWindow, TheKeepAliveStopsWhenItsRetryIsCancelled)
{
    auto window = OpenStarted();
    // With the timer stopped only the ticks made by the test happen, so the write counts are
    // exact.
    window->Timer1->stop();
    Set(*window, window->TabSheetAV, 0, "30", "100");
    logger.SetSilent(true);
    {
        kvrtest::ScriptedPrompts prompts;
        // The nested tick runs while the outer one waits for its answer. It must neither write nor
        // ask again, which is why exactly one question is counted below.
        prompts.Then([&](const PromptRequest&) {
            // A tick behind the retry question writes nothing.
            window->Timer1Timer();
            return IDCANCEL;
        });
        window->Timer1Timer();
        EXPECT_EQ(prompts.Asked().size(), 1u);
    }
    logger.SetSilent(false);
    EXPECT_FALSE(window->IsKeepAliveActive());
    window->Timer1Timer();
    EXPECT_EQ(Writes().size(), 1u);
}

TEST_F(TestOutputsWindow, ClearAllIdlesItsTabAndTheLastOneEndsTheTest)
{
    auto window = OpenStarted();
    window->Timer1->stop();
    Set(*window, window->TabSheetAV, 0, "30", "100");
    Set(*window, window->TabSheetAV, 2, "70", "500");
    Set(*window, window->TabSheetExAV1, 1, "20", "50");
    ASSERT_EQ(Writes().size(), 3u);

    window->PageControl1->setCurrentWidget(window->TabSheetAV);
    window->ControlsAV.ButtonClear->click();
    ASSERT_EQ(Writes().size(), 4u);
    const simlogger::AreaWrite& cleared = Writes().back();
    // A cleared output is still sent with its active word at 1, but with duty 0 and frequency 100,
    // whatever was set: row 2 had 500. The kept block then marks it inactive, while row 1, never
    // set, stays all 0.
    EXPECT_EQ(RecordAt(cleared, kMain, 0), (Record {0, 100, 0, 1}));
    EXPECT_EQ(RecordAt(cleared, kMain, 1), (Record {0, 0, 0, 0}));
    EXPECT_EQ(RecordAt(cleared, kMain, 2), (Record {0, 100, 0, 1}));
    EXPECT_EQ(RecordAt(cleared, kExpander1, 1), (Record {20, 50, 0, 1}));
    EXPECT_EQ(cleared.WordAt(66), TestControl::OutputTestEnable);
    EXPECT_EQ(window->Block().Outputs[0].Active, 0);
    EXPECT_EQ(window->Block().Outputs[2].Active, 0);
    EXPECT_TRUE(Cell(*window, window->TabSheetAV, 3, 0).isEmpty());
    // The expander output is still active, so the keep-alive goes on and there is no 500 ms pause
    // yet.
    EXPECT_TRUE(window->IsKeepAliveActive());
    EXPECT_TRUE(pauses.empty() || std::count(pauses.begin(), pauses.end(), 500) == 0);

    window->PageControl1->setCurrentWidget(window->TabSheetExAV1);
    window->ControlsEx1.ButtonClear->click();
    // Clearing the last active output adds two writes: the idle record first, then an all-zero
    // block that ends the test, with one 500 ms pause counted.
    ASSERT_EQ(Writes().size(), 6u);
    EXPECT_EQ(RecordAt(Writes()[4], kExpander1, 1), (Record {0, 100, 0, 1}));
    EXPECT_TRUE(AllZero(Writes()[5]));
    EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 500), 1);
    EXPECT_FALSE(window->IsKeepAliveActive());
    window->Timer1Timer();
    EXPECT_EQ(Writes().size(), 6u);
}

TEST_F(TestOutputsWindow, ClosingWithoutASetResetsNothing)
{
    auto window = OpenStarted();
    window->ButtonClose->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(logger.Restarts(), 0);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(TestOutputsWindow, ClosingAfterAFailedSetResetsTheLogger)
{
    auto window = OpenStarted();
    logger.SetSilent(true);
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDCANCEL);
        Set(*window, window->TabSheetAV, 0, "30", "100");
    }
    logger.SetSilent(false);
    EXPECT_TRUE(Writes().empty());
    window->ButtonClose->click();
    // The Set got no answer and no write was recorded, yet the attempt alone is enough for Close
    // to reset the logger.
    EXPECT_EQ(logger.Restarts(), 1);
}

TEST_F(TestOutputsWindow, AResetGivenUpAtCloseZeroesTheBlockOnceAndWarns)
{
    auto window = OpenStarted();
    // A tick could otherwise use up the fault scheduled for the reset.
    window->Timer1->stop();
    Set(*window, window->TabSheetAV, 0, "30", "100");
    ASSERT_EQ(Writes().size(), 1u);
    // The reset's write is refused; the next request gets through.
    logger.ScheduleFault(0, {simlogger::Fault::Status, 0x81});
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL).Then(IDOK);
    window->ButtonClose->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(logger.Restarts(), 0);
    // The first write is the Set; the second is the single zero block sent after the reset was
    // given up.
    ASSERT_EQ(Writes().size(), 2u);
    EXPECT_TRUE(AllZero(Writes().back()));
    ASSERT_EQ(prompts.Asked().size(), 2u);
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("The logger could not be reset. Auxiliary outputs may still be driven by the test."));
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONWARNING);
}

TEST_F(TestOutputsWindow, EditorsFollowTheRowAndArrowsSendAtOnce)
{
    auto window = OpenStarted();
    window->Timer1->stop();
    Set(*window, window->TabSheetAV, 1, "30", "100");
    // An inactive row shows the defaults at once.
    Choose(*window, window->TabSheetAV, 0);
    // No text was passed to Choose, so these values come from the window: row 0 was never set and
    // shows 50 and 50, not the 30 and 100 of row 1.
    EXPECT_EQ(window->ControlsAV.EditDuty->text(), QStringLiteral("50"));
    EXPECT_EQ(window->ControlsAV.EditFrequency->text(), QStringLiteral("50"));
    EXPECT_TRUE(window->ControlsAV.ButtonSet->isEnabled());
    // The active row shows its own values, so a Set there keeps them.
    Choose(*window, window->TabSheetAV, 1);
    EXPECT_EQ(window->ControlsAV.EditDuty->text(), QStringLiteral("30"));
    EXPECT_EQ(window->ControlsAV.EditFrequency->text(), QStringLiteral("100"));

    window->ControlsAV.UpDownDuty->stepBy(1);
    ASSERT_EQ(Writes().size(), 2u);
    EXPECT_EQ(RecordAt(Writes().back(), kMain, 1), (Record {31, 100, 0, 1}));
    EXPECT_EQ(window->ControlsAV.EditDuty->text(), QStringLiteral("31"));
    window->ControlsAV.UpDownFrequency->stepBy(-1);
    ASSERT_EQ(Writes().size(), 3u);
    EXPECT_EQ(RecordAt(Writes().back(), kMain, 1), (Record {31, 99, 0, 1}));
    // At the top of its range the arrow keeps the value and still sends.
    window->ControlsAV.EditDuty->setText(QStringLiteral("100"));
    window->ControlsAV.UpDownDuty->stepBy(1);
    // 100 is the upper limit, so the step leaves it at 100. The write still happens and carries
    // the typed value, which replaces the 31 sent before.
    ASSERT_EQ(Writes().size(), 4u);
    EXPECT_EQ(RecordAt(Writes().back(), kMain, 1), (Record {100, 99, 0, 1}));
    // A wheel turned over the arrows sends nothing.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->ControlsAV.UpDownFrequency, &wheel);
    EXPECT_EQ(Writes().size(), 4u);
    EXPECT_EQ(window->ControlsAV.EditFrequency->text(), QStringLiteral("99"));
}

TEST_F(TestOutputsWindow, AnUnreadableConfigurationClosesTheWindow)
{
    deviceHasConfig = false;
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !window->isVisible(); }));
    // No tab was ever bound, and with no Set attempted there is nothing to reset.
    EXPECT_EQ(window->BinderOf(window->TabSheetAV), nullptr);
    EXPECT_EQ(logger.Restarts(), 0);
}

TEST_F(TestOutputsWindow, TheSameConfigurationOnThePcAsksNothing)
{
    std::unique_ptr<CDeviceConfig> current = config.Document.Clone();
    auto window = Open(current.get());
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Started(*window); }));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(TestOutputsWindow, TheMismatchFormsCancelClosesTheWindow)
{
    std::unique_ptr<CDeviceConfig> current = config.Document.Clone();
    // XOR with 0xFF flips all bits of byte 100, so the two images are certain to differ whatever
    // the byte held.
    current->WriteImage().Edit([&](std::span<std::uint8_t> image) { image.data()[100] ^= 0xFF; });
    kvrtest::ModalDialogDriver driver;
    QString note;
    QString ignore;
    // Starts as true so that the check for false below holds only if the handler has really read
    // the label.
    bool secondNoteShown = true;
    // Queued before Open, since the mismatch form comes up while the test waits. The texts are
    // copied out while the form exists, and visibility is read while it is shown; the click on
    // Cancel comes last because it ends the form.
    driver.Then([&](QWidget& form) {
        note = form.findChild<QLabel*>("LabelFunctionAlwaysUses1")->text();
        secondNoteShown = form.findChild<QLabel*>("LabelFunctionAlwaysUses2")->isVisible();
        ignore = form.findChild<QRadioButton*>("IgnoreRadioButton")->text();
        EXPECT_TRUE(form.findChild<QRadioButton*>("IgnoreRadioButton")->isChecked());
        form.grab().save(kvrtest::ArtefactPath("form_test_outputs_config_mismatch.png"));
        form.findChild<QPushButton*>("ButtonCancel")->click();
    });
    auto window = Open(current.get());
    ASSERT_TRUE(kvrtest::WaitFor([&] { return driver.Handled() == 1 && !window->isVisible(); }));
    EXPECT_EQ(note, QStringLiteral("Test Auxiliary Outputs always uses the configuration that is in the KVR."));
    EXPECT_FALSE(secondNoteShown);
    EXPECT_EQ(ignore,
              QStringLiteral("Use the configuration in the KVR but do not load it as the current configuration file"));
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

TEST_F(TestOutputsWindow, TheMismatchFormsIgnoreGoesOnWithTheLoggersConfiguration)
{
    std::unique_ptr<CDeviceConfig> current = config.Document.Clone();
    current->WriteImage().Edit([&](std::span<std::uint8_t> image) { image.data()[100] ^= 0xFF; });
    kvrtest::ModalDialogDriver driver;
    // The ignore choice is already selected when the form opens, so OK alone takes it.
    driver.Then([](QWidget& form) { form.findChild<QPushButton*>("ButtonOK")->click(); });
    auto window = Open(current.get());
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Started(*window) && driver.Handled() == 1; }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->BinderOf(window->TabSheetAV)->GetDevice()->GetHardwareType(), 3);
    // The PC's configuration carries its CRC from now on.
    EXPECT_EQ(current->GetImageCrc(), current->ComputeImageCrc());
}

} // namespace
