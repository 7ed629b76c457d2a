/*
 * Turns Qt's button signals into the OnPressed and OnReleased callbacks, with the style bits
 * choosing the source: pressed and released for a push style, toggled for a check style. User
 * actions go through StateChanged; SetPressed changes the same state with signals blocked.
 */
#include "online/simulate/multi_line_gauge_button.h"

#include <QSignalBlocker>

TMultiLineGaugeButton::TMultiLineGaugeButton(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("m_InputButton"));
    setAutoDefault(false);
    setDefault(false);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (!IsCheckStyle())
            StateChanged(true);
    });
    connect(this, &QAbstractButton::released, this, [this] {
        if (!IsCheckStyle())
            StateChanged(false);
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        if (IsCheckStyle())
            StateChanged(checked);
    });
}

void TMultiLineGaugeButton::SetStyleBits(std::uint32_t bits)
{
    m_styleBits = bits | kMultiLine;
    const QSignalBlocker quiet(this);
    setCheckable(IsCheckStyle());
    if (!IsCheckStyle())
        setChecked(false);
}

void TMultiLineGaugeButton::StateChanged(bool pressed)
{
    // Stored before the callback runs, so a callback that asks IsPressed gets the new state.
    m_pressed = pressed;
    if (pressed && OnPressed)
        OnPressed(this);
    else if (!pressed && OnReleased)
        OnReleased(this);
}

void TMultiLineGaugeButton::SetPressed(bool pressed)
{
    const QSignalBlocker quiet(this);
    if (IsCheckStyle()) {
        setChecked(pressed);
        // With toggled blocked, StateChanged does not run, so the state is recorded by hand.
        m_pressed = pressed;
    } else if (pressed != m_pressed) {
        setDown(pressed);
        m_pressed = pressed;
    }
}
