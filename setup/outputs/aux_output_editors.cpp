/*
 * Creates the editor for each kind of auxiliary output mode and implements the light, on/off,
 * timed events and video sync ones. Each editor works on the mode through a pointer: the
 * constructor builds the controls, LoadFromMode shows the mode's state, and ValidateAndStore
 * checks the input and writes back what is not yet in the mode. Picked channels are the exception,
 * because the picker is handed the mode's own channel reference. The forms that use channels share
 * one pattern for them: refuse a missing channel, then ask about one that is not being generated.
 */
#include "setup/outputs/aux_output_editors.h"

#include "app/controls/std_controls.h"
#include "device/interface_id.h"
#include "foundation/vclfunc.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Builds the question for AskChangeSelection. The kind lands in the middle of the sentence, so
// "light" gives "The input channel for the light channel is not being generated."
QString NotGenerated(const QString& kind)
{
    return QStringLiteral("The input channel for the %1 channel is not being generated.\n\n"
                          "Do you want to change your selection now ?")
        .arg(kind);
}

// A group with a channel field and its select button.
QGroupBox* ChannelGroup(QWidget* form, const QString& title, TStdChannelField*& field, const QString& fieldName,
                        TStdButton*& select, const QString& selectName, const QString& selectCaption)
{
    auto* group = new QGroupBox(title, form);
    auto* grid = new QGridLayout(group);
    field = new TStdChannelField(group);
    field->setObjectName(fieldName);
    select = new TStdButton(selectCaption, group);
    select->setObjectName(selectName);
    grid->addWidget(field, 0, 0);
    grid->addWidget(select, 0, 1);
    form->layout()->addWidget(group);
    return group;
}

} // namespace

// The editor keeps the address of the mode, so the mode must outlive it. The unnamed last
// parameter is not used here or in the other makers; it is there to match the common signature.
std::unique_ptr<CAuxOutputModeEditorForm> MakeDutyEditor(IDutyAuxiliaryMode& mode, QWidget* owner, bool*)
{
    return std::make_unique<TFormAuxOutputDuty>(&mode, owner);
}

std::unique_ptr<CAuxOutputModeEditorForm> MakeFrequencyEditor(IFrequencyAuxiliaryMode& mode, QWidget* owner, bool*)
{
    return std::make_unique<TFormAuxOutputFreq>(&mode, owner);
}

// Takes the general mode type because the editor needs two interfaces of it, which its constructor
// looks up.
std::unique_ptr<CAuxOutputModeEditorForm> MakeDutyFrequencyEditor(IAuxiliaryMode& mode, QWidget* owner, bool*)
{
    return std::make_unique<TFormAuxOutputDutyFreq>(&mode, owner);
}

std::unique_ptr<CAuxOutputModeEditorForm> MakeLightEditor(ILightAuxiliaryMode& mode, QWidget* owner, bool*)
{
    return std::make_unique<TFormAuxOutputLight>(&mode, owner);
}

std::unique_ptr<CAuxOutputModeEditorForm> MakeOnOffEditor(ISwitchAuxiliaryMode& mode, QWidget* owner, bool*)
{
    return std::make_unique<TFormAuxOutputOnOff>(&mode, owner);
}

std::unique_ptr<CAuxOutputModeEditorForm> MakeVideoSyncEditor(IVideoSyncAuxiliaryMode& mode, QWidget* owner, bool*)
{
    return std::make_unique<TFormAuxOutputVideoSync>(&mode, owner);
}

// The interface is looked up here and handed on as a pointer. The editor's constructor
// dereferences it at once, so the mode has to offer ITimedEventsMode.
std::unique_ptr<CAuxOutputModeEditorForm> MakeTimedEventsEditor(IAuxiliaryMode& mode, QWidget* owner, bool*)
{
    return std::make_unique<TFormAuxOutputTimedEvents>(InterfaceOf<ITimedEventsMode>(&mode), owner);
}

// ---- light

TFormAuxOutputLight::TFormAuxOutputLight(ILightAuxiliaryMode* mode, QWidget* owner)
    : CAuxOutputModeEditorForm(owner), m_mode(mode)
{
    SetConfig(ConfigOf(*mode));
    setWindowTitle(QStringLiteral("Light Output"));
    // Has to come before ChannelGroup, which adds its group through the form's layout.
    new QVBoxLayout(this);
    ChannelGroup(this, QStringLiteral("Light Channel"), EditSourceChannel, QStringLiteral("EditSourceChannel"),
                 ButtonSelectSourceChannel, QStringLiteral("ButtonSelectSourceChannel"), QStringLiteral("&Select..."));
    auto* group = new QGroupBox(QStringLiteral("Brightness"), this);
    auto* grid = new QGridLayout(group);
    RadioButtonBrightnessValue = new TStdRadioButton(QStringLiteral("&Value :"), group);
    RadioButtonBrightnessValue->setObjectName(QStringLiteral("RadioButtonBrightnessValue"));
    EditBrightnessValue = new TStdEdit(group);
    EditBrightnessValue->setObjectName(QStringLiteral("EditBrightnessValue"));
    RadioButtonBrightnessChannel = new TStdRadioButton(QStringLiteral("Ch&annel :"), group);
    RadioButtonBrightnessChannel->setObjectName(QStringLiteral("RadioButtonBrightnessChannel"));
    EditBrightnessChannel = new TStdChannelField(group);
    EditBrightnessChannel->setObjectName(QStringLiteral("EditBrightnessChannel"));
    ButtonSelectBrightnessChannel = new TStdButton(QStringLiteral("Se&lect"), group);
    ButtonSelectBrightnessChannel->setObjectName(QStringLiteral("ButtonSelectBrightnessChannel"));
    grid->addWidget(RadioButtonBrightnessValue, 0, 0);
    grid->addWidget(EditBrightnessValue, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), group), 0, 2);
    grid->addWidget(RadioButtonBrightnessChannel, 1, 0);
    grid->addWidget(EditBrightnessChannel, 1, 1);
    grid->addWidget(ButtonSelectBrightnessChannel, 1, 2);
    layout()->addWidget(group);
    // Both radio buttons call the same method, which reads their state afresh, so it does not
    // matter which one was clicked.
    connect(RadioButtonBrightnessValue, &QRadioButton::clicked, this, [this] { EnableBrightnessControls(); });
    connect(RadioButtonBrightnessChannel, &QRadioButton::clicked, this, [this] { EnableBrightnessControls(); });
    // Shows both names again whatever Pick reports, which covers a new channel, changed channel
    // texts and a cancelled pick alike. The lambda is a local of the constructor, so the two
    // handlers below capture it by value.
    auto pick = [this](CHANX& channel) {
        bool textsChanged = false;
        Pick(channel, textsChanged);
        ShowNames();
    };
    connect(ButtonSelectSourceChannel, &QPushButton::clicked, this, [this, pick] { pick(m_mode->GetDutyChannelRef()); });
    connect(ButtonSelectBrightnessChannel, &QPushButton::clicked, this,
            [this, pick] { pick(m_mode->GetBrightnessChannelRef()); });
}

void TFormAuxOutputLight::ShowNames()
{
    ShowName(EditSourceChannel, m_mode->GetDutyChannel().ID);
    ShowName(EditBrightnessChannel, m_mode->GetBrightnessChannel().ID);
}

// Puts the mode's state into the controls in a fixed order: default, names, radio button, enabling
// and last the number, since the later steps depend on the earlier ones.
void TFormAuxOutputLight::LoadFromMode()
{
    // With no light channel chosen yet, the brightness in the mode is replaced by 100 before
    // anything is shown.
    if (m_mode->GetDutyChannel().ID == 0)
        m_mode->SetBrightness(100);
    ShowNames();
    // The mode has no separate flag for the kind of brightness: a channel ID above 0 means the
    // brightness comes from a channel, anything else means the fixed value.
    if (m_mode->GetBrightnessChannel().ID > 0)
        RadioButtonBrightnessChannel->setChecked(true);
    else
        RadioButtonBrightnessValue->setChecked(true);
    // Called by hand because setChecked does not emit clicked, so the handlers connected in the
    // constructor do not run during loading.
    EnableBrightnessControls();
    if (EditBrightnessValue->isEnabled())
        EditBrightnessValue->setText(QString::number(m_mode->GetBrightness()));
}

// Enables the controls of the chosen brightness source and disables the others. The channel field
// copies the state of its button, so the button must be set first.
void TFormAuxOutputLight::EnableBrightnessControls()
{
    EditBrightnessValue->SetEnabled(RadioButtonBrightnessValue->isChecked());
    ButtonSelectBrightnessChannel->setEnabled(RadioButtonBrightnessChannel->isChecked());
    EditBrightnessChannel->SetEnabled(ButtonSelectBrightnessChannel->isEnabled());
}

// Checks in this order: the typed brightness, the light channel, then the brightness channel if
// that source is chosen. Each failure returns before the mode is written to.
bool TFormAuxOutputLight::ValidateAndStore()
{
    // The upper limit is the largest 16-bit signed number, so the narrowing cast at the end of the
    // method cannot change the value.
    if (EditBrightnessValue->isEnabled()
        && !ValidateIntegerEdit(EditBrightnessValue, 0, 32767, QStringLiteral("brightness value"), this, true))
        return false;
    const std::int16_t light = m_mode->GetDutyChannel().ID;
    if (light <= 0) {
        Inform(QStringLiteral("You should select a light channel to proceed."), ButtonSelectSourceChannel);
        return false;
    }
    // Asked only when the channel is not generated. If the user wants to change the selection the
    // form stays open for it, otherwise the channel is accepted.
    if (!IsGenerated(light) && AskChangeSelection(NotGenerated(QStringLiteral("light")), ButtonSelectSourceChannel))
        return false;
    if (RadioButtonBrightnessChannel->isChecked()) {
        const std::int16_t brightness = m_mode->GetBrightnessChannel().ID;
        if (brightness < 1) {
            Inform(QStringLiteral("You should select a brightness channel to proceed."), ButtonSelectBrightnessChannel);
            return false;
        }
        if (!IsGenerated(brightness)
            && AskChangeSelection(NotGenerated(QStringLiteral("brightness")), ButtonSelectBrightnessChannel))
            return false;
    } else {
        // LoadFromMode picks the radio button from this channel's ID, so a leftover channel would
        // bring the editor back on the channel option. It is cleared after the last check that can
        // fail.
        m_mode->SetBrightnessChannel(CHANX {});
    }
    // Skipped when the brightness comes from a channel, which leaves the stored number untouched.
    if (EditBrightnessValue->isEnabled())
        m_mode->SetBrightness(static_cast<std::int16_t>(EditBrightnessValue->text().trimmed().toInt()));
    return true;
}

// ---- on/off

TFormAuxOutputOnOff::TFormAuxOutputOnOff(ISwitchAuxiliaryMode* mode, QWidget* owner)
    : CAuxOutputModeEditorForm(owner), m_mode(mode)
{
    SetConfig(ConfigOf(*mode));
    setWindowTitle(QStringLiteral("On/Off Output"));
    new QVBoxLayout(this);
    ChannelGroup(this, QStringLiteral("On / Off Channel"), EditSourceChannel, QStringLiteral("EditSourceChannel"),
                 ButtonSelectSourceChannel, QStringLiteral("ButtonSelectSourceChannel"), QStringLiteral("&Select..."));
    auto* group = new QGroupBox(QStringLiteral("Polarity"), this);
    auto* box = new QVBoxLayout(group);
    box->addWidget(new QLabel(QStringLiteral("When the channel is active, the output should be :"), group));
    RadioButtonLowActive = new TStdRadioButton(QStringLiteral("&ON (low voltage)"), group);
    RadioButtonLowActive->setObjectName(QStringLiteral("RadioButtonLowActive"));
    RadioButtonHighActive = new TStdRadioButton(QStringLiteral("O&FF (high voltage)"), group);
    RadioButtonHighActive->setObjectName(QStringLiteral("RadioButtonHighActive"));
    box->addWidget(RadioButtonLowActive);
    box->addWidget(RadioButtonHighActive);
    layout()->addWidget(group);
    // The name is read from the mode again after the picker returns, so it is right whether or not
    // a channel was picked.
    connect(ButtonSelectSourceChannel, &QPushButton::clicked, this, [this] {
        bool textsChanged = false;
        Pick(m_mode->GetDutyChannelRef(), textsChanged);
        ShowName(EditSourceChannel, m_mode->GetDutyChannel().ID);
    });
}

// Any non-zero flag selects the high voltage button. ValidateAndStore writes back 1 or 0, so a
// stored 5 would load as high and be saved as 1.
void TFormAuxOutputOnOff::LoadFromMode()
{
    if (m_mode->GetActiveHigh() != 0)
        RadioButtonHighActive->setChecked(true);
    else
        RadioButtonLowActive->setChecked(true);
    ShowName(EditSourceChannel, m_mode->GetDutyChannel().ID);
}

// The polarity is written last, once the channel has been accepted, so a refusal leaves the stored
// polarity alone.
bool TFormAuxOutputOnOff::ValidateAndStore()
{
    const std::int16_t channel = m_mode->GetDutyChannel().ID;
    if (channel <= 0) {
        Inform(QStringLiteral("You should select an on/off channel to proceed."), ButtonSelectSourceChannel);
        return false;
    }
    if (!IsGenerated(channel) && AskChangeSelection(NotGenerated(QStringLiteral("on/off")), ButtonSelectSourceChannel))
        return false;
    m_mode->SetActiveHigh(RadioButtonHighActive->isChecked() ? 1 : 0);
    return true;
}

// ---- timed events

TFormAuxOutputTimedEvents::TFormAuxOutputTimedEvents(ITimedEventsMode* mode, QWidget* owner)
    : CAuxOutputModeEditorForm(owner), m_mode(mode)
{
    SetConfig(ConfigOf(*mode));
    setWindowTitle(QStringLiteral("Timed Events Output"));
    new QVBoxLayout(this);
    ChannelGroup(this, QStringLiteral("On Time Channel"), EditOnTimeChannel, QStringLiteral("EditOnTimeChannel"),
                 ButtonSelectOnTimeChannel, QStringLiteral("ButtonSelectOnTimeChannel"), QStringLiteral("&Select..."));
    ChannelGroup(this, QStringLiteral("Off Time Channel"), EditOffTimeChannel, QStringLiteral("EditOffTimeChannel"),
                 ButtonSelectOffTimeChannel, QStringLiteral("ButtonSelectOffTimeChannel"),
                 QStringLiteral("Se&lect..."));
    // Works like the one in the light editor: the picker gets the mode's channel, then both names
    // are read back from the mode.
    auto pick = [this](CHANX& channel) {
        bool textsChanged = false;
        Pick(channel, textsChanged);
        ShowNames();
    };
    connect(ButtonSelectOnTimeChannel, &QPushButton::clicked, this, [this, pick] { pick(m_mode->GetOnTimeChannelRef()); });
    connect(ButtonSelectOffTimeChannel, &QPushButton::clicked, this,
            [this, pick] { pick(m_mode->GetOffTimeChannelRef()); });
}

void TFormAuxOutputTimedEvents::ShowNames()
{
    ShowName(EditOnTimeChannel, m_mode->GetOnTimeChannel().ID);
    ShowName(EditOffTimeChannel, m_mode->GetOffTimeChannel().ID);
}

void TFormAuxOutputTimedEvents::LoadFromMode()
{
    ShowNames();
}

// Checks the On Time channel fully before it looks at the Off Time one, so the user meets one
// message at a time. There is no setter call, because the two channels are all this form edits and
// they are picked straight into the mode.
bool TFormAuxOutputTimedEvents::ValidateAndStore()
{
    const std::int16_t on = m_mode->GetOnTimeChannel().ID;
    if (on <= 0) {
        Inform(QStringLiteral("You should select a On Time channel to proceed."), ButtonSelectOnTimeChannel);
        return false;
    }
    if (!IsGenerated(on) && AskChangeSelection(NotGenerated(QStringLiteral("On Time ")), ButtonSelectOnTimeChannel))
        return false;
    const std::int16_t off = m_mode->GetOffTimeChannel().ID;
    if (off <= 0) {
        Inform(QStringLiteral("You should select a Off Time channel to proceed."), ButtonSelectOffTimeChannel);
        return false;
    }
    // A generated channel passes without a question, since the second half is not evaluated.
    // Otherwise the answer is turned round: wanting to change the selection gives false and keeps
    // the user in the form.
    return IsGenerated(off) || !AskChangeSelection(NotGenerated(QStringLiteral("Off Time")), ButtonSelectOffTimeChannel);
}

// ---- video sync

TFormAuxOutputVideoSync::TFormAuxOutputVideoSync(IVideoSyncAuxiliaryMode* mode, QWidget* owner)
    : CAuxOutputModeEditorForm(owner), m_mode(mode)
{
    setWindowTitle(QStringLiteral("Video Sync Output"));
    new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Video Sync Options"), this);
    group->setMinimumHeight(60);
    layout()->addWidget(group);
}

// Writes the same three numbers on every call and cannot fail. Whatever the mode held before in
// these settings is replaced.
bool TFormAuxOutputVideoSync::ValidateAndStore()
{
    m_mode->SetFrequency(1000);
    m_mode->SetBaudDiv(2);
    m_mode->SetPeriod(60);
    return true;
}
