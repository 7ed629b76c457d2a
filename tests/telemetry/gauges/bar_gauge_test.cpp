/*
 * Tests the layout, colours, captions, storage and painting of the bar gauges. Most tests set up a
 * gauge, give it a value and compare the Face that LayOut returns, which holds the boxes, texts
 * and colours as plain data, so no painting is needed. The window tests add bars through scripted
 * dialogs, load or paste a TBarGauge1 that must arrive as a TBarGauge2, and compare rendered
 * pixels with the same layout. Expected coordinates follow from PlainMeasure, whose texts work out
 * at 7 pixels a character and 13 a line.
 */
#include "telemetry/gauges/bar_gauge.h"

#include "telemetry/gauges/form_bar_gauge_options.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_kinds.h"
#include "app/channels/channel_select.h"
#include "app/channels/channel_select_dialog.h"
#include "app/controls/std_controls.h"
#include "telemetry/gauges/component_stream.h"
#include "telemetry/gauges/stream_properties.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "tests/support/scripted_prompts.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTimer>

#include <memory>

namespace {

using namespace gaugetest;

// Fixture for layout tests on a bar without a parent. Tests change the range, markers or style
// first and then call FaceAt, since a Face shows the state at the time of the call.
class BarGauge : public GaugeTest {
protected:
    // A horizontal bar of 0 to 100 on an unitless channel, without caption.
    void SetUp() override
    {
        GaugeTest::SetUp();
        Bar.SetChannelId(kRpm);
        Bar.SetCaption("");
        Bar.SetBarColor(clBlue);
    }
    // Sets the value and lays the gauge out for the given size. The size is an argument, so the
    // widget itself need not be resized.
    TBarGauge1::Face FaceAt(std::int32_t value, int width = 200, int height = 60)
    {
        Bar.SetValue(0, value, 0);
        return Bar.LayOut(PlainMeasure(), width, height);
    }

    // Built with the fixture object, before GaugeTest::SetUp has run, which is why the channel is
    // set in SetUp and not here.
    TBarGauge2 Bar{nullptr, nullptr};
};

TEST_F(BarGauge, TheBarFillsToTheValueWithinTheRange)
{
    // A null QRect means that the part is absent: no fill at or below the minimum, no back at or
    // above the maximum. For 50 the edge is 5 + 190 * 50 / 100 = 100, where the fill ends and the
    // back begins.
    struct Case {
        std::int32_t value;
        QRect fill;
        QRect back;
        const char* text;
    };
    // Bar from x 5 to 195, y 10 to 40.
    const Case cases[] = {
        {50, Box(5, 10, 100, 40), Box(100, 10, 195, 40), "50"},
        {0, QRect(), Box(5, 10, 195, 40), "0"},
        {-20, QRect(), Box(5, 10, 195, 40), "-20"},
        {100, Box(5, 10, 195, 40), QRect(), "100"},
        {30000, Box(5, 10, 195, 40), QRect(), "30000"},
    };
    for (const Case& c : cases) {
        const TBarGauge1::Face face = FaceAt(c.value);
        ASSERT_TRUE(face.HasBar) << c.value;
        // The frame lies one pixel outside the bar on each side and stays the same for all values.
        EXPECT_EQ(face.Frame, Box(4, 9, 196, 41));
        EXPECT_EQ(face.Fill, c.fill) << c.value;
        EXPECT_EQ(face.Back, c.back) << c.value;
        // The value text shows the real value, not the clamped one.
        ASSERT_TRUE(face.Value.has_value()) << c.value;
        EXPECT_EQ(face.Value->Text, c.text);
        // 60 high, less a margin of 5 and a text line of 13, gives 42.
        EXPECT_EQ(face.Value->Y, 42);
    }
    // A caption moves the bar's top down by one and a half text heights.
    Bar.SetCaption("Engine");
    // The top is 5 + 13 + 6 = 24, counted from the margin and with the half line rounded down, not
    // from the 10 of a bar without caption.
    EXPECT_EQ(FaceAt(50).Fill, Box(5, 24, 100, 40));
    EXPECT_EQ(FaceAt(50).CaptionBox, Box(5, 5, 195, 18));
}

TEST_F(BarGauge, MarkersColourTheBarOnceThePassed)
{
    Bar.SetMarkerShown(0, true);
    Bar.SetMarkerPoint(0, 60);
    Bar.SetMarkerColor(0, clGreen);
    // Exactly at the value: not passed; the line is in the marker's colour.
    TBarGauge1::Face face = FaceAt(60);
    EXPECT_EQ(face.FillColour, clBlue);
    ASSERT_EQ(face.Markers.size(), 1u);
    // The line stands at 5 + 190 * 60 / 100 = 119 and runs the full height of the bar.
    EXPECT_EQ(face.Markers[0].Line, (LineSegment{119, 10, 119, 40}));
    EXPECT_EQ(face.Markers[0].Colour, clGreen);
    // Passed: the bar takes the marker's colour and the line the background's.
    face = FaceAt(61);
    EXPECT_EQ(face.FillColour, clGreen);
    // White is the graph background here. A line in the marker's own colour would vanish in the
    // bar, which has just taken that colour.
    EXPECT_EQ(face.Markers[0].Colour, clWhite);

    // Above the maximum but below the value: colours the bar, draws no line.
    Bar.SetMarkerPoint(0, 150);
    face = FaceAt(200);
    // The marker is compared with the real value of 200. Against a value clamped to the maximum of
    // 100, the marker at 150 would not count as passed.
    EXPECT_EQ(face.FillColour, clGreen);
    EXPECT_TRUE(face.Markers.empty());
    // Below the minimum: never colours it.
    Bar.SetMarkerPoint(0, -10);
    face = FaceAt(200);
    // 200 is beyond -10 too, but a marker outside the low end of the range is left out, so the bar
    // keeps its own colour.
    EXPECT_EQ(face.FillColour, clBlue);

    // Of two passed markers the higher gives the colour; at one point, marker 2.
    Bar.SetMarkerPoint(0, 20);
    Bar.SetMarkerShown(1, true);
    Bar.SetMarkerPoint(1, 40);
    // The marker at index 1 has no colour set by this test, so red is its default. It wins at 40
    // against 20, and again below when both stand at 20.
    EXPECT_EQ(FaceAt(50).FillColour, clRed);
    Bar.SetMarkerPoint(1, 20);
    EXPECT_EQ(FaceAt(50).FillColour, clRed);
    // 15 has passed neither marker, so the bar is back in its own colour.
    EXPECT_EQ(FaceAt(15).FillColour, clBlue);
}

TEST_F(BarGauge, TheFirstVersionNeverRecolours)
{
    TBarGauge1 first(nullptr, nullptr);
    first.SetChannelId(kRpm);
    first.SetMarkerShown(0, true);
    // At a value of 50 this marker is well passed, which would recolour a TBarGauge2.
    first.SetMarkerPoint(0, 20);
    first.SetValue(0, 50, 0);
    const TBarGauge1::Face face = first.LayOut(PlainMeasure(), 200, 60);
    EXPECT_EQ(face.FillColour, clBlack);
    ASSERT_EQ(face.Markers.size(), 1u);
    // No colour: the font's.
    EXPECT_FALSE(face.Markers[0].Colour.has_value());
    EXPECT_EQ(first.GetMarkerColor(0), clWindow);
    // This gauge has no options to show and says so by returning false.
    EXPECT_FALSE(first.ShowOptions());
}

TEST_F(BarGauge, WithoutRoomOrRangeOnlyTheTextsAreLeft)
{
    // Minimum and maximum are now both 0, so there is no span to divide by when scaling. The gauge
    // must drop the bar and keep the labels.
    Bar.SetMaxValue(0);
    TBarGauge1::Face face = FaceAt(5);
    EXPECT_FALSE(face.HasBar);
    EXPECT_TRUE(face.Markers.empty());
    EXPECT_TRUE(face.Minimum.has_value());
    Bar.SetMaxValue(100);
    // 30 pixels high: the text line leaves no room above it.
    face = FaceAt(5, 200, 30);
    // The text line starts at 30 - 5 - 13 = 12, which puts the bar's bottom at 10, level with its
    // top.
    EXPECT_FALSE(face.HasBar);
    EXPECT_TRUE(face.Minimum.has_value());
    // Standing, too narrow for the bar beside the labels.
    Bar.SetStyle(TBarGauge1::BGS_VERTICAL);
    face = FaceAt(5, 60, 200);
    // The bar would start at 52, right of the labels, and end at 60 - 10 = 50, so nothing is left
    // of it.
    EXPECT_FALSE(face.HasBar);
    EXPECT_TRUE(face.Maximum.has_value());
}

TEST_F(BarGauge, HorizontalTextsKeepApart)
{
    // The flags tell whether the value and maximum texts are expected. The minimum has no flag
    // because it must be there at each width.
    struct Case {
        int width;
        std::int16_t min;
        std::int16_t max;
        bool value;
        bool maximum;
    };
    const Case cases[] = {
        {200, 0, 100, true, true},
        // "-100" leaves the value no room beside it, and the maximum keeps
        // away from where the value would be.
        {60, -100, 100, false, false},
        // The value fits, the wide maximum would come too close to it.
        {110, -100, 30000, true, false},
        {160, -100, 100, true, true},
    };
    for (const Case& c : cases) {
        Bar.SetMinValue(c.min);
        Bar.SetMaxValue(c.max);
        const TBarGauge1::Face face = FaceAt(50, c.width);
        ASSERT_TRUE(face.Minimum.has_value());
        // The minimum stays at the left margin and the other texts give way to it. "-100" is 4 * 7
        // = 28 wide and so covers 5 to 33, over half of the narrowest gauge.
        EXPECT_EQ(face.Minimum->X, 5);
        EXPECT_EQ(face.Value.has_value(), c.value) << c.width;
        EXPECT_EQ(face.Maximum.has_value(), c.maximum) << c.width;
    }
}

TEST_F(BarGauge, StandingTextsKeepOffTheTextAbove)
{
    Bar.SetStyle(TBarGauge1::BGS_VERTICAL);
    Bar.SetCaption("");
    // Labels 42 wide ("32767."): the bar from x 52 to 90, y 10 to 190.
    TBarGauge1::Face face = FaceAt(50, 100, 200);
    ASSERT_TRUE(face.HasBar);
    // Left edge 5 + 42 + 5 = 52. The value 50 is halfway between 10 and 190, at y 100, with the
    // back above it and the fill below.
    EXPECT_EQ(face.Back, Box(52, 10, 90, 100));
    EXPECT_EQ(face.Fill, Box(52, 100, 90, 190));
    // Labels end at 52 - 5 = 47, so each starts at 47 less its own width: 21, 14 and 7 pixels for
    // three, two and one digits.
    EXPECT_EQ(face.Maximum, (PlacedText{"100", 52 - 5 - 21, 10}));
    EXPECT_EQ(face.Value, (PlacedText{"50", 52 - 5 - 14, 93}));
    // The minimum rests on the bar's bottom, 190 - 13 = 177, while the value text is centred on
    // its level of 100.
    EXPECT_EQ(face.Minimum, (PlacedText{"0", 52 - 5 - 7, 177}));

    // The bar now runs from 10 to 50. The maximum fills 10 to 23 and the value text would start
    // right at 23, so it is dropped, while the minimum at 37 still has room.
    face = FaceAt(50, 100, 60);
    EXPECT_FALSE(face.Value.has_value());
    EXPECT_TRUE(face.Minimum.has_value());
    // With the bottom at 35 the minimum would start at 22, inside the maximum's line, so now it
    // goes as well.
    face = FaceAt(50, 100, 45);
    EXPECT_FALSE(face.Value.has_value());
    EXPECT_FALSE(face.Minimum.has_value());
}

TEST_F(BarGauge, AWideRangeIsScaledInThirtyTwoBits)
{
    // The span of 60000 does not fit a signed 16-bit number, although both ends do.
    Bar.SetMinValue(-30000);
    Bar.SetMaxValue(30000);
    const TBarGauge1::Face face = FaceAt(15000);
    // 45000 of 60000 is three quarters of 190, or 142.5, which is rounded up to 143.
    EXPECT_EQ(face.Fill, Box(5, 10, 5 + 143, 40));
}

TEST_F(BarGauge, CaptionsFollowTheStyleAndAreStoredOnlyWhenTheirOwn)
{
    // A separate bar, because the fixture's has been given an empty caption of its own and would
    // no longer show the default.
    TBarGauge2 bar(nullptr, nullptr);
    bar.SetChannelId(kUnlisted);
    EXPECT_EQ(bar.GetCaption(), "Channel 1234 not found");
    bar.SetStyle(TBarGauge1::BGS_VERTICAL);
    // The same unlisted channel gives another default text once the bar stands, so the caption is
    // worked out from the style and the channel together.
    EXPECT_EQ(bar.GetCaption(), "No Channel");
    bar.SetChannelId(kSpeed);
    EXPECT_EQ(bar.GetCaption(), "C5 (km/h)");
    EXPECT_EQ(bar.minimumSize(), QSize(60, 50));

    // Captures the bar by reference, so each call writes its state at that moment.
    auto written = [&] {
        CComponentWriter writer;
        WriteComponent(writer, bar, bar.StreamClass());
        return writer.Bytes();
    };
    // The default caption: neither Caption nor NoCaption.
    std::string bytes = written();
    // The byte before a property name is its length, which keeps this search from matching the end
    // of NoCaption. The literal is split because the C and a of Caption would otherwise be read as
    // part of the hex escape.
    EXPECT_EQ(bytes.find("\x07" "Caption"), std::string::npos);
    EXPECT_EQ(bytes.find("NoCaption"), std::string::npos);
    bar.SetCaption("Mine");
    bytes = written();
    // The stored text has its length in front too: 4 for "Mine".
    EXPECT_NE(bytes.find(std::string("\x07" "Caption\x06\x04" "Mine")), std::string::npos);
    bar.SetCaption("");
    bytes = written();
    EXPECT_EQ(bytes.find("\x07" "Caption"), std::string::npos);
    // An empty caption of the bar's own is stored as NoCaption. Leaving out both properties would
    // bring the default text back on loading.
    EXPECT_NE(bytes.find("\x09NoCaption\x09"), std::string::npos);
    // The stream default of MaxValue is not the constructor's: written at 100 too.
    EXPECT_NE(bytes.find("\x08MaxValue\x02\x64"), std::string::npos);
    EXPECT_NE(bytes.find("\x0CMarkerPoints\x01\x00"), std::string::npos);
    EXPECT_NE(bytes.find("\x0CMarkerColors\x01"), std::string::npos);
}

// Fixture for tests that need a real window, for adding, loading, pasting and painting bars.
class BarGaugeWindow : public ShownGaugeWindow {
protected:
    // Adds a bar as a user would and returns it, or null if no TBarGauge2 came back. The steps are
    // used in the order in which the dialogs open: the click on ButtonSelectChannel in the first
    // opens the channel picker, which the second answers before the first goes on to OK.
    TBarGauge2* AddBar()
    {
        ScriptedDialogs dialogs;
        dialogs
            .Then([](QDialog& dialog) {
                auto& options = dynamic_cast<TFormBarGaugeOptions&>(dialog);
                options.ButtonSelectChannel->click();
                options.ButtonOk->click();
                return dialog.result();
            })
            .Then([](QDialog& dialog) {
                auto& picker = dynamic_cast<TFormChannelSelect&>(dialog);
                picker.ChannelSelect->SelectChannel(kThrottle, -1, false);
                picker.ButtonOk->click();
                return picker.result();
            });
        return dynamic_cast<TBarGauge2*>(Window->AddGaugeOfKind(kTagBarGauge2));
    }

    TempFolder Folder;
};

TEST_F(BarGaugeWindow, NewBarsGoSideBySideOrBelow)
{
    TBarGauge2* first = AddBar();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 140, 60));
    EXPECT_EQ(first->GetBarColor(), clBlue);
    EXPECT_EQ(first->GetChannelId(), kThrottle);
    // The constructor's maximum is 100, so 1000 shows that picking a channel also sets the range.
    EXPECT_EQ(first->GetMaxValue(), 1000);
    EXPECT_EQ(AddBar()->pos(), QPoint(140, 0));
    // Two bars of 140 reach to x 280, one pixel more than this width, so the third starts a new
    // row at y 60.
    Window->resize(279, 300);
    EXPECT_EQ(AddBar()->pos(), QPoint(0, 60));
}

TEST_F(BarGaugeWindow, AFirstVersionBarLoadsAsTheNewOne)
{
    const std::string file = Folder.File("Old bars.tvw2");
    WriteFileBytes(file, LayoutFileBytes(HexFixture("bar_gauge1.hex"), 1));
    ASSERT_TRUE(Window->OpenLayout(file));
    ASSERT_EQ(Window->Gauges().size(), 1u);
    auto* bar = dynamic_cast<TBarGauge2*>(Window->Gauges()[0]);
    ASSERT_NE(bar, nullptr);
    // Both the class and the Tag must be the new kind's.
    EXPECT_EQ(bar->Tag, kTagBarGauge2);
    EXPECT_EQ(bar->GetChannelId(), kSpeed);
    EXPECT_EQ(bar->geometry(), QRect(20, 30, 140, 60));
    EXPECT_FALSE(bar->GetParentFont());
    EXPECT_EQ(bar->font().family(), "DejaVu Sans");
    EXPECT_EQ(bar->font().pixelSize(), 13);
    EXPECT_EQ(bar->GetMinValue(), -50);
    EXPECT_EQ(bar->GetMaxValue(), 50);
    EXPECT_EQ(bar->GetBarColor(), clBlue);
    EXPECT_EQ(bar->GetGraphBackColor(), 0x00FFFF);
    EXPECT_TRUE(bar->GetMarkerShown(0));
    EXPECT_EQ(bar->GetMarkerPoint(0), 10);
    EXPECT_FALSE(bar->GetMarkerShown(1));
    // A TBarGauge1 has no marker colours of its own to bring along, so the bar gets the TBarGauge2
    // default.
    EXPECT_EQ(bar->GetMarkerColor(0), TBarGauge2::kOrange);
    // The conversion alone does not mark the layout as changed. The user learns of it from the
    // prompt on saving instead.
    EXPECT_FALSE(Window->IsLayoutChanged());

    // The next save asks first; No writes nothing.
    const std::string before = ReadFileBytes(file);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDNO);
    Window->SaveLayout();
    EXPECT_EQ(prompts.Last().Caption, "Save layout file");
    EXPECT_TRUE(prompts.Last().Text.startsWith("The layout file \"Old bars\" contains gauges"));
    EXPECT_EQ(ReadFileBytes(file), before);
}

TEST_F(BarGaugeWindow, APastedFirstVersionBarArrivesAsTheNewOne)
{
    const std::string block = LayoutFileBytes(HexFixture("bar_gauge1.hex"), 1);
    // Not freed here, because the clipboard takes ownership in setMimeData.
    auto* data = new QMimeData;
    data->setData(TFormGauges::GaugeClipboardFormat(), QByteArray(block.data(), static_cast<qsizetype>(block.size())));
    QApplication::clipboard()->setMimeData(data);
    Window->PasteGauges();
    ASSERT_EQ(Window->Gauges().size(), 1u);
    auto* bar = dynamic_cast<TBarGauge2*>(Window->Gauges()[0]);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Tag, kTagBarGauge2);
    EXPECT_EQ(bar->GetMinValue(), -50);
    // The same bar loads from a file at (20, 30), but a pasted one is given a new place, here the
    // corner of an empty window.
    EXPECT_EQ(bar->pos(), QPoint(0, 0));
}

TEST_F(BarGaugeWindow, TheBarIsPaintedInItsColoursEitherSideOfTheValue)
{
    auto* bar = new TBarGauge2(Window->OutputScrollBox->Client(), nullptr);
    bar->setGeometry(0, 0, 200, 60);
    bar->SetChannelId(kRpm);
    bar->SetCaption("Engine speed");
    bar->SetBarColor(clBlue);
    bar->SetGraphBackColor(clYellow);
    bar->SetMarkerShown(0, true);
    bar->SetMarkerPoint(0, 80);
    bar->SetValue(0, 50, 0);
    bar->show();
    const QImage image = Render(*bar);
    // Laid out with the metrics of the bar's own font instead of PlainMeasure, so the boxes match
    // what was painted.
    const TBarGauge1::Face face = bar->LayOut(MeasureOf(QFontMetrics(bar->font())), 200, 60);
    // QRect::right is the last column inside the box, so one more is where the back begins. The
    // samples are taken 3 pixels to either side, clear of the edge.
    const int x = face.Fill.right() + 1;
    const int y = face.Fill.center().y();
    EXPECT_EQ(image.pixel(x - 3, y), ColorToQColor(clBlue).rgb());
    EXPECT_EQ(image.pixel(x + 3, y), ColorToQColor(clYellow).rgb());
    // The marker not yet passed: its line in its colour.
    EXPECT_EQ(image.pixel(face.Markers[0].Line.X1, y), ColorToQColor(TBarGauge2::kOrange).rgb());
    Shoot(*bar, "bar_gauge_horizontal.png");

    bar->SetStyle(TBarGauge1::BGS_VERTICAL);
    bar->setGeometry(0, 0, 140, 200);
    // 90 is past the marker at 80, so the fill should now be orange instead of blue.
    bar->SetValue(0, 90, 0);
    const QImage standing = Render(*bar);
    const TBarGauge1::Face vertical = bar->LayOut(MeasureOf(QFontMetrics(bar->font())), 140, 200);
    const int column = vertical.Fill.center().x();
    // Passed the marker: the marker's colour below the value, the back above it.
    EXPECT_EQ(standing.pixel(column, vertical.Fill.bottom() - 2), ColorToQColor(TBarGauge2::kOrange).rgb());
    EXPECT_EQ(standing.pixel(column, vertical.Back.top() + 2), ColorToQColor(clYellow).rgb());
    Shoot(*bar, "bar_gauge_vertical.png");
}

} // namespace
