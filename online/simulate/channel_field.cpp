#include "online/simulate/channel_field.h"

#include "app/controls/std_controls.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMetaObject>

#include <utility>

namespace {

// The field takes no typing: a typed name is what the user searches for. The
// channel window opens once the letters already on their way are in, so the
// search starts with every letter typed, the first ones included.
class FieldTyping : public QObject {
public:
    FieldTyping(QObject* parent, std::function<void(const QString&)> action)
        : QObject(parent), m_action(std::move(action))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_action(QString());
            return true;
        }
        if (event->type() == QEvent::KeyPress && Take(*static_cast<const QKeyEvent*>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    bool Take(const QKeyEvent& key)
    {
        const QString text = key.text();
        if (text.isEmpty() || !text.at(0).isPrint()
            || (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        // A blank starts nothing, but within a name it is part of it.
        if (text.at(0).isSpace() && m_typed.isEmpty())
            return false;
        m_typed += text;
        if (!m_opening) {
            m_opening = true;
            QMetaObject::invokeMethod(this, [this] { Open(); }, Qt::QueuedConnection);
        }
        return true;
    }
    void Open()
    {
        m_opening = false;
        m_action(std::exchange(m_typed, QString()));
    }

    std::function<void(const QString&)> m_action;
    QString m_typed;
    bool m_opening = false;
};

} // namespace

QLineEdit* MakeConstantChannelField(const char* name, QWidget* parent, std::function<void(const QString&)> onPick)
{
    auto* field = new TStdChannelField(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    field->setMinimumWidth(200);
    field->installEventFilter(new FieldTyping(field, std::move(onPick)));
    return field;
}
