#include "foundation/enabled_colour.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

void SetEnabledColour(QWidget& control, bool enabled)
{
    const QPalette system = QGuiApplication::palette();
    const QColor colour = enabled ? system.color(QPalette::Active, QPalette::WindowText)
                                  : system.color(QPalette::Disabled, QPalette::WindowText);
    QPalette palette = control.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, colour);
        palette.setColor(group, QPalette::Text, colour);
    }
    control.setPalette(palette);
}

void ShowEnabledState(QWidget& control)
{
    SetEnabledColour(control, !control.testAttribute(Qt::WA_ForceDisabled));
}
