/*
 * Builds the dialog that edits one numeric display: its channel, label, font and time format. The
 * chosen channel is held in a working copy, and ShowChannel derives the label and the state of the
 * time format controls from it whenever it may have changed. CheckFields refuses a missing
 * channel, and ApplyToGauge writes the values to the gauge in an order that matters.
 */
#include "telemetry/gauges/form_numeric_display_options.h"

#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filers.h"
#include "channels/units/data_types.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/channel_pick.h"
#include "telemetry/gauges/numeric_display.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The gauge is kept as a reference, so it must not be null and must outlive the dialog.
TFormNumericDisplayOptions::TFormNumericDisplayOptions(TNumericDisplay* gauge, ChannelList* channels,
                                                       QWidget* owner)
    : TFormGaugeOptions(*gauge, QStringLiteral("Numeric Display Options"), owner)
    , m_display(*gauge)
    , m_channels(channels)
    , m_channel(gauge->GetChannelId())
{
    setObjectName(QStringLiteral("FormNumericDisplayOptions"));
    auto* layout = new QVBoxLayout(this);

    GroupBoxChannel = new QGroupBox(QStringLiteral("Channel"), this);
    GroupBoxChannel->setObjectName(QStringLiteral("GroupBoxChannel"));
    auto* channelRow = new QHBoxLayout(GroupBoxChannel);
    EditChannel = new QLineEdit(GroupBoxChannel);
    EditChannel->setObjectName(QStringLiteral("EditChannel"));
    EditChannel->setReadOnly(true);
    EditChannel->installEventFilter(this);
    channelRow->addWidget(EditChannel, 1);
    ButtonSelectChannel = new TStdButton(QStringLiteral("&Select..."), GroupBoxChannel);
    ButtonSelectChannel->setObjectName(QStringLiteral("ButtonSelectChannel"));
    ButtonSelectChannel->setAutoDefault(false);
    channelRow->addWidget(ButtonSelectChannel);
    layout->addWidget(GroupBoxChannel);

    GroupBoxText = new QGroupBox(QStringLiteral("Text"), this);
    GroupBoxText->setObjectName(QStringLiteral("GroupBoxText"));
    auto* grid = new QGridLayout(GroupBoxText);
    EditLabel = new QLineEdit(GroupBoxText);
    EditLabel->setObjectName(QStringLiteral("EditLabel"));
    auto* labelCaption = new QLabel(QStringLiteral("&Label :"), GroupBoxText);
    labelCaption->setBuddy(EditLabel);
    grid->addWidget(labelCaption, 0, 0);
    grid->addWidget(EditLabel, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Font :"), GroupBoxText), 1, 0);
    EditFontName->setParent(GroupBoxText);
    grid->addWidget(EditFontName, 1, 1);
    ButtonSelectFont->setParent(GroupBoxText);
    grid->addWidget(ButtonSelectFont, 1, 2);
    ComboBoxTimeFormat = new QComboBox(GroupBoxText);
    ComboBoxTimeFormat->setObjectName(QStringLiteral("ComboBoxTimeFormat"));
    LabelTimeFormat = new QLabel(QStringLiteral("&Time Format :"), GroupBoxText);
    LabelTimeFormat->setObjectName(QStringLiteral("LabelTimeFormat"));
    LabelTimeFormat->setBuddy(ComboBoxTimeFormat);
    grid->addWidget(LabelTimeFormat, 2, 0);
    grid->addWidget(ComboBoxTimeFormat, 2, 1, 1, 2);
    CheckBoxDefaultFont->setParent(GroupBoxText);
    grid->addWidget(CheckBoxDefaultFont, 3, 1, 1, 2);
    layout->addWidget(GroupBoxText);
    layout->addWidget(ButtonRow());

    connect(ButtonSelectChannel, &QPushButton::clicked, this, &TFormNumericDisplayOptions::ButtonSelectChannelClick);

    // ShowChannel puts a label derived from the channel into EditLabel, so the gauge's own text
    // has to be set after it or a custom title would be lost on opening.
    ShowChannel();
    EditLabel->setText(AnsiToUnicode(gauge->GetText()));
    // Each entry carries its format value as item data, so the choice is set and read back by
    // value and not by row. NUM_TIME_FORMATS is the end of the range and gets no entry.
    for (std::int32_t format = tf_DEFAULT; format < NUM_TIME_FORMATS; ++format)
        ComboBoxTimeFormat->addItem(AnsiToUnicode(GetTimeFormatName(format)), format);
    SelectComboObjectOrFirst(*ComboBoxTimeFormat, gauge->GetTimeFormat());
}

// Rebuilds everything that depends on m_channel and overwrites any label typed so far. A channel
// shown as Speed whose bracketed abbreviation is [km/h] gets the label "Speed [km/h]".
void TFormNumericDisplayOptions::ShowChannel()
{
    SetControlChannelName(EditChannel, m_channel);
    QString label = EditChannel->text();
    // Units are looked up in the master list, not in m_channels. With no such list, or a channel
    // it does not hold, the label is the plain name and the time format is disabled.
    const ChannelList* channels = GetMasterChannelList();
    const bool listed = channels != nullptr && channels->HasChannel(m_channel);
    bool time = false;
    if (listed) {
        const DisplayUnits units = channels->GetDisplayUnits(m_channel);
        label += QStringLiteral(" ") + AnsiToUnicode(units.GetBracketedAbbreviation(false));
        time = units.GetDataType() == dtTime;
    }
    EditLabel->setText(label);
    LabelTimeFormat->setEnabled(time);
    ComboBoxTimeFormat->setEnabled(time);
}

void TFormNumericDisplayOptions::ButtonSelectChannelClick()
{
    bool edited = false;
    // Editing the list can change the name or units of the channel already chosen, so the fields
    // are refreshed even when no other channel was picked.
    if (SelectChannelFromList(this, m_channel, m_channels, edited) || edited)
        ShowChannel();
}

// Channel 0 counts as no selection. The focus moves to the Select button, where the user can put
// it right.
bool TFormNumericDisplayOptions::CheckFields()
{
    if (m_channel != 0)
        return true;
    Inform(QStringLiteral("You should select a channel to proceed."));
    ButtonSelectChannel->setFocus();
    return false;
}

void TFormNumericDisplayOptions::ApplyToGauge()
{
    // A new channel sets the title from its caption; the label box wins after it.
    m_display.SetChannelId(m_channel);
    m_display.SetText(UnicodeToAnsi(EditLabel->text()));
    // The item data holds an eTIME_FORMAT value, which makes the cast valid. The format is written
    // even while the box is disabled for a channel that is not a time.
    m_display.SetTimeFormat(static_cast<eTIME_FORMAT>(GetComboObject(*ComboBoxTimeFormat)));
    ApplyFont();
}

bool TFormNumericDisplayOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditChannel && event->type() == QEvent::MouseButtonDblClick) {
        ButtonSelectChannelClick();
        // The double click is used up here; all other events, and those of other widgets, go on to
        // the base class.
        return true;
    }
    return TFormGaugeOptions::eventFilter(watched, event);
}
