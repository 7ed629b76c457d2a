/*
 * Builds the options dialog of one compass, loads it from the gauge and writes the fields back on
 * request. The constructor lays out the pages, fills the lists and loads the gauge's settings
 * last; ApplyToGauge later reads the same controls. In between, edits to these fields live in the
 * widgets alone. The two lists carry their meaning in each item's integer data, which loading and
 * applying both rely on.
 */
#include "telemetry/gauges/form_compass_options.h"

#include "app/controls/std_controls.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/compass_gauge.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TFormCompassOptions::TFormCompassOptions(TCompass* gauge, ChannelList* channels, QWidget* owner)
    : TFormChannelGaugeOptions(*gauge, QStringLiteral("Compass Options"), channels, owner), m_compass(*gauge)
{
    setObjectName(QStringLiteral("FormCompassOptions"));
    QVBoxLayout* channelPage = LayOutPages();
    QGridLayout* textGrid = nullptr;
    QWidget* text = TextGroup(TabSheetChannel, textGrid);
    CheckBoxShowCurrentValue = new TStdCheckBox(QStringLiteral("Display Numeric &Value"), text);
    CheckBoxShowCurrentValue->setObjectName(QStringLiteral("CheckBoxShowCurrentValue"));
    textGrid->addWidget(CheckBoxShowCurrentValue, 3, 1, 1, 2);
    channelPage->addWidget(text);
    auto* ticks = new QGroupBox(QStringLiteral("Ticks"), TabSheetChannel);
    auto* tickGrid = new QGridLayout(ticks);
    auto list = [&](int row, const QString& caption, const char* name) {
        auto* combo = new TStdComboBox(ticks);
        combo->setObjectName(QString::fromLatin1(name));
        // The data of each item is its position, so None, 4, 8 and 16 carry 0, 1, 2 and 3.
        // ApplyToGauge casts that number straight to the compass enums, so a new or moved item has
        // to stay in line with both enums.
        int value = 0;
        for (const char* item : {"None", "4", "8", "16"})
            combo->addItem(QString::fromLatin1(item), value++);
        auto* label = new QLabel(caption, ticks);
        label->setBuddy(combo);
        tickGrid->addWidget(label, row, 0);
        tickGrid->addWidget(combo, row, 1);
        return combo;
    };
    ComboBoxPoints = list(0, QStringLiteral("&Number of Ticks :"), "ComboBoxPoints");
    ComboBoxLabels = list(1, QStringLiteral("Number of &Direction Labels :"), "ComboBoxLabels");
    channelPage->addWidget(ticks);

    PageControl1->addTab(TabSheetOptions, QStringLiteral("Options"));
    auto* optionsPage = new QVBoxLayout(TabSheetOptions);
    auto* colours = new QGroupBox(QStringLiteral("Colors"), TabSheetOptions);
    auto* colourGrid = new QGridLayout(colours);
    PanelIndicatorColor = ColourChoice(colours, "ButtonIndicatorColor", QStringLiteral("&Indicator..."),
                                       "PanelIndicatorColor", m_compass.GetIndicatorColor());
    PanelGraphBackColor = ColourChoice(colours, "ButtonGraphBackColor", QStringLiteral("&Background..."),
                                       "PanelGraphBackColor", m_compass.GetGraphBackColor());
    PanelTickColor =
        ColourChoice(colours, "ButtonTickColor", QStringLiteral("&Ticks..."), "PanelTickColor", m_compass.GetPointColor());
    int row = 0;
    for (TColourPanel* panel : {PanelIndicatorColor, PanelGraphBackColor, PanelTickColor}) {
        colourGrid->addWidget(panel->Button, row, 0);
        colourGrid->addWidget(panel, row++, 1);
    }
    optionsPage->addWidget(colours);

    PageControl1->setCurrentWidget(TabSheetChannel);
    // UpdateChannel overwrites the label with the channel's text, so the gauge's own caption is
    // loaded after it. The other way round, merely opening the dialog would lose a caption the
    // user had chosen.
    UpdateChannel();
    SelectComboObjectOrFirst(*ComboBoxPoints, m_compass.GetPointOptions());
    SelectComboObjectOrFirst(*ComboBoxLabels, m_compass.GetLabelOptions());
    EditLabel->setText(AnsiToUnicode(m_compass.GetCaption()));
    CheckBoxShowCurrentValue->setChecked(m_compass.GetShowCurrentValue());
}

void TFormCompassOptions::UpdateChannel()
{
    // The label is copied from EditChannel, so the channel field is brought up to date first.
    // Whatever was typed into the label is replaced here.
    ShowChannelName();
    EditLabel->setText(EditChannel->text());
}

void TFormCompassOptions::ApplyToGauge()
{
    m_compass.SetChannelId(m_channel);
    m_compass.SetIndicatorColor(PanelIndicatorColor->Colour());
    m_compass.SetGraphBackColor(PanelGraphBackColor->Colour());
    m_compass.SetPointColor(PanelTickColor->Colour());
    // Takes the item's data, not its text: with "8" selected the number cast to the enum is 2.
    m_compass.SetPointOptions(static_cast<TCompass::eCOMPASS_POINTS>(GetComboObject(*ComboBoxPoints)));
    m_compass.SetLabelOptions(static_cast<TCompass::eCOMPASS_LABELS>(GetComboObject(*ComboBoxLabels)));
    m_compass.SetCaption(UnicodeToAnsi(EditLabel->text()));
    m_compass.SetShowCurrentValue(CheckBoxShowCurrentValue->isChecked());
    ApplyFont();
}
