/*
 * Builds the options dialog of a beacon gauge, fills it from the gauge, and writes the edited
 * settings back. The constructor arranges controls inherited from the base dialog and adds the
 * beacon number field and a disabled Options page. ValidateFields guards the beacon number, while
 * ApplyToGauge copies the font, caption, colour and number to the gauge. The gauge is held by
 * reference, so it must outlive the dialog.
 */
#include "online/simulate/form_simulate_beacon_gauge_options.h"

#include "app/controls/std_controls.h"
#include "online/simulate/simulate_gauge_button.h"
#include "platform/ansi_text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TFormSimulateBeaconGaugeOptions::TFormSimulateBeaconGaugeOptions(TSimulateGaugeBeacon* gauge, QWidget* owner)
    : TFormSimulateGaugeOptions(*gauge, QStringLiteral("Simulate Button Graph Options"), owner), m_beacon(*gauge)
{
    setObjectName(QStringLiteral("FormSimulateBeaconGaugeOptions"));
    PageControl1->setTabText(0, QStringLiteral("Beacon"));
    PageControl1->addTab(TabSheetOptions, QStringLiteral("Options"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(ButtonRow());
    // The user picks no channel here. The gauge's own channel is still read further down, because
    // the label text depends on it.
    EditChannel->hide();
    ButtonSelectChannel->hide();

    auto* beaconPage = new QVBoxLayout(TabSheetChannel);
    auto* number = new QGroupBox(QStringLiteral("Number"), TabSheetChannel);
    auto* numberLayout = new QGridLayout(number);
    numberLayout->addWidget(new QLabel(QStringLiteral("Beacon Number to set when button pressed : "), number), 0, 0);
    BeaconEdit = new TStdEdit(number);
    BeaconEdit->setObjectName(QStringLiteral("BeaconEdit"));
    numberLayout->addWidget(BeaconEdit, 0, 1);
    // Row 0 holds the prompt and the edit, so the five hint lines take rows 1 to 5, each spanning
    // both columns.
    int row = 1;
    for (const char* text : {"If using WN2 on CAN enter the beacon Mode and ID (Tens and Units). ",
                             "Examples for using WN2 on CAN:", "For a Mode of 1 and an ID of 5 enter 105.",
                             "For a Mode of 1 and an ID of 23 enter 123.",
                             "For all other beacon types enter only the beacon ID."})
        numberLayout->addWidget(new QLabel(QLatin1String(text), number), row++, 0, 1, 2);
    beaconPage->addWidget(number);
    QGridLayout* text = nullptr;
    beaconPage->addWidget(TextGroup(TabSheetChannel, text));
    beaconPage->addStretch(1);

    auto* options = new QVBoxLayout(TabSheetOptions);
    auto* values = new QGroupBox(QStringLiteral("Values"), TabSheetOptions);
    auto* valuesGrid = new QGridLayout(values);
    valuesGrid->addWidget(new QLabel(QStringLiteral("Pressed :"), values), 0, 0);
    valuesGrid->addWidget(new QLabel(QStringLiteral("1"), values), 0, 1);
    valuesGrid->addWidget(new QLabel(QStringLiteral("Released :"), values), 1, 0);
    valuesGrid->addWidget(new QLabel(QStringLiteral("0"), values), 1, 1);
    values->setEnabled(false);
    options->addWidget(values);
    auto* style = new QGroupBox(QStringLiteral("Style"), TabSheetOptions);
    auto* styleLayout = new QVBoxLayout(style);
    auto* push = new TStdRadioButton(QStringLiteral("Push"), style);
    push->setChecked(true);
    styleLayout->addWidget(push);
    style->setEnabled(false);
    options->addWidget(style);
    options->addWidget(IndicatorRow(TabSheetOptions, QStringLiteral("&Colour..."), gauge->GetButtonColor()));
    options->addStretch(1);

    PageControl1->setCurrentIndex(0);
    // Only the units and the label come from the channel.
    m_channel = gauge->GetChannelId();
    ShowChannelName();
    // The label field starts from the channel's abbreviation, or empty when no channel was found,
    // and FillLabel runs after it.
    EditLabel->setText(AnsiToUnicode(DefaultLabelText()));
    BeaconEdit->setText(FieldText(gauge->GetBeaconID()));
    BeaconEdit->setFocus();
    FillLabel();
    ValidateOnExit({BeaconEdit});
}

std::string TFormSimulateBeaconGaugeOptions::DefaultLabelText() const
{
    // The entry is read only when m_channelFound is set. The size passed bounds the read of the
    // fixed-length field.
    return m_channelFound ? FixedFieldText(m_entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize) : std::string();
}

bool TFormSimulateBeaconGaugeOptions::ValidateFields(QLineEdit*)
{
    // The argument is ignored because there is just one field to check, whether one field or the
    // whole form is being validated. On failure the page holding that field is brought to the
    // front.
    if (!CheckUnitsField(BeaconEdit, QStringLiteral("beacond ID to set when pressed"))) {
        PageControl1->setCurrentWidget(TabSheetChannel);
        return false;
    }
    return true;
}

void TFormSimulateBeaconGaugeOptions::ApplyToGauge()
{
    // The channel is not written back, since this dialog gives no way to change it.
    ApplyFont();
    m_beacon.SetCaption(UnicodeToAnsi(EditLabel->text()));
    m_beacon.SetButtonColor(PanelIndicatorColor->Colour());
    m_beacon.SetBeaconID(RawOf(BeaconEdit));
}
