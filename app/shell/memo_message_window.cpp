/*
 * Fills a message box with the caption, texts and lines of a memo message and runs it over the
 * main window.
 */
#include "app/shell/memo_message_window.h"

#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/shell/form_main.h"
#include "app/dialogs/memo_message_box.h"
#include "platform/ansi_text.h"

#include <QLabel>

void CMemoMessageWindowSeam::ShowMemoMessage(const MemoMessage& message)
{
    // A local box, so nothing carries over between messages.
    TFormMemoMessageBox box(FormMain);
    box.setWindowTitle(AnsiToUnicode(message.Caption));
    box.LabelTop->setText(AnsiToUnicode(message.TopText));
    box.LabelBottom->setText(AnsiToUnicode(message.BottomText));
    box.AddLines(&message.Lines);
    ExecDialog(box);
}
