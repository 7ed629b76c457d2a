/*
 * Asks which kind of gauge to create for a channel, offering input and output kinds on two tool
 * bars of which one is enabled at a time. The caller sets the channel and the two simulation flags
 * before showing the dialog, because showEvent fills the form from them. While "Default style" is
 * ticked, the kind proposed by the owning pane is pressed; clicking a kind by hand clears the
 * tick. After OK, GetChosenKind turns the pressed button into a gauge tag and records which side
 * was chosen.
 */
#include "online/simulate/form_simulate_create_gauge.h"

#include "app/controls/std_controls.h"
#include "foundation/form_placement.h"
#include "online/simulate/live_channels_pane.h"
#include "telemetry/gauges/gauge_kinds.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TFormSimulateCreateGauge::TFormSimulateCreateGauge(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormSimulateCreateGauge"));
    setWindowTitle(QStringLiteral("Create Object"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("What type of object do you wish to create ?"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* group = new QVBoxLayout(GroupBox1);
    // Button groups are exclusive by default, so pressing one kind releases the previous one. Two
    // groups let each bar keep its own pressed button while the other is in use.
    m_inputGroup = new QButtonGroup(this);
    m_outputGroup = new QButtonGroup(this);

    InputRadioButton = new TStdRadioButton(QStringLiteral("An input object used to simulate channel values"), GroupBox1);
    InputRadioButton->setObjectName(QStringLiteral("InputRadioButton"));
    group->addWidget(InputRadioButton);
    InputPanel = new QWidget(GroupBox1);
    InputPanel->setObjectName(QStringLiteral("InputPanel"));
    auto* inputRow = new QHBoxLayout(InputPanel);
    inputRow->setContentsMargins(20, 0, 0, 0);
    InputToolBar = new QToolBar(InputPanel);
    InputToolBar->setObjectName(QStringLiteral("InputToolBar"));
    SimBarToolButton = AddTool(InputToolBar, m_inputGroup, "SimBarToolButton", QStringLiteral("Bar"));
    SimButtonToolButton = AddTool(InputToolBar, m_inputGroup, "SimButtonToolButton", QStringLiteral("Button"));
    inputRow->addWidget(InputToolBar);
    AutoInputCheckBox = new TStdCheckBox(QStringLiteral("Default style"), InputPanel);
    AutoInputCheckBox->setObjectName(QStringLiteral("AutoInputCheckBox"));
    inputRow->addWidget(AutoInputCheckBox);
    inputRow->addStretch(1);
    group->addWidget(InputPanel);

    OutputRadioButton = new TStdRadioButton(QStringLiteral("An output object used to view channel values"), GroupBox1);
    OutputRadioButton->setObjectName(QStringLiteral("OutputRadioButton"));
    group->addWidget(OutputRadioButton);
    OutputPanel = new QWidget(GroupBox1);
    OutputPanel->setObjectName(QStringLiteral("OutputPanel"));
    auto* outputRow = new QVBoxLayout(OutputPanel);
    outputRow->setContentsMargins(20, 0, 0, 0);
    OutputToolBar = new QToolBar(OutputPanel);
    OutputToolBar->setObjectName(QStringLiteral("OutputToolBar"));
    BarToolButton = AddTool(OutputToolBar, m_outputGroup, "BarToolButton", QStringLiteral("Bar"));
    ChartToolButton = AddTool(OutputToolBar, m_outputGroup, "ChartToolButton", QStringLiteral("Chart"));
    CompassToolButton = AddTool(OutputToolBar, m_outputGroup, "CompassToolButton", QStringLiteral("Compass"));
    DialToolButton = AddTool(OutputToolBar, m_outputGroup, "DialToolButton", QStringLiteral("Dial"));
    NumericToolButton = AddTool(OutputToolBar, m_outputGroup, "NumericToolButton", QStringLiteral("Numeric"));
    LightToolButton = AddTool(OutputToolBar, m_outputGroup, "LightToolButton", QStringLiteral("Warning Light"));
    WheelToolButton = AddTool(OutputToolBar, m_outputGroup, "WheelToolButton", QStringLiteral("Steering Wheel"));
    TrackToolButton = AddTool(OutputToolBar, m_outputGroup, "TrackToolButton", QStringLiteral("Track"));
    XYToolButton = AddTool(OutputToolBar, m_outputGroup, "XYToolButton", QStringLiteral("XY Graph"));
    outputRow->addWidget(OutputToolBar);
    AutoOutputCheckBox = new TStdCheckBox(QStringLiteral("Default style"), OutputPanel);
    AutoOutputCheckBox->setObjectName(QStringLiteral("AutoOutputCheckBox"));
    outputRow->addWidget(AutoOutputCheckBox);
    group->addWidget(OutputPanel);

    ReasonLabel = new QLabel(QStringLiteral("The channel cannot be simulated."), GroupBox1);
    ReasonLabel->setObjectName(QStringLiteral("ReasonLabel"));
    group->addWidget(ReasonLabel);
    layout->addWidget(GroupBox1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkButton = new TStdButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new TStdButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    // OK ends with 1, the value of QDialog::Accepted. Cancel ends with 2, while Escape or closing
    // the window gives QDialog::Rejected, which is 0, so a caller should test for 1 and not for
    // one particular refusal.
    connect(OkButton, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(2); });
    // Switching sides toggles both radio buttons, so RadioChange runs twice; it only derives
    // states from InputRadioButton, which makes the repeat harmless.
    connect(InputRadioButton, &QRadioButton::toggled, this, &TFormSimulateCreateGauge::RadioChange);
    connect(OutputRadioButton, &QRadioButton::toggled, this, &TFormSimulateCreateGauge::RadioChange);
    // These are click signals, which setChecked does not emit. The code can therefore tick a box
    // or press a kind without setting off the handlers meant for the user's own clicks.
    connect(AutoInputCheckBox, &QCheckBox::clicked, this, &TFormSimulateCreateGauge::AutoInputClick);
    connect(AutoOutputCheckBox, &QCheckBox::clicked, this, &TFormSimulateCreateGauge::AutoOutputClick);
    connect(m_inputGroup, &QButtonGroup::buttonClicked, this, &TFormSimulateCreateGauge::InputToolClick);
    connect(m_outputGroup, &QButtonGroup::buttonClicked, this, &TFormSimulateCreateGauge::OutputToolClick);
}

QToolButton* TFormSimulateCreateGauge::AddTool(QToolBar* bar, QButtonGroup* group, const char* name,
                                               const QString& hint)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setText(hint);
    button->setToolTip(hint);
    // PressByTag and PressedTag look only at checkable buttons, so a kind button without this
    // would never be found.
    button->setCheckable(true);
    button->setAutoRaise(false);
    bar->addWidget(button);
    group->addButton(button);
    return button;
}

void TFormSimulateCreateGauge::PopulateForm()
{
    // The tags must be in place before AutoInputClick and AutoOutputClick below, which find the
    // button to press by its Tag property. A new kind needs an entry here as well as a button in
    // the constructor.
    const std::pair<QToolButton*, int> tags[] = {
        {SimBarToolButton, kTagSimulateGaugeBar},  {SimButtonToolButton, kTagSimulateGaugeButton},
        {BarToolButton, kTagBarGauge2},            {ChartToolButton, kTagChartRecorder2},
        {CompassToolButton, kTagCompass},          {DialToolButton, kTagDialGauge2},
        {NumericToolButton, kTagNumericDisplay},   {LightToolButton, kTagWarningLight},
        {WheelToolButton, kTagSteeringWheel},      {TrackToolButton, kTagTrackMap2},
        {XYToolButton, kTagXYGraph},
    };
    for (const auto& [button, tag] : tags)
        button->setProperty("Tag", tag);
    // Three cases follow. A channel that can be simulated preselects the input side; with
    // CannotSimulateHere also set, the output side is preselected but input stays available;
    // without CanSimulate the input side is disabled, its panel hidden and the reason shown.
    if (CanSimulate) {
        ReasonLabel->hide();
        InputRadioButton->setEnabled(true);
        InputPanel->show();
        InputToolBar->show();
        AutoInputCheckBox->show();
        (CannotSimulateHere ? OutputRadioButton : InputRadioButton)->setChecked(true);
    } else {
        InputRadioButton->setEnabled(false);
        InputPanel->hide();
        InputToolBar->hide();
        AutoInputCheckBox->hide();
        ReasonLabel->show();
        OutputRadioButton->setChecked(true);
    }
    // Every kind in sight, none behind the bar's overflow.
    for (QToolBar* bar : {InputToolBar, OutputToolBar}) {
        // The minimum width is summed from the buttons' size hints. With a left margin of 4, a
        // spacing of 3 and two buttons 50 wide, it is 8 + 16 + 2 * (50 + 3 + 2) = 134.
        int width = 2 * bar->contentsMargins().left() + 16;
        for (QToolButton* button : bar->findChildren<QToolButton*>()) {
            if (button->isCheckable())
                width += button->sizeHint().width() + bar->layout()->spacing() + 2;
        }
        bar->setMinimumWidth(width);
    }
    AutoInputCheckBox->setChecked(true);
    AutoOutputCheckBox->setChecked(true);
    // Called directly because ticking the boxes above emits no click. The proposed kinds are thus
    // pressed again at each showing, for the current ChannelId.
    AutoInputClick();
    AutoOutputClick();
    // On a repeated showing the radio buttons may already be in the wanted state and emit no
    // toggle, so the enabling is brought up to date here.
    RadioChange();
    // The size has to be settled before centring, or the dialog would be centred by its old
    // dimensions.
    adjustSize();
    CenterFormOnOwner(this);
}

void TFormSimulateCreateGauge::showEvent(QShowEvent* event)
{
    // Filled before the base class handles the event. Choices left from an earlier showing are
    // replaced by the defaults.
    PopulateForm();
    QDialog::showEvent(event);
}

void TFormSimulateCreateGauge::RadioChange()
{
    // Only the enabled state changes; the pressed kinds and the ticks stay, so going back to a
    // side finds its earlier choice again.
    const bool input = InputRadioButton->isChecked();
    InputToolBar->setEnabled(input);
    for (QAbstractButton* button : m_inputGroup->buttons())
        button->setEnabled(input);
    AutoInputCheckBox->setEnabled(input);
    OutputToolBar->setEnabled(!input);
    for (QAbstractButton* button : m_outputGroup->buttons())
        button->setEnabled(!input);
    AutoOutputCheckBox->setEnabled(!input);
}

void TFormSimulateCreateGauge::PressByTag(QToolBar* bar, int tag)
{
    // Works on a disabled bar too, which lets both sides be preset whichever radio button is on.
    // If no button has the tag, the one pressed before stays pressed.
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
        if (button->property("Tag").toInt() == tag && button->isCheckable()) {
            button->setChecked(true);
            return;
        }
    }
}

int TFormSimulateCreateGauge::PressedTag(QToolBar* bar)
{
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
        if (button->isCheckable() && button->isChecked())
            return button->property("Tag").toInt();
    }
    return 0;
}

void TFormSimulateCreateGauge::AutoInputClick()
{
    // Clearing the tick leaves the pressed kind alone; only setting it goes back to the proposed
    // kind.
    if (!AutoInputCheckBox->isChecked())
        return;
    // The proposal comes from the owner given to the constructor. If that is not a
    // TLiveChannelsPane, the cast gives null and the bar kind is used.
    auto* window = qobject_cast<TLiveChannelsPane*>(parentWidget());
    PressByTag(InputToolBar, window != nullptr ? window->GetDefaultSimulateGaugeKind(ChannelId) : kTagSimulateGaugeBar);
}

void TFormSimulateCreateGauge::AutoOutputClick()
{
    if (!AutoOutputCheckBox->isChecked())
        return;
    auto* window = qobject_cast<TLiveChannelsPane*>(parentWidget());
    PressByTag(OutputToolBar, window != nullptr ? window->GetDefaultGaugeKind(ChannelId) : kTagBarGauge2);
}

void TFormSimulateCreateGauge::InputToolClick()
{
    // setChecked emits no click, so AutoInputClick does not run and the kind just picked stays
    // pressed.
    AutoInputCheckBox->setChecked(false);
}

void TFormSimulateCreateGauge::OutputToolClick()
{
    AutoOutputCheckBox->setChecked(false);
}

int TFormSimulateCreateGauge::GetChosenKind()
{
    // OutputChosen is current only after this call. With the output side on and the dial pressed,
    // it becomes true and kTagDialGauge2 is returned; the input bar's pressed button is ignored.
    OutputChosen = !InputRadioButton->isChecked();
    return PressedTag(OutputChosen ? OutputToolBar : InputToolBar);
}
