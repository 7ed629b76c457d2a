/*
 * Checks TNumericList, a gauge whose grid holds fixed placeholder texts that incoming values do
 * not alter. The tests compare the cells and the rendered picture around a new value, send the
 * list through the component writer and reader, and open its two dialogs with scripted answers.
 * They also pin down that the gauge window keeps the menu items for adding a list hidden.
 */
#include "telemetry/gauges/numeric_list.h"

#include "app/controls/std_controls.h"
#include "app/controls/string_grid_owner_draw.h"
#include "telemetry/gauges/component_stream.h"
#include "telemetry/gauges/form_numeric_list_channel_options.h"
#include "telemetry/gauges/form_numeric_list_options.h"
#include "telemetry/gauges/gauge_stream_class.h"
#include "telemetry/gauges/stream_properties.h"
#include "tests/telemetry/gauges/gauge_test_support.h"

#include <QAction>

#include <sstream>

namespace {

using namespace gaugetest;

// Copies the grid row by row, so a cell stands at row * columnCount + column. In the grid of 5
// rows and 4 columns, column 3 of row 4 is entry 19, the last one.
std::vector<QString> Cells(const TNumericList& list)
{
    std::vector<QString> cells;
    for (int row = 0; row < list.Grid->rowCount(); ++row) {
        for (int column = 0; column < list.Grid->columnCount(); ++column)
            cells.push_back(list.Grid->Cells(column, row));
    }
    return cells;
}

class NumericList : public GaugeTest {};

TEST_F(NumericList, AGridOfPlaceholdersThatNoValueChanges)
{
    QWidget window;
    window.resize(300, 300);
    window.show();
    auto* list = new TNumericList(&window, nullptr);
    list->setGeometry(0, 0, 240, 240);
    list->SetChannelId(kSpeed);
    list->show();
    ASSERT_EQ(list->Grid->rowCount(), 5);
    ASSERT_EQ(list->Grid->columnCount(), 4);
    EXPECT_EQ(list->Grid->Cells(0, 0), "NAME0");
    EXPECT_EQ(list->Grid->Cells(1, 0), "VALUE0,1");
    // Cells takes the column first, while the placeholder names the row first: Cells(3, 4) reads
    // VALUE4,3.
    EXPECT_EQ(list->Grid->Cells(3, 4), "VALUE4,3");
    // A margin of 10 on each side turns 240 into 220.
    EXPECT_EQ(list->Grid->geometry(), QRect(10, 10, 220, 220));
    EXPECT_FALSE(list->Grid->AllowFocus());
    const std::vector<QString> before = Cells(*list);
    const QImage picture = Render(*list);
    // Cleared first, so that a pending refresh could only come from the SetValue below.
    list->SetRefreshPendingFlag(false);
    list->SetValue(0, 1234, 5);
    EXPECT_FALSE(list->GetRefreshPendingFlag());
    EXPECT_EQ(Cells(*list), before);
    EXPECT_EQ(Render(*list), picture);
    Shoot(*list, "numeric_list.png");
}

TEST_F(NumericList, LayoutsCarryTheBasePropertiesOnly)
{
    TNumericList list(nullptr, nullptr);
    // An equal count means that the list adds no stored property of its own to the base gauge's;
    // only the class name tells its layouts apart.
    EXPECT_EQ(list.StreamClass().Properties.size(), GaugeBaseStreamClass().Properties.size());
    EXPECT_EQ(list.StreamClass().ClassName, "TNumericList");
    list.setGeometry(20, 30, 240, 240);
    list.SetChannelId(kRpm);
    CComponentWriter writer;
    WriteComponent(writer, list, list.StreamClass());
    TNumericList read(nullptr, nullptr);
    // The bytes go into a second, fresh list, so the geometry and channel found there can only
    // have come through the stream.
    std::istringstream in(writer.Bytes());
    CComponentReader reader(in);
    ReadComponent(reader, read, read.StreamClass());
    EXPECT_EQ(read.geometry(), QRect(20, 30, 240, 240));
    EXPECT_EQ(read.GetChannelId(), kRpm);
    EXPECT_EQ(Cells(read), Cells(list));
}

TEST_F(NumericList, ItsAddItemsStayHidden)
{
    TFormGauges window(nullptr, nullptr, nullptr);
    for (const char* name : {"MenuItemNumericList", "MenuAddNumericList"}) {
        auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_FALSE(action->isVisible()) << name;
    }
    // The add items of other gauges serve as the control: they are visible, so the two above are
    // hidden one by one and not along with a whole menu.
    for (const char* name : {"MenuItemXYGraph", "MenuAddXYGraph", "MenuItemWarningLight", "MenuAddStatusLight",
                             "MenuItemLogoDisplay", "MenuAddLogo", "MenuItemSteeringWheel", "MenuAddSteeringWheel"}) {
        auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_TRUE(action->isVisible()) << name;
    }
}

TEST_F(NumericList, TheDialogsChangeNothingAndEditOpensTheChannelOptions)
{
    TNumericList list(nullptr, nullptr);
    TFormNumericListOptions dialog(&list);
    EXPECT_EQ(dialog.windowTitle(), "Numeric List Options");
    // isHidden is true only for a widget that was hidden explicitly, so it can be asked before the
    // dialog is shown.
    EXPECT_FALSE(dialog.ButtonHelp->isHidden());
    dialog.show();
    Shoot(dialog, "numeric_list_options.png");
    ScriptedDialogs dialogs;
    dialogs.Then([](QDialog& opened) {
        auto* channel = dynamic_cast<TFormNumericListChannelOptions*>(&opened);
        EXPECT_NE(channel, nullptr);
        // EXPECT_NE records a failure but carries on, so the pointer needs its own guard before it
        // is used.
        if (channel != nullptr) {
            EXPECT_EQ(channel->windowTitle(), "Numeric List Channel Options");
            EXPECT_EQ(channel->LabelMarker1Units->text(), "--");
            channel->show();
            Shoot(*channel, "numeric_list_channel_options.png");
        }
        return int(QDialog::Accepted);
    });
    dialog.ButtonEdit->click();
    dialogs.Then([](QDialog& opened) {
        EXPECT_EQ(dynamic_cast<TFormNumericListOptions*>(&opened) != nullptr, true);
        return int(QDialog::Accepted);
    });
    list.Modified = false;
    // The accepted dialog makes ShowOptions return true, yet the list does not count as modified,
    // because the dialog sets nothing.
    EXPECT_TRUE(list.ShowOptions());
    EXPECT_FALSE(list.Modified);
}

} // namespace
