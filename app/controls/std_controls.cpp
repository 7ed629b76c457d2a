/*
 * Wraps standard Qt controls to give them a fixed button height, field colours that show the
 * enabled state, and their own key handling. Edit, memo and combo box share one scheme:
 * SetEnabled, or changeEvent through FollowOwnEnabled, picks the window colour or the button-face
 * colour and writes it into the control's palette. The channel field instead works out its colour
 * again before each paint. The tab control sends Ctrl+Tab through CMDialogKey, where OnChanging
 * can refuse the switch.
 */
#include "app/controls/std_controls.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QSignalBlocker>

namespace {

constexpr int kButtonHeight = 23;

// The toolkit skips a palette equal to the one in place, so this is cheap to
// repeat before every paint.
void SetFieldColour(QWidget& control, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = control.palette();
    // Written to all colour groups, so a disabled or inactive control shows the same colour and
    // FieldColour can read it back from the active group alone.
    palette.setColor(QPalette::All, role, colour);
    control.setPalette(palette);
}

QColor FieldColour(const QWidget& control)
{
    return control.palette().color(QPalette::Active, QPalette::Base);
}

QColor EnabledColour(bool enabled)
{
    return enabled ? SystemWindowColour() : SystemButtonFaceColour();
}

// The control's own Enabled setting, apart from that of the controls around it.
bool OwnEnabled(const QWidget& control)
{
    // Qt sets this attribute through setEnabled(false) on the control itself, whereas isEnabled()
    // is also false when just a parent is disabled.
    return !control.testAttribute(Qt::WA_ForceDisabled);
}

// After an enabled-state change: applies the colour when the control's own
// setting changed (not when only a parent was disabled or enabled).
void FollowOwnEnabled(QWidget& control, QEvent* event, bool& ownEnabled,
                      const std::function<void(bool)>& apply)
{
    if (event->type() != QEvent::EnabledChange)
        return;
    const bool own = OwnEnabled(control);
    // Disabling a parent also sends EnabledChange, but the control's own setting is still true and
    // equals the stored one, so a colour set through SetColor survives.
    if (own == ownEnabled)
        return;
    ownEnabled = own;
    apply(own);
}

} // namespace

QColor SystemWindowColour()
{
    // Read from the application's palette, since the control's own Base role may already hold a
    // colour written by SetFieldColour.
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}

QColor SystemButtonFaceColour()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

// ---- TStdButton --------------------------------------------------------------

TStdButton::TStdButton(QWidget* parent)
    : TStdButton(QString(), parent)
{
}

TStdButton::TStdButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    resize(width(), kButtonHeight);
}

QSize TStdButton::sizeHint() const
{
    // Layouts ask for this hint, so the height set by resize() in the constructor alone would not
    // last in one.
    return QSize(QPushButton::sizeHint().width(), kButtonHeight);
}

// ---- TStdEdit ----------------------------------------------------------------

TStdEdit::TStdEdit(QWidget* parent)
    : QLineEdit(parent)
{
}

// Sets the colour directly as well as through changeEvent, because Qt sends no EnabledChange when
// the effective state stays the same, as when the control is disabled under an already disabled
// parent. Each call therefore also replaces a colour given through SetColor, even when the value
// is unchanged.
void TStdEdit::SetEnabled(bool value)
{
    setEnabled(value);
    m_ownEnabled = value;
    SetColor(EnabledColour(value));
}

QColor TStdEdit::Color() const
{
    return FieldColour(*this);
}

void TStdEdit::SetColor(const QColor& colour)
{
    SetFieldColour(*this, QPalette::Base, colour);
}

void TStdEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    // SetColor changes the palette and so brings a further change event here; that one is not
    // EnabledChange and ends in FollowOwnEnabled without a loop.
    FollowOwnEnabled(*this, event, m_ownEnabled, [this](bool on) { SetColor(EnabledColour(on)); });
}

// ---- TStdMemo ----------------------------------------------------------------

TStdMemo::TStdMemo(QWidget* parent)
    : QPlainTextEdit(parent)
{
}

void TStdMemo::SetEnabled(bool value)
{
    setEnabled(value);
    // Stored so that a later EnabledChange caused by a parent is not mistaken for a change of the
    // memo's own setting.
    m_ownEnabled = value;
    SetColor(EnabledColour(value));
}

QColor TStdMemo::Color() const
{
    return FieldColour(*this);
}

void TStdMemo::SetColor(const QColor& colour)
{
    SetFieldColour(*this, QPalette::Base, colour);
}

void TStdMemo::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    FollowOwnEnabled(*this, event, m_ownEnabled, [this](bool on) { SetColor(EnabledColour(on)); });
}

// ---- TStdComboBox ------------------------------------------------------------

TStdComboBox::TStdComboBox(QWidget* parent)
    : QComboBox(parent)
{
}

void TStdComboBox::SetEnabled(bool value)
{
    setEnabled(value);
    m_ownEnabled = value;
    SetColor(EnabledColour(value));
}

QColor TStdComboBox::Color() const
{
    return FieldColour(*this);
}

void TStdComboBox::SetColor(const QColor& colour)
{
    // A list-only combo box draws its face with the button role.
    SetFieldColour(*this, QPalette::Base, colour);
    SetFieldColour(*this, QPalette::Button, colour);
}

// Takes effect at the next key press, when keyPressEvent reads the flag.
void TStdComboBox::SetExtendedUI(bool value)
{
    if (value == m_extendedUI)
        return;
    m_extendedUI = value;
}

void TStdComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    FollowOwnEnabled(*this, event, m_ownEnabled, [this](bool on) { SetColor(EnabledColour(on)); });
}

void TStdComboBox::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must be exactly none, so Alt+Down and other combinations keep QComboBox's
    // handling.
    if (m_extendedUI && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_F4) {
            // Accepted without action: F4 neither opens the list nor goes on to the parent.
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Down) {
            // Down opens the list here instead of moving to the next item.
            showPopup();
            event->accept();
            return;
        }
    }
    QComboBox::keyPressEvent(event);
}

// ---- TStdCheckBox, TStdRadioButton ------------------------------------------

void SetCheckedNoClick(QAbstractButton* box, bool checked)
{
    // Silences toggled from this box until the function returns. Another radio button that loses
    // its check as a result still emits its own signals. The box must not be null.
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
}

TStdCheckBox::TStdCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
}

TStdCheckBox::TStdCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent)
{
}

TStdRadioButton::TStdRadioButton(QWidget* parent)
    : QRadioButton(parent)
{
}

TStdRadioButton::TStdRadioButton(const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent)
{
}

// ---- TStdChannelField --------------------------------------------------------

TStdChannelField::TStdChannelField(QWidget* parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    SetBgColor();
}

void TStdChannelField::SetEnabled(bool value)
{
    // Must come first, because SetBgColor reads the attribute that setEnabled changes.
    setEnabled(value);
    SetBgColor();
}

QColor TStdChannelField::Color() const
{
    return FieldColour(*this);
}

// Lasts only until the next paint event, when NewWindowProc sets the colour from the enabled state
// again.
void TStdChannelField::SetColor(const QColor& colour)
{
    SetFieldColour(*this, QPalette::Base, colour);
}

void TStdChannelField::SetBgColor()
{
    SetColor(EnabledColour(OwnEnabled(*this)));
}

bool TStdChannelField::event(QEvent* event)
{
    return NewWindowProc(event);
}

bool TStdChannelField::NewWindowProc(QEvent* event)
{
    // Done before QLineEdit handles the event, so the field is painted with the current colour
    // even if setEnabled was called directly or the application's palette has changed.
    if (event->type() == QEvent::Paint)
        SetBgColor();
    return QLineEdit::event(event);
}

// ---- TStdTabControl ----------------------------------------------------------

TStdTabControl::TStdTabControl(QWidget* parent)
    : QTabWidget(parent)
{
}

// Returns true when the key was used up, which includes a switch that OnChanging refused; false
// means that the key is not Ctrl+Tab or that HandleCtrlTab is off.
bool TStdTabControl::CMDialogKey(QKeyEvent* event)
{
    const bool tabKey = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (!HandleCtrlTab || !tabKey || !(event->modifiers() & Qt::ControlModifier))
        return false;
    // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier, so both count as
    // backwards.
    const bool backwards = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
    // Wraps at both ends: with three tabs, forward from 2 gives 3 and becomes 0, and backward from
    // 0 gives -1 and becomes 2.
    int index = currentIndex() + (backwards ? -1 : 1);
    if (index < 0)
        index = count() - 1;
    else if (index > count() - 1)
        index = 0;

    bool allowChange = true;
    // Runs before the switch, so currentIndex() still names the old tab; OnChange runs after it
    // and sees the new one.
    if (OnChanging)
        OnChanging(this, allowChange);
    if (allowChange) {
        setCurrentIndex(index);
        if (OnChange)
            OnChange(this);
    }
    return true;
}

void TStdTabControl::keyPressEvent(QKeyEvent* event)
{
    if (CMDialogKey(event)) {
        event->accept();
        return;
    }
    // Reached with Ctrl+Tab only when CMDialogKey declined it. Ignoring the event lets it go on to
    // the parent widget, where an outer tab control may use it.
    const bool tabKey = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tabKey && (event->modifiers() & Qt::ControlModifier)) {
        // Switching is off: the toolkit's own Ctrl+Tab must not switch either.
        event->ignore();
        return;
    }
    QTabWidget::keyPressEvent(event);
}
