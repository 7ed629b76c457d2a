#include "online/windows/form_view_running_totals.h"

#include "app/dialogs/odometer_password.h"
#include "channels/dictionary/channel_list.h"
#include "comms/command_words.h"
#include "comms/dash_comms.h"
#include "comms/gateway_comms_protocol.h"
#include "comms/gateway_to_local_comms_protocol.h"
#include "comms/memory_areas.h"
#include "config/tree/calc_sections.h"
#include "foundation/prompt.h"
#include "online/windows/form_set_running_total.h"
#include "tests/support/modal_dialog_driver.h"
#include "tests/online/zero_sensor_support.h"
#include "tests/simlogger/sim_logger.h"
#include "tests/simlogger/sim_pipe_driver.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Window = TFormViewRunningTotals;
namespace rtc = RunningTotalsControl;

// Where each total's reference stands in the image, and its live value index
// in these tests.
struct RefPlace {
    std::int64_t Section;
    std::size_t Offset;
    std::int16_t Index;
};
const RefPlace kPlaces[Window::kTotalCount] = {
    {calc_sections::kFuelPredictionOffset, 16, 11},  {calc_sections::kFuelPredictionOffset, 216, 12},
    {calc_sections::kLapTimeNumberOffset, 134, 13},  {calc_sections::kLapTimeNumberOffset, 332, 14},
    {calc_sections::kSpeedDistanceOffset, 80, 15},   {calc_sections::kSpeedDistanceOffset, 84, 16},
    {calc_sections::kSpeedDistanceOffset, 266, 17},
};

class RunningTotalsWindow : public ::testing::Test {
protected:
    // Reads of a preset's command word before the logger takes it; -1 never.
    explicit RunningTotalsWindow(int polls = 2)
        : logger(Options(polls)), m_lookup(SetOdometerUnitsLookup(&ListedChannelUnits))
    {
    }
    ~RunningTotalsWindow() override { SetOdometerUnitsLookup(m_lookup); }
    static simlogger::SimLoggerOptions Options(int polls)
    {
        simlogger::SimLoggerOptions options;
        options.totalPolls = polls;
        return options;
    }

    void SetRef(Window::Total total, std::int16_t channel, std::int16_t index)
    {
        config.Document.WriteImage().Edit([&](std::span<std::uint8_t> written) {
            std::uint8_t* at = written.data() + kPlaces[total].Section + kPlaces[total].Offset;
            std::memcpy(at, &channel, 2);
            std::memcpy(at + 2, &index, 2);
        });
    }
    void ConfigureAll()
    {
        for (int i = 0; i < Window::kTotalCount; ++i)
            SetRef(static_cast<Window::Total>(i), 0, kPlaces[i].Index);
    }
    void SetLive(int index, std::int16_t value)
    {
        simlogger::Bytes& area = logger.Area(MemoryArea::LiveValues16);
        area[2 * index] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8);
        area[2 * index + 1] = static_cast<std::uint8_t>(value);
    }
    void PutLong(int area, std::uint32_t offset, std::uint32_t value)
    {
        simlogger::Bytes& bytes = logger.Area(area);
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
    std::uint32_t Long(int area, std::uint32_t offset)
    {
        const simlogger::Bytes& bytes = logger.Area(area);
        return (std::uint32_t(bytes[offset]) << 24) | (std::uint32_t(bytes[offset + 1]) << 16)
            | (std::uint32_t(bytes[offset + 2]) << 8) | bytes[offset + 3];
    }
    void SetSlot(std::uint16_t slot)
    {
        logger.Area(MemoryArea::Records)[Window::kOdometerSlotOffset] = static_cast<std::uint8_t>(slot >> 8);
        logger.Area(MemoryArea::Records)[Window::kOdometerSlotOffset + 1] = static_cast<std::uint8_t>(slot);
    }
    std::uint16_t Word(int area, std::uint32_t offset)
    {
        const simlogger::Bytes& bytes = logger.Area(area);
        return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
    }
    int Count(std::uint8_t command, int area, std::uint32_t offset) const
    {
        int count = 0;
        for (const simlogger::RequestRecord& r : logger.Requests())
            count += r.command == command && r.area == area && r.offset == offset;
        return count;
    }
    int WritesTo(int area) const
    {
        int count = 0;
        for (const simlogger::RequestRecord& r : logger.Requests())
            count += r.command == gc_WRITE && r.area == area;
        return count;
    }

    std::unique_ptr<Window> Open()
    {
        auto window = std::make_unique<Window>(nullptr);
        window->SetConfigReader([this](std::unique_ptr<CDeviceConfig>& read) {
            read = config.Document.Clone();
            return true;
        });
        window->DeviceAccess().SetCommsMaker([this](const std::set<eHALT_REASON>& tolerated) {
            auto transport = std::make_unique<CGatewayToLocalCommsProtocol>(new simlogger::SimPipeDriver(logger), 3);
            transport->SetPause([this](int ms) { logger.AdvanceTime(ms); });
            return std::make_unique<CDashComms>(std::move(transport), kDashCommsRememberIdentity, nullptr, tolerated);
        });
        window->DeviceAccess().SetPause([this](int ms) { logger.AdvanceTime(ms); });
        window->show();
        EXPECT_TRUE(kvrtest::WaitFor([&] { return window->Timer1->isActive() || !window->isVisible(); }));
        logger.ClearRequests();
        return window;
    }
    // Drives the preset dialog: the text, then OK.
    static kvrtest::ModalDialogDriver::Action Enter(QString text, QString* label = nullptr)
    {
        return [text, label](QWidget& dialog) {
            auto* preset = dynamic_cast<TFormSetRunningTotal*>(&dialog);
            ASSERT_NE(preset, nullptr);
            if (label)
                *label = preset->LabelPresetValue->text();
            preset->EditPresetValue->setText(text);
            preset->ButtonOk->click();
        };
    }
    static void Shot(QWidget& window, const char* name) { window.grab().save(kvrtest::ArtefactPath(name)); }

    zerotest::ZeroConfig config;
    simlogger::SimLogger logger;

private:
    ChannelUnitsLookup m_lookup;
};

TEST_F(RunningTotalsWindow, WithNoTotalConfiguredEveryGroupSaysSo)
{
    auto window = Open();
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Running Totals (No Running Totals Enabled)"));
    for (int i = 0; i < Window::kTotalCount; ++i) {
        EXPECT_EQ(window->ValueLabels[i]->text(), QStringLiteral("Not Configured")) << i;
        EXPECT_FALSE(window->ValueLabels[i]->isEnabled());
        EXPECT_FALSE(window->CurrentValueLabels[i]->isEnabled());
        EXPECT_FALSE(window->ResetButtons[i]->isEnabled()) << i;
    }
    EXPECT_EQ(window->findChild<QPushButton*>("ButtonResetOdometer"), window->ResetButtons[Window::Odometer]);
    EXPECT_EQ(window->findChild<QGroupBox*>("GroupBox1"), window->Groups[Window::TotalFuelUsed]);
    Shot(*window, "form_view_running_totals_none.png");
}

TEST_F(RunningTotalsWindow, ShowsTheLiveValuesAndTheCurrentOdometerSlot)
{
    ConfigureAll();
    // One configured total is enough for the caption to stay as it is.
    SetRef(Window::LapCounter2, 0, 1000); // = ChannelValueCount
    SetRef(Window::LapDistance, 0, -3);
    for (int i = 0; i < Window::kTotalCount; ++i)
        SetLive(kPlaces[i].Index, static_cast<std::int16_t>(100 + i));
    for (std::uint32_t slot = 0; slot < 8; ++slot)
        PutLong(MemoryArea::Records, Window::kOdometerRingOffset + 4 * slot, 1000 + slot);
    SetSlot(3);
    auto window = Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Running Totals"));
    EXPECT_EQ(window->GetSerialNumber(), logger.Options().serial);
    EXPECT_EQ(window->ValueLabels[Window::FuelUsed]->text(), QStringLiteral("100"));
    EXPECT_EQ(window->ValueLabels[Window::TotalFuelUsed]->text(), QStringLiteral("101"));
    EXPECT_EQ(window->ValueLabels[Window::LapCounter1]->text(), QStringLiteral("102"));
    EXPECT_EQ(window->ValueLabels[Window::TripDistance]->text(), QStringLiteral("105"));
    EXPECT_EQ(window->ValueLabels[Window::Odometer]->text(), QStringLiteral("1003"));
    // Indexes outside the live values leave their labels as they were.
    EXPECT_EQ(window->ValueLabels[Window::LapCounter2]->text(), QString());
    EXPECT_EQ(window->ValueLabels[Window::LapDistance]->text(), QString());
    EXPECT_TRUE(window->ResetButtons[Window::LapCounter2]->isEnabled());
    Shot(*window, "form_view_running_totals.png");

    // The values follow the logger four times a second; slot 8 and above
    // read slot 7.
    SetLive(kPlaces[Window::FuelUsed].Index, 555);
    SetSlot(9);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window->ValueLabels[Window::Odometer]->text() == "1007"; }));
    EXPECT_EQ(window->ValueLabels[Window::FuelUsed]->text(), QStringLiteral("555"));
    EXPECT_EQ(window->Timer1->interval(), 250);
    PutLong(MemoryArea::Records, Window::kOdometerRingOffset + 4 * 7, 2007);
    SetSlot(8);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window->ValueLabels[Window::Odometer]->text() == "2007"; }));

    // A refresh that fails says nothing and the values keep their text.
    logger.SetSilent(true);
    const std::int64_t before = logger.Now();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return logger.Now() > before + 1000; }));
    EXPECT_EQ(window->ValueLabels[Window::FuelUsed]->text(), QStringLiteral("555"));
    logger.SetSilent(false);
    SetLive(kPlaces[Window::FuelUsed].Index, 556);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window->ValueLabels[Window::FuelUsed]->text() == "556"; }));
}

TEST_F(RunningTotalsWindow, ValuesAreShownInTheUnitsOfTheirChannel)
{
    CHANNEL_LIST_ENTRY entry;
    entry.Id = 620;
    std::strcpy(entry.Name, "Trip");
    entry.DataType = 3;
    entry.Units = 1;
    config.Document.GetChannelList()->AddChannel(entry);
    const DisplayUnits units = config.Document.GetChannelList()->GetDisplayUnits(620);
    SetRef(Window::TripDistance, 620, 20);
    SetLive(20, 42);
    auto window = Open();
    EXPECT_EQ(window->ValueLabels[Window::TripDistance]->text().toStdString(), units.Raw16ToText(42, true));
}

TEST_F(RunningTotalsWindow, PresetsWriteEightCopiesThenTheCommand)
{
    struct Case {
        Window::Total total;
        const char* text;
        std::uint32_t at;
        std::uint32_t written;
        std::uint32_t control;
        const char* label;
    };
    const Case cases[] = {
        {Window::FuelUsed, "29999", 88, 299990, rtc::FuelUsedOffset, "Fuel Used &Value :"},
        {Window::TotalFuelUsed, "12", 272, 120, rtc::FuelUsedOffset, "Total Fuel Used &Value :"},
        {Window::TripDistance, "9999", 56, 9999, rtc::TripDistanceOffset, "Trip Distance &Value :"},
        {Window::TripDistance, "0", 56, 0, rtc::TripDistanceOffset, "Trip Distance &Value :"},
    };
    ConfigureAll();
    auto window = Open();
    for (const Case& c : cases) {
        logger.ClearRequests();
        std::fill(logger.Area(MemoryArea::Records).begin() + c.at, logger.Area(MemoryArea::Records).begin() + c.at + 32,
                  0xEE);
        const int taken = logger.TotalsTaken(c.control);
        QString label;
        {
            kvrtest::ModalDialogDriver driver;
            driver.Then(Enter(QString::fromLatin1(c.text), &label));
            window->ResetButtons[c.total]->click();
        }
        EXPECT_EQ(label, QString::fromLatin1(c.label));
        for (std::uint32_t copy = 0; copy < 8; ++copy)
            EXPECT_EQ(Long(MemoryArea::Records, c.at + 4 * copy), c.written) << c.text << " copy " << copy;
        EXPECT_EQ(logger.TotalsTaken(c.control), taken + 1) << c.text;
        // The copies go first, then the command.
        std::vector<std::pair<int, std::uint32_t>> writes;
        for (const simlogger::RequestRecord& r : logger.Requests()) {
            if (r.command == gc_WRITE)
                writes.push_back({r.area, r.offset});
        }
        const std::vector<std::pair<int, std::uint32_t>> expected = {{MemoryArea::Records, c.at},
                                                                     {MemoryArea::Control, c.control}};
        EXPECT_EQ(writes, expected) << c.text;
        EXPECT_TRUE(window->Timer1->isActive());
    }
}

TEST_F(RunningTotalsWindow, APresetAboveItsMaximumIsRefusedAndCancelWritesNothing)
{
    ConfigureAll();
    auto window = Open();
    for (const auto& [total, text] : {std::pair {Window::FuelUsed, "30000"}, std::pair {Window::TripDistance, "10000"},
                                      std::pair {Window::TotalFuelUsed, "many"}}) {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        {
            kvrtest::ModalDialogDriver driver;
            driver.Then([text = QString::fromLatin1(text)](QWidget& dialog) {
                auto& preset = dynamic_cast<TFormSetRunningTotal&>(dialog);
                preset.EditPresetValue->setText(text);
                preset.ButtonOk->click();
                EXPECT_TRUE(preset.isVisible());
                preset.ButtonCancel->click();
            });
            window->ResetButtons[total]->click();
        }
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_TRUE(prompts.Last().Text.startsWith(QStringLiteral("'") + text + "' is not a valid entry for "))
            << prompts.Last().Text.toStdString();
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Set Running Total"));
    }
    EXPECT_EQ(WritesTo(MemoryArea::Records), 0);
    EXPECT_EQ(WritesTo(MemoryArea::Control), 0);
    EXPECT_TRUE(window->Timer1->isActive());
}

TEST_F(RunningTotalsWindow, ThePresetDialogShowsTheTotalsUnits)
{
    TFormSetRunningTotal dialog(nullptr, &config.Document, RUNNING_TOTAL_REF {0, 5}, QStringLiteral("Fuel Used"), 10,
                                29999);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Running Total"));
    EXPECT_EQ(dialog.EditPresetValue->text(), QStringLiteral("0"));
    dialog.show();
    Shot(dialog, "form_set_running_total.png");
    dialog.EditPresetValue->setText(QStringLiteral("29999"));
    dialog.ButtonOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetValue(), 299990u);
}

class SlowLoggerTotals : public RunningTotalsWindow {
protected:
    SlowLoggerTotals() : RunningTotalsWindow(-1) {}
};

TEST_F(SlowLoggerTotals, ResetsAskFirstAndWriteTheirCommandWord)
{
    struct Case {
        Window::Total total;
        const char* question;
        std::uint32_t control;
        std::uint16_t word;
    };
    const Case cases[] = {
        {Window::LapCounter1, "Are you sure you want to reset lap counter 1 ?", rtc::LapCounter1Offset,
         rtc::ResetLapCounter},
        {Window::LapCounter2, "Are you sure you want to reset lap counter 2 ?", rtc::LapCounter2Offset,
         rtc::ResetLapCounter},
        {Window::LapDistance, "Are you sure you want to reset the lap distance ?", rtc::LapDistanceOffset,
         rtc::ResetDistance},
    };
    ConfigureAll();
    auto window = Open();
    for (const Case& c : cases) {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDNO).Then(IDYES);
        window->ResetButtons[c.total]->click();
        EXPECT_EQ(WritesTo(MemoryArea::Control), 0);
        EXPECT_TRUE(window->Timer1->isActive());
        const std::int64_t before = logger.Now();
        window->ResetButtons[c.total]->click();
        ASSERT_EQ(prompts.Asked().size(), 2u);
        EXPECT_EQ(prompts.Last().Text, QString::fromLatin1(c.question));
        EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Running Totals"));
        EXPECT_EQ(prompts.Last().Flags, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        EXPECT_EQ(Word(MemoryArea::Control, c.control), c.word) << c.question;
        EXPECT_EQ(Count(gc_WRITE, MemoryArea::Control, c.control), 1);
        EXPECT_GE(logger.Now() - before, 250);
        EXPECT_TRUE(window->Timer1->isActive());
        logger.ClearRequests();
    }
}

TEST_F(SlowLoggerTotals, APresetTheLoggerNeverTakesEndsWithTheMessageAndRefreshingGoesOn)
{
    ConfigureAll();
    auto window = Open();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    const std::int64_t before = logger.Now();
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then(Enter(QStringLiteral("7")));
        window->ResetButtons[Window::TotalFuelUsed]->click();
    }
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("An internal error occurred.\nThe running total may not have been set correctly.\n"));
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(Word(MemoryArea::Control, rtc::FuelUsedOffset), rtc::ResetTotalFuelUsed);
    const int reads = Count(gc_READ, MemoryArea::Control, rtc::FuelUsedOffset);
    EXPECT_GE(reads, 40);
    EXPECT_LE(reads, 42);
    EXPECT_GE(logger.Now() - before, 10000);
    EXPECT_TRUE(window->Timer1->isActive());
    SetLive(kPlaces[Window::FuelUsed].Index, 77);
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window->ValueLabels[Window::FuelUsed]->text() == "77"; }));
}

TEST_F(SlowLoggerTotals, AnOdometerResetTheLoggerNeverTakesEndsWithItsMessage)
{
    ConfigureAll();
    auto window = Open();
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDYES).Then(IDOK);
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then([this](QWidget& dialog) {
            auto& odometer = dynamic_cast<TFormOdometerPassword&>(dialog);
            odometer.EditPassword->setText(
                QString::number(MakeOdometerResetCode(logger.Options().serial), 16).toUpper());
            odometer.ButtonOk->click();
        });
        window->ResetButtons[Window::Odometer]->click();
    }
    ASSERT_EQ(prompts.Asked().size(), 2u);
    EXPECT_EQ(prompts.Last().Text,
              QStringLiteral("An internal error occurred.\nThe odometer may not have been reset correctly.\n"));
    // Not taken: written once only.
    EXPECT_EQ(Count(gc_WRITE, MemoryArea::Control, rtc::OdometerOffset), 1);
    EXPECT_EQ(Word(MemoryArea::Control, rtc::OdometerOffset), rtc::ResetDistance);
    EXPECT_TRUE(window->Timer1->isActive());
}

TEST_F(RunningTotalsWindow, TheOdometerIsResetOnlyWithItsCode)
{
    ConfigureAll();
    auto window = Open();
    const auto enterCode = [](QString code, std::uint32_t initial) {
        return [code, initial](QWidget& dialog) {
            auto& odometer = dynamic_cast<TFormOdometerPassword&>(dialog);
            odometer.EditPassword->setText(code);
            odometer.EditPresetValue->setText(QString::number(initial));
            odometer.ButtonOk->click();
        };
    };
    const std::uint32_t code = MakeOdometerResetCode(logger.Options().serial);

    // Cancel: nothing at all.
    {
        kvrtest::ModalDialogDriver driver;
        driver.Then([](QWidget& dialog) { dynamic_cast<TFormOdometerPassword&>(dialog).ButtonCancel->click(); });
        window->ResetButtons[Window::Odometer]->click();
    }
    // A wrong code.
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        kvrtest::ModalDialogDriver driver;
        driver.Then(enterCode(QString::number(code + 1, 16), 5));
        window->ResetButtons[Window::Odometer]->click();
        ASSERT_EQ(prompts.Asked().size(), 1u);
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("The password entered is incorrect."));
        EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONINFORMATION);
    }
    // The right code, but No.
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDNO);
        kvrtest::ModalDialogDriver driver;
        driver.Then(enterCode(QString::number(code, 16), 5));
        window->ResetButtons[Window::Odometer]->click();
        EXPECT_EQ(prompts.Last().Text, QStringLiteral("Are you sure you want to reset the odometer ?"));
    }
    EXPECT_EQ(WritesTo(MemoryArea::Records), 0);
    EXPECT_EQ(WritesTo(MemoryArea::Control), 0);

    // The right code and Yes: copies and command, then both again.
    {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDYES);
        kvrtest::ModalDialogDriver driver;
        driver.Then(enterCode(QString::number(code, 16).toUpper(), 123456));
        window->ResetButtons[Window::Odometer]->click();
        EXPECT_EQ(prompts.Asked().size(), 1u);
    }
    std::vector<std::pair<int, std::uint32_t>> writes;
    for (const simlogger::RequestRecord& r : logger.Requests()) {
        if (r.command == gc_WRITE)
            writes.push_back({r.area, r.offset});
    }
    const std::vector<std::pair<int, std::uint32_t>> expected = {
        {MemoryArea::Records, 24}, {MemoryArea::Control, rtc::OdometerOffset},
        {MemoryArea::Records, 24}, {MemoryArea::Control, rtc::OdometerOffset}};
    EXPECT_EQ(writes, expected);
    for (std::uint32_t slot = 0; slot < 8; ++slot)
        EXPECT_EQ(Long(MemoryArea::Records, 24 + 4 * slot), 123456u) << slot;
    EXPECT_EQ(logger.TotalsTaken(rtc::OdometerOffset), 1);
    EXPECT_TRUE(window->Timer1->isActive());
}

TEST_F(RunningTotalsWindow, AConfigurationThatCannotBeReadClosesTheWindow)
{
    auto window = std::make_unique<Window>(nullptr);
    window->SetConfigReader([](std::unique_ptr<CDeviceConfig>&) { return false; });
    window->show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return !window->isVisible(); }));
    EXPECT_FALSE(window->Timer1->isActive());
    EXPECT_TRUE(logger.Requests().empty());
}

TEST_F(RunningTotalsWindow, NoLoggerAndTheRetryCancelledClosesTheWindow)
{
    ConfigureAll();
    logger.SetSilent(true);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDCANCEL);
    auto window = Open();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->Timer1->isActive());
}

} // namespace
