#include "platform/colour.h"

#include <QApplication>
#include <QPalette>

bool IsSystemColor(TColor color)
{
    return (static_cast<std::uint32_t>(color) & 0xFF000000u) == 0x80000000u;
}

QColor ColorToQColor(TColor color)
{
    if (IsSystemColor(color)) {
        const QPalette palette = QApplication::palette();
        switch (static_cast<std::uint32_t>(color) & 0xFFu) {
        case 5: return palette.color(QPalette::Active, QPalette::Base);
        case 8: return palette.color(QPalette::Active, QPalette::Text);
        case 15: return palette.color(QPalette::Active, QPalette::Button);
        case 16: return palette.color(QPalette::Active, QPalette::Dark);
        case 17: return palette.color(QPalette::Disabled, QPalette::Text);
        case 18: return palette.color(QPalette::Active, QPalette::ButtonText);
        case 20: return palette.color(QPalette::Active, QPalette::Light);
        default: return palette.color(QPalette::Active, QPalette::Window);
        }
    }
    const auto value = static_cast<std::uint32_t>(color);
    return QColor(int(value & 0xFF), int(value >> 8 & 0xFF), int(value >> 16 & 0xFF));
}

TColor QColorToColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return static_cast<TColor>(std::uint32_t(rgb.red()) | std::uint32_t(rgb.green()) << 8
                               | std::uint32_t(rgb.blue()) << 16);
}
