#include "app/controls/help_key.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

// The names windows give their Help button.
bool IsHelpButton(const QAbstractButton* button)
{
    const QString& name = button->objectName();
    return name == QLatin1String("ButtonHelp") || name == QLatin1String("HelpB") || name == QLatin1String("HelpButton")
        || name == QLatin1String("HelpBTN");
}

// The window's Help button, the innermost dialog's first.
QAbstractButton* HelpButtonOf(QWidget* widget)
{
    for (QWidget* window = widget ? widget->window() : nullptr; window != nullptr;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        const auto buttons = window->findChildren<QAbstractButton*>();
        for (QAbstractButton* button : buttons)
            if (IsHelpButton(button) && button->window() == window && button->isVisible() && button->isEnabled())
                return button;
        // A window of its own kind (a modal box over another) goes no further.
        if (window->isModal())
            break;
    }
    return nullptr;
}

class HelpKey : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Shortcuts are offered first: a window whose own F1 is a shortcut keeps it.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || key->isAutoRepeat())
            return false;
        QAbstractButton* button = HelpButtonOf(static_cast<QWidget*>(watched));
        if (button == nullptr)
            return false;
        button->click();
        return true;
    }
};

} // namespace

void InstallHelpKey(QCoreApplication& application)
{
    static const char* const kName = "HelpKey";
    if (application.findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    auto* filter = new HelpKey(&application);
    filter->setObjectName(QLatin1String(kName));
    application.installEventFilter(filter);
}
