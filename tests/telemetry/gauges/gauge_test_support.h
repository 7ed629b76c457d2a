#pragma once

#include "channels/dictionary/channel_list.h"
#include "channels/dictionary/channel_list_filer.h"
#include "channels/dictionary/channel_list_filers.h"
#include "channels/dictionary/filer_messages.h"
#include "channels/dictionary/listed_category.h"
#include "telemetry/gauges/form_gauges.h"
#include "telemetry/gauges/gauge_face_items.h"
#include "telemetry/gauges/gauge_painter.h"
#include "telemetry/gauges/telemetry_gauge.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_support.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace gaugetest {

constexpr std::int16_t kSpeed = 5;     // km/h
constexpr std::int16_t kRpm = 6;       // unitless
constexpr std::int16_t kLapTime = 7;   // seconds with two decimals
constexpr std::int16_t kBrakeTemp = 8; // kelvin
constexpr std::int16_t kThrottle = 9;  // percent with one decimal, 0 to 100.0 by default
constexpr std::int16_t kHeading = 10;  // degrees with one decimal
constexpr std::int16_t kUnlisted = 1234;

inline CHANNEL_LIST_ENTRY Channel(std::int16_t id, const char* name, std::int16_t dataType, std::int16_t units,
                                  std::int16_t exponent)
{
    CHANNEL_LIST_ENTRY entry;
    entry.Id = id;
    SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
    SetFixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, "C" + std::to_string(id));
    entry.DataType = dataType;
    entry.Units = units;
    entry.DecimalExponent = exponent;
    entry.CategoryIds[0] = 1;
    entry.CategoryPositions[0] = id;
    return entry;
}

// The channel list in use while a test runs: six channels in one category.
// The process-wide filers behind the picker are built quietly.
class GaugeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetFilerQuietMode([] { return true; }, [](const QString&) {});
        ListedCategory category;
        category.Id = 1;
        category.ParentId = -1;
        category.Order = 1;
        category.Name = "Live";
        ChannelList* list = Filer.GetChannelList();
        list->InsertCategory(category);
        list->AddChannel(Channel(kSpeed, "Vehicle Speed", 4, 2, 0));
        list->AddChannel(Channel(kRpm, "Engine Speed", 22, 0, 0));
        list->AddChannel(Channel(kLapTime, "Lap Time", 2, 2, -2));
        list->AddChannel(Channel(kBrakeTemp, "Brake Temperature", 0, 2, 0));
        CHANNEL_LIST_ENTRY throttle = Channel(kThrottle, "Throttle Position", 22, 0, -1);
        throttle.DisplayMin = 0;
        throttle.DisplayMax = 1000;
        list->AddChannel(throttle);
        list->AddChannel(Channel(kHeading, "Heading", 22, 0, -1));
        SetChannelListFiler(&Filer);
    }
    void TearDown() override
    {
        SetChannelListFiler(nullptr);
        SetFilerQuietMode(nullptr, nullptr);
    }

    CChannelListFiler Filer{nullptr};
};

// A gauge kind that counts what the base asks of it: paints, geometry
// calculations and values; it may have a second channel and extra channels.
class TProbeGauge : public TTelemetryGauge {
public:
    explicit TProbeGauge(QWidget* owner, std::shared_ptr<const TelemetrySlotIds> slotIds = nullptr)
        : TTelemetryGauge(owner, std::move(slotIds))
    {
        resize(100, 60);
    }

    int Paints = 0;
    int Geometries = 0;
    int Values = 0;
    std::int32_t Value = 0;
    std::int32_t Second = 0;
    bool SecondChannel = false;
    std::int16_t SecondId = 0;
    std::array<ExtraChannelValue, 3> Extras{};
    std::array<std::int16_t, 3> ExtraIds{};
    // What the kind's dialog does; a thrown failure tests the command's guard.
    std::function<bool()> Options = [] { return false; };

    void SetValue(std::uint32_t, std::int32_t value, std::int32_t second) override
    {
        ++Values;
        if (value != Value || second != Second)
            SetRefreshPendingFlag(true);
        Value = value;
        Second = second;
    }
    bool ShowOptions() override { return Options(); }
    bool HasSecondChannel() const override { return SecondChannel; }
    std::int16_t GetSecondChannelId() const override { return SecondId; }
    void SetSecondChannelId(std::int16_t id) override { SecondId = id; }
    std::span<ExtraChannelValue> GetExtraChannelRequests() override
    {
        if (ExtraIds == std::array<std::int16_t, 3>{})
            return {};
        for (std::size_t i = 0; i < Extras.size(); ++i)
            Extras[i] = ExtraChannelValue{ExtraIds[i], 0, false};
        return Extras;
    }

protected:
    void DrawGauge(TGaugeCanvas&) override { ++Paints; }
    void CalculateGeometry(TGaugeCanvas&) override { ++Geometries; }
};

// The gauge as it paints, in a picture of its own.
inline QImage Render(QWidget& gauge)
{
    return gauge.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

using kvrtest::ScriptedDialogs;

// Metrics that make a face's layout plain to follow: 13 pixels high, 7 per
// character, 10 the widest.
inline TTextMeasure PlainMeasure()
{
    TTextMeasure measure;
    measure.Height = 13;
    measure.Overhang = 0;
    measure.MaxCharWidth = 10;
    measure.AveCharWidth = 6;
    measure.Width = [](const QString& text) { return 7 * static_cast<int>(text.size()); };
    return measure;
}

// The box from its edges, the right and bottom ones just outside it.
inline QRect Box(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// A shown gauge window of 450 by 300 with its repaint timer stopped, so that
// each test drives the ticks itself.
class ShownGaugeWindow : public GaugeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<TFormGauges> Window;
};

// The bytes of a hand-written fixture of this folder: hex pairs, with
// comment lines that start with '#'.
std::string HexFixture(const char* name);

// A layout file's bytes as the format describes them: the text, 0x1A, the
// version, the count, zeros to 256, then the items.
std::string LayoutFileBytes(const std::string& items, std::int32_t count, std::int16_t version = 21);

// A folder of the test's own, removed with it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // The 8-bit path of a file in the folder.
    std::string File(const std::string& name) const;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

void WriteFileBytes(const std::string& fileName, const std::string& bytes);
std::string ReadFileBytes(const std::string& fileName);

inline void Shoot(QWidget& window, const char* name)
{
    EXPECT_TRUE(window.grab().save(kvrtest::ArtefactPath(QString::fromLatin1(name))));
}

} // namespace gaugetest
