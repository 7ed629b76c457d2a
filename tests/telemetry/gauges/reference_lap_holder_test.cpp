/*
 * Checks that SetReferenceLap replaces the one held lap and tells each live gauge window about it.
 * Event filters count the messages, and the counts are read straight after the call, so the news
 * must arrive before it returns.
 */
#include "telemetry/gauges/reference_lap_holder.h"

#include "setup/reflap/reference_lap_filer.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/safe_control_list.h"
#include "telemetry/warning_messages.h"
#include "tests/setup/reference_lap_samples.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts the reference-lap messages a window receives.
class LapMessageCounter : public QObject {
public:
    int Count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == static_cast<QEvent::Type>(WM_TELEMETRY_REFERENCE_LAP))
            ++Count;
        // Returning false lets the event go on to the window, so counting does not change its
        // behaviour.
        return false;
    }
};

std::unique_ptr<ReferenceLapFiler> ReadLap(const std::string& path, int samples)
{
    // Writes an evenly spaced sample lap to disk and reads it back, so the holder gets a lap
    // filled by the real reader.
    reflaptest::EvenLap(samples).WriteTo(path);
    auto lap = std::make_unique<ReferenceLapFiler>();
    lap->Read(path);
    return lap;
}

TEST(ReferenceLapHolder, ALapPutInIsHeldAndEveryLiveWindowHears)
{
    QTemporaryDir dir;
    auto first = std::make_unique<TFormGauges>(nullptr, nullptr, nullptr);
    auto second = std::make_unique<TFormGauges>(nullptr, nullptr, nullptr);
    LapMessageCounter firstCount, secondCount;
    first->installEventFilter(&firstCount);
    second->installEventFilter(&secondCount);
    EXPECT_EQ(HeldReferenceLap(), nullptr);

    SetReferenceLap(ReadLap(dir.filePath("a.td1").toStdString(), 20));
    ASSERT_NE(HeldReferenceLap(), nullptr);
    EXPECT_EQ(HeldReferenceLap()->GetDistances().size(), 20u);
    EXPECT_EQ(firstCount.Count, 1);
    EXPECT_EQ(secondCount.Count, 1);

    // A window that is gone drops out; the next lap replaces the first.
    second.reset();
    SetReferenceLap(ReadLap(dir.filePath("b.td1").toStdString(), 30));
    EXPECT_EQ(HeldReferenceLap()->GetDistances().size(), 30u);
    EXPECT_EQ(firstCount.Count, 2);
    EXPECT_EQ(LiveGaugeWindows().Count(), 1);

    // Null empties the holder, and the remaining window is told of that too: its count goes from 2
    // to 3.
    SetReferenceLap(nullptr);
    EXPECT_EQ(HeldReferenceLap(), nullptr);
    EXPECT_EQ(firstCount.Count, 3);
}

} // namespace
