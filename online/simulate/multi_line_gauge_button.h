#pragma once

#include "platform/colour.h"

#include <QPushButton>

#include <cstdint>
#include <functional>

// The push button inside the button gauges: its text may run over several
// lines, it never shows the default-button frame, and it tells the gauge
// when it goes down and up (push style) or is checked and unchecked (check
// style). A value shown from the device moves it without telling anyone.
class TMultiLineGaugeButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr std::uint32_t kMultiLine = 0x2000;
    static constexpr std::uint32_t kPushLike = 0x1000;
    static constexpr std::uint32_t kAutoCheckBox = 0x0003;

    explicit TMultiLineGaugeButton(QWidget* parent);

    std::uint32_t StyleBits() const { return m_styleBits; }
    // The multi-line bit is always added.
    void SetStyleBits(std::uint32_t bits);
    bool IsCheckStyle() const { return (m_styleBits & 3) != 0; }
    TColor GetButtonColor() const { return m_buttonColor; }
    void SetButtonColor(TColor colour) { m_buttonColor = colour; }
    bool IsPressed() const { return m_pressed; }
    // The look of a device value: checked or down, with no event.
    void SetPressed(bool pressed);

    std::function<void(TMultiLineGaugeButton*)> OnPressed;
    std::function<void(TMultiLineGaugeButton*)> OnReleased;

private:
    void StateChanged(bool pressed);

    std::uint32_t m_styleBits = kMultiLine;
    TColor m_buttonColor = clBtnFace;
    bool m_pressed = false;
};
