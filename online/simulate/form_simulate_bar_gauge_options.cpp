/*
 * Adds a range, an orientation and an indicator colour to the shared gauge options dialog, for a
 * slider. The constructor builds the pages and loads them from the gauge, ValidateFields checks
 * the entries, and ApplyToGauge writes them back. The orientation also decides the default label,
 * so the radio buttons and the label text are kept in step through DefaultLabelText.
 */
#include "online/simulate/form_simulate_bar_gauge_options.h"

#include "app/controls/std_controls.h"
#include "online/simulate/simulate_gauge_bar.h"
#include "platform/ansi_text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TFormSimulateBarGaugeOptions::TFormSimulateBarGaugeOptions(TSimulateGaugeBar* gauge, QWidget* owner)
    : TFormSimulateGaugeOptions(*gauge, QStringLiteral("Simulate Slider Options"), owner), m_bar(*gauge)
{
    setObjectName(QStringLiteral("FormSimulateBarGaugeOptions"));
    PageControl1->addTab(TabSheetOptions, QStringLiteral("Options"));
    QVBoxLayout* channelPage = LayOutPages();
    QGridLayout* text = nullptr;
    channelPage->addWidget(TextGroup(TabSheetChannel, text));
    channelPage->addStretch(1);

    auto* options = new QVBoxLayout(TabSheetOptions);
    auto* range = new QGroupBox(QStringLiteral("Range"), TabSheetOptions);
    auto* rangeGrid = new QGridLayout(range);
    EditMinValue = new TStdEdit(range);
    EditMinValue->setObjectName(QStringLiteral("EditMinValue"));
    EditMaxValue = new TStdEdit(range);
    EditMaxValue->setObjectName(QStringLiteral("EditMaxValue"));
    LabelMinUnits = new QLabel(range);
    LabelMinUnits->setObjectName(QStringLiteral("LabelMinUnits"));
    LabelMaxUnits = new QLabel(range);
    LabelMaxUnits->setObjectName(QStringLiteral("LabelMaxUnits"));
    auto* minimumLabel = new QLabel(QStringLiteral("M&inimum :"), range);
    minimumLabel->setBuddy(EditMinValue);
    rangeGrid->addWidget(minimumLabel, 0, 0);
    rangeGrid->addWidget(EditMinValue, 0, 1);
    rangeGrid->addWidget(LabelMinUnits, 0, 2);
    auto* maximumLabel = new QLabel(QStringLiteral("M&aximum :"), range);
    maximumLabel->setBuddy(EditMaxValue);
    rangeGrid->addWidget(maximumLabel, 1, 0);
    rangeGrid->addWidget(EditMaxValue, 1, 1);
    rangeGrid->addWidget(LabelMaxUnits, 1, 2);
    options->addWidget(range);
    auto* direction = new QGroupBox(QStringLiteral("Orientation"), TabSheetOptions);
    auto* directionLayout = new QVBoxLayout(direction);
    RadioButtonHorizontal = new TStdRadioButton(QStringLiteral("&Horizontal"), direction);
    RadioButtonHorizontal->setObjectName(QStringLiteral("RadioButtonHorizontal"));
    RadioButtonVertical = new TStdRadioButton(QStringLiteral("&Vertical"), direction);
    RadioButtonVertical->setObjectName(QStringLiteral("RadioButtonVertical"));
    directionLayout->addWidget(RadioButtonHorizontal);
    directionLayout->addWidget(RadioButtonVertical);
    options->addWidget(direction);
    options->addWidget(IndicatorRow(TabSheetOptions, QStringLiteral("C&urrent Value Colour..."),
                                    gauge->GetCurrentValueColor()));
    options->addStretch(1);

    PageControl1->setCurrentIndex(0);
    ShowChannel(gauge->GetChannelId());
    // Set after ShowChannel so that the gauge's own limits stand in the fields; ChannelShown fills
    // the same fields with the channel's display limits.
    EditMinValue->setText(FieldText(gauge->GetMinValue()));
    EditMaxValue->setText(FieldText(gauge->GetMaxValue()));
    RadioButtonVertical->setChecked(gauge->GetOrientation() == trVertical);
    // Anything other than trVertical counts as horizontal, so one of the two buttons is always
    // checked.
    RadioButtonHorizontal->setChecked(gauge->GetOrientation() != trVertical);
    EditMinValue->setFocus();
    // Comes after the radio buttons are set, because DefaultLabelText reads the vertical one.
    FillLabel();
    ValidateOnExit({EditMinValue, EditMaxValue});
    // Both buttons share one slot, which reads the state itself. clicked is emitted for user
    // clicks and not for setChecked, so the loading above doesn't trigger it.
    connect(RadioButtonHorizontal, &QRadioButton::clicked, this, &TFormSimulateBarGaugeOptions::RadioButtonHorizontalClick);
    connect(RadioButtonVertical, &QRadioButton::clicked, this, &TFormSimulateBarGaugeOptions::RadioButtonHorizontalClick);
}

// A vertical slider gets the channel's abbreviation and a horizontal one its full name. Without a
// found channel the text is empty and m_entry is not read.
std::string TFormSimulateBarGaugeOptions::DefaultLabelText() const
{
    if (!m_channelFound)
        return std::string();
    // Falls back on the gauge's own orientation while the radio button does not exist yet.
    const bool vertical = RadioButtonVertical != nullptr ? RadioButtonVertical->isChecked()
                                                         : m_bar.GetOrientation() == trVertical;
    return vertical ? FixedFieldText(m_entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize)
                    : FixedFieldText(m_entry.Name, CHANNEL_LIST_ENTRY::kNameSize);
}

void TFormSimulateBarGaugeOptions::ChannelShown()
{
    // Does nothing until the range fields have been created.
    if (EditMinValue == nullptr)
        return;
    // Replaces whatever range was typed, since limits entered for one channel mean little in
    // another's units.
    EditMinValue->setText(FieldText(m_entry.DisplayMin));
    EditMaxValue->setText(FieldText(m_entry.DisplayMax));
    const QString units = QStringLiteral("( ") + AnsiToUnicode(m_units.GetAbbreviation()) + QStringLiteral(" )");
    LabelMinUnits->setText(units);
    LabelMaxUnits->setText(units);
}

void TFormSimulateBarGaugeOptions::RadioButtonHorizontalClick()
{
    // A label that no longer follows the default is left alone when the orientation changes.
    if (m_labelFollows) {
        EditLabel->setText(AnsiToUnicode(DefaultLabelText()));
        // Set again after setText, so the label goes on following even if a handler of the text
        // change clears the flag.
        m_labelFollows = true;
    }
}

// A null field asks for the full check: the channel first, then both limits, then their order.
// With a field given, only that limit is looked at.
bool TFormSimulateBarGaugeOptions::ValidateFields(QLineEdit* field)
{
    if (field == nullptr && !CheckChannel())
        return false;
    for (auto [edit, name] : {std::pair<QLineEdit*, const char*>{EditMinValue, "minimum value"},
                              std::pair<QLineEdit*, const char*>{EditMaxValue, "maximum value"}}) {
        if (field != nullptr && field != edit)
            continue;
        if (!CheckUnitsField(edit, QLatin1String(name))) {
            // Turns to the page holding the field, which may be hidden behind the channel page
            // when OK is pressed.
            PageControl1->setCurrentWidget(TabSheetOptions);
            return false;
        }
    }
    // Works on raw values and refuses equal ones too: a minimum and maximum that both convert to
    // 100 leave no span for the slider.
    if (field == nullptr && RawOf(EditMinValue) >= RawOf(EditMaxValue)) {
        PageControl1->setCurrentWidget(TabSheetOptions);
        Inform(QStringLiteral("The maximum value must be greater than the minimum value."));
        EditMinValue->selectAll();
        EditMinValue->setFocus();
        return false;
    }
    return true;
}

// Converts the texts without checking them, so it relies on a full ValidateFields having passed.
void TFormSimulateBarGaugeOptions::ApplyToGauge()
{
    const TTrackBarOrientation orientation = RadioButtonVertical->isChecked() ? trVertical : trHorizontal;
    if (orientation != m_bar.GetOrientation()) {
        m_bar.SetOrientation(orientation);
        // Swaps the sides so the slider keeps its proportions when turned: 200 by 40 becomes 40 by
        // 200. It happens only on a real change, or each further apply would turn the size again.
        m_bar.resize(m_bar.height(), m_bar.width());
    }
    m_bar.SetChannelId(m_channel);
    m_bar.SetMinValue(RawOf(EditMinValue));
    m_bar.SetMaxValue(RawOf(EditMaxValue));
    ApplyFont();
    m_bar.SetCaption(UnicodeToAnsi(EditLabel->text()));
    m_bar.SetCurrentValueColor(PanelIndicatorColor->Colour());
}
