#include "tests/support/accessible_names.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QWidget>

namespace kvrtest {

std::string UnnamedControls(QWidget& window, const QSet<QString>& left)
{
    std::string faults;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || left.contains(widget->objectName()))
            continue;
        if (!qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QAbstractItemView*>(widget))
            continue;
        if (qobject_cast<QAbstractItemView*>(widget->parentWidget()))
            continue;
        // The name the accessibility layer gives, as a screen reader asks for it.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (accessible && !accessible->text(QAccessible::Name).trimmed().isEmpty())
            continue;
        std::string path;
        for (const QWidget* up = widget->parentWidget(); up && up != &window; up = up->parentWidget())
            if (!up->objectName().isEmpty())
                path = up->objectName().toStdString() + "/" + path;
        faults += std::string(widget->metaObject()->className()) + " " + path + widget->objectName().toStdString() + "; ";
    }
    return faults;
}

} // namespace kvrtest
