#include "online/windows/form_view_running_totals.h"

#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "app/dialogs/odometer_password.h"
#include "app/dialogs/read_device_config.h"
#include "comms/command_words.h"
#include "comms/dash_comms.h"
#include "comms/memory_areas.h"
#include "config/document/device_config_t.h"
#include "config/tree/calc_sections.h"
#include "device/device_config.h"
#include "foundation/device_family.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "online/windows/config_channel_units.h"
#include "online/windows/form_set_running_total.h"
#include "platform/ansi_text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One total: its controls' names, where the configuration keeps its
// reference, and how it is reset.
struct TotalRow {
    const char* Caption;
    const char* Group;
    const char* CurrentLabel;
    const char* ValueLabel;
    const char* Button;
    const char* ButtonText;
    // Which settings section holds the reference: 0 fuel prediction, 1 lap
    // time and number, 2 calculated speeds.
    int Section;
    std::size_t RefOffset;
};

constexpr TotalRow kRows[TFormViewRunningTotals::kTotalCount] = {
    {"Fuel Used", "GroupBoxFuelUsed", "Label1", "LabelFuelUsedValue", "ButtonResetFuelUsed", "&Set...", 0, 16},
    {"Total Fuel Used", "GroupBox1", "Label7", "LabelTotalFuelUsedValue", "ButtonTotalResetFuelUsed", "S&et...", 0,
     216},
    {"Lap Counter 1", "GroupBoxLapCounter1", "Label2", "LabelLapCounter1Value", "ButtonResetLapCounter1", "&Reset", 1,
     134},
    {"Lap Counter 2", "GroupBoxLapCounter2", "Label3", "LabelLapCounter2Value", "ButtonResetLapCounter2", "Re&set", 1,
     332},
    {"Lap Distance", "GroupBoxLapDistance", "Label6", "LabelLapDistanceValue", "ButtonResetLapDistance", "Rese&t", 2,
     80},
    {"Trip Distance", "GroupBoxTripDistance", "Label4", "LabelTripDistanceValue", "ButtonResetTripDistance",
     "Se&t...", 2, 84},
    {"Odometer", "GroupBoxOdometer", "Label5", "LabelOdometerValue", "ButtonResetOdometer", "Reset &Odometer...", 2,
     266},
};

// The value with its two 16-bit halves exchanged, eight times, as the
// byte-swapped write puts it most significant half first.
std::vector<std::uint16_t> EightCopies(std::uint32_t value)
{
    std::vector<std::uint16_t> words;
    for (int i = 0; i < 8; ++i) {
        words.push_back(static_cast<std::uint16_t>(value >> 16));
        words.push_back(static_cast<std::uint16_t>(value));
    }
    return words;
}

const QString kTimeoutText = QStringLiteral("An internal error occurred.\nThe running total may not have been set correctly.\n");
const QString kOdometerTimeoutText =
    QStringLiteral("An internal error occurred.\nThe odometer may not have been reset correctly.\n");

} // namespace

TFormViewRunningTotals::TFormViewRunningTotals(QWidget* owner)
    : TStartOnShowDialog(owner, [this] { Start(); }), m_session(LiveDevice {}, "Running Totals")
{
    setObjectName("FormViewRunningTotals");
    setWindowTitle(QStringLiteral("Running Totals"));
    m_reader = [](std::unique_ptr<CDeviceConfig>& config) {
        CDeviceConfigT<Dev_WFT>* read = nullptr;
        if (!ReadDeviceConfigWithProgress(read) || !read)
            return false;
        config.reset(read);
        return true;
    };

    auto* groups = new QGridLayout;
    for (int i = 0; i < kTotalCount; ++i) {
        const TotalRow& row = kRows[i];
        Groups[i] = new QGroupBox(QString::fromLatin1(row.Caption), this);
        Groups[i]->setObjectName(QLatin1String(row.Group));
        CurrentValueLabels[i] = new QLabel(QStringLiteral("Current Value :"), Groups[i]);
        CurrentValueLabels[i]->setObjectName(QLatin1String(row.CurrentLabel));
        ValueLabels[i] = new QLabel(Groups[i]);
        ValueLabels[i]->setObjectName(QLatin1String(row.ValueLabel));
        ValueLabels[i]->setMinimumWidth(110);
        ResetButtons[i] = new QPushButton(QString::fromLatin1(row.ButtonText), Groups[i]);
        ResetButtons[i]->setObjectName(QLatin1String(row.Button));
        auto* inner = new QHBoxLayout(Groups[i]);
        inner->addWidget(CurrentValueLabels[i]);
        inner->addWidget(ValueLabels[i], 1);
        inner->addWidget(ResetButtons[i]);
        groups->addWidget(Groups[i], i / 2, i % 2);
        const auto total = static_cast<Total>(i);
        connect(ResetButtons[i], &QPushButton::clicked, this, [this, total] { ButtonResetClick(total); });
    }

    ButtonClose = new QPushButton(QStringLiteral("Close"), this);
    ButtonClose->setObjectName("ButtonClose");
    ButtonClose->setDefault(true);
    ButtonHelp = new QPushButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName("ButtonHelp");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ButtonClose);
    buttons->addWidget(ButtonHelp);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(groups, 1);
    layout->addLayout(buttons);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(kRefreshMs);
    connect(Timer1, &QTimer::timeout, this, &TFormViewRunningTotals::Timer1Timer);
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpTopic); });
}

TFormViewRunningTotals::~TFormViewRunningTotals()
{
    Timer1->stop();
}

void TFormViewRunningTotals::FormClose(bool)
{
    Timer1->stop();
    m_closing = true;
}

void TFormViewRunningTotals::StartRefresh()
{
    if (!m_closing)
        Timer1->start();
}

void TFormViewRunningTotals::Start()
{
    m_config.reset();
    std::unique_ptr<CDeviceConfig> config;
    // Only a logger's configuration has these totals.
    if (!m_reader || !m_reader(config) || !dynamic_cast<CDeviceConfigT<Dev_WFT>*>(config.get())
        || !config->GetConstImage()) {
        reject();
        return;
    }
    m_config = std::move(config);
    const std::uint8_t* image = m_config->GetConstImage();
    const std::uint8_t* sections[3] = {};
    GetFuelPredictionSettings(image, sections[0]);
    GetLapTimeNumberSettings(image, sections[1]);
    GetCalculatedSpeedsConfig(image, sections[2]);
    for (int i = 0; i < kTotalCount; ++i)
        m_refs[i] = ReadRunningTotalRef(sections[kRows[i].Section], kRows[i].RefOffset);
    ShowConfiguredTotals();
    if (!ConnectAndRead()) {
        reject();
        return;
    }
    StartRefresh();
}

void TFormViewRunningTotals::ShowConfiguredTotals()
{
    bool any = false;
    for (int i = 0; i < kTotalCount; ++i) {
        if (m_refs[i].value_index != 0) {
            any = true;
            continue;
        }
        CurrentValueLabels[i]->setEnabled(false);
        ValueLabels[i]->setText(QStringLiteral("Not Configured"));
        ValueLabels[i]->setEnabled(false);
        ResetButtons[i]->setEnabled(false);
    }
    if (!any)
        setWindowTitle(windowTitle() + QStringLiteral(" (No Running Totals Enabled)"));
}

bool TFormViewRunningTotals::ConnectAndRead()
{
    return m_access.Retry([this] {
        RefreshValues();
        m_serial = m_access.Comms().GetSerialNumber();
    });
}

void TFormViewRunningTotals::RefreshValues()
{
    const DeviceFamilyInfo* family = m_config ? m_config->GetFamilyInfo() : nullptr;
    const std::uint16_t count = static_cast<std::uint16_t>((family ? *family : GetDeviceDefinition()).ChannelCount);
    std::vector<std::int16_t> values(count, 0);
    std::vector<std::int32_t> odometer(1, 0);
    m_session.TransferOnWorker([&] {
        m_access.Read16(MemoryArea::LiveValues16, 0, values);
        std::vector<std::int16_t> slot(1, 0);
        m_access.Read16(kTotalsArea, kOdometerSlotOffset, slot);
        const std::uint16_t index = std::min<std::uint16_t>(static_cast<std::uint16_t>(slot[0]), kOdometerSlots - 1);
        m_access.Read32(kTotalsArea, kOdometerRingOffset + 4u * index, odometer);
    });
    for (int i = 0; i < kTotalCount; ++i)
        ShowTotal(static_cast<Total>(i), values, static_cast<std::uint32_t>(odometer[0]));
}

void TFormViewRunningTotals::ShowTotal(Total total, const std::vector<std::int16_t>& values, std::uint32_t odometer)
{
    const int index = m_refs[total].value_index;
    // Outside the live values the label keeps what it shows.
    if (index < 1 || index >= static_cast<int>(values.size()))
        return;
    const DisplayUnits units = ChannelUnitsOrUnitless(m_config.get(), m_refs[total].channel);
    const std::string text = total == Odometer ? units.RawU32ToText(odometer, true)
                                               : units.Raw16ToText(values[static_cast<std::size_t>(index)], true);
    ValueLabels[total]->setText(AnsiToUnicode(text));
}

void TFormViewRunningTotals::Timer1Timer()
{
    try {
        RefreshValues();
    } catch (...) {
        // The values keep their last text until the logger answers again.
    }
}

void TFormViewRunningTotals::ButtonResetClick(Total total)
{
    switch (total) {
    case FuelUsed:
    case TotalFuelUsed:
    case TripDistance:
        return Preset(total);
    case LapCounter1:
        return ResetCounter(RunningTotalsControl::LapCounter1Offset, RunningTotalsControl::ResetLapCounter,
                            QStringLiteral("lap counter 1"));
    case LapCounter2:
        return ResetCounter(RunningTotalsControl::LapCounter2Offset, RunningTotalsControl::ResetLapCounter,
                            QStringLiteral("lap counter 2"));
    case LapDistance:
        return ResetCounter(RunningTotalsControl::LapDistanceOffset, RunningTotalsControl::ResetDistance,
                            QStringLiteral("the lap distance"));
    case Odometer: {
        OdometerPasswordResult result;
        TFormOdometerPassword dialog(result, m_config.get(), this);
        if (ExecDialog(dialog) != QDialog::Accepted)
            return;
        m_access.Wait(100);
        bool parsed = false;
        const std::uint32_t code = QString::fromStdString(result.ResetCode).trimmed().toUInt(&parsed, 16);
        if (!parsed || code != MakeOdometerResetCode(m_serial)) {
            ShowMessageBox(QStringLiteral("The password entered is incorrect."), windowTitle(),
                           MB_OK | MB_ICONINFORMATION);
            return;
        }
        return ResetOdometer(result.PresetValue);
    }
    case kTotalCount:
        break;
    }
}

void TFormViewRunningTotals::ResetCounter(std::uint32_t controlOffset, std::uint16_t command, const QString& name)
{
    Timer1->stop();
    const int answer = ShowMessageBox(QStringLiteral("Are you sure you want to reset ") + name + QStringLiteral(" ?"),
                                      windowTitle(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    if (answer == IDYES) {
        m_access.Retry([&] {
            WriteCommand(controlOffset, command);
            m_access.Wait(kRefreshMs);
            RefreshValues();
        });
    }
    StartRefresh();
}

void TFormViewRunningTotals::Preset(Total total)
{
    struct PresetRow {
        std::uint32_t Scale;
        std::uint32_t Maximum;
        std::uint32_t TotalsOffset;
        std::uint32_t ControlOffset;
        std::uint16_t Command;
    };
    const PresetRow row = total == FuelUsed
        ? PresetRow {10, 29999, kFuelUsedOffset, RunningTotalsControl::FuelUsedOffset, RunningTotalsControl::ResetFuelUsed}
        : total == TotalFuelUsed ? PresetRow {10, 29999, kTotalFuelUsedOffset, RunningTotalsControl::FuelUsedOffset,
                                              RunningTotalsControl::ResetTotalFuelUsed}
                                 : PresetRow {1, 9999, kTripDistanceOffset, RunningTotalsControl::TripDistanceOffset,
                                              RunningTotalsControl::ResetTripDistance};
    TFormSetRunningTotal dialog(this, m_config.get(), m_refs[total], QString::fromLatin1(kRows[total].Caption),
                                row.Scale, row.Maximum);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return;
    SetTotal(row.TotalsOffset, dialog.GetValue(), row.ControlOffset, row.Command);
}

void TFormViewRunningTotals::WriteCopies(std::uint32_t totalsOffset, std::uint32_t value)
{
    const std::vector<std::uint16_t> copies = EightCopies(value);
    m_access.Comms().WriteSwapped(reinterpret_cast<const std::uint8_t*>(copies.data()),
                                  static_cast<int>(copies.size() * 2), kTotalsArea, totalsOffset);
}

void TFormViewRunningTotals::WriteCommand(std::uint32_t controlOffset, std::uint16_t command)
{
    m_access.Comms().WriteSwapped(reinterpret_cast<const std::uint8_t*>(&command), 2, MemoryArea::Control,
                                  controlOffset);
}

bool TFormViewRunningTotals::CommandTaken(std::uint32_t controlOffset, std::uint16_t command)
{
    WriteCommand(controlOffset, command);
    return m_access.PollUntil(
        [&] {
            std::vector<std::int16_t> word(1, 0);
            m_access.Read16(MemoryArea::Control, controlOffset, word);
            return static_cast<std::uint16_t>(word[0]) != command;
        },
        kRefreshMs, kTakeLimitMs);
}

void TFormViewRunningTotals::SetTotal(std::uint32_t totalsOffset, std::uint32_t value, std::uint32_t controlOffset,
                                      std::uint16_t command)
{
    Timer1->stop();
    bool taken = false;
    bool reached = false;
    {
        AppWaitCursor wait;
        reached = m_access.Retry([&] {
            WriteCopies(totalsOffset, value);
            taken = CommandTaken(controlOffset, command);
            if (taken)
                RefreshValues();
        });
    }
    if (reached && !taken) {
        RestoreDefaultCursor();
        ShowMessageBox(kTimeoutText, windowTitle(), MB_OK | MB_ICONWARNING);
    }
    // Also after the logger has not taken the value, the values go on being
    // refreshed.
    StartRefresh();
}

void TFormViewRunningTotals::ResetOdometer(std::uint32_t initial)
{
    Timer1->stop();
    const int answer = ShowMessageBox(QStringLiteral("Are you sure you want to reset the odometer ?"), windowTitle(),
                                      MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    if (answer != IDYES) {
        StartRefresh();
        return;
    }
    bool taken = false;
    bool reached = false;
    {
        AppWaitCursor wait;
        reached = m_access.Retry([&] {
            WriteCopies(kOdometerRingOffset, initial);
            taken = CommandTaken(RunningTotalsControl::OdometerOffset, RunningTotalsControl::ResetDistance);
            if (!taken)
                return;
            // Once more, so that every copy holds the new value.
            WriteCopies(kOdometerRingOffset, initial);
            WriteCommand(RunningTotalsControl::OdometerOffset, RunningTotalsControl::ResetDistance);
            m_access.Wait(kRefreshMs);
            RefreshValues();
        });
    }
    if (reached && !taken) {
        RestoreDefaultCursor();
        ShowMessageBox(kOdometerTimeoutText, windowTitle(), MB_OK | MB_ICONWARNING);
    }
    StartRefresh();
}
