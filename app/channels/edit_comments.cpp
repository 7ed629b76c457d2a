/*
 * Edits the comments text held in a configuration image through a modal memo window. Build lays
 * out the controls and loads the memo from the image; ButtonOkClick writes it back, and both reach
 * the bytes through a short-lived handle from TreeImage. The two conversion functions translate
 * between the memo's single line breaks and the CR LF pairs of the image. While the user types or
 * pastes, KeepWithinLimit measures the text in stored characters rather than memo characters.
 */
#include "app/channels/edit_comments.h"

#include "app/controls/std_controls.h"
#include "app/help/html_help.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstring>

namespace {

// A line break counts as the CR LF it is stored as.
int StoredLength(const QString& text)
{
    return static_cast<int>(text.size() + text.count(QLatin1Char('\n')));
}

int StoredLength(QChar c)
{
    // The document reports a paragraph boundary as U+2029, while toPlainText gives a line feed for
    // it; either one is stored as two bytes.
    return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator ? 2 : 1;
}

} // namespace

std::string CommentsToImageText(const QString& memoText)
{
    QString text = memoText;
    // Pairs are folded to a single line feed first, so that the next step cannot turn CR LF into
    // CR CR LF: "a\r\nb" and "a\nb" both come out as "a\r\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return UnicodeToAnsi(text);
}

QString CommentsFromImageText(const std::string& imageText)
{
    // When there is no NUL, find returns npos and substr keeps the whole string, so a field filled
    // to its last byte is still read.
    const std::string text = imageText.substr(0, imageText.find('\0'));
    QString memo = AnsiToUnicode(text);
    memo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return memo;
}

TFormEditComments::TFormEditComments(QWidget* owner, CKvrConfigTree* tree)
    : QDialog(owner)
    , m_tree(tree)
{
    Build();
}

TFormEditComments::TFormEditComments(CDeviceConfig* config, QWidget* owner)
    : QDialog(owner)
{
    // With a null configuration m_tree stays null and TreeImage hands out an empty handle.
    // Otherwise m_tree only points at the tree that m_ownedTree deletes.
    if (config != nullptr) {
        m_ownedTree = MakeConfigTree(*config, 1);
        m_tree = m_ownedTree.get();
    }
    Build();
}

TFormEditComments::~TFormEditComments() = default;

void TFormEditComments::Build()
{
    setObjectName(QStringLiteral("FormEditComments"));
    setWindowTitle(QStringLiteral("Edit Configuration Comments"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(440, 300);

    MemoComments = new TStdMemo(this);
    MemoComments->setObjectName(QStringLiteral("MemoComments"));
    MemoComments->setGeometry(8, 8, 424, 244);
    MemoComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoComments->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoComments->setTabChangesFocus(true);

    StdButtonClear = new TStdButton(QStringLiteral("&Clear"), this);
    StdButtonClear->setObjectName(QStringLiteral("StdButtonClear"));
    StdButtonClear->setGeometry(8, 266, 75, 23);
    ButtonOk = new TStdButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setGeometry(191, 266, 75, 23);
    ButtonOk->setDefault(true);
    ButtonCancel = new TStdButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(274, 266, 75, 23);
    ButtonHelp = new TStdButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    ButtonHelp->setGeometry(357, 266, 75, 23);
    // Without this, a push button in a dialog takes over the Enter key when it gets the focus;
    // Enter on these would then not mean OK.
    for (TStdButton* button : {StdButtonClear, ButtonCancel, ButtonHelp})
        button->setAutoDefault(false);

    connect(MemoComments, &QPlainTextEdit::textChanged, this, &TFormEditComments::MemoCommentsChange);
    connect(StdButtonClear, &QPushButton::clicked, this, &TFormEditComments::StdButtonClearClick);
    connect(ButtonOk, &QPushButton::clicked, this, &TFormEditComments::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, &TFormEditComments::ButtonHelpClick);

    LoadComments();
    // Called explicitly because LoadComments may leave the memo untouched, and then no textChanged
    // signal sets the button's state.
    UpdateClearButton();
}

CImageWriteHandle TFormEditComments::TreeImage() const
{
    return m_tree != nullptr ? GetConfigTreeServices().GetConfigImage(*m_tree) : CImageWriteHandle();
}

std::span<std::uint8_t> TFormEditComments::CommentsField(std::span<std::uint8_t> image)
{
    if (image.size() < CommentsOffset + CommentsSize)
        return {};
    return image.subspan(CommentsOffset, CommentsSize);
}

void TFormEditComments::LoadComments()
{
    TreeImage().Edit([this](std::span<std::uint8_t> image) {
        const std::span<std::uint8_t> field = CommentsField(image);
        if (field.empty())
            return;
        // Connected before the text is set, so stored text passes through the limit too, and only
        // when a field exists.
        connect(MemoComments->document(), &QTextDocument::contentsChange, this,
                [this](int position, int, int added) { KeepWithinLimit(position, added); });
        const std::string stored(reinterpret_cast<const char*>(field.data()), field.size());
        MemoComments->setPlainText(CommentsFromImageText(stored));
    });
}

// Trims an insertion from its end until the whole text fits. Example: 1998 bytes are in use and
// "ab", a break and "cd" are pasted, 6 more bytes, so the excess is 4. Dropping "d" and "c" leaves
// 2, dropping the break leaves 0, and "ab" stays. Text outside the inserted range is not touched,
// since start stops at position.
void TFormEditComments::KeepWithinLimit(int position, int added)
{
    if (m_limiting || added <= 0)
        return;
    int excess = StoredLength(MemoComments->toPlainText()) - MaxCommentsLength;
    if (excess <= 0)
        return;
    // Drop the end of what was just put in, as a length-limited field does.
    // The document's closing paragraph mark is never part of the text.
    QTextDocument* document = MemoComments->document();
    const int end = std::min(position + added, document->characterCount() - 1);
    int start = end;
    while (excess > 0 && start > position) {
        --start;
        excess -= StoredLength(document->characterAt(start));
    }
    // Removing the text changes the document and so signals contentsChange again; the flag makes
    // that nested call return at once.
    m_limiting = true;
    QTextCursor cursor(document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_limiting = false;
}

void TFormEditComments::UpdateClearButton()
{
    StdButtonClear->setEnabled(!MemoComments->document()->isEmpty());
}

void TFormEditComments::MemoCommentsChange()
{
    UpdateClearButton();
}

void TFormEditComments::StdButtonClearClick()
{
    if (ShowMessageBox(QStringLiteral("This will erase the current configuration comments.  Do you want to proceed ?"),
                       windowTitle(), MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    MemoComments->clear();
    UpdateClearButton();
}

void TFormEditComments::ButtonOkClick()
{
    TreeImage().Edit([this](std::span<std::uint8_t> image) {
        const std::span<std::uint8_t> field = CommentsField(image);
        if (field.empty())
            return;
        // Zeroing the whole field wipes the tail of a longer earlier text. The copy below stops at
        // 1999 bytes, so the last byte remains the terminating NUL.
        std::fill(field.begin(), field.end(), std::uint8_t{0});
        const std::string text = CommentsToImageText(MemoComments->toPlainText());
        std::memcpy(field.data(), text.data(), std::min(text.size(), CommentsSize - 1));
    });
    accept();
}

void TFormEditComments::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}

void TFormEditComments::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; skipping them keeps the place the user moved the window to.
    if (!event->spontaneous())
        CenterFormOnOwner(this);
}
