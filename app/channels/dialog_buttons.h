#pragma once

#include "app/controls/std_controls.h"

#include <QString>

// A button of a channel window, named as windows and tests find it. It does
// not become the default button by taking the focus; the window sets its
// one default button itself.
inline TStdButton* MakeDialogButton(const QString& caption, const char* name, QWidget* parent)
{
    auto* button = new TStdButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}
