/*
 * Selects the text of an editable line edit when a mouse click brings it the focus. One filter on
 * the application sees the events of its widgets: a focus-in by mouse remembers the field, and a
 * focus-out forgets it. The button release uses the remembered field up, so later clicks into the
 * focused field find nothing to select.
 */
#include "app/controls/field_click_selection.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

class FieldClickSelection : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
                auto* edit = qobject_cast<QLineEdit*>(watched);
                if (edit != nullptr && !edit->isReadOnly())
                    m_clicked = edit;
            }
            break;
        case QEvent::FocusOut:
            if (watched == m_clicked)
                m_clicked = nullptr;
            break;
        case QEvent::MouseButtonRelease:
            // The press that gave the focus has placed the cursor; its release
            // selects, unless the user dragged a selection of their own.
            if (watched == m_clicked) {
                QLineEdit* edit = m_clicked;
                m_clicked = nullptr;
                if (!edit->hasSelectedText())
                    edit->selectAll();
            }
            break;
        default:
            break;
        }
        // Nothing is consumed, so the field still handles its own press and release.
        return false;
    }

private:
    // Becomes null by itself if the field is deleted before the release, and null matches no
    // watched object.
    QPointer<QLineEdit> m_clicked;
};

} // namespace

void InstallFieldClickSelection(QCoreApplication& application)
{
    static const char* const kName = "FieldClickSelection";
    // The object name marks an installed filter, so a second call adds none.
    if (application.findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    auto* filter = new FieldClickSelection(&application);
    filter->setObjectName(QLatin1String(kName));
    application.installEventFilter(filter);
}
