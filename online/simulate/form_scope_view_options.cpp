/*
 * Builds the oscilloscope settings dialog in code and moves values between its controls and
 * m_working. ShowSettings fills the controls from m_working. A picked colour goes into m_working
 * at once, while the check box and the text fields stay in their controls until ButtonOkClick has
 * validated and parsed them. Only then is m_working assigned to the caller's m_settings, so Cancel
 * or a failed OK leaves the view's settings as they were. Fields are checked singly as they lose
 * focus and together on OK.
 */
#include "online/simulate/form_scope_view_options.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/help/html_help.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "telemetry/gauges/form_channel_gauge_options.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

// Hands back the same pointer with its concrete type, so a widget can be created, named and
// assigned in one expression.
template <class Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* Button(const QString& caption, const char* name, QWidget* parent)
{
    auto* button = Named(new QPushButton(caption, parent), name);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter would then
    // press whichever has the focus. With this off, Enter goes to the button marked default, which
    // is ButtonOk.
    button->setAutoDefault(false);
    return button;
}

// The link runs one way: a change of the spin box writes its number into edit, but typing in edit
// does not move the spin box here. The edit is the connection's context object, so it has to exist
// before this call.
QSpinBox* UpDown(const char* name, QWidget* parent, QLineEdit* edit)
{
    auto* upDown = Named(new QSpinBox(parent), name);
    upDown->setRange(1, 20);
    // Narrow enough to leave little but the arrows; the number is read and typed in the separate
    // edit.
    upDown->setFixedWidth(18);
    upDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    QObject::connect(upDown, &QSpinBox::valueChanged, edit, [edit](int value) { edit->setText(QString::number(value)); });
    return upDown;
}

} // namespace

// Keeps a reference to settings, which must therefore outlive the dialog, but takes its own copies
// of the settings and the channel.
TFormScopeViewOptions::TFormScopeViewOptions(ScopeViewContext& settings, QWidget* owner,
                                             const CHANNEL_LIST_ENTRY& channel)
    : QDialog(owner), m_settings(settings), m_working(settings), m_channel(channel)
{
    setObjectName(QStringLiteral("FormScopeViewOptions"));
    setWindowTitle(QStringLiteral("Oscilloscope View Options"));
    // Must come before FormCreate, whose ShowSettings call writes to every control made here.
    BuildControls();
    FormCreate();
}

void TFormScopeViewOptions::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    // Ties the dialog to its layout's size hint, so the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* colours = new QGroupBox(QStringLiteral("Colours"), this);
    auto* grid = new QGridLayout(colours);
    // Makes one row of colour panel and button. panel and button are references to members, so
    // each call fills in two of the dialog's public pointers.
    const auto colourRow = [&](int row, const char* panelName, TColourPanel*& panel, const char* buttonName,
                               QPushButton*& button, const QString& caption) {
        panel = Named(new TColourPanel(colours), panelName);
        panel->setFixedSize(40, 20);
        button = Button(caption, buttonName, colours);
        grid->addWidget(panel, row, 0);
        grid->addWidget(button, row, 1);
        // Captures the pointer by value after the assignment above, so each connection passes its
        // own button as the sender that ButtonColorClick looks up.
        connect(button, &QPushButton::clicked, this, [this, button] { ButtonColorClick(button); });
    };
    colourRow(0, "PanelBackgroundColor", PanelBackgroundColor, "ButtonBackgroundColor", ButtonBackgroundColor,
              QStringLiteral("&Background..."));
    colourRow(1, "PanelTraceColor", PanelTraceColor, "ButtonTraceColor", ButtonTraceColor, QStringLiteral("&Trace..."));
    colourRow(2, "PanelLabelColor", PanelLabelColor, "ButtonLabelColor", ButtonLabelColor, QStringLiteral("&Labels..."));
    colourRow(3, "PanelGraticuleColor", PanelGraticuleColor, "ButtonGraticuleColor", ButtonGraticuleColor,
              QStringLiteral("&Graticule..."));
    colourRow(4, "PanelBorderColor", PanelBorderColor, "ButtonBorderColor", ButtonBorderColor,
              QStringLiteral("B&order..."));

    auto* scale = new QGroupBox(QStringLiteral("Scale"), this);
    auto* fields = new QGridLayout(scale);
    CheckBoxShowGraticule = Named(new QCheckBox(QStringLiteral("&Show Graticule"), scale), "CheckBoxShowGraticule");
    fields->addWidget(CheckBoxShowGraticule, 0, 0, 1, 3);
    EditHorizontalDivisions = Named(new QLineEdit(scale), "EditHorizontalDivisions");
    UpDownHorizontalDivisions = UpDown("UpDownHorizontalDivisions", scale, EditHorizontalDivisions);
    fields->addWidget(new QLabel(QStringLiteral("Horizontal divisions:"), scale), 1, 0);
    fields->addWidget(EditHorizontalDivisions, 1, 1);
    fields->addWidget(UpDownHorizontalDivisions, 1, 2);
    EditVerticalDivisions = Named(new QLineEdit(scale), "EditVerticalDivisions");
    UpDownVerticalDivisions = UpDown("UpDownVerticalDivisions", scale, EditVerticalDivisions);
    fields->addWidget(new QLabel(QStringLiteral("Vertical divisions:"), scale), 2, 0);
    fields->addWidget(EditVerticalDivisions, 2, 1);
    fields->addWidget(UpDownVerticalDivisions, 2, 2);
    EditMinValue = Named(new QLineEdit(scale), "EditMinValue");
    LabelMinValueUnits = Named(new QLabel(scale), "LabelMinValueUnits");
    fields->addWidget(new QLabel(QStringLiteral("Minimum value:"), scale), 3, 0);
    fields->addWidget(EditMinValue, 3, 1);
    fields->addWidget(LabelMinValueUnits, 3, 2);
    EditMaxValue = Named(new QLineEdit(scale), "EditMaxValue");
    LabelMaxValueUnits = Named(new QLabel(scale), "LabelMaxValueUnits");
    fields->addWidget(new QLabel(QStringLiteral("Maximum value:"), scale), 4, 0);
    fields->addWidget(EditMaxValue, 4, 1);
    fields->addWidget(LabelMaxValueUnits, 4, 2);
    EditDuration = Named(new QLineEdit(scale), "EditDuration");
    LabelDurationUnits = Named(new QLabel(scale), "LabelDurationUnits");
    fields->addWidget(new QLabel(QStringLiteral("Duration:"), scale), 5, 0);
    fields->addWidget(EditDuration, 5, 1);
    fields->addWidget(LabelDurationUnits, 5, 2);

    auto* groups = new QHBoxLayout;
    groups->addWidget(colours);
    groups->addWidget(scale);
    layout->addLayout(groups);

    auto* buttons = new QHBoxLayout;
    ButtonUseDefaults = Button(QStringLiteral("&Use Defaults"), "ButtonUseDefaults", this);
    ButtonOk = Button(QStringLiteral("OK"), "ButtonOk", this);
    ButtonCancel = Button(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = Button(QStringLiteral("&Help"), "ButtonHelp", this);
    ButtonOk->setDefault(true);
    buttons->addWidget(ButtonUseDefaults);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    layout->addLayout(buttons);
    connect(ButtonUseDefaults, &QPushButton::clicked, this, &TFormScopeViewOptions::ButtonUseDefaultsClick);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormScopeViewOptions::ButtonOkClick);
    // Goes straight to reject: m_settings is written nowhere but in ButtonOkClick, so there is
    // nothing to undo.
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, &TFormScopeViewOptions::ButtonHelpClick);
    // Routes these edits' FocusOut events through eventFilter. A new text field needs adding here,
    // or it is checked only on OK.
    for (QLineEdit* edit : {EditHorizontalDivisions, EditVerticalDivisions, EditMinValue, EditMaxValue, EditDuration})
        edit->installEventFilter(this);

    // One colour dialog serves all five buttons; ButtonColorClick loads it with the right colour
    // each time.
    ColorDialog1 = Named(new QColorDialog(this), "ColorDialog1");
    ColorDialog1->setOption(QColorDialog::DontUseNativeDialog, true);
}

// Starts again from the caller's settings; a later call would drop every change not yet accepted.
void TFormScopeViewOptions::FormCreate()
{
    setProperty("HelpContext", kHelpContext);
    m_working = m_settings;
    ShowSettings();
}

void TFormScopeViewOptions::showEvent(QShowEvent* event)
{
    // The base class goes first because QDialog may place the window itself while handling the
    // show; centring afterwards has the last word.
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

void TFormScopeViewOptions::ButtonHelpClick()
{
    ApplicationHelpContext(kHelpContext);
}

// Overwrites every control from m_working, including text typed but not yet accepted. Text that
// should survive has to be parsed into m_working first.
void TFormScopeViewOptions::ShowSettings()
{
    PanelBackgroundColor->SetColour(m_working.BackgroundColor);
    PanelTraceColor->SetColour(m_working.TraceColor);
    PanelLabelColor->SetColour(m_working.LabelColor);
    PanelGraticuleColor->SetColour(m_working.GraticuleColor);
    PanelBorderColor->SetColour(m_working.BorderColor);
    CheckBoxShowGraticule->setChecked(m_working.ShowGraticule);
    // The spin box writes to the edit only when its value changes, so the text is set explicitly
    // as well. It starts at 1, the bottom of its range: with one division setValue(1) signals
    // nothing, and the edit would stay empty without the next line.
    UpDownHorizontalDivisions->setValue(m_working.HorizontalDivisions);
    EditHorizontalDivisions->setText(QString::number(m_working.HorizontalDivisions));
    UpDownVerticalDivisions->setValue(m_working.VerticalDivisions);
    EditVerticalDivisions->setText(QString::number(m_working.VerticalDivisions));
    // Limits are held as raw 16-bit values and shown in the channel's units; ButtonOkClick turns
    // the text back with the same Units object.
    EditMinValue->setText(AnsiToUnicode(m_working.Units.Raw16ToText(m_working.Minimum, true)));
    EditMaxValue->setText(AnsiToUnicode(m_working.Units.Raw16ToText(m_working.Maximum, true)));
    const QString bracketed = AnsiToUnicode(m_working.Units.GetBracketedAbbreviation(true));
    LabelMinValueUnits->setText(bracketed);
    LabelMaxValueUnits->setText(bracketed);
    // Duration has units of its own, apart from the channel's. The view multiplies it by 100 to
    // get milliseconds, so a raw 50 spans 5000 ms, or 5 s.
    EditDuration->setText(AnsiToUnicode(ScopeDurationUnits().Raw16ToText(m_working.Duration, true)));
    LabelDurationUnits->setText(AnsiToUnicode(ScopeDurationUnits().GetAbbreviation()));
}

// Finds the sender in a table that pairs each button with its panel and the address of its colour
// in m_working. A button not in the table does nothing.
void TFormScopeViewOptions::ButtonColorClick(QPushButton* sender)
{
    const std::pair<QPushButton*, std::pair<TColourPanel*, TColor*>> items[] = {
        {ButtonBackgroundColor, {PanelBackgroundColor, &m_working.BackgroundColor}},
        {ButtonTraceColor, {PanelTraceColor, &m_working.TraceColor}},
        {ButtonLabelColor, {PanelLabelColor, &m_working.LabelColor}},
        {ButtonGraticuleColor, {PanelGraticuleColor, &m_working.GraticuleColor}},
        {ButtonBorderColor, {PanelBorderColor, &m_working.BorderColor}},
    };
    for (const auto& [button, item] : items) {
        if (button != sender)
            continue;
        // Opens the dialog on the present colour. If it is dismissed, neither the panel nor
        // m_working changes.
        ColorDialog1->setCurrentColor(ColorToQColor(*item.second));
        if (ExecDialog(*ColorDialog1) != QDialog::Accepted)
            return;
        *item.second = QColorToColor(ColorDialog1->currentColor());
        item.first->SetColour(*item.second);
        return;
    }
}

// Only watches: the event still goes on to the edit, which needs FocusOut for its own handling. By
// the time it arrives, focusWidget() already names the widget gaining the focus, or null if none
// does.
bool TFormScopeViewOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        ValidateOnExit(watched, QApplication::focusWidget());
    return QDialog::eventFilter(watched, event);
}

void TFormScopeViewOptions::ValidateOnExit(QObject* sender, QWidget* focusTo)
{
    auto* edit = qobject_cast<QLineEdit*>(sender);
    // Moving to Cancel skips the check, so a bad entry doesn't stand in the way of giving up. An
    // empty field may also be left for now; OK still passes it to its validator.
    if (focusTo == ButtonCancel || edit == nullptr || edit->text().isEmpty())
        return;
    ValidateFields(edit);
}

// Checks in a fixed order and stops at the first failure, so the user deals with one field at a
// time. With a field given, just that one is checked.
bool TFormScopeViewOptions::ValidateFields(QLineEdit* field)
{
    // The limits are the whole range of the 16-bit raw value, so the channel's display range
    // doesn't restrict what may be entered.
    constexpr auto kLow = std::numeric_limits<std::int16_t>::min();
    constexpr auto kHigh = std::numeric_limits<std::int16_t>::max();
    const auto wanted = [field](QLineEdit* edit) { return field == nullptr || field == edit; };
    if (wanted(EditMinValue) &&
        !ValidateUnitsShortEdit(EditMinValue, kLow, kHigh, QStringLiteral("minimum value"), this, m_working.Units, true, true))
        return false;
    if (wanted(EditMaxValue) &&
        !ValidateUnitsShortEdit(EditMaxValue, kLow, kHigh, QStringLiteral("maximum value"), this, m_working.Units, true, true))
        return false;
    if (wanted(EditHorizontalDivisions) &&
        !ValidateSpinEdit(EditHorizontalDivisions, *UpDownHorizontalDivisions, QStringLiteral("horizontal divisions"),
                          this, true))
        return false;
    if (wanted(EditVerticalDivisions) &&
        !ValidateSpinEdit(EditVerticalDivisions, *UpDownVerticalDivisions, QStringLiteral("vertical divisions"), this,
                          true))
        return false;
    if (wanted(EditDuration) &&
        !ValidateUnitsShortEdit(EditDuration, ScopeViewContext::kMinDuration, ScopeViewContext::kMaxDuration,
                                QStringLiteral("duration"), this, ScopeDurationUnits(), true, true))
        return false;
    // The two limits are compared only in the full pass, since they may cross while being edited:
    // going from 0..100 to 200..300, the new minimum of 200 is briefly above the old maximum.
    if (field == nullptr) {
        const std::int16_t minimum = m_working.Units.TextToRaw16(UnicodeToAnsi(EditMinValue->text()));
        const std::int16_t maximum = m_working.Units.TextToRaw16(UnicodeToAnsi(EditMaxValue->text()));
        // Compares raw values, so two different texts that convert to the same raw number count as
        // equal and are refused. The view needs a real span: UpdateGraph switches the axis values
        // off when high is not above low.
        if (minimum >= maximum) {
            ShowMessageBox(QStringLiteral("The maximum value must be greater than the minimum value."), windowTitle(),
                           MB_OK | MB_ICONINFORMATION);
            EditMinValue->selectAll();
            EditMinValue->setFocus();
            return false;
        }
    }
    return true;
}

void TFormScopeViewOptions::ButtonOkClick()
{
    // Zero is QDialog::Rejected, so an OK that fails leaves no accepted result behind; accept()
    // sets the other value at the end.
    setResult(0);
    try {
        if (!ValidateFields(nullptr))
            return;
        m_working.ShowGraticule = CheckBoxShowGraticule->isChecked();
        // toInt gives 0 for text that is no number, so these two lines rely on the validation
        // above.
        m_working.HorizontalDivisions = EditHorizontalDivisions->text().toInt();
        m_working.VerticalDivisions = EditVerticalDivisions->text().toInt();
        m_working.Minimum = m_working.Units.TextToRaw16(UnicodeToAnsi(EditMinValue->text()));
        m_working.Maximum = m_working.Units.TextToRaw16(UnicodeToAnsi(EditMaxValue->text()));
        m_working.Duration = ScopeDurationUnits().TextToRaw16(UnicodeToAnsi(EditDuration->text()));
    } catch (const Exception& e) {
        // A conversion that throws ends here with the dialog still open. m_working may be partly
        // updated by then, but the next OK reads all these fields again.
        ShowMessageBox(e.Message(), windowTitle(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The one write to the caller's settings, placed after every step that can fail so that they
    // change as a whole or not at all.
    m_settings = m_working;
    accept();
}

void TFormScopeViewOptions::ButtonUseDefaultsClick()
{
    // Defaults depend on the channel and go into the working copy alone, so Cancel still discards
    // them.
    m_working.SetDefaults(m_channel);
    ShowSettings();
}
