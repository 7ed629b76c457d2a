// The CAN database chooser on a 1366 x 768 screen (this executable's
// offscreen screen): it opens within the screen, and every reason and
// warning it gives is shown whole in its column, wrapped where it is
// longer than the room the window has.
#include "channels/dictionary/channel_list.h"
#include "channels/units/data_types.h"
#include "channels/units/display_units.h"
#include "comms/dbc_reader.h"
#include "commssetup/can_signal_fit.h"
#include "commssetup/windows/can_database_choice_model.h"
#include "commssetup/windows/form_can_database_import.h"
#include "tests/channels/channel_test_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QTreeView>

#include <cmath>
#include <string>

namespace {

// Spare unitless channels of steps of 0.01 and temperature ones of 0.1 C.
ChannelList Spares()
{
    ChannelList list;
    std::int16_t id = 2000;
    for (const auto& [dataType, exponent] : {std::pair(dtUnitless, -2), std::pair(dtTemperature, -1)}) {
        for (int n = 0; n < 4; ++n, ++id) {
            CHANNEL_LIST_ENTRY entry = chantest::Entry(id, "Spare " + std::to_string(id));
            entry.DataType = static_cast<std::int16_t>(dataType);
            entry.Units = DisplayUnits::GetBaseUnits(dataType).GetUnits();
            entry.DecimalExponent = static_cast<std::int16_t>(exponent);
            entry.UserDefined = 1;
            list.AddChannel(entry);
        }
    }
    return list;
}

// The lines the text takes in the width, and whether each fits it.
struct Laid {
    qreal Height = 0;
    bool Fits = true;
};

Laid Lay(const QString& text, const QFont& font, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    Laid laid;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        laid.Height += line.height();
        laid.Fits = laid.Fits && line.naturalTextWidth() <= width;
    }
    layout.endLayout();
    return laid;
}

TEST(CanDatabaseChooserFit, TheScreenIsTheSmallOne)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
}

// The longest reasons and warnings the import gives: raw values no channel
// holds, a coarser channel for the raw values, the byte order. Extended
// identifiers, for the template's.
TEST(CanDatabaseChooserFit, EveryReasonAndWarningIsShownWhole)
{
    const DbcReading reading = ReadDbcText(
        "BU_: Powertrain_Control_Module\n"
        "BO_ 2566869221 Engine_Management_Status_Long_Name: 8 Powertrain_Control_Module\n"
        " SG_ Crankshaft_Revolution_Counter : 7|16@0+ (1,0) [0|65535] \"\" X\n"
        " SG_ Oil_Pressure_Sensor_Raw : 16|16@1+ (1,0) [0|65535] \"\" X\n"
        " SG_ Vehicle_Identification_Serial : 39|32@0+ (1,0) [0|4294967295] \"\" X\n"
        "BO_ 2147484928 Chassis_Thermal: 8 Powertrain_Control_Module\n"
        " SG_ Coolant_Temperature_Fine : 7|16@0+ (0.01,0) [0|655.35] \"C\" X\n"
        " SG_ Gear : 23|8@0+ (1,0) [0|8] \"\" X\n"
        "BO_ 2147484929 Chassis_Dynamics: 8 Powertrain_Control_Module\n"
        " SG_ Yaw_Rate : 7|16@0- (0.0625,0) [-2048|2047.9375] \"deg/s\" X\n"
        " SG_ Lambda_Sensor_Heater_Duty : 48|8@1+ (0.5,0) [0|127.5] \"lambda\" X\n"
        "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 10000;\nBA_ \"GenMsgCycleTime\" BO_ 2147484928 20;\n");
    ASSERT_TRUE(reading.Parsed()) << reading.Error;
    const ChannelList channels = Spares();
    const CanChannelPool pool(channels, nullptr, {});
    CanDatabaseJudgement judgement;
    ASSERT_TRUE(JudgeCanDatabase(reading.Database, pool, true, judgement));
    TFormCanDatabaseImport chooser(nullptr, reading.Database, pool, judgement, QStringLiteral("powertrain.dbc"));
    chooser.show();

    const QRect area = chooser.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(chooser.frameGeometry()))
        << chooser.frameGeometry().width() << " x " << chooser.frameGeometry().height();
    QTreeView* tree = chooser.TreeSignals;
    const QAbstractItemModel* model = tree->model();
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    const int viewport = tree->viewport()->width();
    int texts = 0;
    int longest = 0;
    for (int m = 0; m < model->rowCount(); ++m) {
        const QModelIndex message = model->index(m, 0);
        for (int s = -1; s < model->rowCount(message); ++s) {
            for (const int column : {CanDatabaseChoiceModel::ColumnReason, CanDatabaseChoiceModel::ColumnWarning}) {
                const QModelIndex cell = s < 0 ? model->index(m, column) : model->index(s, column, message);
                const QString text = cell.data().toString();
                if (text.isEmpty())
                    continue;
                SCOPED_TRACE(text.toStdString());
                ++texts;
                longest = std::max(longest, static_cast<int>(text.size()));
                const QRect at = tree->visualRect(cell);
                // In sight without scrolling sideways, and laid out whole in its cell.
                EXPECT_GE(at.left(), 0);
                EXPECT_LE(at.right(), viewport - 1) << "the view is " << viewport << " wide";
                const Laid laid = Lay(text, tree->font(), at.width() - 2 * margin);
                EXPECT_TRUE(laid.Fits);
                EXPECT_LE(std::ceil(laid.Height), at.height());
            }
        }
    }
    // Three messages' counts; the Intel signal's, the serial number's and the
    // yaw rate's reasons; the fine temperature's warning.
    EXPECT_EQ(texts, 3 + 4);
    // The texts that need wrapping at this width.
    EXPECT_GT(longest, 200);
    EXPECT_TRUE(chooser.grab().save(kvrtest::ArtefactPath(QStringLiteral("can-database-chooser-1366x768.png"))));
}

} // namespace
