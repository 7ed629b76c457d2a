/*
 * Lets the user edit one channel's name, abbreviation, data type, display units and decimals in a
 * fixed-size dialog. Loading pushes the stored entry through the same handlers that later serve
 * the user. m_entry is the working copy, m_originalEntry the entry as loaded, and m_defaultEntry
 * the parent filer's version, meaningful only while m_hasDefaults is set. A type change refills
 * the units and ends in EditDecimalPlacesChange, which works out the exponent and both resolution
 * texts. The filer is written only by OK, and only when the encoded entry differs from the one
 * loaded.
 */
#include "app/channels/channel_settings.h"

#include "app/channels/channel_assignment.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "app/help/html_help.h"
#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/units/data_types.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cstring>
#include <list>

namespace {

// A combo box index of -1 selects nothing, which is how a data type outside the table is shown.
constexpr int kUnlistedType = -1;
// Data type codes double as indexes of the type combo, because it is filled in code order from 0.
constexpr int kOffOnType = dtOffOn;
constexpr int kUnitlessType = dtUnitless;

// Geometry of the units group: rows 28 pixels apart from the first.
constexpr int kLabelLeft = 12;
// Labels span 12 to 130 and controls 132 to 328, which leaves 12 pixels free at each side of the
// 340-pixel group.
constexpr int kControlLeft = 132;
constexpr int kLabelWidth = 118;
constexpr int kControlWidth = 196;
constexpr int kFirstRow = 24;
constexpr int kRowStep = 28;
constexpr int kGroupWidth = 340;
constexpr int kButtonPanelHeight = 41;

// The up and down arrows beside an edit, without an edit of their own.
class UpDownArrows : public QSpinBox {
public:
    explicit UpDownArrows(QWidget* parent) : QSpinBox(parent)
    {
        // The spin box still holds the value and its range; the visible number is in the separate
        // edit beside it.
        lineEdit()->hide();
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        setGroupSeparatorShown(false);
    }
};

QString EntryText(const char* field, std::size_t size)
{
    return AnsiToUnicode(FixedFieldText(field, size));
}

// Writes value even on failure: " 3 " gives 3 and true, while "" and "1.5" give 0 and false.
bool WholeNumber(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

QString ResolutionText(int dataType, int units, int exponent)
{
    // Type, unit and exponent may form a combination the unit tables reject; the label is then
    // left blank instead of the exception leaving a signal handler.
    try {
        return AnsiToUnicode(DisplayUnits(dataType, static_cast<std::int16_t>(units), static_cast<std::int16_t>(exponent), -1)
                                 .GetResolutionText());
    } catch (const Exception&) {
        return QString();
    }
}

QLabel* MakeLabel(const QString& text, const char* name, QWidget* parent)
{
    // The parent owns the label, as with the other controls made here, so nothing is deleted by
    // hand.
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

TFormChannelSettings::TFormChannelSettings(QWidget* owner, CChannelListFiler* filer, std::int16_t channelId)
    : QDialog(owner)
    , m_filer(filer)
    , m_channelId(channelId)
{
    // FormCreate uses the controls and connections that Build makes, so the order is fixed.
    Build();
    FormCreate();
}

TFormChannelSettings::~TFormChannelSettings() = default;

void TFormChannelSettings::Build()
{
    setObjectName(QStringLiteral("FormChannelSettings"));
    setWindowTitle(QStringLiteral("Edit channel"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    GroupBoxChannelName = new QGroupBox(QStringLiteral("Channel Name"), this);
    GroupBoxChannelName->setObjectName(QStringLiteral("GroupBoxChannelName"));
    GroupBoxChannelName->setGeometry(8, 8, kGroupWidth, 112);
    LabelChannelNameCaption = MakeLabel(QStringLiteral("&Channel Name :"), "LabelChannelNameCaption", GroupBoxChannelName);
    LabelChannelNameCaption->setGeometry(kLabelLeft, kFirstRow, kLabelWidth, 16);
    EditChannelName = new TStdEdit(GroupBoxChannelName);
    EditChannelName->setObjectName(QStringLiteral("EditChannelName"));
    // Edits sit 4 pixels above their labels, so the 21-pixel edit at 20 to 40 frames the 16-pixel
    // label at 24 to 39.
    EditChannelName->setGeometry(kControlLeft, kFirstRow - 4, kControlWidth, 21);
    // The buddy makes the mnemonic in the label's text move the focus to the edit.
    LabelChannelNameCaption->setBuddy(EditChannelName);
    LabelAbbreviationCaption = MakeLabel(QStringLiteral("&Abbreviation :"), "LabelAbbreviationCaption", GroupBoxChannelName);
    LabelAbbreviationCaption->setGeometry(kLabelLeft, kFirstRow + kRowStep, kLabelWidth, 16);
    EditChannelAbbreviation = new TStdEdit(GroupBoxChannelName);
    EditChannelAbbreviation->setObjectName(QStringLiteral("EditChannelAbbreviation"));
    EditChannelAbbreviation->setGeometry(kControlLeft, kFirstRow + kRowStep - 4, 80, 21);
    LabelAbbreviationCaption->setBuddy(EditChannelAbbreviation);
    ButtonNameDefaults = MakeDialogButton(QStringLiteral("&Use Defaults"), "ButtonNameDefaults", GroupBoxChannelName);
    ButtonNameDefaults->setGeometry(kControlLeft + kControlWidth - 90, kFirstRow + 2 * kRowStep - 4, 90, 23);
    // Enter pressed while this button has the focus then goes to the default button OK instead of
    // filling in the defaults.
    ButtonNameDefaults->setAutoDefault(false);

    GroupBoxChannelUnits = new QGroupBox(QStringLiteral("Channel Units"), this);
    GroupBoxChannelUnits->setObjectName(QStringLiteral("GroupBoxChannelUnits"));
    LabelDataType = MakeLabel(QStringLiteral("&Data Type :"), "LabelDataType", GroupBoxChannelUnits);
    ComboBoxType = new TStdComboBox(GroupBoxChannelUnits);
    ComboBoxType->setObjectName(QStringLiteral("ComboBoxType"));
    LabelDataType->setBuddy(ComboBoxType);
    LabelDataTypeValue = MakeLabel(QString(), "LabelDataTypeValue", GroupBoxChannelUnits);
    LabelBaseUnitsCaption = MakeLabel(QStringLiteral("Base Units :"), "LabelBaseUnitsCaption", GroupBoxChannelUnits);
    LabelBaseUnits = MakeLabel(QStringLiteral("None"), "LabelBaseUnits", GroupBoxChannelUnits);
    LabelDecimalPlaces = MakeLabel(QStringLiteral("Decimal &Places :"), "LabelDecimalPlaces", GroupBoxChannelUnits);
    EditDecimalPlaces = new TStdEdit(GroupBoxChannelUnits);
    EditDecimalPlaces->setObjectName(QStringLiteral("EditDecimalPlaces"));
    EditDecimalPlaces->setMaxLength(2);
    EditDecimalPlaces->setText(QStringLiteral("0"));
    LabelDecimalPlaces->setBuddy(EditDecimalPlaces);
    UpDownDecimalPlaces = new UpDownArrows(GroupBoxChannelUnits);
    UpDownDecimalPlaces->setObjectName(QStringLiteral("UpDownDecimalPlaces"));
    // Limits the arrows only. Typed text can lie outside the range until ValidateFields checks it.
    UpDownDecimalPlaces->setRange(MinDecimalPlaces, MaxDecimalPlaces);
    LabelBaseResolution = MakeLabel(QStringLiteral("Base Resolution :"), "LabelBaseResolution", GroupBoxChannelUnits);
    LabelBaseResolutionValue = MakeLabel(QStringLiteral("None"), "LabelBaseResolutionValue", GroupBoxChannelUnits);
    LabelDisplayUnits = MakeLabel(QStringLiteral("Display U&nits :"), "LabelDisplayUnits", GroupBoxChannelUnits);
    ComboBoxUnits = new TStdComboBox(GroupBoxChannelUnits);
    ComboBoxUnits->setObjectName(QStringLiteral("ComboBoxUnits"));
    LabelDisplayUnits->setBuddy(ComboBoxUnits);
    LabelResolution = MakeLabel(QStringLiteral("Display Resolution :"), "LabelResolution", GroupBoxChannelUnits);
    LabelResolutionValue = MakeLabel(QString(), "LabelResolutionValue", GroupBoxChannelUnits);
    ButtonUnitDefaults = MakeDialogButton(QStringLiteral("Use &Defaults"), "ButtonUnitDefaults", GroupBoxChannelUnits);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    ButtonOK = MakeDialogButton(QStringLiteral("OK"), "ButtonOK", ButtonPanel);
    ButtonOK->setDefault(true);
    ButtonCancel = MakeDialogButton(QStringLiteral("Cancel"), "ButtonCancel", ButtonPanel);
    ButtonHelp = MakeDialogButton(QStringLiteral("&Help"), "ButtonHelp", ButtonPanel);

    DefaultNameGroupBox = new QGroupBox(QStringLiteral("Default settings for this channel"), this);
    DefaultNameGroupBox->setObjectName(QStringLiteral("DefaultNameGroupBox"));
    LabelDefaultNameCaption = MakeLabel(QStringLiteral("Channel Name :"), "LabelDefaultNameCaption", DefaultNameGroupBox);
    LabelDefaultName = MakeLabel(QStringLiteral("None"), "LabelDefaultName", DefaultNameGroupBox);
    LabelDefaultAbbrevCaption = MakeLabel(QStringLiteral("Abbreviation :"), "LabelDefaultAbbrevCaption", DefaultNameGroupBox);
    LabelDefaultAbbrev = MakeLabel(QStringLiteral("None"), "LabelDefaultAbbrev", DefaultNameGroupBox);
    LabelDefaultUnitsCaption = MakeLabel(QStringLiteral("Units :"), "LabelDefaultUnitsCaption", DefaultNameGroupBox);
    LabelDefaultUnits = MakeLabel(QStringLiteral("None"), "LabelDefaultUnits", DefaultNameGroupBox);
    QLabel* const defaultLabels[][2] = {{LabelDefaultNameCaption, LabelDefaultName},
                                        {LabelDefaultAbbrevCaption, LabelDefaultAbbrev},
                                        {LabelDefaultUnitsCaption, LabelDefaultUnits}};
    // Captions and values alternate every 20 pixels: for row 1 the caption is at 24 + 40 = 64 and
    // its value at 84.
    for (int row = 0; row < 3; ++row) {
        defaultLabels[row][0]->setGeometry(kLabelLeft, kFirstRow + 2 * row * 20, 180, 16);
        defaultLabels[row][1]->setGeometry(kLabelLeft + 8, kFirstRow + (2 * row + 1) * 20, 172, 16);
    }

    // Places the units group and all that depends on its height. FormCreate lays it out again when
    // the decimal places row is dropped.
    ArrangeUnitsRows(true);

    // activated fires for user choices and not for setCurrentIndex, so code that selects an item
    // itself has to call the handler, as FormCreate and ButtonUnitDefaultsClick do.
    connect(ComboBoxType, &QComboBox::activated, this, [this] { ComboBoxTypeChange(); });
    connect(ComboBoxUnits, &QComboBox::activated, this, [this] { ComboBoxUnitsChange(); });
    // Unlike activated, textChanged also fires for setText, which is why SetDecimalPlacesText
    // blocks signals.
    connect(EditDecimalPlaces, &QLineEdit::textChanged, this, [this] { EditDecimalPlacesChange(); });
    // The arrows only write the text; its textChanged signal then does the recalculation.
    connect(UpDownDecimalPlaces, &QSpinBox::valueChanged, this,
            [this](int value) { EditDecimalPlaces->setText(QString::number(value)); });
    connect(ButtonNameDefaults, &QPushButton::clicked, this, [this] { ButtonNameDefaultsClick(); });
    connect(ButtonUnitDefaults, &QPushButton::clicked, this, [this] { ButtonUnitDefaultsClick(); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    // The filter sees these edits lose the focus, which is when a field is checked on its own.
    for (QWidget* edit : {static_cast<QWidget*>(EditChannelName), static_cast<QWidget*>(EditChannelAbbreviation),
                          static_cast<QWidget*>(EditDecimalPlaces)})
        edit->installEventFilter(this);
}

void TFormChannelSettings::ArrangeUnitsRows(bool withDecimalPlaces)
{
    // Every position is computed afresh, so the method can run again with the other setting. The
    // defaults button lands in row 6 at y 192 with the decimal places row, and in row 5 at y 164
    // without it.
    const auto row = [](int index) { return kFirstRow + index * kRowStep; };
    LabelDataType->setGeometry(kLabelLeft, row(0), kLabelWidth, 16);
    ComboBoxType->setGeometry(kControlLeft, row(0) - 4, kControlWidth, 21);
    LabelDataTypeValue->setGeometry(kControlLeft, row(0), kControlWidth, 16);
    LabelBaseUnitsCaption->setGeometry(kLabelLeft, row(1), kLabelWidth, 16);
    LabelBaseUnits->setGeometry(kControlLeft, row(1), kControlWidth, 16);
    LabelDecimalPlaces->setGeometry(kLabelLeft, row(2), kLabelWidth, 16);
    EditDecimalPlaces->setGeometry(kControlLeft, row(2) - 4, 40, 21);
    UpDownDecimalPlaces->setGeometry(kControlLeft + 40, row(2) - 4, 17, 21);

    // Without the decimal places row, everything below it moves up one row.
    int next = withDecimalPlaces ? 3 : 2;
    LabelBaseResolution->setGeometry(kLabelLeft, row(next), kLabelWidth, 16);
    LabelBaseResolutionValue->setGeometry(kControlLeft, row(next), kControlWidth, 16);
    ++next;
    LabelDisplayUnits->setGeometry(kLabelLeft, row(next), kLabelWidth, 16);
    ComboBoxUnits->setGeometry(kControlLeft, row(next) - 4, kControlWidth, 21);
    ++next;
    LabelResolution->setGeometry(kLabelLeft, row(next), kLabelWidth, 16);
    LabelResolutionValue->setGeometry(kControlLeft, row(next), kControlWidth, 16);
    ++next;
    ButtonUnitDefaults->setGeometry(kControlLeft + kControlWidth - 90, row(next), 90, 23);

    // QRect::bottom() is the last row inside the rectangle: the name group ends at 119, so 119 + 9
    // = 128 leaves a gap of 8 pixels.
    const int unitsTop = GroupBoxChannelName->geometry().bottom() + 9;
    // The button's geometry is relative to the group, so its lower edge plus a margin of 10 is the
    // group's height: 214 + 1 + 10 = 225 with all rows.
    const int unitsHeight = ButtonUnitDefaults->geometry().bottom() + 1 + 10;
    GroupBoxChannelUnits->setGeometry(8, unitsTop, kGroupWidth, unitsHeight);

    // Left margin, units group, gap, defaults group and right margin: 564 pixels.
    const int clientWidth = 8 + kGroupWidth + 8 + 200 + 8;
    const int panelTop = GroupBoxChannelUnits->geometry().bottom() + 1;
    const int clientHeight = panelTop + kButtonPanelHeight;
    ButtonPanel->setGeometry(0, panelTop, clientWidth, kButtonPanelHeight);
    // The buttons are placed from the right edge with gaps of 8: Help at 481, Cancel at 398, OK at
    // 315.
    ButtonHelp->setGeometry(clientWidth - 8 - 75, 9, 75, 23);
    ButtonCancel->setGeometry(clientWidth - 8 - 2 * 75 - 8, 9, 75, 23);
    ButtonOK->setGeometry(clientWidth - 8 - 3 * 75 - 16, 9, 75, 23);
    // Runs from the top margin down to the button panel, so it ends level with the units group.
    DefaultNameGroupBox->setGeometry(8 + kGroupWidth + 8, 8, 200, panelTop - 8);
    setFixedSize(clientWidth, clientHeight);
}

// ---- Opening -----------------------------------------------------------------

void TFormChannelSettings::FormCreate()
{
    ChannelList* list = m_filer != nullptr ? m_filer->GetChannelList() : nullptr;
    // False without a filer, without a list or for an unknown id. The dialog then opens with blank
    // names, and OK does nothing.
    m_found = list != nullptr && list->TryGetChannel(m_channelId, m_entry);
    EditChannelName->setMaxLength(MaxNameLength);
    EditChannelAbbreviation->setMaxLength(MaxAbbreviationLength);

    int decimals = 0;
    if (m_found) {
        // Copied before the repair below, so units that had to be reset count as a change and are
        // saved by OK.
        m_originalEntry = m_entry;
        if (CChannelListFiler* parent = m_filer->GetParent())
            m_hasDefaults = parent->GetChannelList()->TryGetChannel(m_channelId, m_defaultEntry);
        EditChannelName->setText(EntryText(m_entry.Name, CHANNEL_LIST_ENTRY::kNameSize));
        EditChannelAbbreviation->setText(EntryText(m_entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize));
        // Building DisplayUnits throws for a type and unit that do not fit together. The lambda is
        // run again after the repair.
        const auto entryDecimals = [this] {
            return DisplayUnits(m_entry.DataType, m_entry.Units, m_entry.DecimalExponent, -1).GetDisplayDecimals();
        };
        try {
            decimals = entryDecimals();
        } catch (const Exception&) {
            // With no defaults to fall back on, the exception leaves the constructor and no dialog
            // is made.
            if (!m_hasDefaults)
                throw;
            // Only type and unit come from the defaults. The stored exponent stays, and the
            // decimals are worked out again from the new pair.
            m_entry.DataType = m_defaultEntry.DataType;
            m_entry.Units = m_defaultEntry.Units;
            decimals = entryDecimals();
            ShowMessageBox(QStringLiteral("The display units were invalid for the ")
                               + EntryText(m_entry.Name, CHANNEL_LIST_ENTRY::kNameSize)
                               + QStringLiteral(" channel.\n\nThe display units have been reset to the default settings."),
                           QStringLiteral("Invalid Channel Data"), MB_OK | MB_ICONERROR);
        }
        m_workingExponent = m_entry.DecimalExponent;
    } else {
        // A blank entry lets the rest of the setup run without testing m_found again.
        m_entry = CHANNEL_LIST_ENTRY{};
        m_originalEntry = CHANNEL_LIST_ENTRY{};
        EditChannelName->clear();
        EditChannelAbbreviation->clear();
    }

    ButtonNameDefaults->setEnabled(m_hasDefaults);
    ButtonUnitDefaults->setEnabled(m_hasDefaults);

    {
        // The first item added becomes current by itself, so the stored type is selected after the
        // fill, and the interim change stays silent.
        const QSignalBlocker blocker(ComboBoxType);
        for (std::int32_t type = 0; type < kDataTypeCount; ++type)
            ComboBoxType->addItem(AnsiToUnicode(DisplayUnits::GetDataTypeName(type)));
        ComboBoxType->setCurrentIndex(m_entry.DataType >= 0 && m_entry.DataType < kDataTypeCount ? m_entry.DataType
                                                                                                : kUnlistedType);
    }
    ShowSelectedTypeName();

    const bool userDefined = m_entry.UserDefined != 0;
    if (userDefined) {
        ComboBoxType->SetEnabled(true);
        ComboBoxType->show();
        LabelDataTypeValue->hide();
    } else {
        // A built-in channel keeps its data type and decimal exponent.
        ComboBoxType->SetEnabled(false);
        ComboBoxType->hide();
        LabelDataTypeValue->show();
        for (QWidget* control : {static_cast<QWidget*>(LabelDecimalPlaces), static_cast<QWidget*>(EditDecimalPlaces),
                                 static_cast<QWidget*>(UpDownDecimalPlaces)}) {
            // Hiding alone would not do: ValidateFields and ButtonOKClick test isEnabled, and a
            // field left enabled would overwrite the fixed exponent.
            control->hide();
            control->setEnabled(false);
        }
        ArrangeUnitsRows(false);
    }

    // This selects the first unit and sets the decimals to 0, so the stored unit and decimals have
    // to be applied after it.
    ComboBoxTypeChange();
    SelectComboObject(*ComboBoxUnits, m_entry.Units);
    // The field counts in the display units now selected: the stored
    // exponent gives back the same field, and OK the same exponent.
    if (userDefined)
        SetDecimalPlacesText(decimals);
    // Needed again because the unit and the decimals were just set without running a handler.
    EditDecimalPlacesChange();

    if (m_hasDefaults) {
        // The id shows in the title only for a channel that has defaults, such as "Edit channel
        // #12".
        setWindowTitle(windowTitle() + QStringLiteral(" #%1").arg(m_channelId));
        LabelDefaultName->setText(EntryText(m_defaultEntry.Name, CHANNEL_LIST_ENTRY::kNameSize));
        LabelDefaultAbbrev->setText(EntryText(m_defaultEntry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize));
        try {
            LabelDefaultUnits->setText(AnsiToUnicode(
                DisplayUnits(m_defaultEntry.DataType, m_defaultEntry.Units, m_defaultEntry.DecimalExponent, -1)
                    .GetUnitsDescription()));
        } catch (const Exception&) {
            // Defaults in units the tables do not know keep "None".
        }
        // Set after the last pass, which writes its own base resolution. Without defaults the base
        // units label keeps "None".
        LabelBaseUnits->setText(ChannelUnitsDescription(m_filer, m_channelId));
        LabelBaseResolutionValue->setText(ChannelResolutionText(m_filer, m_channelId));
    }
}

void TFormChannelSettings::ShowSelectedTypeName()
{
    // The label stands in for the hidden combo, so it has to be refreshed whenever code changes
    // the selected type.
    LabelDataTypeValue->setText(ComboBoxType->currentText());
}

int TFormChannelSettings::SelectedType() const
{
    return ComboBoxType->currentIndex();
}

int TFormChannelSettings::SelectedUnit() const
{
    // The items carry unit ids as data, since list positions are not ids. With nothing selected,
    // the stored unit is used.
    return ComboBoxUnits->currentIndex() >= 0 ? GetComboObject(*ComboBoxUnits) : m_entry.Units;
}

void TFormChannelSettings::SetDecimalPlacesText(int decimals)
{
    // Both controls are changed silently. Otherwise the edit would start EditDecimalPlacesChange,
    // which itself calls this method, and the arrows would write the text a second time. A number
    // outside the arrows' range is clamped there but stays as it is in the edit.
    const QSignalBlocker blocker(EditDecimalPlaces);
    EditDecimalPlaces->setText(QString::number(decimals));
    const QSignalBlocker arrows(UpDownDecimalPlaces);
    UpDownDecimalPlaces->setValue(decimals);
}

// ---- Passes ------------------------------------------------------------------

void TFormChannelSettings::ComboBoxTypeChange()
{
    const int type = SelectedType();
    // Units belong to one data type, so the old list goes before the new type is even checked.
    ComboBoxUnits->clear();
    if (type < 0 || type >= kDataTypeCount) {
        ComboBoxUnits->SetEnabled(false);
        ComboBoxUnits->setCurrentIndex(-1);
    } else {
        ComboBoxUnits->SetEnabled(type != kUnitlessType);
        std::list<std::int16_t> unitIds;
        DisplayUnits::GetUnitsInfoList(type, unitIds);
        for (const std::int16_t unit : unitIds) {
            // The description is what the user sees; the unit id goes along as item data for
            // SelectedUnit and OK.
            ComboBoxUnits->addItem(AnsiToUnicode(DisplayUnits(type, unit, 0, -1).GetUnitsDescription()),
                                   static_cast<int>(unit));
        }
        ComboBoxUnits->setCurrentIndex(ComboBoxUnits->count() > 0 ? 0 : -1);
        // A single unit leaves nothing to choose. ButtonOKClick still stores it when the type can
        // be changed.
        if (ComboBoxUnits->count() < 2)
            ComboBoxUnits->SetEnabled(false);
    }
    // Decimals entered for the previous type are not carried over to the new one.
    SetDecimalPlacesText(0);
    // isVisibleTo ignores that the dialog itself is not shown yet. During construction isVisible
    // would be false for every control, and the field would miss its setting.
    if (EditDecimalPlaces->isVisibleTo(this)) {
        const bool editable = m_entry.UserDefined != 0 && type != kOffOnType;
        EditDecimalPlaces->SetEnabled(editable);
        UpDownDecimalPlaces->setEnabled(editable);
    }
    // The reset above was silent, so the exponent and resolution texts are still those of the old
    // type.
    EditDecimalPlacesChange();
}

void TFormChannelSettings::EditDecimalPlacesChange()
{
    // A hidden or disabled type combo belongs to a built-in channel, whose stored type applies.
    const bool typeChosen = ComboBoxType->isVisibleTo(this) && ComboBoxType->isEnabled() && SelectedType() >= 0;
    const int type = typeChosen ? SelectedType() : m_entry.DataType;
    int base = 0;
    try {
        // A type without base units ends the pass here: both resolution texts go blank and the
        // working exponent is left alone.
        base = DisplayUnits::GetBaseUnits(type).GetUnits();
    } catch (const Exception&) {
        LabelBaseResolutionValue->clear();
        LabelResolutionValue->clear();
        return;
    }
    // Whatever the combo's state, its selection is a unit of the type shown;
    // a unit stored for another data type is not.
    const int units = SelectedUnit();

    // The calculation runs in one of two directions. An editable field decides the exponent;
    // otherwise the entry's exponent decides what the field shows.
    if (EditDecimalPlaces->isEnabled() && EditDecimalPlaces->isVisibleTo(this)) {
        int decimals = 0;
        // Text that is no whole number, such as an emptied field, keeps the last exponent while
        // the user goes on typing.
        if (WholeNumber(EditDecimalPlaces->text(), decimals)) {
            try {
                m_workingExponent = DisplayUnits(type, static_cast<std::int16_t>(units), 0, -1)
                                        .GetDisplayDecimals(static_cast<std::int16_t>(decimals));
            } catch (const Exception&) {
                // Plain decimal shift for units the tables reject: 2 decimals give exponent -2.
                m_workingExponent = static_cast<std::int16_t>(-decimals);
            }
            // The arrows follow silently, as their signal would rewrite the text under the cursor:
            // typing "05" would turn into "5". Values outside the range are skipped, since the
            // spin box would clamp them.
            if (decimals >= MinDecimalPlaces && decimals <= MaxDecimalPlaces) {
                const QSignalBlocker arrows(UpDownDecimalPlaces);
                UpDownDecimalPlaces->setValue(decimals);
            }
        }
    } else {
        m_workingExponent = m_entry.DecimalExponent;
        try {
            SetDecimalPlacesText(
                DisplayUnits(type, static_cast<std::int16_t>(units), m_workingExponent, -1).GetDisplayDecimals());
        } catch (const Exception&) {
            // The same shift the other way round: exponent -2 shows as 2 decimals.
            SetDecimalPlacesText(-m_workingExponent);
        }
    }

    // One exponent, two units: the first text is in the type's base units, the second in the units
    // selected.
    LabelBaseResolutionValue->setText(ResolutionText(type, base, m_workingExponent));
    LabelResolutionValue->setText(ResolutionText(type, units, m_workingExponent));
}

void TFormChannelSettings::ComboBoxUnitsChange()
{
    // In an editable field the typed decimals stay and the exponent follows the new unit.
    // Otherwise the stored exponent stays and the decimals are worked out again.
    EditDecimalPlacesChange();
}

void TFormChannelSettings::ButtonNameDefaultsClick()
{
    if (!m_hasDefaults)
        return;
    // Fills in the fields only; the entry itself changes when OK is pressed.
    EditChannelName->setText(EntryText(m_defaultEntry.Name, CHANNEL_LIST_ENTRY::kNameSize));
    EditChannelAbbreviation->setText(EntryText(m_defaultEntry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize));
}

void TFormChannelSettings::ButtonUnitDefaultsClick()
{
    if (!m_hasDefaults)
        return;
    {
        // The handler is called by hand below, once the type label is up to date as well.
        const QSignalBlocker blocker(ComboBoxType);
        const bool listed = m_defaultEntry.DataType >= 0 && m_defaultEntry.DataType < kDataTypeCount;
        ComboBoxType->setCurrentIndex(listed ? m_defaultEntry.DataType : kUnlistedType);
    }
    ShowSelectedTypeName();
    // Has to come before the unit and decimals, because it resets both, just as in FormCreate.
    ComboBoxTypeChange();
    SelectComboObject(*ComboBoxUnits, m_defaultEntry.Units);
    m_workingExponent = m_defaultEntry.DecimalExponent;
    try {
        SetDecimalPlacesText(
            DisplayUnits(m_defaultEntry.DataType, m_defaultEntry.Units, m_defaultEntry.DecimalExponent, -1)
                .GetDisplayDecimals());
    } catch (const Exception&) {
        // Defaults in units the tables do not know show the exponent with its sign turned: -1
        // gives 1.
        SetDecimalPlacesText(-m_defaultEntry.DecimalExponent);
    }
    // Brings the resolution texts in line with the default unit, which was selected without a
    // handler.
    EditDecimalPlacesChange();
}

// ---- Checks and OK -------------------------------------------------------------

bool TFormChannelSettings::ValidateFields(QWidget* field)
{
    // A null field means a full check before OK; otherwise only the field just left is handled.
    if (field == nullptr || field == EditChannelName)
        EditChannelName->setText(EditChannelName->text().trimmed());
    if (field == nullptr || field == EditChannelAbbreviation)
        EditChannelAbbreviation->setText(EditChannelAbbreviation->text().trimmed());
    // A disabled field holds a computed value or 0, not user input, so it is not checked.
    if ((field == nullptr || field == EditDecimalPlaces) && EditDecimalPlaces->isEnabled()
        && !ValidateSpinEdit(EditDecimalPlaces, *UpDownDecimalPlaces, QStringLiteral("decimal places"), this, true))
        return false;
    // The name rules wait for OK, so the user can pass through an empty name field without being
    // stopped.
    if (field != nullptr)
        return true;

    // Returns false so that each failed check can return its result directly, with the name
    // focused and selected for retyping.
    const auto refuse = [this](const QString& message) {
        ShowMessageBox(message, windowTitle(), MB_OK | MB_ICONINFORMATION);
        EditChannelName->setFocus(Qt::OtherFocusReason);
        EditChannelName->selectAll();
        return false;
    };
    const QString name = EditChannelName->text();
    if (name.isEmpty())
        return refuse(MissingEntryText(QStringLiteral("Channel Name")));
    ChannelList* list = m_filer != nullptr ? m_filer->GetChannelList() : nullptr;
    // The name was trimmed above, and it is compared in the ANSI form in which OK stores it.
    if (list != nullptr && list->IsChannelNameUsed(UnicodeToAnsi(name), m_channelId)) {
        return refuse(QStringLiteral("A channel already exists with the name '") + name
                      + QStringLiteral("'.\nPlease choose another name."));
    }
    return true;
}

void TFormChannelSettings::ButtonOKClick()
{
    // m_found also implies that m_filer is not null, which the AddChannel call below relies on.
    if (!m_found || !ValidateFields(nullptr))
        return;

    // Here and below, a disabled control leaves its part of the entry as loaded. A built-in
    // channel keeps its type and exponent this way.
    if (EditChannelName->isEnabled())
        SetFixedFieldText(m_entry.Name, CHANNEL_LIST_ENTRY::kNameSize, UnicodeToAnsi(EditChannelName->text()));
    if (EditChannelAbbreviation->isEnabled()) {
        SetFixedFieldText(m_entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize,
                          UnicodeToAnsi(EditChannelAbbreviation->text()));
    }
    if (ComboBoxType->isEnabled())
        m_entry.DataType = static_cast<std::int16_t>(SelectedType());
    // The units combo is disabled for a type with a single unit, yet a changed type must not keep
    // the old type's unit. With an empty list the unit becomes 0.
    if (ComboBoxUnits->isEnabled() || ComboBoxType->isEnabled())
        m_entry.Units = static_cast<std::int16_t>(ComboBoxUnits->currentIndex() >= 0 ? GetComboObject(*ComboBoxUnits) : 0);
    // An off/on type disables the decimals field, but its exponent still has to be set anew after
    // a type change.
    if (EditDecimalPlaces->isEnabled() || ComboBoxType->isEnabled()) {
        int decimals = 0;
        WholeNumber(EditDecimalPlaces->text(), decimals);
        // Uses the type and unit just stored, so it has to follow both assignments.
        m_entry.DecimalExponent =
            DisplayUnits(m_entry.DataType, m_entry.Units, 0, -1).GetDisplayDecimals(static_cast<std::int16_t>(decimals));
    }

    unsigned char now[CHANNEL_LIST_ENTRY::kSize];
    unsigned char before[CHANNEL_LIST_ENTRY::kSize];
    EncodeChannelListEntry(m_entry, now);
    EncodeChannelListEntry(m_originalEntry, before);
    // Comparing the encoded records leaves any padding in the structs out of the decision. An
    // unchanged entry skips the filer and leaves Changed alone, but the dialog still closes as
    // accepted.
    if (std::memcmp(now, before, sizeof now) != 0) {
        Changed = true;
        m_filer->AddChannel(m_channelId, m_entry);
    }
    accept();
}

std::optional<std::string> TFormChannelSettings::GetOriginalName() const
{
    // Gives the name as loaded, even after OK has put a new one into m_entry.
    if (!m_found)
        return std::nullopt;
    return FixedFieldText(m_originalEntry.Name, CHANNEL_LIST_ENTRY::kNameSize);
}

void TFormChannelSettings::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

void TFormChannelSettings::OnControlExit(QWidget* edit, QWidget* nextControl)
{
    // Going to Cancel or Help must not raise a message about the field being left.
    if (nextControl == ButtonCancel || nextControl == ButtonHelp)
        return;
    // The result is not needed here, since ButtonOKClick runs the full check again.
    ValidateFields(edit);
}

void TFormChannelSettings::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // By now the layout has fixed the dialog's size, which centring depends on.
    CenterFormOnOwner(this);
}

bool TFormChannelSettings::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // The cast holds because the event type was tested first. By the time FocusOut arrives,
        // focusWidget() already names the control that takes over, or null.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the window or opening a menu is not leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            OnControlExit(static_cast<QWidget*>(watched), QApplication::focusWidget());
    }
    // Passing the event on lets the edit handle its own loss of focus as usual.
    return QDialog::eventFilter(watched, event);
}
