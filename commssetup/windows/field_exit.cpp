/*
 * Runs a check when the user really leaves a line edit, by means of an event filter installed on
 * that edit. Focus lost to another window, a popup or a marked Cancel button does not count.
 */
#include "commssetup/windows/field_exit.h"

#include "setup/outputs/form_aux_output_mode_editor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

namespace {

class CFieldExitFilter : public QObject {
public:
    CFieldExitFilter(QLineEdit* edit, std::function<void()> check) : QObject(edit), m_check(std::move(check)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt has already moved the focus when this event arrives, so focusWidget() below is the
        // widget gaining it.
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            auto* edit = static_cast<QLineEdit*>(watched);
            // Leaving the window or opening a menu is not leaving the field.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && edit->isEnabled()
                && !edit->text().isEmpty()
                && !CAuxOutputModeEditorForm::IsCancelButton(QApplication::focusWidget()))
                m_check();
        }
        // The event is not consumed, so the edit still handles its own focus loss.
        return false;
    }

private:
    std::function<void()> m_check;
};

} // namespace

void WatchFieldExit(QLineEdit* edit, std::function<void()> check)
{
    // The edit owns the filter, so whatever check captures must live as long as the edit.
    edit->installEventFilter(new CFieldExitFilter(edit, std::move(check)));
}

void MarkCancelButton(QWidget* button)
{
    CAuxOutputModeEditorForm::MarkCancelButton(button);
}
