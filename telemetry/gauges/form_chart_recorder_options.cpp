/*
 * Edits a chart recorder's settings in a three-page dialog and writes them back to the gauge. The
 * constructor builds the controls and then copies the gauge's settings in; edits stay in the
 * controls, m_channel, m_secondary and m_secondaryColours until ApplyToGauge writes them out.
 * Choosing a main channel runs ShowChannel, which resets what depends on the channel's units, so
 * stored values have to be loaded after it. ValidateEntries checks one field as focus leaves it,
 * or all of them together, and the texts must be valid before ApplyToGauge converts them.
 */
#include "telemetry/gauges/form_chart_recorder_options.h"

#include "app/channels/channel_select_dialog.h"
#include "app/controls/std_controls.h"
#include "app/controls/string_grid_owner_draw.h"
#include "app/dialogs/dialog_seam.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filers.h"
#include "channels/ui/channel_select_filter.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/channel_pick.h"
#include "telemetry/gauges/chart_recorder.h"
#include "telemetry/gauges/form_channel_gauge_options.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

// Columns of the secondary grid. Column 0 holds the row number; rows 1 to 3 match indexes 0 to 2
// of m_secondary and m_secondaryColours.
constexpr int kNameColumn = 1;
constexpr int kColourColumn = 2;
// The limits allow the full range of a raw 16-bit value, so for these fields the range check
// refuses just what cannot be stored.
constexpr std::int16_t kInt16Min = std::numeric_limits<std::int16_t>::min();
constexpr std::int16_t kInt16Max = std::numeric_limits<std::int16_t>::max();

// Returns the widget with its own type, so that creating, naming and assigning fit in one
// expression.
template <class Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

TStdButton* Button(const QString& caption, const char* name, QWidget* parent)
{
    auto* button = Named(new TStdButton(caption, parent), name);
    // Push buttons in a Qt dialog are auto-default unless told otherwise, and Enter in a field
    // could then press one of these.
    button->setAutoDefault(false);
    return button;
}

// A narrow spin box that serves as the arrows beside a separate edit. The link runs one way, from
// the arrows to the edit: typed text does not come back through it, so the edit's text is what
// counts when the settings are applied.
QSpinBox* UpDown(const char* name, QWidget* parent, QLineEdit* edit, int max)
{
    auto* upDown = Named(new QSpinBox(parent), name);
    // Moves the value from Qt's initial 0 up to 1. It comes before the connection, so the edit is
    // not written while the page is being built.
    upDown->setRange(1, max);
    upDown->setFixedWidth(18);
    QObject::connect(upDown, &QSpinBox::valueChanged, edit, [edit](int value) { edit->setText(QString::number(value)); });
    return upDown;
}

// The buddy is the field that gets the focus when the caption's mnemonic is pressed; a caption
// without a field passes null.
QLabel* Label(const QString& caption, QWidget* buddy, QWidget* parent, const char* name = nullptr)
{
    auto* label = new QLabel(caption, parent);
    if (name != nullptr)
        label->setObjectName(QString::fromLatin1(name));
    if (buddy != nullptr)
        label->setBuddy(buddy);
    return label;
}

} // namespace

// Works in three stages: build the pages, connect the signals, load the gauge's settings. Loading
// comes last because ShowChannel and the other handlers it calls touch controls on all three
// pages.
TFormChartRecorderOptions::TFormChartRecorderOptions(TChartRecorder2* gauge, ChannelList* channels, QWidget* owner)
    : TFormGaugeOptions(*gauge, QStringLiteral("Chart Recorder Options"), owner)
    , m_chart(*gauge)
    , m_channels(channels)
    , m_axisUnits(22, 0, 0, -1)
    , m_channelUnits(22, 0, 0, -1)
    , m_channel(gauge->GetChannelId())
{
    setObjectName(QStringLiteral("FormChartRecorderOptions"));
    auto* layout = new QVBoxLayout(this);
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    layout->addWidget(PageControl1);
    layout->addWidget(ButtonRow());

    // Channels.
    TabSheetChannels = Named(new QWidget(PageControl1), "TabSheetChannels");
    auto* channelsPage = new QVBoxLayout(TabSheetChannels);
    GroupBoxMainChannel = Named(new QGroupBox(QStringLiteral("Main Channel"), TabSheetChannels), "GroupBoxMainChannel");
    auto* main = new QGridLayout(GroupBoxMainChannel);
    EditChannel = Named(new TStdChannelField(GroupBoxMainChannel), "EditChannel");
    EditChannel->setReadOnly(true);
    // The field is read-only; the filter is there so that a double click on it opens the channel
    // list, as the Select button does.
    EditChannel->installEventFilter(this);
    ButtonSelectChannel = Button(QStringLiteral("&Select..."), "ButtonSelectChannel", GroupBoxMainChannel);
    main->addWidget(EditChannel, 0, 0, 1, 3);
    main->addWidget(ButtonSelectChannel, 0, 3);
    EditMinValue = Named(new TStdEdit(GroupBoxMainChannel), "EditMinValue");
    LabelMinValue = Label(QStringLiteral("&Minimum Value :"), EditMinValue, GroupBoxMainChannel, "LabelMinValue");
    LabelMinValueUnits = Label(QString(), nullptr, GroupBoxMainChannel, "LabelMinValueUnits");
    EditMaxValue = Named(new TStdEdit(GroupBoxMainChannel), "EditMaxValue");
    LabelMaxValue = Label(QStringLiteral("M&aximum Value :"), EditMaxValue, GroupBoxMainChannel, "LabelMaxValue");
    LabelMaxValueUnits = Label(QString(), nullptr, GroupBoxMainChannel, "LabelMaxValueUnits");
    main->addWidget(LabelMinValue, 1, 0);
    main->addWidget(EditMinValue, 1, 1);
    main->addWidget(LabelMinValueUnits, 1, 2);
    main->addWidget(LabelMaxValue, 2, 0);
    main->addWidget(EditMaxValue, 2, 1);
    main->addWidget(LabelMaxValueUnits, 2, 2);
    EditVertDivisions = Named(new TStdEdit(GroupBoxMainChannel), "EditVertDivisions");
    UpDownVertDivisions = UpDown("UpDownVertDivisions", GroupBoxMainChannel, EditVertDivisions, 100);
    main->addWidget(Label(QStringLiteral("&Divisions :"), EditVertDivisions, GroupBoxMainChannel), 3, 0);
    main->addWidget(EditVertDivisions, 3, 1);
    main->addWidget(UpDownVertDivisions, 3, 2);
    main->addWidget(Label(QStringLiteral("Color :"), nullptr, GroupBoxMainChannel), 4, 0);
    // ColourChoice creates the button as well as the panel and stores it through its reference
    // parameter, so this call has to come before ButtonTraceColor is put into the layout.
    PanelTraceColor = ColourChoice(GroupBoxMainChannel, ButtonTraceColor, QStringLiteral("&Change..."),
                                   "ButtonTraceColor", "PanelTraceColor", gauge->GetLineColor());
    main->addWidget(PanelTraceColor, 4, 1);
    main->addWidget(ButtonTraceColor, 4, 3);
    EditTraceWidth = Named(new TStdEdit(GroupBoxMainChannel), "EditTraceWidth");
    UpDownTraceWidth = UpDown("UpDownTraceWidth", GroupBoxMainChannel, EditTraceWidth, 10);
    main->addWidget(Label(QStringLiteral("Trace &Width :"), EditTraceWidth, GroupBoxMainChannel), 5, 0);
    main->addWidget(EditTraceWidth, 5, 1);
    main->addWidget(UpDownTraceWidth, 5, 2);
    channelsPage->addWidget(GroupBoxMainChannel);

    GroupBoxSecChannels =
        Named(new QGroupBox(QStringLiteral("Secondary Channels"), TabSheetChannels), "GroupBoxSecChannels");
    auto* secondary = new QHBoxLayout(GroupBoxSecChannels);
    StringGridSecChannels = Named(new TStringGridOwnerDraw(GroupBoxSecChannels), "StringGridSecChannels");
    StringGridSecChannels->setColumnCount(3);
    StringGridSecChannels->setRowCount(4);
    StringGridSecChannels->SetFixedRows(1);
    StringGridSecChannels->SetFixedCols(1);
    StringGridSecChannels->horizontalHeader()->hide();
    StringGridSecChannels->verticalHeader()->hide();
    StringGridSecChannels->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGridSecChannels->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridSecChannels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridSecChannels->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGridSecChannels->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int row = 0; row < 4; ++row)
        StringGridSecChannels->setRowHeight(row, 17);
    StringGridSecChannels->setColumnWidth(0, 50);
    StringGridSecChannels->setColumnWidth(1, 180);
    StringGridSecChannels->setColumnWidth(2, 60);
    // Both scroll bars are off, so the height must hold the header and the three data rows
    // exactly: 68 pixels plus the frame on both sides, or 70 with a frame of 1.
    StringGridSecChannels->setFixedHeight(4 * 17 + 2 * StringGridSecChannels->frameWidth());
    ScaleAndFitGrid(*StringGridSecChannels, false);
    StringGridSecChannels->SetDefaultDrawText(false);
    StringGridSecChannels->OnDrawCell = [this](TStringGridOwnerDraw*, int column, int row, const QRect& rect,
                                               TGridDrawState, QPainter& canvas) {
        StringGridSecChannelsDrawCell(column, row, rect, canvas);
    };
    // Both signals are needed. This one follows the keyboard and moves made by code; cellClicked
    // also reports a click on the cell that is already current.
    connect(StringGridSecChannels, &QTableWidget::currentCellChanged, this,
            [this](int, int, int, int) { StringGridSecChannelsClick(); });
    connect(StringGridSecChannels, &QTableWidget::cellClicked, this, [this](int, int) { StringGridSecChannelsClick(); });
    connect(StringGridSecChannels, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) {
                // Row 0 holds the captions and has no channel to choose.
                if (row > 0)
                    ButtonExtraChannelSelectClick();
            });
    secondary->addWidget(StringGridSecChannels, 1);
    auto* secondaryButtons = new QVBoxLayout;
    ButtonExtraChannelSelect = Button(QStringLiteral("S&elect..."), "ButtonExtraChannelSelect", GroupBoxSecChannels);
    ButtonExtraChannelClear = Button(QStringLiteral("Cle&ar"), "ButtonExtraChannelClear", GroupBoxSecChannels);
    ButtonExtraChannelColor = Button(QStringLiteral("C&olor..."), "ButtonExtraChannelColor", GroupBoxSecChannels);
    secondaryButtons->addWidget(ButtonExtraChannelSelect);
    secondaryButtons->addWidget(ButtonExtraChannelClear);
    secondaryButtons->addWidget(ButtonExtraChannelColor);
    secondaryButtons->addStretch(1);
    secondary->addLayout(secondaryButtons);
    channelsPage->addWidget(GroupBoxSecChannels);
    PageControl1->addTab(TabSheetChannels, QStringLiteral("Channels"));

    // Options.
    TabSheetOptions = Named(new QWidget(PageControl1), "TabSheetOptions");
    auto* optionsPage = new QVBoxLayout(TabSheetOptions);
    GroupBoxXAxis = Named(new QGroupBox(QStringLiteral("X Axis"), TabSheetOptions), "GroupBoxXAxis");
    auto* xAxis = new QGridLayout(GroupBoxXAxis);
    EditDuration = Named(new TStdEdit(GroupBoxXAxis), "EditDuration");
    LabelDuration = Label(QStringLiteral("Duratio&n :"), EditDuration, GroupBoxXAxis, "LabelDuration");
    LabelDurationUnits = Label(QString(), nullptr, GroupBoxXAxis, "LabelDurationUnits");
    xAxis->addWidget(LabelDuration, 0, 0);
    xAxis->addWidget(EditDuration, 0, 1);
    xAxis->addWidget(LabelDurationUnits, 0, 2);
    CheckBoxUseReferenceLap =
        Named(new TStdCheckBox(QStringLiteral("&Use Reference Lap"), GroupBoxXAxis), "CheckBoxUseReferenceLap");
    xAxis->addWidget(CheckBoxUseReferenceLap, 1, 1, 1, 2);
    EditHorizDivisions = Named(new TStdEdit(GroupBoxXAxis), "EditHorizDivisions");
    UpDownHorizDivisions = UpDown("UpDownHorizDivisions", GroupBoxXAxis, EditHorizDivisions, 100);
    xAxis->addWidget(Label(QStringLiteral("Di&visions :"), EditHorizDivisions, GroupBoxXAxis), 2, 0);
    xAxis->addWidget(EditHorizDivisions, 2, 1);
    xAxis->addWidget(UpDownHorizDivisions, 2, 2);
    optionsPage->addWidget(GroupBoxXAxis);
    GroupBoxColors = Named(new QGroupBox(QStringLiteral("Colors"), TabSheetOptions), "GroupBoxColors");
    auto* colours = new QGridLayout(GroupBoxColors);
    PanelGraphBackColor = ColourChoice(GroupBoxColors, ButtonGraphBackColor, QStringLiteral("&Background..."),
                                       "ButtonGraphBackColor", "PanelGraphBackColor", gauge->GetGraphBackColor());
    PanelReferenceLapColor = ColourChoice(GroupBoxColors, ButtonReferenceLapColor, QStringLiteral("Reference &Lap..."),
                                          "ButtonReferenceLapColor", "PanelReferenceLapColor",
                                          gauge->GetReferenceColor());
    colours->addWidget(ButtonGraphBackColor, 0, 0);
    colours->addWidget(PanelGraphBackColor, 0, 1);
    colours->addWidget(ButtonReferenceLapColor, 1, 0);
    colours->addWidget(PanelReferenceLapColor, 1, 1);
    optionsPage->addWidget(GroupBoxColors);
    GroupBoxText = Named(new QGroupBox(QStringLiteral("Text"), TabSheetOptions), "GroupBoxText");
    auto* text = new QGridLayout(GroupBoxText);
    text->addWidget(Label(QStringLiteral("Font :"), nullptr, GroupBoxText), 0, 0);
    // The font controls already exist at this point; they are only moved to this page's group, so
    // that they lie inside the group whose layout takes them.
    EditFontName->setParent(GroupBoxText);
    ButtonSelectFont->setParent(GroupBoxText);
    CheckBoxDefaultFont->setParent(GroupBoxText);
    text->addWidget(EditFontName, 0, 1);
    text->addWidget(ButtonSelectFont, 0, 2);
    text->addWidget(CheckBoxDefaultFont, 1, 1, 1, 2);
    optionsPage->addWidget(GroupBoxText);
    optionsPage->addStretch(1);
    PageControl1->addTab(TabSheetOptions, QStringLiteral("Options"));

    // Markers.
    TabSheetMarkers = Named(new QWidget(PageControl1), "TabSheetMarkers");
    auto* markersPage = new QVBoxLayout(TabSheetMarkers);
    GroupBoxZeroLine = Named(new QGroupBox(QStringLiteral("Zero Line"), TabSheetMarkers), "GroupBoxZeroLine");
    auto* zero = new QGridLayout(GroupBoxZeroLine);
    CheckBoxShowZeroLine =
        Named(new TStdCheckBox(QStringLiteral("Show &Zero Line"), GroupBoxZeroLine), "CheckBoxShowZeroLine");
    PanelZeroLineColor = ColourChoice(GroupBoxZeroLine, ButtonZeroLineColor, QStringLiteral("&Color..."),
                                      "ButtonZeroLineColor", "PanelZeroLineColor", gauge->GetZeroLineColor());
    zero->addWidget(CheckBoxShowZeroLine, 0, 0, 1, 3);
    zero->addWidget(PanelZeroLineColor, 0, 3);
    zero->addWidget(ButtonZeroLineColor, 0, 4);
    markersPage->addWidget(GroupBoxZeroLine);
    auto markerGroup = [&](const QString& title, const char* groupName, const QString& caption, const char* boxName,
                           const char* editName, const char* unitsName, const char* buttonName, const char* panelName,
                           TColor colour, QGroupBox*& group, TStdCheckBox*& box, TStdEdit*& edit, QLabel*& units,
                           TStdButton*& button, TColourPanel*& panel) {
        group = Named(new QGroupBox(title, TabSheetMarkers), groupName);
        auto* grid = new QGridLayout(group);
        box = Named(new TStdCheckBox(caption, group), boxName);
        edit = Named(new TStdEdit(group), editName);
        units = Label(QString(), nullptr, group, unitsName);
        panel = ColourChoice(group, button, QStringLiteral("&Color..."), buttonName, panelName, colour);
        grid->addWidget(box, 0, 0);
        grid->addWidget(edit, 0, 1);
        grid->addWidget(units, 0, 2);
        grid->addWidget(panel, 0, 3);
        grid->addWidget(button, 0, 4);
        markersPage->addWidget(group);
    };
    markerGroup(QStringLiteral("Marker Line 1"), "GroupBoxMinLine", QStringLiteral("Show Marker Line 1 at "),
                "CheckBoxShowMinLine", "EditMinLineVal", "LabelMinLineUnits", "ButtonMinLineColor", "PanelMinLineColor",
                gauge->GetMinLineColor(), GroupBoxMinLine, CheckBoxShowMinLine, EditMinLineVal, LabelMinLineUnits,
                ButtonMinLineColor, PanelMinLineColor);
    markerGroup(QStringLiteral("Marker Line 2"), "GroupBoxMaxLine", QStringLiteral("Show Marker Line 2 at "),
                "CheckBoxShowMaxLine", "EditMaxLineVal", "LabelMaxLineUnits", "ButtonMaxLineColor", "PanelMaxLineColor",
                gauge->GetMaxLineColor(), GroupBoxMaxLine, CheckBoxShowMaxLine, EditMaxLineVal, LabelMaxLineUnits,
                ButtonMaxLineColor, PanelMaxLineColor);
    markersPage->addStretch(1);
    PageControl1->addTab(TabSheetMarkers, QStringLiteral("Markers"));

    ColorDialog1 = Named(new QColorDialog(this), "ColorDialog1");
    ColorDialog1->setOption(QColorDialog::DontUseNativeDialog, true);

    connect(ButtonSelectChannel, &QPushButton::clicked, this, &TFormChartRecorderOptions::ButtonSelectChannelClick);
    // Qt emits clicked for the user's clicks and not for setChecked, which is why the constructor
    // calls this handler itself after loading the box.
    connect(CheckBoxUseReferenceLap, &QCheckBox::clicked, this, [this] { CheckBoxUseReferenceLapClick(true); });
    connect(ButtonExtraChannelSelect, &QPushButton::clicked, this,
            &TFormChartRecorderOptions::ButtonExtraChannelSelectClick);
    connect(ButtonExtraChannelClear, &QPushButton::clicked, this, &TFormChartRecorderOptions::ButtonExtraChannelClearClick);
    connect(ButtonExtraChannelColor, &QPushButton::clicked, this, &TFormChartRecorderOptions::ButtonExtraChannelColorClick);
    connect(CheckBoxShowZeroLine, &QCheckBox::clicked, this, &TFormChartRecorderOptions::CheckBoxShowZeroLineClick);
    connect(CheckBoxShowMinLine, &QCheckBox::clicked, this, &TFormChartRecorderOptions::CheckBoxShowMinLineClick);
    connect(CheckBoxShowMaxLine, &QCheckBox::clicked, this, &TFormChartRecorderOptions::CheckBoxShowMaxLineClick);
    // The fields whose text is checked when they lose the focus. eventFilter goes through the same
    // eight, so a new field has to be added in both places.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(EditMinValue), static_cast<QLineEdit*>(EditMaxValue),
                            static_cast<QLineEdit*>(EditVertDivisions), static_cast<QLineEdit*>(EditTraceWidth),
                            static_cast<QLineEdit*>(EditDuration), static_cast<QLineEdit*>(EditHorizDivisions),
                            static_cast<QLineEdit*>(EditMinLineVal), static_cast<QLineEdit*>(EditMaxLineVal)})
        edit->installEventFilter(this);

    // What the gauge holds.
    StringGridSecChannels->SetCell(0, 0, QStringLiteral("Number"));
    StringGridSecChannels->SetCell(kNameColumn, 0, QStringLiteral("Channel Name"));
    StringGridSecChannels->SetCell(kColourColumn, 0, QStringLiteral("Color"));
    FitSecondaryColumnsToCaptions();
    for (int row = 1; row < 4; ++row)
        StringGridSecChannels->SetCell(0, row, QString::asprintf("%i", row));
    // A grid starts on its first data row.
    StringGridSecChannels->setCurrentCell(1, kNameColumn);
    // Has to run before the gauge's values are loaded: it fills the limits and markers with the
    // channel's defaults and clears the secondary channels, and the lines below then overwrite
    // these with what the gauge holds.
    ShowChannel();
    CheckBoxUseReferenceLap->setChecked(gauge->GetUseReferenceLap());
    // False makes the handler run through even if the axis already matches, so that the caption,
    // the units and m_axisUnits are set once at the start.
    CheckBoxUseReferenceLapClick(false);
    // On a time axis the gauge's history length is 100 times the raw span of the field: 6000 is
    // shown from raw 60, and ApplyToGauge turns 60 back into 6000. The division drops any
    // remainder. A distance axis uses the length unchanged.
    const std::uint32_t span = gauge->GetHistoryLength() / (IsDistanceAxis() ? 1 : 100);
    EditDuration->setText(AnsiToUnicode(m_axisUnits.RawU32ToText(span, true)));
    // The edits get their text separately below, because a spin box signals only a change. It
    // starts at 1, so a gauge with 1 division would otherwise leave the edit empty.
    UpDownHorizDivisions->setValue(gauge->GetHorizDivisions());
    UpDownVertDivisions->setValue(gauge->GetVertDivisions());
    EditHorizDivisions->setText(QString::asprintf("%i", gauge->GetHorizDivisions()));
    EditVertDivisions->setText(QString::asprintf("%i", gauge->GetVertDivisions()));
    // Without a known channel there are no units to write these values in, and the fields stay
    // empty and disabled.
    if (m_channelKnown) {
        EditMinValue->setText(ChannelText(gauge->GetMinValue()));
        EditMaxValue->setText(ChannelText(gauge->GetMaxValue()));
    }
    // Puts back the channels that ShowChannel cleared; the grid is filled again straight after.
    for (int index = 0; index < 3; ++index) {
        m_secondary[static_cast<std::size_t>(index)] = gauge->GetExtraChannelId(index);
        m_secondaryColours[static_cast<std::size_t>(index)] = gauge->GetExtraChannelColor(index);
    }
    FillSecondaryChannels();
    UpDownTraceWidth->setValue(gauge->GetTraceWidth());
    EditTraceWidth->setText(QString::number(gauge->GetTraceWidth()));
    CheckBoxShowZeroLine->setChecked(gauge->GetShowZeroLine());
    CheckBoxShowMinLine->setChecked(gauge->GetShowMinLine());
    CheckBoxShowMaxLine->setChecked(gauge->GetShowMaxLine());
    if (m_channelKnown) {
        EditMinLineVal->setText(ChannelText(gauge->GetMinLineValue()));
        EditMaxLineVal->setText(ChannelText(gauge->GetMaxLineValue()));
    }
    // setChecked does not run the click handlers, so the marker controls have to be matched to the
    // loaded boxes here.
    UpdateMarkerControls();
    PageControl1->setCurrentWidget(TabSheetChannels);
    // The field is disabled when the channel is unknown and could not take the focus.
    if (EditMinValue->isEnabled())
        EditMinValue->setFocus();
}

// Makes a colour panel together with the button that changes it. The panel holds the chosen colour
// until ApplyToGauge reads it; the button goes back to the caller through the reference.
TColourPanel* TFormChartRecorderOptions::ColourChoice(QWidget* parent, TStdButton*& button, const QString& caption,
                                                      const char* buttonName, const char* panelName, TColor colour)
{
    button = Button(caption, buttonName, parent);
    auto* panel = Named(new TColourPanel(parent), panelName);
    panel->SetColour(colour);
    panel->Button = button;
    connect(button, &QPushButton::clicked, this, [this, panel] { RunColourDialog(panel); });
    return panel;
}

// All panels and the secondary channels share one colour dialog, so the current colour must be set
// before each run. Cancelling leaves the panel's colour as it was.
void TFormChartRecorderOptions::RunColourDialog(TColourPanel* panel)
{
    ColorDialog1->setCurrentColor(ColorToQColor(panel->Colour()));
    if (ExecDialog(*ColorDialog1) == QDialog::Accepted)
        panel->SetColour(QColorToColor(ColorDialog1->currentColor()));
}

// Reads the text in the main channel's units, so it means something only while m_channelUnits
// belongs to the channel shown and the text has passed ValidateEntries.
std::int16_t TFormChartRecorderOptions::RawOf(const QLineEdit* field) const
{
    return m_channelUnits.TextToRaw16(UnicodeToAnsi(field->text()));
}

// The way back from RawOf: a raw value becomes text in the main channel's units.
QString TFormChartRecorderOptions::ChannelText(std::int16_t raw) const
{
    return AnsiToUnicode(m_channelUnits.Raw16ToText(raw, true));
}

// Brings everything that depends on the main channel into line with m_channel: name, unit labels,
// limits, marker values, enabled states and secondary channels. Values typed for the former
// channel are lost, since the same text would mean something else in other units.
void TFormChartRecorderOptions::ShowChannel()
{
    SetControlChannelName(EditChannel, m_channel);
    // Set to true only after the channel has been found and its units built, so the other methods
    // can take it as proof that m_channelUnits fits.
    m_channelKnown = false;
    const ChannelList* list = GetMasterChannelList();
    CHANNEL_LIST_ENTRY entry;
    QLabel* unitsLabels[] = {LabelMinValueUnits, LabelMaxValueUnits, LabelMinLineUnits, LabelMaxLineUnits};
    if (m_channel > 0 && list != nullptr && list->TryGetChannel(m_channel, entry)) {
        m_channelUnits = DisplayUnits(entry.DataType, entry.Units, entry.DecimalExponent, -1);
        m_channelKnown = true;
        const QString abbreviation = AnsiToUnicode(m_channelUnits.GetBracketedAbbreviation(false));
        for (QLabel* label : unitsLabels)
            label->setText(abbreviation);
        // The channel's display range is offered as the limits only when it is a real range. With
        // a minimum of 0 and a maximum of 0 both fields are left blank for the user to fill.
        if (entry.DisplayMin < entry.DisplayMax) {
            EditMinValue->setText(ChannelText(entry.DisplayMin));
            EditMaxValue->setText(ChannelText(entry.DisplayMax));
        } else {
            EditMinValue->clear();
            EditMaxValue->clear();
        }
        // Markers start at a displayed zero. In units with an offset that is not raw 0, so it is
        // converted; if the conversion throws, raw 0 is used.
        std::int16_t zero = 0;
        try {
            zero = m_channelUnits.DisplayToRaw16(0, 0);
        } catch (const std::exception&) {
        }
        EditMinLineVal->setText(ChannelText(zero));
        EditMaxLineVal->setText(ChannelText(zero));
    } else {
        // With no known channel the old units and values must not stay on view, so the labels and
        // all four value fields are emptied.
        for (QLabel* label : unitsLabels)
            label->clear();
        for (QLineEdit* field : {static_cast<QLineEdit*>(EditMinValue), static_cast<QLineEdit*>(EditMaxValue),
                                 static_cast<QLineEdit*>(EditMinLineVal), static_cast<QLineEdit*>(EditMaxLineVal)})
            field->clear();
    }
    EditMinValue->SetEnabled(m_channelKnown);
    LabelMinValue->setEnabled(m_channelKnown);
    EditMaxValue->SetEnabled(m_channelKnown);
    LabelMaxValue->setEnabled(m_channelKnown);
    // The marker boxes depend on m_channelKnown, which may just have changed.
    UpdateMarkerControls();
    // The secondary channels must share the main channel's units.
    m_secondary.fill(0);
    // Only the ids were cleared. The three colours stay with their rows and apply to whichever
    // channels are chosen next.
    FillSecondaryChannels();
}

// The zero line depends on its own box alone. The two marker lines also need a known channel,
// since their values are written in its units.
void TFormChartRecorderOptions::UpdateMarkerControls()
{
    const bool zero = CheckBoxShowZeroLine->isChecked();
    ButtonZeroLineColor->setEnabled(zero);
    PanelZeroLineColor->setEnabled(zero);
    auto line = [this](TStdCheckBox* box, TStdEdit* edit, QLabel* units, TStdButton* button, TColourPanel* panel) {
        // Has to come before the test below, which reads the box's enabled state. A ticked box of
        // an unknown channel keeps its tick, but its controls are switched off.
        box->setEnabled(m_channelKnown);
        const bool on = box->isChecked() && box->isEnabled();
        edit->SetEnabled(on);
        units->setEnabled(on);
        button->setEnabled(on);
        panel->setEnabled(on);
    };
    line(CheckBoxShowMinLine, EditMinLineVal, LabelMinLineUnits, ButtonMinLineColor, PanelMinLineColor);
    line(CheckBoxShowMaxLine, EditMaxLineVal, LabelMaxLineUnits, ButtonMaxLineColor, PanelMaxLineColor);
}

// Switches the axis between time and distance and remembers a text for each. If the field holds 60
// on the time axis, going to distance stores it in m_timeSpan and shows m_distanceSpan; going back
// shows 60 again.
void TFormChartRecorderOptions::CheckBoxUseReferenceLapClick(bool fromClick)
{
    const bool distance = CheckBoxUseReferenceLap->isChecked();
    // A click that leaves the axis as it was has nothing to swap. The first call from the
    // constructor must pass, because the caption and units are not set yet.
    if (distance == IsDistanceAxis() && fromClick)
        return;
    (IsDistanceAxis() ? m_distanceSpan : m_timeSpan) = EditDuration->text();
    // The old text has been stored by now, under the axis being left; swapping these two steps
    // would lose what the user typed.
    EditDuration->setText(distance ? m_distanceSpan : m_timeSpan);
    LabelDuration->setText(distance ? QStringLiteral("&Length :") : QStringLiteral("Duratio&n :"));
    // Changed only after the text has been swapped, so that the field's text and the units it is
    // read in go together from here on.
    m_axisUnits = ChartAxisUnits(distance);
    LabelDurationUnits->setText(AnsiToUnicode(m_axisUnits.GetBracketedAbbreviation(false)));
}

// Writes the three rows from m_secondary and m_secondaryColours, which hold the truth; the grid is
// just their picture. Call it after a change to either array, or after channel names have been
// edited.
void TFormChartRecorderOptions::FillSecondaryChannels()
{
    const ChannelList* list = GetMasterChannelList();
    for (int index = 0; index < 3; ++index) {
        const int row = index + 1;
        const std::int16_t id = m_secondary[static_cast<std::size_t>(index)];
        const std::string name = list != nullptr ? list->GetChannelName(id, "Channel Not Found", " ") : std::string(" ");
        StringGridSecChannels->SetCell(kNameColumn, row, AnsiToUnicode(name));
        SetGridObject(*StringGridSecChannels, kNameColumn, row, QVariant(static_cast<int>(id)));
        StringGridSecChannels->SetCell(kColourColumn, row, QStringLiteral(" "));
        SetGridObject(*StringGridSecChannels, kColourColumn, row,
                      QVariant(static_cast<int>(m_secondaryColours[static_cast<std::size_t>(index)])));
    }
    if (m_channelKnown) {
        // The current cell is moved only when the grid goes from disabled to enabled. A refill
        // after choosing a channel or a colour keeps the user's row.
        if (!StringGridSecChannels->isEnabled()) {
            StringGridSecChannels->setEnabled(true);
            StringGridSecChannels->setCurrentCell(1, kNameColumn);
        }
    } else {
        // Secondary channels have to match the main channel's units, so without a known main
        // channel none can be chosen.
        StringGridSecChannels->setEnabled(false);
        ClearGridSelection(*StringGridSecChannels);
    }
    // Colours are painted from m_secondaryColours while the cell text stays a blank, so a change
    // of colour alone needs this repaint.
    StringGridSecChannels->viewport()->update();
    UpdateSecondaryButtons();
}

// Turns the current grid row into an index of the secondary arrays: row 1 gives 0 and row 3 gives
// 2. The header or no current row gives -1, which callers must test before indexing.
int TFormChartRecorderOptions::CurrentSecondary() const
{
    const int row = StringGridSecChannels->currentRow();
    return row >= 1 && row <= 3 ? row - 1 : -1;
}

// Select needs just a usable row. Colour and Clear also need a channel in it; index is tested
// first, so the array is not read at -1.
void TFormChartRecorderOptions::UpdateSecondaryButtons()
{
    const int index = CurrentSecondary();
    const bool row = StringGridSecChannels->isEnabled() && index >= 0;
    ButtonExtraChannelSelect->setEnabled(row);
    const bool channel = row && m_secondary[static_cast<std::size_t>(index)] > 0;
    ButtonExtraChannelColor->setEnabled(channel);
    ButtonExtraChannelClear->setEnabled(channel);
}

void TFormChartRecorderOptions::StringGridSecChannelsClick()
{
    UpdateSecondaryButtons();
}

// Widens columns that are too narrow for their captions and never narrows one. A caption 58 pixels
// wide needs 66, so a column of 60 grows to 66 while one of 180 stays.
void TFormChartRecorderOptions::FitSecondaryColumnsToCaptions()
{
    // Each caption whole in its column, drawn at its inset and clear of the
    // next one; the name column takes the rest of the grid's width.
    constexpr int kCaptionInsetAndGap = 2 + 6;
    TStringGridOwnerDraw& grid = *StringGridSecChannels;
    // Starts with the frame on both sides, so that the minimum width of the whole grid still
    // leaves all the columns their room.
    int least = 2 * grid.frameWidth();
    for (int column = 0; column < grid.columnCount(); ++column) {
        const int needs = grid.fontMetrics().horizontalAdvance(grid.Cells(column, 0)) + kCaptionInsetAndGap;
        if (needs > grid.columnWidth(column))
            grid.setColumnWidth(column, needs);
        least += grid.columnWidth(column);
    }
    // Set after the loop, because a stretched column reports the width it was given by the layout
    // and not the one it needs.
    grid.horizontalHeader()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    grid.setMinimumWidth(least);
}

// Draws captions, numbers and names as text, and the colour cells as swatches. The painter is
// saved and restored around it so that pen, brush and clipping do not carry over to the next cell.
void TFormChartRecorderOptions::StringGridSecChannelsDrawCell(int column, int row, const QRect& rect, QPainter& canvas)
{
    canvas.save();
    const bool enabled = StringGridSecChannels->isEnabled();
    if (row == 0 || column < kColourColumn) {
        // A disabled grid shows no names, while the captions and row numbers remain and are drawn
        // in grey. The painter must be restored on this early way out too.
        if (!enabled && row > 0 && column > 0) {
            canvas.restore();
            return;
        }
        canvas.fillRect(rect, Qt::white);
        canvas.setPen(enabled ? palette().color(QPalette::WindowText) : QColor(Qt::gray));
        canvas.setClipRect(rect);
        canvas.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                        StringGridSecChannels->Cells(column, row));
    } else {
        const int index = row - 1;
        // An empty row has a colour stored as well, but it is not shown until a channel is chosen.
        if (index >= 0 && index < 3 && m_secondary[static_cast<std::size_t>(index)] > 0) {
            // A quarter is left free on each side and 4 pixels above and below: in a cell of 60 by
            // 17 the swatch is 30 by 9.
            const int inset = rect.width() / 4;
            const QRect swatch = rect.adjusted(inset, 4, -inset, -4);
            canvas.setPen(palette().color(QPalette::WindowText));
            canvas.setBrush(ColorToQColor(m_secondaryColours[static_cast<std::size_t>(index)]));
            // With a thin pen drawRect covers one pixel more than the rectangle's width and
            // height, so one is taken off to stay within the swatch.
            canvas.drawRect(swatch.adjusted(0, 0, -1, -1));
        }
    }
    canvas.restore();
}

// Reached from the button and from a double click on a row, hence its own test of the row and of
// the enabled state.
void TFormChartRecorderOptions::ButtonExtraChannelSelectClick()
{
    const int index = CurrentSecondary();
    if (index < 0 || !StringGridSecChannels->isEnabled())
        return;
    // The main channel and all three secondary ones are refused, so a channel cannot be charted
    // twice. The row's present channel is among them and is also passed on its own to the dialog.
    IdentSet refused{m_channel};
    for (std::int16_t id : m_secondary)
        refused.insert(id);
    TFormChannelSelect picker(this, CurrentChannelListFiler(), false, refused, false,
                              m_secondary[static_cast<std::size_t>(index)]);
    picker.setWindowTitle(QStringLiteral("Select from Similar Channels"));
    picker.ButtonHelp->hide();
    // Offers only channels whose units match the main one, since they share its limits and its
    // scale.
    picker.AddFilter(std::make_unique<ChannelSelectMatchUnits>(m_channelUnits));
    if (ExecDialog(picker) == QDialog::Accepted) {
        m_secondary[static_cast<std::size_t>(index)] = picker.GetSelectedChannel();
        FillSecondaryChannels();
    }
    // Names can be edited in the picker even if it is then cancelled, so this stands outside the
    // test for acceptance.
    if (picker.ChannelsEdited)
        RefreshChannelNames();
}

void TFormChartRecorderOptions::ButtonExtraChannelClearClick()
{
    const int index = CurrentSecondary();
    if (index < 0)
        return;
    // The second button, No, is the default, so pressing Enter by reflex does not clear the
    // channel.
    if (ShowMessageBox(QStringLiteral("Are you sure you want to clear the selected channel ?"), windowTitle(),
                       MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) != IDYES)
        return;
    // Zero marks an empty row; its colour is kept for the next channel chosen there.
    m_secondary[static_cast<std::size_t>(index)] = 0;
    FillSecondaryChannels();
}

void TFormChartRecorderOptions::ButtonExtraChannelColorClick()
{
    const int index = CurrentSecondary();
    if (index < 0)
        return;
    ColorDialog1->setCurrentColor(ColorToQColor(m_secondaryColours[static_cast<std::size_t>(index)]));
    if (ExecDialog(*ColorDialog1) != QDialog::Accepted)
        return;
    // Stored in the array and not in a panel, because the secondary rows have no colour panel of
    // their own.
    m_secondaryColours[static_cast<std::size_t>(index)] = QColorToColor(ColorDialog1->currentColor());
    FillSecondaryChannels();
}

// Shows names again without the reset that ShowChannel makes, so limits, markers and secondary
// channels survive.
void TFormChartRecorderOptions::RefreshChannelNames()
{
    SetControlChannelName(EditChannel, m_channel);
    FillSecondaryChannels();
}

void TFormChartRecorderOptions::ButtonSelectChannelClick()
{
    bool edited = false;
    // The list runs first, whatever comes of it. An edit counts like a new choice, because the
    // channel's units or range may have changed even if the same channel stays; the secondary
    // channels are cleared in both cases.
    if (SelectChannelFromList(this, m_channel, m_channels, edited) || edited)
        ShowChannel();
    if (edited)
        RefreshChannelNames();
}

// By the time a field receives FocusOut, Qt already reports the widget that gains the focus, so
// the test for Cancel works from inside the event filter.
void TFormChartRecorderOptions::ValidateOnExit(QLineEdit* sender)
{
    // Leaving a field for Cancel, or leaving it empty, is not checked.
    if (QApplication::focusWidget() == ButtonCancel || sender == nullptr || sender->text().isEmpty())
        return;
    ValidateEntries(sender);
}

// With a field given, checks just that one; with null, checks them all and then the rules that
// span several fields. The first failure ends the check with false, so the user meets one message
// at a time.
bool TFormChartRecorderOptions::ValidateEntries(QLineEdit* only)
{
    auto asked = [only](const QLineEdit* field) { return only == nullptr || only == field; };
    // Asked only in the full check, so that a user can leave other fields before choosing a
    // channel.
    if (only == nullptr && !m_channelKnown) {
        PageControl1->setCurrentWidget(TabSheetChannels);
        Inform(QStringLiteral("You should select a channel to proceed."));
        ButtonSelectChannel->setFocus();
        return false;
    }
    // A field that was not asked for counts as valid, which lets the same chain serve both kinds
    // of call.
    auto units = [&](QLineEdit* field, const QString& name) {
        return !asked(field)
            || ValidateUnitsShortEdit(field, kInt16Min, kInt16Max, name, this, m_channelUnits, true, true);
    };
    if (!units(EditMinValue, QStringLiteral("minimum value")) || !units(EditMaxValue, QStringLiteral("maximum value")))
        return false;
    // isHidden tells of the group itself and not of its page, so markers on a tab that is not in
    // front are still checked.
    if (!GroupBoxMinLine->isHidden() && !units(EditMinLineVal, QStringLiteral("marker line 1 value")))
        return false;
    if (!GroupBoxMaxLine->isHidden() && !units(EditMaxLineVal, QStringLiteral("marker line 2 value")))
        return false;
    // The limits also keep the multiplication in ApplyToGauge within 32 bits: 100000 times 100 is
    // 10,000,000.
    if (asked(EditDuration)
        && !ValidateUnitsUIntEdit(EditDuration, 1, IsDistanceAxis() ? 10000u : 100000u, QStringLiteral("duration"),
                                  this, m_axisUnits, true, true))
        return false;
    if (asked(EditHorizDivisions)
        && !ValidateSpinEdit(EditHorizDivisions, *UpDownHorizDivisions, QStringLiteral("horizontal divisions"), this,
                             true))
        return false;
    if (asked(EditVertDivisions)
        && !ValidateSpinEdit(EditVertDivisions, *UpDownVertDivisions, QStringLiteral("vertical divisions"), this, true))
        return false;
    if (asked(EditTraceWidth)
        && !ValidateSpinEdit(EditTraceWidth, *UpDownTraceWidth, QStringLiteral("trace width"), this, true))
        return false;
    // Left out of the check of a single field, because a user who moves both limits may pass
    // through a state where they cross. Raw values are compared, so two texts that convert to the
    // same raw value are refused as well.
    if (only == nullptr && RawOf(EditMinValue) >= RawOf(EditMaxValue)) {
        Inform(QStringLiteral("The maximum value must be greater than the minimum value."));
        // The field may lie on a page that is not in front, and it has to be on view before it can
        // take the focus.
        PageControl1->setCurrentWidget(TabSheetChannels);
        EditMinValue->selectAll();
        EditMinValue->setFocus();
        return false;
    }
    return true;
}

// Writes the dialog's state to the gauge without any checks of its own, so a full ValidateEntries
// has to have succeeded. A setting added to the constructor's loading part needs its counterpart
// here.
void TFormChartRecorderOptions::ApplyToGauge()
{
    m_chart.SetChannelId(m_channel);
    m_chart.SetMinValue(RawOf(EditMinValue));
    m_chart.SetMaxValue(RawOf(EditMaxValue));
    const bool distance = CheckBoxUseReferenceLap->isChecked();
    m_chart.SetUseReferenceLap(distance);
    const std::uint32_t span = m_axisUnits.TextToRawU32(UnicodeToAnsi(EditDuration->text()));
    // Reverses the division made in the constructor: a raw span of 60 on the time axis is stored
    // as 6000.
    m_chart.SetHistoryLength(distance ? span : span * 100);
    // Taken from the edit and not from the spin box, because typed figures do not pass through the
    // link made in UpDown. Text that is no number would give 0.
    m_chart.SetHorizDivisions(EditHorizDivisions->text().toInt());
    m_chart.SetVertDivisions(EditVertDivisions->text().toInt());
    m_chart.SetLineColor(PanelTraceColor->Colour());
    m_chart.SetGraphBackColor(PanelGraphBackColor->Colour());
    m_chart.SetReferenceColor(PanelReferenceLapColor->Colour());
    ApplyFont();
    for (int index = 0; index < 3; ++index) {
        m_chart.SetExtraChannelId(index, m_secondary[static_cast<std::size_t>(index)]);
        m_chart.SetExtraChannelColor(index, m_secondaryColours[static_cast<std::size_t>(index)]);
    }
    m_chart.SetTraceWidth(EditTraceWidth->text().toInt());
    m_chart.SetShowZeroLine(CheckBoxShowZeroLine->isChecked());
    m_chart.SetZeroLineColor(PanelZeroLineColor->Colour());
    m_chart.SetShowMinLine(CheckBoxShowMinLine->isChecked());
    // Marker values are written whether or not their line is shown, so a line that is switched off
    // keeps its place for later.
    m_chart.SetMinLineValue(RawOf(EditMinLineVal));
    m_chart.SetMinLineColor(PanelMinLineColor->Colour());
    m_chart.SetShowMaxLine(CheckBoxShowMaxLine->isChecked());
    m_chart.SetMaxLineValue(RawOf(EditMaxLineVal));
    m_chart.SetMaxLineColor(PanelMaxLineColor->Colour());
}

bool TFormChartRecorderOptions::eventFilter(QObject* watched, QEvent* event)
{
    // Consumed, so the double click does not also select a word in the read-only field.
    if (watched == EditChannel && event->type() == QEvent::MouseButtonDblClick) {
        ButtonSelectChannelClick();
        return true;
    }
    // Not consumed: the field still needs the event to end its own editing, so it goes on to the
    // base class after the check.
    if (event->type() == QEvent::FocusOut) {
        for (QLineEdit* edit : {static_cast<QLineEdit*>(EditMinValue), static_cast<QLineEdit*>(EditMaxValue),
                                static_cast<QLineEdit*>(EditVertDivisions), static_cast<QLineEdit*>(EditTraceWidth),
                                static_cast<QLineEdit*>(EditDuration), static_cast<QLineEdit*>(EditHorizDivisions),
                                static_cast<QLineEdit*>(EditMinLineVal), static_cast<QLineEdit*>(EditMaxLineVal)}) {
            if (watched == edit)
                ValidateOnExit(edit);
        }
    }
    return TFormGaugeOptions::eventFilter(watched, event);
}

// The dialog holds a reference to the gauge and lives just for this call, so the gauge has to stay
// alive until Run returns. The result is whatever Run reports.
bool RunChartRecorderOptions(TChartRecorder2& gauge)
{
    TFormChartRecorderOptions dialog(&gauge, gauge.GetChannelList(), nullptr);
    return dialog.Run();
}
