#include "online/simulate/channel_field.h"

#include "app/controls/std_controls.h"

#include <QEvent>
#include <QKeyEvent>

namespace {

class FieldDoubleClick : public QObject {
public:
    FieldDoubleClick(QObject* parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_action();
            return true;
        }
        // The field takes no typing: a typed name goes to the channel
        // window instead of being lost.
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace()
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
                m_action();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

QLineEdit* MakeConstantChannelField(const char* name, QWidget* parent, std::function<void()> onDoubleClick)
{
    auto* field = new TStdChannelField(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    field->setMinimumWidth(200);
    field->installEventFilter(new FieldDoubleClick(field, std::move(onDoubleClick)));
    return field;
}
