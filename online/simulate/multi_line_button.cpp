/*
 * Opts out of the dialog's default-button handling and takes its size hint from QPushButton by
 * name, bypassing TStdButton.
 */
#include "online/simulate/multi_line_button.h"

TMultiLineButton::TMultiLineButton(QWidget* parent) : TStdButton(parent)
{
    setAutoDefault(false);
    setDefault(false);
}

QSize TMultiLineButton::sizeHint() const
{
    return QPushButton::sizeHint();
}
