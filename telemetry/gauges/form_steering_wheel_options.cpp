#include "telemetry/gauges/form_steering_wheel_options.h"

#include "app/controls/std_controls.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/steering_wheel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TFormSteeringWheelOptions::TFormSteeringWheelOptions(TSteeringWheel* gauge, ChannelList* channels, QWidget* owner)
    : TFormChannelGaugeOptions(*gauge, QStringLiteral("Steering Wheel Options"), channels, owner), m_wheel(*gauge)
{
    setObjectName(QStringLiteral("FormSteeringWheelOptions"));
    // One page of groups: the shared pages are not used.
    PageControl1->hide();
    auto* layout = new QVBoxLayout(this);

    auto* channelGroup = new QGroupBox(QStringLiteral("Channel"), this);
    auto* channelRow = new QGridLayout(channelGroup);
    EditChannel->setParent(channelGroup);
    ButtonSelectChannel->setParent(channelGroup);
    channelRow->addWidget(EditChannel, 0, 0);
    channelRow->addWidget(ButtonSelectChannel, 0, 1);
    layout->addWidget(channelGroup);

    auto* colours = new QGroupBox(QStringLiteral("Colors"), this);
    auto* colourGrid = new QGridLayout(colours);
    PanelWheelColor = ColourChoice(colours, "ButtonWheelColor", QStringLiteral("&Wheel..."), "PanelWheelColor",
                                   m_wheel.GetWheelColor());
    PanelGraphBackColor = ColourChoice(colours, "ButtonGraphBackColor", QStringLiteral("&Background..."),
                                       "PanelGraphBackColor", m_wheel.GetGraphBackColor());
    int row = 0;
    for (TColourPanel* panel : {PanelWheelColor, PanelGraphBackColor}) {
        colourGrid->addWidget(panel->Button, row, 0);
        colourGrid->addWidget(panel, row++, 1);
    }
    layout->addWidget(colours);

    auto* range = new QGroupBox(QStringLiteral("Range"), this);
    auto* rangeGrid = new QGridLayout(range);
    EditMaxValue = new TStdEdit(range);
    EditMaxValue->setObjectName(QStringLiteral("EditMaxValue"));
    LabelMaxValue = new QLabel(QStringLiteral("&Maximum Value (90\u00B0 Clockwise) :"), range);
    LabelMaxValue->setObjectName(QStringLiteral("LabelMaxValue"));
    LabelMaxValue->setBuddy(EditMaxValue);
    LabelMaxValueUnits = new QLabel(range);
    LabelMaxValueUnits->setObjectName(QStringLiteral("LabelMaxValueUnits"));
    rangeGrid->addWidget(LabelMaxValue, 0, 0);
    rangeGrid->addWidget(EditMaxValue, 0, 1);
    rangeGrid->addWidget(LabelMaxValueUnits, 0, 2);
    layout->addWidget(range);

    QGridLayout* textGrid = nullptr;
    QWidget* text = TextGroup(this, textGrid);
    CheckBoxShowCurrentValue = new TStdCheckBox(QStringLiteral("Display Numeric &Value"), text);
    CheckBoxShowCurrentValue->setObjectName(QStringLiteral("CheckBoxShowCurrentValue"));
    textGrid->addWidget(CheckBoxShowCurrentValue, 3, 1, 1, 2);
    layout->addWidget(text);
    layout->addWidget(ButtonRow());
    ValidateOnExit({EditMaxValue});

    ShowChannel();
    if (m_channelFound) {
        EditMaxValue->setText(FieldText(m_wheel.GetMaxValue()));
        EditMaxValue->setFocus();
    }
    EditLabel->setText(AnsiToUnicode(m_wheel.GetCaption()));
    CheckBoxShowCurrentValue->setChecked(m_wheel.GetShowCurrentValue());
}

void TFormSteeringWheelOptions::ShowChannel()
{
    const bool found = ShowChannelName();
    EditLabel->setText(EditChannel->text());
    LabelMaxValueUnits->setText(found ? AnsiToUnicode(m_units.GetBracketedAbbreviation(true)) : QString());
    const bool range = found && m_entry.DisplayMin < m_entry.DisplayMax;
    EditMaxValue->setText(range ? FieldText(m_entry.DisplayMax) : QString());
    EditMaxValue->setEnabled(found);
    LabelMaxValue->setEnabled(found);
    LabelMaxValueUnits->setEnabled(found);
}

bool TFormSteeringWheelOptions::CheckEntry(QLineEdit* field)
{
    if (field == EditMaxValue && m_channelFound)
        return CheckUnitsField(EditMaxValue, QStringLiteral("maximum value"));
    return true;
}

bool TFormSteeringWheelOptions::CheckFields()
{
    if (!m_channelFound)
        return RefuseWithoutChannel();
    if (!CheckUnitsField(EditMaxValue, QStringLiteral("maximum value")))
        return false;
    if (RawOf(EditMaxValue) == 0) {
        Inform(QStringLiteral("The maximum value may not be zero.\nYou should enter a different maximum value."));
        EditMaxValue->selectAll();
        EditMaxValue->setFocus();
        return false;
    }
    return true;
}

void TFormSteeringWheelOptions::ApplyToGauge()
{
    m_wheel.SetChannelId(m_channel);
    m_wheel.SetGraphBackColor(PanelGraphBackColor->Colour());
    m_wheel.SetWheelColor(PanelWheelColor->Colour());
    m_wheel.SetMaxValue(RawOf(EditMaxValue));
    m_wheel.SetCaption(UnicodeToAnsi(EditLabel->text()));
    m_wheel.SetShowCurrentValue(CheckBoxShowCurrentValue->isChecked());
    ApplyFont();
}
