#pragma once

#include "platform/ansi_text.h"
#include "platform/exception.h"

#include <QString>

#include <cstdint>
#include <string>

class QComboBox;
class QLineEdit;
class QListWidget;
class QObject;
class QWidget;

// ---- Entry validation ------------------------------------------------------
// A validator converts a field's text, checks it against an inclusive range
// and on failure tells the user, in a box captioned with the form's caption,
// what is wrong and what is allowed, and answers false. Units validators
// take the field's display units (any type with the DisplayUnits
// conversions) and rewrite the text in the units' normal form.

// "'<entry>' is not a valid entry for <field>."
QString InvalidEntryText(const QString& fieldName, const QString& entryText);
// "You should enter a value for <field>."
QString MissingEntryText(const QString& fieldName);

// The first line: InvalidEntryText for a typed entry, MissingEntryText for an
// empty one.
QString EntryProblemText(const QString& fieldName, const QString& entryText);
// The platform's general real-to-text form: up to 15 significant digits.
QString GeneralRealText(double value);

QString IntegerRangeMessage(const QString& fieldName, const QString& entryText, std::int32_t lo,
                            std::int32_t hi);
QString RealRangeMessage(const QString& fieldName, const QString& entryText, double lo, double hi);

template <class Units>
QString UnitsValueRangeMessage(const QString& fieldName, const QString& entryText, double lo,
                               double hi, const Units& units)
{
    return EntryProblemText(fieldName, entryText) + "\nPlease enter a value between "
        + AnsiToUnicode(units.ValueToText(lo, true)) + " and "
        + AnsiToUnicode(units.ValueToText(hi, true)) + ".";
}

template <class Units>
QString UnitsUIntRangeMessage(const QString& fieldName, const QString& entryText, std::uint32_t lo,
                              std::uint32_t hi, const Units& units)
{
    return EntryProblemText(fieldName, entryText) + "\nPlease enter a value between "
        + AnsiToUnicode(units.RawU32ToText(lo, true)) + " and "
        + AnsiToUnicode(units.RawU32ToText(hi, true)) + ".";
}

template <class Units>
QString UnitsIntRangeMessage(const QString& fieldName, const QString& entryText, std::int32_t lo,
                             std::int32_t hi, const Units& units)
{
    return EntryProblemText(fieldName, entryText) + "\nPlease enter a value between "
        + AnsiToUnicode(units.Raw32ToText(lo, true)) + " and "
        + AnsiToUnicode(units.Raw32ToText(hi, true)) + ".";
}

namespace vclfunc_detail {
// An information box with OK, captioned with the form's caption.
void ShowEntryMessage(QWidget* form, const QString& message);
// Selects the edit's text and, when asked, shows it and gives it the focus.
void MarkFailedEdit(QLineEdit* edit, QWidget* form, bool focusOnFailure);
QString EditText(const QLineEdit* edit);
void SetEditText(QLineEdit* edit, const QString& text);
} // namespace vclfunc_detail

bool ValidateInteger(const QString& text, std::int32_t lo, std::int32_t hi,
                     const QString& fieldName, QWidget* form);
// Reads the user's decimal separator.
bool ValidateReal(const QString& text, double lo, double hi, const QString& fieldName,
                  QWidget* form);

template <class Units>
bool ValidateUnitsShort(QString& text, std::int16_t lo, std::int16_t hi, const QString& fieldName,
                        QWidget* form, const Units& units, bool withAbbreviation)
{
    try {
        const std::int16_t raw = units.TextToRaw16(UnicodeToAnsi(text));
        if (raw >= lo && raw <= hi) {
            text = AnsiToUnicode(units.Raw16ToText(raw, withAbbreviation));
            return true;
        }
    } catch (const Exception&) {
    }
    vclfunc_detail::ShowEntryMessage(form, UnitsValueRangeMessage(fieldName, text, lo, hi, units));
    return false;
}

template <class Units>
bool ValidateUnitsValue(QString& text, double lo, double hi, const QString& fieldName,
                        QWidget* form, const Units& units, bool withAbbreviation)
{
    try {
        const double value = units.TextToValue(UnicodeToAnsi(text));
        if (value >= lo && value <= hi) {
            text = AnsiToUnicode(units.ValueToText(value, withAbbreviation));
            return true;
        }
    } catch (const Exception&) {
    }
    vclfunc_detail::ShowEntryMessage(form, UnitsValueRangeMessage(fieldName, text, lo, hi, units));
    return false;
}

template <class Units>
bool ValidateUnitsUInt(QString& text, std::uint32_t lo, std::uint32_t hi, const QString& fieldName,
                       QWidget* form, const Units& units, bool withAbbreviation)
{
    try {
        const std::uint32_t raw = units.TextToRawU32(UnicodeToAnsi(text));
        if (raw >= lo && raw <= hi) {
            text = AnsiToUnicode(units.RawU32ToText(raw, withAbbreviation));
            return true;
        }
    } catch (const Exception&) {
    }
    vclfunc_detail::ShowEntryMessage(form, UnitsUIntRangeMessage(fieldName, text, lo, hi, units));
    return false;
}

template <class Units>
bool ValidateUnitsInt(QString& text, std::int32_t lo, std::int32_t hi, const QString& fieldName,
                      QWidget* form, const Units& units, bool withAbbreviation)
{
    try {
        const std::int32_t raw = units.TextToRaw32(UnicodeToAnsi(text));
        if (raw >= lo && raw <= hi) {
            text = AnsiToUnicode(units.Raw32ToText(raw, withAbbreviation));
            return true;
        }
    } catch (const Exception&) {
    }
    vclfunc_detail::ShowEntryMessage(form, UnitsIntRangeMessage(fieldName, text, lo, hi, units));
    return false;
}

// Edit validators: on failure the edit's text is selected and, with
// focusOnFailure, the edit is brought into view and given the focus.
bool ValidateIntegerEdit(QLineEdit* edit, std::int32_t lo, std::int32_t hi,
                         const QString& fieldName, QWidget* form, bool focusOnFailure);

// The range is the up-down control's minimum() to maximum().
template <class UpDown>
bool ValidateSpinEdit(QLineEdit* edit, const UpDown& upDown, const QString& fieldName,
                      QWidget* form, bool focusOnFailure)
{
    return ValidateIntegerEdit(edit, static_cast<std::int32_t>(upDown.minimum()),
                               static_cast<std::int32_t>(upDown.maximum()), fieldName, form,
                               focusOnFailure);
}

// These take an edit or none (empty text) and write the rewritten text back.
template <class Units>
bool ValidateUnitsShortEdit(QLineEdit* edit, std::int16_t lo, std::int16_t hi,
                            const QString& fieldName, QWidget* form, const Units& units,
                            bool focusOnFailure, bool withAbbreviation)
{
    QString text = vclfunc_detail::EditText(edit);
    if (ValidateUnitsShort(text, lo, hi, fieldName, form, units, withAbbreviation)) {
        vclfunc_detail::SetEditText(edit, text);
        return true;
    }
    vclfunc_detail::MarkFailedEdit(edit, form, focusOnFailure);
    return false;
}

template <class Units>
bool ValidateUnitsValueEdit(QLineEdit* edit, double lo, double hi, const QString& fieldName,
                            QWidget* form, const Units& units, bool focusOnFailure,
                            bool withAbbreviation)
{
    QString text = vclfunc_detail::EditText(edit);
    if (ValidateUnitsValue(text, lo, hi, fieldName, form, units, withAbbreviation)) {
        vclfunc_detail::SetEditText(edit, text);
        return true;
    }
    vclfunc_detail::MarkFailedEdit(edit, form, focusOnFailure);
    return false;
}

template <class Units>
bool ValidateUnitsUIntEdit(QLineEdit* edit, std::uint32_t lo, std::uint32_t hi,
                           const QString& fieldName, QWidget* form, const Units& units,
                           bool focusOnFailure, bool withAbbreviation)
{
    QString text = vclfunc_detail::EditText(edit);
    if (ValidateUnitsUInt(text, lo, hi, fieldName, form, units, withAbbreviation)) {
        vclfunc_detail::SetEditText(edit, text);
        return true;
    }
    vclfunc_detail::MarkFailedEdit(edit, form, focusOnFailure);
    return false;
}

template <class Units>
bool ValidateUnitsIntEdit(QLineEdit* edit, std::int32_t lo, std::int32_t hi,
                          const QString& fieldName, QWidget* form, const Units& units,
                          bool focusOnFailure, bool withAbbreviation)
{
    QString text = vclfunc_detail::EditText(edit);
    if (ValidateUnitsInt(text, lo, hi, fieldName, form, units, withAbbreviation)) {
        vclfunc_detail::SetEditText(edit, text);
        return true;
    }
    vclfunc_detail::MarkFailedEdit(edit, form, focusOnFailure);
    return false;
}

// Hexadecimal entry (an optional sign and 0x prefix; empty text is 0; values
// beyond FFFFFFFF become FFFFFFFF). On success the edit shows the value in
// upper case with at least `digits` digits; on failure the edit always gets
// the focus.
bool ValidateHexEdit(QLineEdit* edit, std::uint32_t lo, std::uint32_t hi,
                     const QString& fieldName, QWidget* form, int digits);

// ---- Control helpers ---------------------------------------------------------

// Enables or disables a control and every control inside it, at any depth.
// The inner parts of compound controls (a spin box's line edit, a table's
// scroll bars) are not controls of their own and are left alone.
void SetControlsEnabled(QWidget* control, bool enabled);
// Tab navigation no longer steps into the control's children.
void ClearControlParentStyle(QWidget& control);

// Combo and list box entries carry a plain integer in this role.
constexpr int kItemObjectRole = Qt::UserRole;
bool SelectComboObject(QComboBox& combo, std::int32_t value);
void SelectComboObjectOrFirst(QComboBox& combo, std::int32_t value);
// 0 when nothing is selected.
std::int32_t GetComboObject(const QComboBox& combo);
bool SelectListObject(QListWidget& list, std::int32_t value);
void SelectListObjectOrFirst(QListWidget& list, std::int32_t value);
std::int32_t GetListObject(const QListWidget& list);

// Double buffering for the component and every widget it owns, at any depth.
void SetDoubleBufferedAll(QObject* component);

// The hourglass for as long as it lives. Scopes do not nest: the first to end
// brings back the default cursor.
class AppWaitCursor {
public:
    AppWaitCursor();
    ~AppWaitCursor();
    AppWaitCursor(const AppWaitCursor&) = delete;
    AppWaitCursor& operator=(const AppWaitCursor&) = delete;
};

void RestoreDefaultCursor();
