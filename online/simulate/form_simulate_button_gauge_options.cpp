/*
 * Builds the options dialog of a button gauge, fills it from the gauge, and stores the result in
 * the gauge on apply. The constructor creates the controls, loads the values, and only then
 * connects the change handlers, so loading does not trigger them. While Set is chosen, the release
 * field is locked and the handlers copy the press value into it. Validation can cover one field or
 * the whole form, and it switches to the page that holds a failing value.
 */
#include "online/simulate/form_simulate_button_gauge_options.h"

#include "app/controls/std_controls.h"
#include "online/simulate/simulate_gauge_button.h"
#include "platform/ansi_text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TFormSimulateButtonGaugeOptions::TFormSimulateButtonGaugeOptions(TSimulateGaugeButton* gauge, QWidget* owner)
    : TFormSimulateGaugeOptions(*gauge, QStringLiteral("Simulate Button Graph Options"), owner), m_button(*gauge)
{
    setObjectName(QStringLiteral("FormSimulateButtonGaugeOptions"));
    PageControl1->addTab(TabSheetOptions, QStringLiteral("Options"));
    // The Options tab is added before this call, which hands back the layout of the channel page
    // for the label group to go into.
    QVBoxLayout* channelPage = LayOutPages();
    QGridLayout* text = nullptr;
    channelPage->addWidget(TextGroup(TabSheetChannel, text));
    channelPage->addStretch(1);

    auto* options = new QVBoxLayout(TabSheetOptions);
    auto* values = new QGroupBox(QStringLiteral("Values"), TabSheetOptions);
    auto* valuesGrid = new QGridLayout(values);
    PressValueEdit = new TStdEdit(values);
    PressValueEdit->setObjectName(QStringLiteral("PressValueEdit"));
    ReleaseValueEdit = new TStdEdit(values);
    ReleaseValueEdit->setObjectName(QStringLiteral("ReleaseValueEdit"));
    auto* pressLabel = new QLabel(QStringLiteral("&Pressed :"), values);
    pressLabel->setBuddy(PressValueEdit);
    valuesGrid->addWidget(pressLabel, 0, 0);
    valuesGrid->addWidget(PressValueEdit, 0, 1);
    auto* releaseLabel = new QLabel(QStringLiteral("&Released :"), values);
    releaseLabel->setBuddy(ReleaseValueEdit);
    valuesGrid->addWidget(releaseLabel, 1, 0);
    valuesGrid->addWidget(ReleaseValueEdit, 1, 1);
    options->addWidget(values);
    auto* style = new QGroupBox(QStringLiteral("Style"), TabSheetOptions);
    auto* styleLayout = new QVBoxLayout(style);
    PushRadioButton = new TStdRadioButton(QStringLiteral("P&ush"), style);
    PushRadioButton->setObjectName(QStringLiteral("PushRadioButton"));
    ToggleRadioButton = new TStdRadioButton(QStringLiteral("&Toggle"), style);
    ToggleRadioButton->setObjectName(QStringLiteral("ToggleRadioButton"));
    SetRadioButton = new TStdRadioButton(QStringLiteral("&Set"), style);
    SetRadioButton->setObjectName(QStringLiteral("SetRadioButton"));
    // The three buttons share one parent, so Qt keeps them mutually exclusive without a button
    // group.
    for (TStdRadioButton* radio : {PushRadioButton, ToggleRadioButton, SetRadioButton})
        styleLayout->addWidget(radio);
    options->addWidget(style);
    auto* buttonText = new QGroupBox(QStringLiteral("Button Text"), TabSheetOptions);
    auto* buttonTextLayout = new QVBoxLayout(buttonText);
    MemoButtonText = new TStdMemo(buttonText);
    MemoButtonText->setObjectName(QStringLiteral("MemoButtonText"));
    MemoButtonText->setMaximumHeight(60);
    buttonTextLayout->addWidget(MemoButtonText);
    options->addWidget(buttonText);
    options->addWidget(IndicatorRow(TabSheetOptions, QStringLiteral("&Colour..."), gauge->GetButtonColor()));
    options->addStretch(1);

    PageControl1->setCurrentIndex(0);
    ShowChannel(gauge->GetChannelId());
    PressValueEdit->setText(FieldText(gauge->GetPressValue()));
    ReleaseValueEdit->setText(FieldText(gauge->GetReleaseValue()));
    MemoButtonText->setPlainText(AnsiToUnicode(gauge->GetButtonText()));
    // Set is offered only when RemoteControlChoice allows it. A gauge stored as SET_BUTTON while
    // the choice is hidden matches neither of the first two branches and opens as Push.
    const bool setShown = RemoteControlChoice();
    SetRadioButton->setVisible(setShown);
    if (setShown && gauge->GetButtonStyle() == SET_BUTTON)
        SetRadioButton->setChecked(true);
    else if (gauge->GetButtonStyle() == TOGGLE_BUTTON)
        ToggleRadioButton->setChecked(true);
    else
        PushRadioButton->setChecked(true);
    // This reads both the visibility and the checked state of Set, so it has to come after the
    // style has been selected above.
    ReleaseValueEdit->setEnabled(!ReleaseFollowsPress());
    EditLabel->setFocus();
    FillLabel();
    ValidateOnExit({PressValueEdit, ReleaseValueEdit});
    // Connected after the fields are filled, so the stored release value is shown as it is until
    // the user edits the press value or clicks a style.
    connect(PressValueEdit, &QLineEdit::textChanged, this, &TFormSimulateButtonGaugeOptions::PressValueEditChange);
    // The clicked signal comes from user action and not from setChecked, so a style change made in
    // code has to update the release field itself.
    for (TStdRadioButton* radio : {PushRadioButton, ToggleRadioButton, SetRadioButton})
        connect(radio, &QRadioButton::clicked, this, &TFormSimulateButtonGaugeOptions::RadioButtonClick);
}

bool TFormSimulateButtonGaugeOptions::ReleaseFollowsPress() const
{
    // isHidden is used instead of isVisible because the constructor calls this before the dialog
    // is on screen, when isVisible would be false even for an offered choice.
    return !SetRadioButton->isHidden() && SetRadioButton->isChecked();
}

void TFormSimulateButtonGaugeOptions::PressValueEditChange()
{
    // With Set chosen, typing 12 as the press value puts 12 in the release field as well. With
    // Push or Toggle the release field is left alone.
    if (ReleaseFollowsPress())
        ReleaseValueEdit->setText(PressValueEdit->text());
}

void TFormSimulateButtonGaugeOptions::RadioButtonClick()
{
    // On leaving Set, the release field becomes editable again and keeps the last copied value, as
    // the earlier one is not remembered.
    const bool follows = ReleaseFollowsPress();
    ReleaseValueEdit->setEnabled(!follows);
    if (follows)
        ReleaseValueEdit->setText(PressValueEdit->text());
}

std::string TFormSimulateButtonGaugeOptions::DefaultLabelText() const
{
    return m_channelFound ? FixedFieldText(m_entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize) : std::string();
}

bool TFormSimulateButtonGaugeOptions::ValidateFields(QLineEdit* field)
{
    // A null field means the whole form is being checked, which is the only case that includes the
    // channel. A single field is checked without requiring a channel.
    if (field == nullptr && !CheckChannel())
        return false;
    for (auto [edit, name] :
         {std::pair<QLineEdit*, const char*>{PressValueEdit, "value to set when pressed"},
          std::pair<QLineEdit*, const char*>{ReleaseValueEdit, "value to set when released"}}) {
        // When ReleaseValueEdit is passed, the press entry is skipped and just the release value
        // is checked. With null both are checked, press first, stopping at the first failure.
        if (field != nullptr && field != edit)
            continue;
        if (!CheckUnitsField(edit, QLatin1String(name))) {
            PageControl1->setCurrentWidget(TabSheetOptions);
            return false;
        }
    }
    return true;
}

void TFormSimulateButtonGaugeOptions::ApplyToGauge()
{
    m_button.SetChannelId(m_channel);
    ApplyFont();
    m_button.SetCaption(UnicodeToAnsi(EditLabel->text()));
    // Push is the fallback. RemoteControlChoice is asked again here, so a checked Set button is
    // stored as SET_BUTTON only if the choice still applies at this moment.
    eSTYLE style = PUSH_BUTTON;
    if (ToggleRadioButton->isChecked())
        style = TOGGLE_BUTTON;
    else if (SetRadioButton->isChecked())
        style = RemoteControlChoice() ? SET_BUTTON : PUSH_BUTTON;
    m_button.SetButtonStyle(style);
    m_button.SetPressValue(RawOf(PressValueEdit));
    m_button.SetReleaseValue(RawOf(ReleaseValueEdit));
    m_button.SetButtonText(UnicodeToAnsi(MemoButtonText->toPlainText()));
    m_button.SetButtonColor(PanelIndicatorColor->Colour());
}
