/*
 * Drives the print preview window and the printer chooser through their own widgets and checks
 * page state, pixels, saved bytes and PDF page counts. PagesGenerator takes the place of a real
 * report: its pages differ in their number of lines, and it records the title and font of each
 * run, so a test can tell which page was drawn and how often the report ran. Drawing is forced
 * through Paint, which is why checks on the bitmap or the page count follow a Paint call. Dialogs
 * pass through a seam that a test answers with ScriptedDialogs, and registry settings go to hives
 * in a temporary folder.
 */
#include "app/help/html_help.h"
#include "app/controls/paint_box.h"
#include "app/printing/print_preview.h"
#include "app/printing/report_canvas.h"
#include "app/dialogs/select_printer.h"
#include "app/printing/summary_print_generator.h"
#include "foundation/prompt.h"
#include "foundation/registry_keys.h"
#include "platform/registry.h"
#include "tests/app/printing/report_test_support.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

using reporttest::FileBytes;
using reporttest::PdfPageCount;
using reporttest::PdfTestPrinter;
using reporttest::ScriptedDialogs;

namespace {

// A dialog that no test answers would wait for a click for ever.
class RefuseUnscriptedDialogs : public ::testing::Environment, public IDialogSeam {
public:
    // GoogleTest calls SetUp before the first test of a run and TearDown after the last one.
    // TearDown hands back null because the environment object is deleted afterwards and the seam
    // must not keep a pointer to it.
    void SetUp() override { SetDialogSeam(this); }
    void TearDown() override { SetDialogSeam(nullptr); }
    // A non-fatal failure is used because the fatal macros need a function that returns void.
    // Answering Rejected lets the code under test carry on as if the user had cancelled, so the
    // test run reaches its end and still reports the failure.
    int Exec(QDialog& dialog) override
    {
        ADD_FAILURE() << "Unexpected dialog " << dialog.objectName().toStdString();
        return QDialog::Rejected;
    }
};
// The registration has to happen before the tests start, so it runs as the initialiser of a
// namespace-scope variable that nothing reads. GoogleTest takes ownership of the environment and
// deletes it, so no code here may do so.
[[maybe_unused]] ::testing::Environment* const g_refuseDialogs =
    ::testing::AddGlobalTestEnvironment(new RefuseUnscriptedDialogs);

// Page k holds k lines of capitals, so a drawn page shows how many pages
// were drawn on it; every call is counted with what it was given.
class PagesGenerator : public ISummaryPrintGenerator {
public:
    // The page count has to be at least 1 for any text to appear: with 0 the loop in Generate is
    // skipped and only BeginDoc and EndDoc run.
    explicit PagesGenerator(int pages, bool options = false) : m_pages(pages), m_options(options) {}

    // Writes the whole report on each run, whichever page is wanted; choosing what gets drawn is
    // left to the canvas. With 3 pages it writes 1 + 2 + 3 = 6 lines and two form feeds.
    int Generate(ReportCanvas& report) override
    {
        ++generated;
        titles.push_back(report.GetTitle());
        // The font is copied before drawFamily changes it, so the record shows what the caller
        // passed in and not what the pages were drawn with.
        fonts.push_back(report.GetFont());
        if (!drawFamily.isEmpty())
            report.GetFont().setFamily(drawFamily);
        report.BeginDoc();
        for (int page = 1; page <= m_pages; ++page) {
            for (int line = 0; line < page; ++line)
                report.Write("XXXXXXXXXXXXXXXXXXXX\n");
            // The last page gets no form feed. A form feed starts a new page on the canvas, so a
            // trailing one would make a 3-page report count 4.
            if (page < m_pages)
                report.Write("\f");
        }
        report.EndDoc();
        return 0;
    }
    bool HasOptions() override { return m_options; }
    // The size is written into the caller's font before the answer is given, also when that answer
    // is false. A test of a refused dialog thus covers a font that was touched all the same.
    bool ShowOptions(QFont& printFont) override
    {
        ++optionsShown;
        printFont.setPointSize(optionsPointSize);
        return optionsAnswer;
    }

    int generated = 0;
    int optionsShown = 0;
    bool optionsAnswer = true;
    // Differs from the report's default of 10 points, so a font that went through the options can
    // be told from one that did not.
    int optionsPointSize = 12;
    // The family the pages are drawn in, when not the report's own.
    QString drawFamily;
    // Both lists gain one entry per run of Generate, so index 0 in each belongs to the first run
    // and back() to the latest.
    std::vector<std::string> titles;
    std::vector<QFont> fonts;

private:
    int m_pages;
    bool m_options;
};

// A font the project installs: counted lines of text do not depend on how
// some other font on the machine draws thin strokes.
const QString kBandsFamily = QStringLiteral("DejaVu Sans Mono");

// Runs of rows with dark pixels: one for each line of text on the page (in
// kBandsFamily).
int TextBands(const QImage& page)
{
    // Counts the steps from a light row to a dark one. Rows that are light, dark, dark, light,
    // dark give 2 bands. The text must have no fully light row inside a line: a line made only of
    // letters like "i", with a gap below the dot, would count twice, which is why the generator
    // writes capitals.
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < page.height(); ++y) {
        bool dark = false;
        // The scan of a row ends at its first dark pixel. Pixels of grey level 128 and above count
        // as light, so the faint edges of smoothed glyphs do not join two lines.
        for (int x = 0; x < page.width() && !dark; ++x)
            dark = qGray(page.pixel(x, y)) < 128;
        if (dark && !inBand)
            ++bands;
        inBand = dark;
    }
    return bands;
}

// QWidget::grab renders the widget before it returns, so the paint handler has run by then without
// any turn of the event loop. Several tests ignore the image and call this just to make the form
// draw its page.
QImage Paint(TFormPrintPreview& form)
{
    return form.PreviewPaintBox->grab().toImage();
}

// Sends the release directly, without a matching press, so the result does not depend on the
// window being active. With no focus widget, or one in another window, the form itself gets the
// event. When the form holds the focus, isAncestorOf is false for it, and the fallback picks the
// same widget. A release that a child ignores travels up to its parents.
void ReleaseKey(QWidget& window, int key)
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = focus && window.isAncestorOf(focus) ? focus : &window;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

// Qt emits activated for a choice made by the user and not for setCurrentIndex, so the signal is
// sent by hand after the index is set. The index counts from 0: index 2 is page 3.
void ChoosePage(TFormPrintPreview& form, int index)
{
    form.ComboBoxPage->setCurrentIndex(index);
    emit form.ComboBoxPage->activated(index);
}

// Fresh settings hives, and the main window whose caption titles the reports.
class PrintPreviewTest : public ::testing::Test {
protected:
    // The database paths come from m_dir, which therefore has to be constructed before m_hives.
    // That order is set by the member declarations below, not by this list.
    PrintPreviewTest() : m_hives({m_dir.filePath("user.db"), m_dir.filePath("machine.db")})
    {
        m_mainForm.setObjectName(QStringLiteral("FormMain"));
        m_mainForm.setWindowTitle(QStringLiteral("Quarn KVR Manager"));
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Takes the full key name, the report name followed by " Print Form Position", as
    // GetPlacementKey returns it.
    static bool PlacementKeyExists(const std::string& key)
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        return reg.KeyExists(QString::fromStdString(key));
    }

    // Declaration order matters here: the folder is made first and removed last, after the hives
    // whose files lie in it have been released.
    QTemporaryDir m_dir;
    CScopedRegistryHives m_hives;
    QWidget m_mainForm;
};

} // namespace

TEST_F(PrintPreviewTest, WindowHasItsNamedComponents)
{
    PagesGenerator generator(3, true);
    TFormPrintPreview form(&m_mainForm, "Channel Summary", false, &generator);
    EXPECT_EQ(form.objectName(), QStringLiteral("FormPrintPreview"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Print Configuration Summary"));
    EXPECT_EQ(form.minimumSize(), QSize(340, 333));

    // A null text or hint means that the component has nothing to compare, as for the arrow
    // buttons, whose caption is left unchecked.
    struct Named {
        const char* name;
        const char* className;
        QString text;
        QString hint;
    };
    const std::vector<Named> components = {
        {"ToolPanel", "QWidget", {}, {}},
        {"ButtonZoom", "QToolButton", "1:1", "View page full size"},
        {"ButtonZoomOut", "QToolButton", "Fit", "Fit page into window"},
        {"ButtonPrevPage", "QToolButton", {}, "View previous page"},
        {"ButtonNextPage", "QToolButton", {}, "View next page"},
        {"Label1", "QLabel", "Page :", {}},
        {"ComboBoxPage", "QComboBox", {}, "Jump to a page"},
        {"PageCounter", "QLabel", {}, {}},
        {"PreviewScrollBox", "QScrollArea", {}, {}},
        {"PreviewPaintBox", "TPaintBox", {}, {}},
        {"ButtonPanel", "QWidget", {}, {}},
        {"ButtonAdvanced", "QPushButton", "&Options...", {}},
        {"ButtonSaveToFile", "QPushButton", "&Save...", {}},
        {"PrintButton", "QPushButton", "&Print...", {}},
        {"CancelButton", "QPushButton", "Cancel", {}},
        {"SaveDialog1", "QFileDialog", {}, {}},
    };
    for (const Named& c : components) {
        SCOPED_TRACE(c.name);
        // The search covers all descendants, so it also finds the file dialog, which is a child of
        // the form. A missing widget ends the test here because the lines below dereference the
        // pointer.
        QWidget* widget = form.findChild<QWidget*>(QLatin1String(c.name));
        ASSERT_NE(widget, nullptr);
        // The name is compared along the whole chain of base classes, so a subclass of the listed
        // class passes too.
        EXPECT_TRUE(widget->inherits(c.className)) << widget->metaObject()->className();
        if (!c.text.isNull()) {
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                EXPECT_EQ(label->text(), c.text);
            }
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                EXPECT_EQ(button->text(), c.text);
            }
        }
        if (!c.hint.isNull()) {
            EXPECT_EQ(widget->toolTip(), c.hint);
        }
    }
    EXPECT_EQ(form.ToolPanel->height(), 34);
    EXPECT_TRUE(form.ButtonZoomOut->isChecked());
    EXPECT_FALSE(form.ButtonZoom->isChecked());
    EXPECT_TRUE(form.CancelButton->isDefault());

    form.show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.isVisible(); }));
    form.resize(420, 520);
    Paint(form);
    // The pictures are there to be looked at. The result of save is ignored, so a folder that
    // cannot be written does not fail the test.
    form.grab().save(kvrtest::ArtefactPath("print_preview.png"));
    form.ButtonZoom->click();
    form.grab().save(kvrtest::ArtefactPath("print_preview_full_size.png"));
}

TEST_F(PrintPreviewTest, OpensWithAFittedPageAsTallAsTheScreenAllows)
{
    PagesGenerator generator(1);
    TFormPrintPreview form(&m_mainForm, "Channel Summary", false, &generator);
    form.show();
    // Both rectangles are equal until the window system has added its frame, and the height check
    // below needs the frame to be there.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.frameGeometry() != form.geometry(); }));
    const QRect area = form.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(form.geometry())) << "on the screen";
    EXPECT_LE(form.frameGeometry().height(), area.height()) << "with room for its frame";
    const QSize box = form.PreviewPaintBox->size();
    EXPECT_GT(box.height(), area.height() * 2 / 3) << "not the designed 350 by 369";
    EXPECT_LE(box.height(), ReportPageHeight + 16) << "no taller than the page at full size";
    // The factor is the page's width over its height, 791 / 1024, rounded up to 0.773, and 16 is a
    // margin of 8 pixels on both sides. A box 816 high gives 0.773 x 800 + 16 = 634.4, and the
    // tolerance of 2 takes up the rounding to whole pixels.
    EXPECT_NEAR(box.width(), 0.773 * (box.height() - 16) + 16, 2) << "as wide as the fitted page";
}

TEST_F(PrintPreviewTest, ReportTitleIsTheMainCaptionAndTheReportName)
{
    PagesGenerator generator(1);
    TFormPrintPreview form(&m_mainForm, "Channel Summary", false, &generator);
    // The title is put together from the caption the fixture gives the main window, "Quarn KVR
    // Manager", the report name and the word "Report", with a space between them.
    EXPECT_EQ(form.ReportTitle(), "Quarn KVR Manager Channel Summary Report");
    EXPECT_EQ(form.GetPlacementKey(), "Channel Summary Print Form Position");
    form.show();
    Paint(form);
    ASSERT_EQ(generator.titles.size(), 1u);
    EXPECT_EQ(generator.titles[0], "Quarn KVR Manager Channel Summary Report");
    EXPECT_EQ(generator.fonts[0].family(), QStringLiteral("Courier New"));
    EXPECT_EQ(generator.fonts[0].pointSize(), 10);
}

TEST_F(PrintPreviewTest, DrawsOnlyTheCurrentPage)
{
    // Qt replaces a missing family without any error, and the bands of a substitute font might not
    // match the lines. QFontInfo names the font really in use, so the test stops here instead of
    // failing on a puzzling count.
    ASSERT_EQ(QFontInfo(QFont(kBandsFamily, 10)).family(), kBandsFamily) << "fonts-dejavu-core is installed";
    PagesGenerator generator(3);
    generator.drawFamily = kBandsFamily;
    TFormPrintPreview form(&m_mainForm, "Channel Summary", false, &generator);
    form.show();

    // Page 1 should show 3 bands, page 2 shows 4 and page 3 shows 5. Moving on discards the kept
    // bitmap, so the next Paint runs the generator once more and the run count equals the page
    // number. On the last pass NextPage has nowhere to go and stays on page 3.
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        Paint(form);
        ASSERT_NE(form.GetPageBitmap(), nullptr);
        EXPECT_EQ(form.GetCurrentPage(), page);
        EXPECT_EQ(form.GetPageCount(), 3);
        EXPECT_EQ(form.GetPageBitmap()->size(), QSize(791, 1024));
        // Title, the page's own lines, page number.
        EXPECT_EQ(TextBands(*form.GetPageBitmap()), page + 2);
        EXPECT_EQ(generator.generated, page) << "one run of the generator per page shown";
        Paint(form);
        EXPECT_EQ(generator.generated, page) << "a repaint draws from the kept page";
        form.NextPage();
    }
}

TEST_F(PrintPreviewTest, PagingThroughAReport)
{
    PagesGenerator generator(3);
    TFormPrintPreview form(&m_mainForm, "Diagnostic Logs", false, &generator);
    form.show();
    Paint(form);
    EXPECT_FALSE(form.ButtonPrevPage->isEnabled());
    EXPECT_TRUE(form.ButtonNextPage->isEnabled());
    EXPECT_EQ(form.PageCounter->text(), QStringLiteral("of  3 pages"));
    ASSERT_EQ(form.ComboBoxPage->count(), 3);
    EXPECT_EQ(form.ComboBoxPage->itemText(0), QStringLiteral("  1"));
    EXPECT_EQ(form.ComboBoxPage->itemText(2), QStringLiteral("  3"));
    EXPECT_EQ(form.ComboBoxPage->currentIndex(), 0);

    // Button states are checked right after the key, while the combo box is read after another
    // paint.
    ReleaseKey(form, Qt::Key_PageDown);
    EXPECT_EQ(form.GetCurrentPage(), 2);
    EXPECT_TRUE(form.ButtonPrevPage->isEnabled());
    EXPECT_TRUE(form.ButtonNextPage->isEnabled());
    Paint(form);
    EXPECT_EQ(form.ComboBoxPage->currentIndex(), 1);

    form.ButtonNextPage->click();
    EXPECT_EQ(form.GetCurrentPage(), 3);
    EXPECT_FALSE(form.ButtonNextPage->isEnabled());
    EXPECT_TRUE(form.ButtonPrevPage->isEnabled());
    // The next button is disabled by now, and a click on it would prove nothing. The key and the
    // direct call both go past the button and test the limit itself.
    ReleaseKey(form, Qt::Key_PageDown);
    form.NextPage();
    EXPECT_EQ(form.GetCurrentPage(), 3) << "nothing beyond the last page";

    // Choosing the page shown again does nothing; another page is drawn.
    Paint(form);
    // The run count tells a kept page from a redrawn one: index 2 is the page already shown, so
    // the bitmap stays and a further Paint adds no run.
    const int runs = generator.generated;
    ChoosePage(form, 2);
    ASSERT_NE(form.GetPageBitmap(), nullptr);
    Paint(form);
    EXPECT_EQ(generator.generated, runs);
    ChoosePage(form, 0);
    EXPECT_EQ(form.GetCurrentPage(), 1);
    EXPECT_FALSE(form.ButtonPrevPage->isEnabled());
    // A null bitmap is the sign that the page has to be generated again. It can be seen here
    // because no Paint or event loop has run since the choice.
    EXPECT_EQ(form.GetPageBitmap(), nullptr);

    ReleaseKey(form, Qt::Key_PageUp);
    EXPECT_EQ(form.GetCurrentPage(), 1);
    // QAbstractButton::click does nothing on a disabled button, so this checks the button's state
    // as well as the page.
    form.ButtonPrevPage->click();
    EXPECT_EQ(form.GetCurrentPage(), 1);
}

TEST_F(PrintPreviewTest, OnePageReport)
{
    PagesGenerator generator(1);
    TFormPrintPreview form(&m_mainForm, "Diagnostic Logs", false, &generator);
    form.show();
    Paint(form);
    EXPECT_EQ(form.PageCounter->text(), QStringLiteral("of  1 page"));
    EXPECT_EQ(form.ComboBoxPage->count(), 1);
    // The button is enabled on a single page, so the click does reach its handler, and the handler
    // has to stop at the last page without discarding the bitmap.
    EXPECT_TRUE(form.ButtonNextPage->isEnabled());
    form.ButtonNextPage->click();
    ReleaseKey(form, Qt::Key_PageDown);
    EXPECT_EQ(form.GetCurrentPage(), 1);
    EXPECT_NE(form.GetPageBitmap(), nullptr) << "nothing to draw again";
}

TEST_F(PrintPreviewTest, WithoutAGeneratorThePageIsBlank)
{
    // With a null generator a paint still makes a bitmap, but one without title, lines or page
    // number, and the page count and the list of pages stay empty.
    TFormPrintPreview form(&m_mainForm, "Channel Summary", false, nullptr);
    EXPECT_FALSE(form.ButtonAdvanced->isVisibleTo(&form));
    form.show();
    Paint(form);
    EXPECT_EQ(form.GetPageCount(), 0);
    EXPECT_EQ(TextBands(*form.GetPageBitmap()), 0);
    EXPECT_EQ(form.ComboBoxPage->count(), 0);
}

TEST_F(PrintPreviewTest, OptionsButtonOnlyForReportsWithOptions)
{
    PagesGenerator plain(2, false);
    TFormPrintPreview without(&m_mainForm, "Diagnostic Logs", false, &plain);
    // The form has not been shown, so isVisible would be false for all its children. isVisibleTo
    // tells whether the button would appear together with the form.
    EXPECT_FALSE(without.ButtonAdvanced->isVisibleTo(&without));
    // Without the options button the save button takes the leftmost place, 8 pixels in. With it,
    // the options button stands there and the save button follows to its right.
    EXPECT_EQ(without.ButtonSaveToFile->x(), 8);

    PagesGenerator options(2, true);
    TFormPrintPreview with(&m_mainForm, "Channel Summary", false, &options);
    EXPECT_TRUE(with.ButtonAdvanced->isVisibleTo(&with));
    EXPECT_EQ(with.ButtonAdvanced->x(), 8);
    EXPECT_GT(with.ButtonSaveToFile->x(), with.ButtonAdvanced->geometry().right());
}

TEST_F(PrintPreviewTest, ChangedOptionsRedrawFromTheFirstPage)
{
    PagesGenerator generator(3, true);
    TFormPrintPreview form(&m_mainForm, "Channel Summary", false, &generator);
    form.show();
    Paint(form);
    form.NextPage();
    Paint(form);
    ASSERT_EQ(form.GetCurrentPage(), 2);

    // A refused options dialog must leave both the page and its bitmap alone, although the
    // generator has set a font size by then.
    generator.optionsAnswer = false;
    form.ButtonAdvanced->click();
    EXPECT_EQ(generator.optionsShown, 1);
    EXPECT_EQ(form.GetCurrentPage(), 2);
    EXPECT_NE(form.GetPageBitmap(), nullptr);

    generator.optionsAnswer = true;
    // 14 is neither the default 10 nor the 12 left by the refused dialog, so finding it in the
    // last run shows that the accepted choice arrived there.
    generator.optionsPointSize = 14;
    form.ButtonAdvanced->click();
    EXPECT_EQ(form.GetCurrentPage(), 1);
    EXPECT_EQ(form.GetPageBitmap(), nullptr);
    EXPECT_FALSE(form.ButtonPrevPage->isEnabled());
    EXPECT_TRUE(form.ButtonNextPage->isEnabled());
    Paint(form);
    EXPECT_EQ(generator.fonts.back().pointSize(), 14) << "the options' font reaches the report";
}

// Checks single pixels around the fitted page for two box shapes, one limited by its height and
// one by its width. For 600 by 400 the page is 400 - 16 = 384 high and 293 wide; centring it in
// whole numbers gives a left edge of 300 - 146 = 154 and a top of 200 - 192 = 8.
TEST_F(PrintPreviewTest, FittedPageGeometry)
{
    PagesGenerator generator(1);
    TFormPrintPreview form(&m_mainForm, "Channel Summary", false, &generator);
    form.show();
    struct Case {
        const char* name;
        QSize box;
        QRect page; // left, top, width, height
    };
    // Wide: 0.773 x 400 = 309.2 -> 309 - 16; narrow: 300 / 0.773 = 388.1 -> 388 - 16.
    const std::vector<Case> cases = {
        {"wider than a page", {600, 400}, QRect(154, 8, 293, 384)},
        {"narrower than a page", {300, 600}, QRect(8, 114, 284, 372)},
    };
    const QColor face = form.palette().color(QPalette::Button);
    const QColor workSpace = form.palette().color(QPalette::Dark);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The paint box is resized directly and painted at once, before any layout of the form
        // could set its size again. grab returns device pixels, so the size check below assumes a
        // device pixel ratio of 1.
        form.PreviewPaintBox->resize(c.box);
        const QImage image = Paint(form);
        ASSERT_EQ(image.size(), c.box);
        const QRect& p = c.page;
        // These are the first column and row outside the page. QRect::right and bottom would give
        // the last ones inside, one less.
        const int right = p.x() + p.width();
        const int bottom = p.y() + p.height();
        // The outermost pixels of the page have the button colour and the pixel two steps in from
        // the corner is white, so the edge is at most 2 pixels wide.
        EXPECT_EQ(image.pixel(p.x(), p.y()), face.rgb());
        EXPECT_EQ(image.pixel(right - 1, bottom - 1), face.rgb());
        EXPECT_EQ(image.pixel(p.x() - 1, p.y() + 10), workSpace.rgb());
        EXPECT_EQ(image.pixel(p.x() + 10, p.y() - 1), workSpace.rgb());
        // The shadow is a 4-pixel strip shifted down and to the right by 4. In the first case
        // right is 447 and bottom is 392: the strip covers columns 447 to 450 from row 12 on and
        // ends at row 395. The pixels just before its start and just after its end must show the
        // background.
        EXPECT_EQ(image.pixel(right, p.y() + 4), QColor(Qt::black).rgb()) << "shadow at the right";
        EXPECT_EQ(image.pixel(right + 3, bottom + 3), QColor(Qt::black).rgb()) << "shadow below";
        EXPECT_EQ(image.pixel(right, p.y() + 3), workSpace.rgb());
        EXPECT_EQ(image.pixel(p.x() + 3, bottom), workSpace.rgb());
        EXPECT_EQ(image.pixel(right + 4, p.y() + 10), workSpace.rgb());
        EXPECT_EQ(image.pixel(p.x() + 10, bottom + 4), workSpace.rgb());
        EXPECT_EQ(image.pixel(p.x() + 2, p.y() + 2), QColor(Qt::white).rgb()) << "the page itself";
    }
}

TEST_F(PrintPreviewTest, ZoomSwitchesBetweenFullSizeAndFit)
{
    PagesGenerator generator(1);
    TFormPrintPreview form(&m_mainForm, "Channel Summary", false, &generator);
    form.show();
    form.resize(400, 500);
    EXPECT_FALSE(form.IsFullSize());
    EXPECT_EQ(form.PreviewPaintBox->size(), form.PreviewScrollBox->maximumViewportSize());
    // The scroll box keeps 8 pixels free on the left and right, starts below the 34-pixel tool
    // panel and ends where the button panel begins.
    EXPECT_EQ(form.PreviewScrollBox->geometry(),
              QRect(8, 34, 400 - 16, 500 - form.ButtonPanel->height() - 34));
    EXPECT_EQ(form.ButtonPanel->geometry(), QRect(0, 500 - form.ButtonPanel->height(), 400, form.ButtonPanel->height()));

    form.ButtonZoom->click();
    EXPECT_TRUE(form.IsFullSize());
    // Full size leaves 25 pixels on each side of the 791 by 1024 page, so the box is 841 by 1074
    // whatever the size of the window.
    EXPECT_EQ(form.PreviewPaintBox->size(), QSize(791 + 50, 1024 + 50));
    EXPECT_EQ(form.PreviewScrollBox->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    const QImage full = Paint(form);
    // At full size the page keeps its own size, centred.
    const int left = full.width() / 2 - 791 / 2;
    const int top = full.height() / 2 - 1024 / 2;
    EXPECT_EQ(full.pixel(left - 1, top + 20), form.palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(full.pixel(left + 791, top + 20), QColor(Qt::black).rgb());

    form.ButtonZoomOut->click();
    EXPECT_FALSE(form.IsFullSize());
    EXPECT_EQ(form.PreviewScrollBox->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(form.PreviewPaintBox->size(), form.PreviewScrollBox->maximumViewportSize());
}

// The preview stands on page 2 and the dialog asks for page 2 alone, yet the PDF must hold all 3
// pages.
TEST_F(PrintPreviewTest, PrintingPrintsEveryPageInThePrintFont)
{
    PdfTestPrinter printer(Path("preview.pdf"));
    PagesGenerator generator(3, true);
    TFormPrintPreview form(&m_mainForm, "Channel Summary", false, &generator);
    form.show();
    Paint(form);
    form.NextPage();
    // Set after the preview was painted in the default size, so an 11 in the last recorded font
    // can only come from the print run.
    form.GetPrintFont().setPointSize(11);

    ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog& dialog) {
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        // The lambda returns an int, so a fatal assertion cannot be used in it. A plain
        // expectation is followed by an explicit return before the pointer is dereferenced. The
        // casts to int give all returns one type, which the deduced return type needs.
        EXPECT_NE(print, nullptr);
        if (!print)
            return int(QDialog::Rejected);
        EXPECT_EQ(print->objectName(), QStringLiteral("PrintDialog"));
        EXPECT_EQ(print->printer(), &printer.Device());
        EXPECT_EQ(print->options(), QAbstractPrintDialog::PrintDialogOptions());
        EXPECT_EQ(print->minPage(), 1);
        EXPECT_EQ(print->fromPage(), 1);
        // The user asks for page 2 alone; the report prints whole regardless.
        print->setFromTo(2, 2);
        return int(QDialog::Accepted);
    });
    form.PrintButton->click();
    EXPECT_EQ(dialogs.Shown(), 1);
    EXPECT_EQ(PdfPageCount(Path("preview.pdf")), 3);
    ASSERT_FALSE(generator.fonts.empty());
    EXPECT_EQ(generator.fonts.back().pointSize(), 11);
    EXPECT_EQ(generator.titles.back(), "Quarn KVR Manager Channel Summary Report");
    EXPECT_FALSE(form.isVisible()) << "the window closes after printing";
    // 1 is QDialog::Accepted.
    EXPECT_EQ(form.result(), 1);
}

TEST_F(PrintPreviewTest, ACancelledPrinterDialogPrintsNothing)
{
    PdfTestPrinter printer(Path("cancelled.pdf"));
    PagesGenerator generator(2);
    TFormPrintPreview form(&m_mainForm, "Channel Summary", false, &generator);
    form.show();
    ScriptedDialogs dialogs;
    dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
    form.PrintButton->click();
    // Paint was not called in this test, so the count would show any run started by the print
    // button.
    EXPECT_EQ(generator.generated, 0);
    EXPECT_FALSE(QFileInfo::exists(Path("cancelled.pdf")));
    EXPECT_TRUE(form.isVisible());
}

TEST_F(PrintPreviewTest, APrintJobThatCannotStartIsReported)
{
    // The folders do not exist, so the PDF cannot be opened and the job fails at its start, after
    // the dialog was accepted. The form has to turn that into one error prompt and stay open.
    PdfTestPrinter printer(Path("missing/folder/report.pdf"));
    PagesGenerator generator(2);
    TFormPrintPreview form(&m_mainForm, "Channel Summary", false, &generator);
    form.show();
    ScriptedDialogs dialogs;
    dialogs.Then([](QDialog&) { return int(QDialog::Accepted); });
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    form.PrintButton->click();
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Print Configuration Summary"));
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(form.isVisible());
}

// The third constructor argument makes the form a print-only one. The 16 points set below must not
// reach the report, which is printed in the default 10.
TEST_F(PrintPreviewTest, PrintWithoutPreviewUsesTheDefaultFontAndNoPlacement)
{
    PdfTestPrinter printer(Path("direct.pdf"));
    PagesGenerator generator(4);
    {
        TFormPrintPreview form(&m_mainForm, "Direct Print", true, &generator);
        form.GetPrintFont().setPointSize(16);
        form.PrintWithoutPreview();
        // Delivers at once whatever the form has posted to itself, so that a queued step cannot
        // escape the checks below by never running.
        QCoreApplication::sendPostedEvents(&form);
        form.done(QDialog::Rejected);
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_EQ(PdfPageCount(Path("direct.pdf")), 4);
    ASSERT_EQ(generator.fonts.size(), 1u);
    EXPECT_EQ(generator.fonts[0].family(), QStringLiteral("Courier New"));
    EXPECT_EQ(generator.fonts[0].pointSize(), 10);
    // The doubled word is right: the report is called "Direct Print", and the suffix " Print Form
    // Position" follows it.
    EXPECT_FALSE(PlacementKeyExists("Direct Print Print Form Position"));
}

TEST_F(PrintPreviewTest, PlacementIsKeptPerReportName)
{
    PagesGenerator generator(1);
    QRect closedAt;
    {
        TFormPrintPreview form(&m_mainForm, "Channel Summary", false, &generator);
        form.show();
        QCoreApplication::sendPostedEvents(&form);
        form.setGeometry(QRect(PrimaryWorkArea().topLeft() + QPoint(120, 90), QSize(460, 410)));
        // The window system may apply a new geometry with a delay. closedAt is read after this
        // wait, so it holds the place the window really had when it closed.
        ASSERT_TRUE(kvrtest::WaitFor([&] { return form.size() == QSize(460, 410); }));
        closedAt = form.geometry();
        form.CancelButton->click();
        EXPECT_EQ(form.result(), 1) << "closed with OK however it was closed";
    }
    ASSERT_TRUE(PlacementKeyExists("Channel Summary Print Form Position"));
    {
        TRegistry reg;
        OpenAppUserKey(reg);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Channel Summary Print Form Position"), false));
        // The stored right edge lies one past the last column, since the difference is the full
        // width of 460. QRect::right would give a difference of 459.
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("Right")) - reg.ReadInteger(QStringLiteral("Left")), 460);
    }

    // A new window of the same report comes back there; the centring of FormShow comes first and loses.
    TFormPrintPreview again(&m_mainForm, "Channel Summary", false, &generator);
    again.show();
    // The restored place may arrive after show has returned, so the test waits for it instead of
    // comparing at once.
    EXPECT_TRUE(kvrtest::WaitFor([&] { return again.geometry() == closedAt; }));

    // Another report name has a placement of its own; a print-only window never reads one.
    EXPECT_FALSE(PlacementKeyExists("Diagnostic Logs Print Form Position"));
    // Uses the report name that has a stored placement by now, so unchanged geometry shows that
    // the key was left unread and not merely that there was none.
    TFormPrintPreview printOnly(&m_mainForm, "Channel Summary", true, &generator);
    const QRect before = printOnly.geometry();
    QCoreApplication::sendPostedEvents(&printOnly);
    EXPECT_EQ(printOnly.geometry(), before);
}

TEST_F(PrintPreviewTest, SavingWritesTheTextFileReport)
{
    // Overrides Generate with a short report that uses indentation and a page end, whose saved
    // bytes can be written out in full.
    class SummaryGenerator : public PagesGenerator {
    public:
        SummaryGenerator() : PagesGenerator(1) {}
        int Generate(ReportCanvas& report) override
        {
            ++generated;
            report.BeginDoc();
            report.Write("Summary Information\n");
            report.Indent();
            report.Write("a\tb\n");
            report.Unindent();
            report.NewPage();
            report.EndDoc();
            return 0;
        }
    } generator;
    TFormPrintPreview form(&m_mainForm, "Channel Summary", false, &generator);
    form.show();

    ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog& dialog) {
        auto* save = qobject_cast<QFileDialog*>(&dialog);
        EXPECT_EQ(save, form.SaveDialog1);
        if (!save)
            return int(QDialog::Rejected);
        EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(save->nameFilters(),
                  QStringList({"Text files (*.txt)", "All Files (*.*)"}));
        EXPECT_EQ(save->selectedNameFilter(), QStringLiteral("Text files (*.txt)"));
        EXPECT_EQ(save->defaultSuffix(), QStringLiteral("txt"));
        EXPECT_FALSE(save->testOption(QFileDialog::DontConfirmOverwrite));
        // The name has no extension. The dialog's default suffix adds it, which is why the file is
        // read back as summary.txt.
        save->selectFile(Path("summary"));
        return int(QDialog::Accepted);
    });
    // Answers are used in the order they were added, so this one waits for the second click on the
    // save button.
    dialogs.Then([](QDialog&) { return int(QDialog::Rejected); });
    form.ButtonSaveToFile->click();
    // After "b" come four line ends: one from the line itself, two from NewPage and one from
    // EndDoc. The file carries neither the report title nor page numbers.
    EXPECT_EQ(FileBytes(Path("summary.txt")),
              QByteArray("Summary Information\r\n\ta\tb\r\n\r\n\r\n\r\n"));

    // Cancelled: the generator does not run.
    const int runs = generator.generated;
    form.ButtonSaveToFile->click();
    EXPECT_EQ(generator.generated, runs);
}

// ---- printer choice -----------------------------------------------------------

class SelectPrinterTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
};

TEST_F(SelectPrinterTest, WindowHasItsNamedComponents)
{
    // Made before the form because the form's list holds this printer's two names.
    PdfTestPrinter printer(m_dir.filePath("p.pdf"), {"Office Laser", "Workshop Inkjet"});
    TFormSelectPrinter form(nullptr);
    EXPECT_EQ(form.objectName(), QStringLiteral("FormSelectPrinter"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Print Configuration"));
    EXPECT_EQ(form.size(), QSize(387, 100));
    struct Named {
        const char* name;
        const char* className;
        QString text;
    };
    const std::vector<Named> components = {
        {"GroupBox1", "QGroupBox", "Printer"},
        {"Label1", "QLabel", "&Name :"},
        {"ComboBoxPrinters", "QComboBox", {}},
        {"ButtonOk", "QPushButton", "OK"},
        {"ButtonCancel", "QPushButton", "Cancel"},
        {"ButtonHelp", "QPushButton", "&Help"},
    };
    for (const Named& c : components) {
        SCOPED_TRACE(c.name);
        QWidget* widget = form.findChild<QWidget*>(QLatin1String(c.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->inherits(c.className)) << widget->metaObject()->className();
        // The three casts sort the widgets by kind. The combo box matches none of them, so its
        // empty text is not compared.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->text(), c.text);
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_EQ(button->text(), c.text);
        }
        if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            EXPECT_EQ(group->title(), c.text);
        }
    }
    EXPECT_TRUE(form.ButtonOk->isDefault());
    EXPECT_EQ(form.ComboBoxPrinters->count(), 2);

    std::vector<std::pair<unsigned, std::intptr_t>> requests;
    // The handler keeps a reference to the local list of requests, so it has to be taken out again
    // before the test function ends.
    SetApplicationHelpHandler([&](unsigned command, std::intptr_t data) {
        requests.emplace_back(command, data);
        return true;
    });
    form.ButtonHelp->click();
    SetApplicationHelpHandler(nullptr);
    EXPECT_EQ(requests, (std::vector<std::pair<unsigned, std::intptr_t>>{{HELP_CONTEXT, 1079}}));

    form.show();
    ASSERT_TRUE(kvrtest::WaitFor([&] { return form.isVisible(); }));
    form.grab().save(kvrtest::ArtefactPath("select_printer.png"));
}

// With an empty printer list HasPrinters must show one message and return false without opening
// the window. No answer is scripted for a dialog, and the count of 0 at the end confirms that none
// was asked for.
TEST_F(SelectPrinterTest, NoPrintersInstalled)
{
    PdfTestPrinter printer(m_dir.filePath("p.pdf"), {});
    TFormSelectPrinter form(nullptr);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    ScriptedDialogs dialogs;
    EXPECT_FALSE(form.HasPrinters());
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("There are no printers installed.\nYou need to install a printer "
                                                  "before you can print from this program."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Print Configuration"));
    // The flags also carry the choice of buttons, so the mask leaves just the icon bits for the
    // comparison.
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_EQ(dialogs.Shown(), 0) << "the window is not shown";
}

// HasPrinters does more than its name says: it shows the window and returns true when the user
// leaves it with OK. After Cancel it returns false although three printers are listed.
TEST_F(SelectPrinterTest, TheChosenPrinterBecomesCurrentOnOk)
{
    PdfTestPrinter printer(m_dir.filePath("p.pdf"), {"Alpha", "Beta", "Gamma"});
    printer.SetPrinterIndex(1);

    {
        TFormSelectPrinter form(nullptr);
        EXPECT_EQ(form.ComboBoxPrinters->currentText(), QStringLiteral("Beta"));
        ScriptedDialogs dialogs;
        // The scripted answer replaces the dialog's own event loop. It presses the real button and
        // passes on the result which that click stored in the form, so the button's connection is
        // tested too.
        dialogs.Then([&](QDialog&) {
            form.ComboBoxPrinters->setCurrentIndex(2);
            form.ButtonCancel->click();
            return form.result();
        });
        EXPECT_FALSE(form.HasPrinters());
        EXPECT_EQ(printer.PrinterIndex(), 1) << "Cancel keeps the current printer";
    }
    {
        TFormSelectPrinter form(nullptr);
        ScriptedDialogs dialogs;
        dialogs.Then([&](QDialog&) {
            form.ComboBoxPrinters->setCurrentIndex(2);
            form.ButtonOk->click();
            return form.result();
        });
        EXPECT_TRUE(form.HasPrinters());
        EXPECT_EQ(printer.PrinterIndex(), 2);
    }
}
