/*
 * Builds the options dialog of a light that tests bits of one channel, and writes the choices back
 * to the gauge. The constructor lays out the fields and fills them from the gauge; ShowChannel
 * runs again through UpdateChannel to fit the label and the bit mask to the chosen channel. The
 * flag it sets, m_maskShown, decides whether CheckBitMask and ApplyToGauge read the mask field at
 * all. ApplyToGauge reports no bad input, so CheckFields has to pass first.
 */
#include "telemetry/gauges/form_warning_light_options.h"

#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filers.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/warning_light.h"

#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Compared with an entry's DataType in ShowChannel: a channel of this type hides the mask field,
// and the gauge then gets mask 1.
constexpr std::int16_t kOffOnDataType = 19;

} // namespace

TFormWarningLightOptions::TFormWarningLightOptions(TWarningLight* gauge, ChannelList* channels, QWidget* owner)
    : TFormChannelGaugeOptions(*gauge, QStringLiteral("Status Light Options"), channels, owner), m_light(*gauge)
{
    setObjectName(QStringLiteral("FormWarningLightOptions"));
    // The dialog's caption follows the label, not the channel's caption.
    setWindowTitle(m_light.GetText().empty()
                       ? QStringLiteral("Status Light Options")
                       : QStringLiteral("Status Light Options - ") + AnsiToUnicode(m_light.GetText()));
    PageControl1->hide();
    auto* layout = new QVBoxLayout(this);

    auto* source = new QGroupBox(QStringLiteral("Source"), this);
    auto* sourceGrid = new QGridLayout(source);
    sourceGrid->addWidget(new QLabel(QStringLiteral("Channel :"), source), 0, 0);
    EditChannel->setParent(source);
    ButtonSelectChannel->setParent(source);
    sourceGrid->addWidget(EditChannel, 0, 1);
    sourceGrid->addWidget(ButtonSelectChannel, 0, 2);
    EditBitMask = new TStdEdit(source);
    EditBitMask->setObjectName(QStringLiteral("EditBitMask"));
    LabelBitMask = new QLabel(QStringLiteral("&Bit Mask :"), source);
    LabelBitMask->setObjectName(QStringLiteral("LabelBitMask"));
    LabelBitMask->setBuddy(EditBitMask);
    sourceGrid->addWidget(LabelBitMask, 1, 0);
    sourceGrid->addWidget(EditBitMask, 1, 1);
    layout->addWidget(source);

    QGridLayout* textGrid = nullptr;
    layout->addWidget(TextGroup(this, textGrid));

    auto* colours = new QGroupBox(QStringLiteral("Colors"), this);
    auto* colourGrid = new QGridLayout(colours);
    PanelActiveBackColor = ColourChoice(colours, "ButtonActiveBackColor", QStringLiteral("B&ackground..."),
                                        "PanelActiveBackColor", m_light.GetActiveBackColor());
    PanelActiveTextColor = ColourChoice(colours, "ButtonActiveTextColor", QStringLiteral("&Text..."),
                                        "PanelActiveTextColor", m_light.GetActiveTextColor());
    int row = 0;
    for (TColourPanel* panel : {PanelActiveBackColor, PanelActiveTextColor}) {
        colourGrid->addWidget(panel->Button, row, 0);
        colourGrid->addWidget(panel, row++, 1);
    }
    layout->addWidget(colours);
    layout->addWidget(ButtonRow());
    FontDialog1->setOption(QFontDialog::DontUseNativeDialog, true);
    ValidateOnExit({EditBitMask});

    // ShowChannel writes the channel's name into the label field, so the gauge's own text has to
    // be set after it or it would be lost on opening.
    ShowChannel();
    EditBitMask->setText(AnsiToUnicode(BitMaskText(m_light.GetBitMask())));
    EditLabel->setText(AnsiToUnicode(m_light.GetText()));
}

// Replaces any label typed so far, but leaves the mask text alone, so that text is back when a
// channel with a mask is picked next.
void TFormWarningLightOptions::ShowChannel()
{
    ShowChannelName();
    EditLabel->setText(EditChannel->text());
    bool shown = m_channel > 0;
    const ChannelList* list = GetMasterChannelList();
    CHANNEL_LIST_ENTRY entry;
    // Only an entry that is found can hide the mask of a chosen channel. Channel 0 hides it,
    // channel 5 missing from the list shows it, and a found channel of type 19 hides it.
    if (shown && list != nullptr && list->TryGetChannel(m_channel, entry))
        shown = entry.DataType != kOffOnDataType;
    // Kept as a flag because Qt calls a child widget not visible until its window is shown, so
    // isVisible() could not answer for the constructor.
    m_maskShown = shown;
    EditBitMask->setVisible(shown);
    LabelBitMask->setVisible(shown);
}

bool TFormWarningLightOptions::CheckBitMask()
{
    if (!m_maskShown || !EditBitMask->isEnabled())
        return true;
    const QString entry = EditBitMask->text();
    const std::optional<std::uint16_t> mask = ParseBitMask(UnicodeToAnsi(entry));
    if (!mask) {
        Inform(InvalidEntryText(QStringLiteral("bit mask"), entry)
               + QStringLiteral("\nPlease enter a bit mask between 0001 and FFFF"));
        EditBitMask->selectAll();
        EditBitMask->setFocus();
        return false;
    }
    // Puts the parsed value back in the form BitMaskText gives, so the field shows the mask as it
    // was understood.
    EditBitMask->setText(AnsiToUnicode(BitMaskText(*mask)));
    return true;
}

bool TFormWarningLightOptions::CheckEntry(QLineEdit* field)
{
    return field != EditBitMask || CheckBitMask();
}

bool TFormWarningLightOptions::CheckFields()
{
    // Tested first: without a channel m_maskShown is false, and CheckBitMask would pass.
    if (m_channel <= 0)
        return RefuseWithoutChannel();
    return CheckBitMask();
}

void TFormWarningLightOptions::ApplyToGauge()
{
    m_light.SetChannelId(m_channel);
    // With the mask field hidden the gauge gets 1, whatever mask it had before: a light with mask
    // 0x00F0 moved to an off/on channel ends with 1.
    std::uint16_t mask = 1;
    if (m_maskShown && EditBitMask->isEnabled())
        mask = ParseBitMask(UnicodeToAnsi(EditBitMask->text())).value_or(1);
    m_light.SetBitMask(mask);
    m_light.SetText(UnicodeToAnsi(EditLabel->text()));
    m_light.SetActiveTextColor(PanelActiveTextColor->Colour());
    m_light.SetActiveBackColor(PanelActiveBackColor->Colour());
    ApplyFont();
}
