/*
 * Checks what the memo message window puts on screen by running it through its real seam.
 * ShowMemoMessage goes through the installed CMemoMessageWindowSeam to the dialog seam, where
 * ReadWindow takes the place of the modal loop: it shows the dialog, copies its texts, clicks OK
 * and hands back the result. Each seam is a shared pointer swapped in a constructor and put back
 * in a destructor, so both helper objects must live around the call. The test compares the copies
 * and never touches the dialog itself.
 */
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/shell/memo_message_window.h"
#include "tests/support/test_support.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads the window as the user would see it and closes it with OK.
class ReadWindow : public IDialogSeam {
public:
    // m_previous is the last member, so the counter and the strings are already initialised when
    // the seam starts to point here.
    ReadWindow() : m_previous(SetDialogSeam(this)) {}
    ~ReadWindow() override { SetDialogSeam(m_previous); }
    int Exec(QDialog& dialog) override
    {
        ++Shown;
        dialog.show();
        Caption = dialog.windowTitle();
        const auto* top = dialog.findChild<QLabel*>(QStringLiteral("LabelTop"));
        const auto* bottom = dialog.findChild<QLabel*>(QStringLiteral("LabelBottom"));
        const auto* memo = dialog.findChild<TStdMemo*>(QStringLiteral("MemoMessage"));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("ButtonOK"));
        // A missing control ends the run as Rejected with the texts still empty, so the
        // comparisons in the test fail instead of a null pointer being used.
        if (top == nullptr || bottom == nullptr || memo == nullptr || ok == nullptr)
            return QDialog::Rejected;
        Top = top->text();
        Bottom = bottom->text();
        Memo = memo->toPlainText();
        // The picture is taken before the click, because OK closes the dialog.
        dialog.grab().save(kvrtest::ArtefactPath("memo_message_window.png"));
        ok->click();
        return dialog.result();
    }
    int Shown = 0;
    QString Caption, Top, Bottom, Memo;

private:
    IDialogSeam* m_previous;
};

// Installs the window seam for one test.
class WindowSeam {
public:
    WindowSeam() : m_previous(SetMemoMessageSeam(&m_seam)) {}
    // The old seam goes back before m_seam is destroyed, so the shared pointer never names a dead
    // object.
    ~WindowSeam() { SetMemoMessageSeam(m_previous); }

private:
    CMemoMessageWindowSeam m_seam;
    IMemoMessageSeam* m_previous;
};

} // namespace

TEST(MemoMessageWindow, ShowsCaptionTextsAndEveryLine)
{
    const WindowSeam seam;
    ReadWindow window;
    MemoMessage message;
    message.Caption = "Incorrectly Configured Channels";
    message.TopText = "These channels are incorrectly configured to retrieve their values from multiple inputs:";
    message.BottomText = "Please ensure all channels have only one valid input.";
    // The byte 0xB0 is a degree sign in the 8-bit text and must arrive as U+00B0. The empty
    // entries stand for blank lines and must survive too.
    message.Lines = {"Oil \xB0", "\t- Constants:Constant 1", "\t- Constants:Constant 2", "",
                     "Undefined - 78", "\t- :CAN Bus 0 Utilization", "\t- Constants:Constant 3", ""};
    ShowMemoMessage(message);
    EXPECT_EQ(window.Shown, 1);
    EXPECT_EQ(window.Caption, QStringLiteral("Incorrectly Configured Channels"));
    EXPECT_EQ(window.Top,
              QStringLiteral("These channels are incorrectly configured to retrieve their values from multiple inputs:"));
    EXPECT_EQ(window.Bottom, QStringLiteral("Please ensure all channels have only one valid input."));
    const QStringList lines = window.Memo.split(QLatin1Char('\n'));
    // Eight entries joined by seven line breaks split back into eight, so a line break added after
    // the last entry would give nine. The assertion also guards the indexing below.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], QString::fromUtf8("Oil \u00B0"));
    EXPECT_EQ(lines[1], QStringLiteral("\t- Constants:Constant 1"));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[5], QStringLiteral("\t- :CAN Bus 0 Utilization"));
    EXPECT_EQ(lines[7], QString());
}
