#include "telemetry/gauges/form_bar_gauge_options.h"

#include "app/controls/std_controls.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/bar_gauge.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

template <class Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TFormBarGaugeOptions::TFormBarGaugeOptions(TBarGauge2* gauge, ChannelList* channels, QWidget* owner)
    : TFormRangeGaugeOptions(*gauge, QStringLiteral("Bar Graph Options"), channels, owner, "Col"), m_bar(*gauge)
{
    setObjectName(QStringLiteral("FormBarGaugeOptions"));
    // The channel page, then markers and indicator.
    QVBoxLayout* markersPage = LayOutRangePages();
    auto* markers = new QGroupBox(QStringLiteral("Markers"), TabSheetMarkers);
    auto* markerGrid = new QGridLayout(markers);
    PlaceMarkerRows(markers, markerGrid, 0);
    int row = 2;
    for (const char* text : {"Marker Lines will be drawn in the colors assigned here.",
                             "Indicator color will change to match the marker color when the channel value",
                             "goes above that marker value."})
        markerGrid->addWidget(new QLabel(QString::fromLatin1(text), markers), row++, 0, 1, 5);
    markersPage->addWidget(markers);
    auto* indicator = new QGroupBox(QStringLiteral("Indicator"), TabSheetMarkers);
    auto* indicatorGrid = new QGridLayout(indicator);
    indicatorGrid->addWidget(
        new QLabel(QStringLiteral("Default color for indicator when channel value is less than the value of the"),
                   indicator),
        0, 0, 1, 3);
    indicatorGrid->addWidget(new QLabel(QStringLiteral("lowest marker."), indicator), 1, 0);
    PanelIndicatorColor = ColourChoice(indicator, "ButtonIndicatorColor", QStringLiteral("Co&lor..."),
                                       "PanelIndicatorColor", m_bar.GetBarColor());
    indicatorGrid->addWidget(PanelIndicatorColor->Button, 1, 1);
    indicatorGrid->addWidget(PanelIndicatorColor, 1, 2);
    markersPage->addWidget(indicator);

    // Options page: colours and style.
    PageControl1->addTab(TabSheetOptions, QStringLiteral("Options"));
    auto* optionsPage = new QVBoxLayout(TabSheetOptions);
    auto* colours = new QGroupBox(QStringLiteral("Colors"), TabSheetOptions);
    auto* colourGrid = new QGridLayout(colours);
    PanelGraphBackColor = ColourChoice(colours, "ButtonGraphBackColor", QStringLiteral("&Background..."),
                                       "PanelGraphBackColor", m_bar.GetGraphBackColor());
    colourGrid->addWidget(PanelGraphBackColor->Button, 0, 0);
    colourGrid->addWidget(PanelGraphBackColor, 0, 1);
    optionsPage->addWidget(colours);
    auto* style = new QGroupBox(QStringLiteral("Style"), TabSheetOptions);
    auto* styleRow = new QVBoxLayout(style);
    RadioButtonHorizontal = Named(new TStdRadioButton(QStringLiteral("Hori&zontal"), style), "RadioButtonHorizontal");
    RadioButtonVertical = Named(new TStdRadioButton(QStringLiteral("&Vertical"), style), "RadioButtonVertical");
    styleRow->addWidget(RadioButtonHorizontal);
    styleRow->addWidget(RadioButtonVertical);
    optionsPage->addWidget(style);

    // Loading: the common steps, then the bar's own.
    PageControl1->setCurrentWidget(TabSheetChannel);
    const bool vertical = m_bar.GetStyle() == TBarGauge1::BGS_VERTICAL;
    RadioButtonVertical->setChecked(vertical);
    RadioButtonHorizontal->setChecked(!vertical);
    UpdateChannel();
    LoadRange(m_bar.GetMinValue(), m_bar.GetMaxValue(), [this](int m) { return m_bar.GetMarkerShown(m); },
              [this](int m) { return m_bar.GetMarkerPoint(m); });
    EditLabel->setText(AnsiToUnicode(m_bar.GetCaption()));
    m_labelIsDefault = m_bar.GetCaption() == DefaultLabel();
    PanelMarker1Colour->SetColour(m_bar.GetMarkerColor(0));
    PanelMarker2Colour->SetColour(m_bar.GetMarkerColor(1));
    UpdateMarkerControls();
    if (EditMinValue->isEnabled())
        EditMinValue->setFocus();

    connect(CheckBoxMarker1, &QCheckBox::clicked, this, &TFormBarGaugeOptions::UpdateMarkerControls);
    connect(CheckBoxMarker2, &QCheckBox::clicked, this, &TFormBarGaugeOptions::UpdateMarkerControls);
    connect(EditMarker1, &QLineEdit::textChanged, this, &TFormBarGaugeOptions::UpdateMarkerControls);
    connect(EditMarker2, &QLineEdit::textChanged, this, &TFormBarGaugeOptions::UpdateMarkerControls);
    connect(EditLabel, &QLineEdit::textEdited, this, &TFormBarGaugeOptions::EditLabelChange);
    connect(RadioButtonHorizontal, &QRadioButton::clicked, this, &TFormBarGaugeOptions::RadioButtonHorizontalClick);
    connect(RadioButtonVertical, &QRadioButton::clicked, this, &TFormBarGaugeOptions::RadioButtonHorizontalClick);
    // The second marker is checked on OK only.
    ValidateOnExit({EditMinValue, EditMaxValue, EditMarker1});
}

std::string TFormBarGaugeOptions::DefaultLabel() const
{
    return TBarGauge1::DefaultCaptionFor(
        m_channel, RadioButtonVertical->isChecked() ? TBarGauge1::BGS_VERTICAL : TBarGauge1::BGS_HORIZONTAL);
}

void TFormBarGaugeOptions::UpdateChannel()
{
    ShowChannelRange();
    UpdateMarkerControls();
    EditLabel->setText(AnsiToUnicode(DefaultLabel()));
    m_labelIsDefault = true;
}

void TFormBarGaugeOptions::UpdateMarkerControls()
{
    LabelMinValue->setEnabled(EditMinValue->isEnabled());
    LabelMaxValue->setEnabled(EditMaxValue->isEnabled());
    auto marker = [](TStdCheckBox* check, TStdEdit* field, QLabel* units, TColourPanel* colour) {
        field->setEnabled(check->isEnabled() && check->isChecked());
        units->setEnabled(field->isEnabled());
        const bool withColour = field->isEnabled() && !field->text().isEmpty();
        colour->setEnabled(withColour);
        colour->Button->setEnabled(withColour);
    };
    marker(CheckBoxMarker1, EditMarker1, LabelMarker1Units, PanelMarker1Colour);
    marker(CheckBoxMarker2, EditMarker2, LabelMarker2Units, PanelMarker2Colour);
}

void TFormBarGaugeOptions::EditLabelChange()
{
    m_labelIsDefault = UnicodeToAnsi(EditLabel->text()) == DefaultLabel();
}

void TFormBarGaugeOptions::RadioButtonHorizontalClick()
{
    if (m_labelIsDefault)
        EditLabel->setText(AnsiToUnicode(DefaultLabel()));
}

bool TFormBarGaugeOptions::CheckEntry(QLineEdit* field)
{
    return CheckRangeEntries(field);
}

bool TFormBarGaugeOptions::CheckFields()
{
    return CheckRangeEntries(nullptr);
}

void TFormBarGaugeOptions::ApplyToGauge()
{
    m_bar.SetChannelId(m_channel);
    const bool vertical = RadioButtonVertical->isChecked();
    m_bar.SetStyle(vertical ? TBarGauge1::BGS_VERTICAL : TBarGauge1::BGS_HORIZONTAL);
    m_bar.SetMinValue(RawOf(EditMinValue));
    m_bar.SetMaxValue(RawOf(EditMaxValue));
    // No control of this dialog sets the end-of-lap choice: it stays.
    m_bar.SetBarColor(PanelIndicatorColor->Colour());
    m_bar.SetGraphBackColor(PanelGraphBackColor->Colour());
    ApplyFont();
    ApplyMarkers([this](int marker, bool shown) { m_bar.SetMarkerShown(marker, shown); },
                 [this](int marker, std::int16_t point) { m_bar.SetMarkerPoint(marker, point); });
    // A gauge being added is not shown on its window yet.
    if ((m_bar.parentWidget() == nullptr || m_bar.isHidden()) && vertical)
        m_bar.resize(60, 140);
    m_bar.SetCaption(UnicodeToAnsi(EditLabel->text()));
    m_bar.SetMarkerColor(0, PanelMarker1Colour->Colour());
    m_bar.SetMarkerColor(1, PanelMarker2Colour->Colour());
}
