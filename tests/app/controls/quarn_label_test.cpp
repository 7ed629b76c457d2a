/*
 * Checks which text a label draws in the room it has, who draws it, and how an ampersand in it is
 * treated. Some tests ask TextToDraw or ElideAtWord for the resulting string; others paint the
 * label into a white image through Render and compare pixels. Together they tie the draw flags to
 * what appears: the ellipsis flag shortens at words, a callback replaces the label's own drawing,
 * and the accelerator setting decides whether the ampersand is shown.
 */
#include "app/controls/quarn_label.h"

#include "tests/support/test_support.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Paints the widget without its background: DrawChildren alone leaves out DrawWindowBackground, so
// pixels the label doesn't draw stay white. IsBlank relies on this.
QImage Render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool IsBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

} // namespace

TEST(QuarnLabel, StartsAsTheWindowsPlaceIt)
{
    TQuarnLabel label;
    EXPECT_EQ(label.width(), 75);
    EXPECT_EQ(label.height(), 13);
    EXPECT_EQ(label.DrawFlags(), DT_WORD_ELLIPSIS);
    // Compares with the number as well, so the constant itself can't change unnoticed.
    EXPECT_EQ(label.DrawFlags(), 0x40000);
    EXPECT_TRUE(label.Transparent());
    EXPECT_FALSE(label.ShowAccelChar());
    EXPECT_FALSE(label.DrawFunc);
}

TEST(QuarnLabel, CaptionTooLongShowsTheWordsThatFitAndAnEllipsis)
{
    TQuarnLabel label;
    label.setText("Sensor supply voltage out of range");
    const QFontMetrics metrics(label.font());
    const QString ellipsis(QChar(0x2026));
    // Wide enough for two words and the ellipsis plus 4 pixels, but not for "voltage" as well.
    label.resize(metrics.horizontalAdvance("Sensor supply" + ellipsis) + 4, metrics.height());
    const QString shown = label.TextToDraw(label.contentsRect(), label.TextFlags() | label.DrawFlags());
    EXPECT_EQ(shown, "Sensor supply" + ellipsis);
    label.show();
    label.grab().save(kvrtest::ArtefactPath("quarn_label_ellipsis.png"));

    label.SetDrawFlags(0);
    EXPECT_EQ(label.TextToDraw(label.contentsRect(), label.TextFlags()), label.text())
        << "without the flag the text is only clipped";
}

TEST(QuarnLabel, ElideAtWordCases)
{
    const QFont font;
    const QFontMetrics metrics(font);
    const QString e(QChar(0x2026));
    // The width is given as a text to be measured, so the cases don't depend on the font's pixel
    // sizes. In the last one the room ends inside "pressure", so the whole word goes and "Oil"
    // stays with the ellipsis.
    struct Case { QString text; QString fitsWidthOf; QString shown; };
    const Case cases[] = {
        {"Oil pressure", "Oil pressure", "Oil pressure"},
        {"Oil pressure low", "Oil pressure" + e, "Oil pressure" + e},
        {"Oil pressure low", "Oil press" + e, "Oil" + e},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElideAtWord(c.text, metrics, metrics.horizontalAdvance(c.fitsWidthOf)), c.shown)
            << c.text.toStdString();
    // A single word too long for the width is cut itself and still ends in the ellipsis.
    const QString cut = ElideAtWord("Thermocouple", metrics, metrics.horizontalAdvance("Therm" + e));
    // Only the ending and the greatest width are fixed, not how many letters remain.
    EXPECT_TRUE(cut.endsWith(e)) << cut.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(cut), metrics.horizontalAdvance("Therm" + e));
}

TEST(QuarnLabel, DrawFuncDrawsInsteadOfTheLabel)
{
    TQuarnLabel label;
    label.setText("Not drawn");
    label.resize(120, 20);
    int calls = 0;
    std::int32_t seenFlags = 0;
    QRect seenRect;
    // The fatal assertion is allowed in this lambda because it returns nothing; on failure it
    // leaves the lambda, not the test.
    label.DrawFunc = [&](TQuarnLabel* sender, QPainter* canvas, QRect& rect, std::int32_t flags) {
        EXPECT_EQ(sender, &label);
        ASSERT_NE(canvas, nullptr);
        ++calls;
        seenFlags = flags;
        seenRect = rect;
    };
    EXPECT_TRUE(IsBlank(Render(label))) << "the label draws nothing itself";
    EXPECT_EQ(calls, 1);
    // Single bits are tested because the callback receives the text flags and the draw flags
    // combined in one number.
    EXPECT_TRUE(seenFlags & 0x40000);
    EXPECT_TRUE(seenFlags & DT_NOPREFIX);
    EXPECT_EQ(seenRect, label.contentsRect());

    label.DrawFunc = [](TQuarnLabel*, QPainter* canvas, QRect& rect, std::int32_t) {
        canvas->fillRect(rect, Qt::red);
    };
    const QImage drawn = Render(label);
    EXPECT_EQ(drawn.pixel(10, 10), qRgb(255, 0, 0));

    // An empty callback hands drawing back to the label, so it can be set and removed at any time
    // between paints.
    label.DrawFunc = nullptr;
    EXPECT_FALSE(IsBlank(Render(label))) << "without the callback the text is drawn";
}

TEST(QuarnLabel, AmpersandShowsAsItself)
{
    TQuarnLabel label;
    label.setText("R&D");
    label.resize(120, 20);
    EXPECT_EQ(label.TextToDraw(label.contentsRect(), label.TextFlags()), "R&D");

    // Drawn exactly as the literal text is.
    QImage expected(label.size(), QImage::Format_ARGB32);
    expected.fill(Qt::white);
    {
        // The block ends the painter before the image is compared. Font and pen are copied from
        // the label, since one differing pixel makes the images unequal.
        QPainter painter(&expected);
        painter.setFont(label.font());
        painter.setPen(label.palette().color(QPalette::WindowText));
        painter.drawText(label.contentsRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs,
                         "R&D");
    }
    EXPECT_EQ(Render(label), expected);

    // With accelerators on, the ampersand becomes a mark for the next letter and drops out of the
    // text, so the picture differs too.
    label.SetShowAccelChar(true);
    EXPECT_EQ(label.TextToDraw(label.contentsRect(), label.TextFlags()), "RD");
    EXPECT_NE(Render(label), expected);
}
