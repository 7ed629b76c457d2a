/*
 * Provides the common frame of the gauges' options dialogs: buttons, font choice, title and the
 * path taken by OK. The constructor copies the gauge's font into m_workingFont, and the font
 * handlers change only that copy. On OK, CheckFields decides whether ApplyToGauge may run, and the
 * dialog closes after it. ApplyFont is left for the derived ApplyToGauge to call at the point it
 * needs.
 */
#include "telemetry/gauges/form_gauge_options.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "foundation/canvas_helpers.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"
#include "telemetry/gauges/telemetry_gauge.h"

#include <QEvent>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

// Push buttons in a QDialog are auto-default, so the one with the focus would take over the Enter
// key. Switching that off leaves OK, made the default explicitly, as the button Enter presses.
TStdButton* MakeButton(const QString& caption, const char* name, QWidget* parent)
{
    auto* button = new TStdButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

TFormGaugeOptions::TFormGaugeOptions(TTelemetryGauge& gauge, const QString& caption, QWidget* owner)
    : QDialog(owner), m_gauge(gauge), m_workingFont(gauge.font())
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const std::string& gaugeCaption = gauge.GetCaption();
    // For example "Compass Options" becomes "Compass Options - Wind" for a gauge captioned "Wind",
    // and stays as it is for an empty caption.
    setWindowTitle(gaugeCaption.empty() ? caption : caption + QStringLiteral(" - ") + AnsiToUnicode(gaugeCaption));

    ButtonOk = MakeButton(QStringLiteral("OK"), "ButtonOk", this);
    ButtonOk->setDefault(true);
    ButtonCancel = MakeButton(QStringLiteral("Cancel"), "ButtonCancel", this);
    ButtonHelp = MakeButton(QStringLiteral("&Help"), "ButtonHelp", this);
    ButtonHelp->hide();
    connect(ButtonOk, &QPushButton::clicked, this, &TFormGaugeOptions::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    EditFontName = new QLineEdit(this);
    EditFontName->setObjectName(QStringLiteral("EditFontName"));
    EditFontName->setReadOnly(true);
    EditFontName->setText(AnsiToUnicode(FontToText(m_workingFont)));
    // A double-click on the font's name chooses a font, as the button does.
    EditFontName->installEventFilter(this);
    ButtonSelectFont = MakeButton(QStringLiteral("Sele&ct..."), "ButtonSelectFont", this);
    connect(ButtonSelectFont, &QPushButton::clicked, this, &TFormGaugeOptions::ButtonSelectFontClick);
    CheckBoxDefaultFont = new TStdCheckBox(QStringLiteral("Use Default &Font"), this);
    CheckBoxDefaultFont->setObjectName(QStringLiteral("CheckBoxDefaultFont"));
    CheckBoxDefaultFont->setChecked(gauge.GetParentFont());
    connect(CheckBoxDefaultFont, &QCheckBox::clicked, this, &TFormGaugeOptions::CheckBoxDefaultFontClick);
    // setChecked does not emit clicked, so the handler is called directly to give the font
    // controls their first state. It needs the name field and the button, which is why both are
    // created earlier.
    CheckBoxDefaultFontClick();
    FontDialog1 = new QFontDialog(this);
    FontDialog1->setObjectName(QStringLiteral("FontDialog1"));
}

bool TFormGaugeOptions::Run()
{
    return ExecDialog(*this) == QDialog::Accepted;
}

// A failed check leaves the dialog open and the gauge's properties unwritten by ApplyToGauge.
// Derived classes can therefore rely on valid fields there.
void TFormGaugeOptions::ButtonOkClick()
{
    // Nothing closes the dialog until every field has passed.
    setResult(0);
    if (!CheckFields())
        return;
    ApplyToGauge();
    accept();
}

void TFormGaugeOptions::ButtonSelectFontClick()
{
    // The dialog object is reused, so it is set to the working font each time; a font picked and
    // then cancelled earlier does not reappear.
    FontDialog1->setCurrentFont(m_workingFont);
    if (ExecDialog(*FontDialog1) == QDialog::Accepted) {
        m_workingFont = FontDialog1->selectedFont();
        EditFontName->setText(AnsiToUnicode(FontToText(m_workingFont)));
    }
}

void TFormGaugeOptions::CheckBoxDefaultFontClick()
{
    const bool own = !CheckBoxDefaultFont->isChecked();
    EditFontName->setEnabled(own);
    ButtonSelectFont->setEnabled(own);
}

void TFormGaugeOptions::ApplyFont()
{
    // A gauge that follows the window's font takes the window's font, so the
    // working font would be replaced at once.
    if (CheckBoxDefaultFont->isChecked()) {
        m_gauge.SetParentFont(true);
    } else {
        m_gauge.SetGaugeFont(m_workingFont);
    }
}

// Adding the buttons to this layout moves them from the dialog to the row widget, so one row per
// dialog is enough. The stretch pushes them to the right, and the hidden Help button takes no
// space.
QWidget* TFormGaugeOptions::ButtonRow()
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("ButtonPanel"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(ButtonOk);
    layout->addWidget(ButtonCancel);
    layout->addWidget(ButtonHelp);
    return row;
}

void TFormGaugeOptions::Inform(const QString& text)
{
    ShowMessageBox(text, windowTitle(), MB_OK | MB_ICONINFORMATION);
}

void TFormGaugeOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterFormOnOwner(this);
}

bool TFormGaugeOptions::eventFilter(QObject* watched, QEvent* event)
{
    // An event filter sees the double-click before the field handles it, even when the field is
    // disabled. The isEnabled test keeps the font dialog shut while the default font is in use.
    if (watched == EditFontName && event->type() == QEvent::MouseButtonDblClick && EditFontName->isEnabled()) {
        ButtonSelectFontClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
