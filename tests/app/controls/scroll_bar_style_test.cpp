// A scroll bar shows where its handle is: the handle is the darker part, so
// a list shown from its top reads as being at its top.
#include "app/controls/scroll_bar_style.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <gtest/gtest.h>

namespace {

// The bar drawn at its value, and the handle's rectangle on it.
struct Drawn {
    QImage image;
    QRect handle;
};

// Renders the bar into an image and asks its style where the handle lies for the same state. The
// option is filled by hand, as QScrollBar's initStyleOption is protected, so a value left out here
// would put the rectangle somewhere other than the painted handle.
Drawn Draw(Qt::Orientation orientation, int value)
{
    QScrollBar bar(orientation);
    bar.setRange(0, 100);
    bar.setPageStep(25);
    bar.setValue(value);
    // The track rectangles in the test count on these sizes, 16 across and 300 along.
    bar.resize(orientation == Qt::Vertical ? QSize(16, 300) : QSize(300, 16));
    Drawn drawn {QImage(bar.size(), QImage::Format_ARGB32), {}};
    bar.render(&drawn.image);
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = orientation;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.pageStep = bar.pageStep();
    option.singleStep = bar.singleStep();
    if (orientation == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    drawn.handle = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    return drawn;
}

int Lightness(const QImage& image, const QPoint& at)
{
    return QColor(image.pixel(at)).lightness();
}

TEST(ReadableScrollBars, TheHandleIsTheDarkerPartAtEitherEnd)
{
    InstallReadableScrollBars();
    // A repeated call must still leave the readable style as the application's own.
    InstallReadableScrollBars();
    ASSERT_NE(dynamic_cast<CReadableScrollBarStyle*>(QApplication::style()), nullptr);
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        for (const int value : {0, 100}) {
            SCOPED_TRACE(std::string(orientation == Qt::Vertical ? "vertical" : "horizontal") + " at "
                         + std::to_string(value));
            const Drawn drawn = Draw(orientation, value);
            ASSERT_TRUE(drawn.handle.isValid());
            const QPoint inHandle = drawn.handle.center();
            // The track's middle between the handle and the far arrow.
            QRect rest = drawn.image.rect();
            // At value 0 the free track follows the handle, at 100 it precedes it. Twenty pixels
            // are left out for the arrow: a handle whose bottom is 60 gives a rest of 300 - 60 -
            // 20 = 220 rows, from 61 to 280.
            if (orientation == Qt::Vertical)
                rest = value == 0 ? QRect(0, drawn.handle.bottom() + 1, 16, 300 - drawn.handle.bottom() - 20)
                                  : QRect(0, 20, 16, drawn.handle.top() - 20);
            else
                rest = value == 0 ? QRect(drawn.handle.right() + 1, 0, 300 - drawn.handle.right() - 20, 16)
                                  : QRect(20, 0, drawn.handle.left() - 20, 16);
            ASSERT_TRUE(rest.isValid());
            const int handle = Lightness(drawn.image, inHandle);
            const int track = Lightness(drawn.image, rest.center());
            // The handle must be darker by more than 20: 180 against 200 fails, 179 passes.
            EXPECT_LT(handle + 20, track) << "handle " << handle << ", track " << track;
        }
    }
}

} // namespace
