/*
 * Repaints the scroll bar handle over the base style's drawing, with colours from the option's
 * palette, and installs that style for the application.
 */
#include "app/controls/scroll_bar_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionSlider>

void CReadableScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                                 QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // The handle is left as the base drew it when it was not asked for or when there is nothing to
    // scroll.
    if (control != CC_ScrollBar || bar == nullptr || !(bar->subControls & SC_ScrollBarSlider)
        || bar->minimum == bar->maximum)
        return;
    const QRect handle = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    if (!handle.isValid())
        return;
    const QPalette& palette = bar->palette;
    QColor fill = palette.color(QPalette::Mid);
    // Disabled is tested first, so a disabled bar shows no hover or pressed colour.
    if (!(bar->state & State_Enabled))
        fill = palette.color(QPalette::Midlight);
    else if (bar->activeSubControls & SC_ScrollBarSlider)
        fill = (bar->state & State_Sunken) ? palette.color(QPalette::Dark) : fill.darker(110);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(palette.color(QPalette::Dark));
    painter->setBrush(fill);
    // The outline of drawRect reaches one pixel past the rectangle's width: a handle 16 wide gives
    // a rectangle 13 wide at 1, painted over pixels 1 to 14, which leaves a one-pixel margin on
    // both sides.
    painter->drawRect(handle.adjusted(1, 1, -2, -2));
    painter->restore();
}

void InstallReadableScrollBars()
{
    if (dynamic_cast<CReadableScrollBarStyle*>(QApplication::style()) != nullptr)
        return;
    // The application takes ownership of the style.
    QApplication::setStyle(new CReadableScrollBarStyle);
}
