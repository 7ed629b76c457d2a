/*
 * Builds the options dialog of one dial gauge and keeps its indicator and marker controls
 * consistent while the user edits. The constructor creates the widgets, loads them from the gauge
 * and connects the signals last. A change of indicator refills the marker list, and nearly every
 * other change ends in UpdateControls, which derives visibility, enabling and help texts from the
 * current selections. Validation passes through CheckEntries for one field or for all of them, and
 * ApplyToGauge writes the result to the gauge.
 */
#include "telemetry/gauges/form_dial_gauge_options.h"

#include "app/controls/std_controls.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/dial_gauge.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Returns the pointer with its own type, so a widget can be created, named and assigned to its
// typed field in one expression.
template <class Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// One line of a style list: the text shown and the enum value stored as the item's data, which is
// what the Selected functions read back.
struct StyleItem {
    const char* Text;
    std::int32_t Value;
};

constexpr StyleItem kIndicatorItems[] = {
    {"Pointer", TDialGauge1::IS_POINTER},
    {"Bar that is always the same color", TDialGauge1::IS_BARFIXEDCOLOR},
    {"Bar that changes color", TDialGauge1::IS_BAR},
};

} // namespace

// The gauge is dereferenced at once and kept as a reference, so it must not be null and has to
// outlive the dialog. Widgets come first, then the values, then the signals, because UpdateChannel
// and UpdateControls touch the marker and help widgets of every page.
TFormDialGaugeOptions::TFormDialGaugeOptions(TDialGauge2* gauge, ChannelList* channels, QWidget* owner)
    : TFormRangeGaugeOptions(*gauge, QStringLiteral("Dial Gauge Options"), channels, owner, "Color"), m_dial(*gauge)
{
    setObjectName(QStringLiteral("FormDialGaugeOptions"));
    // The channel page with the tick counts in the range, then the indicator
    // and the markers.
    QVBoxLayout* markersPage = LayOutRangePages();
    EditMajorTicks = Named(new TStdEdit(GroupBoxRange), "EditMajorTicks");
    UpDownMajorTicks = TickCount(EditMajorTicks, "UpDownMajorTicks", 2, 11, m_dial.GetMajorTicks());
    EditMinorTicks = Named(new TStdEdit(GroupBoxRange), "EditMinorTicks");
    UpDownMinorTicks = TickCount(EditMinorTicks, "UpDownMinorTicks", 0, 9, m_dial.GetMinorTicks());
    // The tick counts take rows 2 and 3 of the range grid, each with its label, field and arrows
    // in columns 0 to 2.
    int row = 2;
    for (const auto& [caption, field, arrows] :
         {std::tuple{QStringLiteral("Number of Major &Ticks :"), EditMajorTicks, UpDownMajorTicks},
          std::tuple{QStringLiteral("Number of Minor Tic&ks :"), EditMinorTicks, UpDownMinorTicks}}) {
        auto* label = new QLabel(caption, GroupBoxRange);
        label->setBuddy(field);
        RangeGrid()->addWidget(label, row, 0);
        RangeGrid()->addWidget(field, row, 1);
        RangeGrid()->addWidget(arrows, row, 2);
        ++row;
    }
    auto* group = new QGroupBox(QStringLiteral("Indicators and Markers"), TabSheetMarkers);
    auto* grid = new QGridLayout(group);
    ComboBoxIndicatorStyle = Named(new TStdComboBox(group), "ComboBoxIndicatorStyle");
    auto* indicatorLabel = new QLabel(QStringLiteral("&Indicator style :"), group);
    indicatorLabel->setBuddy(ComboBoxIndicatorStyle);
    grid->addWidget(indicatorLabel, 0, 0);
    grid->addWidget(ComboBoxIndicatorStyle, 0, 1, 1, 4);
    LabelIndColorHelp = Named(new QLabel(group), "LabelIndColorHelp");
    PanelIndicatorColor = ColourChoice(group, "ButtonIndicatorColor", QStringLiteral("Co&lor..."),
                                       "PanelIndicatorColor", m_dial.GetLineColor());
    grid->addWidget(LabelIndColorHelp, 1, 0, 1, 3);
    grid->addWidget(PanelIndicatorColor->Button, 1, 3);
    grid->addWidget(PanelIndicatorColor, 1, 4);
    LabelIndDialColorHelp = Named(new QLabel(group), "LabelIndDialColorHelp");
    PanelDialColor =
        ColourChoice(group, "ButtonDialColor", QStringLiteral("Colo&r..."), "PanelDialColor", m_dial.GetDialColor());
    grid->addWidget(LabelIndDialColorHelp, 2, 0, 1, 3);
    grid->addWidget(PanelDialColor->Button, 2, 3);
    grid->addWidget(PanelDialColor, 2, 4);
    ComboBoxMarkerStyle = Named(new TStdComboBox(group), "ComboBoxMarkerStyle");
    auto* markerLabel = new QLabel(QStringLiteral("&Marker style :"), group);
    markerLabel->setBuddy(ComboBoxMarkerStyle);
    grid->addWidget(markerLabel, 3, 0);
    grid->addWidget(ComboBoxMarkerStyle, 3, 1, 1, 4);
    // The marker rows start at row 4 and the help lines at row 6, which leaves rows 4 and 5 for
    // the two markers. The help lines then fill rows 6 to 9.
    PlaceMarkerRows(group, grid, 4);
    LabelMarkerHelp1 = Named(new QLabel(group), "LabelMarkerHelp1");
    LabelMarkerHelp2 = Named(new QLabel(group), "LabelMarkerHelp2");
    LabelMarkerHelp3 = Named(new QLabel(group), "LabelMarkerHelp3");
    LabelMarkerHelp4 = Named(new QLabel(group), "LabelMarkerHelp4");
    row = 6;
    for (QLabel* help : {LabelMarkerHelp1, LabelMarkerHelp2, LabelMarkerHelp3, LabelMarkerHelp4})
        grid->addWidget(help, row++, 0, 1, 5);
    markersPage->addWidget(group);

    // Options page: colours.
    PageControl1->addTab(TabSheetOptions, QStringLiteral("Options"));
    auto* optionsPage = new QVBoxLayout(TabSheetOptions);
    auto* colours = new QGroupBox(QStringLiteral("Colors"), TabSheetOptions);
    auto* colourGrid = new QGridLayout(colours);
    PanelGraphBackColor = ColourChoice(colours, "ButtonGraphBackColor", QStringLiteral("B&ackground..."),
                                       "PanelGraphBackColor", m_dial.GetGraphBackColor());
    PanelTickColor =
        ColourChoice(colours, "ButtonTickColor", QStringLiteral("&Ticks..."), "PanelTickColor", m_dial.GetTickColor());
    colourGrid->addWidget(PanelGraphBackColor->Button, 0, 0);
    colourGrid->addWidget(PanelGraphBackColor, 0, 1);
    colourGrid->addWidget(PanelTickColor->Button, 1, 0);
    colourGrid->addWidget(PanelTickColor, 1, 1);
    optionsPage->addWidget(colours);

    // Loading.
    PageControl1->setCurrentWidget(TabSheetChannel);
    // Both style lists are still empty here, so the UpdateControls call inside UpdateChannel works
    // with the gauge's own styles. UpdateChannel also sets the label from the channel, which is
    // why the gauge's caption is loaded further down.
    UpdateChannel();
    LoadRange(m_dial.GetMinValue(), m_dial.GetMaxValue(), [this](int m) { return m_dial.GetMarkerShown(m); },
              [this](int m) { return m_dial.GetMarkerPoint(m); });
    PanelMarker1Colour->SetColour(m_dial.GetMarkerColor(0));
    PanelMarker2Colour->SetColour(m_dial.GetMarkerColor(1));
    EditLabel->setText(AnsiToUnicode(m_dial.GetCaption()));
    // The indicator list is filled first because the marker list offers "Bar" only for a pointer.
    // UpdateControls follows once both selections are final.
    FillIndicatorList();
    FillMarkerList();
    UpdateControls();
    if (EditMinValue->isEnabled())
        EditMinValue->setFocus();

    // Connected after loading, so that filling the fields does not run these handlers. The combo
    // boxes' activated and the check boxes' clicked signals come from the user only, so a
    // selection made in code, as in FillMarkerList, needs its own call to UpdateControls.
    connect(ComboBoxIndicatorStyle, &QComboBox::activated, this, &TFormDialGaugeOptions::ComboBoxIndicatorStyleChange);
    connect(ComboBoxMarkerStyle, &QComboBox::activated, this, &TFormDialGaugeOptions::UpdateControls);
    connect(CheckBoxMarker1, &QCheckBox::clicked, this, &TFormDialGaugeOptions::UpdateControls);
    connect(CheckBoxMarker2, &QCheckBox::clicked, this, &TFormDialGaugeOptions::UpdateControls);
    connect(EditMarker1, &QLineEdit::textChanged, this, &TFormDialGaugeOptions::UpdateControls);
    connect(EditMarker2, &QLineEdit::textChanged, this, &TFormDialGaugeOptions::UpdateControls);
    ValidateOnExit({EditMinValue, EditMaxValue, EditMajorTicks, EditMinorTicks, EditMarker1, EditMarker2});
}

// Creates the arrows for a tick field and loads both from the gauge's value. The arrows are held
// to the range, while the field shows the value as it is: 15 with a range of 2 to 11 gives arrows
// at 11 and the text "15", which stays until the user changes it or uses the arrows.
QSpinBox* TFormDialGaugeOptions::TickCount(TStdEdit* field, const char* name, int minimum, int maximum,
                                           std::int32_t value)
{
    auto* arrows = Named(new QSpinBox(GroupBoxRange), name);
    arrows->setRange(minimum, maximum);
    arrows->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // At 18 pixels the spin box has room for little more than its arrows; the number is read in
    // the field beside it.
    arrows->setFixedWidth(18);
    arrows->setValue(std::clamp<std::int32_t>(value, minimum, maximum));
    field->setText(QString::number(value));
    // Connected after setValue, so the clamped number does not replace the text just loaded. The
    // link runs from the arrows to the field; typing in the field does not move the arrows through
    // it. With the field as context, the connection ends when the field is destroyed.
    connect(arrows, &QSpinBox::valueChanged, field, [field](int v) { field->setText(QString::number(v)); });
    return arrows;
}

// The fallback to the gauge matters while the dialog is being built, when UpdateControls and the
// first fill ask for a style before any item exists.
std::int32_t TFormDialGaugeOptions::SelectedIndicatorStyle() const
{
    return ComboBoxIndicatorStyle->count() == 0 ? m_dial.GetIndicatorStyle() : GetComboObject(*ComboBoxIndicatorStyle);
}

std::int32_t TFormDialGaugeOptions::SelectedMarkerStyle() const
{
    return ComboBoxMarkerStyle->count() == 0 ? m_dial.GetMarkerStyle() : GetComboObject(*ComboBoxMarkerStyle);
}

void TFormDialGaugeOptions::FillIndicatorList()
{
    // Read before the list is cleared. On the first fill this is the gauge's style, on a later one
    // it would be the user's selection.
    const std::int32_t selected = SelectedIndicatorStyle();
    ComboBoxIndicatorStyle->clear();
    for (const StyleItem& item : kIndicatorItems)
        ComboBoxIndicatorStyle->addItem(QString::fromLatin1(item.Text), item.Value);
    SelectComboObjectOrFirst(*ComboBoxIndicatorStyle, selected);
}

// Rebuilds the marker list to suit the indicator and keeps the selection where the new list still
// has it. Pie survives any change of indicator. Bar turns into Line as soon as the indicator is a
// bar, and going back to the pointer offers Bar again but leaves Line selected.
void TFormDialGaugeOptions::FillMarkerList()
{
    // Both selections are taken before clear(), since an empty marker list would answer with the
    // gauge's stored style and drop the user's choice.
    const std::int32_t selected = SelectedMarkerStyle();
    const bool pointer = SelectedIndicatorStyle() == TDialGauge1::IS_POINTER;
    ComboBoxMarkerStyle->clear();
    ComboBoxMarkerStyle->addItem(QStringLiteral("Line"), TDialGauge2::MARKER_LINE);
    ComboBoxMarkerStyle->addItem(QStringLiteral("Pie"), TDialGauge2::MARKER_PIE);
    // A bar indicator leaves no room for bar markers.
    if (pointer)
        ComboBoxMarkerStyle->addItem(QStringLiteral("Bar"), TDialGauge2::MARKER_BAR);
    // Line is the fallback for a style that is unknown or not offered with this indicator.
    std::int32_t chosen = TDialGauge2::MARKER_LINE;
    if (selected == TDialGauge2::MARKER_PIE || (selected == TDialGauge2::MARKER_BAR && pointer))
        chosen = selected;
    SelectComboObjectOrFirst(*ComboBoxMarkerStyle, chosen);
}

// The list is refilled first because that may change the marker style, and UpdateControls reads
// the style to choose what to show.
void TFormDialGaugeOptions::ComboBoxIndicatorStyleChange()
{
    FillMarkerList();
    UpdateControls();
}

// Derives the state of the marker and indicator controls from the current selections, check boxes
// and texts. It keeps no state of its own, so it can be called after any change, and before the
// lists are filled as well.
void TFormDialGaugeOptions::UpdateControls()
{
    const std::int32_t markerStyle = SelectedMarkerStyle();
    // Pie and bar markers divide the dial into zones, and the part below the first marker needs a
    // colour of its own. Lines have no such part, so the dial colour and its button are hidden.
    const bool zones = markerStyle != TDialGauge2::MARKER_LINE;
    LabelIndDialColorHelp->setVisible(zones);
    PanelDialColor->setVisible(zones);
    PanelDialColor->Button->setVisible(zones);
    for (int marker = 0; marker < 2; ++marker) {
        TStdEdit* field = MarkerField(marker);
        // A marker's field follows its check box, which must be both enabled and checked.
        field->setEnabled(MarkerBox(marker)->isEnabled() && MarkerBox(marker)->isChecked());
        (marker == 0 ? LabelMarker1Units : LabelMarker2Units)->setEnabled(field->isEnabled());
        TColourPanel* colour = marker == 0 ? PanelMarker1Colour : PanelMarker2Colour;
        // The colour needs a marker value as well: with the box checked and the field empty, the
        // field is enabled but the colour and its button are not. This is why the handlers also
        // listen to textChanged.
        const bool withColour = field->isEnabled() && !field->text().isEmpty();
        colour->setEnabled(withColour);
        colour->Button->setEnabled(withColour);
    }
    switch (markerStyle) {
    case TDialGauge2::MARKER_LINE:
        LabelMarkerHelp1->setText(
            QStringLiteral("Marker Lines will be drawn at the value of the marker, the lines will be drawn"));
        LabelMarkerHelp2->setText(QStringLiteral("in the colors assigned here."));
        LabelIndDialColorHelp->clear();
        break;
    case TDialGauge2::MARKER_PIE:
        LabelMarkerHelp1->setText(
            QStringLiteral("Marker Pie Segments will be drawn beginning at the value of the marker,"));
        LabelMarkerHelp2->setText(QStringLiteral("the pie segments will be drawn in the colors assigned here."));
        LabelIndDialColorHelp->setText(QStringLiteral("Color of the pie segment below the first marker :"));
        break;
    case TDialGauge2::MARKER_BAR:
        LabelMarkerHelp1->setText(
            QStringLiteral("Marker Bar Segments will be drawn beginning at the value of the marker,"));
        LabelMarkerHelp2->setText(QStringLiteral("the bar segments will be drawn in the colors assigned here."));
        LabelIndDialColorHelp->setText(QStringLiteral("Color of the bar segment below the first marker :"));
        break;
    default:
        LabelMarkerHelp1->clear();
        LabelMarkerHelp2->clear();
        break;
    }
    // The last two help lines depend on the indicator alone: a bar that changes color uses both, a
    // fixed one uses the third, a pointer neither. The show() calls are needed because an earlier
    // selection may have hidden the lines.
    switch (SelectedIndicatorStyle()) {
    case TDialGauge1::IS_BAR:
        LabelIndColorHelp->setText(QStringLiteral("Bar color when channel is below the first marker :"));
        LabelMarkerHelp3->setText(
            QStringLiteral("Bar color will change to match the marker color when the channel value goes"));
        LabelMarkerHelp3->show();
        LabelMarkerHelp4->setText(QStringLiteral("above the marker value."));
        LabelMarkerHelp4->show();
        break;
    case TDialGauge1::IS_BARFIXEDCOLOR:
        LabelIndColorHelp->setText(QStringLiteral("Color of the bar :"));
        LabelMarkerHelp3->setText(QStringLiteral("The bar color will be constant no matter what the channel value is."));
        LabelMarkerHelp3->show();
        LabelMarkerHelp4->hide();
        break;
    default:
        LabelIndColorHelp->setText(QStringLiteral("Color of the pointer :"));
        LabelMarkerHelp3->hide();
        LabelMarkerHelp4->hide();
        break;
    }
}

// Runs when the dialog opens and when the channel changes. The label takes the new channel's
// caption, replacing any text typed there, and UpdateControls comes last so that the marker fields
// end up matching their check boxes.
void TFormDialGaugeOptions::UpdateChannel()
{
    ShowChannelRange();
    for (int marker = 0; marker < 2; ++marker)
        MarkerField(marker)->setEnabled(m_channelFound);
    EditLabel->setText(AnsiToUnicode(TTelemetryGauge::ChannelCaptionText(m_channel)));
    UpdateControls();
}

bool TFormDialGaugeOptions::CheckEntry(QLineEdit* field)
{
    return CheckEntries(field);
}

bool TFormDialGaugeOptions::CheckFields()
{
    return CheckEntries(nullptr);
}

// Checks one field, or all of them when only is null. The range check of the base takes the lambda
// for the two fields it does not know, the tick counts.
bool TFormDialGaugeOptions::CheckEntries(QLineEdit* only)
{
    return CheckRangeEntries(only, [this](QLineEdit* one) {
        // Null means both counts, minor before major. Passing EditMajorTicks skips this test and
        // checks the major count below, while a field such as EditMinValue skips both and the
        // lambda returns true.
        if ((one == nullptr || one == EditMinorTicks)
            && !ValidateSpinEdit(EditMinorTicks, *UpDownMinorTicks, QStringLiteral("number of minor ticks"), this, true))
            return false;
        return (one != nullptr && one != EditMajorTicks)
            || ValidateSpinEdit(EditMajorTicks, *UpDownMajorTicks, QStringLiteral("number of major ticks"), this, true);
    });
}

// Writes the fields to the gauge. ButtonOkClick calls it only after CheckFields has passed, so the
// texts are converted here without another check.
void TFormDialGaugeOptions::ApplyToGauge()
{
    m_dial.SetChannelId(m_channel);
    m_dial.SetMinValue(RawOf(EditMinValue));
    m_dial.SetMaxValue(RawOf(EditMaxValue));
    m_dial.SetLineColor(PanelIndicatorColor->Colour());
    m_dial.SetGraphBackColor(PanelGraphBackColor->Colour());
    // Read from the text fields, not from the arrows, because a typed number is in the field.
    // toInt gives 0 for text that is no number, so this relies on the earlier validation.
    m_dial.SetMinorTicks(EditMinorTicks->text().toInt());
    m_dial.SetMajorTicks(EditMajorTicks->text().toInt());
    ApplyFont();
    m_dial.SetDialColor(PanelDialColor->Colour());
    ApplyMarkers([this](int marker, bool shown) { m_dial.SetMarkerShown(marker, shown); },
                 [this](int marker, std::int16_t point) { m_dial.SetMarkerPoint(marker, point); });
    m_dial.SetMarkerColor(0, PanelMarker1Colour->Colour());
    m_dial.SetMarkerColor(1, PanelMarker2Colour->Colour());
    m_dial.SetTickColor(PanelTickColor->Colour());
    m_dial.SetCaption(UnicodeToAnsi(EditLabel->text()));
    const auto indicator = static_cast<TDialGauge1::eINDICATOR_STYLE>(SelectedIndicatorStyle());
    m_dial.SetIndicatorStyle(indicator);
    // The rule of FillMarkerList is applied once more to the pair being stored: Bar together with
    // a bar indicator is saved as Line, whichever way the two styles were obtained.
    std::int32_t markerStyle = SelectedMarkerStyle();
    if (markerStyle == TDialGauge2::MARKER_BAR && indicator != TDialGauge1::IS_POINTER)
        markerStyle = TDialGauge2::MARKER_LINE;
    m_dial.SetMarkerStyle(static_cast<TDialGauge2::eMarkerStyle>(markerStyle));
}
