/*
 * Checks the report canvas and its two other outputs, a text file and a printer. The layout tests
 * draw through a painter onto a RecordingDevice and compare the recorded texts, positions and
 * fonts with values worked out from the same font's metrics, so they do not rely on one machine's
 * glyph sizes. Text file tests mostly keep the report in a block of its own, because the finished
 * file appears when the report object is destroyed, and read the bytes afterwards. Printer tests
 * print into a PDF and count its pages.
 */
#include "app/printing/report_canvas.h"
#include "app/printing/report_printer.h"
#include "app/printing/report_text_file.h"
#include "platform/ansi_text.h"
#include "platform/exception.h"
#include "tests/app/printing/report_test_support.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>

using reporttest::DrawnText;
using reporttest::FileBytes;
using reporttest::PdfPageCount;
using reporttest::PdfTestPrinter;
using reporttest::RecordingDevice;

namespace {

// Measures for the device itself, because the pixel size of a 10-point font depends on the
// device's resolution. Family and size have to match the canvas's default font, or the positions
// expected by the layout tests would be off.
QFontMetrics ReportMetrics(RecordingDevice& device)
{
    return QFontMetrics(QFont(QStringLiteral("Courier New"), 10), &device);
}

// A report over a recording device, with the painter it draws through.
struct RecordedReport {
    explicit RecordedReport(const std::string& title = "Title")
        : painter(&device), report(&painter, title), metrics(ReportMetrics(device))
    {
    }
    // The margins, tab stops and line advances are expected as multiples of these two, taken from
    // the recording device's metrics.
    int cw() const { return metrics.averageCharWidth(); }
    int ch() const { return metrics.height(); }

    // The order of these members counts: the painter needs the device, and the report draws
    // through the painter. Destruction runs backwards, so painting ends before the device goes
    // away.
    RecordingDevice device;
    QPainter painter;
    ReportCanvas report;
    QFontMetrics metrics;
};

// Page k holds k lines naming it; pages are ended by form feeds.
void WritePages(ReportCanvas& report, int pages)
{
    // Five pages give 1 + 2 + 3 + 4 + 5 = 15 lines. The last page has no form feed, so the page
    // number at the end equals the number of pages asked for.
    report.BeginDoc();
    for (int page = 1; page <= pages; ++page) {
        for (int line = 1; line <= page; ++line)
            report.WriteFormat("page %d line %d\n", page, line);
        if (page < pages)
            report.Write("\f");
    }
    report.EndDoc();
}

} // namespace

// ---- text file ----------------------------------------------------------

class ReportTextFileTest : public ::testing::Test {
protected:
    QString PathOf(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// The 33 bytes add up as 19 + 2 for the first line, 4 + 2 for the indented one, 4 for the page end
// and 2 for the document end.
TEST_F(ReportTextFileTest, SummaryExampleGivesTheGoldenBytes)
{
    const QString path = PathOf("summary.txt");
    {
        ReportTextFile report(path);
        report.BeginDoc();
        report.Write("Summary Information\n");
        report.Indent();
        report.Write("a\tb\n");
        report.Unindent();
        report.NewPage();
        report.EndDoc();
    }
    const QByteArray golden("Summary Information\r\n\ta\tb\r\n\r\n\r\n\r\n", 33);
    EXPECT_EQ(FileBytes(path), golden);
}

TEST_F(ReportTextFileTest, WritesExactlyWhatTheGeneratorWrites)
{
    struct Case {
        const char* name;
        std::function<void(ReportTextFile&)> drive;
        QByteArray bytes;
    };
    // The one change made to the text is that a line feed becomes CR LF. A carriage return before
    // it is kept, so "a\r\n" comes out as "a\r\r\n". Write takes percent signs literally;
    // WriteFormat is the one that interprets them.
    const std::vector<Case> cases = {
        {"percent signs stay single",
         [](ReportTextFile& r) { r.Write("100% done %d %s\n"); },
         "100% done %d %s\r\n"},
        {"formatted text",
         [](ReportTextFile& r) { r.WriteFormat("%s=%3d%%\n", "load", 42); },
         "load= 42%\r\n"},
        {"a carriage return is a byte like any other",
         [](ReportTextFile& r) { r.Write("a\r\nb\rc"); },
         "a\r\r\nb\rc"},
        {"indentation only at the start of each write",
         [](ReportTextFile& r) {
             // Two levels put two tabs in front of a whole Write call. The line "two" starts
             // inside the first call and gets none, while "three" starts a new call and does.
             r.Indent();
             r.Indent();
             r.Write("one\ntwo\n");
             r.Write("three");
         },
         "\t\tone\r\ntwo\r\n\t\tthree"},
        {"page ends and the document end follow the indentation",
         [](ReportTextFile& r) {
             // NewPage writes the indentation and two line ends, and EndDoc writes the indentation
             // and one, so a single level shows up as a tab in front of both.
             r.Indent();
             r.NewPage();
             r.EndDoc();
         },
         "\t\r\n\r\n\t\r\n"},
        {"unindent stops at no indentation",
         [](ReportTextFile& r) {
             // Indent and Unindent return the level here, and it stops at 0. On the drawing canvas
             // they return a pixel position, and the level can go below 0.
             EXPECT_EQ(r.Unindent(), 0);
             EXPECT_EQ(r.Indent(), 1);
             EXPECT_EQ(r.Unindent(), 0);
             EXPECT_EQ(r.Unindent(), 0);
             r.Write("x");
         },
         "x"},
        {"no title, page numbers, wrapping or styles",
         [](ReportTextFile& r) {
             // The 200 letters stay on one line although the report gives its width as 80 columns,
             // and the form feed goes into the file as a single byte.
             r.BeginDoc();
             r.AddFontStyle(0);
             r.Write(std::string(200, 'w') + "\f");
             r.ClearFontStyle();
         },
         QByteArray(200, 'w') + "\f"},
        {"8-bit text is written as it stands",
         [](ReportTextFile& r) { r.Write("caf\xe9 \x80\n"); },
         "caf\xe9 \x80\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PathOf("case.txt");
        // All cases share one path. Without this, a case that wrote nothing could be judged by the
        // file of the case before it.
        QFile::remove(path);
        {
            ReportTextFile report(path);
            c.drive(report);
        }
        EXPECT_EQ(FileBytes(path), c.bytes);
    }
}

// The text file tracks no position: columns left stays at 80 after a write, and the page number
// stays at 1 after two page ends. Its title is the file's path in 8-bit characters.
TEST_F(ReportTextFileTest, PageGeometryIsThatOfATextScreen)
{
    ReportTextFile report(PathOf("geometry.txt"));
    EXPECT_EQ(report.GetPageWidth(), 80);
    EXPECT_EQ(report.GetPageHeight(), 24);
    EXPECT_EQ(report.GetColumnsPerLine(), 80);
    report.Write("some text that would move a pen");
    EXPECT_EQ(report.GetColumnsLeft(), 80);
    report.NewPage();
    report.NewPage();
    EXPECT_EQ(report.GetPageNumber(), 1);
    EXPECT_EQ(report.GetTitle(), UnicodeToAnsi(PathOf("geometry.txt")));
}

TEST_F(ReportTextFileTest, FilesThatCannotBeMadeAreSkippedSilently)
{
    // A folder already bears this name, so no file can be put there.
    QDir(m_dir.path()).mkdir("folder");
    struct Case {
        const char* name;
        QString path;
    };
    const std::vector<Case> cases = {
        {"no name", QString()},
        {"a folder", PathOf("folder")},
        {"two missing folders", PathOf("missing/deeper/report.txt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ReportTextFile report(c.path);
            report.BeginDoc();
            report.Write("text\n");
            report.EndDoc();
        }
        // The case without a name has no path to look up. What it checks is that the three calls
        // go through without an exception.
        if (!c.path.isEmpty()) {
            EXPECT_FALSE(QFileInfo(c.path).isFile());
        }
    }
    // When two levels are missing, not even the first may be created. The line below also shows
    // that nothing was left behind inside the folder.
    EXPECT_FALSE(QFileInfo::exists(PathOf("missing")));
    EXPECT_EQ(QDir(PathOf("folder")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

// The limit is one level: a single missing parent is created, while two missing ones count as a
// failure.
TEST_F(ReportTextFileTest, OneMissingFolderIsCreated)
{
    const QString path = PathOf("reports/summary.txt");
    {
        ReportTextFile report(path);
        report.Write("made\n");
    }
    EXPECT_EQ(FileBytes(path), QByteArray("made\r\n"));
}

TEST_F(ReportTextFileTest, AFailedOpenIsNotTriedAgain)
{
    const QString path = PathOf("late/deeper/report.txt");
    ReportTextFile report(path);
    // This write makes the attempt that fails. The folders are created after it, so the missing
    // file at the end shows that neither the second write nor EndDoc tried again.
    report.Write("first\n");
    // The folders appear, but the report has given up already.
    ASSERT_TRUE(QDir().mkpath(PathOf("late/deeper")));
    report.Write("second\n");
    report.EndDoc();
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(ReportTextFileTest, AnEarlierFileIsReplacedOnlyWhenTheReportIsComplete)
{
    const QString path = PathOf("kept.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old report");
    }
    {
        ReportTextFile report(path);
        report.Write("new report\n");
        // The new text has been written to the report but not yet to its final name, so a reader
        // still sees the old file. It is replaced at the end of the block, even without a call to
        // EndDoc.
        EXPECT_EQ(FileBytes(path), QByteArray("old report"));
    }
    EXPECT_EQ(FileBytes(path), QByteArray("new report\r\n"));

    // A generator that fails half-way leaves the last complete report.
    try {
        // The exception destroys the report while the stack unwinds. Its destructor runs here as
        // well as after a normal end, but in this case it must drop the new text instead of
        // replacing the file.
        ReportTextFile report(path);
        report.Write("half of a");
        throw std::runtime_error("generator failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(FileBytes(path), QByteArray("new report\r\n"));
}

// ---- canvas layout --------------------------------------------------------

TEST(ReportCanvasLayout, BeginDocSetsOriginLimitsHeaderAndFooter)
{
    RecordedReport r("Quarn KVR Manager Channel Summary Report");
    r.report.BeginDoc();
    const int cw = r.cw();
    const int ch = r.ch();
    EXPECT_EQ(r.report.GetPageWidth(), 791);
    EXPECT_EQ(r.report.GetPageHeight(), 1024);
    EXPECT_EQ(r.report.GetLeftX(), 6 * cw);
    EXPECT_EQ(r.report.GetTopY(), 6 * ch);
    EXPECT_EQ(r.report.GetRightLimit(), 791 - 6 * cw);
    EXPECT_EQ(r.report.GetBottomLimit(), 1024 - 6 * ch);
    EXPECT_EQ(r.report.GetX(), 6 * cw);
    EXPECT_EQ(r.report.GetY(), 6 * ch);
    EXPECT_EQ(r.report.GetPageNumber(), 1);
    EXPECT_EQ(r.report.GetColumnsPerLine(), (791 - 12 * cw) / cw);

    ASSERT_EQ(r.device.TextList(),
              QStringList({"Quarn KVR Manager Channel Summary Report", "Page 1."}));
    const DrawnText& header = r.device.Texts()[0];
    const DrawnText& footer = r.device.Texts()[1];
    EXPECT_EQ(static_cast<int>(header.x), (791 - r.metrics.horizontalAdvance(header.text)) / 2);
    // The header stands 3 line heights above the text area and the footer 3 below its limit, both
    // inside the margins. The ascent is added because the device records the baseline and not the
    // top of the text.
    EXPECT_EQ(static_cast<int>(header.baseline), 6 * ch - 3 * ch + r.metrics.ascent());
    EXPECT_EQ(static_cast<int>(footer.x), (791 - r.metrics.horizontalAdvance("Page 1.")) / 2);
    EXPECT_EQ(static_cast<int>(footer.baseline), 1024 - 6 * ch + 3 * ch + r.metrics.ascent());
}

TEST(ReportCanvasLayout, AnEmptyTitleDrawsNoHeader)
{
    RecordedReport r("");
    r.report.BeginDoc();
    EXPECT_EQ(r.device.TextList(), QStringList({"Page 1."}));
}

TEST(ReportCanvasLayout, LineAdvances)
{
    RecordedReport r;
    r.report.BeginDoc();
    const int ch = r.ch();
    const int top = r.report.GetY();

    r.report.Write("text\n");
    EXPECT_EQ(r.report.GetY(), top + ch + 2) << "a drawn line is its height + 2";
    r.report.Write("\n");
    EXPECT_EQ(r.report.GetY(), top + ch + 2 + ch) << "an empty line is one character high";
    // The CR ends the line that holds "x", which takes its height + 2. The LF then ends an empty
    // line, which takes just the height.
    r.report.Write("x\r\n");
    EXPECT_EQ(r.report.GetY(), top + 2 * (ch + 2) + 2 * ch) << "CR and LF each end a line";
    EXPECT_EQ(r.report.GetX(), r.report.GetLeftX());

    r.report.Write("abc");
    EXPECT_EQ(r.report.GetX(), r.report.GetLeftX() + r.metrics.horizontalAdvance("abc"));
    // The position is measured from the edge of the page and not from the margin, so at the start
    // of an unindented line the value is already 6 below the columns per line.
    EXPECT_EQ(r.report.GetColumnsLeft(), r.report.GetColumnsPerLine() - r.report.GetX() / r.cw());
}

TEST(ReportCanvasLayout, LongTextWrapsAtCharacterBoundaries)
{
    RecordedReport r;
    r.report.BeginDoc();
    const std::string text = std::string(60, 'a') + std::string(60, 'b') + std::string(60, 'c');
    r.report.Write(text);

    QString joined;
    // Skips the first two recorded texts, the title and the page number that BeginDoc has drawn.
    std::vector<DrawnText> pieces(r.device.Texts().begin() + 2, r.device.Texts().end());
    ASSERT_GE(pieces.size(), 2u);
    double lastBaseline = -1;
    for (const DrawnText& piece : pieces) {
        joined += piece.text;
        EXPECT_EQ(static_cast<int>(piece.x), r.report.GetLeftX());
        EXPECT_LE(r.report.GetLeftX() + r.metrics.horizontalAdvance(piece.text), r.report.GetRightLimit());
        EXPECT_GT(piece.baseline, lastBaseline);
        lastBaseline = piece.baseline;
    }
    EXPECT_EQ(joined.toStdString(), text);
    // Every piece but the last fills its line: one more character would not fit.
    const int room = r.report.GetRightLimit() - r.report.GetLeftX();
    // The added "a" stands for the first character of the next piece, which is as wide in a
    // fixed-width font.
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
        EXPECT_GT(r.metrics.horizontalAdvance(pieces[i].text + "a"), room);
    EXPECT_EQ(static_cast<int>(pieces[1].baseline - pieces[0].baseline), r.ch() + 2);
}

// With characters 8 pixels wide a tab covers 64, so the stops lie at 62, 126 and so on. The first
// tab goes from the margin at 48 to 62, and a second one stays there. The letter moves the pen to
// 70, and the next tab takes it to 126.
TEST(ReportCanvasLayout, TabStopsLieTwoPixelsBeforeEachMultiple)
{
    RecordedReport r;
    r.report.BeginDoc();
    const int t = r.cw() * 8;
    // If the margin lay at or beyond the first stop, the first tab could not land on it, and the
    // numbers below would not hold.
    ASSERT_LT(r.report.GetLeftX(), t - 2);
    r.report.Write("\t");
    EXPECT_EQ(r.report.GetX(), t - 2);
    r.report.Write("\t");
    EXPECT_EQ(r.report.GetX(), t - 2) << "a tab at a stop stays there";
    r.report.Write("a\t");
    EXPECT_EQ(r.report.GetX(), 2 * t - 2);

    r.report.SetTabSize(4);
    EXPECT_EQ(r.report.GetTabSize(), 4);
    r.report.Write("a\t");
    const int t4 = r.cw() * 4;
    EXPECT_EQ((r.report.GetX() + 2) % t4, 0);

    // A tab that passes the right limit ends the line.
    const int y = r.report.GetY();
    // The letter is needed because a tab on a stop does not move. The bound of 40 ends the loop
    // should the line never break, and the check below then fails.
    for (int i = 0; i < 40 && r.report.GetY() == y; ++i)
        r.report.Write("a\t");
    EXPECT_GT(r.report.GetY(), y);
    EXPECT_EQ(r.report.GetX(), r.report.GetLeftX());
}

// One level is worth 8 characters on top of the margin of 6, so the line starts at 14 character
// widths. From level 0, Unindent goes to -8 + 6 = -2, and text drawn there begins left of the
// page's edge.
TEST(ReportCanvasLayout, IndentationMovesTheLineStart)
{
    RecordedReport r;
    r.report.BeginDoc();
    const int cw = r.cw();
    EXPECT_EQ(r.report.Indent(), cw * 8 + 6 * cw);
    EXPECT_EQ(r.report.GetX(), cw * 8 + 6 * cw);
    EXPECT_EQ(r.report.Unindent(), 6 * cw);
    // Below level 0 the line starts left of the margin.
    EXPECT_EQ(r.report.Unindent(), -cw * 8 + 6 * cw);
    EXPECT_LT(r.report.GetLeftX(), 6 * cw);
    r.report.Write("left\n");
    EXPECT_EQ(static_cast<int>(r.device.Texts().back().x), -2 * cw);
}

// A page ends once the next line would start beyond the bottom limit less two lines. With lines of
// 16 + 2 = 18 from y 96 and a limit of 928, that mark is 892: the line at 888 is still drawn on
// the page, and the 906 after it leads to page 2.
TEST(ReportCanvasLayout, PageBreaksWhenTheNextLineWouldNotFit)
{
    RecordedReport r("Title");
    r.report.BeginDoc();
    const int lineHeight = r.ch() + 2;
    int before = r.report.GetY();
    while (r.report.GetPageNumber() == 1) {
        // Keeps the start of the line about to be written. After the loop it is the start of the
        // line that caused the break, since the report's own y has gone back to the top.
        before = r.report.GetY();
        r.report.Write("line\n");
    }
    // The line that broke the page took y beyond the limit less two lines.
    EXPECT_GT(before + lineHeight, r.report.GetBottomLimit() - 2 * lineHeight);
    EXPECT_LE(before, r.report.GetBottomLimit() - 2 * lineHeight);
    EXPECT_EQ(r.report.GetPageNumber(), 2);
    EXPECT_EQ(r.report.GetY(), r.report.GetTopY());
    EXPECT_EQ(r.report.GetX(), r.report.GetLeftX());
    const QStringList texts = r.device.TextList();
    EXPECT_EQ(texts.count("Title"), 2);
    EXPECT_EQ(texts.mid(texts.size() - 2), QStringList({"Title", "Page 2."}));

    // The "y" has no line end, so it is drawn on the first line of page 3 and the position remains
    // at the top.
    r.report.Write("x\fy");
    EXPECT_EQ(r.report.GetPageNumber(), 3) << "a form feed starts a page";
    EXPECT_EQ(r.report.GetY(), r.report.GetTopY());
}

// A page outside the range is still laid out, so the page number reaches 5 even when one page is
// drawn. This is how a preview that draws a single page can know the total.
TEST(ReportCanvasLayout, OnlyThePageRangeIsDrawnButEveryPageIsLaidOut)
{
    RecordedReport all;
    WritePages(all.report, 5);
    EXPECT_EQ(all.report.GetPageNumber(), 5);

    std::set<QString> drawnOverPages;
    std::size_t drawnCount = 0;
    for (int page = 1; page <= 5; ++page) {
        SCOPED_TRACE(page);
        RecordedReport one;
        one.report.SetPageRange(page, page);
        WritePages(one.report, 5);
        EXPECT_EQ(one.report.GetPageNumber(), 5);
        // The page number comes before the lines because header and footer are drawn when a page
        // starts.
        QStringList expected = {"Title", QStringLiteral("Page %1.").arg(page)};
        for (int line = 1; line <= page; ++line)
            expected << QStringLiteral("page %1 line %2").arg(page).arg(line);
        EXPECT_EQ(one.device.TextList(), expected);
        for (const DrawnText& t : one.device.Texts())
            drawnOverPages.insert(t.text);
        drawnCount += one.device.Texts().size();
    }
    // Drawn one at a time, the pages give 3 + 4 + 5 + 6 + 7 = 25 texts, the same as all at once,
    // so no text is lost or drawn on two pages.
    EXPECT_EQ(drawnCount, all.device.Texts().size());

    RecordedReport tail;
    // A bound of 0 leaves that end open: (4, 0) draws pages 4 and 5, and (0, 2) draws pages 1 and
    // 2.
    tail.report.SetPageRange(4, 0);
    WritePages(tail.report, 5);
    EXPECT_EQ(tail.device.TextList().count("Title"), 2) << "from page 4 to the end";
    RecordedReport head;
    head.report.SetPageRange(0, 2);
    WritePages(head.report, 5);
    EXPECT_EQ(head.device.TextList().count("Title"), 2) << "from the start to page 2";
}

TEST(ReportCanvasLayout, FontStyles)
{
    RecordedReport r("Title");
    r.report.BeginDoc();
    // A reference to the report's own font, so the checks below see each style change without
    // asking again.
    QFont& font = r.report.GetFont();
    EXPECT_EQ(font.family(), QStringLiteral("Courier New"));
    EXPECT_EQ(font.pointSize(), 10);

    // The numbers stand for bold, italic, underline and strike-out, in this order.
    r.report.AddFontStyle(0);
    r.report.AddFontStyle(1);
    r.report.AddFontStyle(2);
    r.report.AddFontStyle(3);
    EXPECT_TRUE(font.bold() && font.italic() && font.underline() && font.strikeOut());
    r.report.RemoveFontStyle(1);
    EXPECT_FALSE(font.italic());
    // A copy this time. A second reference would change along with the font, and the comparison
    // could not fail.
    const QFont before = font;
    r.report.AddFontStyle(4);
    r.report.AddFontStyle(-1);
    r.report.RemoveFontStyle(7);
    EXPECT_EQ(font, before) << "numbers beyond the four styles do nothing";

    // Header and footer are plain; the text's style comes back after them.
    r.report.Write("bold\f");
    EXPECT_TRUE(font.bold() && font.underline() && font.strikeOut());
    const std::vector<DrawnText>& texts = r.device.Texts();
    ASSERT_EQ(r.device.TextList(), QStringList({"Title", "Page 1.", "bold", "Title", "Page 2."}));
    EXPECT_TRUE(texts[2].font.bold());
    // Index 2 is the word "bold"; the others are the headers and footers of both pages. The footer
    // and header of page 2 are drawn while the text style is set, so the canvas has to put it
    // aside and bring it back.
    for (std::size_t i : {0u, 1u, 3u, 4u})
        EXPECT_FALSE(texts[i].font.bold() || texts[i].font.underline() || texts[i].font.strikeOut()) << i;

    r.report.ClearFontStyle();
    EXPECT_FALSE(font.bold() || font.italic() || font.underline() || font.strikeOut());
}

TEST(ReportCanvasLayout, ACharacterWiderThanTheLineStillMovesOn)
{
    RecordedReport r;
    r.report.BeginDoc();
    // Deep enough that not one character fits between the line start and the limit.
    while (r.report.GetLeftX() + r.cw() <= r.report.GetRightLimit())
        r.report.Indent();
    // No character fits the line any more, so wrapping has to draw at least one per line
    // regardless. If it waited for room, it would never get past the "a".
    r.report.Write("abc");
    const QStringList texts = r.device.TextList();
    EXPECT_EQ(texts.mid(texts.size() - 3), QStringList({"a", "b", "c"}));
}

TEST(ReportCanvasLayout, ImagesAreDrawnOnDrawnPagesAndAlwaysTakeTheirHeight)
{
    QPixmap picture(10, 20);
    picture.fill(Qt::red);
    QLabel image;
    image.setPixmap(picture);
    // Label and picture have the same size, so the expected advance of 20 holds for either.
    image.resize(10, 20);

    for (const int firstPage : {1, 2}) {
        SCOPED_TRACE(firstPage);
        RecordedReport r;
        // For the range starting at 2, page 1 is laid out without being drawn: the position must
        // move on by 20 although no pixmap reaches the device.
        r.report.SetPageRange(firstPage, firstPage);
        r.report.BeginDoc();
        const int y = r.report.GetY();
        r.report.DrawImage(&image);
        EXPECT_EQ(r.report.GetY(), y + 20);
        EXPECT_EQ(r.device.Pixmaps(), firstPage == 1 ? 1 : 0);
    }
}

// With a null painter the layout still runs, and the form feed takes the report to page 2.
TEST(ReportCanvasLayout, WithoutASurfaceNothingIsDrawn)
{
    ReportCanvas report(nullptr, "Title");
    report.BeginDoc();
    report.Write("text\n\f");
    EXPECT_EQ(report.GetPageNumber(), 2);
    EXPECT_EQ(report.GetFont().family(), QStringLiteral("Courier New"));
}

// ---- printer ----------------------------------------------------------------

class ReportPrinterTest : public ::testing::Test {
protected:
    QString PdfPath() const { return m_dir.filePath("report.pdf"); }
    QTemporaryDir m_dir;
};

TEST_F(ReportPrinterTest, EveryPagePrints)
{
    PdfTestPrinter printer(PdfPath());
    {
        ReportPrinter report("Quarn KVR Manager Channel Summary Report");
        // The page size is the printer's own here, not the 791 by 1024 that the canvas uses on the
        // recording device.
        EXPECT_EQ(report.GetPageWidth(), printer.PageWidth());
        EXPECT_EQ(report.GetPageHeight(), printer.PageHeight());
        WritePages(report, 3);
        EXPECT_EQ(report.GetPageNumber(), 3);
        EXPECT_EQ(printer.Device().docName(), QStringLiteral("Quarn KVR Manager Channel Summary Report"));
    }
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(PdfPageCount(PdfPath()), 3);
}

TEST_F(ReportPrinterTest, LongReportsBreakPagesOnThePrinter)
{
    PdfTestPrinter printer(PdfPath());
    ReportPrinter report("Long");
    report.BeginDoc();
    for (int i = 0; i < 150; ++i)
        report.WriteFormat("line %d\n", i);
    // Read before EndDoc and compared afterwards with the pages in the finished file, so a page
    // break that never reached the printer would show.
    const int pages = report.GetPageNumber();
    report.EndDoc();
    EXPECT_GE(pages, 2);
    EXPECT_EQ(PdfPageCount(PdfPath()), pages);
}

TEST_F(ReportPrinterTest, AnAbortedJobDrawsNoMore)
{
    PdfTestPrinter printer(PdfPath());
    ReportPrinter report("Aborted");
    report.BeginDoc();
    EXPECT_FALSE(report.IsAborted());
    printer.Abort();
    EXPECT_TRUE(report.IsAborted());
    // Taken after the abort. Unlike a page outside the range, which is still laid out, an aborted
    // job does not even move the position.
    const int x = report.GetX();
    report.Write("not drawn");
    EXPECT_EQ(report.GetX(), x);
}

// The text file report skips a path that cannot be opened, whereas the printer report raises an
// exception as soon as the document begins.
TEST_F(ReportPrinterTest, AJobThatCannotStartRaises)
{
    PdfTestPrinter printer(m_dir.filePath("no/such/folder/report.pdf"));
    ReportPrinter report("Nowhere");
    EXPECT_THROW(report.BeginDoc(), Exception);
}
