#include "online/simulate/channel_field.h"

#include "app/controls/std_controls.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTimer>

#include <utility>

namespace {

// The field takes no typing: a typed name is what the user searches for. The
// channel window opens once the typing pauses: keys typed while a window
// comes up are lost to the window behind it, so the search starts with every
// letter typed, the first ones included.
class FieldTyping : public QObject {
public:
    FieldTyping(QObject* parent, std::function<void(const QString&)> action)
        : QObject(parent), m_action(std::move(action))
    {
        m_pause.setSingleShot(true);
        m_pause.setInterval(kTypingPauseMs);
        connect(&m_pause, &QTimer::timeout, this, [this] { Open(); });
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            Open();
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
        m_pause.start();
        return true;
    }
    void Open()
    {
        m_pause.stop();
        m_action(std::exchange(m_typed, QString()));
    }

    // Longer than the gap between the keys of a word typed at any pace.
    static constexpr int kTypingPauseMs = 400;
    std::function<void(const QString&)> m_action;
    QString m_typed;
    QTimer m_pause;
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
