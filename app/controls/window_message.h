#pragma once

#include <QEvent>

#include <cstdint>

// A private window message: a posted event whose type is the message number,
// carrying the message's two parameters.
class TWindowMessage : public QEvent {
public:
    TWindowMessage(int message, std::uintptr_t wParam, std::intptr_t lParam)
        : QEvent(static_cast<QEvent::Type>(message)), WParam(wParam), LParam(lParam)
    {
    }

    int Msg() const { return static_cast<int>(type()); }

    std::uintptr_t WParam;
    std::intptr_t LParam;
};

// Posts the message to the receiver; it is handled in a later turn of the
// event loop, never inside this call.
void PostWindowMessage(QObject* receiver, int message, std::uintptr_t wParam, std::intptr_t lParam);
