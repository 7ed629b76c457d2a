/*
 * A text edit whose mode decides whether new content is parsed as HTML or inserted literally.
 */
#include "app/controls/quarn_rich_edit.h"

#include <QTextCursor>
#include <QTextDocument>

TQuarnRichEdit::TQuarnRichEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    setTabChangesFocus(false);
}

void TQuarnRichEdit::SetDisplayPlainText(bool value)
{
    m_displayPlainText = value;
    clear();
    // Plain mode also drops formatting from pasted and dropped text.
    setAcceptRichText(!value);
    // clear() can leave the current character format in place, and text typed next would then
    // carry the old formatting.
    if (value)
        setCurrentCharFormat(QTextCharFormat());
}

void TQuarnRichEdit::SetText(const QString& text)
{
    // The mode is read at each call; text set earlier is not converted.
    clear();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    if (!m_displayPlainText && Qt::mightBeRichText(text))
        cursor.insertHtml(text);
    else
        cursor.insertText(text);
    setTextCursor(cursor);
}
