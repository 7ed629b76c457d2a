#include "telemetry/gauges/form_range_gauge_options.h"

#include "app/controls/std_controls.h"
#include "platform/ansi_text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

template <class Widget>
Widget* Named(Widget* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace

TFormRangeGaugeOptions::TFormRangeGaugeOptions(TTelemetryGauge& gauge, const QString& caption, ChannelList* channels,
                                               QWidget* owner, const char* markerColourSuffix)
    : TFormChannelGaugeOptions(gauge, caption, channels, owner)
{
    GroupBoxRange = Named(new QGroupBox(QStringLiteral("Range"), TabSheetChannel), QStringLiteral("GroupBoxRange"));
    m_rangeGrid = new QGridLayout(GroupBoxRange);
    auto rangeRow = [&](int row, const QString& caption, const char* name, TStdEdit*& field, QLabel*& label,
                        QLabel*& units) {
        const QString base = QString::fromLatin1(name);
        field = Named(new TStdEdit(GroupBoxRange), QStringLiteral("Edit") + base);
        label = Named(new QLabel(caption, GroupBoxRange), QStringLiteral("Label") + base);
        label->setBuddy(field);
        units = Named(new QLabel(GroupBoxRange), QStringLiteral("Label") + base + QStringLiteral("Units"));
        m_rangeGrid->addWidget(label, row, 0);
        m_rangeGrid->addWidget(field, row, 1);
        m_rangeGrid->addWidget(units, row, 2);
    };
    rangeRow(0, QStringLiteral("&Minimum Value :"), "MinValue", EditMinValue, LabelMinValue, LabelMinValueUnits);
    rangeRow(1, QStringLiteral("M&aximum Value :"), "MaxValue", EditMaxValue, LabelMaxValue, LabelMaxValueUnits);

    const QString suffix = QString::fromLatin1(markerColourSuffix);
    auto marker = [&](int index, const QString& caption, const QString& buttonCaption, TStdCheckBox*& box,
                      TStdEdit*& field, QLabel*& units, TColourPanel*& colour) {
        const QString n = QString::number(index + 1);
        box = Named(new TStdCheckBox(caption, this), QStringLiteral("CheckBoxMarker") + n);
        field = Named(new TStdEdit(this), QStringLiteral("EditMarker") + n);
        units = Named(new QLabel(this), QStringLiteral("LabelMarker") + n + QStringLiteral("Units"));
        const QByteArray button = (QStringLiteral("ButtonMarker") + n + suffix).toLatin1();
        const QByteArray panel = (QStringLiteral("PanelMarker") + n + suffix).toLatin1();
        colour = ColourChoice(this, button.constData(), buttonCaption, panel.constData(), clWhite);
    };
    marker(0, QStringLiteral("Show Marker &1 at"), QStringLiteral("&Color..."), CheckBoxMarker1, EditMarker1,
           LabelMarker1Units, PanelMarker1Colour);
    marker(1, QStringLiteral("Show Marker &2 at"), QStringLiteral("C&olor..."), CheckBoxMarker2, EditMarker2,
           LabelMarker2Units, PanelMarker2Colour);
}

QVBoxLayout* TFormRangeGaugeOptions::LayOutRangePages()
{
    QVBoxLayout* channelPage = LayOutPages();
    channelPage->addWidget(GroupBoxRange);
    QGridLayout* textGrid = nullptr;
    channelPage->addWidget(TextGroup(TabSheetChannel, textGrid));
    TabSheetMarkers = Named(new QWidget(PageControl1), QStringLiteral("TabSheetMarkers"));
    PageControl1->addTab(TabSheetMarkers, QStringLiteral("Indicator and Markers"));
    return new QVBoxLayout(TabSheetMarkers);
}

void TFormRangeGaugeOptions::PlaceMarkerRows(QWidget* group, QGridLayout* grid, int row)
{
    for (int index = 0; index < 2; ++index) {
        TColourPanel* colour = index == 0 ? PanelMarker1Colour : PanelMarker2Colour;
        QLabel* units = index == 0 ? LabelMarker1Units : LabelMarker2Units;
        QWidget* widgets[] = {MarkerBox(index), MarkerField(index), units, colour->Button, colour};
        for (int column = 0; column < 5; ++column) {
            widgets[column]->setParent(group);
            grid->addWidget(widgets[column], row + index, column);
        }
    }
}

void TFormRangeGaugeOptions::ShowChannelRange()
{
    const bool found = ShowChannelName();
    const QString units = found ? AnsiToUnicode(m_units.GetBracketedAbbreviation(true)) : QString();
    for (QLabel* label : {LabelMinValueUnits, LabelMaxValueUnits, LabelMarker1Units, LabelMarker2Units})
        label->setText(units);
    const bool range = found && m_entry.DisplayMin < m_entry.DisplayMax;
    EditMinValue->setText(range ? FieldText(m_entry.DisplayMin) : QString());
    EditMaxValue->setText(range ? FieldText(m_entry.DisplayMax) : QString());
    EditMarker1->clear();
    EditMarker2->clear();
    for (QWidget* control : std::initializer_list<QWidget*>{EditMinValue, EditMaxValue, CheckBoxMarker1, CheckBoxMarker2})
        control->setEnabled(found);
    LabelMinValue->setEnabled(found);
    LabelMaxValue->setEnabled(found);
}

void TFormRangeGaugeOptions::LoadRange(std::int16_t min, std::int16_t max, const std::function<bool(int)>& shown,
                                       const std::function<std::int16_t(int)>& point)
{
    if (!m_channelFound)
        return;
    EditMinValue->setText(FieldText(min));
    EditMaxValue->setText(FieldText(max));
    for (int marker = 0; marker < 2; ++marker) {
        if (!shown(marker))
            continue;
        MarkerField(marker)->setText(FieldText(point(marker)));
        MarkerBox(marker)->setChecked(true);
    }
}

bool TFormRangeGaugeOptions::CheckRangeEntries(QLineEdit* only, const std::function<bool(QLineEdit*)>& extra)
{
    auto wanted = [only](const QLineEdit* field) { return only == nullptr || only == field; };
    if (only == nullptr && !m_channelFound)
        return RefuseWithoutChannel();
    if (wanted(EditMinValue) && !CheckUnitsField(EditMinValue, QStringLiteral("minimum value")))
        return false;
    if (wanted(EditMaxValue) && !CheckUnitsField(EditMaxValue, QStringLiteral("maximum value")))
        return false;
    if (extra && !extra(only))
        return false;
    for (int marker = 0; marker < 2; ++marker) {
        QLineEdit* field = MarkerField(marker);
        const QString name = QStringLiteral("marker ") + QString::number(marker + 1);
        if (wanted(field) && !field->text().isEmpty() && !CheckUnitsField(field, name))
            return false;
    }
    if (only == nullptr && RawOf(EditMinValue) >= RawOf(EditMaxValue)) {
        PageControl1->setCurrentWidget(TabSheetChannel);
        Inform(QStringLiteral("The maximum value must be greater than the minimum value."));
        EditMinValue->selectAll();
        EditMinValue->setFocus();
        return false;
    }
    return true;
}

void TFormRangeGaugeOptions::ApplyMarkers(const std::function<void(int, bool)>& setShown,
                                          const std::function<void(int, std::int16_t)>& setPoint) const
{
    for (int marker = 0; marker < 2; ++marker) {
        TStdCheckBox* box = MarkerBox(marker);
        TStdEdit* field = MarkerField(marker);
        if (box->isChecked() && box->isEnabled() && !field->text().isEmpty()) {
            setShown(marker, true);
            setPoint(marker, RawOf(field));
        } else {
            setShown(marker, false);
        }
    }
}
