#pragma once

#include <QVBoxLayout>
#include <QWidget>

// A column layout that fills its host edge to edge, as the live pane's panels
// and pages are laid out.
inline QVBoxLayout* FillLayout(QWidget* host, int margin = 0)
{
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}
