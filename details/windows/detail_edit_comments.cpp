/*
 * Runs a small modal-style editor for one block of comment text whose length is capped. The owner
 * sets the limit first, then loads the text, and reads it back after the dialog answers 1; loading
 * is refused while the limit is below the buffer's capacity, and reading is refused while the
 * limit is above it, so limit and capacity should be equal. Each change of the memo passes through
 * one trimming routine.
 */
#include "details/windows/detail_edit_comments.h"

#include "app/controls/std_controls.h"
#include "foundation/form_placement.h"
#include "platform/ansi_text.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QTextCursor>

#include <algorithm>
#include <cstring>

TFormDetailEditComments::TFormDetailEditComments(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDetailEditComments"));
    setWindowTitle(QStringLiteral("edit comments"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(420, 280);
    auto* group = new QGroupBox(QStringLiteral("Comments"), this);
    group->setGeometry(8, 8, 404, 226);
    StdMemo1 = new TStdMemo(group);
    StdMemo1->setObjectName(QStringLiteral("StdMemo1"));
    StdMemo1->setGeometry(10, 22, 384, 194);
    StdMemo1->setTabChangesFocus(true);
    StdMemo1->installEventFilter(this);
    ButtonOK = new TStdButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setGeometry(254, 246, 75, 23);
    ButtonOK->setDefault(true);
    ButtonCancel = new TStdButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(337, 246, 75, 23);
    ButtonCancel->setAutoDefault(false);
    // The answer is 1 for OK and 2 for Cancel; Escape is routed to the same 2.
    connect(ButtonOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(StdMemo1, &QPlainTextEdit::textChanged, this, &TFormDetailEditComments::KeepWithinLimit);
    StdMemo1->setFocus();
}

TFormDetailEditComments::~TFormDetailEditComments() = default;

void TFormDetailEditComments::SetMaxLength(int length)
{
    m_maxLength = std::max(0, length);
    KeepWithinLimit();
}

void TFormDetailEditComments::KeepWithinLimit()
{
    // Removing the surplus changes the text and so re-enters here through textChanged; m_limiting
    // stops that second pass. With a limit of 100, a paste that makes 130 characters loses the
    // last 30.
    if (m_limiting || StdMemo1->toPlainText().size() <= m_maxLength)
        return;
    m_limiting = true;
    QTextCursor cursor(StdMemo1->document());
    cursor.setPosition(m_maxLength);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_limiting = false;
}

void TFormDetailEditComments::SetComments(const char* text, std::size_t capacity)
{
    // The text is dropped whole rather than cut: a limit of 100 with a capacity of 255 leaves the
    // memo as it was.
    if (text == nullptr || std::size_t(m_maxLength) < capacity)
        return;
    StdMemo1->setPlainText(AnsiToUnicode(std::string(text, strnlen(text, capacity))));
}

void TFormDetailEditComments::GetComments(char* buffer, std::size_t capacity) const
{
    if (buffer == nullptr || capacity < std::size_t(m_maxLength))
        return;
    const std::string text = UnicodeToAnsi(StdMemo1->toPlainText());
    // The limit counts characters but this counts bytes, and the 8-bit text may be longer, so the
    // copy is bounded again. The NUL goes at most at index capacity, the extra byte the caller
    // must provide.
    const std::size_t count = std::min({text.size(), std::size_t(m_maxLength), capacity});
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
}

bool TFormDetailEditComments::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StdMemo1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        done(2);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormDetailEditComments::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        done(2);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormDetailEditComments::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as on restoring a minimized window, and
    // must not move it back.
    if (!event->spontaneous())
        CenterFormOnOwner(this);
}
