/*
 * Edits one value of an alpha line: a channel with its label, units, decimals, format and filter,
 * held as a record inside the owning line editor's buffer. ShowValue fills the controls from that
 * record, and CollectValue checks them and writes them back; picking or clearing a channel changes
 * the record at once and calls RefreshShowControls on the owner. Units, format and decimals depend
 * on one another, so their handlers lead to DPEditChange, which updates m_resolution and the
 * largest-value text. The buffer must outlive the widget, because the widget works on it in place.
 */
#include "display/windows/display_alpha_detail.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper_t.h"
#include "config/document/device_config_t.h"
#include "device/device_config.h"
#include "display/display_formats.h"
#include "display/windows/display_alpha.h"
#include "display/windows/display_value_rules.h"
#include "foundation/prompt.h"
#include "foundation/string_utils.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "setup/minmax/min_max_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using namespace display_records;

// Limits what can be typed. The size of the label field in the record is kLabelSize, and
// CollectValue clips to that separately.
constexpr std::size_t kAbbreviationLength = 7;

template <class Control>
Control* Named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// The ampersand shortcut in a caption works through the buddy, which receives the focus when the
// key is pressed.
QLabel* Caption(const QString& text, QWidget* parent, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (buddy != nullptr)
        label->setBuddy(buddy);
    return label;
}

} // namespace

// Builds and connects the controls but reads nothing from the item, so the owner has to call
// ShowValue before the widget shows the record. The item pointer must cover kAlphaItemSize bytes.
TFormDisplayAlphaDetail::TFormDisplayAlphaDetail(CDeviceConfig* config, bool startEnabled, TFormDisplayAlpha* owner,
                                                 const QString& caption, std::uint8_t* item)
    : QWidget(owner),
      m_config(config),
      m_item(item, kAlphaItemSize),
      m_owner(owner),
      m_startEnabled(startEnabled),
      m_filterUnits(2, 1, -3, -1)
{
    setObjectName(QStringLiteral("TFormDisplayAlphaDetail"));
    setWindowTitle(QStringLiteral("Change Message"));
    GroupBox1 = Named(new QGroupBox(caption, this), "GroupBox1");
    CheckBoxEnable = Named(new TStdCheckBox(QStringLiteral("Enable"), GroupBox1), "CheckBoxEnable");
    ChannelEdit = MakeChannelField("ChannelEdit", GroupBox1);
    ChannelEdit->setMinimumWidth(150);
    ChannelSelectButton = MakeDialogButton(QStringLiteral("Select..."), "ChannelSelectButton", GroupBox1);
    AbbrevEdit = Named(new TStdEdit(GroupBox1), "AbbrevEdit");
    AbbrevEdit->setMaxLength(static_cast<int>(kAbbreviationLength));
    FormatComboBox = Named(new TStdComboBox(GroupBox1), "FormatComboBox");
    for (const char* text : {"Decimal", "Decimal (DP Remove)", "M:SS.H", "SS:HH"})
        FormatComboBox->addItem(QString::fromLatin1(text));
    UnitsComboBox = Named(new TStdComboBox(GroupBox1), "UnitsComboBox");
    DPEdit = Named(new TStdEdit(GroupBox1), "DPEdit");
    DPEdit->setMaximumWidth(40);
    DPUpDown = Named(new QSpinBox(GroupBox1), "DPUpDown");
    // Hiding the spin box's own line edit and fixing a narrow width leaves just the arrows; the
    // number itself is shown and typed in DPEdit.
    if (auto* number = DPUpDown->findChild<QLineEdit*>())
        number->hide();
    DPUpDown->setFixedWidth(18);
    {
        const QSignalBlocker blocker(DPUpDown);
        // A wide outer range for the arrows. Whether the chosen channel accepts the number is
        // decided by SetChannelScaling in CollectValue.
        DPUpDown->setRange(0, 100);
    }
    MaxValLabel = Named(new QLabel(GroupBox1), "MaxValLabel");
    MaxValLabel->setMinimumWidth(60);
    FilterEdit = Named(new TStdEdit(GroupBox1), "FilterEdit");
    FilterEdit->setMaximumWidth(60);
    FilterLabel = Named(Caption(QStringLiteral("F&ilter :"), GroupBox1, FilterEdit), "FilterLabel");

    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(CheckBoxEnable, 0, 0, 1, 4);
    grid->addWidget(ChannelEdit, 1, 0, 1, 3);
    grid->addWidget(ChannelSelectButton, 1, 3);
    grid->addWidget(Caption(QStringLiteral("&Label :"), GroupBox1, AbbrevEdit), 2, 0);
    grid->addWidget(AbbrevEdit, 2, 1, 1, 3);
    grid->addWidget(Caption(QStringLiteral("F&ormat :"), GroupBox1, FormatComboBox), 3, 0);
    grid->addWidget(FormatComboBox, 3, 1, 1, 3);
    grid->addWidget(Caption(QStringLiteral("&Units :"), GroupBox1, UnitsComboBox), 4, 0);
    grid->addWidget(UnitsComboBox, 4, 1, 1, 3);
    grid->addWidget(Caption(QStringLiteral("&Decimals :"), GroupBox1, DPEdit), 5, 0);
    grid->addWidget(DPEdit, 5, 1);
    grid->addWidget(DPUpDown, 5, 2);
    grid->addWidget(MaxValLabel, 5, 3);
    grid->addWidget(FilterLabel, 6, 0);
    grid->addWidget(FilterEdit, 6, 1, 1, 2);
    grid->addWidget(Caption(QStringLiteral("msec"), GroupBox1), 6, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(GroupBox1);

    // The clicked signal comes from the user and not from setChecked, so ShowValue can set the box
    // without clearing the channel.
    connect(CheckBoxEnable, &QCheckBox::clicked, this, [this] { CheckBoxEnableClick(); });
    connect(ChannelSelectButton, &QPushButton::clicked, this, [this] { ChannelSelectButtonClick(); });
    OnDoubleClick(ChannelEdit, [this] {
        if (ChannelEdit->isEnabled())
            ChannelSelectButtonClick();
    });
    // The activated signal is sent for a user's choice only. Code that fills or selects in these
    // lists therefore has to call the handlers itself, as ShowValue does.
    connect(UnitsComboBox, &QComboBox::activated, this, [this] { UnitsComboBoxChange(); });
    connect(FormatComboBox, &QComboBox::activated, this, [this] { FormatComboBoxChange(); });
    // Unlike the combo signals, textChanged also fires when code sets a different text, so
    // SetDecimalsText and the arrows both reach DPEditChange through it.
    connect(DPEdit, &QLineEdit::textChanged, this, [this] { DPEditChange(); });
    connect(DPUpDown, &QSpinBox::valueChanged, this, [this](int value) { DPEdit->setText(QString::number(value)); });
    FilterEdit->installEventFilter(this);
}

// Zero and negative ids mean that no channel is assigned; clearing the value stores 0.
bool TFormDisplayAlphaDetail::HasChannel() const
{
    return m_item.Int16(kItemChannel) > 0;
}

// Fills the channel only when it returns true. An id can be set and still be missing from the
// channel list, so HasChannel may be true while this is false.
bool TFormDisplayAlphaDetail::KnownChannel(CHANNEL_LIST_ENTRY& channel) const
{
    const ChannelList* channels = m_config != nullptr ? m_config->GetChannelList() : nullptr;
    return HasChannel() && channels != nullptr && channels->TryGetChannel(m_item.Int16(kItemChannel), channel);
}

void TFormDisplayAlphaDetail::SetDecimalsText(std::int32_t decimals)
{
    {
        // Without the blocker the spin box would write its own value into DPEdit first, and
        // DPEditChange would run on that intermediate text.
        const QSignalBlocker blocker(DPUpDown);
        DPUpDown->setValue(decimals);
    }
    DPEdit->setText(QString::number(decimals));
}

// Reloads all controls from the item. The order matters: the resolution comes first, the units
// derive the decimals from it, and the format goes last because it may replace both.
void TFormDisplayAlphaDetail::ShowValue()
{
    const bool has = HasChannel();
    {
        // The box checked from code enables the channel controls as a click does.
        const QSignalBlocker blocker(CheckBoxEnable);
        CheckBoxEnable->setChecked(has || m_startEnabled);
    }
    ChannelEdit->setEnabled(CheckBoxEnable->isChecked());
    ChannelSelectButton->setEnabled(CheckBoxEnable->isChecked());
    // The start flag works once: it opens an empty value for a first pick. After that the box
    // follows the channel alone, so clearing the channel and reloading leaves it unticked.
    m_startEnabled = false;

    CHANNEL_LIST_ENTRY channel {};
    if (KnownChannel(channel)) {
        ChannelEdit->setText(AnsiToUnicode(FixedFieldText(channel.Name, CHANNEL_LIST_ENTRY::kNameSize)));
        // The extra zero byte ends the text even when the label fills its whole field.
        char label[kLabelSize + 1] = {};
        m_item.CopyOut(kAlphaLabel, reinterpret_cast<std::uint8_t*>(label), kLabelSize);
        AbbrevEdit->setText(AnsiToUnicode(label));
        // Must be set before UnitsComboBoxChange below, which works out the decimals from it
        // rather than from the record.
        m_resolution = DisplayResolution(channel.DataType, m_item.Int16(kItemUnits), m_item.Int16(kItemDecimals));
        FillDisplayUnitsList(*UnitsComboBox, channel.DataType, m_item.Int16(kItemUnits));
        UnitsComboBoxChange();
        UnitsComboBox->setEnabled(UnitsComboBox->count() > 1);
        FillDisplayFormatList(*FormatComboBox, channel);
        SelectComboObjectOrFirst(*FormatComboBox, m_item.Int16(kItemFormat));
        FormatComboBoxChange();
    } else {
        ChannelEdit->clear();
        AbbrevEdit->clear();
        UnitsComboBox->clear();
        UnitsComboBox->setEnabled(false);
        SetDecimalsText(0);
        DPEdit->setEnabled(false);
        DPUpDown->setEnabled(false);
        MaxValLabel->clear();
        FormatComboBox->clear();
    }
    // These depend on an id being set, not on the channel being found in the list, unlike the
    // controls filled above.
    AbbrevEdit->setEnabled(has);
    FilterEdit->setEnabled(has);
    FilterLabel->setEnabled(has);
    // With one format or none there is nothing to choose.
    FormatComboBox->setEnabled(FormatComboBox->count() > 1);
    FilterEdit->setText(AnsiToUnicode(m_filterUnits.Raw16ToText(m_item.Int16(kItemFilter), false)));
}

// Checks the controls and writes them to the item. It returns false after a failed check or
// refused scaling; in the latter case the label is already in the buffer, while format and filter
// are not.
bool TFormDisplayAlphaDetail::CollectValue()
{
    if (!ValidateSpinEdit(DPEdit, *DPUpDown, QStringLiteral("decimal places"), m_owner, true)
        || !ValidateUnitsShortEdit(FilterEdit, 0, 32767, QStringLiteral("filter"), m_owner, m_filterUnits, true, false))
        return false;
    // Clearing first keeps old letters from showing behind a shorter label: "OIL" copied over
    // "WATER" would otherwise read "OILER".
    m_item.Zero(kAlphaLabel, kLabelSize);
    const std::string label = TrimString(UnicodeToAnsi(AbbrevEdit->text()));
    m_item.CopyIn(kAlphaLabel, reinterpret_cast<const std::uint8_t*>(label.data()), std::min(label.size(), kLabelSize));
    // The unit list is empty when the channel is not known, and then there is no scaling to set.
    if (UnitsComboBox->currentIndex() >= 0) {
        auto* document = dynamic_cast<CDeviceConfigT<Dev_WFT>*>(m_config);
        const auto units = static_cast<std::int16_t>(GetComboObject(*UnitsComboBox));
        const auto decimals = static_cast<std::int16_t>(DPEdit->text().trimmed().toInt());
        // Units and decimals go to the item through this helper and not by direct writes here. A
        // configuration of another device type ends in the same message as a refused number of
        // decimals.
        if (document == nullptr || !document->GetHelperT()->SetChannelScaling(m_item.Data(), units, decimals)) {
            ShowMessageBox(QStringLiteral("Number of decimals is outside the range for this channel."), windowTitle(),
                           MB_OK | MB_ICONINFORMATION);
            DPEdit->setFocus();
            return false;
        }
    }
    if (FormatComboBox->currentIndex() >= 0)
        m_item.SetInt16(kItemFormat, GetComboObject(*FormatComboBox));
    m_item.SetInt16(kItemFilter, m_filterUnits.TextToRaw16(UnicodeToAnsi(FilterEdit->text())));
    return true;
}

void TFormDisplayAlphaDetail::ChannelSelectButtonClick()
{
    // PickChannel works on a copy of the id, so the item keeps its channel until a pick is
    // confirmed.
    std::int16_t id = m_item.Int16(kItemChannel);
    bool edited = false;
    if (PickChannel(m_owner, id, -1, -1, m_config, &edited)) {
        // The controls are collected while the item still holds the previous id, because the unit
        // list on screen belongs to that channel.
        CollectValue();
        m_item.SetInt16(kItemChannel, id);
        CHANNEL_LIST_ENTRY channel {};
        if (KnownChannel(channel)) {
            m_item.Zero(kAlphaLabel, kLabelSize);
            const std::string abbreviation =
                FixedFieldText(channel.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize);
            m_item.CopyIn(kAlphaLabel, reinterpret_cast<const std::uint8_t*>(abbreviation.data()),
                          abbreviation.size());
            // A known channel brings its own defaults, so units, filter, decimals and format
            // chosen for the previous one are replaced. The raw filter number would otherwise stay
            // as it was.
            m_item.SetInt16(kItemUnits, channel.Units);
            m_item.SetInt16(kItemFilter, channel.DisplayFilterTime);
            m_item.SetInt16(kItemDecimals, DisplayDecimals(channel.DataType, channel.Units, channel.DecimalExponent));
            m_item.SetInt16(kItemFormat, DefaultDisplayFormat(channel));
        }
        ShowValue();
        m_owner->RefreshShowControls(edited);
    } else if (edited) {
        // Channels can be edited in the picker without one being picked, so the owner is told
        // about that as well.
        m_owner->RefreshShowControls(true);
    }
}

// Ticking only opens the channel controls, and the item stays empty until a channel is picked.
// Unticking stores id 0 at once; the item's other bytes are left as they are.
void TFormDisplayAlphaDetail::CheckBoxEnableClick()
{
    if (CheckBoxEnable->isChecked()) {
        ChannelEdit->setEnabled(true);
        ChannelSelectButton->setEnabled(true);
        return;
    }
    m_item.SetInt16(kItemChannel, 0);
    m_owner->RefreshShowControls(false);
    ShowValue();
}

// Keeps the resolution when the unit changes: the decimals for the new unit are worked out from
// m_resolution. DPEditChange is also called directly, because an unchanged decimals text sends no
// textChanged.
void TFormDisplayAlphaDetail::UnitsComboBoxChange()
{
    CHANNEL_LIST_ENTRY channel {};
    if (!KnownChannel(channel))
        return;
    if (UnitsComboBox->currentIndex() >= 0)
        SetDecimalsText(DisplayDecimals(channel.DataType, static_cast<std::int16_t>(GetComboObject(*UnitsComboBox)),
                                        m_resolution));
    DPEditChange();
}

void TFormDisplayAlphaDetail::DPEditChange()
{
    CHANNEL_LIST_ENTRY channel {};
    if (UnitsComboBox->currentIndex() < 0 || !KnownChannel(channel))
        return;
    bool number = false;
    const int decimals = DPEdit->text().trimmed().toInt(&number);
    // Blank or half-typed text leaves the last resolution and largest-value text in place.
    if (!number)
        return;
    // Remembering the resolution of the decimals just entered lets a later change of unit start
    // from them.
    m_resolution =
        DisplayResolution(channel.DataType, static_cast<std::int16_t>(GetComboObject(*UnitsComboBox)), decimals);
    const std::int32_t format = FormatComboBox->currentIndex() >= 0 ? GetComboObject(*FormatComboBox) : 0;
    MaxValLabel->setText(QString::fromStdString(
        MaxValueText(ALPHA_DIGIT_PATTERNS[static_cast<std::size_t>(m_pattern)], format, decimals, false)));
}

// Applies the rule of the selected format, which may lock units and decimals. A negative Units or
// Decimals in the rule leaves that control's value alone.
void TFormDisplayAlphaDetail::FormatComboBoxChange()
{
    if (FormatComboBox->currentIndex() < 0)
        return;
    const DisplayFormatRule rule = FormatRuleOf(GetComboObject(*FormatComboBox), true);
    UnitsComboBox->setEnabled(rule.Enabled);
    DPEdit->setEnabled(rule.Enabled);
    DPUpDown->setEnabled(rule.Enabled);
    if (rule.Units >= 0)
        SelectComboObjectOrFirst(*UnitsComboBox, rule.Units);
    if (rule.Decimals >= 0)
        SetDecimalsText(rule.Decimals);
    DPEditChange();
}

// Chooses the digit pattern used for the largest-value text. An index outside the table is held to
// its nearest end, so -1 selects pattern 0.
void TFormDisplayAlphaDetail::SetDigitPattern(int index)
{
    if (index == m_pattern)
        return;
    m_pattern = std::clamp(index, 0, static_cast<int>(ALPHA_DIGIT_PATTERNS.size()) - 1);
    DPEditChange();
}

void TFormDisplayAlphaDetail::FilterEditExit()
{
    // Converting to the raw number and back shows the filter as it will be stored. Text that
    // cannot be converted stays for CollectValue to check.
    try {
        FilterEdit->setText(AnsiToUnicode(
            m_filterUnits.Raw16ToText(m_filterUnits.TextToRaw16(UnicodeToAnsi(FilterEdit->text())), false)));
    } catch (const Exception&) {
    }
}

bool TFormDisplayAlphaDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FilterEdit && event->type() == QEvent::FocusOut)
        FilterEditExit();
    // The event is passed on, so the edit still does its own work on losing the focus.
    return QWidget::eventFilter(watched, event);
}
