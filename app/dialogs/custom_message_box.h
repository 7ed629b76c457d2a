#pragma once

#include <QEvent>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class QAbstractButton;

// Posted to the hidden control once the message box is up, to rename its
// buttons and start the time-out.
inline constexpr int WM_CUSTOMISE_MESSAGE_BOX = 2025;

// What the hidden control does to the box; lives on the caller's stack while
// the box is open.
struct CUSTOMMESSAGEBOX_INFO {
    QString Caption; // the box is found by it
    // New button captions, buttons counted in order; empty keeps the standard one.
    QString Button1Text;
    QString Button2Text;
    QString Button3Text;
    std::int32_t TimeOut = 0;       // milliseconds; 0 for none
    std::int32_t TimeOutButton = 0; // from 1; no such button means no time-out
};

// Message WM_CUSTOMISE_MESSAGE_BOX, with the record's address.
class CCustomiseMessageBoxEvent : public QEvent {
public:
    explicit CCustomiseMessageBoxEvent(const CUSTOMMESSAGEBOX_INFO* info)
        : QEvent(static_cast<QEvent::Type>(WM_CUSTOMISE_MESSAGE_BOX))
        , Info(info)
    {
    }
    const CUSTOMMESSAGEBOX_INFO* Info;
};

// Hidden helper that changes an open message box's buttons and presses one of
// them when the time-out passes.
class TempControl : public QWidget {
    Q_OBJECT
public:
    explicit TempControl(QWidget* parent = nullptr);
    ~TempControl() override;

    QWidget* DialogWindow() const { return m_dialogWindow; }
    bool TimerRunning() const { return m_timerRunning; }

protected:
    bool event(QEvent* event) override;

private:
    void Customise(const CUSTOMMESSAGEBOX_INFO& info);
    void TimeOut();
    void StopTimer();

    QPointer<QWidget> m_dialogWindow;
    bool m_timerRunning = false;
    int m_timerId = 0;
    QPointer<QAbstractButton> m_timeOutButton;
};

// A message box (through the prompt seam) whose button captions can be
// replaced and which can press one of its buttons after a time-out. Returns
// the identifier of the button that closed it (IDOK ... IDNO); a renamed
// button keeps its identifier.
int ShowCustomMessageBox(const QString& text, const QString& caption, unsigned style,
                         const QString& button1Text, const QString& button2Text,
                         const QString& button3Text, int timeOut, int timeOutButton);
