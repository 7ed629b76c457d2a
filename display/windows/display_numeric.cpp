/*
 * Edits one item of a numeric display position by moving its values between a byte record and the
 * dialog's controls. LoadItem brings the whole position into m_buffer, ShowItem fills the controls
 * from the item's part of it, CollectItem checks the controls and writes them back, and StoreItem
 * puts the buffer back. Picking a channel changes the buffer straight away, so the handlers save
 * typed values or redraw around it. The units, decimals and format handlers work on each other's
 * controls and share m_resolution, which ShowItem must set before it calls them.
 */
#include "display/windows/display_numeric.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "config/document/device_config_helper_t.h"
#include "config/document/device_config_t.h"
#include "device/device_config.h"
#include "display/display_formats.h"
#include "display/windows/display_pictures.h"
#include "display/windows/display_value_rules.h"
#include "foundation/prompt.h"
#include "foundation/string_utils.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "setup/minmax/min_max_controls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

namespace {

using namespace display_records;

// Raw hold times count tenths of a second, so 50 is five seconds.
constexpr std::int16_t kDefaultHoldTime = 50;

// Hands back the same pointer with its own type, so a control can be created, named and stored in
// one expression.
template <class Control>
Control* Named(Control* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// With a buddy, the letter marked by & in the text moves the focus to that control.
QLabel* Caption(const QString& text, QWidget* parent, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (buddy != nullptr)
        label->setBuddy(buddy);
    return label;
}

// The enunciators a channel lights by default at a position.
std::uint16_t DefaultLabelFlags(int position, std::int16_t id)
{
    // The bits are those of LabelBoxes. At the top 64 lights RPM and 128 lights FUEL, the only two
    // boxes shown there.
    if (position == 0) {
        if (id == 1 || id == 8865)
            return 64;
        if (id == 6020 || id == 6021 || id == 6063 || id == 7424)
            return 128;
        return 0;
    }
    if (position != 1 && position != 2)
        return 0;
    // At the left and right, 64 means MIN or MAX and 128 means SPEED. Values that are not a single
    // bit light several boxes.
    switch (id) {
    case 13:
        return 1;
    case 14:
        return 2;
    case 5:
        return 4;
    case 12:
        return 8;
    case 7050:
    case 7335:
        return 16;
    // 48 is 16 + 32, which lights LAP and TIME together.
    case 6022:
        return 48;
    // 144 is 128 + 16, which lights SPEED and LAP.
    case 7243:
        return 144;
    case 120:
    case 121:
        return 128;
    // 192 is 128 + 64. This channel adds MAX to SPEED at the right and lights SPEED alone at the
    // left; the next case mirrors it with MIN at the left.
    case 7304:
        return position == 2 ? 192 : 128;
    case 7305:
        return position == 1 ? 192 : 128;
    default:
        return id >= 170 && id <= 176 ? 128 : 0;
    }
}

} // namespace

// The item index is clamped because Item() multiplies it into a buffer offset: -1 becomes 0, and
// an index past the end becomes the last item.
TFormDisplayNumeric::TFormDisplayNumeric(CDeviceConfig* config, QWidget* owner, int itemIndex, int position, int mode)
    : TFormDisplayModeTabs(config, owner, mode),
      m_position(position),
      m_itemIndex(std::clamp(itemIndex, 0, kNumericItemCount - 1)),
      m_holdUnits(2, 2, -1, -1),
      m_filterUnits(2, 1, -3, -1)
{
    setObjectName(QStringLiteral("TFormDisplayNumeric"));
    // TopImage and RightImage are never shown themselves. They hold the pictures from which
    // InitialiseItemControls picks one for Image, which starts with the left one.
    TopImage = Named(new QLabel(this), "TopImage");
    TopImage->setPixmap(DisplayPicture(DisplayPart::Top));
    TopImage->hide();
    RightImage = Named(new QLabel(this), "RightImage");
    RightImage->setPixmap(DisplayPicture(DisplayPart::Right));
    RightImage->hide();
    Image->setPixmap(DisplayPicture(DisplayPart::Left));

    auto* channelBox = new QGroupBox(QStringLiteral("Channel"), this);
    ChannelEdit = MakeChannelField("ChannelEdit", channelBox);
    ChannelSelectButton = MakeDialogButton(QStringLiteral("S&elect..."), "ChannelSelectButton", channelBox);
    LabelEdit = Named(new TStdEdit(channelBox), "LabelEdit");
    LabelEdit->setMaxLength(static_cast<int>(kLabelSize));
    LabelLabel = Named(Caption(QStringLiteral("&Label :"), channelBox, LabelEdit), "LabelLabel");
    auto* channelLayout = new QGridLayout(channelBox);
    channelLayout->addWidget(ChannelEdit, 0, 0);
    channelLayout->addWidget(ChannelSelectButton, 0, 1);
    channelLayout->addWidget(LabelLabel, 1, 0);
    channelLayout->addWidget(LabelEdit, 1, 1);

    auto* formatBox = new QGroupBox(QStringLiteral("Format"), this);
    FormatComboBox = Named(new TStdComboBox(formatBox), "FormatComboBox");
    for (const char* text : {"Decimal", "Decimal (DP Remove)", "M:SS.H", "SS:HH"})
        FormatComboBox->addItem(QString::fromLatin1(text));
    UnitsComboBox = Named(new TStdComboBox(formatBox), "UnitsComboBox");
    UnitsComboBox->setMinimumWidth(180);
    DPEdit = Named(new TStdEdit(formatBox), "DPEdit");
    DPEdit->setMaximumWidth(50);
    DPUpDown = Named(new QSpinBox(formatBox), "DPUpDown");
    // Hiding the spin box's own line edit leaves only its arrows; the number is shown and typed in
    // DPEdit.
    if (auto* number = DPUpDown->findChild<QLineEdit*>())
        number->hide();
    DPUpDown->setFixedWidth(18);
    {
        const QSignalBlocker blocker(DPUpDown);
        DPUpDown->setRange(0, 100);
    }
    MaxValLabel = Named(new QLabel(formatBox), "MaxValLabel");
    MaxValLabel->setMinimumWidth(90);
    FilterEdit = Named(new TStdEdit(formatBox), "FilterEdit");
    FilterEdit->setMaximumWidth(60);
    FilterLabel = Named(Caption(QStringLiteral("F&ilter :"), formatBox, FilterEdit), "FilterLabel");
    auto* formatLayout = new QGridLayout(formatBox);
    formatLayout->addWidget(Caption(QStringLiteral("F&ormat :"), formatBox, FormatComboBox), 0, 0);
    formatLayout->addWidget(FormatComboBox, 0, 1, 1, 3);
    formatLayout->addWidget(Caption(QStringLiteral("&Units :"), formatBox, UnitsComboBox), 1, 0);
    formatLayout->addWidget(UnitsComboBox, 1, 1, 1, 3);
    formatLayout->addWidget(Caption(QStringLiteral("Decimal &Places :"), formatBox, DPEdit), 2, 0);
    formatLayout->addWidget(DPEdit, 2, 1);
    formatLayout->addWidget(DPUpDown, 2, 2);
    formatLayout->addWidget(MaxValLabel, 2, 3);
    formatLayout->addWidget(FilterLabel, 3, 0);
    formatLayout->addWidget(FilterEdit, 3, 1);
    formatLayout->addWidget(Caption(QStringLiteral("msec"), formatBox), 3, 2, 1, 2);
    formatLayout->setColumnStretch(3, 1);

    LabelsGroupBox = new QGroupBox(QStringLiteral("Labels"), this);
    OTCheckBox = Named(new TStdCheckBox(QStringLiteral("O&T"), LabelsGroupBox), "OTCheckBox");
    OPCheckBox = Named(new TStdCheckBox(QStringLiteral("&OP"), LabelsGroupBox), "OPCheckBox");
    ETCheckBox = Named(new TStdCheckBox(QStringLiteral("&ET"), LabelsGroupBox), "ETCheckBox");
    FPCheckBox = Named(new TStdCheckBox(QStringLiteral("&FP"), LabelsGroupBox), "FPCheckBox");
    LAPCheckBox = Named(new TStdCheckBox(QStringLiteral("&LAP"), LabelsGroupBox), "LAPCheckBox");
    TIMECheckBox = Named(new TStdCheckBox(QStringLiteral("T&IME"), LabelsGroupBox), "TIMECheckBox");
    RPMCheckBox = Named(new TStdCheckBox(QStringLiteral("RP&M"), LabelsGroupBox), "RPMCheckBox");
    MINCheckBox = Named(new TStdCheckBox(QStringLiteral("&MIN"), LabelsGroupBox), "MINCheckBox");
    MAXCheckBox = Named(new TStdCheckBox(QStringLiteral("&MAX"), LabelsGroupBox), "MAXCheckBox");
    FUELCheckBox = Named(new TStdCheckBox(QStringLiteral("&FUEL"), LabelsGroupBox), "FUELCheckBox");
    SPEEDCheckBox = Named(new TStdCheckBox(QStringLiteral("&SPEED"), LabelsGroupBox), "SPEEDCheckBox");
    // The top shows RPM and FUEL alone; the right shows MAX where the left
    // shows MIN.
    auto* labels = new QGridLayout(LabelsGroupBox);
    // Boxes that share a cell, such as OT and RPM at 0,0 or MIN and MAX at 1,2, are never visible
    // together, because IsLabelBoxShown rejects one of each pair at every position.
    const struct {
        QCheckBox* Box;
        int Row;
        int Column;
    } cells[] = {{OTCheckBox, 0, 0},   {OPCheckBox, 0, 1},    {ETCheckBox, 0, 2},   {FPCheckBox, 0, 3},
                 {LAPCheckBox, 1, 0},  {TIMECheckBox, 1, 1},  {MINCheckBox, 1, 2},  {MAXCheckBox, 1, 2},
                 {SPEEDCheckBox, 1, 3}, {RPMCheckBox, 0, 0},  {FUELCheckBox, 0, 1}};
    for (const auto& cell : cells)
        labels->addWidget(cell.Box, cell.Row, cell.Column);

    ShowGroupBox = new QGroupBox(QStringLiteral("Show"), this);
    ShowUpdateRadioButton =
        Named(new TStdRadioButton(QStringLiteral("&When the channel updates"), ShowGroupBox), "ShowUpdateRadioButton");
    ShowChannelRadioButton = Named(
        new TStdRadioButton(QStringLiteral("While the following cha&nnel is true :"), ShowGroupBox),
        "ShowChannelRadioButton");
    ShowChannelEdit = MakeChannelField("ShowChannelEdit", ShowGroupBox);
    ShowChannelSelectButton = MakeDialogButton(QStringLiteral("Select..."), "ShowChannelSelectButton", ShowGroupBox);
    HoldTimeEdit = Named(new TStdEdit(ShowGroupBox), "HoldTimeEdit");
    HoldTimeEdit->setMaximumWidth(60);
    HoldTimeLabel = Named(Caption(QStringLiteral("Hol&d Time :"), ShowGroupBox, HoldTimeEdit), "HoldTimeLabel");
    HoldUnitsLabel = Named(Caption(QStringLiteral("sec"), ShowGroupBox), "HoldUnitsLabel");
    auto* show = new QGridLayout(ShowGroupBox);
    show->addWidget(ShowUpdateRadioButton, 0, 0, 1, 2);
    show->addWidget(HoldTimeLabel, 0, 2);
    show->addWidget(HoldTimeEdit, 0, 3);
    show->addWidget(HoldUnitsLabel, 0, 4);
    show->addWidget(ShowChannelRadioButton, 1, 0, 1, 5);
    show->addWidget(ShowChannelEdit, 2, 0, 1, 4);
    show->addWidget(ShowChannelSelectButton, 2, 4);
    OverridesActiveLabel = Named(
        Caption(QStringLiteral("Show this value when the overrides are not active."), this), "OverridesActiveLabel");

    ItemLayout()->addWidget(channelBox);
    ItemLayout()->addWidget(formatBox);
    ItemLayout()->addWidget(LabelsGroupBox);
    ItemLayout()->addWidget(ShowGroupBox);
    ItemLayout()->addWidget(OverridesActiveLabel);
    ItemLayout()->addStretch();

    connect(ChannelSelectButton, &QPushButton::clicked, this, [this] { ChannelSelectButtonClick(); });
    OnDoubleClick(ChannelEdit, [this] { ChannelSelectButtonClick(); });
    connect(ShowChannelSelectButton, &QPushButton::clicked, this, [this] { ShowChannelSelectButtonClick(); });
    // The field is disabled while the item shows on channel updates, and a double click must not
    // open the picker then.
    OnDoubleClick(ShowChannelEdit, [this] {
        if (ShowChannelEdit->isEnabled())
            ShowChannelSelectButtonClick();
    });
    // Both buttons share one handler, which reads the state of the pair instead of being told
    // which was clicked.
    connect(ShowUpdateRadioButton, &QRadioButton::clicked, this, [this] { ShowChannelRadioButtonClick(); });
    connect(ShowChannelRadioButton, &QRadioButton::clicked, this, [this] { ShowChannelRadioButtonClick(); });
    // The activated signal comes only from a choice by the user. Filling or selecting in code does
    // not send it, so ShowItem and FormatComboBoxChange call the follow-up steps themselves.
    connect(UnitsComboBox, &QComboBox::activated, this, [this] { UnitsComboBoxChange(); });
    connect(FormatComboBox, &QComboBox::activated, this, [this] { FormatComboBoxChange(); });
    // Unlike activated, textChanged also fires for setText, so SetDecimalsText reaches
    // DPEditChange whenever the digits differ.
    connect(DPEdit, &QLineEdit::textChanged, this, [this] { DPEditChange(); });
    connect(DPUpDown, &QSpinBox::valueChanged, this, [this](int value) { DPEdit->setText(QString::number(value)); });

    // The label controls are hidden but still in use: ShowItem loads the record's label into the
    // field and CollectItem writes it back, which carries the text through an edit.
    LabelLabel->hide();
    LabelEdit->hide();
    // The item overrides use the controls made above without null checks, so nothing that may call
    // them can come earlier.
    FormCreate();
}

TFormDisplayNumeric::~TFormDisplayNumeric() = default;

// Returns a view, not a copy: writing through it changes m_buffer, even though the method is
// const. Item 2, for example, starts at 2 * kNumericItemSize.
CDisplayBytes TFormDisplayNumeric::Item() const
{
    return CDisplayBytes(const_cast<std::uint8_t*>(m_buffer.data()), m_buffer.size())
        .Part(kNumericItemSize * static_cast<std::size_t>(m_itemIndex), kNumericItemSize);
}

// The id is read from the buffer, not from the channel field, so a newly picked id has to be
// stored before this is called.
bool TFormDisplayNumeric::KnownChannel(CHANNEL_LIST_ENTRY& channel) const
{
    const std::int16_t id = Item().Int16(kItemChannel);
    const ChannelList* channels = Config() != nullptr ? Config()->GetChannelList() : nullptr;
    return id > 0 && channels != nullptr && channels->TryGetChannel(id, channel);
}

// Bits 64 and 128 each belong to several boxes, since their meaning depends on the position: 64 is
// RPM at the top, MIN at the left and MAX at the right. Code that turns boxes into flags must
// therefore look at the visible ones only.
std::array<TFormDisplayNumeric::LabelBox, 11> TFormDisplayNumeric::LabelBoxes() const
{
    return {{{OTCheckBox, 1},
             {OPCheckBox, 2},
             {ETCheckBox, 4},
             {FPCheckBox, 8},
             {LAPCheckBox, 16},
             {TIMECheckBox, 32},
             {RPMCheckBox, 64},
             {MINCheckBox, 64},
             {MAXCheckBox, 64},
             {FUELCheckBox, 128},
             {SPEEDCheckBox, 128}}};
}

// At any position at most one box per bit is shown, which makes the flags unambiguous. The top has
// two boxes; each side has eight, one for every bit from 1 to 128.
bool TFormDisplayNumeric::IsLabelBoxShown(const QCheckBox* box) const
{
    if (m_position == 0)
        return box == RPMCheckBox || box == FUELCheckBox;
    if (box == RPMCheckBox || box == FUELCheckBox)
        return false;
    return m_position == 2 ? box != MINCheckBox : box != MAXCheckBox;
}

void TFormDisplayNumeric::InitialiseItemControls()
{
    // Position 1 needs no branch, as the constructor already gave Image the left picture.
    if (m_position == 0)
        Image->setPixmap(TopImage->pixmap());
    else if (m_position == 2)
        Image->setPixmap(RightImage->pixmap());
    HelpContext = IsOverride() ? 1061 : 1060;
    // Only items above index 0 are overrides with a condition for showing. Item 0 gets the
    // explanatory line instead.
    for (QWidget* control : {static_cast<QWidget*>(ShowGroupBox), static_cast<QWidget*>(ShowUpdateRadioButton),
                             static_cast<QWidget*>(ShowChannelRadioButton), static_cast<QWidget*>(ShowChannelEdit),
                             static_cast<QWidget*>(ShowChannelSelectButton), static_cast<QWidget*>(HoldTimeLabel),
                             static_cast<QWidget*>(HoldTimeEdit), static_cast<QWidget*>(HoldUnitsLabel)})
        control->setVisible(IsOverride());
    OverridesActiveLabel->setVisible(!IsOverride());
    for (const LabelBox& label : LabelBoxes())
        label.Box->setVisible(IsLabelBoxShown(label.Box));
}

// Loads all items of the position, not just the edited one, so that StoreItem can write the same
// range back with the other items as they were loaded.
void TFormDisplayNumeric::LoadItem()
{
    LoadPart(kNumerics + kNumericSize * static_cast<std::size_t>(m_position), m_buffer.data(), m_buffer.size());
}

void TFormDisplayNumeric::StoreItem()
{
    StorePart(kNumerics + kNumericSize * static_cast<std::size_t>(m_position), m_buffer.data(), m_buffer.size());
}

// Sets the arrows and the text to the same number. With the spin box's signal on, its value,
// limited to 0 to 100, would reach the text first and DPEditChange would work out m_resolution
// from that passing number.
void TFormDisplayNumeric::SetDecimalsText(std::int32_t decimals)
{
    {
        const QSignalBlocker blocker(DPUpDown);
        DPUpDown->setValue(decimals);
    }
    DPEdit->setText(QString::number(decimals));
}

// Refills every control from the buffer, so values typed since the last CollectItem are lost. It
// can also change the buffer, because ShowChannelRadioButtonClick clears the show channel when the
// item does not use one.
void TFormDisplayNumeric::ShowItem()
{
    const CDisplayBytes item = Item();
    const std::int16_t id = item.Int16(kItemChannel);
    CHANNEL_LIST_ENTRY channel {};
    const bool known = KnownChannel(channel);
    if (known) {
        ChannelEdit->setText(AnsiToUnicode(FixedFieldText(channel.Name, CHANNEL_LIST_ENTRY::kNameSize)));
        // Has to come before UnitsComboBoxChange, which derives the decimals from this resolution;
        // a value left from the previous channel would give the wrong number.
        m_resolution = DisplayResolution(channel.DataType, item.Int16(kItemUnits), item.Int16(kItemDecimals));
        FillDisplayUnitsList(*UnitsComboBox, channel.DataType, item.Int16(kItemUnits));
        UnitsComboBoxChange();
        UnitsComboBox->setEnabled(UnitsComboBox->count() > 1);
        FillDisplayFormatList(*FormatComboBox, channel);
        SelectComboObjectOrFirst(*FormatComboBox, item.Int16(kItemFormat));
        // Runs after both lists are filled, since the format's rule may select other units or
        // decimals, and it refreshes the maximum value text for the format now selected.
        FormatComboBoxChange();
    } else {
        // An id the dictionary does not list is shown by number, so the user can see that the item
        // refers to something. Zero or a negative id means no channel and leaves the field empty.
        if (id > 0)
            ChannelEdit->setText(QStringLiteral("Unidentified Id - %1").arg(id));
        else
            ChannelEdit->clear();
        UnitsComboBox->clear();
        UnitsComboBox->setEnabled(false);
        // The units list is already empty here, so a DPEditChange set off by the new text returns
        // before it touches m_resolution.
        SetDecimalsText(0);
        DPEdit->setEnabled(false);
        DPUpDown->setEnabled(false);
        MaxValLabel->clear();
        FormatComboBox->clear();
    }
    // A single format leaves nothing to choose.
    FormatComboBox->setEnabled(FormatComboBox->count() >= 2 && id > 0);
    FilterEdit->setEnabled(id > 0);
    FilterLabel->setEnabled(id > 0);

    // The extra byte keeps the text terminated when the label fills all kLabelSize bytes.
    char label[kLabelSize + 1] = {};
    item.CopyOut(kNumericLabel, reinterpret_cast<std::uint8_t*>(label), kLabelSize);
    LabelEdit->setText(AnsiToUnicode(label));
    FilterEdit->setText(AnsiToUnicode(m_filterUnits.Raw16ToText(item.Int16(kItemFilter), false)));

    // Modes 0 and 1 share the first button; they differ only in whether there is a hold time.
    // CollectItem tells them apart again from the hold field.
    if (item.UInt16(kNumericShowMode) < 2)
        ShowUpdateRadioButton->setChecked(true);
    else
        ShowChannelRadioButton->setChecked(true);
    ShowChannelName(Config(), ShowChannelEdit, item.Int16(kNumericShowChannel));
    ShowChannelRadioButtonClick();
    HoldTimeEdit->setText(AnsiToUnicode(m_holdUnits.Raw16ToText(item.Int16(kNumericHoldTime), false)));

    const std::uint16_t flags = item.UInt16(kNumericLabelFlags);
    // Boxes that share a bit all take its state, including the hidden ones, which is why
    // CollectItem skips hidden boxes.
    for (const LabelBox& box : LabelBoxes()) {
        box.Box->setVisible(IsLabelBoxShown(box.Box));
        box.Box->setChecked((flags & box.Bit) != 0);
        box.Box->setEnabled(known);
    }
}

// Keeps the resolution while the units change: the decimals are worked out again for the new units
// from m_resolution. Without a known channel there is no data type to convert with, so nothing
// changes.
void TFormDisplayNumeric::UnitsComboBoxChange()
{
    CHANNEL_LIST_ENTRY channel {};
    if (!KnownChannel(channel))
        return;
    if (UnitsComboBox->currentIndex() >= 0)
        SetDecimalsText(DisplayDecimals(channel.DataType, static_cast<std::int16_t>(GetComboObject(*UnitsComboBox)),
                                        m_resolution));
    // Called outright because setText sends no signal when the digits stay the same, though the
    // units behind them have changed.
    DPEditChange();
}

// Works the other way round from UnitsComboBoxChange: the typed decimals and current units set
// m_resolution, which the next change of units starts from.
void TFormDisplayNumeric::DPEditChange()
{
    CHANNEL_LIST_ENTRY channel {};
    if (UnitsComboBox->currentIndex() < 0 || !KnownChannel(channel))
        return;
    bool number = false;
    const int decimals = DPEdit->text().trimmed().toInt(&number);
    // Empty or half-typed text keeps the last resolution and maximum value on display.
    if (!number)
        return;
    m_resolution =
        DisplayResolution(channel.DataType, static_cast<std::int16_t>(GetComboObject(*UnitsComboBox)), decimals);
    const std::int32_t format = FormatComboBox->currentIndex() >= 0 ? GetComboObject(*FormatComboBox) : 0;
    MaxValLabel->setText(QString::fromStdString(MaxValueText(NumericDigitPattern(m_position), format, decimals, true)));
}

void TFormDisplayNumeric::FormatComboBoxChange()
{
    if (FormatComboBox->currentIndex() < 0)
        return;
    const DisplayFormatRule rule = FormatRuleOf(GetComboObject(*FormatComboBox), false);
    UnitsComboBox->setEnabled(rule.Enabled);
    DPEdit->setEnabled(rule.Enabled);
    DPUpDown->setEnabled(rule.Enabled);
    // A negative Units or Decimals in the rule means the format leaves that setting alone.
    // Selecting units in code does not run UnitsComboBoxChange, so the decimals set next are not
    // recalculated from it.
    if (rule.Units >= 0)
        SelectComboObjectOrFirst(*UnitsComboBox, rule.Units);
    if (rule.Decimals >= 0)
        SetDecimalsText(rule.Decimals);
    // Needed even when the decimals text did not change, as the maximum value also depends on the
    // format.
    DPEditChange();
}

void TFormDisplayNumeric::ShowChannelRadioButtonClick()
{
    const bool byChannel = ShowChannelRadioButton->isChecked();
    ShowChannelSelectButton->setEnabled(byChannel);
    ShowChannelEdit->setEnabled(byChannel);
    if (!byChannel) {
        // Switching to channel updates drops the chosen channel from the buffer, so switching back
        // needs a new pick. The 4 bytes are the 2-byte id and the 2 bytes after it.
        Item().Zero(kNumericShowChannel, 4);
        ShowChannelName(Config(), ShowChannelEdit, 0);
    }
}

// Checks the controls and writes them into the item, returning false at the first one that fails.
// The checks come before the format, label, filter, show settings and flags are written, so a
// failure leaves those as they were in the buffer. Saving asks about a zero hold time and clears
// the show settings of an item without a channel; a channel pick does neither.
bool TFormDisplayNumeric::CollectItem(bool askZeroHold, bool clearWithoutChannel)
{
    const CDisplayBytes item = Item();
    std::int16_t hold = 0;
    if (IsOverride()) {
        // The hold time is converted ahead of the other checks because the question about zero
        // needs the number. Text that cannot be converted throws and goes to the validator
        // instead.
        try {
            hold = m_holdUnits.TextToRaw16(UnicodeToAnsi(HoldTimeEdit->text()));
        } catch (const Exception&) {
            return ValidateUnitsShortEdit(HoldTimeEdit, 0, 32767, QStringLiteral("hold time"), this, m_holdUnits, true,
                                          false);
        }
        if (askZeroHold && hold < 1
            && ShowMessageBox(QStringLiteral("The specified hold time is zero seconds.  Are you sure you want to use "
                                             "this value ?"),
                              windowTitle(), MB_YESNO | MB_ICONWARNING)
                   != IDYES) {
            HoldTimeEdit->setFocus();
            return false;
        }
    }
    if (!ValidateSpinEdit(DPEdit, *DPUpDown, QStringLiteral("decimal places"), this, true)
        || !ValidateUnitsShortEdit(FilterEdit, 0, 32767, QStringLiteral("filter"), this, m_filterUnits, true, false))
        return false;
    if (IsOverride()) {
        if (!ValidateUnitsShortEdit(HoldTimeEdit, 0, 32767, QStringLiteral("hold time"), this, m_holdUnits, true,
                                    false))
            return false;
        if (ShowChannelRadioButton->isChecked() && item.Int16(kNumericShowChannel) <= 0) {
            ShowMessageBox(QStringLiteral("You should select a channel to determine when to show this override."),
                           windowTitle(), MB_OK | MB_ICONINFORMATION);
            ShowChannelSelectButton->setFocus();
            return false;
        }
    }
    // The units list is empty when the item has no known channel. Scaling is then skipped and the
    // format below is left alone too.
    if (UnitsComboBox->currentIndex() >= 0) {
        const auto decimals = static_cast<std::int16_t>(DPEdit->text().trimmed().toInt());
        const auto units = static_cast<std::int16_t>(GetComboObject(*UnitsComboBox));
        if (Document() == nullptr || !Document()->GetHelperT()->SetChannelScaling(item.Data(), units, decimals)) {
            ShowMessageBox(QStringLiteral("Number of decimals is outside the range for this channel."), windowTitle(),
                           MB_OK | MB_ICONINFORMATION);
            DPEdit->setFocus();
            return false;
        }
    }
    if (FormatComboBox->currentIndex() >= 0)
        item.SetInt16(kItemFormat, GetComboObject(*FormatComboBox));
    // Clearing first keeps the tail of a longer old label from showing behind a shorter new one. A
    // label of full size is stored without a terminator, which ShowItem allows for.
    item.Zero(kNumericLabel, kLabelSize);
    const std::string label = TrimString(UnicodeToAnsi(LabelEdit->text()));
    item.CopyIn(kNumericLabel, reinterpret_cast<const std::uint8_t*>(label.data()),
                std::min(label.size(), kLabelSize));
    item.SetInt16(kItemFilter, m_filterUnits.TextToRaw16(UnicodeToAnsi(FilterEdit->text())));
    // For item 0 the hold time was never read, so this stores 0.
    item.SetInt16(kNumericHoldTime, hold);
    if (clearWithoutChannel && item.Int16(kItemChannel) <= 0) {
        item.Zero(kNumericShowChannel, 4);
        item.SetInt16(kNumericShowMode, 0);
    } else {
        // Mode 2 follows the show channel, 1 holds after an update and 0 has no hold. A hold of
        // five seconds is raw 50 and gives 1.
        item.SetInt16(kNumericShowMode, ShowChannelRadioButton->isChecked() ? 2 : hold >= 1 ? 1 : 0);
    }
    std::uint16_t flags = 0;
    // A hidden box may be checked from a bit it shares. At the right, clearing MAX would otherwise
    // fail to clear 64, because the hidden MIN box still has it. isHidden is asked rather than
    // isVisible, which is also false for a box whose dialog is not on screen.
    for (const LabelBox& box : LabelBoxes())
        if (!box.Box->isHidden() && box.Box->isChecked())
            flags |= box.Bit;
    item.SetInt16(kNumericLabelFlags, flags);
    return true;
}

bool TFormDisplayNumeric::ValidateItem()
{
    return CollectItem(true, true);
}

// Replaces all flags, including those set by hand, and reads the channel from the buffer, so the
// new id must be stored first.
void TFormDisplayNumeric::AssignDefaultLabels()
{
    Item().SetInt16(kNumericLabelFlags, DefaultLabelFlags(m_position, Item().Int16(kItemChannel)));
}

void TFormDisplayNumeric::ChannelSelectButtonClick()
{
    const CDisplayBytes item = Item();
    bool edited = false;
    std::int16_t id = item.Int16(kItemChannel);
    if (PickChannel(this, id, -1, -1, Config(), &edited)) {
        // Saves the typed values before ShowItem redraws everything from the buffer. This has to
        // happen while the item still holds the old channel, to which the units and decimals on
        // screen belong.
        CollectItem(false, false);
        item.SetInt16(kItemChannel, id);
        CHANNEL_LIST_ENTRY channel {};
        if (KnownChannel(channel)) {
            item.SetInt16(kItemUnits, channel.Units);
            // A newly picked channel gets mode 1 and, below, a default hold time if it had none,
            // so the two agree. For item 0 the next CollectItem sets both back to 0.
            if (item.UInt16(kNumericShowMode) == 0)
                item.SetInt16(kNumericShowMode, 1);
            item.SetInt16(kItemFilter, channel.DisplayFilterTime);
            item.SetInt16(kItemDecimals, DisplayDecimals(channel.DataType, channel.Units, channel.DecimalExponent));
            if (item.Int16(kNumericHoldTime) <= 0)
                item.SetInt16(kNumericHoldTime, kDefaultHoldTime);
            item.SetInt16(kItemFormat, DefaultDisplayFormat(channel));
        }
        // Also runs for a channel the dictionary does not list, since the defaults depend on the
        // id alone.
        AssignDefaultLabels();
        ShowItem();
    } else if (edited) {
        CollectItem(false, false);
        ShowItem();
    }
    if (edited)
        RefreshNeeded = 1;
}

// The picked id goes into the buffer at once, which is where CollectItem looks when it checks that
// a show channel was chosen.
void TFormDisplayNumeric::ShowChannelSelectButtonClick()
{
    const CDisplayBytes item = Item();
    bool edited = false;
    std::int16_t id = item.Int16(kNumericShowChannel);
    if (PickChannel(this, id, -1, -1, Config(), &edited)) {
        item.SetInt16(kNumericShowChannel, id);
        if (edited)
            ShowItem();
        else
            ShowChannelName(Config(), ShowChannelEdit, id);
    } else if (edited) {
        ShowItem();
    }
    if (edited)
        RefreshNeeded = 1;
}
