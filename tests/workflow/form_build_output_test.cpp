/*
 * Fills a CFeedbackCollectorImpl with messages, builds a TFrmBuildOutput over it and checks the
 * form through its own widgets: sentence, counts, closing button, rows and row heights. Each test
 * feeds the collector before it constructs the form, then drives the form by clicks or resizes and
 * reads the list again. The widgets and the style's icons need a QApplication to exist before the
 * tests run.
 */
#include "workflow/form_build_output.h"

#include "foundation/feedback_collector.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One message for AddFeed. As the cases below show, kind 1 counts as an error, 3 and 7 count as
// warnings, and 2 leaves neither a count nor a row.
struct Feed {
    int kind;
    const char* text;
};

// Reads the message column in display order. topLevelItemCount also counts hidden items, so a
// filter satisfies these tests only by taking rows out of the tree, not by hiding them.
QStringList Rows(const TFrmBuildOutput& form)
{
    QStringList rows;
    for (int i = 0; i < form.lvoutput->topLevelItemCount(); ++i)
        rows << form.lvoutput->topLevelItem(i)->text(1);
    return rows;
}

// QIcon has no equality operator, so icons are compared by the pixels they render at one fixed
// size.
QImage Image(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage();
}

} // namespace

TEST(BuildOutputForm, TheCloseButtonAnswersByWhatWasCollected)
{
    struct Case {
        const char* name;
        std::vector<Feed> feeds;
        QString sentence;
        QString button;
        int result;
        QString errors;
        QString warnings;
    };
    const QString tail = QStringLiteral(" preparing the KVR configuration to control logging slave devices.");
    // In the first case kinds 3, 2 and 7 give two warnings and no error, so the button continues
    // with mrOk. In the second a single error outweighs three warnings and turns the result into
    // mrAbort.
    const std::vector<Case> cases = {
        {"warnings only", {{3, "first"}, {2, "dropped"}, {7, "second"}}, "There were warnings" + tail, "Continue",
         TFrmBuildOutput::mrOk, "0 Errors", "2 Warnings"},
        {"one error among warnings", {{3, "w1"}, {3, "w2"}, {1, "the error"}, {3, "w3"}}, "There were errors" + tail,
         "Cancel", TFrmBuildOutput::mrAbort, "1 Errors", "3 Warnings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new collector for each case keeps the counts of one from adding to the next.
        CFeedbackCollectorImpl collector;
        for (const Feed& feed : c.feeds)
            collector.AddFeed(feed.kind, feed.text);
        TFrmBuildOutput form(nullptr, collector);
        EXPECT_EQ(form.windowTitle(), "Build Output");
        EXPECT_EQ(form.lblmsg->text(), c.sentence);
        EXPECT_EQ(form.ButtonClose->text(), c.button);
        EXPECT_EQ(form.TBttnErrors->text(), c.errors);
        EXPECT_EQ(form.TbttnWarnings->text(), c.warnings);
        EXPECT_EQ(Rows(form).size(), collector.ErrorCount() + collector.WarningCount());
        // A form that was never shown is not visible either, so it must be shown first for the
        // check after the click to prove that the click closed it.
        form.show();
        form.ButtonClose->click();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), c.result);
    }
}

TEST(BuildOutputForm, TheToolButtonsFilterTheRowsByKind)
{
    CFeedbackCollectorImpl collector;
    // The kinds alternate, so a filtered list has to skip rows and still keep the order they were
    // fed in.
    for (const Feed& feed : std::vector<Feed>{{3, "Pin 3 has no calibration"},
                                              {1, "No free CAN template for the display slave"},
                                              {3, "Channel 7 is logged twice"},
                                              {1, "The expander's base address is taken"}})
        collector.AddFeed(feed.kind, feed.text);
    TFrmBuildOutput form(nullptr, collector);
    form.show();
    const QStringList all = {"Pin 3 has no calibration", "No free CAN template for the display slave",
                             "Channel 7 is logged twice", "The expander's base address is taken"};
    EXPECT_EQ(Rows(form), all);

    // Image 1 marks an error, image 0 a warning.
    const QImage error = Image(QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical));
    const QImage warning = Image(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
    // If the style drew both icons alike, the two checks below would pass even with the icons
    // exchanged.
    ASSERT_NE(error, warning);
    EXPECT_EQ(Image(form.lvoutput->topLevelItem(0)->icon(0)), warning);
    EXPECT_EQ(Image(form.lvoutput->topLevelItem(1)->icon(0)), error);
    EXPECT_TRUE(form.lvoutput->topLevelItem(1)->text(0).isEmpty());

    ASSERT_TRUE(form.grab().save(kvrtest::ArtefactPath("build_output.png")));

    form.TBttnErrors->click();
    EXPECT_EQ(Rows(form), QStringList({all[1], all[3]}));
    form.TBttnErrors->click();
    EXPECT_EQ(Rows(form), all);
    form.TbttnWarnings->click();
    EXPECT_EQ(Rows(form), QStringList({all[0], all[2]}));
    // Each button looks only at itself: Errors down shows the errors even
    // while Warnings is still down.
    form.TBttnErrors->click();
    EXPECT_EQ(Rows(form), QStringList({all[1], all[3]}));
    // This click releases Warnings, and all four rows return although Errors was pressed last and
    // not released.
    form.TbttnWarnings->click();
    EXPECT_EQ(Rows(form), all);
}

// A warning longer than the window is wide is read whole: its row grows to
// the lines it wraps onto, and its tip holds it too.
TEST(BuildOutputForm, ALongLineIsReadWhole)
{
    CFeedbackCollectorImpl collector;
    const std::string longText = "The CAN template of the display slave on CAN bus 2 uses the same identifiers as the "
                                 "expander's outputs, so one of them will not be heard by the logger; give the "
                                 "display slave a template of its own before the configuration is sent.";
    collector.AddFeed(3, longText);
    collector.AddFeed(3, "short");
    TFrmBuildOutput form(nullptr, collector);
    form.resize(500, 300);
    form.show();
    // Lets the pending show and layout events run, so that the row geometry read below is current.
    QApplication::processEvents();
    const QString text = QString::fromStdString(longText);
    QTreeWidgetItem* row = form.lvoutput->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->toolTip(1), text);
    // As high as its lines, no higher, at the width shown and after the
    // window is made narrower.
    const auto rowFitsText = [&](const char* when) {
        const QModelIndex cell = form.lvoutput->model()->index(0, 1);
        const QRect shown = form.lvoutput->visualRect(cell);
        // The height of 10000 is only ample room; the width shown decides where the text wraps.
        const QRect needed = form.lvoutput->fontMetrics().boundingRect(QRect(0, 0, shown.width(), 10000),
                                                                       Qt::TextWordWrap, text);
        EXPECT_GE(shown.height(), needed.height()) << when << ": the row shows " << shown.height() << " of "
                                                   << needed.height() << " pixels of its text";
        // One line of slack is allowed: at a line spacing of 15, text needing 60 pixels may have a
        // row of 60 to 75.
        EXPECT_LE(shown.height(), needed.height() + form.lvoutput->fontMetrics().lineSpacing())
            << when << ": the row is " << shown.height() << " pixels high for " << needed.height()
            << " pixels of text";
    };
    rowFitsText("shown");
    // The narrower column can wrap the text onto more lines, so a row height computed only once
    // could now be too small.
    form.resize(360, 300);
    QApplication::processEvents();
    rowFitsText("narrower");
    EXPECT_TRUE(form.grab().save(kvrtest::ArtefactPath("build_output_long_line.png")));
}
