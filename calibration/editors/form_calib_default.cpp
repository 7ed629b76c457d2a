/*
 * Edits a pin's calibration table as a grid with a graph, together with its name, measurement
 * method and analog or digital sensor settings. A data cell carries a detail object with its
 * accepted text and its number; ParseGrid turns typed texts into these, and checking and storing
 * read the numbers from them. MethodChanged is the centre of the window: it sets CurrentMethod, on
 * which headings, units, ranges and enabled controls depend. In Ign Timing mode two computed rows
 * replace the typed table. FormShow must run first, since it sizes the grid, connects the editor's
 * callbacks and loads the values.
 */
#include "calibration/editors/form_calib_default.h"

#include "app/controls/clip_string_grid.h"
#include "app/controls/std_controls.h"
#include "calibration/editors/calibrate_table_and_graph.h"
#include "foundation/grid_helpers.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "platform/registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kRegistryKey = QStringLiteral("Calibration Form");
const QString kSplitterValue = QStringLiteral("SplitterPosition");
// A column whose units have this data type is headed by GetColumnTitle instead of the units'
// abbreviation.
constexpr int kUnitless = 22;
// SetPanelSetupHeight and PanelSetupResize both count with this gap, so the boxes fit the panel
// only while they share it.
constexpr int kGap = 8;

QString Ansi(const std::string& text)
{
    return AnsiToUnicode(text);
}

std::string Text(const QString& text)
{
    return UnicodeToAnsi(text);
}

// Plain ASCII letters, digits, space, hyphen and dot; accented letters are refused. The key filter
// and ValidateSettings share this test, because pasted text does not pass the key filter.
bool IsNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ' || u == '-'
        || u == '.';
}

// Parses the text in the units, truncated toward zero; false when it does
// not parse.
bool TruncatedValue(const DisplayUnits& units, const QString& text, int& value)
{
    try {
        value = static_cast<int>(std::trunc(units.TextToValue(Text(text))));
        return true;
    } catch (const Exception&) {
        // The value stays as the caller set it, which TruncatedOr relies on for its fallback.
        return false;
    }
}

// Turns a displayed number such as "100" into the scale of the units. In units that kept tenths as
// whole counts the result would be 1000, so limits taken this way fit values parsed in the same
// units.
int TruncatedOr(const DisplayUnits& units, const char* text, int fallback)
{
    int value = fallback;
    TruncatedValue(units, QString::fromLatin1(text), value);
    return value;
}

} // namespace

TFormCalibDefault::TFormCalibDefault(QWidget* owner) : TSetupDialog(owner)
{
    HelpContext = 1039;
    setObjectName("FormCalibDefault");
    setWindowTitle("Calibration");

    PanelSetup = new QWidget(this);
    PanelSetup->setObjectName("PanelSetup");
    // The group boxes in this panel have no layout over them; the event filter places them again
    // when the panel is resized.
    PanelSetup->installEventFilter(this);

    GroupBoxCalibrationSettings = new QGroupBox("Calibration Settings", PanelSetup);
    GroupBoxCalibrationSettings->setObjectName("GroupBoxCalibrationSettings");
    Label1 = new QLabel("&Name :", GroupBoxCalibrationSettings);
    Label1->setObjectName("Label1");
    EditName = new TStdEdit(GroupBoxCalibrationSettings);
    EditName->setObjectName("EditName");
    EditName->installEventFilter(this);
    Label1->setBuddy(EditName);
    LabelMeasurementMethod = new QLabel("&Method :", GroupBoxCalibrationSettings);
    LabelMeasurementMethod->setObjectName("LabelMeasurementMethod");
    ComboBoxMethod = new TStdComboBox(GroupBoxCalibrationSettings);
    ComboBoxMethod->setObjectName("ComboBoxMethod");
    LabelMeasurementMethod->setBuddy(ComboBoxMethod);
    LabelReference = new QLabel("&Reference Pin :", GroupBoxCalibrationSettings);
    LabelReference->setObjectName("LabelReference");
    ComboBoxReferencePin = new TStdComboBox(GroupBoxCalibrationSettings);
    ComboBoxReferencePin->setObjectName("ComboBoxReferencePin");
    LabelReference->setBuddy(ComboBoxReferencePin);
    auto* settingsLayout = new QGridLayout(GroupBoxCalibrationSettings);
    settingsLayout->addWidget(Label1, 0, 0);
    settingsLayout->addWidget(EditName, 0, 1, 1, 2);
    settingsLayout->addWidget(LabelMeasurementMethod, 1, 0);
    settingsLayout->addWidget(ComboBoxMethod, 1, 1, 1, 2);
    settingsLayout->addWidget(LabelReference, 3, 0);
    settingsLayout->addWidget(ComboBoxReferencePin, 3, 1, 1, 2);
    settingsLayout->setColumnStretch(1, 1);
    settingsLayout->setRowStretch(9, 1);

    GroupBoxAnalog = new QGroupBox("Analog Sensor Setup", PanelSetup);
    GroupBoxAnalog->setObjectName("GroupBoxAnalog");
    // PanelSetupResize reads this minimum and narrows the settings box before it lets this one
    // fall below it.
    GroupBoxAnalog->setMinimumWidth(260);
    LabelPullup = new QLabel("&Pullup :", GroupBoxAnalog);
    LabelPullup->setObjectName("LabelPullup");
    EditPullupValue = new TStdEdit(GroupBoxAnalog);
    EditPullupValue->setObjectName("EditPullup");
    LabelPullup->setBuddy(EditPullupValue);
    LabelPullupUnits = new QLabel(GroupBoxAnalog);
    LabelPullupUnits->setObjectName("LabelPullupUnits");
    ButtonEditPullup = new TStdButton("&Edit...", GroupBoxAnalog);
    ButtonEditPullup->setObjectName("ButtonEditPullup");
    LabelRange = new QLabel("&Range :", GroupBoxAnalog);
    LabelRange->setObjectName("LabelRange");
    LabelAVCharacteristics = new QLabel(GroupBoxAnalog);
    LabelAVCharacteristics->setObjectName("LabelAVCharacteristics");
    // A derived window may give the range a control of its own.
    LabelRange->setBuddy(LabelAVCharacteristics);
    auto* analogLayout = new QGridLayout(GroupBoxAnalog);
    analogLayout->addWidget(LabelPullup, 0, 0);
    analogLayout->addWidget(EditPullupValue, 0, 1);
    analogLayout->addWidget(LabelPullupUnits, 0, 2);
    analogLayout->addWidget(ButtonEditPullup, 0, 3);
    analogLayout->addWidget(LabelRange, 1, 0);
    analogLayout->addWidget(LabelAVCharacteristics, 1, 1, 1, 3);
    analogLayout->setColumnStretch(1, 1);
    analogLayout->setRowStretch(9, 1);

    GroupBoxDigital = new QGroupBox("Digital Sensor Setup", PanelSetup);
    GroupBoxDigital->setObjectName("GroupBoxDigital");
    GroupBoxDigital->setMinimumWidth(260);
    LabelSamples = new QLabel("S&amples :", GroupBoxDigital);
    LabelSamples->setObjectName("LabelSamples");
    EditSamples = new TStdEdit(GroupBoxDigital);
    EditSamples->setObjectName("EditSamples");
    EditSamples->setText("0");
    LabelSamples->setBuddy(EditSamples);
    UpDownSamples = new QSpinBox(GroupBoxDigital);
    UpDownSamples->setObjectName("UpDownSamples");
    UpDownSamples->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    UpDownSamples->setFixedWidth(18);
    // The narrow spin box serves as a pair of arrows beside the edit. Its value flows into the
    // edit; a number typed in the edit is not carried back by this connection.
    connect(UpDownSamples, &QSpinBox::valueChanged, this,
            [this](int value) { EditSamples->setText(QString::number(value)); });
    LabelTimeout = new QLabel("&Timeout :", GroupBoxDigital);
    LabelTimeout->setObjectName("LabelTimeout");
    EditTimeout = new TStdEdit(GroupBoxDigital);
    EditTimeout->setObjectName("EditTimeout");
    LabelTimeout->setBuddy(EditTimeout);
    LabelTimeoutUnits = new QLabel("s", GroupBoxDigital);
    LabelTimeoutUnits->setObjectName("LabelTimeoutUnits");
    CheckBoxTimeout = new TStdCheckBox(GroupBoxDigital);
    CheckBoxTimeout->setText("&Override");
    CheckBoxTimeout->setObjectName("CheckBoxTimeout");
    CheckBoxIgnTiming = new TStdCheckBox(GroupBoxDigital);
    CheckBoxIgnTiming->setText("&Ign Timing");
    CheckBoxIgnTiming->setObjectName("CheckBoxIgnTiming");
    LabelBaseTiming = new QLabel("&Base Timing :", GroupBoxDigital);
    LabelBaseTiming->setObjectName("LabelBaseTiming");
    EditBaseTiming = new TStdEdit(GroupBoxDigital);
    EditBaseTiming->setObjectName("EditBaseTiming");
    LabelBaseTiming->setBuddy(EditBaseTiming);
    LabelBTDC = new QLabel("[dBTDC]", GroupBoxDigital);
    LabelBTDC->setObjectName("LabelBTDC");
    Label2 = new QLabel("Range :", GroupBoxDigital);
    Label2->setObjectName("Label2");
    LabelDigCharacteristics = new QLabel(GroupBoxDigital);
    LabelDigCharacteristics->setObjectName("LabelDigCharacteristics");
    auto* digitalLayout = new QGridLayout(GroupBoxDigital);
    digitalLayout->addWidget(LabelSamples, 0, 0);
    auto* samples = new QHBoxLayout;
    samples->setSpacing(0);
    samples->addWidget(EditSamples);
    samples->addWidget(UpDownSamples);
    digitalLayout->addLayout(samples, 0, 1);
    digitalLayout->addWidget(LabelTimeout, 1, 0);
    digitalLayout->addWidget(EditTimeout, 1, 1);
    digitalLayout->addWidget(LabelTimeoutUnits, 1, 2);
    digitalLayout->addWidget(CheckBoxTimeout, 1, 3);
    digitalLayout->addWidget(CheckBoxIgnTiming, 0, 3);
    digitalLayout->addWidget(LabelBaseTiming, 2, 0);
    digitalLayout->addWidget(EditBaseTiming, 2, 1);
    digitalLayout->addWidget(LabelBTDC, 2, 2);
    digitalLayout->addWidget(Label2, 3, 0);
    digitalLayout->addWidget(LabelDigCharacteristics, 3, 1, 1, 3);
    digitalLayout->setColumnStretch(1, 1);
    digitalLayout->setRowStretch(9, 1);

    PanelMiddle = new QWidget(this);
    PanelMiddle->setObjectName("PanelMiddle");
    GroupBoxCalTable = new QGroupBox("Calibration table", PanelMiddle);
    GroupBoxCalTable->setObjectName("GroupBoxCalTable");
    PanelGraphPlaceholder = new QWidget(GroupBoxCalTable);
    PanelGraphPlaceholder->setObjectName("PanelGraphPlaceholder");
    auto* middleLayout = new QVBoxLayout(PanelMiddle);
    middleLayout->setContentsMargins(kGap, 0, kGap, 0);
    middleLayout->addWidget(GroupBoxCalTable);
    auto* tableLayout = new QVBoxLayout(GroupBoxCalTable);
    tableLayout->addWidget(PanelGraphPlaceholder);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName("ButtonPanel");
    ButtonLoad = new TStdButton("&Load...", ButtonPanel);
    ButtonLoad->setObjectName("ButtonLoad");
    ButtonSave = new TStdButton("&Save As...", ButtonPanel);
    ButtonSave->setObjectName("ButtonSave");
    ButtonOk = new TStdButton("OK", ButtonPanel);
    ButtonOk->setObjectName("ButtonOk");
    ButtonOk->setDefault(true);
    ButtonCancel = new TStdButton("Cancel", ButtonPanel);
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonHelp = new TStdButton("&Help", ButtonPanel);
    ButtonHelp->setObjectName("ButtonHelp");
    auto* buttonsLayout = new QHBoxLayout(ButtonPanel);
    buttonsLayout->setContentsMargins(kGap, 4, kGap, kGap);
    buttonsLayout->addWidget(ButtonLoad);
    buttonsLayout->addWidget(ButtonSave);
    buttonsLayout->addStretch();
    buttonsLayout->addWidget(ButtonOk);
    buttonsLayout->addWidget(ButtonCancel);
    buttonsLayout->addWidget(ButtonHelp);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelSetup);
    layout->addWidget(PanelMiddle, 1);
    layout->addWidget(ButtonPanel);

    // The editor starts as a child of the window and is moved into the placeholder by FormShow,
    // which also captions and places the two extra buttons.
    TableEditor = new TCalibrateTableAndGraph(this);
    ButtonReadValue = new TStdButton(TableEditor->PanelButtons);
    ButtonReadValue->setObjectName("ButtonReadValue");
    ButtonCopyTable = new TStdButton(TableEditor->PanelButtons);
    ButtonCopyTable->setObjectName("ButtonCopyTable");

    SetDoubleBufferedAll(this);
    // The reference pin stays hidden until MethodChanged finds that FillReferencePinList has
    // something to offer.
    LabelReference->hide();
    ComboBoxReferencePin->hide();

    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
    connect(ButtonLoad, &QPushButton::clicked, this, [this] { ButtonOpenTableClick(); });
    connect(ButtonSave, &QPushButton::clicked, this, [this] { ButtonSaveTableClick(); });
    connect(ComboBoxMethod, &QComboBox::activated, this, [this] { ComboBoxMethodChange(); });
    connect(ButtonEditPullup, &QPushButton::clicked, this, [this] { ButtonEditPullupClick(); });
    connect(CheckBoxTimeout, &QCheckBox::clicked, this, [this] { CheckBoxTimeoutClick(); });
    connect(CheckBoxIgnTiming, &QCheckBox::clicked, this, [this] { CheckBoxIgnTimingClick(); });
    // textChanged also fires when code sets the text. The flag keeps such writes, for instance of
    // a default base timing, from overwriting the table while the mode is off.
    connect(EditBaseTiming, &QLineEdit::textChanged, this, [this] {
        if (m_baseTimingBound)
            BuildIgnTimingTable();
    });
}

TFormCalibDefault::~TFormCalibDefault()
{
    // Focus moves while the window goes; the editor must not call back.
    m_ending = true;
    // The callbacks hold a pointer to this window and lead to ParseGrid or reject, which must not
    // run on a window that is half destroyed.
    TableEditor->OnGridExit = nullptr;
    TableEditor->OnGridSelectCell = nullptr;
    TableEditor->OnGridEnter = nullptr;
    TableEditor->OnGridEscape = nullptr;
    TableEditor->OnGridPasted = nullptr;
}

TClipStringGrid& TFormCalibDefault::Grid() const
{
    return *TableEditor->Grid();
}

QString TFormCalibDefault::UnitsText(const DisplayUnits& units, double value, bool withAbbreviation)
{
    return Ansi(units.ValueToText(value, withAbbreviation));
}

std::string TFormCalibDefault::GetColumnTitle(int column, std::uint16_t)
{
    return column == 0 ? "Count" : "Output";
}

// Gives no value for a cell that was never given a detail. That differs from a detail with an
// empty text, which marks a known blank cell: ParseGrid skips the first and parses the second once
// something is typed there.
std::optional<TFormCalibDefault::CGridCellDetail> TFormCalibDefault::CellDetail(int column, int row) const
{
    const QVariant object = GetGridObject(Grid(), column, row);
    if (!object.canConvert<CGridCellDetail>())
        return std::nullopt;
    return object.value<CGridCellDetail>();
}

void TFormCalibDefault::SetDetail(int column, int row, const CGridCellDetail& detail)
{
    SetGridObject(Grid(), column, row, QVariant::fromValue(detail));
}

// Clears the heading row too. LoadGrid gives details to the data rows alone, so headings are not
// taken for values.
void TFormCalibDefault::ClearDetails()
{
    TClipStringGrid& grid = Grid();
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int column = 0; column < grid.columnCount(); ++column)
            SetGridObject(grid, column, row, QVariant());
}

void TFormCalibDefault::FormShow()
{
    // The window is built on its first show and kept for later ones.
    if (m_shown)
        return;
    m_shown = true;
    TClipStringGrid& grid = Grid();
    auto* placeholder = new QVBoxLayout(PanelGraphPlaceholder);
    placeholder->setContentsMargins(0, 0, 0, 0);
    // setParent hides a widget, which is why the editor is shown again further down.
    TableEditor->setParent(PanelGraphPlaceholder);
    placeholder->addWidget(TableEditor);
    grid.SetFixedCols(0);
    grid.setColumnCount(2);
    grid.SetFixedRows(1);
    // The grid has room for the largest table plus the heading; unused rows stay blank and
    // StoreGrid leaves them out.
    grid.setRowCount(GetMaxRows() + 1);
    ScaleAndFitGrid(grid, false);
    ClearDetails();
    TableEditor->show();

    TableEditor->OnGridExit = [this] { GridExit(); };
    // ParseGrid itself moves the selection to a bad cell. While it runs the move is answered with
    // true, without parsing again, which would otherwise recurse.
    TableEditor->OnGridSelectCell = [this] { return m_parsing || ParseGrid(false); };
    TableEditor->OnGridEnter = [this] { ParseGrid(false); };
    TableEditor->OnGridEscape = [this] { reject(); };
    TableEditor->OnGridPasted = [this] { ParseGrid(false); };

    ButtonReadValue->setText("&Read Value");
    ButtonCopyTable->setText("&Copy Table");
    auto* buttons = qobject_cast<QBoxLayout*>(TableEditor->PanelButtons->layout());
    // If the button panel has a box layout, the two buttons go to its front; if not, they are
    // placed by hand, the second 5 pixels after the first.
    if (buttons) {
        buttons->insertWidget(0, ButtonReadValue);
        buttons->insertWidget(1, ButtonCopyTable);
    } else {
        ButtonReadValue->move(0, 8);
        ButtonCopyTable->move(ButtonReadValue->width() + 5, 8);
    }
    setTabOrder(ButtonReadValue, ButtonCopyTable);
    setTabOrder(ButtonCopyTable, TableEditor->ButtonGraphOptions);
    ButtonReadValue->show();
    ButtonCopyTable->show();
    connect(ButtonReadValue, &QPushButton::clicked, this, [this] { ButtonReadValueClick(); });
    connect(ButtonCopyTable, &QPushButton::clicked, this, [this] { ButtonCopyTableClick(); });

    // Raising the minimum moves the spin box from 0 to 1 and so writes "1" into EditSamples; the
    // stored count is put in later. ValidateSettings takes its limits for the samples from this
    // range.
    UpDownSamples->setMinimum(1);
    UpDownSamples->setMaximum(100);
    grid.setFocus();

    // Without a registry key or a saved position the editor keeps the panel width it has.
    PlaceFromSettings(kRegistryKey, 800, 600, [this](TRegistry* reg) {
        if (reg != nullptr && reg->ValueExists(kSplitterValue))
            TableEditor->SetLeftPanelWidth(reg->ReadInteger(kSplitterValue));
    });

    setWindowTitle(Ansi(GetCalibrationTitle() + " Calibration"));
    // The table's checks caption their messages with the window's caption.
    TableEditor->setWindowTitle(windowTitle());

    // A single method leaves nothing to choose, so the list is disabled; with none, list and label
    // are hidden.
    FillMethodList(ComboBoxMethod);
    ComboBoxMethod->setEnabled(ComboBoxMethod->count() > 1);
    ComboBoxMethod->setVisible(ComboBoxMethod->count() >= 1);
    LabelMeasurementMethod->setVisible(ComboBoxMethod->count() >= 1);

    // The method comes first because LoadGrid needs CurrentMethod for its units. The parse inside
    // MethodChanged finds no details in the grid yet and so leaves the cells alone.
    SelectMethod(GetMeasurementMethod());
    LoadGrid(CurrentMethod);
    RefreshGraph();

    EditName->setText(Ansi(GetCalibrationName()));
    EditName->setMaxLength(GetMaxNameLength());
    if (!IsDigitalInput())
        return;
    // SelectMethod may have put defaults into the digital fields, so the stored values go in after
    // it.
    EditSamples->setText(HasSampleCount() ? QString::number(GetSampleCount()) : QStringLiteral("1"));
    UpdateIgnTimingControls();
    UpdateTimeoutControls();
    const int timeout = GetTimeoutOverride();
    const DisplayUnits timeoutUnits = GetTimeoutUnits();
    // A stored timeout below 1 means no override: the box is unticked and the default is shown.
    CheckBoxTimeout->setChecked(timeout >= 1);
    EditTimeout->setText(UnitsText(timeoutUnits, timeout < 1 ? GetDefaultTimeout() : timeout, false));
    EditTimeout->setEnabled(CheckBoxTimeout->isEnabled() && CheckBoxTimeout->isChecked());
    const bool ignOn = IsIgnTimingOn();
    CheckBoxIgnTiming->setChecked(ignOn);
    // Set before the text, so that the base timing written next can already rebuild the computed
    // rows.
    m_baseTimingBound = ignOn;
    EditBaseTiming->setText(UnitsText(GetOutputUnits(), ignOn ? GetBaseTiming() : GetDefaultBaseTiming(), false));
    // Called a second time because the check box now has its stored state, which decides whether
    // table, file buttons and samples are locked.
    UpdateIgnTimingControls();
    LabelBTDC->setText(Ansi(GetOutputUnits().GetAbbreviation()));
}

// Looks the code up among the entries and falls back to the first one when it is not there; an
// empty list gives index -1. Setting the index from code does not emit activated, so MethodChanged
// is called directly.
void TFormCalibDefault::SelectMethod(std::uint16_t code)
{
    int found = -1;
    for (int i = 0; i < ComboBoxMethod->count(); ++i)
        if (ComboBoxMethod->itemData(i, kItemObjectRole).toInt() == code)
            found = i;
    if (found < 0 && ComboBoxMethod->count() > 0)
        found = 0;
    ComboBoxMethod->setCurrentIndex(found);
    MethodChanged();
}

void TFormCalibDefault::ComboBoxMethodChange()
{
    MethodChanged();
}

// Brings the whole window in line with the chosen method. CurrentMethod is set first since the
// functions called below read it. The control states follow, then the sizes of the boxes, and last
// the grid is parsed in the new units and the graph redrawn.
void TFormCalibDefault::MethodChanged()
{
    CurrentMethod = static_cast<std::uint16_t>(GetComboObject(*ComboBoxMethod));
    const std::uint16_t method = CurrentMethod;
    TClipStringGrid& grid = Grid();
    for (int c = 0; c < std::min<int>(GetColumnCount(), grid.columnCount()); ++c) {
        const DisplayUnits units = GetColumnUnits(c, method);
        grid.SetCell(c, 0, Ansi(units.GetDataType() == kUnitless ? GetColumnTitle(c, method) : units.GetAbbreviation()));
    }
    const bool digital = IsDigitalInput();
    bool samplesOn = false;
    bool timeoutOn = false;
    bool ignOn = false;
    if (digital) {
        samplesOn = !IsSampleCountLocked() && MethodUsesSamples(method);
        timeoutOn = MethodUsesTimeout(method);
        ignOn = IsIgnTimingMethod();
        // This call switches the sample fields on or off as well, so it has to come before their
        // setEnabled calls below.
        UpdateIgnTimingControls();
        UpdateTimeoutControls();
        // A method that takes no sample count, or a locked count, shows 1.
        if (!samplesOn)
            EditSamples->setText("1");
    }
    LabelSamples->setVisible(digital);
    EditSamples->setVisible(digital);
    UpDownSamples->setVisible(digital);
    EditSamples->setEnabled(samplesOn);
    UpDownSamples->setEnabled(samplesOn);
    // A method without a timeout shows the default, so no override from the earlier method remains
    // in the disabled field.
    if (digital && !timeoutOn)
        EditTimeout->setText(UnitsText(GetTimeoutUnits(), GetDefaultTimeout(), false));
    if (digital && !ignOn)
        EditBaseTiming->setText(UnitsText(GetOutputUnits(), GetDefaultBaseTiming(), true));
    CheckBoxTimeout->setEnabled(timeoutOn);
    EditTimeout->setEnabled(CheckBoxTimeout->isEnabled() && CheckBoxTimeout->isChecked());
    CheckBoxIgnTiming->setEnabled(ignOn);
    EditBaseTiming->setEnabled(CheckBoxIgnTiming->isEnabled() && CheckBoxIgnTiming->isChecked());

    const bool analog = IsAnalogInput() || IsLambdaInput();
    // The analog or digital box must be the second entry: PanelSetupResize checks the minimum
    // width of that one.
    VisibleGroupBoxes = {GroupBoxCalibrationSettings, analog ? GroupBoxAnalog : GroupBoxDigital};
    const DisplayUnits pullupUnits = GetPullupUnits();
    LabelPullupUnits->setText(Ansi(pullupUnits.GetAbbreviation()));
    if (analog && MethodUsesPullup(method)) {
        // A pullup of zero or less is shown as 1000, so the field does not start with a value that
        // means no resistor.
        const double pullup = GetPullup();
        EditPullupValue->setText(UnitsText(pullupUnits, pullup <= 0 ? 1000.0 : pullup, false));
    }
    GroupBoxCalibrationSettings->setVisible(true);
    GroupBoxAnalog->setVisible(analog);
    GroupBoxDigital->setVisible(digital);
    SetPanelSetupHeight(analog);
    // For an analog temperature input the pullup is shown but cannot be changed here.
    const bool pullupOn = MethodUsesPullup(method) && !IsAnalogTempInput();
    ButtonEditPullup->setEnabled(pullupOn);
    EditPullupValue->setEnabled(pullupOn);

    ApplyMeasurementMethod(CurrentMethod);
    const bool reference = FillReferencePinList(ComboBoxReferencePin);
    LabelReference->setVisible(reference);
    ComboBoxReferencePin->setVisible(reference);
    // The method may have shown rows of its own in the settings.
    SetPanelSetupHeight(analog);
    // Called directly, since a panel whose height stays the same gets no resize event, although
    // the set of visible boxes may have changed.
    PanelSetupResize();
    UpdateCharacteristics();
    // Sorting waits for a successful parse, because it would otherwise move rows with entries that
    // were refused.
    if (ParseGrid(false))
        SortIfComplete();
    RefreshGraph();
}

void TFormCalibDefault::SetPanelSetupHeight(bool analog)
{
    // The setup panel is as high as the taller of its boxes needs, with the
    // boxes' margin below.
    int height = GroupBoxCalibrationSettings->sizeHint().height();
    height = std::max(height, (analog ? GroupBoxAnalog : GroupBoxDigital)->sizeHint().height());
    // With boxes that need 120 and 150 the panel becomes 150 + 16 = 166 high: one gap above and
    // one below.
    PanelSetup->setFixedHeight(height + 2 * kGap);
    // The middle panel follows at once, not at the next layout pass.
    layout()->activate();
}

// Shares the panel's width among the visible boxes with a gap before, between and after them. At a
// width of 800 two boxes get (800 - 24) / 2 = 388 each and start at 8 and 404.
void TFormCalibDefault::PanelSetupResize()
{
    const int n = static_cast<int>(VisibleGroupBoxes.size());
    if (n == 0)
        return;
    const int panelWidth = PanelSetup->width();
    const int space = panelWidth - kGap * n - kGap;
    const int w = space / n;
    const int boxHeight = PanelSetup->height() - 2 * kGap;
    // Half the space is too little for the second box, so it gets its minimum and the first the
    // rest. At a width of 500 with a minimum of 260, the first is 216 wide from 8 and the second
    // runs from 232 to 492.
    if (n >= 2 && w < VisibleGroupBoxes[1]->minimumWidth()) {
        const int minimum = VisibleGroupBoxes[1]->minimumWidth();
        VisibleGroupBoxes[0]->setGeometry(kGap, kGap, space - minimum, boxHeight);
        VisibleGroupBoxes[1]->setGeometry(space - minimum + 2 * kGap, kGap, minimum, boxHeight);
        return;
    }
    int left = kGap;
    for (int i = 0; i < n; ++i) {
        // The last box takes what the division left over, so the right margin stays exact.
        const int width = i == n - 1 ? panelWidth - kGap - left : w;
        VisibleGroupBoxes[static_cast<std::size_t>(i)]->setGeometry(left, kGap, width, boxHeight);
        left += w + kGap;
    }
}

// Lays out the setup boxes on a resize and swallows typed characters that a name may not contain.
// Control keys have no printable text and pass, so pasting works; ValidateSettings tests what was
// pasted.
bool TFormCalibDefault::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PanelSetup && event->type() == QEvent::Resize)
        PanelSetupResize();
    if (watched == EditName && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (key->key() != Qt::Key_Backspace && text.size() == 1 && text[0].isPrint() && !IsNameCharacter(text[0]))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Composes a line of the form "low to high, resolution" for the current method. The unit is
// written after the upper limit, not after the lower one. Analog and lambda inputs use one label,
// other inputs the digital one, which ends in "steps".
void TFormCalibDefault::UpdateCharacteristics()
{
    const std::uint16_t method = CurrentMethod;
    const DisplayUnits units = GetInputUnits(method);
    std::string text = units.ValueToText(GetRangeLow(method), false) + " to "
                     + units.ValueToText(GetRangeHigh(method), true) + ", ";
    if (IsAnalogInput() || IsLambdaInput()) {
        text += DisplayUnits(16, 0, 0, 6).ValueToText(GetResolution(), true) + " " + GetResolutionText();
        LabelAVCharacteristics->setText(Ansi(text));
        return;
    }
    // This method shows the resolution as a bare number; the others show it in units.
    if (method == 13)
        text += QString::number(GetResolution(), 'g', 15).toStdString();
    else
        text += DisplayUnits(2, 0, 0, 9).ValueToText(GetResolution(), true);
    text += " steps";
    LabelDigCharacteristics->setText(Ansi(text));
}

// Column 0 supplies the horizontal axis and column 1 the vertical one. Their units depend on
// CurrentMethod, so the method must be set before this is called.
void TFormCalibDefault::RefreshGraph()
{
    TableEditor->SetAxisTexts(Ansi(GetColumnUnits(0, CurrentMethod).GetBracketedAbbreviation(false)),
                              Ansi(GetColumnUnits(1, CurrentMethod).GetBracketedAbbreviation(false)),
                              Ansi(GetCalibrationTitle()));
    TableEditor->SetAxisDecimals(GetColumnUnits(0, CurrentMethod).GetDisplayDecimals(),
                                 GetColumnUnits(1, CurrentMethod).GetDisplayDecimals());
    TableEditor->UpdateGraph();
}

// Writes the calibration's rows into the grid, formatted in the units of the given method. Text
// and detail are set alike, so ParseGrid takes the cells as unchanged and keeps the values in full
// precision.
void TFormCalibDefault::LoadGrid(std::uint16_t method)
{
    TClipStringGrid& grid = Grid();
    ClearDetails();
    GridLoaded = true;
    const int rows = GetRowCount();
    const int columns = GetColumnCount();
    for (int row = grid.FixedRows(); row < grid.rowCount(); ++row) {
        const int j = row - grid.FixedRows();
        for (int i = 0; i < grid.columnCount(); ++i) {
            // Cells beyond the stored rows get an empty detail rather than none, so ParseGrid will
            // pick up what is typed there later.
            CGridCellDetail detail;
            if (j < rows && i < columns) {
                detail.Value = GetCellValue(i, j);
                detail.Text = GetColumnUnits(i, method).ValueToText(detail.Value, false);
            }
            grid.SetCell(i, row, Ansi(detail.Text));
            SetDetail(i, row, detail);
        }
    }
}

// First validates both columns, then converts the cells whose text differs from the accepted one.
// On a bad cell it returns false with that cell open for editing and no detail changed. With
// force, unchanged texts are converted again as well.
bool TFormCalibDefault::ParseGrid(bool force)
{
    TClipStringGrid& grid = Grid();
    const std::uint16_t method = CurrentMethod;
    // The checks select the offending cell, which must not check again.
    m_parsing = true;
    // The input column is held to the input's limits; the output column is checked after it, so
    // that a single cell is reported at a time.
    const bool valid =
        TableEditor->ValidateColumnRange(0, GetColumnUnits(0, method), true, GetInputMax(), GetInputMin())
        && TableEditor->ValidateColumn(1, GetColumnUnits(1, method), true);
    // Focus and editing are set while m_parsing is still true, so the selection they may cause
    // does not start another check.
    if (!valid) {
        grid.setFocus();
        StartGridCellEdit(grid);
    }
    m_parsing = false;
    if (!valid)
        return false;
    for (int row = grid.FixedRows(); row < grid.rowCount(); ++row) {
        for (int column = 0; column < grid.columnCount(); ++column) {
            const std::optional<CGridCellDetail> old = CellDetail(column, row);
            if (!old)
                continue;
            const std::string text = Text(grid.Cells(column, row));
            // Parsing an unchanged text again would replace the exact value by its displayed
            // rounding: 0.12345 shown as 0.123 would become 0.123.
            if (text == old->Text && !force)
                continue;
            CGridCellDetail detail;
            // A blanked cell keeps the new detail as it is, with an empty text. Later steps must
            // tell a blank from a real zero by the text, not by the value.
            if (!QString::fromStdString(text).trimmed().isEmpty()) {
                const DisplayUnits units = GetColumnUnits(column, method);
                detail.Value = units.TextToValue(text);
                // Inputs are moved to a value the pin can measure, and the text is rewritten to
                // show it; outputs stay as typed.
                if (column == 0)
                    detail.Value = SnapInputValue(detail.Value);
                detail.Text = units.ValueToText(detail.Value, false);
                grid.SetCell(column, row, Ansi(detail.Text));
            }
            SetDetail(column, row, detail);
        }
    }
    return true;
}

// While a row has just one of its two cells filled the table is left in its order, so the row
// being typed does not jump away.
void TFormCalibDefault::SortIfComplete()
{
    int column = 0;
    int row = 0;
    if (!TableEditor->FindHalfBlankRow(column, row))
        TableEditor->SortRowsByInput(-1);
}

void TFormCalibDefault::GridExit()
{
    QWidget* next = QApplication::focusWidget();
    // Cancel must stay reachable with a bad cell in the grid. The method list is let through too,
    // since MethodChanged parses the grid itself under the new method.
    if (Closed() || m_ending || next == ButtonCancel || next == ComboBoxMethod)
        return;
    if (ParseGrid(false))
        SortIfComplete();
}

void TFormCalibDefault::ButtonReadValueClick()
{
    TClipStringGrid& grid = Grid();
    const int row = grid.currentRow();
    if (row < grid.FixedRows()) {
        ShowMessageBox("You should select a row first", windowTitle(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Unparsed cells would reach the sort below as they were typed.
    if (!ParseGrid(false))
        return;
    const DisplayUnits units = GetColumnUnits(0, CurrentMethod);
    double value = 0.0;
    if (!ReadDeviceValue(CurrentMethod, value))
        return;
    // This sets the cell's text but not its detail. The difference between them makes the next
    // ParseGrid convert and snap the reading.
    grid.SetCell(0, row, UnitsText(units, value, false));
    // The reading has filled the input, so the cursor goes to the output cell beside it for
    // typing.
    SelectGridCell(grid, 1, row);
    TableEditor->SortRowsByInput(row);
    grid.setFocus();
    StartGridCellEdit(grid);
}

void TFormCalibDefault::ButtonCopyTableClick()
{
    Grid().CopyTableToClipboard(true, false);
}

void TFormCalibDefault::ButtonOpenTableClick()
{
    if (!LoadTableFile())
        return;
    // The file's method is passed because CurrentMethod still holds the previous one. The grid is
    // loaded before SelectMethod, whose parse would otherwise convert the old cells in the new
    // units.
    LoadGrid(GetMeasurementMethod());
    SelectMethod(GetMeasurementMethod());
    RefreshGraph();
    CheckBoxTimeout->setChecked(false);
    EditName->setText(Ansi(GetCalibrationName()));
    // Like the other fields here, filled after SelectMethod, which may have written defaults into
    // them.
    EditSamples->setText(QString::number(GetSampleCount()));
    EditTimeout->setText(UnitsText(GetTimeoutUnits(), GetDefaultTimeout(), false));
    EditPullupValue->setText(UnitsText(GetPullupUnits(), GetPullup(), false));
}

void TFormCalibDefault::ButtonSaveTableClick()
{
    // Invalid settings stop before anything is stored or a file is written.
    if (!ValidateSettings())
        return;
    StoreAll();
    // Saving may rename the calibration after the file, so the name is read back.
    if (SaveTableFile())
        EditName->setText(Ansi(GetCalibrationName()));
}

void TFormCalibDefault::ButtonEditPullupClick()
{
    if (EditPullup()) {
        // Forced, so that cells whose text did not change are also converted and snapped with the
        // pullup that now applies.
        ParseGrid(true);
        EditPullupValue->setText(UnitsText(GetPullupUnits(), GetPullup(), false));
    }
    UpdateCharacteristics();
}

void TFormCalibDefault::CheckBoxTimeoutClick()
{
    // An unticked box shows the default in a disabled field, and StoreAll then stores 0 for no
    // override.
    if (!CheckBoxTimeout->isChecked())
        EditTimeout->setText(UnitsText(GetTimeoutUnits(), GetDefaultTimeout(), false));
    EditTimeout->setEnabled(CheckBoxTimeout->isEnabled() && CheckBoxTimeout->isChecked());
}

// Ticking the box overwrites the table with the computed rows. Unticking resets the base timing
// field but does not bring the earlier table back; the computed rows remain and can be edited.
void TFormCalibDefault::CheckBoxIgnTimingClick()
{
    if (CheckBoxIgnTiming->isChecked()) {
        BuildIgnTimingTable();
        m_baseTimingBound = true;
    } else {
        EditBaseTiming->setText(UnitsText(GetOutputUnits(), GetDefaultBaseTiming(), false));
        m_baseTimingBound = false;
    }
    UpdateIgnTimingControls();
}

void TFormCalibDefault::UpdateTimeoutControls()
{
    // Timeout and Ign Timing controls take turns: a method shows one set and hides the other.
    const bool visible = !IsIgnTimingMethod();
    CheckBoxTimeout->setVisible(visible);
    EditTimeout->setVisible(visible);
    LabelTimeout->setVisible(visible);
    LabelTimeoutUnits->setVisible(visible);
}

void TFormCalibDefault::UpdateIgnTimingControls()
{
    const bool method = IsIgnTimingMethod();
    // Another method must not rebuild the table when its default is written into the base timing
    // field.
    if (!method)
        m_baseTimingBound = false;
    for (QWidget* control : {static_cast<QWidget*>(CheckBoxIgnTiming), static_cast<QWidget*>(EditBaseTiming),
                             static_cast<QWidget*>(LabelBaseTiming), static_cast<QWidget*>(LabelBTDC)})
        control->setVisible(method);
    if (method)
        BuildIgnTimingTable();
    // The mode is on when the method offers it and the box is ticked. The table then follows from
    // the base timing, so file buttons, sample controls and grid are locked against changes that
    // would contradict it.
    const bool on = method && CheckBoxIgnTiming->isChecked();
    EditBaseTiming->setEnabled(on);
    for (QWidget* control : {static_cast<QWidget*>(ButtonLoad), static_cast<QWidget*>(ButtonSave),
                             static_cast<QWidget*>(EditSamples), static_cast<QWidget*>(Label2),
                             static_cast<QWidget*>(LabelSamples), static_cast<QWidget*>(UpDownSamples),
                             static_cast<QWidget*>(LabelDigCharacteristics)})
        control->setEnabled(!on);
    if (on)
        ClearGridSelection(Grid());
    // Besides being disabled, the grid is told to open no cell editor for a double click or a key
    // press.
    Grid().setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                              : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed);
    TableEditor->SetTableEnabled(!on);
    SetControlsEnabled(GroupBoxCalTable, !on);
}

// Computes a table of two points: input 0 gives the base timing, input 100 gives the base plus 90.
// A base of 10 thus leads from 10 to 100. With the box unticked, or a base that does not parse, is
// negative or exceeds 100, the table stays as it is.
void TFormCalibDefault::BuildIgnTimingTable()
{
    if (!CheckBoxIgnTiming->isChecked())
        return;
    const DisplayUnits output = GetOutputUnits();
    int base = -1;
    if (!TruncatedValue(output, EditBaseTiming->text(), base))
        base = -1;
    const int step = TruncatedOr(output, "90", 0);
    const int top = TruncatedOr(output, "100", 0);
    const DisplayUnits input = GetInputUnits(CurrentMethod);
    const int full = TruncatedOr(input, "100", 0);
    if (base < 0 || base > top)
        return;
    TClipStringGrid& grid = Grid();
    // Text and detail are written together, so ParseGrid sees nothing to convert and the exact
    // value is kept.
    const auto put = [&](int column, int row, const DisplayUnits& units, double value) {
        CGridCellDetail detail {value, units.ValueToText(value, false)};
        grid.SetCell(column, row, Ansi(detail.Text));
        SetDetail(column, row, detail);
    };
    const int first = grid.FixedRows();
    put(0, first, input, 0);
    put(1, first, output, base);
    put(0, first + 1, input, full);
    put(1, first + 1, output, base + step);
    // The remaining rows are blanked, or points of the earlier table would be left behind the
    // computed ones.
    for (int row = first + 2; row < grid.rowCount(); ++row)
        for (int column = 0; column < grid.columnCount(); ++column) {
            grid.SetCell(column, row, QString());
            SetDetail(column, row, CGridCellDetail {});
        }
    TableEditor->UpdateGraph();
}

void TFormCalibDefault::ButtonOkClick()
{
    // The order is needed: CheckTableAgainstPin reads the details that the parse in
    // ValidateSettings has just brought up to date. A refusal in either keeps the window open with
    // nothing stored.
    if (ValidateSettings() && CheckTableAgainstPin()) {
        StoreAll();
        accept();
    }
}

bool TFormCalibDefault::ValidateSettings()
{
    TClipStringGrid& grid = Grid();
    // In Ign Timing mode the table is disabled and computed, so its checks are skipped.
    const bool tableOn = TableEditor->isEnabled() && grid.isEnabled();
    if (tableOn && !ParseGrid(false))
        return false;
    if (tableOn && !TableEditor->ValidateTable(GetColumnUnits(0, CurrentMethod), true)) {
        grid.setFocus();
        StartGridCellEdit(grid);
        return false;
    }
    // Spaces at the ends are dropped. An empty name passes the test below, since it has no
    // character to refuse.
    const QString name = EditName->text().trimmed();
    EditName->setText(name);
    if (!std::all_of(name.begin(), name.end(), IsNameCharacter)) {
        ShowMessageBox(InvalidEntryText("calibration name", name), windowTitle(), MB_OK | MB_ICONINFORMATION);
        EditName->selectAll();
        EditName->setFocus();
        return false;
    }
    // Fields that are hidden or disabled are not checked, because StoreAll does not take their
    // text either.
    if (EditSamples->isVisibleTo(this) && EditSamples->isEnabled()
        && !ValidateIntegerEdit(EditSamples, UpDownSamples->minimum(), UpDownSamples->maximum(), "Samples", this,
                                true))
        return false;
    if (EditTimeout->isVisibleTo(this) && EditTimeout->isEnabled()
        && !ValidateUnitsShortEdit(EditTimeout, 0, 32767, "Timeout", this, GetTimeoutUnits(), true, false))
        return false;
    // A missing reference pin is a question, not an error: answering yes lets the settings
    // through.
    if (IsReferencePinSet(ComboBoxReferencePin))
        return true;
    return ShowMessageBox("You must select a reference pin for the\nphase difference measurement method to "
                          "work.\n\nDo you want to continue?",
                          "Reference Pin Not Set", MB_YESNO | MB_ICONWARNING)
        != IDNO;
}

// Compares the inputs with what the pin can measure under the current method. A row outside the
// range or the timeout raises a question; OK moves on to the next finding, so several may follow,
// and Cancel returns false with the focus where the correction is needed.
bool TFormCalibDefault::CheckTableAgainstPin()
{
    const std::uint16_t method = CurrentMethod;
    const double low = GetRangeLow(method);
    const double high = GetRangeHigh(method);
    const bool zeroOk = AllowsZeroOutsideRange(method);
    const DisplayUnits timeoutUnits = GetTimeoutUnits();
    int timeout = 0;
    if (IsDigitalInput()) {
        try {
            timeout = static_cast<int>(timeoutUnits.TextToValue(Text(EditTimeout->text())));
        } catch (const Exception&) {
            timeout = 0;
        }
        if (timeout < 0)
            timeout = GetDefaultTimeout();
        // The rows come from the base timing in this mode, so just the base is checked and the
        // loop over the table is not reached.
        if (IsIgnTimingMethod() && CheckBoxIgnTiming->isChecked()) {
            if (IsBaseTimingValid())
                return true;
            ShowMessageBox("The value " + EditBaseTiming->text() + " is an invalid value for Base Timing.\n"
                               + "Base Timing should be between 0 and 100 " + Ansi(GetOutputUnits().GetAbbreviation()),
                           windowTitle(), MB_OK | MB_ICONWARNING);
            CheckBoxIgnTiming->setChecked(true);
            EditBaseTiming->setFocus();
            return false;
        }
    }
    const DisplayUnits input = GetInputUnits(method);
    TClipStringGrid& grid = Grid();
    for (int row = grid.FixedRows(); row < grid.rowCount(); ++row) {
        const std::optional<CGridCellDetail> found = CellDetail(0, row);
        if (!found || QString::fromStdString(found->Text).trimmed().isEmpty())
            continue;
        const double x = found->Value;
        if (x < low || x > high) {
            // Zero can be allowed although it lies outside the range. With a range of 1 to 5, an
            // input of 0 then passes without a question, and without the timeout check, while 0.5
            // asks.
            if (zeroOk && x == 0)
                continue;
            QString text = "The value " + UnitsText(input, x, true) + " is outside the input range for this pin.\n"
                         + "The input range of the pin is " + UnitsText(input, low, true) + " to "
                         + UnitsText(input, high, true);
            if (zeroOk)
                text += " and " + UnitsText(input, 0, true);
            text += ".\n\nDo you want to continue ?";
            if (ShowMessageBox(text, windowTitle(), MB_OKCANCEL | MB_ICONWARNING) == IDCANCEL) {
                SelectGridCell(grid, 0, row);
                grid.setFocus();
                StartGridCellEdit(grid);
                return false;
            }
        }
        if (IsDigitalInput() && !IsValueWithinTimeout(method, timeout, x)) {
            const QString text = "The value " + UnitsText(input, x, true) + " lies outside the timeout for the pin.\n"
                               + "The timeout should be greater than "
                               + UnitsText(timeoutUnits, GetTimeoutForValue(method, x), true) + "\n\n"
                               + "Do you want to continue ?";
            if (ShowMessageBox(text, windowTitle(), MB_OKCANCEL | MB_ICONWARNING) == IDCANCEL) {
                // Ticking the box from code does not run CheckBoxTimeoutClick, so the field is
                // enabled here before it can take the focus.
                CheckBoxTimeout->setChecked(true);
                EditTimeout->setEnabled(CheckBoxTimeout->isEnabled());
                EditTimeout->setFocus();
                return false;
            }
        }
    }
    return true;
}

// Writes the window's settings to the calibration between BeginStore and EndStore. It does no
// checks of its own beyond replacing unreadable numbers by 0, so the callers run ValidateSettings
// first.
void TFormCalibDefault::StoreAll()
{
    BeginStore();
    SetCalibrationName(Text(EditName->text()));
    SetReferencePin(ComboBoxReferencePin);
    if (ComboBoxMethod->isVisibleTo(this))
        ApplyMeasurementMethod(static_cast<std::uint16_t>(GetComboObject(*ComboBoxMethod)));
    bool baseTimingStored = false;
    if (IsDigitalInput()) {
        if (EditSamples->isEnabled() && EditSamples->isVisibleTo(this))
            SetSampleCount(EditSamples->text().trimmed().toInt());
        if (EditTimeout->isEnabled() && EditTimeout->isVisibleTo(this)) {
            int t = 0;
            if (!TruncatedValue(GetTimeoutUnits(), EditTimeout->text(), t))
                t = 0;
            // A timeout equal to the default is stored as 0. FormShow reads a value below 1 as no
            // override, so the box comes up unticked next time.
            SetTimeoutOverride(t < 0 || t == GetDefaultTimeout() ? 0 : t);
        } else {
            SetTimeoutOverride(0);
        }
        if (EditBaseTiming->isEnabled() && EditBaseTiming->isVisibleTo(this)) {
            const DisplayUnits output = GetOutputUnits();
            int b = 0;
            if (!TruncatedValue(output, EditBaseTiming->text(), b))
                b = 0;
            // Holds the base between 0 and 100 in output units; an entry of 120 is stored as 100.
            b = std::clamp(b, 0, TruncatedOr(output, "100", 0));
            SetIgnTiming(b != 0);
            SetBaseTiming(b);
            baseTimingStored = true;
        } else {
            SetIgnTiming(false);
        }
    }
    // With a base timing stored, the rows in the grid were computed from it and are not written as
    // a table.
    if (!baseTimingStored)
        StoreGrid();
    EndStore();
}

// Stores the complete rows without gaps. If grid rows 1, 2 and 4 are full and row 3 lacks a cell,
// they become table rows 0, 1 and 2, and the row count is set to 3.
void TFormCalibDefault::StoreGrid()
{
    TClipStringGrid& grid = Grid();
    int i = 0;
    for (int row = grid.FixedRows(); row < grid.rowCount(); ++row) {
        if (FindEmptyGridColumn(grid, row) >= 0)
            continue;
        for (int k = 0; k < grid.columnCount(); ++k) {
            const std::optional<CGridCellDetail> detail = CellDetail(k, row);
            // The number comes from the detail, not from the text, and so keeps its full
            // precision.
            SetCellValue(k, i, detail ? detail->Value : 0.0);
        }
        ++i;
    }
    SetRowCount(i);
}

void TFormCalibDefault::SaveSettings()
{
    KeepPlacementInSettings(kRegistryKey,
                            [this](TRegistry& reg) { reg.WriteInteger(kSplitterValue, TableEditor->GetLeftPanelWidth()); });
}

void TFormCalibDefault::FormClose(bool)
{
    // Before the first show neither placement nor splitter has been restored, and saving would
    // replace the user's stored values with untouched ones.
    if (m_shown)
        SaveSettings();
}
