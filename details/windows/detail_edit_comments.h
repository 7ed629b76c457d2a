#pragma once

#include <QDialog>

#include <cstddef>
#include <string>

class TStdButton;
class TStdMemo;

// A small window that edits a record's comments in a memo of limited
// length; Escape in the memo cancels.
class TFormDetailEditComments : public QDialog {
    Q_OBJECT
public:
    explicit TFormDetailEditComments(QWidget* owner);
    ~TFormDetailEditComments() override;

    // Characters the memo takes; 100 until set.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);
    // A buffer's capacity is the characters it holds before its NUL: its
    // size less one.
    // Puts the 8-bit text (up to its NUL or capacity) into the memo when
    // the memo takes at least capacity characters.
    void SetComments(const char* text, std::size_t capacity);
    // Copies the memo's text, 8-bit and NUL-terminated, when the buffer's
    // capacity is at least the memo's limit.
    void GetComments(char* buffer, std::size_t capacity) const;

    TStdMemo* StdMemo1;
    TStdButton* ButtonOK;
    TStdButton* ButtonCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void KeepWithinLimit();

    int m_maxLength = 100;
    bool m_limiting = false;
};
