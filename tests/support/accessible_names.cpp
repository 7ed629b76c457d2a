#include "tests/support/accessible_names.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QWidget>

namespace kvrtest {

namespace {

// What a person works with: buttons, views, fields and sliders. A scroll
// bar belongs to what it scrolls, a view's headers to the view and the field
// of a combo or spin box to its box.
bool IsInteractive(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (qobject_cast<const QScrollBar*>(widget) || qobject_cast<const QAbstractItemView*>(parent) ||
        qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent))
        return false;
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
        qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
        qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
        qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

} // namespace

std::string UnnamedControls(QWidget& window, const QSet<QString>& left)
{
    std::string faults;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || left.contains(widget->objectName()))
            continue;
        if (!IsInteractive(widget))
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
