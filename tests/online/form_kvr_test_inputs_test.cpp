/*
 * Tests the live input window from its value texts and sort order up to the open window polling a
 * simulated logger. The fixture owns one configuration document and one logger: the window
 * receives a clone of the document, and its polls read the raw values that SetRaw stores in the
 * LiveInputs area. Pins are therefore hidden or given a method before Open. Results come back
 * through the rows of the list's model, and the saved layout through a registry key that is
 * deleted around each fixture test.
 */
#include "online/windows/form_kvr_test_inputs.h"

#include "calibration/measurement_methods.h"
#include "calibration/test_input_value.h"
#include "comms/dash_comms.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/memory_areas.h"
#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "device/slave_devices_mgr.h"
#include "foundation/prompt.h"
#include "foundation/registry_keys.h"
#include "online/windows/test_inputs_pin.h"
#include "platform/registry.h"
#include "tests/calibration/calibration_test_support.h"
#include "tests/online/zero_sensor_support.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using caltest::CCalPin;

// Has to be the key under which the window saves its layout, since the tests both delete it and
// read it back.
const QString kKey = QStringLiteral("Test Inputs Form");

// Without this, a column width or splitter position saved by one test would be the starting layout
// of the next.
void DeleteSettings()
{
    TRegistry reg;
    OpenAppUserKey(reg);
    reg.DeleteKey(kKey);
}

TEST(TestInputsValueText, ByInputTypeAndMethod)
{
    CCalPin voltage(0);
    voltage.Method = method::kRatiometric;
    // The raw reading counts millivolts: 7650 / 1000 is shown with three decimals as 7.650.
    EXPECT_EQ(TestInputValueText(&voltage, 7650), "7.650 V");
    // Readings past the input's span come from no pin (a device the logger
    // does not have): unreadable, never an impossible voltage.
    CGexnetAVPinParameters span;
    ASSERT_TRUE(GetInputPinRange(&voltage, span));
    // The device limits may run in either direction, so they are put in order first. Both limits
    // still count as readable, and one count beyond either of them does not.
    const std::int32_t low = std::min(span.DeviceMin, span.DeviceMax), high = std::max(span.DeviceMin, span.DeviceMax);
    EXPECT_NE(TestInputValueText(&voltage, high), "N/A");
    EXPECT_NE(TestInputValueText(&voltage, low), "N/A");
    EXPECT_EQ(TestInputValueText(&voltage, high + 1), "N/A");
    EXPECT_EQ(TestInputValueText(&voltage, low - 1), "N/A");
    EXPECT_EQ(TestInputValueText(&voltage, 843743255), "N/A");

    // An analog type with neither a range nor a timer clock.
    struct PlainPin : CCalPin {
        PlainPin() : CCalPin(99) {}
        bool IsAnalog() const override { return true; }
    } plain;
    CGexnetAVPinParameters range;
    DigitalInputParameters timing;
    // Guards the premise of the next checks: if this pin type had a range or a clock, they would
    // go through another branch.
    ASSERT_FALSE(GetInputPinRange(&plain, range));
    ASSERT_FALSE(GetPinDigitalInputParameters(&plain, timing));
    // With the pin type out of play the method alone decides: Logic shows the raw number with its
    // sign, while Count and Off show N/A even for a plausible reading.
    plain.Method = method::kLogic;
    EXPECT_EQ(TestInputValueText(&plain, -12), "-12");
    plain.Method = method::kCount;
    EXPECT_EQ(TestInputValueText(&plain, 42), "N/A");
    plain.Method = method::kOff;
    EXPECT_EQ(TestInputValueText(&plain, 42), "N/A");

    // A timed type has no analog range: not shown here, still converted.
    CCalPin speed(5);
    speed.Method = method::kPeriod;
    EXPECT_EQ(TestInputValueText(&speed, 0), "N/A");
    // Starts at -1 so that the 0.0 below can only come from the call. A period of 0 is converted
    // to 0.0 and reported as a success.
    double value = -1.0;
    EXPECT_TRUE(GetTestInputValue(&speed, 0, value));
    EXPECT_EQ(value, 0.0);
}

TEST(TestInputsSort, KeyTextsCompareLeadingNumbersAsNumbers)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    // Leading numbers compare by value, so 9 comes before 10, which plain text order would
    // reverse. If the numbers are equal the rest decides, as in 10a before 10b, and a number comes
    // before a word. A number further on is plain text: AV 2 follows AV 10 because the character 2
    // is greater than 1.
    const Case cases[] = {
        {"4", "45", -1},   {"45", "Internal", -1}, {"4", "Internal", -1}, {"9", "10", -1},
        {"10b", "10a", 1}, {"ab", "abc", -1},      {"AV 2", "AV 10", 1},  {"7", "7", 0},
    };
    for (const Case& c : cases) {
        // The result must be exactly -1, 0 or 1, not just of the right sign. The swapped call
        // below it must give the opposite, as sorting needs a consistent order.
        EXPECT_EQ(CompareTestInputsText(c.a, c.b), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(CompareTestInputsText(c.b, c.a), -c.order) << c.b << " / " << c.a;
    }
}

// A row with fixed texts.
class FakeRow : public ITestInputsPin {
public:
    FakeRow(std::string device, std::string pin, std::string description)
        : m_device(std::move(device)), m_pin(std::move(pin)), m_description(std::move(description))
    {
    }
    std::string GetDeviceText() const override { return m_device; }
    std::string GetPinNumberText() const override { return m_pin; }
    std::string GetDescription() const override { return m_description; }
    bool IsShown() const override { return true; }
    std::string GetValueText() const override { return "N/A"; }
    std::string GetChannelText() const override { return {}; }
    // The rows are locals of the test, so there is nothing to give back.
    void Release() override {}

private:
    std::string m_device, m_pin, m_description;
};

TEST(TestInputsSort, EachColumnHasItsThreeKeys)
{
    // Each pair of rows ties in one column, which forces the next key to decide: a and b share the
    // device, b and c the pin number, a and c the description.
    const FakeRow a("J444", "45", "AV 1");
    const FakeRow b("J444", "4", "AV 2");
    const FakeRow c("KVR", "4", "AV 1");
    // Device, then description, then pin number.
    EXPECT_TRUE(TestInputsPinLess(a, b, 0));
    // The pair before this one has b with the lower pin number, yet a comes first, because AV 1
    // against AV 2 is looked at before the pin number.
    EXPECT_TRUE(TestInputsPinLess(b, c, 0));
    // Pin number, then device.
    EXPECT_TRUE(TestInputsPinLess(b, c, 1));
    // Pin 4 comes before pin 45 although KVR sorts after J444, so the device counts only when the
    // numbers are equal.
    EXPECT_TRUE(TestInputsPinLess(c, a, 1));
    // Description, then device.
    EXPECT_TRUE(TestInputsPinLess(a, c, 2));
    EXPECT_TRUE(TestInputsPinLess(c, b, 2));
    for (const int column : {3, 4}) {
        // Neither row may be less than the other, so the two count as equal when one of these
        // columns is the sort key.
        EXPECT_FALSE(TestInputsPinLess(a, b, column));
        EXPECT_FALSE(TestInputsPinLess(b, a, column));
    }
}

class TestInputsWindow : public ::testing::Test {
protected:
    TestInputsWindow()
    {
        // Deleted here as well as in the destructor, in case an earlier run ended before its own
        // cleanup.
        DeleteSettings();
        // Named, so that each expander's rows can be told apart.
        for (int i = 0; i < 3; ++i)
            Expander(i)->SetName("Expander " + std::to_string(i + 1));
    }
    ~TestInputsWindow() override { DeleteSettings(); }

    // Takes 0 to 2. The device belongs to the fixture's document, not to the clone a window works
    // on, so changes made through it reach only windows that read the configuration later.
    IQuarnDevice* Expander(int i)
    {
        return InterfaceOf<ISlaveDevicesMgr>(config.Document.GetRootDevice())->GetSlaves()[static_cast<std::size_t>(i)];
    }
    static std::vector<IInputPin*> InputsOf(IQuarnDevice* device)
    {
        std::vector<IInputPin*> pins;
        InterfaceOf<IPinsManager>(device)->GetInputPins(pins);
        return pins;
    }
    void SetRaw(int slot, std::int32_t raw)
    {
        // A slot is four bytes, high byte first, so slot 2 starts at byte 8 and 2500 is stored as
        // 00 00 09 C4. The unsigned cast keeps the bits of a negative value: -1000 becomes FF FF
        // FC 18.
        const auto value = static_cast<std::uint32_t>(raw);
        const std::uint8_t bytes[4] = {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
                                       std::uint8_t(value)};
        std::memcpy(logger.Area(MemoryArea::LiveInputs).data() + slot * 4, bytes, 4);
    }

    std::unique_ptr<TFormKVRTestInputs> Open()
    {
        auto window = std::make_unique<TFormKVRTestInputs>(nullptr);
        // Returning false stands for a device whose configuration cannot be read, and leaves the
        // window's pointer untouched.
        window->SetConfigReader([this](std::unique_ptr<CDeviceConfig>& read) {
            ++reads;
            if (!deviceHasConfig)
                return false;
            read = config.Document.Clone();
            return true;
        });
        // A comms object made later gets a new driver on the same logger, so the simulated device
        // keeps its state when the window drops its comms.
        window->DeviceAccess().SetCommsMaker([this](const std::set<eHALT_REASON>& tolerated) {
            auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new simlogger::SimPipeDriver(logger), 3);
            transport->SetPause([this](int ms) { logger.AdvanceTime(ms); });
            return std::make_unique<CDashComms>(std::move(transport), kDashCommsRememberIdentity, nullptr, tolerated);
        });
        window->DeviceAccess().SetPause([this](int ms) { logger.AdvanceTime(ms); });
        window->show();
        return window;
    }
    // The tree is filled once the configuration has been read, so tests wait for this before they
    // touch nodes or rows. It stays false when the read fails.
    static bool Started(TFormKVRTestInputs& window) { return window.TreeView1->topLevelItemCount() > 0; }
    // The value column of the row of that device and description.
    static QString ValueOf(TFormKVRTestInputs& window, const std::string& device, const std::string& description)
    {
        // Rows are looked up by their texts because their position depends on the sort order and
        // on the selected device.
        QAbstractItemModel* model = window.ListViewValues->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString().toStdString() == device
                && model->index(row, 2).data().toString().toStdString() == description)
                return model->index(row, 4).data().toString();
        }
        // Differs from the readings the tests wait for, so a row that is not there yet keeps them
        // waiting instead of passing.
        return QStringLiteral("<missing>");
    }
    static std::vector<std::string> Column(TFormKVRTestInputs& window, int column)
    {
        // The texts are in displayed order, so the result can be checked for sorting or compared
        // before and after a click.
        std::vector<std::string> texts;
        QAbstractItemModel* model = window.ListViewValues->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts.push_back(model->index(row, column).data().toString().toStdString());
        return texts;
    }
    static void Shot(QWidget& window, const char* name) { window.grab().save(kvrtest::ArtefactPath(name)); }

    zerotest::ZeroConfig config;
    simlogger::SimLogger logger;
    bool deviceHasConfig = true;
    // Counts failed reads too, as it is raised before deviceHasConfig is looked at.
    int reads = 0;
};

TEST_F(TestInputsWindow, TreeOfTheLoggersDevicesAndTheirVisiblePins)
{
    // Hidden before Open so that the window's clone already carries the change.
    IInputPin* hidden = InputsOf(Expander(1))[0];
    const std::string hiddenName = hidden->GetPinName();
    hidden->SetVisible(false);
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Started(*window); }));
    EXPECT_EQ(reads, 1);

    QTreeWidgetItem* root = window->TreeView1->topLevelItem(0);
    EXPECT_EQ(root->text(0).toStdString(), config.Document.GetRootDevice()->GetHardwareName());
    EXPECT_EQ(root->data(0, Qt::UserRole + 1).toInt(), TFormKVRTestInputs::ImageLogger);
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(2)->text(0).toStdString(), Expander(2)->GetDisplayText());
    EXPECT_EQ(root->child(2)->data(0, Qt::UserRole + 1).toInt(), TFormKVRTestInputs::ImageDevice);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(window->TreeView1->currentItem(), root);

    // The root shows its own pins and all its descendants'.
    std::size_t expected = 0;
    bool expanderPinShown = false;
    for (const ITestInputsPin* row : window->ShownPins()) {
        EXPECT_FALSE(row->GetDescription().empty());
        EXPECT_TRUE(row->IsShown());
        // The device is compared as well as the name, since another expander may show a pin of the
        // same name.
        EXPECT_FALSE(row->GetDeviceText() == Expander(1)->GetDisplayText() && row->GetDescription() == hiddenName);
        expanderPinShown = expanderPinShown || row->GetDeviceText() == Expander(2)->GetDisplayText();
    }
    EXPECT_TRUE(expanderPinShown);
    // Recounts the rows from the document by the rule expected of the window: a pin is shown if it
    // has a name and is visible. The conditional covers the whole condition, so a pin adds either
    // 1 or 0.
    for (IQuarnDevice* device : {config.Document.GetRootDevice(), Expander(0), Expander(1), Expander(2)}) {
        for (IInputPin* pin : InputsOf(device))
            expected += !pin->GetPinName().empty() && pin->GetIsVisible() ? 1 : 0;
    }
    EXPECT_EQ(window->ShownPins().size(), expected);
    EXPECT_EQ(window->ListViewValues->model()->rowCount(), static_cast<int>(expected));

    // One expander alone.
    window->TreeView1->setCurrentItem(root->child(2));
    // Stops here on an empty list, because the loop below would then pass without checking a row.
    ASSERT_FALSE(window->ShownPins().empty());
    for (const ITestInputsPin* row : window->ShownPins())
        EXPECT_EQ(row->GetDeviceText(), Expander(2)->GetDisplayText());
    Shot(*window, "form_kvr_test_inputs.png");
}

TEST_F(TestInputsWindow, ColumnClicksSortAndMarkTheHeader)
{
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Started(*window); }));
    window->TreeView1->setCurrentItem(window->TreeView1->topLevelItem(0)->child(2));
    QAbstractItemModel* model = window->ListViewValues->model();
    const auto marked = [&](int column) {
        // Without a picture the model returns an invalid QVariant, which is how an unsorted column
        // is told from the marked one.
        return model->headerData(column, Qt::Horizontal, Qt::DecorationRole).isValid();
    };
    const auto sortedBy = [&](int column, bool descending) {
        std::vector<std::string> texts = Column(*window, column);
        return std::is_sorted(texts.begin(), texts.end(), [descending](const std::string& a, const std::string& b) {
            // Descending order swaps the arguments instead of negating the result. Equal texts
            // must compare false both ways, or is_sorted would reject a column with duplicates.
            return descending ? CompareTestInputsText(b, a) < 0 : CompareTestInputsText(a, b) < 0;
        });
    };
    EXPECT_TRUE(marked(0));
    EXPECT_FALSE(marked(1));

    QHeaderView* header = window->ListViewValues->horizontalHeader();
    emit header->sectionClicked(1);
    EXPECT_EQ(window->SortColumn(), 1);
    EXPECT_FALSE(window->SortDescending());
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(0));
    EXPECT_TRUE(sortedBy(1, false));
    emit header->sectionClicked(1);
    EXPECT_TRUE(window->SortDescending());
    EXPECT_TRUE(sortedBy(1, true));

    const std::vector<std::string> before = Column(*window, 1);
    // Column 3 does not sort: the click must leave the sort column, the direction, the mark and
    // the row order as they were.
    emit header->sectionClicked(3);
    EXPECT_EQ(window->SortColumn(), 1);
    EXPECT_TRUE(window->SortDescending());
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(3));
    EXPECT_EQ(Column(*window, 1), before);

    // A newly chosen column starts ascending even though the previous one was descending. Only a
    // second click on the same column reverses it.
    emit header->sectionClicked(4);
    EXPECT_EQ(window->SortColumn(), 4);
    EXPECT_FALSE(window->SortDescending());
    EXPECT_TRUE(marked(4));
    EXPECT_FALSE(marked(1));
    emit header->sectionClicked(4);
    EXPECT_TRUE(window->SortDescending());
}

TEST_F(TestInputsWindow, PollsShowTheReadingsOfArea41)
{
    // A 0 to 5 V pin of the third expander, which reads at device index 2.
    IInputPin* target = nullptr;
    for (IInputPin* pin : InputsOf(Expander(2))) {
        // A range of 0 to 5000 over 5 V makes the expected texts easy to follow: raw 2500 is 2.500
        // V. The first pin that fits is taken.
        CGexnetAVPinParameters range;
        if (!target && pin->IsAnalog() && pin->GetIsVisible() && !pin->GetPinName().empty()
            && GetInputPinRange(pin, range) && range.DeviceMin == 0 && range.DeviceMax == 5000 && range.VoltsMax == 5.0)
            target = pin;
    }
    const int deviceIndex = 2;
    ASSERT_NE(target, nullptr);
    target->SetMethod(method::kAbsoluteVoltage);
    const std::string device = target->GetDevice()->GetDisplayText();
    const std::string name = target->GetPinName();
    // Each device has a block of 57 slots, so device index 2 starts at slot 2 * 57 = 114, and the
    // pin's own index is added to that.
    const int slot = deviceIndex * 57 + target->GetIndex();
    SetRaw(slot, 2500);
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return ValueOf(*window, device, name) == QStringLiteral("2.500 V"); }));
    EXPECT_EQ(window->TimerGrabValues->interval(), 200);
    // A second value proves that the window goes on polling and did not just read once on opening.
    SetRaw(slot, 1000);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return ValueOf(*window, device, name) == QStringLiteral("1.000 V"); }));
    // A reading the pin cannot give (the slot of a device that is not there)
    // is not converted into an impossible voltage.
    SetRaw(slot, -1000);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return ValueOf(*window, device, name) == QStringLiteral("N/A"); }));
}

TEST_F(TestInputsWindow, CancelInTheRetryCloses)
{
    auto window = Open();
    // The device check has to be over as well, so that the silence set below meets the polling and
    // not the opening.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Started(*window) && window->DeviceAccess().IsDeviceChecked(); }));
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    logger.SetSilent(true);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !window->isVisible(); }));
    EXPECT_FALSE(prompts.Asked().empty());
    // A timer left running would keep polling for a window that is already closed.
    EXPECT_FALSE(window->TimerGrabValues->isActive());
}

TEST_F(TestInputsWindow, AnUnreadableConfigurationClosesTheWindow)
{
    deviceHasConfig = false;
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !window->isVisible(); }));
    // The failed read is not repeated.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(window->TreeView1->topLevelItemCount(), 0);
    EXPECT_FALSE(window->TimerGrabValues->isActive());
}

TEST_F(TestInputsWindow, TheLayoutRoundTripsThroughTheRegistry)
{
    {
        auto window = Open();
        ASSERT_TRUE(kvrtest::WaitFor([&] { return Started(*window); }));
        // The width without saved settings, which holds because the constructor deleted the key.
        EXPECT_EQ(window->LeftPanelWidth(), 157);
        window->ListViewValues->setColumnWidth(1, 130);
        window->SetLeftPanelWidth(180);
        // The layout is read back only after this window has closed and left the scope.
        window->findChild<QPushButton*>("ButtonClose")->click();
    }
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
        // The value name is ColumnWidth followed by the column's title. The Device column was not
        // resized and is saved all the same.
        EXPECT_EQ(reg.ReadInteger("ColumnWidthPin No."), 130);
        EXPECT_EQ(reg.ReadInteger("ColumnWidthDevice"), 96);
        EXPECT_EQ(reg.ReadInteger("SplitterPosition"), 180);
    }
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Started(*window); }));
    EXPECT_EQ(window->ListViewValues->columnWidth(1), 130);
    EXPECT_EQ(window->LeftPanelWidth(), 180);
}

TEST_F(TestInputsWindow, TheSplitterIsClampedToItsLimits)
{
    auto window = Open();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return Started(*window); }));
    const int split = window->findChild<QWidget*>("PanelSplit")->width();
    window->SetLeftPanelWidth(5000);
    // The limit applies to both sides: too wide a request leaves the right side its minimum, and
    // too narrow a one leaves the left side the same minimum.
    EXPECT_EQ(window->LeftPanelWidth(), split - TFormKVRTestInputs::kSplitterMinSize);
    window->SetLeftPanelWidth(10);
    EXPECT_EQ(window->LeftPanelWidth(), TFormKVRTestInputs::kSplitterMinSize);
    // A narrower window clamps the panel again.
    window->SetLeftPanelWidth(split - TFormKVRTestInputs::kSplitterMinSize);
    // The panel stands at its maximum here, so a window that is 100 narrower must push it in by
    // 100 as well.
    window->resize(window->width() - 100, window->height());
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window->findChild<QWidget*>("PanelSplit")->width() == split - 100; }));
    EXPECT_EQ(window->LeftPanelWidth(), split - 100 - TFormKVRTestInputs::kSplitterMinSize);
}

} // namespace
