#include "app/dialogs/custom_message_box.h"

#include "foundation/prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTimerEvent>

#include <memory>

namespace {

// The open message box with that caption, or null.
QWidget* FindMessageBox(const QString& caption)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(window) && window->isVisible() && window->windowTitle() == caption)
            return window;
    }
    return nullptr;
}

} // namespace

TempControl::TempControl(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TempControl"));
    hide();
}

TempControl::~TempControl()
{
    StopTimer();
}

bool TempControl::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(WM_CUSTOMISE_MESSAGE_BOX)) {
        if (const CUSTOMMESSAGEBOX_INFO* info = static_cast<CCustomiseMessageBoxEvent*>(event)->Info)
            Customise(*info);
        return true;
    }
    if (event->type() == QEvent::Timer && static_cast<QTimerEvent*>(event)->timerId() == m_timerId
        && m_timerRunning) {
        TimeOut();
        return true;
    }
    return QWidget::event(event);
}

void TempControl::Customise(const CUSTOMMESSAGEBOX_INFO& info)
{
    m_dialogWindow = FindMessageBox(info.Caption);
    if (!m_dialogWindow)
        return;

    const QString* texts[] = {&info.Button1Text, &info.Button2Text, &info.Button3Text};
    int counter = 0;
    // Children in the order the box created them: its buttons in button order.
    for (QAbstractButton* button : m_dialogWindow->findChildren<QAbstractButton*>()) {
        ++counter;
        if (counter <= 3 && !texts[counter - 1]->isEmpty())
            button->setText(*texts[counter - 1]);
        if (counter == info.TimeOutButton)
            m_timeOutButton = button;
    }
    // The new captions may need other button widths.
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_dialogWindow, &relayout);

    if (info.TimeOut != 0 && m_timeOutButton) {
        m_timerId = startTimer(info.TimeOut);
        m_timerRunning = m_timerId != 0;
    }
}

void TempControl::TimeOut()
{
    StopTimer();
    // As if the user had clicked it: the box answers with that button.
    if (m_timeOutButton)
        m_timeOutButton->click();
}

void TempControl::StopTimer()
{
    if (m_timerRunning)
        killTimer(m_timerId);
    m_timerRunning = false;
    m_timerId = 0;
}

int ShowCustomMessageBox(const QString& text, const QString& caption, unsigned style,
                         const QString& button1Text, const QString& button2Text,
                         const QString& button3Text, int timeOut, int timeOutButton)
{
    CUSTOMMESSAGEBOX_INFO info;
    info.Caption = caption;
    info.Button1Text = button1Text;
    info.Button2Text = button2Text;
    info.Button3Text = button3Text;
    info.TimeOut = timeOut;
    info.TimeOutButton = timeOutButton;

    auto control = std::make_unique<TempControl>();
    // Delivered by the box's own event loop, once the box exists.
    QCoreApplication::postEvent(control.get(), new CCustomiseMessageBoxEvent(&info));

    PromptRequest request;
    request.Text = text;
    request.Caption = caption;
    request.Flags = style;
    // Scripted answers see the question as the user would.
    request.ButtonTexts = {button1Text, button2Text, button3Text};
    return GetPromptSeam().Ask(request);
}
