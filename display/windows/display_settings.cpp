/*
 * Edits the options of one display mode: the bottom line's timeout, the conditions that select the
 * mode and the page label. The dialog works on the configuration image through a handle whose Edit
 * lends the bytes to a callback. The settings of all modes are copied into m_settings on opening,
 * changed there and copied back on Close. The timeout is also written on Close, while the page
 * label goes into the image at each click.
 */
#include "display/windows/display_settings.h"

#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "channels/references/image_sections.h"
#include "channels/units/display_units.h"
#include "config/checks/condition_list.h"
#include "config/document/device_config_t.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "setup/conditions/condition_panels.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

using namespace display_records;

template <class Control>
Control* Named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// The display section in the bytes a handle lends; null without one.
std::uint8_t* DisplaySectionIn(std::span<std::uint8_t> image)
{
    // The pointer returned points into the lent bytes, so it is used only inside the Edit callback
    // that supplied them. Callers test for null before copying.
    std::uint8_t* section = nullptr;
    return CDeviceConfigT<Dev_WFT>::GetDisplaySettings(image, section) ? section : nullptr;
}

} // namespace

// One object, built on the first call and shared by reference, so showing, checking and storing
// the timeout use the same scaling.
const DisplayUnits& GetTimeoutUnits()
{
    static const DisplayUnits units(2, 2, -1, -1);
    return units;
}

TFormDisplaySettings::TFormDisplaySettings(CDeviceConfig* config, QWidget* owner, int mode)
    : TSetupDialog(owner), m_mode(mode)
{
    HelpContext = 1066;
    setObjectName(QStringLiteral("TFormDisplaySettings"));
    // The image handle is taken only for an existing configuration and a mode in range; otherwise
    // m_image keeps its default state.
    if (config != nullptr && mode >= 0 && mode < kModeCount)
        m_image = config->WriteImage();
    const QString modeName = AnsiToUnicode(m_image.Edit(
        [mode](std::span<std::uint8_t> image) { return GetDisplayModeName(DisplaySectionIn(image), mode, true); }));
    setWindowTitle(modeName + QStringLiteral(" ") + QStringLiteral("Display Options"));

    auto* timeoutBox = new QGroupBox(QStringLiteral("Bottom Display Timeout"), this);
    NoTimeoutRadioButton = Named(new TStdRadioButton(QStringLiteral("&Don't timeout, hold the selected line"), timeoutBox),
                                 "NoTimeoutRadioButton");
    AfterRadioButton =
        Named(new TStdRadioButton(QStringLiteral("Return to first &line after :"), timeoutBox), "AfterRadioButton");
    AfterEdit = Named(new TStdEdit(timeoutBox), "AfterEdit");
    AfterEdit->setMaximumWidth(60);
    AfterLabel = Named(new QLabel(QStringLiteral("sec"), timeoutBox), "AfterLabel");
    auto* timeout = new QGridLayout(timeoutBox);
    timeout->addWidget(NoTimeoutRadioButton, 0, 0, 1, 3);
    timeout->addWidget(AfterRadioButton, 1, 0);
    timeout->addWidget(AfterEdit, 1, 1);
    timeout->addWidget(AfterLabel, 1, 2);
    timeout->setColumnStretch(3, 1);

    auto* conditionsBox = new QGroupBox(QStringLiteral("Mode Conditions"), this);
    LabelConditionDesc = Named(new QLabel(conditionsBox), "LabelConditionDesc");
    PanelPlaceholder = Named(new QWidget(conditionsBox), "PanelPlaceholder");
    PanelPlaceholder->setMinimumSize(520, 160);
    auto* conditions = new QVBoxLayout(conditionsBox);
    conditions->addWidget(LabelConditionDesc);
    conditions->addWidget(PanelPlaceholder, 1);

    auto* optionsBox = new QGroupBox(QStringLiteral("Options"), this);
    CheckBoxShowEnunciator =
        Named(new TStdCheckBox(QStringLiteral("Show page label"), optionsBox), "CheckBoxShowEnunciator");
    (new QVBoxLayout(optionsBox))->addWidget(CheckBoxShowEnunciator);

    CloseButton = MakeDialogButton(QStringLiteral("Close"), "CloseButton", this);
    CloseButton->setDefault(true);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    buttons->addWidget(ButtonHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(timeoutBox);
    layout->addWidget(conditionsBox, 1);
    layout->addWidget(optionsBox);
    layout->addLayout(buttons);

    connect(NoTimeoutRadioButton, &QRadioButton::clicked, this, [this] { UpdateTimeoutControls(); });
    connect(AfterRadioButton, &QRadioButton::clicked, this, [this] { UpdateTimeoutControls(); });
    connect(CheckBoxShowEnunciator, &QCheckBox::clicked, this, [this] { CheckBoxShowEnunciatorClick(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    // The filter is how AfterEditExit learns that the field has lost the focus.
    AfterEdit->installEventFilter(this);

    // A stored 0 means no timeout, so the value alone decides which button is checked.
    const std::int16_t timeoutValue = ModeWord(kBottomTimeout);
    (timeoutValue != 0 ? AfterRadioButton : NoTimeoutRadioButton)->setChecked(true);
    AfterEdit->setText(AnsiToUnicode(GetTimeoutUnits().Raw16ToText(timeoutValue, false)));

    // Copies the settings of every mode, not just this one, because Close writes the whole block
    // back.
    m_image.Edit([this](std::span<std::uint8_t> image) {
        if (const std::uint8_t* section = DisplaySectionIn(image))
            std::memcpy(m_settings.data(), section + kModeSettings, m_settings.size());
    });

    ConditionPanel = new TFormConditionPanel(PanelPlaceholder, kModeComparisons, 0, config, false);
    (new QVBoxLayout(PanelPlaceholder))->addWidget(ConditionPanel);
    ConditionPanel->Box->OnRefresh = [this] { ConditionsChanged(); };
    LabelConditionDesc->setText(QStringLiteral("Select ") + modeName
                                + QStringLiteral(" mode if any of the following conditions apply"));
    std::array<COMPARISON, kModeComparisons> comparisons {};
    ReadComparisons(comparisons);
    ConditionPanel->Box->LoadComparisons(comparisons.data());
    // The list is read back from the panel right after loading to serve as the baseline for
    // FormClose. Both sides of that comparison then come from SaveComparisons, and a difference
    // between the stored bytes and the panel's own form does not count as an edit.
    ConditionPanel->Box->SaveComparisons(m_shownAtStart.data(), nullptr);
    ConditionPanel->show();

    CheckBoxShowEnunciator->setChecked(ModeWord(kShowPageLabel) != 0);
    // Needed because setChecked does not send clicked, so the handlers connected above have not
    // run.
    UpdateTimeoutControls();
}

TFormDisplaySettings::~TFormDisplaySettings() = default;

// Gives a view of this mode's record inside the lent bytes, valid only during the Edit call, or an
// empty view when there is no display section.
CDisplayBytes TFormDisplaySettings::ModeRecordIn(std::span<std::uint8_t> image) const
{
    std::uint8_t* section = DisplaySectionIn(image);
    if (section == nullptr)
        return CDisplayBytes(nullptr, 0);
    return CDisplayBytes(section, kSetupSize).Part(ModeOffset(m_mode), kModeSize);
}

std::int16_t TFormDisplaySettings::ModeWord(std::size_t offset)
{
    return m_image.Edit([&](std::span<std::uint8_t> image) { return ModeRecordIn(image).Int16(offset); });
}

// Writes through to the image at once; nothing is held back until Close.
void TFormDisplaySettings::SetModeWord(std::size_t offset, std::int32_t value)
{
    m_image.Edit([&](std::span<std::uint8_t> image) { ModeRecordIn(image).SetInt16(offset, value); });
}

// A view into m_settings, so writes through it change the member despite the const. A negative
// mode is raised to 0, as the cast to an unsigned size would otherwise turn -1 into a huge offset.
CDisplayBytes TFormDisplaySettings::Settings() const
{
    return CDisplayBytes(const_cast<std::uint8_t*>(m_settings.data()), m_settings.size())
        .Part(kModeSettingsSize * static_cast<std::size_t>(std::max(m_mode, 0)), kModeSettingsSize);
}

// The records are kept in the image's own little-endian layout, which is
// COMPARISON's.
void TFormDisplaySettings::ReadComparisons(std::array<COMPARISON, kModeComparisons>& comparisons) const
{
    const CDisplayBytes settings = Settings();
    // If the records do not fit, the array keeps what the caller put in it; the constructor passes
    // zeros.
    if (settings.Fits(0, kComparisonSize * kModeComparisons))
        std::memcpy(static_cast<void*>(comparisons.data()), settings.Data(), kComparisonSize * kModeComparisons);
}

// CloseButtonClick reads the enabled state of the field to choose between its time and 0, so this
// must run after every change of the two buttons.
void TFormDisplaySettings::UpdateTimeoutControls()
{
    const bool after = !NoTimeoutRadioButton->isChecked();
    AfterEdit->setEnabled(after);
    AfterLabel->setEnabled(after);
}

void TFormDisplaySettings::CheckBoxShowEnunciatorClick()
{
    SetModeWord(kShowPageLabel, CheckBoxShowEnunciator->isChecked() ? 1 : 0);
}

void TFormDisplaySettings::ConditionsChanged()
{
    RefreshNeeded = 1;
}

void TFormDisplaySettings::AfterEditExit()
{
    try {
        // Converting to the raw value and back shows the time as it will be stored.
        const std::int16_t raw = GetTimeoutUnits().TextToRaw16(UnicodeToAnsi(AfterEdit->text()));
        AfterEdit->setText(AnsiToUnicode(GetTimeoutUnits().Raw16ToText(raw, false)));
    } catch (const Exception&) {
        // Close checks the text again and reports it.
    }
}

void TFormDisplaySettings::CloseButtonClick()
{
    // The check comes before any write, so a rejected timeout leaves both the image and m_settings
    // unchanged and the dialog open.
    if (!ValidateUnitsShortEdit(AfterEdit, 0, 32767, QStringLiteral("timeout"), this, GetTimeoutUnits(), true, false))
        return;
    // A disabled field means no timeout is wanted and stores 0, whatever text it still shows.
    SetModeWord(kBottomTimeout,
                AfterEdit->isEnabled() ? GetTimeoutUnits().TextToRaw16(UnicodeToAnsi(AfterEdit->text())) : 0);
    std::array<COMPARISON, kModeComparisons> comparisons {};
    std::int16_t count = 0;
    ConditionPanel->Box->SaveComparisons(comparisons.data(), &count);
    // The conditions and their count go into this mode's part of m_settings first. The copy below
    // then writes the whole block, in which the other modes are as the constructor read them.
    const CDisplayBytes settings = Settings();
    settings.CopyIn(0, reinterpret_cast<const std::uint8_t*>(comparisons.data()), kComparisonSize * kModeComparisons);
    settings.SetInt16(kModeComparisonCount, count);
    m_image.Edit([this](std::span<std::uint8_t> image) {
        if (std::uint8_t* section = DisplaySectionIn(image))
            std::memcpy(section + kModeSettings, m_settings.data(), m_settings.size());
    });
    accept();
}

// Compares the panel's present list with the baseline saved by the constructor, byte for byte, and
// asks for a refresh if they differ.
void TFormDisplaySettings::FormClose(bool)
{
    // Any edit of the list counts, not only one that edited channels.
    std::array<COMPARISON, kModeComparisons> shown {};
    ConditionPanel->Box->SaveComparisons(shown.data(), nullptr);
    if (std::memcmp(m_shownAtStart.data(), shown.data(), sizeof shown) != 0)
        RefreshNeeded = 1;
}

bool TFormDisplaySettings::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed here and then passed on to the base class, so the field still
    // handles its own loss of focus.
    if (watched == AfterEdit && event->type() == QEvent::FocusOut)
        AfterEditExit();
    return QDialog::eventFilter(watched, event);
}
