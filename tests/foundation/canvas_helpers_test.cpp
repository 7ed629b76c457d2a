/*
 * Checks helpers for fonts, rectangles and text metrics by painting on off-screen images, then a
 * tolerant number comparison and the move of files to the trash. The trash tests each work in a
 * temporary folder below the home folder and look at the disk afterwards as well as at the
 * returned value.
 */
#include "foundation/canvas_helpers.h"
#include "foundation/float_compare.h"
#include "foundation/recycle_bin.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(CanvasHelpers, FontToTextNamesSizeAndStyles)
{
    QFont font("Arial", 10);
    EXPECT_EQ(FontToText(font), "Arial, 10");
    font.setBold(true);
    font.setUnderline(true);
    EXPECT_EQ(FontToText(font), "Arial, 10, bold underline");
    // Italic is set after underline but expected before it: the order of the words is fixed and
    // does not follow the calls.
    font.setItalic(true);
    font.setStrikeOut(true);
    EXPECT_EQ(FontToText(font), "Arial, 10, bold italic underline strikeout");
    QFont other("Courier New", 12);
    other.setItalic(true);
    EXPECT_EQ(FontToText(other), "Courier New, 12, italic");
}

TEST(CanvasHelpers, RectanglesGrowAndMove)
{
    // QRect counts its right and bottom edges as inside, so this one is 11 wide. Growing by 2 and
    // 3 moves every edge outwards, giving 15 by 17.
    const QRect r(QPoint(10, 10), QPoint(20, 20));
    const QRect grown = InflateRectBy(r, 2, 3);
    EXPECT_EQ(grown.left(), 8);
    EXPECT_EQ(grown.top(), 7);
    EXPECT_EQ(grown.right(), 22);
    EXPECT_EQ(grown.bottom(), 23);
    EXPECT_EQ(InflateRectEven(r, -1), QRect(QPoint(11, 11), QPoint(19, 19)));
    const QRect moved = OffsetRectBy(r, -5, 5);
    EXPECT_EQ(moved, QRect(QPoint(5, 15), QPoint(15, 25)));
}

TEST(CanvasHelpers, TextWidthAddsTheMarginOnlyToVisibleText)
{
    QImage image(200, 50, QImage::Format_RGB32);
    // Declared after the image and so destroyed before it; a painter must not outlive the device
    // it paints on.
    QPainter painter(&image);
    painter.setFont(QFont("DejaVu Sans", 12));
    const int width = QFontMetrics(painter.font(), &image).horizontalAdvance("Speed");
    ASSERT_GT(width, 0);
    // The margin is added once, not once for each side.
    EXPECT_EQ(TextWidthWithMargin(painter, "Speed", 8), width + 8);
    EXPECT_EQ(TextWidthWithMargin(painter, "", 8), 0);
}

TEST(CanvasHelpers, MetricsFollowThePaintersFont)
{
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(QFont("DejaVu Sans", 8));
    const int smallHeight = GetTextHeight(painter);
    const int smallWidth = GetAveCharWidth(painter);
    painter.setFont(QFont("DejaVu Sans", 24));
    // Only relations are compared, because exact pixel sizes depend on the fonts installed.
    EXPECT_GT(GetTextHeight(painter), smallHeight);
    EXPECT_GT(GetAveCharWidth(painter), smallWidth);
    EXPECT_GE(GetMaxCharWidth(painter), GetAveCharWidth(painter));
    EXPECT_EQ(GetTextOverhang(painter), 0);
}

TEST(FloatsEqual, WithinOneTenThousandth)
{
    struct Case {
        double x;
        int n;
        bool equal;
    };
    // The limit itself counts as different: 0.99991 is 0.00009 away and equal, 0.9999 is not. In
    // double arithmetic 1.0001 - 1 comes out just below 0.0001, so a plain comparison of the
    // difference would fail that case.
    for (const Case& c : {Case{1.00005, 1, true}, Case{1.0002, 1, false}, Case{-0.00001, 0, true},
                          Case{0.99991, 1, true}, Case{0.9999, 1, false}, Case{1.0001, 1, false},
                          Case{-3.0, -3, true}})
        EXPECT_EQ(FloatsEqual(c.x, c.n), c.equal) << c.x << " vs " << c.n;
}

TEST(RecycleBin, MovesAFileToTheTrash)
{
    // The test main points the user's data folder, and so the trash, into a
    // private temporary folder.
    QTemporaryDir dir(QDir::home().filePath("recycle-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("old config.K17");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("image");
    file.close();

    EXPECT_TRUE(DeleteToRecycleBin(path));
    EXPECT_FALSE(QFile::exists(path));
    // The file keeps its name in the trash, space included.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + "/Trash/files/old config.K17";
    EXPECT_TRUE(QFile::exists(trash)) << trash.toStdString();
}

TEST(RecycleBin, RefusesMissingFilesFoldersAndWildcards)
{
    QTemporaryDir dir(QDir::home().filePath("recycle-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    // This file matches the pattern *.K17 used below, so it would vanish if the wildcard were
    // expanded. The last two checks confirm that it and its folder survive.
    QFile keep(dir.filePath("a.K17"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();

    EXPECT_FALSE(DeleteToRecycleBin(dir.filePath("missing.K17")));
    EXPECT_FALSE(DeleteToRecycleBin(dir.filePath("*.K17")));
    EXPECT_FALSE(DeleteToRecycleBin(dir.path()));
    EXPECT_FALSE(DeleteToRecycleBin(QString()));
    // Far longer than any file name the usual file systems allow.
    EXPECT_FALSE(DeleteToRecycleBin(dir.filePath(QString(40000, 'x'))));
    EXPECT_TRUE(QFile::exists(dir.filePath("a.K17")));
    EXPECT_TRUE(QDir(dir.path()).exists());
}

} // namespace
