#pragma once

#include <QRect>

#include <cstdint>

class QWidget;

// A window's placement as the settings store keeps it: show command, minimised
// and maximised positions and the normal (restored) rectangle. Positions of a
// top-level window are measured from the top left of the primary screen's work
// area; right and bottom lie one past the last pixel.

struct WindowPoint {
    int x = 0;
    int y = 0;
};

struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct WINDOWPLACEMENT {
    std::uint32_t length = 0;
    std::uint32_t flags = 0;
    std::uint32_t showCmd = 0;
    WindowPoint ptMinPosition;
    WindowPoint ptMaxPosition;
    WindowRect rcNormalPosition;
};

// The size of the record's stored form; SetWindowPlacement refuses a record
// whose length field says otherwise.
inline constexpr std::uint32_t WINDOWPLACEMENT_LENGTH = 44;

inline constexpr std::uint32_t SW_HIDE = 0;
inline constexpr std::uint32_t SW_SHOWNORMAL = 1;
inline constexpr std::uint32_t SW_SHOWMINIMIZED = 2;
inline constexpr std::uint32_t SW_SHOWMAXIMIZED = 3;
inline constexpr std::uint32_t SW_MINIMIZE = 6;
inline constexpr std::uint32_t SW_SHOWMINNOACTIVE = 7;
inline constexpr std::uint32_t WPF_RESTORETOMAXIMIZED = 0x0002;

// The primary screen's work area (the screen less panels and docks) in screen coordinates.
QRect PrimaryWorkArea();
// Between work-area positions and screen coordinates.
QRect WorkAreaRectToScreen(const WindowRect& rect);
WindowRect ScreenRectToWorkArea(const QRect& rect);

bool GetWindowPlacement(const QWidget* window, WINDOWPLACEMENT* placement);
// Gives the window the normal rectangle and the minimised, maximised or normal
// state of the show command; whether it is shown is left as it is. A normal
// rectangle that lies on no screen at all is moved onto the nearest one.
// False for a missing window, a wrong length, an empty rectangle or one with a
// coordinate beyond 2^24 either way.
bool SetWindowPlacement(QWidget* window, const WINDOWPLACEMENT& placement);
