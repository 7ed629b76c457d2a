/*
 * Builds the options dialog of a graph that plots one channel against another, checks the entries
 * and stores them in the gauge. The Y axis uses the channel, entry and units kept by the base
 * class, while the X axis has its own copies in m_xChannel, m_xUnits and m_xFound. ShowChannelX
 * and ShowChannelY refresh an axis after its channel changes and fill in that channel's display
 * range. ValidateEntries serves both a single field and the whole dialog. ApplyToGauge converts
 * the limit texts with the same units that were used to check them, so it relies on a full check
 * having passed.
 */
#include "telemetry/gauges/form_xy_graph_options.h"

#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filers.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/channel_pick.h"
#include "telemetry/gauges/xy_graph.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Returns the widget it was given, with its own type kept, so a widget can be created, named and
// assigned in one expression.
template <class Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Pairs a text field with a spin box so narrow that little more than its arrows shows; the field
// holds the value that is checked and applied. The link made here runs one way, from the arrows to
// the field.
QSpinBox* UpDown(QWidget* parent, const char* name, TStdEdit* field, int minimum, int maximum, std::int64_t value)
{
    auto* arrows = Named(new QSpinBox(parent), name);
    arrows->setRange(minimum, maximum);
    arrows->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    arrows->setFixedWidth(18);
    // Only the arrows are clamped, while the field shows the gauge's value as it is: 150 with a
    // range of 0 to 100 puts the arrows at 100 and "150" in the field. The 64-bit parameter lets a
    // large unsigned count arrive here without turning negative.
    arrows->setValue(static_cast<int>(std::clamp<std::int64_t>(value, minimum, maximum)));
    field->setText(QString::number(value));
    // Connected after setValue, so that the clamped start value does not overwrite the field. With
    // the field as context object, Qt drops the connection when the field is destroyed.
    QObject::connect(arrows, &QSpinBox::valueChanged, field, [field](int v) { field->setText(QString::number(v)); });
    return arrows;
}

} // namespace

// The gauge must not be null, as it is dereferenced in the initialisers. The first value of
// m_xUnits only fills the member until ShowChannelX finds a channel; m_xFound tells whether the
// units can be used.
TFormXYGraphOptions::TFormXYGraphOptions(TXYGraph* gauge, ChannelList* channels, QWidget* owner)
    : TFormChannelGaugeOptions(*gauge, QStringLiteral("X-Y Graph Options"), channels, owner)
    , m_graph(*gauge)
    , m_xChannel(gauge->GetSecondChannelId())
    , m_xUnits(22, 0, 0, -1)
{
    setObjectName(QStringLiteral("FormXYGraphOptions"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(ButtonRow());
    PageControl1->setTabText(PageControl1->indexOf(TabSheetChannel), QStringLiteral("Channels"));
    auto* channelsPage = new QVBoxLayout(TabSheetChannel);

    // The Y names are second pointers to the base class's widgets, not new ones, so what the base
    // class does with EditChannel shows up in the Y group.
    EditChannelY = EditChannel;
    EditChannelY->setObjectName(QStringLiteral("EditChannelY"));
    ButtonSelectChannelY = ButtonSelectChannel;
    ButtonSelectChannelY->setObjectName(QStringLiteral("ButtonSelectChannelY"));
    // The two buttons share a page, so this one takes Alt+E and leaves Alt+S to the X button. The
    // captions of the two axes below also use different letters for the same reason.
    ButtonSelectChannelY->setText(QStringLiteral("S&elect..."));
    EditChannelX = Named(new TStdChannelField(this), "EditChannelX");
    EditChannelX->setReadOnly(true);
    // Lets eventFilter see a double click on the read-only field and open the channel choice.
    EditChannelX->installEventFilter(this);
    ButtonSelectChannelX = Named(new TStdButton(QStringLiteral("&Select..."), this), "ButtonSelectChannelX");
    // In a QDialog a push button is auto-default, so Enter could press this one instead of OK.
    ButtonSelectChannelX->setAutoDefault(false);
    connect(ButtonSelectChannelX, &QPushButton::clicked, this, &TFormXYGraphOptions::ButtonSelectChannelXClick);

    struct AxisCaptions {
        const char* Group;
        const char* Min;
        const char* Max;
        const char* Divisions;
        const char* ZeroLine;
    };
    // Builds the group of one axis and hands the new widgets back through the reference
    // parameters. It returns the row of the divisions field because the spin box can only be made
    // afterwards, once that field exists; the caller then adds it to the row.
    auto axis = [&](const AxisCaptions& captions, TStdChannelField* channel, TStdButton* select, TStdEdit*& min,
                    TStdEdit*& max, TStdEdit*& divisions, TStdCheckBox*& zero, QLabel* (&units)[2],
                    QLabel* (&limitLabels)[2], const char* minName, const char* maxName, const char* divisionsName,
                    const char* zeroName) {
        auto* group = new QGroupBox(QString::fromLatin1(captions.Group), TabSheetChannel);
        auto* grid = new QGridLayout(group);
        grid->addWidget(new QLabel(QStringLiteral("Channel :"), group), 0, 0);
        channel->setParent(group);
        select->setParent(group);
        grid->addWidget(channel, 0, 1, 1, 2);
        grid->addWidget(select, 0, 3);
        min = Named(new TStdEdit(group), minName);
        max = Named(new TStdEdit(group), maxName);
        int row = 1;
        for (auto [field, caption] : {std::pair{min, captions.Min}, std::pair{max, captions.Max}}) {
            auto* label = new QLabel(QString::fromUtf8(caption), group);
            label->setBuddy(field);
            auto* unit = new QLabel(group);
            // The name is derived from the field's: "EditXMinValue" becomes "LabelXMinValue" and
            // then "LabelXMinValueUnits".
            unit->setObjectName(field->objectName().replace(QStringLiteral("Edit"), QStringLiteral("Label"))
                                + QStringLiteral("Units"));
            // Row 0 holds the channel, so the minimum in row 1 goes to index 0 and the maximum in
            // row 2 to index 1. The ShowChannel methods use these arrays to set the unit texts and
            // to enable the captions.
            units[row - 1] = unit;
            limitLabels[row - 1] = label;
            grid->addWidget(label, row, 0);
            grid->addWidget(field, row, 1);
            grid->addWidget(unit, row, 2);
            ++row;
        }
        divisions = Named(new TStdEdit(group), divisionsName);
        auto* divisionsLabel = new QLabel(QString::fromLatin1(captions.Divisions), group);
        divisionsLabel->setBuddy(divisions);
        grid->addWidget(divisionsLabel, row, 0);
        auto* divisionsRow = new QHBoxLayout();
        divisionsRow->addWidget(divisions);
        grid->addLayout(divisionsRow, row, 1);
        zero = Named(new TStdCheckBox(QString::fromLatin1(captions.ZeroLine), group), zeroName);
        grid->addWidget(zero, row + 1, 1, 1, 2);
        channelsPage->addWidget(group);
        return divisionsRow;
    };
    QHBoxLayout* xDivisions = axis({"X axis", "&Minimum Value :", "M&aximum Value :", "&Divisions :", "Show &Zero Line"},
                                   EditChannelX, ButtonSelectChannelX, EditXMinValue, EditXMaxValue, EditXDivisions,
                                   CheckBoxXShowZeroLine, m_xUnitLabels, m_xLimitLabels, "EditXMinValue",
                                   "EditXMaxValue", "EditXDivisions", "CheckBoxXShowZeroLine");
    // At least one division is needed, whereas the trail length further down may be 0.
    UpDownXDivisions = UpDown(EditXDivisions->parentWidget(), "UpDownXDivisions", EditXDivisions, 1, 100,
                              m_graph.GetXDivisions());
    xDivisions->addWidget(UpDownXDivisions);
    QHBoxLayout* yDivisions = axis({"Y axis", "Mi&nimum Value :", "Ma&ximum Value :", "Di&visions :", "Sho&w Zero Line"},
                                   EditChannelY, ButtonSelectChannelY, EditYMinValue, EditYMaxValue, EditYDivisions,
                                   CheckBoxYShowZeroLine, m_yUnitLabels, m_yLimitLabels, "EditYMinValue",
                                   "EditYMaxValue", "EditYDivisions", "CheckBoxYShowZeroLine");
    UpDownYDivisions = UpDown(EditYDivisions->parentWidget(), "UpDownYDivisions", EditYDivisions, 1, 100,
                              m_graph.GetYDivisions());
    yDivisions->addWidget(UpDownYDivisions);

    PageControl1->addTab(TabSheetOptions, QStringLiteral("Options"));
    auto* optionsPage = new QVBoxLayout(TabSheetOptions);
    auto* colours = new QGroupBox(QStringLiteral("Colors"), TabSheetOptions);
    auto* colourGrid = new QGridLayout(colours);
    PanelGraphBackColor = ColourChoice(colours, "ButtonGraphBackColor", QStringLiteral("&Background..."),
                                       "PanelGraphBackColor", m_graph.GetGraphBackColor());
    PanelIndicatorColor = ColourChoice(colours, "ButtonIndicatorColor", QStringLiteral("&Indicator..."),
                                       "PanelIndicatorColor", m_graph.GetPointColor());
    int row = 0;
    for (TColourPanel* panel : {PanelGraphBackColor, PanelIndicatorColor}) {
        colourGrid->addWidget(panel->Button, row, 0);
        colourGrid->addWidget(panel, row++, 1);
    }
    optionsPage->addWidget(colours);
    auto* trail = new QGroupBox(QStringLiteral("Trail"), TabSheetOptions);
    auto* trailRow = new QHBoxLayout(trail);
    EditRetainedPoints = Named(new TStdEdit(trail), "EditRetainedPoints");
    auto* show = new QLabel(QStringLiteral("&Show the last "), trail);
    show->setBuddy(EditRetainedPoints);
    trailRow->addWidget(show);
    trailRow->addWidget(EditRetainedPoints);
    UpDownRetainedPoints = UpDown(trail, "UpDownRetainedPoints", EditRetainedPoints, 0, 100, m_graph.GetRetainedPoints());
    trailRow->addWidget(UpDownRetainedPoints);
    trailRow->addWidget(new QLabel(QStringLiteral("points"), trail));
    optionsPage->addWidget(trail);
    QGridLayout* textGrid = nullptr;
    optionsPage->addWidget(TextGroup(TabSheetOptions, textGrid));

    // The label field is left out, since ValidateEntries has no rule for it.
    ValidateOnExit({EditXMinValue, EditXMaxValue, EditXDivisions, EditYMinValue, EditYMaxValue, EditYDivisions,
                    EditRetainedPoints});

    PageControl1->setCurrentWidget(TabSheetChannel);
    // These calls fill the limits with the channels' display ranges and propose a label, so the
    // gauge's stored limits and caption have to be written after them. During the first call
    // m_xFound is still false, so a label can only be proposed by the second.
    ShowChannelY();
    ShowChannelX();
    // Without a found channel there are no units to write a limit in, so its fields stay blank and
    // disabled.
    if (m_channelFound) {
        EditYMinValue->setText(FieldText(m_graph.GetYMinValue()));
        EditYMaxValue->setText(FieldText(m_graph.GetYMaxValue()));
    }
    if (m_xFound) {
        EditXMinValue->setText(AnsiToUnicode(m_xUnits.Raw16ToText(m_graph.GetXMinValue(), true)));
        EditXMaxValue->setText(AnsiToUnicode(m_xUnits.Raw16ToText(m_graph.GetXMaxValue(), true)));
    }
    if (EditXMinValue->isEnabled())
        EditXMinValue->setFocus();
    EditLabel->setText(AnsiToUnicode(m_graph.GetCaption()));
    CheckBoxXShowZeroLine->setChecked(m_graph.GetXShowZeroLine());
    CheckBoxYShowZeroLine->setChecked(m_graph.GetYShowZeroLine());
}

void TFormXYGraphOptions::ButtonSelectChannelXClick()
{
    bool edited = false;
    // The call runs before edited is read, so the axis is also refreshed when no channel was
    // picked but edited was set. Each refresh replaces typed X limits with the channel's display
    // range.
    if (SelectChannelFromList(this, m_xChannel, m_channels, edited) || edited)
        ShowChannelX();
}

void TFormXYGraphOptions::ShowChannelY()
{
    // The X name is written again too, as both axes draw on the same list and an entry may have
    // changed there.
    SetControlChannelName(EditChannelX, m_xChannel);
    const bool found = ShowChannelName();
    const QString units = found ? AnsiToUnicode(m_units.GetBracketedAbbreviation(true)) : QString();
    for (QLabel* label : m_yUnitLabels)
        label->setText(units);
    // A range counts only if its minimum is below its maximum; 0 and 0 leave both fields blank for
    // the user to fill in. Testing found first keeps m_entry from being used without a channel.
    const bool range = found && m_entry.DisplayMin < m_entry.DisplayMax;
    EditYMinValue->setText(range ? FieldText(m_entry.DisplayMin) : QString());
    EditYMaxValue->setText(range ? FieldText(m_entry.DisplayMax) : QString());
    for (QWidget* control : {static_cast<QWidget*>(EditYMinValue), static_cast<QWidget*>(EditYMaxValue),
                             static_cast<QWidget*>(m_yLimitLabels[0]), static_cast<QWidget*>(m_yLimitLabels[1])})
        control->setEnabled(found);
    ProposeLabel();
}

void TFormXYGraphOptions::ShowChannelX()
{
    SetControlChannelName(EditChannelX, m_xChannel);
    SetControlChannelName(EditChannelY, m_channel);
    // Cleared first, so a failed lookup leaves the axis marked as not found. m_xUnits then still
    // holds the previous channel's units, which is why its users test m_xFound.
    m_xFound = false;
    const ChannelList* list = GetMasterChannelList();
    CHANNEL_LIST_ENTRY entry;
    if (m_xChannel > 0 && list != nullptr && list->TryGetChannel(m_xChannel, entry)) {
        m_xUnits = DisplayUnits(entry.DataType, entry.Units, entry.DecimalExponent, -1);
        m_xFound = true;
    }
    const QString units = m_xFound ? AnsiToUnicode(m_xUnits.GetBracketedAbbreviation(true)) : QString();
    for (QLabel* label : m_xUnitLabels)
        label->setText(units);
    // entry is filled only by a successful lookup, so m_xFound must be tested before its limits
    // are read.
    const bool range = m_xFound && entry.DisplayMin < entry.DisplayMax;
    EditXMinValue->setText(range ? AnsiToUnicode(m_xUnits.Raw16ToText(entry.DisplayMin, true)) : QString());
    EditXMaxValue->setText(range ? AnsiToUnicode(m_xUnits.Raw16ToText(entry.DisplayMax, true)) : QString());
    for (QWidget* control : {static_cast<QWidget*>(EditXMinValue), static_cast<QWidget*>(EditXMaxValue),
                             static_cast<QWidget*>(m_xLimitLabels[0]), static_cast<QWidget*>(m_xLimitLabels[1])})
        control->setEnabled(m_xFound);
    ProposeLabel();
}

void TFormXYGraphOptions::ProposeLabel()
{
    // The dialog names the Y channel first, unlike the gauge's own caption.
    const ChannelList* list = GetMasterChannelList();
    // Both channels must be found, otherwise the label stays as it is. When they are, a typed
    // label is replaced: Y channel "Speed" and X channel "Throttle" give "Speed vs. Throttle".
    CHANNEL_LIST_ENTRY x;
    if (m_channelFound && m_xFound && list != nullptr && list->TryGetChannel(m_xChannel, x))
        EditLabel->setText(AnsiToUnicode(FixedFieldText(m_entry.Name, CHANNEL_LIST_ENTRY::kNameSize) + " vs. "
                                         + FixedFieldText(x.Name, CHANNEL_LIST_ENTRY::kNameSize)));
}

// Always returns false, so a check can refuse and leave in one statement. The widgets passed here
// sit on the Channels page, which is brought to the front first because a widget on a hidden page
// can't show the focus.
bool TFormXYGraphOptions::Refuse(const QString& text, QWidget* focus)
{
    PageControl1->setCurrentWidget(TabSheetChannel);
    Inform(text);
    // The target may be a select button, which has no text to mark; the cast then gives null and
    // only the focus is set.
    if (auto* field = qobject_cast<QLineEdit*>(focus))
        field->selectAll();
    focus->setFocus();
    return false;
}

// With a field given, only that field is checked. With none, the X channel is asked for first,
// then the entries are checked, and a missing Y channel is reported last. The first failure ends
// the check, so the user gets one message at a time.
bool TFormXYGraphOptions::ValidateEntries(QLineEdit* only)
{
    if (only == nullptr && !m_xFound)
        return Refuse(QStringLiteral("You should select an X axis channel to proceed."), ButtonSelectChannelX);
    // Limits are stored as raw 16-bit values, so -32768 to 32767 is the range an entry may have
    // before units are applied.
    constexpr std::int16_t kMin = std::numeric_limits<std::int16_t>::min();
    constexpr std::int16_t kMax = std::numeric_limits<std::int16_t>::max();
    // On a full check without a Y channel the entries are skipped, and the refusal at the end is
    // the only message.
    if (only != nullptr || m_channelFound) {
        auto wanted = [only](const QLineEdit* field) { return only == nullptr || only == field; };
        // spins and spinNames run in parallel and the loop counts to 3, so a new field needs an
        // entry in both and a higher count.
        const std::pair<TStdEdit*, QSpinBox*> spins[] = {
            {EditXDivisions, UpDownXDivisions}, {EditYDivisions, UpDownYDivisions}, {EditRetainedPoints, UpDownRetainedPoints}};
        const QString spinNames[] = {QStringLiteral("x axis divisions"), QStringLiteral("y axis divisions"),
                                     QStringLiteral("the number of old points to show")};
        for (int i = 0; i < 3; ++i) {
            if (wanted(spins[i].first) && !ValidateSpinEdit(spins[i].first, *spins[i].second, spinNames[i], this, true))
                return false;
        }
        // The units pointer does double duty: it converts the text, and comparing it with
        // &m_xUnits tells which axis the limit belongs to.
        const std::tuple<TStdEdit*, const DisplayUnits*, QString> limits[] = {
            {EditXMinValue, &m_xUnits, QStringLiteral("minimum x value")},
            {EditXMaxValue, &m_xUnits, QStringLiteral("maximum x value")},
            {EditYMinValue, &m_units, QStringLiteral("minimum y value")},
            {EditYMaxValue, &m_units, QStringLiteral("maximum y value")}};
        for (const auto& [field, units, name] : limits) {
            // A limit of an axis without units is not asked for yet.
            const bool known = units == &m_xUnits ? m_xFound : m_channelFound;
            if (wanted(field) && known && !ValidateUnitsShortEdit(field, kMin, kMax, name, this, *units, true, false))
                return false;
        }
        // A single field is not compared with its partner, so a range can be moved one end at a
        // time. Going from 0..100 to 200..300, the minimum is briefly 200 against a maximum of
        // 100, and that must not be refused on leaving the field.
        if (only != nullptr)
            return true;
        // Compares raw values and not texts, so the order is judged on what the gauge will store.
        // Equal limits are refused as well: 50 and 50 would leave an axis with no extent.
        if (m_xUnits.TextToRaw16(UnicodeToAnsi(EditXMinValue->text()))
            >= m_xUnits.TextToRaw16(UnicodeToAnsi(EditXMaxValue->text())))
            return Refuse(QStringLiteral("The maximum x value must be greater than the minimum x value."), EditXMinValue);
        if (m_units.TextToRaw16(UnicodeToAnsi(EditYMinValue->text()))
            >= m_units.TextToRaw16(UnicodeToAnsi(EditYMaxValue->text())))
            return Refuse(QStringLiteral("The maximum y value must be greater than the minimum y value."), EditYMinValue);
    }
    // Reached only by a full check, since a check of one field has returned above.
    if (!m_channelFound)
        return Refuse(QStringLiteral("You should select a Y axis channel to proceed."), ButtonSelectChannelY);
    return true;
}

// Does no checking of its own. Qt's toInt and toUInt give 0 for text that is not a number, and 0
// divisions lies below the range of 1 to 100 set for the arrows, so CheckFields must have accepted
// the entries.
void TFormXYGraphOptions::ApplyToGauge()
{
    m_graph.SetSecondChannelId(m_xChannel);
    m_graph.SetChannelId(m_channel);
    m_graph.SetXDivisions(EditXDivisions->text().toInt());
    m_graph.SetYDivisions(EditYDivisions->text().toInt());
    m_graph.SetRetainedPoints(static_cast<std::uint32_t>(EditRetainedPoints->text().toUInt()));
    // m_xUnits belongs to m_xChannel and m_units to m_channel, so limits and channels have to be
    // stored together: the same raw number can mean another value in another channel's units.
    m_graph.SetXMinValue(m_xUnits.TextToRaw16(UnicodeToAnsi(EditXMinValue->text())));
    m_graph.SetXMaxValue(m_xUnits.TextToRaw16(UnicodeToAnsi(EditXMaxValue->text())));
    m_graph.SetYMinValue(m_units.TextToRaw16(UnicodeToAnsi(EditYMinValue->text())));
    m_graph.SetYMaxValue(m_units.TextToRaw16(UnicodeToAnsi(EditYMaxValue->text())));
    m_graph.SetGraphBackColor(PanelGraphBackColor->Colour());
    m_graph.SetPointColor(PanelIndicatorColor->Colour());
    m_graph.SetCaption(UnicodeToAnsi(EditLabel->text()));
    m_graph.SetXShowZeroLine(CheckBoxXShowZeroLine->isChecked());
    m_graph.SetYShowZeroLine(CheckBoxYShowZeroLine->isChecked());
    ApplyFont();
}

bool TFormXYGraphOptions::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the handling here, so the field does not also react to the double click
    // by selecting text. Other events, those of the Y field included, go to the base class.
    if (watched == EditChannelX && event->type() == QEvent::MouseButtonDblClick) {
        ButtonSelectChannelXClick();
        return true;
    }
    return TFormChannelGaugeOptions::eventFilter(watched, event);
}
