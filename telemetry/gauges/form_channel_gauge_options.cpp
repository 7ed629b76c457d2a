#include "telemetry/gauges/form_channel_gauge_options.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filers.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/channel_pick.h"
#include "telemetry/gauges/telemetry_gauge.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

TColourPanel::TColourPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setMinimumSize(40, 21);
}

void TColourPanel::SetColour(TColor colour)
{
    m_colour = colour;
    update();
}

void TColourPanel::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.fillRect(contentsRect(), isEnabled() ? ColorToQColor(m_colour) : palette().color(QPalette::Window));
    }
    QFrame::paintEvent(event);
}

void TColourPanel::mouseDoubleClickEvent(QMouseEvent*)
{
    if (Button != nullptr && Button->isEnabled())
        Button->click();
}

void TColourPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QFrame::changeEvent(event);
}

TFormChannelGaugeOptions::TFormChannelGaugeOptions(TTelemetryGauge& gauge, const QString& caption,
                                                   ChannelList* channels, QWidget* owner)
    : TFormGaugeOptions(gauge, caption, owner)
    , m_channel(gauge.GetChannelId())
    , m_channels(channels)
    , m_units(22, 0, 0, -1)
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheetChannel = new QWidget(PageControl1);
    TabSheetChannel->setObjectName(QStringLiteral("TabSheetChannel"));
    PageControl1->addTab(TabSheetChannel, QStringLiteral("Channel"));
    TabSheetOptions = new QWidget(PageControl1);
    TabSheetOptions->setObjectName(QStringLiteral("TabSheetOptions"));

    EditChannel = new TStdChannelField(this);
    EditChannel->setObjectName(QStringLiteral("EditChannel"));
    EditChannel->setReadOnly(true);
    EditChannel->installEventFilter(this);
    ButtonSelectChannel = new TStdButton(QStringLiteral("&Select..."), this);
    ButtonSelectChannel->setObjectName(QStringLiteral("ButtonSelectChannel"));
    ButtonSelectChannel->setAutoDefault(false);
    EditLabel = new TStdEdit(this);
    EditLabel->setObjectName(QStringLiteral("EditLabel"));

    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
    ColorDialog1->setOption(QColorDialog::DontUseNativeDialog, true);

    connect(ButtonSelectChannel, &QPushButton::clicked, this, &TFormChannelGaugeOptions::ButtonSelectChannelClick);
}

void TFormChannelGaugeOptions::ButtonSelectChannelClick()
{
    bool edited = false;
    if (SelectChannelFromList(this, m_channel, m_channels, edited) || edited)
        UpdateChannel();
}

bool TFormChannelGaugeOptions::ShowChannelName()
{
    SetControlChannelName(EditChannel, m_channel);
    m_channelFound = false;
    const ChannelList* channels = GetMasterChannelList();
    CHANNEL_LIST_ENTRY entry;
    if (m_channel > 0 && channels != nullptr && channels->TryGetChannel(m_channel, entry)) {
        m_entry = entry;
        m_units = DisplayUnits(entry.DataType, entry.Units, entry.DecimalExponent, -1);
        m_channelFound = true;
    }
    return m_channelFound;
}

TColourPanel* TFormChannelGaugeOptions::ColourChoice(QWidget* parent, const char* buttonName, const QString& caption,
                                                     const char* panelName, TColor colour)
{
    auto* button = new TStdButton(caption, parent);
    button->setObjectName(QString::fromLatin1(buttonName));
    button->setAutoDefault(false);
    auto* panel = new TColourPanel(parent);
    panel->setObjectName(QString::fromLatin1(panelName));
    panel->SetColour(colour);
    panel->Button = button;
    connect(button, &QPushButton::clicked, this, [this, panel] { RunColourDialog(panel); });
    return panel;
}

void TFormChannelGaugeOptions::RunColourDialog(TColourPanel* panel)
{
    ColorDialog1->setCurrentColor(ColorToQColor(panel->Colour()));
    if (ExecDialog(*ColorDialog1) == QDialog::Accepted)
        panel->SetColour(QColorToColor(ColorDialog1->currentColor()));
}

void TFormChannelGaugeOptions::ValidateOnExit(std::initializer_list<QLineEdit*> fields)
{
    for (QLineEdit* field : fields) {
        field->installEventFilter(this);
        m_checkedOnExit.push_back(field);
    }
}

bool TFormChannelGaugeOptions::CheckUnitsField(QLineEdit* field, const QString& name)
{
    return ValidateUnitsShortEdit(field, std::numeric_limits<std::int16_t>::min(),
                                  std::numeric_limits<std::int16_t>::max(), name, this, m_units, true, true);
}

std::int16_t TFormChannelGaugeOptions::RawOf(const QLineEdit* field) const
{
    return m_units.TextToRaw16(UnicodeToAnsi(field->text()));
}

QString TFormChannelGaugeOptions::FieldText(std::int16_t raw) const
{
    return AnsiToUnicode(m_units.Raw16ToText(raw, true));
}

bool TFormChannelGaugeOptions::RefuseWithoutChannel()
{
    PageControl1->setCurrentWidget(TabSheetChannel);
    Inform(QStringLiteral("You should select a channel to proceed."));
    ButtonSelectChannel->setFocus();
    return false;
}

QVBoxLayout* TFormChannelGaugeOptions::LayOutPages()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addWidget(ButtonRow());
    auto* channelPage = new QVBoxLayout(TabSheetChannel);
    auto* channelGroup = new QGroupBox(QStringLiteral("Channel"), TabSheetChannel);
    auto* channelRow = new QGridLayout(channelGroup);
    EditChannel->setParent(channelGroup);
    ButtonSelectChannel->setParent(channelGroup);
    channelRow->addWidget(EditChannel, 0, 0);
    channelRow->addWidget(ButtonSelectChannel, 0, 1);
    channelPage->addWidget(channelGroup);
    return channelPage;
}

QWidget* TFormChannelGaugeOptions::TextGroup(QWidget* parent, QGridLayout*& grid)
{
    auto* group = new QGroupBox(QStringLiteral("Text"), parent);
    group->setObjectName(QStringLiteral("GroupBoxText"));
    grid = new QGridLayout(group);
    auto* labelCaption = new QLabel(QStringLiteral("&Label :"), group);
    labelCaption->setBuddy(EditLabel);
    grid->addWidget(labelCaption, 0, 0);
    EditLabel->setParent(group);
    grid->addWidget(EditLabel, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Font :"), group), 1, 0);
    EditFontName->setParent(group);
    grid->addWidget(EditFontName, 1, 1);
    ButtonSelectFont->setParent(group);
    grid->addWidget(ButtonSelectFont, 1, 2);
    CheckBoxDefaultFont->setParent(group);
    grid->addWidget(CheckBoxDefaultFont, 2, 1, 1, 2);
    return group;
}

bool TFormChannelGaugeOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditChannel && event->type() == QEvent::MouseButtonDblClick) {
        ButtonSelectChannelClick();
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        auto* field = qobject_cast<QLineEdit*>(watched);
        const bool checked = field != nullptr
            && std::find(m_checkedOnExit.begin(), m_checkedOnExit.end(), field) != m_checkedOnExit.end();
        // Toward Cancel, and for an empty field, there is nothing to check.
        if (checked && QApplication::focusWidget() != ButtonCancel && !field->text().isEmpty())
            CheckEntry(field);
    }
    return TFormGaugeOptions::eventFilter(watched, event);
}
