/*
 * Builds read-only channel fields and lets a double click on a widget run an action.
 */
#include "setup/minmax/min_max_controls.h"

#include "app/controls/std_controls.h"

#include <QEvent>

namespace {

class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_action();
            // Returning true keeps the double click from the field, which would otherwise select
            // text with it.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

QLineEdit* MakeChannelField(const char* name, QWidget* parent)
{
    auto* field = new TStdChannelField(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    field->setMinimumWidth(200);
    return field;
}

void OnDoubleClick(QWidget* field, std::function<void()> action)
{
    // The filter is a child of the field, so Qt deletes both together and the caller has nothing
    // to free.
    field->installEventFilter(new DoubleClickFilter(field, std::move(action)));
}
