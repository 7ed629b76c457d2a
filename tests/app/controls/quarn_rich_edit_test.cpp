/*
 * Drives the edit through SetText in both display modes and reads back what its document holds.
 * The same marked-up string goes in before and after a switch, so the two different plain texts
 * show that the mode decides how a text is read.
 */
#include "app/controls/quarn_rich_edit.h"

#include "tests/support/test_support.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

TEST(QuarnRichEdit, SwitchingModeDiscardsTheContentAndLaterTextUsesTheNewMode)
{
    TQuarnRichEdit edit;
    EXPECT_FALSE(edit.DisplayPlainText());
    edit.SetText("<b>Logger</b> ready");
    EXPECT_EQ(edit.toPlainText(), "Logger ready") << "rich-text mode reads the markup";
    QTextCursor cursor(edit.document());
    // A cursor reports the format of the character before it, so position 1 gives the weight of
    // the L; position 0 has no character before it.
    cursor.setPosition(1);
    EXPECT_TRUE(cursor.charFormat().fontWeight() > QFont::Normal);

    edit.SetDisplayPlainText(true);
    EXPECT_TRUE(edit.DisplayPlainText());
    EXPECT_TRUE(edit.document()->isEmpty()) << "switching empties the control";
    edit.SetText("<b>Logger</b> ready");
    EXPECT_EQ(edit.toPlainText(), "<b>Logger</b> ready") << "plain-text mode shows it as it stands";
    edit.resize(240, 80);
    edit.show();
    edit.grab().save(kvrtest::ArtefactPath("quarn_rich_edit_plain.png"));

    edit.SetDisplayPlainText(false);
    EXPECT_TRUE(edit.document()->isEmpty());
    edit.SetText("<i>again</i>");
    EXPECT_EQ(edit.toPlainText(), "again");
}

TEST(QuarnRichEdit, SetTextReplacesEverything)
{
    TQuarnRichEdit edit;
    edit.SetText("first\nsecond");
    edit.textCursor().select(QTextCursor::Document);
    edit.SetText("third");
    EXPECT_EQ(edit.toPlainText(), "third");
    EXPECT_FALSE(edit.textCursor().hasSelection());
    edit.SetDisplayPlainText(true);
    edit.SetText("a\tb");
    EXPECT_EQ(edit.toPlainText(), "a\tb");
}
