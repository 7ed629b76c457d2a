/*
 * Lets the user edit one comms channel entry in a working copy, m_entry, which overwrites the
 * caller's entry only when OK has passed its checks. The format number and the direction decide
 * once, at construction, which fields are hidden, and that state later decides which fields are
 * checked and what is stored. The text fields are checked one by one through their exit handlers
 * and again on OK. Changes to the config's idents run in a scope that the constructor opens and
 * FormClose ends. Mask, length and signed box together yield the sign bit, which is recomputed
 * whenever one of them changes.
 */
#include "commssetup/windows/form_comms_detail.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "channels/dictionary/channel_list.h"
#include "commssetup/windows/field_exit.h"
#include "device/device_config.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// These numbers must agree with the format value passed to the constructor, since m_format is
// compared with them directly.
constexpr int kFixedBinary = 0;
constexpr int kFixedHex = 1;
constexpr int kFixedDecimal = 2;
constexpr int kDelimitedHex = 3;
constexpr int kDelimitedDecimal = 4;
constexpr int kFastBinary = 5;

const QString kChannelNotFound = QStringLiteral("Channel Not Found");

// Pads to at least four digits, so 0x1A becomes "001A". LoadControls joins two of these to show a
// 32-bit mask.
QString Hex4(std::uint32_t value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// Digits of the mask field by format and length; 0 keeps the text as it is.
int MaskDigits(int format, int length)
{
    // Fixed binary takes two hex digits for each unit of length, so length 4 needs 8. Fixed hex
    // rounds its length up to 2, 4 or 8 digits, so length 3 needs 4.
    switch (format) {
    case kFixedBinary:
        return length == 1 ? 2 : length == 2 ? 4 : length == 4 ? 8 : 0;
    case kFixedHex:
        return length == 1 || length == 2 ? 2 : length == 3 || length == 4 ? 4 : length >= 5 && length <= 8 ? 8 : 0;
    case kDelimitedHex:
    case kFastBinary:
        return 4;
    default:
        return 0;
    }
}

// The characters the mask field takes by format and length.
int MaskMaxLength(int format, int length)
{
    // Unlike MaskDigits this must give a usable limit for every length, so an unsupported one
    // falls back to 2. The 32767 is QLineEdit's own default maximum, which leaves the decimal
    // formats without a special limit.
    switch (format) {
    case kFixedBinary:
        return length == 2 || length == 4 ? 2 * length : 2;
    case kFixedHex:
        return length >= 5 && length <= 8 ? 8 : length == 3 || length == 4 ? 4 : 2;
    case kDelimitedHex:
    case kFastBinary:
        return 4;
    default:
        return 32767;
    }
}

// Searches downwards from bit 31, so 0x0FFF gives 11 and an empty mask gives -1.
int HighestSetBit(std::uint32_t mask)
{
    for (int bit = 31; bit >= 0; --bit)
        if (mask & (std::uint32_t {1} << bit))
            return bit;
    return -1;
}

// Pairs a caption of the decimal format list with the code kept as its item data. On OK that code
// is stored in the entry's length, which this format does not need for a real length.
struct DecimalFormat {
    const char* Text;
    std::int16_t Value;
};
// The as-received row must stay first, because LoadControls falls back to index 0 for any length
// that is not a known kind of code.
const DecimalFormat kDecimalFormats[] = {
    {"(As Received)", DATA_INFO::kAsReceived},         {"0 decimal places", DATA_INFO::kDecimalPlaces},
    {"1 decimal places", DATA_INFO::kDecimalPlaces + 1}, {"2 decimal places", DATA_INFO::kDecimalPlaces + 2},
    {"3 decimal places", DATA_INFO::kDecimalPlaces + 3}, {"4 decimal places", DATA_INFO::kDecimalPlaces + 4},
    {"5 decimal places", DATA_INFO::kDecimalPlaces + 5}, {"GPS Lat/Long", DATA_INFO::kGpsLatLong},
};

} // namespace

// Copies the caller's entry but keeps the pointer, so the caller's entry must outlive the dialog.
// The units given here only fill m_units until RefreshChannelInfo finds the channel.
TFormCommsDetail::TFormCommsDetail(QWidget* owner, CDeviceConfig* config, DATA_INFO* entry, bool transmit,
                                   int format)
    : TSetupDialog(owner), m_config(config), m_callerEntry(entry), m_entry(*entry), m_transmit(transmit),
      m_format(format), m_units(22, 0, 0, -1)
{
    HelpContext = 1031;
    setObjectName(QStringLiteral("TFormCommsDetail"));
    setWindowTitle(QStringLiteral("Change Comms Channel"));
    // The order matters: the layout needs the widgets, and LoadControls ends in
    // RefreshSignExtension, which asks whether the layout has hidden the mask field.
    BuildControls();
    // Opened before the user can reach the Select button, so that each ident change made there
    // falls inside the scope.
    m_identChanges.Begin(m_config);
    ApplyFormatLayout();
    LoadControls();
    adjustSize();
}

// A window destroyed without closing keeps nothing of its level: the scope drops it.
TFormCommsDetail::~TFormCommsDetail() = default;

// Creates the widgets and their connections but reads nothing from the entry. Every row is built
// here whatever the format, and ApplyFormatLayout hides those that do not apply.
void TFormCommsDetail::BuildControls()
{
    GroupBox = new QGroupBox(this);
    GroupBox->setObjectName(QStringLiteral("GroupBox"));
    auto* grid = new QGridLayout(GroupBox);
    int row = 0;
    const auto label = [this](const QString& caption, const char* name) {
        auto* l = new QLabel(caption, GroupBox);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto edit = [this](const char* name) {
        auto* e = new TStdEdit(GroupBox);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    // Only line edits become buddies here, which makes the caption's "&" key move the focus to
    // them. The combo box is no QLineEdit, so its buddy is set by hand before its row is added.
    const auto addRow = [&](QLabel* caption, QWidget* field, QWidget* extra = nullptr) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(field, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        if (auto* e = qobject_cast<QLineEdit*>(field))
            caption->setBuddy(e);
        ++row;
    };

    LabelChannel = label(QStringLiteral("Channel :"), "LabelChannel");
    EditChannel = edit("EditChannel");
    // The name is display only: the channel changes through the picker, opened by the button or by
    // a double click that the event filter catches.
    EditChannel->setReadOnly(true);
    EditChannel->setMinimumWidth(180);
    EditChannel->installEventFilter(this);
    ButtonSelect = MakeDialogButton(QStringLiteral("&Select..."), "ButtonSelect", GroupBox);
    addRow(LabelChannel, EditChannel, ButtonSelect);
    LabelOffset = label(QStringLiteral("&Offset :"), "LabelOffset");
    EditOffset = edit("EditOffset");
    addRow(LabelOffset, EditOffset);
    LabelLength = label(QStringLiteral("&Length :"), "LabelLength");
    EditLength = edit("EditLength");
    addRow(LabelLength, EditLength);
    LabelDecimalFormat = label(QStringLiteral("Decima&l format :"), "LabelDecimalFormat");
    ComboBoxDecimalFormat = new TStdComboBox(GroupBox);
    ComboBoxDecimalFormat->setObjectName(QStringLiteral("ComboBoxDecimalFormat"));
    LabelDecimalFormat->setBuddy(ComboBoxDecimalFormat);
    addRow(LabelDecimalFormat, ComboBoxDecimalFormat);
    LabelBitMask = label(QStringLiteral("&Bit Mask (HEX) :"), "LabelBitMask");
    EditBitMask = edit("EditBitMask");
    addRow(LabelBitMask, EditBitMask);
    LabelMultiplier = label(QStringLiteral("&Multiplier :"), "LabelMultiplier");
    EditMultiplier = edit("EditMultiplier");
    addRow(LabelMultiplier, EditMultiplier);
    LabelDivisor = label(QStringLiteral("&Divisor :"), "LabelDivisor");
    EditDivisor = edit("EditDivisor");
    addRow(LabelDivisor, EditDivisor);
    LabelAdder = label(QStringLiteral("&Adder :"), "LabelAdder");
    EditAdder = edit("EditAdder");
    addRow(LabelAdder, EditAdder);
    CheckBoxSigned = new TStdCheckBox(GroupBox);
    CheckBoxSigned->setText(QStringLiteral("S&igned"));
    CheckBoxSigned->setObjectName(QStringLiteral("CheckBoxSigned"));
    // The check box carries its own caption, so it bypasses addRow and must advance the row
    // itself, or the next row would land on top of it.
    grid->addWidget(CheckBoxSigned, row++, 1);
    LabelSignExtension = label(QStringLiteral("Sign extended from bit"), "LabelSignExtension");
    LabelSignBit = label(QStringLiteral("-"), "LabelSignBit");
    addRow(LabelSignExtension, LabelSignBit);
    LabelBaseResolutionCaption = label(QStringLiteral("Base Resolution :"), "LabelBaseResolutionCaption");
    LabelBaseResolution = label(QString(), "LabelBaseResolution");
    addRow(LabelBaseResolutionCaption, LabelBaseResolution);
    LabelDefaultValue = label(QStringLiteral("Default &Value :"), "LabelDefaultValue");
    EditDefaultValue = edit("EditDefaultValue");
    LabelDefaultUnits = label(QString(), "LabelDefaultUnits");
    addRow(LabelDefaultValue, EditDefaultValue, LabelDefaultUnits);
    LabelModulus = label(QStringLiteral("M&odulus :"), "LabelModulus");
    EditModulus = edit("EditModulus");
    addRow(LabelModulus, EditModulus);

    ButtonOk = MakeDialogButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    MarkCancelButton(ButtonCancel);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOk, ButtonCancel, ButtonHelp})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox);
    layout->addLayout(buttons);
    // Ties the window to its layout's size hint, so it shrinks around the hidden rows and cannot
    // be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    connect(ButtonSelect, &QPushButton::clicked, this, [this] { ButtonSelectClick(); });
    // Neither clicked nor activated is emitted when code changes the control, so LoadControls has
    // to call both of these handlers itself after filling in the values.
    connect(CheckBoxSigned, &QCheckBox::clicked, this, [this] { RefreshSignExtension(); });
    connect(ComboBoxDecimalFormat, qOverload<int>(&QComboBox::activated), this, [this] { ApplyDecimalFormatRule(); });
    WatchFieldExit(EditOffset, [this] { CheckOffset(); });
    // The sign bit comes from the mask, so it is refreshed only once the mask has passed its
    // check. The length field below does the same, because the length sets how many mask digits
    // may be typed.
    WatchFieldExit(EditBitMask, [this] {
        if (CheckBitMask())
            RefreshSignExtension();
    });
    WatchFieldExit(EditLength, [this] {
        if (CheckLength())
            RefreshSignExtension();
    });
    WatchFieldExit(EditMultiplier, [this] { CheckMultiplier(); });
    WatchFieldExit(EditDivisor, [this] { CheckDivisor(); });
    WatchFieldExit(EditAdder, [this] { CheckAdder(); });
    WatchFieldExit(EditDefaultValue, [this] { CheckDefaultValue(); });
    WatchFieldExit(EditModulus, [this] { CheckModulus(); });
}

// Sets the visibility that Usable and ButtonOkClick rely on later. A transmitted entry shows no
// mask, sign extension, default value or decimal format list.
void TFormCommsDetail::ApplyFormatLayout()
{
    const bool receiving = !m_transmit;
    const bool delimited = m_format == kDelimitedHex || m_format == kDelimitedDecimal;
    const bool decimal = m_format == kFixedDecimal || m_format == kDelimitedDecimal;
    LabelOffset->setText(delimited ? QStringLiteral("&Variable :") : QStringLiteral("&Offset :"));
    const bool length = !delimited;
    LabelLength->setVisible(length);
    EditLength->setVisible(length);
    // Fast binary shows its length but does not let it be changed; LoadControls fills in 2.
    EditLength->setEnabled(m_format != kFastBinary);
    const bool decimalList = m_format == kDelimitedDecimal && receiving;
    LabelDecimalFormat->setVisible(decimalList);
    ComboBoxDecimalFormat->setVisible(decimalList);
    const bool mask = receiving && !decimal;
    LabelBitMask->setVisible(mask);
    EditBitMask->setVisible(mask);
    const bool signExtension =
        receiving && (m_format == kFixedBinary || m_format == kFixedHex || m_format == kDelimitedHex);
    LabelSignExtension->setVisible(signExtension);
    LabelSignBit->setVisible(signExtension);
    // The modulus appears just for the decimal formats and the mask just for the others, so the
    // two never show together. That is what lets them share the entry's mask storage.
    LabelModulus->setVisible(decimal);
    EditModulus->setVisible(decimal);
    CheckBoxSigned->setVisible(!decimal);
    // When transmitting, the same edit holds the number of decimal places. It is still loaded from
    // and stored in the mask, only the caption and the wording of the check differ.
    if (m_transmit) {
        LabelModulus->setText(QStringLiteral("D&ecimal Places :"));
        LabelDefaultValue->hide();
        EditDefaultValue->hide();
        LabelDefaultUnits->hide();
    }
}

void TFormCommsDetail::LoadControls()
{
    // Must come first, because it sets m_channelKnown and m_units, which the default value below
    // needs.
    RefreshChannelInfo();
    EditOffset->setText(QString::number(m_entry.GetOffset()));
    // A low half of 0 is shown as FFFF, so an entry of length 2 with no mask shows every bit
    // selected. With length 4 a zero low half can be a real mask, such as FFFF0000, and is shown
    // as it is.
    const bool lowShown = m_entry.GetMaskLow() != 0 || m_entry.GetLength() == 4;
    EditBitMask->setText(Hex4(m_entry.GetMaskHigh())
                         + (lowShown ? Hex4(m_entry.GetMaskLow()) : QStringLiteral("FFFF")));
    EditModulus->setText(QString::number(m_entry.GetMaskLow()));
    // A stored length of 0 is shown as 2, and fast binary shows 2 whatever is stored.
    if (m_format == kFastBinary || m_entry.GetLength() == 0)
        EditLength->setText(QStringLiteral("2"));
    else
        EditLength->setText(QString::number(m_entry.GetLength()));
    // Cuts the eight digits to the format's width before RefreshSignExtension lowers the field's
    // maximum length. For two digits, "000000FF" becomes "FF" here, while the maximum length would
    // cut from the other end and leave "00".
    ApplyMaskWidth();
    if (m_format == kDelimitedDecimal) {
        for (const DecimalFormat& format : kDecimalFormats)
            ComboBoxDecimalFormat->addItem(QString::fromLatin1(format.Text), static_cast<int>(format.Value));
        // For this format the length holds a code from kDecimalFormats. Anything that is neither a
        // decimal places code nor the GPS code selects the as-received row.
        const std::int16_t length = m_entry.GetLength();
        if ((length & DATA_INFO::kDecimalPlaces) != 0 || length == DATA_INFO::kGpsLatLong)
            SelectComboObjectOrFirst(*ComboBoxDecimalFormat, length);
        else
            ComboBoxDecimalFormat->setCurrentIndex(0);
        ApplyDecimalFormatRule();
    }
    // CheckDivisor refuses 0 and OK stores 1 when scaling is not usable, so a divisor of 0 is read
    // as scaling that was never set. It then shows the neutral 1, 1 and 0, with the value signed.
    if (m_entry.GetDivisor() != 0) {
        EditMultiplier->setText(QString::number(m_entry.GetMultiplier()));
        EditDivisor->setText(QString::number(m_entry.GetDivisor()));
        EditAdder->setText(QString::number(m_entry.GetAdder()));
        CheckBoxSigned->setChecked(!m_entry.IsUnsigned());
    } else {
        EditMultiplier->setText(QStringLiteral("1"));
        EditDivisor->setText(QStringLiteral("1"));
        EditAdder->setText(QStringLiteral("0"));
        CheckBoxSigned->setChecked(true);
    }
    // With an unknown channel there are no units to convert by, so the field keeps the "0" that
    // RefreshChannelInfo put there.
    if (!m_transmit && m_channelKnown)
        EditDefaultValue->setText(AnsiToUnicode(m_units.Raw16ToText(m_entry.GetDefaultValue(), true)));
    RefreshSignExtension();
}

// The direction alone selects which of the entry's two channel numbers is in use. ButtonOkClick
// treats 0 and below as no channel chosen.
std::int16_t TFormCommsDetail::Channel() const
{
    return m_transmit ? m_entry.GetTransmittedChannel() : m_entry.GetReceivedChannel();
}

// Rereads the channel's name and units from the channel list. It runs on loading and again after
// the picker, since either the choice or the dictionary may have changed.
void TFormCommsDetail::RefreshChannelInfo()
{
    const std::int16_t id = Channel();
    ChannelList* list = m_config ? m_config->GetChannelList() : nullptr;
    EditChannel->setText(list ? AnsiToUnicode(list->GetChannelName(id, UnicodeToAnsi(kChannelNotFound), ""))
                              : QString());
    CHANNEL_LIST_ENTRY channel;
    m_channelKnown = false;
    if (list && list->TryGetChannel(id, channel)) {
        try {
            const DisplayUnits base = DisplayUnits::GetBaseUnits(channel.DataType);
            const DisplayUnits resolution(channel.DataType, base.GetUnits(), channel.DecimalExponent, -1);
            m_units = DisplayUnits(channel.DataType, channel.Units, channel.DecimalExponent, -1);
            LabelBaseResolution->setText(AnsiToUnicode(resolution.GetResolutionText()));
            // Set last, so that an exception from any of the unit steps above leaves the channel
            // unknown and the default value field disabled.
            m_channelKnown = true;
        } catch (const Exception&) {
            // Units the tables do not know: treated as an unknown channel.
        }
    }
    LabelBaseResolutionCaption->setVisible(m_channelKnown);
    LabelBaseResolution->setVisible(m_channelKnown);
    // The default value's widgets are only enabled or disabled here, never shown, so those hidden
    // for a transmitted entry stay hidden.
    LabelDefaultValue->setEnabled(m_channelKnown);
    EditDefaultValue->setEnabled(m_channelKnown);
    LabelDefaultUnits->setEnabled(m_channelKnown);
    if (m_channelKnown) {
        // Only the unit caption changes here. The typed default value stays, so a 10 entered
        // before the channel was changed is read as 10 of the new unit on OK.
        LabelDefaultUnits->setText(AnsiToUnicode(m_units.GetBracketedAbbreviation(false)));
    } else {
        EditDefaultValue->setText(QStringLiteral("0"));
        LabelDefaultUnits->clear();
    }
}

// GPS positions take no scaling or modulus. Disabling these fields makes Usable false, so OK
// stores multiplier 1, divisor 1, adder 0 and mask 0 instead of their texts.
void TFormCommsDetail::ApplyDecimalFormatRule()
{
    const bool gps = GetComboObject(*ComboBoxDecimalFormat) == DATA_INFO::kGpsLatLong;
    for (QWidget* control : {static_cast<QWidget*>(EditMultiplier), static_cast<QWidget*>(EditDivisor),
                             static_cast<QWidget*>(EditAdder), static_cast<QWidget*>(EditModulus),
                             static_cast<QWidget*>(LabelMultiplier), static_cast<QWidget*>(LabelDivisor),
                             static_cast<QWidget*>(LabelAdder), static_cast<QWidget*>(LabelModulus)})
        control->setEnabled(!gps);
}

// Text that is empty or not a number gives 0, which matches none of the lengths the fixed formats
// support.
int TFormCommsDetail::LengthValue() const
{
    return EditLength->text().trimmed().toInt();
}

// Brings the mask to the width of its format by padding or cutting on the left, so the low digits
// survive. For four digits "FF" becomes "00FF" and "0000FFFF" becomes "FFFF".
void TFormCommsDetail::ApplyMaskWidth()
{
    const int digits = MaskDigits(m_format, LengthValue());
    if (digits == 0)
        return;
    QString text = EditBitMask->text();
    if (text.size() < digits)
        text = QString(digits - text.size(), QLatin1Char('0')) + text;
    EditBitMask->setText(text.right(digits));
}

// Works out the sign bit as the highest bit set in the mask, writes it to the working entry and
// shows it. A mask of 0FFF gives bit 11.
void TFormCommsDetail::RefreshSignExtension()
{
    const int length = LengthValue();
    EditBitMask->setMaxLength(MaskMaxLength(m_format, length));
    const bool signedValue = CheckBoxSigned->isChecked();
    // The stored value 0 stands both for no sign bit and for bit 0 in delimited hex; only the
    // label tells them apart, showing "-" or "0".
    std::int16_t signBit = 0;
    QString text = QStringLiteral("-");
    if (signedValue && (m_format == kFixedBinary || m_format == kFixedHex || m_format == kDelimitedHex)) {
        const std::uint32_t mask = EditBitMask->text().toUInt(nullptr, 16);
        // A hidden mask, as when transmitting, and text that is not valid hex both end up as -1,
        // so no sign bit is set.
        const int n = EditBitMask->isHidden() || mask == 0 ? -1 : HighestSetBit(mask);
        // Delimited Hex may extend from bit 0; no mask at all gives no sign bit.
        if ((m_format == kDelimitedHex && n >= 0) || n >= 1) {
            text = QString::number(n);
            signBit = static_cast<std::int16_t>(n);
        }
    }
    m_entry.SetSignBit(signBit);
    LabelSignBit->setText(text);
    LabelSignExtension->setEnabled(signedValue);
    LabelSignBit->setEnabled(signedValue);
}

// Asks isHidden rather than isVisible because a child of a window not yet on screen is never
// visible, while isHidden reports only what the layout has hidden.
bool TFormCommsDetail::Usable(const QWidget* control) const
{
    return !control->isHidden() && control->isEnabled();
}

// The upper limit is the largest value that fits the 16-bit offset ButtonOkClick casts to.
bool TFormCommsDetail::CheckOffset()
{
    return ValidateIntegerEdit(EditOffset, 0, 32767, QStringLiteral("offset"), this, true);
}

// Accepts any mask from 1 to eight digits and then trims it to the format's width. The tighter
// limit that depends on the length is applied in CheckMaskForFormat.
bool TFormCommsDetail::CheckBitMask()
{
    // The eight digits of the check must not be cut by the field's own limit.
    const int maxLength = EditBitMask->maxLength();
    EditBitMask->setMaxLength(8);
    const bool valid = ValidateHexEdit(EditBitMask, 1, 0xFFFFFFFF, QStringLiteral("id"), this, 8);
    if (valid)
        ApplyMaskWidth();
    EditBitMask->setMaxLength(maxLength);
    return valid;
}

// A transmitted length may be anything from 0 to 32767, while a received one must suit its format.
// Each case sets the end of the message's sentence along with its test.
bool TFormCommsDetail::CheckLength()
{
    if (m_transmit)
        return ValidateIntegerEdit(EditLength, 0, 32767, QStringLiteral("length"), this, true);
    const QString text = EditLength->text().trimmed();
    bool number = false;
    const int length = text.toInt(&number);
    QString rule;
    bool valid = true;
    switch (m_format) {
    case kFixedBinary:
        rule = QStringLiteral("of 1,2 or 4");
        valid = number && (length == 1 || length == 2 || length == 4);
        break;
    case kFixedHex:
        rule = QStringLiteral("in the range of 1-8");
        valid = number && length >= 1 && length <= 8;
        break;
    case kFixedDecimal:
        rule = QStringLiteral("in the range of 1-16");
        valid = number && length >= 1 && length <= 16;
        break;
    // The remaining formats have no length to type: it is hidden for the delimited ones and fixed
    // for fast binary.
    default:
        return true;
    }
    if (valid)
        return true;
    Inform(EntryProblemText(QStringLiteral("length"), EditLength->text()) + QStringLiteral("\n")
               + QStringLiteral("Please enter a whole number value ") + rule + QStringLiteral("."),
           MB_ICONINFORMATION);
    EditLength->selectAll();
    EditLength->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TFormCommsDetail::CheckMultiplier()
{
    return ValidateIntegerEdit(EditMultiplier, -32768, 32767, QStringLiteral("multiplier"), this, true);
}

// The permitted range runs through 0, so zero needs its own test and message after the range
// check.
bool TFormCommsDetail::CheckDivisor()
{
    if (!ValidateIntegerEdit(EditDivisor, -32768, 32767, QStringLiteral("divisor"), this, true))
        return false;
    if (EditDivisor->text().trimmed().toInt() != 0)
        return true;
    Inform(QStringLiteral("The Divisor must not be 0."), MB_ICONWARNING);
    EditDivisor->selectAll();
    EditDivisor->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TFormCommsDetail::CheckAdder()
{
    return ValidateIntegerEdit(EditAdder, -32768, 32767, QStringLiteral("adder"), this, true);
}

bool TFormCommsDetail::CheckDefaultValue()
{
    return ValidateUnitsShortEdit(EditDefaultValue, -32768, 32767, QStringLiteral("default value"), this, m_units,
                                  true, true);
}

// The range is that of the unsigned 16-bit value the field is stored as.
bool TFormCommsDetail::CheckModulus()
{
    return ValidateIntegerEdit(EditModulus, 0, 65535,
                               m_transmit ? QStringLiteral("decimal places") : QStringLiteral("modulus"), this, true);
}

// Runs the checks in a fixed order and stops at the first failure, so the user gets one message at
// a time. Fields that are hidden or disabled are skipped, as the user could not correct them.
bool TFormCommsDetail::CheckFields()
{
    const std::pair<QWidget*, bool (TFormCommsDetail::*)()> checks[] = {
        {EditOffset, &TFormCommsDetail::CheckOffset},         {EditBitMask, &TFormCommsDetail::CheckBitMask},
        {EditLength, &TFormCommsDetail::CheckLength},         {EditMultiplier, &TFormCommsDetail::CheckMultiplier},
        {EditDivisor, &TFormCommsDetail::CheckDivisor},       {EditAdder, &TFormCommsDetail::CheckAdder},
        {EditDefaultValue, &TFormCommsDetail::CheckDefaultValue}, {EditModulus, &TFormCommsDetail::CheckModulus},
    };
    for (const auto& [control, check] : checks)
        if (Usable(control) && !(this->*check)())
            return false;
    return true;
}

// Checks the mask against the width that format and length allow, which CheckBitMask does not do.
// Fixed binary of length 1, for example, takes at most FF. The decimal formats have their modulus
// checked instead.
bool TFormCommsDetail::CheckMaskForFormat()
{
    const int length = LengthValue();
    const auto mask = [this](std::uint32_t hi, int digits) {
        return ValidateHexEdit(EditBitMask, 1, hi, QStringLiteral("id"), this, digits);
    };
    const auto modulus = [this] { return CheckModulus(); };
    switch (m_format) {
    case kFixedBinary:
        if (length == 1)
            return mask(0xFF, 2);
        if (length == 2)
            return mask(0xFFFF, 4);
        if (length == 4)
            return mask(0xFFFFFFFF, 8);
        return false;
    case kFixedHex:
        if (length == 1 || length == 2)
            return mask(0xFF, 2);
        if (length == 3 || length == 4)
            return mask(0xFFFF, 4);
        if (length >= 5 && length <= 8)
            return mask(0xFFFFFFFF, 8);
        return false;
    case kFixedDecimal:
        return length >= 1 && length <= 16 && modulus();
    case kDelimitedHex:
    case kFastBinary:
        return mask(0xFFFF, 4);
    case kDelimitedDecimal:
        return modulus();
    default:
        return true;
    }
}

// Moves the controls into the working entry and copies that to the caller as the last step before
// accepting. Every early return leaves the caller's entry untouched and the window open.
void TFormCommsDetail::ButtonOkClick()
{
    if (!CheckFields() || !CheckMaskForFormat())
        return;
    if (Channel() <= 0) {
        Inform(QStringLiteral("You should select a channel to proceed"), MB_ICONINFORMATION);
        ButtonSelect->setFocus(Qt::OtherFocusReason);
        return;
    }
    // An entry serves one direction only, so the channel number of the other direction is cleared.
    if (m_transmit)
        m_entry.SetReceivedChannel(0);
    else
        m_entry.SetTransmittedChannel(0);

    const auto number = [](const QLineEdit* edit) { return edit->text().trimmed().toInt(); };
    m_entry.SetOffset(static_cast<std::int16_t>(Usable(EditOffset) ? number(EditOffset) : 0));
    // Tests only for hidden, not for disabled, so that the fixed length of fast binary is stored
    // too. A transmitted delimited decimal entry has neither length nor list showing and gets 0.
    if (!EditLength->isHidden())
        m_entry.SetLength(static_cast<std::int16_t>(number(EditLength)));
    else if (Usable(ComboBoxDecimalFormat))
        m_entry.SetLength(static_cast<std::int16_t>(GetComboObject(*ComboBoxDecimalFormat)));
    else
        m_entry.SetLength(0);
    // Mask and modulus go to the same place in the entry. LoadControls reads the modulus back from
    // the low half.
    if (Usable(EditBitMask))
        m_entry.SetMask(EditBitMask->text().toUInt(nullptr, 16));
    else if (Usable(EditModulus))
        m_entry.SetMask(static_cast<std::uint16_t>(number(EditModulus)));
    else
        m_entry.SetMask(0);
    // Scaling is taken as a whole: unless all three fields can be used, the neutral values are
    // stored.
    const bool scaled = Usable(EditMultiplier) && Usable(EditDivisor) && Usable(EditAdder);
    m_entry.SetMultiplier(static_cast<std::int16_t>(scaled ? number(EditMultiplier) : 1));
    m_entry.SetDivisor(static_cast<std::int16_t>(scaled ? number(EditDivisor) : 1));
    m_entry.SetAdder(static_cast<std::int16_t>(scaled ? number(EditAdder) : 0));
    m_entry.SetDefaultValue(
        Usable(EditDefaultValue) ? m_units.TextToRaw16(UnicodeToAnsi(EditDefaultValue->text())) : std::int16_t {0});
    // The box is hidden for the decimal formats, so their entries are stored as signed.
    m_entry.SetUnsigned(Usable(CheckBoxSigned) && !CheckBoxSigned->isChecked());
    // The checks may have trimmed the mask since the sign bit was last worked out, so it is
    // renewed before the entry is copied to the caller.
    RefreshSignExtension();
    *m_callerEntry = m_entry;
    accept();
}

// Opens the picker for the entry's direction. Only a received channel is registered as an ident in
// the config, so only that branch swaps the old ident for the new one.
void TFormCommsDetail::ButtonSelectClick()
{
    bool edited = false;
    if (m_transmit) {
        std::int16_t channel = m_entry.GetTransmittedChannel();
        PickChannel(this, channel, -1, -1, m_config, &edited);
        m_entry.SetTransmittedChannel(channel);
        RefreshChannelInfo();
    } else {
        std::int16_t channel = m_entry.GetReceivedChannel();
        const std::int16_t old = channel;
        if (PickChannelConfirm(this, channel, -1, -1, m_config, &edited)) {
            // The removal comes first, so that confirming the same channel again still ends with
            // it being added.
            m_config->RemoveIdent(old);
            m_config->AddIdent(channel);
            m_entry.SetReceivedChannel(channel);
            RefreshChannelInfo();
        } else if (edited) {
            // No channel was chosen, but the dictionary was edited, so the name or units of the
            // current channel may have changed.
            RefreshChannelInfo();
        }
    }
    // Only ever set here, so an edit made in one visit to the picker is still remembered after a
    // later visit without any.
    if (edited)
        m_dictionaryEdited = true;
}

// Ends the scope begun in the constructor, and ok tells it whether the ident changes made by
// ButtonSelectClick are to be kept.
void TFormCommsDetail::FormClose(bool ok)
{
    m_identChanges.End(ok);
}

void TFormCommsDetail::Inform(const QString& text, unsigned icon)
{
    ShowMessageBox(text, windowTitle(), MB_OK | icon);
}

bool TFormCommsDetail::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on the channel name acts as the Select button. Returning true keeps the event
    // from the line edit, which would otherwise select a word.
    if (watched == EditChannel && event->type() == QEvent::MouseButtonDblClick) {
        ButtonSelectClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
