/*
 * Fills a message box owned by the main form with a caption, two texts and the lines between,
 * converted from ANSI where needed, then runs it.
 */
#include "app/memo_message_window.h"

#include "app/controls/std_controls.h"
#include "app/dialog_seam.h"
#include "app/form_main.h"
#include "app/memo_message_box.h"
#include "platform/ansi_text.h"

#include <QLabel>

void CMemoMessageWindowSeam::ShowMemoMessage(const MemoMessage& message)
{
    TFormMemoMessageBox box(FormMain);
    box.setWindowTitle(AnsiToUnicode(message.Caption));
    box.LabelTop->setText(AnsiToUnicode(message.TopText));
    box.LabelBottom->setText(AnsiToUnicode(message.BottomText));
    box.AddLines(&message.Lines);
    ExecDialog(box);
}
