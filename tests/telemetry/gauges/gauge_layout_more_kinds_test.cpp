/*
 * Checks that steering wheels, warning lights, X-Y graphs, logos and numeric lists survive being
 * saved in a layout and loaded again. A test adds its gauges to the shown window and calls
 * RoundTrip, which saves them, opens the file in a second window, saves from there and compares
 * the two files byte for byte. Equal files alone would not reveal a property that neither save
 * writes, so the second window is handed back and its gauges are compared value by value, in the
 * order in which they were added.
 */
#include "telemetry/gauges/form_gauges.h"

#include "telemetry/gauges/gauge_kinds.h"
#include "telemetry/gauges/gauge_scroll_box.h"
#include "telemetry/gauges/logo_display.h"
#include "telemetry/gauges/numeric_list.h"
#include "telemetry/gauges/steering_wheel.h"
#include "telemetry/gauges/warning_light.h"
#include "telemetry/gauges/xy_graph.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include "app/controls/string_grid_owner_draw.h"

#include <QImage>
#include <QTimer>

namespace {

using namespace gaugetest;

class MoreKindsLayout : public ShownGaugeWindow {
protected:
    // The scroll box's client is passed as the owner, so the returned pointer is not the caller's
    // to delete.
    template <class Kind>
    Kind* Add(int tag, QRect at)
    {
        auto* gauge = new Kind(Window->OutputScrollBox->Client(), nullptr);
        // The reader gives a gauge the tag of its kind; one built by hand needs the same tag, or
        // the second file would differ from the first.
        gauge->Tag = tag;
        gauge->setGeometry(at);
        return gauge;
    }
    // Saved, opened in another window and saved again: both files the same.
    std::unique_ptr<TFormGauges> RoundTrip()
    {
        const std::string first = Folder.File("first.tvw2");
        // EXPECT is used throughout because ASSERT cannot leave a function that returns a value.
        // After a failed save the remaining steps still run.
        EXPECT_TRUE(Window->SaveLayoutAs(first));
        auto other = std::make_unique<TFormGauges>(nullptr, nullptr, nullptr);
        other->Timer1->stop();
        EXPECT_TRUE(other->OpenLayout(first));
        const std::string second = Folder.File("second.tvw2");
        EXPECT_TRUE(other->SaveLayoutAs(second));
        EXPECT_EQ(ReadFileBytes(second), ReadFileBytes(first));
        // Kept so that a test can look for what was or was not written.
        FirstBytes = ReadFileBytes(first);
        return other;
    }

    TempFolder Folder;
    std::string FirstBytes;
};

TEST_F(MoreKindsLayout, ValuesAtTheStreamDefaultsComeBackAsTheyWereSaved)
{
    auto* wheel = Add<TSteeringWheel>(kTagSteeringWheel, QRect(0, 0, 280, 280));
    wheel->SetChannelId(kRpm);
    // A new wheel has a maximum of 100. If 0 were left out of the file as the stream's default,
    // the wheel would come back with 100.
    wheel->SetMaxValue(0);
    wheel->SetWheelColor(clRed);
    wheel->SetGraphBackColor(clSilver);
    wheel->SetShowCurrentValue(false);
    // An empty caption is a choice too: without it in the file, the wheel would show its channel's
    // name, "Engine Speed".
    wheel->SetCaption("");
    auto* light = Add<TWarningLight>(kTagWarningLight, QRect(280, 0, 120, 30));
    light->SetChannelId(kRpm);
    light->SetActiveLow(true);
    light->SetActiveBackColor(clNavy);
    light->SetActiveTextColor(clBlack);
    // The same trap as the wheel's maximum, as a new light has a mask of 1.
    light->SetBitMask(0);
    light->SetText("Oil pressure");
    auto* graph = Add<TXYGraph>(kTagXYGraph, QRect(0, 280, 280, 120));
    graph->SetChannelId(kRpm);
    graph->SetSecondChannelId(kSpeed);
    graph->SetXMinValue(-100);
    // A new graph has 100 here and 10 retained points, so both zeros have to be written to
    // survive.
    graph->SetXMaxValue(0);
    graph->SetYMinValue(-100);
    graph->SetYMaxValue(0);
    graph->SetXDivisions(0);
    graph->SetYDivisions(7);
    graph->SetRetainedPoints(0);
    graph->SetPointColor(clGreen);
    graph->SetGraphBackColor(clYellow);
    graph->SetXShowZeroLine(true);
    graph->SetYShowZeroLine(true);
    graph->SetCaption("Grip");
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    // The picture has to exist on disk, since the logo is later asked whether it has loaded one of
    // the user's.
    const std::string pictureFile = Folder.File("team.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(pictureFile), "PNG"));
    auto* logo = Add<TLogoDisplay>(kTagLogoDisplay, QRect(280, 30, 240, 120));
    logo->SetLogoFileName(pictureFile);
    logo->SetDescription("Car 7");
    auto* list = Add<TNumericList>(kTagNumericList, QRect(280, 150, 240, 240));
    list->SetChannelId(kSpeed);

    const std::unique_ptr<TFormGauges> other = RoundTrip();
    ASSERT_EQ(other->Gauges().size(), 5u);
    auto* readWheel = dynamic_cast<TSteeringWheel*>(other->Gauges()[0]);
    auto* readLight = dynamic_cast<TWarningLight*>(other->Gauges()[1]);
    auto* readGraph = dynamic_cast<TXYGraph*>(other->Gauges()[2]);
    auto* readLogo = dynamic_cast<TLogoDisplay*>(other->Gauges()[3]);
    auto* readList = dynamic_cast<TNumericList*>(other->Gauges()[4]);
    // A cast gives null for a gauge of another class, so this one check covers both the order and
    // the kinds before the pointers are used.
    ASSERT_TRUE(readWheel && readLight && readGraph && readLogo && readList);
    EXPECT_EQ(readWheel->GetMaxValue(), 0);
    EXPECT_EQ(readWheel->GetWheelColor(), clRed);
    EXPECT_EQ(readWheel->GetGraphBackColor(), clSilver);
    EXPECT_FALSE(readWheel->GetShowCurrentValue());
    EXPECT_EQ(readWheel->GetCaption(), "");
    EXPECT_TRUE(readLight->GetActiveLow());
    EXPECT_EQ(readLight->GetActiveBackColor(), clNavy);
    EXPECT_EQ(readLight->GetActiveTextColor(), clBlack);
    EXPECT_EQ(readLight->GetBitMask(), 0);
    EXPECT_EQ(readLight->GetText(), "Oil pressure");
    EXPECT_EQ(readGraph->GetSecondChannelId(), kSpeed);
    EXPECT_EQ(readGraph->GetXMinValue(), -100);
    EXPECT_EQ(readGraph->GetXMaxValue(), 0);
    EXPECT_EQ(readGraph->GetYMaxValue(), 0);
    EXPECT_EQ(readGraph->GetXDivisions(), 0);
    EXPECT_EQ(readGraph->GetYDivisions(), 7);
    EXPECT_EQ(readGraph->GetRetainedPoints(), 0u);
    EXPECT_EQ(readGraph->GetPointColor(), clGreen);
    EXPECT_EQ(readGraph->GetGraphBackColor(), clYellow);
    EXPECT_TRUE(readGraph->GetXShowZeroLine());
    EXPECT_EQ(readGraph->GetCaption(), "Grip");
    EXPECT_EQ(readLogo->GetLogoFileName(), pictureFile);
    EXPECT_EQ(readLogo->GetDescription(), "Car 7");
    EXPECT_TRUE(readLogo->HasUserLogo());
    EXPECT_EQ(readList->GetChannelId(), kSpeed);
    EXPECT_EQ(readList->Grid->Cells(2, 1), "VALUE1,2");
    // Every gauge paints as read, the wheel with its maximum of 0 upright.
    for (TTelemetryGauge* gauge : other->Gauges())
        EXPECT_FALSE(Render(*gauge).isNull());
}

TEST_F(MoreKindsLayout, TheInitialValuesAreKeptToo)
{
    // Only the channel is set; whatever else is read back has to match what the constructors gave.
    Add<TSteeringWheel>(kTagSteeringWheel, QRect(0, 0, 280, 280))->SetChannelId(kRpm);
    Add<TWarningLight>(kTagWarningLight, QRect(280, 0, 120, 30));
    Add<TXYGraph>(kTagXYGraph, QRect(0, 280, 280, 120));
    const std::unique_ptr<TFormGauges> other = RoundTrip();
    ASSERT_EQ(other->Gauges().size(), 3u);
    auto* wheel = dynamic_cast<TSteeringWheel*>(other->Gauges()[0]);
    auto* light = dynamic_cast<TWarningLight*>(other->Gauges()[1]);
    auto* graph = dynamic_cast<TXYGraph*>(other->Gauges()[2]);
    ASSERT_TRUE(wheel && light && graph);
    EXPECT_EQ(wheel->GetMaxValue(), 100);
    // The wheel's caption is its channel's, so it is not written.
    EXPECT_EQ(wheel->GetCaption(), "Engine Speed");
    // The 7 is the length byte ahead of the seven letters of the name. The literal is split
    // because the C and the a after it are hex digits and would be taken into the escape. The
    // search covers the whole file, so no gauge in it wrote a caption.
    EXPECT_EQ(FirstBytes.find("\x07" "Caption"), std::string::npos);
    EXPECT_EQ(light->GetBitMask(), 1);
    EXPECT_EQ(light->GetActiveBackColor(), clRed);
    EXPECT_EQ(light->GetActiveTextColor(), clWhite);
    EXPECT_EQ(graph->GetXMaxValue(), 100);
    EXPECT_EQ(graph->GetYDivisions(), 4);
    EXPECT_EQ(graph->GetRetainedPoints(), 10u);
    // With no channels set, the caption is this stock text, and it too comes back without having
    // been written.
    EXPECT_EQ(graph->GetCaption(), "X-Y Graph - Channels not defined");
}

} // namespace
