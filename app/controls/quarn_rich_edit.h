#pragma once

#include <QTextEdit>

// A rich-text edit that can be switched between rich-text and plain-text
// mode. In rich-text mode a text set through SetText is read as rich text
// when it looks like it (Qt's HTML subset); in plain-text mode it is shown as
// it stands.
class TQuarnRichEdit : public QTextEdit {
    Q_OBJECT
    Q_PROPERTY(bool DisplayPlainText READ DisplayPlainText WRITE SetDisplayPlainText)
public:
    explicit TQuarnRichEdit(QWidget* parent = nullptr);

    bool DisplayPlainText() const { return m_displayPlainText; }
    // Switching the mode empties the control.
    virtual void SetDisplayPlainText(bool value);
    // Replaces the whole content; the caret ends after the text.
    virtual void SetText(const QString& text);

private:
    bool m_displayPlainText = false;
};
