#include "foundation/vclfunc.h"

#include "foundation/prompt.h"
#include "platform/integer_text.h"
#include "platform/locale_float_text.h"
#include "platform/locale_separators.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBox>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace {

bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= ' ';
}

QString TrimBlanksAndControls(const QString& text)
{
    int start = 0;
    int end = text.size();
    while (start < end && IsBlankOrControl(text[start]))
        ++start;
    while (end > start && IsBlankOrControl(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

int HexDigit(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// strtoul in base 16 on 32 bits: how many characters it took and the value.
std::size_t ParseHex(const QString& text, std::uint32_t& value)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // A 0x prefix counts only when a digit follows, as strtoul takes it.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')
        && HexDigit(text[i + 2]) >= 0)
        i += 2;
    const int digitsStart = i;
    std::uint64_t v = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            break;
        if (!overflow) {
            v = v * 16 + static_cast<std::uint64_t>(digit);
            if (v > 0xFFFFFFFFull)
                overflow = true;
        }
    }
    if (i == digitsStart) {
        value = 0;
        return 0;
    }
    if (overflow)
        value = 0xFFFFFFFFu;
    else
        value = negative ? static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(v))
                         : static_cast<std::uint32_t>(v);
    return static_cast<std::size_t>(i);
}

QString HexText(std::uint32_t value, int digits)
{
    return QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

void BringIntoView(QWidget* control)
{
    for (QWidget* w = control; w && !w->isWindow(); w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (!stack)
            continue;
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
    control->setVisible(true);
}

// The controls inside a control, as the user sees them.
QList<QWidget*> ChildControls(QWidget* control)
{
    QList<QWidget*> children;
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        for (int i = 0; i < tabs->count(); ++i)
            children.append(tabs->widget(i));
    } else if (auto* box = qobject_cast<QToolBox*>(control)) {
        for (int i = 0; i < box->count(); ++i)
            children.append(box->widget(i));
    } else if (auto* scroll = qobject_cast<QScrollArea*>(control)) {
        if (scroll->widget())
            children.append(scroll->widget());
    } else if (qobject_cast<QAbstractScrollArea*>(control) || qobject_cast<QAbstractSpinBox*>(control)
               || qobject_cast<QComboBox*>(control)) {
        // Compound controls: their parts follow them.
    } else {
        for (QObject* child : control->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && !w->isWindow())
                children.append(w);
        }
    }
    return children;
}

// The one cursor shown over the whole application; none is the default.
void SetScreenCursor(std::optional<Qt::CursorShape> shape)
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (shape)
        QApplication::setOverrideCursor(QCursor(*shape));
}

} // namespace

QString InvalidEntryText(const QString& fieldName, const QString& entryText)
{
    return "'" + entryText + "' is not a valid entry for " + fieldName + ".";
}

QString MissingEntryText(const QString& fieldName)
{
    return "You should enter a value for " + fieldName + ".";
}

QString EntryProblemText(const QString& fieldName, const QString& entryText)
{
    return entryText.isEmpty() ? MissingEntryText(fieldName) : InvalidEntryText(fieldName, entryText);
}

QString GeneralRealText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14E", value);
    // Fifteen significant digits decide the exponent after rounding.
    const int exponent = value == 0.0 ? 0 : std::atoi(std::strchr(buffer, 'E') + 1);
    QString text;
    if (value != 0.0 && (exponent >= 15 || exponent < -5)) {
        QString mantissa = QString::fromLatin1(buffer, static_cast<int>(std::strchr(buffer, 'E') - buffer));
        if (mantissa.contains('.')) {
            while (mantissa.endsWith('0'))
                mantissa.chop(1);
            if (mantissa.endsWith('.'))
                mantissa.chop(1);
        }
        text = mantissa + "E" + QString::number(exponent);
    } else {
        const int decimals = std::max(0, 14 - exponent);
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        text = QString::fromLatin1(buffer);
        if (text.contains('.')) {
            while (text.endsWith('0'))
                text.chop(1);
            if (text.endsWith('.'))
                text.chop(1);
        }
        if (text == "-0")
            text = "0";
    }
    return text.replace('.', QChar::fromLatin1(GetLocaleSeparators().Decimal));
}

QString IntegerRangeMessage(const QString& fieldName, const QString& entryText, std::int32_t lo,
                            std::int32_t hi)
{
    return EntryProblemText(fieldName, entryText) + "\nPlease enter a whole number between "
        + QString::number(lo) + " and " + QString::number(hi) + ".";
}

QString RealRangeMessage(const QString& fieldName, const QString& entryText, double lo, double hi)
{
    return EntryProblemText(fieldName, entryText) + "\nPlease enter a value between "
        + GeneralRealText(lo) + " and " + GeneralRealText(hi) + ".";
}

namespace vclfunc_detail {

void ShowEntryMessage(QWidget* form, const QString& message)
{
    ShowMessageBox(message, form ? form->windowTitle() : QString(), MB_OK | MB_ICONINFORMATION);
}

void MarkFailedEdit(QLineEdit* edit, QWidget* form, bool focusOnFailure)
{
    if (!edit)
        return;
    edit->selectAll();
    if (focusOnFailure && form) {
        BringIntoView(edit);
        edit->setFocus(Qt::OtherFocusReason);
    }
}

QString EditText(const QLineEdit* edit)
{
    return edit ? edit->text() : QString();
}

void SetEditText(QLineEdit* edit, const QString& text)
{
    if (edit)
        edit->setText(text);
}

} // namespace vclfunc_detail

bool ValidateInteger(const QString& text, std::int32_t lo, std::int32_t hi,
                     const QString& fieldName, QWidget* form)
{
    try {
        const std::int32_t value = StrToInt(UnicodeToAnsi(text));
        if (value >= lo && value <= hi)
            return true;
    } catch (const Exception&) {
    }
    vclfunc_detail::ShowEntryMessage(form, IntegerRangeMessage(fieldName, text, lo, hi));
    return false;
}

bool ValidateReal(const QString& text, double lo, double hi, const QString& fieldName,
                  QWidget* form)
{
    try {
        const double value = LocaleTextToDouble(UnicodeToAnsi(text));
        if (value >= lo && value <= hi)
            return true;
    } catch (const Exception&) {
    }
    vclfunc_detail::ShowEntryMessage(form, RealRangeMessage(fieldName, text, lo, hi));
    return false;
}

bool ValidateIntegerEdit(QLineEdit* edit, std::int32_t lo, std::int32_t hi,
                         const QString& fieldName, QWidget* form, bool focusOnFailure)
{
    if (ValidateInteger(vclfunc_detail::EditText(edit), lo, hi, fieldName, form))
        return true;
    vclfunc_detail::MarkFailedEdit(edit, form, focusOnFailure);
    return false;
}

bool ValidateHexEdit(QLineEdit* edit, std::uint32_t lo, std::uint32_t hi,
                     const QString& fieldName, QWidget* form, int digits)
{
    const QString text = TrimBlanksAndControls(vclfunc_detail::EditText(edit));
    std::uint32_t value = 0;
    const std::size_t used = ParseHex(text, value);
    const bool whole = text.isEmpty() || used == static_cast<std::size_t>(text.size());
    if (whole && value >= lo && value <= hi) {
        vclfunc_detail::SetEditText(edit, HexText(value, digits));
        return true;
    }
    vclfunc_detail::ShowEntryMessage(form, InvalidEntryText(fieldName, text)
                                               + "\nPlease enter a hexadecimal value between "
                                               + HexText(lo, digits) + " and " + HexText(hi, digits));
    if (edit) {
        BringIntoView(edit);
        edit->selectAll();
        edit->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

void SetControlsEnabled(QWidget* control, bool enabled)
{
    if (!control)
        return;
    for (QWidget* child : ChildControls(control))
        SetControlsEnabled(child, enabled);
    control->setEnabled(enabled);
}

void ClearControlParentStyle(QWidget& control)
{
    for (QWidget* child : control.findChildren<QWidget*>()) {
        if (child->focusPolicy() & Qt::TabFocus)
            child->setFocusPolicy(child->focusPolicy() & Qt::ClickFocus ? Qt::ClickFocus : Qt::NoFocus);
    }
}

bool SelectComboObject(QComboBox& combo, std::int32_t value)
{
    for (int i = 0; i < combo.count(); ++i) {
        if (combo.itemData(i, kItemObjectRole).toInt() == value) {
            combo.setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void SelectComboObjectOrFirst(QComboBox& combo, std::int32_t value)
{
    if (!SelectComboObject(combo, value))
        combo.setCurrentIndex(combo.count() > 0 ? 0 : -1);
}

std::int32_t GetComboObject(const QComboBox& combo)
{
    const int index = combo.currentIndex();
    if (index < 0 || index >= combo.count())
        return 0;
    return combo.itemData(index, kItemObjectRole).toInt();
}

bool SelectListObject(QListWidget& list, std::int32_t value)
{
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->data(kItemObjectRole).toInt() == value) {
            list.setCurrentRow(i);
            return true;
        }
    }
    return false;
}

void SelectListObjectOrFirst(QListWidget& list, std::int32_t value)
{
    if (!SelectListObject(list, value))
        list.setCurrentRow(list.count() > 0 ? 0 : -1);
}

std::int32_t GetListObject(const QListWidget& list)
{
    const int row = list.currentRow();
    if (row < 0 || row >= list.count())
        return 0;
    return list.item(row)->data(kItemObjectRole).toInt();
}

void SetDoubleBufferedAll(QObject* component)
{
    if (!component)
        return;
    for (QObject* owned : component->children())
        SetDoubleBufferedAll(owned);
    // Qt paints through a back buffer unless a widget asks to paint on screen.
    if (auto* widget = qobject_cast<QWidget*>(component))
        widget->setAttribute(Qt::WA_PaintOnScreen, false);
}

AppWaitCursor::AppWaitCursor()
{
    SetScreenCursor(Qt::WaitCursor);
}

AppWaitCursor::~AppWaitCursor()
{
    SetScreenCursor(std::nullopt);
}

void RestoreDefaultCursor()
{
    SetScreenCursor(std::nullopt);
}
