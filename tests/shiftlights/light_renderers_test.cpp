/*
 * Checks the shift light renderers and their paint helpers. The shape renderer is judged by what
 * FakeShape recorded, the canvas renderer by single pixels of a QImage. Both go through the same
 * sequence: hand over a module and one state per pattern, call Update to work out the lights, then
 * inspect the shapes or, for the canvas, call Draw first. A colour channel of 0xFF at full
 * brightness is expected as 253, so the expected colours use that value instead of 255.
 */
#include "shiftlights/light_renderers.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Starts white with no brush, a state that neither a lit light (solid) nor an unlit one (hatched)
// leaves behind, so an untouched shape can be told from a painted one.
struct FakeShape : ILightShape {
    QColor pen = Qt::white;
    QColor brushColour = Qt::white;
    Qt::BrushStyle brushStyle = Qt::NoBrush;

    void SetPenColour(const QColor& colour) override { pen = colour; }
    void SetBrushColour(const QColor& colour) override { brushColour = colour; }
    void SetBrushStyle(Qt::BrushStyle style) override { brushStyle = style; }
};

// Owns the fakes and lends out raw pointers to them, so a row must outlive the renderer built on
// it and its vector must not be resized in between.
struct ShapeRow {
    std::vector<FakeShape> shapes = std::vector<FakeShape>(kMaxLights);

    std::array<ILightShape*, kMaxLights> Pointers()
    {
        std::array<ILightShape*, kMaxLights> out{};
        for (unsigned i = 0; i < kMaxLights; ++i)
            out[i] = &shapes[i];
        return out;
    }
};

// Fills slot 0 with one steady entry and leaves the other slots at their defaults. Bit n of lights
// stands for light n, counted from 0.
SHIFT_LIGHT_MODULE ModuleLighting(std::uint16_t lights, std::uint32_t colour)
{
    SHIFT_LIGHT_MODULE module;
    YRK_PATTERN& p = module.Patterns[0];
    p.EnableChannel = 10;
    p.Enabled = 1;
    p.TrueLights = lights;
    p.Colour1 = colour;
    return module;
}

std::array<std::int16_t, kPatternsPerModule> AllTrue()
{
    std::array<std::int16_t, kPatternsPerModule> states;
    // The array is declared without initial values, so it must be filled before anything reads it.
    states.fill(1);
    return states;
}

TEST(PaintShapeLight, LitIsSolidAtFullBrightnessUnlitIsABlackHatch)
{
    FakeShape shape;
    PaintShapeLight(shape, 0xFF00FF00, true);
    EXPECT_EQ(shape.brushColour, QColor(0, 253, 0));
    EXPECT_EQ(shape.brushStyle, Qt::SolidPattern);
    PaintShapeLight(shape, 0xFF00FF00, false);
    EXPECT_EQ(shape.brushColour, QColor(Qt::black));
    EXPECT_EQ(shape.brushStyle, Qt::BDiagPattern);
}

TEST(ColourToTColor, DropsTheTopByte)
{
    EXPECT_EQ(ColourToTColor(0x01123456), QColor(0x12, 0x34, 0x56));
}

TEST(ShapeRenderer, WithoutAModuleEveryLightIsHatched)
{
    ShapeRow row;
    CYRKShapeRenderer renderer(row.Pointers(), 8, nullptr);
    const auto states = AllTrue();
    renderer.SetPatternStates(states.data());
    renderer.Update();
    for (unsigned i = 0; i < 8; ++i) {
        EXPECT_EQ(row.shapes[i].pen, QColor(Qt::black));
        EXPECT_EQ(row.shapes[i].brushStyle, Qt::BDiagPattern);
        EXPECT_EQ(row.shapes[i].brushColour, QColor(Qt::black));
    }
    // Shapes past the light count are not touched at all.
    EXPECT_EQ(row.shapes[8].pen, QColor(Qt::white));
    EXPECT_EQ(row.shapes[8].brushStyle, Qt::NoBrush);

    // Entries written into the copy show on the next update.
    renderer.GetModule() = ModuleLighting(0x0005, 0xFFFF0000);
    // 0x0005 has bits 0 and 2 set, so shapes 0 and 2 turn red and shape 1 between them stays
    // hatched. The states passed before the first update still apply.
    renderer.Update();
    EXPECT_EQ(row.shapes[0].brushStyle, Qt::SolidPattern);
    EXPECT_EQ(row.shapes[0].brushColour, QColor(253, 0, 0));
    EXPECT_EQ(row.shapes[1].brushStyle, Qt::BDiagPattern);
    EXPECT_EQ(row.shapes[2].brushColour, QColor(253, 0, 0));
}

TEST(ShapeRenderer, ResetRestartsTheFlashAndClearForgetsTheModule)
{
    ShapeRow row;
    SHIFT_LIGHT_MODULE module = ModuleLighting(0x0001, 0xFFFF0000);
    YRK_PATTERN& p = module.Patterns[0];
    p.Colour2 = 0xFF0000FF;
    // Light 0 is in Pattern1 but not in Pattern2, so it takes Colour1 in the first phase and
    // Colour2 in the second.
    p.Pattern1 = 0x0001;
    p.Period1 = 40;
    p.Period2 = 40;
    CYRKShapeRenderer renderer(row.Pointers(), 8, &module);
    const auto states = AllTrue();
    renderer.SetPatternStates(states.data());
    renderer.Update();
    EXPECT_EQ(row.shapes[0].brushColour, QColor(253, 0, 0));
    renderer.Update(); // phase 2: Pattern2 is empty, so Colour2
    EXPECT_EQ(row.shapes[0].brushColour, QColor(0, 0, 253));
    // Counting 20 per update, two updates have reached 40, the end of Period1. A third would reach
    // 60, still in phase 2, so red after this call shows that the count has restarted.
    renderer.ResetFlashState();
    renderer.Update();
    EXPECT_EQ(row.shapes[0].brushColour, QColor(253, 0, 0));

    renderer.Clear();
    // With the module back in place, the states are what is left to test: the entry now counts as
    // false, and its empty FalseLights light nothing.
    renderer.GetModule() = module;
    renderer.Update();
    EXPECT_EQ(row.shapes[0].brushStyle, Qt::BDiagPattern) << "Clear zeroes the states";
}

// A canvas renderer over a white image with a black pen and white brush.
struct Canvas {
    // The image is declared before the painter so that it is destroyed after it; a paint device
    // has to outlive the painter working on it.
    QImage image;
    QPainter painter;

    Canvas(int width, int height) : image(width, height, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        painter.begin(&image);
        // Width 0 gives a cosmetic pen, one pixel wide whatever the transform, which the exact
        // pixel checks depend on.
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::white);
    }
    QImage Finished()
    {
        // Ends painting before the image is handed out, so nothing can be drawn through this
        // canvas afterwards.
        painter.end();
        return image;
    }
};

// Covers the steps that must precede Draw. The local states array stays alive until Update has
// run.
void Render(CYRKCanvasRenderer& renderer)
{
    const auto states = AllTrue();
    renderer.SetPatternStates(states.data());
    renderer.Update();
}

TEST(CanvasRenderer, SixteenPixelRowsGiveFourteenPixelSquaresTwoApart)
{
    Canvas canvas(200, 16);
    const SHIFT_LIGHT_MODULE module = ModuleLighting(0x00FF, 0xFF00FF00);
    CYRKCanvasRenderer renderer(&canvas.painter, 8, false, &module);
    Render(renderer);
    renderer.Draw(0, 0, 200, 16);
    const QImage image = canvas.Finished();

    const QRgb green = qRgb(0, 253, 0);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    // (200 - 2*7 - 14*8) / 2 = 37: centred.
    for (int i = 0; i < 8; ++i) {
        // Squares repeat every 16 pixels, 14 for the square and 2 for the gap. The last one starts
        // at 37 + 112 = 149 and ends at 162, which leaves 37 pixels on the right as well.
        const int x = 37 + 16 * i;
        EXPECT_EQ(image.pixel(x, 1), black) << i;
        EXPECT_EQ(image.pixel(x + 13, 14), black) << i;
        EXPECT_EQ(image.pixel(x + 6, 7), green) << i;
        EXPECT_EQ(image.pixel(x + 14, 7), white) << i;
        EXPECT_EQ(image.pixel(x + 15, 7), white) << i;
        EXPECT_EQ(image.pixel(x + 6, 0), white) << i;
        EXPECT_EQ(image.pixel(x + 6, 15), white) << i;
    }
    EXPECT_EQ(image.pixel(36, 7), white);
}

TEST(CanvasRenderer, LightsThatDoNotFitAreLeftOut)
{
    Canvas canvas(100, 16);
    const SHIFT_LIGHT_MODULE module = ModuleLighting(0x00FF, 0xFFFF0000);
    CYRKCanvasRenderer renderer(&canvas.painter, 8, false, &module);
    Render(renderer);
    renderer.Draw(0, 0, 100, 16);
    const QImage image = canvas.Finished();
    // Too narrow: start at the left; six squares fit in 100 pixels.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(image.pixel(16 * i + 6, 7), qRgb(253, 0, 0)) << i;
    // Six squares take 6 * 14 + 5 * 2 = 94 pixels. A seventh would run from 96 to 109, so it is
    // dropped whole instead of being cut off at the edge.
    for (int x = 94; x < 100; ++x)
        EXPECT_EQ(image.pixel(x, 7), qRgb(255, 255, 255)) << x;
}

TEST(CanvasRenderer, AllUnlitDrawsOnlyWhenAlwaysDrawIsOn)
{
    for (const bool alwaysDraw : {false, true}) {
        Canvas canvas(200, 16);
        // Without a module no light can be lit, so alwaysDraw alone decides whether anything is
        // painted.
        CYRKCanvasRenderer renderer(&canvas.painter, 8, alwaysDraw, nullptr);
        Render(renderer);
        renderer.Draw(0, 0, 200, 16);
        const QImage image = canvas.Finished();
        QImage blank(200, 16, QImage::Format_RGB32);
        blank.fill(Qt::white);
        if (alwaysDraw) {
            EXPECT_NE(image, blank);
            EXPECT_EQ(image.pixel(37, 1), qRgb(0, 0, 0)) << "outline of the first square";
        } else {
            EXPECT_EQ(image, blank);
        }
    }
}

TEST(PaintColourSwatch, DisabledItemsAreCrossedOut)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintColourSwatch(painter, QRect(0, 0, 10, 10), false, 0xFF0000FF);
    PaintColourSwatch(painter, QRect(10, 0, 10, 10), true, 0xFF0000FF);
    painter.end();
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(5, 3), qRgb(0, 0, 253));
    EXPECT_EQ(image.pixel(10, 9), qRgb(0, 0, 0)) << "bottom-left end of the cross line";
    EXPECT_EQ(image.pixel(19, 0), qRgb(0, 0, 0)) << "top-right end";
    // The line from (10, 9) to (19, 0) crosses row 3 at x = 16. Pixel 15 lies beside it, so this
    // looks at the fill, at the same relative spot that is blue in the enabled swatch.
    EXPECT_NE(image.pixel(15, 3), qRgb(0, 0, 253));
}

} // namespace
