#pragma once

#include <QProxyStyle>

// The program's style: the toolkit's own, but for the scroll bars' handles.
// The toolkit draws a handle lighter than its track, nearly the colour of
// the list beside it, so a list shown from its top read as scrolled to its
// end: the grey of the empty track looked like the handle. Here the handle
// is the darker part, with an edge of its own.
class CReadableScrollBarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

// Makes it the application's style; later calls do nothing.
void InstallReadableScrollBars();
