#include "telemetry/gauges/form_channel_grid.h"

#include "telemetry/warning_messages.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QStyle>

#include <memory>

namespace {

using namespace gaugetest;

// Channels of one name and data type in several units, for the orders.
constexpr std::int16_t kGapSeconds = 30;
constexpr std::int16_t kGapMilliseconds = 31;
constexpr std::int16_t kBrake = 32;
constexpr std::int16_t kGapSecondsToo = 33;
constexpr std::int16_t kGapLowerCase = 34;

class ChannelGrid : public GaugeTest {
protected:
    void SetUp() override
    {
        GaugeTest::SetUp();
        ChannelList* list = Filer.GetChannelList();
        list->AddChannel(Named(Channel(kGapSeconds, "Gap", 2, 2, 0), "GS"));
        list->AddChannel(Named(Channel(kGapMilliseconds, "Gap", 2, 1, 0), "GM"));
        list->AddChannel(Named(Channel(kBrake, "Brake", 0, 2, 0), "BR"));
        list->AddChannel(Named(Channel(kGapSecondsToo, "Gap", 2, 2, 0), "AS"));
        list->AddChannel(Named(Channel(kGapLowerCase, "gap", 2, 2, 0), "ZZ"));
        Grid = std::make_unique<TFormChannelGrid>(nullptr);
        Grid->resize(480, 300);
        Grid->show();
        Ids.fill(0);
    }

    static CHANNEL_LIST_ENTRY Named(CHANNEL_LIST_ENTRY entry, const char* abbreviation)
    {
        SetFixedFieldText(entry.Abbreviation, CHANNEL_LIST_ENTRY::kAbbreviationSize, abbreviation);
        return entry;
    }
    void SendSlots()
    {
        Grid->ShowSlots(std::make_shared<const TelemetrySlotIds>(Ids));
    }
    void PostValues()
    {
        Grid->ShowSample(Store);
    }
    std::vector<std::int16_t> RowIds() const
    {
        std::vector<std::int16_t> ids;
        for (const ChannelGridChannel& row : Grid->Rows())
            ids.push_back(row.ChannelId);
        return ids;
    }
    QString Cell(int logical, int row) const { return Grid->StringGrid1->Cells(Grid->GridColumn(logical), row); }
    // The colour of the most pixels of the colour's kind in one grid row.
    int CountPixels(int row, const std::function<bool(QRgb)>& match)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        const QImage image = Grid->StringGrid1->viewport()->grab().toImage();
        const QRect rect = Grid->StringGrid1->visualItemRect(Grid->StringGrid1->item(row, Grid->GridColumn(1)));
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += match(image.pixel(x, y)) ? 1 : 0;
        return count;
    }
    static bool Red(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; }

    std::unique_ptr<TFormChannelGrid> Grid;
    TelemetrySlotIds Ids{};
    TelemetryValueStore Store;
};

TEST_F(ChannelGrid, ATableWithoutChannelsShowsTheMessageDisabledAndTakesNoValues)
{
    Ids[0] = 0;
    Ids[5] = -3;
    Ids[kTelemetryRealTimeSlots + 4] = kSpeed; // end of lap only
    SendSlots();
    EXPECT_TRUE(Grid->Rows().empty());
    EXPECT_TRUE(Grid->StringGrid1->isVisible());
    EXPECT_FALSE(Grid->StringGrid1->isEnabled());
    EXPECT_EQ(Grid->StringGrid1->rowCount(), 1);
    EXPECT_EQ(Grid->StringGrid1->columnCount(), 1);
    EXPECT_EQ(Grid->StringGrid1->FixedRows(), 0);
    EXPECT_FALSE(Grid->StringGrid1->showGrid());
    EXPECT_EQ(Grid->GetChannelIdAtRow(0), -1);
    SetSlotValue(77, Store, 4);
    PostValues();
    EXPECT_EQ(Grid->StringGrid1->Cells(0, 0), QString());
    Shoot(*Grid, "channel_grid_empty.png");
}

TEST_F(ChannelGrid, AnUnlistedChannelIsNamedByItsIdAndSortsAfterTheKnown)
{
    Ids[1] = kUnlisted;
    Ids[6] = kSpeed;
    SendSlots();
    ASSERT_EQ(RowIds(), (std::vector<std::int16_t>{kSpeed, kUnlisted}));
    const ChannelGridChannel& unknown = Grid->Rows()[1];
    EXPECT_EQ(unknown.Name, "Channel 1234 not found");
    EXPECT_EQ(unknown.Abbreviation, "None");
    EXPECT_FALSE(unknown.Known);
    EXPECT_EQ(unknown.Units.GetDataType(), 22);
    EXPECT_EQ(Cell(1, 2), QStringLiteral("Channel 1234 not found"));
    EXPECT_EQ(Cell(2, 2), QStringLiteral("Unknown"));
    EXPECT_EQ(Cell(2, 1), QStringLiteral("Speed"));
    EXPECT_EQ(Cell(1, 0), QStringLiteral("Name"));
    EXPECT_EQ(Cell(2, 0), QStringLiteral("Data Type"));
    EXPECT_EQ(Cell(3, 0), QStringLiteral("Value"));
    EXPECT_TRUE(Grid->StringGrid1->isEnabled());
    for (const int order : {1, 2}) {
        Grid->SetSortOrder(order, nullptr);
        EXPECT_EQ(RowIds().back(), kUnlisted) << order;
    }
}

TEST_F(ChannelGrid, EachOrderIsStableAndCaseBlind)
{
    Ids[0] = 1235;
    Ids[1] = kUnlisted;
    Ids[2] = kGapSeconds;
    Ids[3] = kGapLowerCase;
    Ids[5] = kGapMilliseconds;
    Ids[7] = kBrake;
    Ids[9] = kGapSecondsToo;
    SendSlots();
    struct Case {
        int Order;
        QAction* Item;
        std::vector<std::int16_t> Expected;
    };
    const std::vector<Case> cases = {
        {0, Grid->MenuItemSortByName,
         {kBrake, kGapSeconds, kGapLowerCase, kGapMilliseconds, kGapSecondsToo, 1235, kUnlisted}},
        // Abbreviations AS, BR, GM, GS, ZZ.
        {1, Grid->MenuItemSortByAbbreviation,
         {kGapSecondsToo, kBrake, kGapMilliseconds, kGapSeconds, kGapLowerCase, 1235, kUnlisted}},
        // Temperature before Time; in Time the millisecond before the second.
        {2, Grid->MenuItemSortByDataType,
         {kBrake, kGapMilliseconds, kGapSeconds, kGapLowerCase, kGapSecondsToo, 1235, kUnlisted}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Order);
        c.Item->trigger();
        EXPECT_EQ(Grid->GetSortOrder(), c.Order);
        EXPECT_TRUE(c.Item->isChecked());
        EXPECT_EQ(RowIds(), c.Expected);
        // The grid shows them in that order.
        EXPECT_EQ(Grid->GetChannelIdAtRow(1), c.Expected.front());
        EXPECT_EQ(Grid->GetChannelIdAtRow(static_cast<int>(c.Expected.size())), c.Expected.back());
        EXPECT_EQ(Grid->GetChannelIdAtRow(static_cast<int>(c.Expected.size()) + 1), -1);
    }
    Grid->SetSortOrder(3, nullptr);
    EXPECT_EQ(Grid->GetSortOrder(), 2);
}

TEST_F(ChannelGrid, AChannelInTwoSlotsShowsEachSlotsValueAndOnlyChangedTextIsWritten)
{
    Ids[3] = kSpeed;
    Ids[7] = kSpeed;
    Ids[4] = kLapTime;
    Grid->SetSortOrder(2, nullptr);
    SendSlots();
    ASSERT_EQ(Grid->Rows().size(), 3u);
    SetSlotValue(30, Store, 3);
    SetSlotValue(70, Store, 7);
    SetSlotValue(6543, Store, 4); // 65.43 s
    PostValues();
    // Speed before Time; the two speeds in slot order.
    EXPECT_EQ(Cell(3, 1), QStringLiteral("30 km/h"));
    EXPECT_EQ(Cell(3, 2), QStringLiteral("70 km/h"));
    EXPECT_EQ(Cell(3, 3), QStringLiteral("01:05.43"));

    int changes = 0;
    QObject::connect(Grid->StringGrid1->model(), &QAbstractItemModel::dataChanged, [&] { ++changes; });
    SetSlotValue(71, Store, 7);
    PostValues();
    EXPECT_EQ(Cell(3, 2), QStringLiteral("71 km/h"));
    EXPECT_EQ(changes, 1);
}

TEST_F(ChannelGrid, EndOfLapWaitsForTheNextSlotTable)
{
    Ids[3] = kSpeed;
    Ids[kTelemetryRealTimeSlots + 5] = kRpm;
    SendSlots();
    Store.Values16[3] = 40;
    Store.EndOfLapValues[3] = 12;
    Grid->SetEndOfLap(true);
    EXPECT_EQ(RowIds(), (std::vector<std::int16_t>{kSpeed}));
    // The rows stay, the values are the end-of-lap values of their slots.
    PostValues();
    EXPECT_EQ(Cell(3, 1), QStringLiteral("12 km/h"));

    Store.EndOfLapValues[5] = 3000;
    SendSlots();
    EXPECT_EQ(RowIds(), (std::vector<std::int16_t>{kRpm}));
    PostValues();
    EXPECT_EQ(Cell(3, 1), QStringLiteral("3000"));
}

TEST_F(ChannelGrid, AWarningMarksOnlyItsRowRedAndTheSelectedRowGetsARedBackground)
{
    Ids[1] = kSpeed;
    Ids[2] = kRpm;
    Ids[3] = kBrakeTemp;
    SendSlots(); // Brake Temperature, Engine Speed, Vehicle Speed
    ASSERT_EQ(RowIds(), (std::vector<std::int16_t>{kBrakeTemp, kRpm, kSpeed}));
    PostValues();

    auto list = std::make_shared<CTelemetryWarningList>();
    CTelemetryWarning warning;
    COMPARISON comparison;
    comparison.Channel = kSpeed;
    comparison.Operator = COMPARE_GREATER;
    warning.AddCondition(comparison);
    list->Add(warning);
    list->SetActive(0, true);
    PostWarningList(Grid.get(), list);
    QCoreApplication::sendPostedEvents(Grid.get(), WM_TELEMETRY_WARNINGS);
    EXPECT_TRUE(Grid->Rows()[2].InWarning);
    EXPECT_FALSE(Grid->Rows()[0].InWarning);
    EXPECT_FALSE(Grid->Rows()[1].InWarning);

    Grid->StringGrid1->setCurrentCell(1, 0);
    EXPECT_EQ(CountPixels(2, Red), 0);
    EXPECT_GT(CountPixels(3, Red), 0) << "the warned row's text is red";
    const int textOnly = CountPixels(3, Red);
    Grid->StringGrid1->setCurrentCell(3, 0);
    EXPECT_GT(CountPixels(3, Red), 4 * textOnly) << "the selected warned row is red behind its text";
    EXPECT_EQ(CountPixels(1, Red), 0);
    Shoot(*Grid, "channel_grid_warning.png");

    // The warning over: the mark goes.
    list = std::make_shared<CTelemetryWarningList>(*list);
    list->SetActive(0, false);
    PostWarningList(Grid.get(), list);
    QCoreApplication::sendPostedEvents(Grid.get(), WM_TELEMETRY_WARNINGS);
    EXPECT_FALSE(Grid->Rows()[2].InWarning);
}

TEST_F(ChannelGrid, IconsAddAColumnAndTheCallbackChoosesTheIcon)
{
    Ids[1] = kSpeed;
    Ids[2] = kRpm;
    SendSlots();
    EXPECT_EQ(Grid->GetColumnCount(), 3);
    EXPECT_EQ(Grid->StringGrid1->columnCount(), 3);
    EXPECT_EQ(Grid->GridColumn(1), 0);
    EXPECT_EQ(Grid->StringGrid1->Cells(0, 1), QStringLiteral("Engine Speed"));
    EXPECT_EQ(Grid->GetChannelIdAtRow(0), -1);

    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(16, 16, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const TFormChannelGrid::ImageList images{QIcon(), QIcon(QPixmap::fromImage(red)),
                                             QIcon(QPixmap::fromImage(blue))};
    Grid->SetImageList(&images);
    Grid->NormalImageIndex = 1;
    Grid->StateImageIndex = 2;
    Grid->SetChannelStateCallback([](std::int16_t channel) { return channel == kSpeed ? 1 : 0; });
    SendSlots();
    EXPECT_EQ(Grid->StringGrid1->columnCount(), 4);
    EXPECT_EQ(Grid->StringGrid1->Cells(1, 1), QStringLiteral("Engine Speed"));
    Grid->StringGrid1->setCurrentCell(-1, -1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    const QImage shot = Grid->StringGrid1->viewport()->grab().toImage();
    const auto iconAt = [&](int row) {
        const QRect rect = Grid->StringGrid1->visualItemRect(Grid->StringGrid1->item(row, 1));
        return shot.pixel(3, rect.top() + 3);
    };
    EXPECT_EQ(QColor(iconAt(1)), QColor(Qt::red)) << "normal icon for engine speed";
    EXPECT_EQ(QColor(iconAt(2)), QColor(Qt::blue)) << "state icon for vehicle speed";
}

} // namespace
