#pragma once

#include "app/controls/std_controls.h"

// The program's push button with a caption that may run over several lines
// (line breaks in the text start new lines); it never takes the default
// frame of the dialog around it.
class TMultiLineButton : public TStdButton {
    Q_OBJECT
public:
    explicit TMultiLineButton(QWidget* parent = nullptr);

    // As tall as its lines, not the standard button height.
    QSize sizeHint() const override;
};
