/*
 * Checks the base calibration and its table-style extension: flags, naming, equality, cloning,
 * validity and the saved body. SaveBody and LoadBody carry an object through bytes, and the
 * results are compared with blocks assembled separately, so an error shared by writer and reader
 * would still show. The table has 21 rows of fixed storage with a separate row count, which
 * decides what equality compares but does not erase the rows beyond it.
 */
#include "calibration_test_support.h"

#include "calibration/analog_table_calibrations.h"
#include "calibration/calibration_base.h"
#include "calibration/table_style_calibration.h"
#include "device/interface_id.h"
#include "foundation/file_exceptions.h"
#include "foundation/stream_io.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace caltest;

namespace {

TEST(BasicCalibration, AnswersOnlyItsOwnInterface)
{
    CBasicCalibration calibration;
    ICalibration* asked = &calibration;
    EXPECT_EQ(InterfaceOf<ICalibration>(asked), static_cast<ICalibration*>(&calibration));
    EXPECT_EQ(InterfaceOf<ICalTableStyleCalibration>(asked), nullptr);
    EXPECT_EQ(InterfaceOf<ILevelsStyleCalibration>(asked), nullptr);
    EXPECT_EQ(calibration.GetInputPin(), nullptr);
    EXPECT_TRUE(calibration.IsEditable());
    EXPECT_TRUE(calibration.IsFileLoadable());
    EXPECT_FALSE(calibration.IsCustom());
}

TEST(BasicCalibration, EqualityComparesNameAndCustomOnly)
{
    // Different pins and a different editable flag must not affect the result.
    CCalPin pinA;
    CCalPin pinB;
    CBasicCalibration a(&pinA);
    CBasicCalibration b(&pinB);
    a.SetName("Wide band");
    b.SetName("Wide band");
    b.SetEditable(false);
    EXPECT_TRUE(a.IsEqual(&b));
    // The longer name shares its whole beginning with the other, so a comparison of the common
    // prefix alone would wrongly pass.
    b.SetName("Wide bandX");
    EXPECT_FALSE(a.IsEqual(&b));
    b.SetName("Wide band");
    b.SetCustom(true);
    EXPECT_FALSE(a.IsEqual(&b));
}

TEST(BasicCalibration, ResetKeepsPinAndFlags)
{
    CCalPin pin;
    CBasicCalibration calibration(&pin);
    calibration.SetName("x");
    calibration.SetCustom(true);
    calibration.SetEditable(false);
    calibration.Reset();
    EXPECT_EQ(calibration.GetName(), "");
    EXPECT_FALSE(calibration.IsCustom());
    EXPECT_FALSE(calibration.IsEditable());
    EXPECT_EQ(calibration.GetInputPin(), &pin);
}

TEST(BasicCalibration, CloneHasNewIdAndTheGivenPin)
{
    CCalPin pin;
    CBasicCalibration source(&pin);
    source.SetName("n");
    source.SetFileLoadable(false);
    // The copy is bound to the argument and not to the source's pin, so null leaves it unbound. It
    // gets an id of its own, which equality ignores.
    CalibrationPtr copy(source.Clone(nullptr));
    EXPECT_EQ(copy->GetInputPin(), nullptr);
    EXPECT_NE(copy->GetId(), source.GetId());
    EXPECT_EQ(copy->GetName(), "n");
    EXPECT_FALSE(copy->IsFileLoadable());
    EXPECT_TRUE(source.IsEqual(copy.get()));
}

TEST(BasicCalibration, ValidOnlyOnALambdaInputMeasuringLambda)
{
    CBasicCalibration unbound;
    EXPECT_FALSE(unbound.IsValid());
    CCalPin lambda(3);
    CBasicCalibration calibration(&lambda);
    // Validity is read from the pin at each call: changing the method from 2 to 7 flips the answer
    // without touching the calibration.
    lambda.Method = 2;
    EXPECT_FALSE(calibration.IsValid());
    lambda.Method = 7;
    EXPECT_TRUE(calibration.IsValid());
}

TEST(BasicCalibration, BodyIsTheCommonBlockAndRoundTrips)
{
    CBasicCalibration source;
    source.SetName("Sensor");
    source.SetCustom(true);
    source.SetEditable(false);
    const std::string body = SaveBody(source);
    EXPECT_EQ(body, CommonBlock("Sensor", true, false, true));
    CBasicCalibration target;
    LoadBody(target, body);
    EXPECT_EQ(target.GetInputPin(), nullptr);
    EXPECT_TRUE(target.IsEqual(&source));
    // The editable flag is checked separately because IsEqual does not look at it.
    EXPECT_FALSE(target.IsEditable());
    EXPECT_EQ(SaveBody(target), body);
}

TEST(BasicCalibration, NameLengthLimit)
{
    CBasicCalibration source;
    source.SetName(std::string(10240, 'a'));
    CBasicCalibration target;
    LoadBody(target, SaveBody(source));
    EXPECT_EQ(target.GetName().size(), 10240u);
    // The limit applies when saving: SetName accepts 10241 characters, and writing them throws.
    source.SetName(std::string(10241, 'a'));
    EXPECT_THROW(SaveBody(source), EFileWrite);
}

TEST(BasicCalibration, ShortBodyIsAFormatError)
{
    const std::string body = CommonBlock("abc");
    CBasicCalibration target;
    // Losing a single byte at the end must raise the format error, not load a partial object.
    EXPECT_THROW(LoadBody(target, body.substr(0, body.size() - 1)), EFileFormat);
}

TEST(TableStyleCalibration, RowCountIsBoundedWhereUsed)
{
    CBasicCalTableStyleCalibration table;
    EXPECT_EQ(table.GetRowCount(), 0);
    // A count above 21 is cut to 21, while -1 is stored unchanged.
    table.SetRowCount(30);
    EXPECT_EQ(table.GetRowCount(), 21);
    table.SetRowCount(-1);
    EXPECT_EQ(table.GetRowCount(), -1);
    // Valid rows are 0 to 20. Writes outside them are ignored and reads there give 0.
    table.SetDeviceValue(21, 5);
    table.SetChannelValue(-1, 5);
    EXPECT_EQ(table.GetDeviceValue(21), 0);
    EXPECT_EQ(table.GetChannelValue(-1), 0);
    table.SetRowCount(2);
    // Access is limited by the storage and not by the count, so row 5 works with a count of 2.
    table.SetDeviceValue(5, 7);
    EXPECT_EQ(table.GetDeviceValue(5), 7);
}

TEST(TableStyleCalibration, ShrinkingAndGrowingKeepsTheRows)
{
    CBasicCalTableStyleCalibration table;
    table.SetRowCount(3);
    table.SetDeviceValue(1, 11);
    table.SetChannelValue(2, 22);
    // Changing the count does not clear any storage, so the old values reappear once it grows
    // again.
    table.SetRowCount(1);
    table.SetRowCount(3);
    EXPECT_EQ(table.GetDeviceValue(1), 11);
    EXPECT_EQ(table.GetChannelValue(2), 22);
}

// A table body with the given stored row count.
std::string TableBody(std::int16_t rows)
{
    // The 42 integers are 21 device and 21 channel values. Writing i * 3 makes them all different,
    // so a misplaced one is noticed.
    std::ostringstream out(std::ios::binary);
    const std::string common = CommonBlock();
    out.write(common.data(), static_cast<std::streamsize>(common.size()));
    for (int i = 0; i < 42; ++i)
        WriteStreamInt(out, i * 3);
    WriteStreamShort(out, rows);
    return out.str();
}

TEST(TableStyleCalibration, StoredRowCountSavesBackAsStored)
{
    // 25 is above the limit and -1 below zero; both must be written back as loaded, or saving
    // would alter the body.
    for (std::int16_t stored : {std::int16_t {25}, std::int16_t {-1}, std::int16_t {3}}) {
        const std::string body = TableBody(stored);
        EXPECT_EQ(body.size(), CommonBlock().size() + 170);
        CBasicCalTableStyleCalibration table;
        LoadBody(table, body);
        EXPECT_EQ(SaveBody(table), body) << stored;
        // Channel value 20 is the last integer, number 41, so it holds 41 * 3 = 123 whatever the
        // count says.
        EXPECT_EQ(table.GetChannelValue(20), 41 * 3) << "rows past the count are kept";
        CalibrationPtr copy(table.Clone(nullptr));
        // Cloning does apply the upper limit: 25 becomes 21, while -1 and 3 carry over.
        EXPECT_EQ(InterfaceOf<ICalTableStyleCalibration>(copy.get())->GetRowCount(), stored > 21 ? 21 : stored);
    }
}

TEST(TableStyleCalibration, EqualityIgnoresRowsPastTheCountAndTheEditableFlag)
{
    CBasicCalTableStyleCalibration a;
    CBasicCalTableStyleCalibration b;
    a.SetRowCount(2);
    b.SetRowCount(2);
    // Row 5 lies beyond the count of 2 and is not compared. The later change to row 1 lies inside
    // it and does break equality.
    a.SetDeviceValue(5, 1);
    b.SetEditable(false);
    EXPECT_TRUE(a.IsEqual(&b));
    b.SetRowCount(3);
    EXPECT_FALSE(a.IsEqual(&b));
    b.SetRowCount(2);
    b.SetChannelValue(1, 9);
    EXPECT_FALSE(a.IsEqual(&b));
}

TEST(TableStyleCalibration, DifferentClassesWithOneTableAreUnequalBothWays)
{
    CBasicCalTableStyleCalibration basic;
    CAvAnglePercentCalibration angle;
    basic.SetRowCount(2);
    angle.SetRowCount(2);
    EXPECT_FALSE(basic.IsEqual(&angle));
    EXPECT_FALSE(angle.IsEqual(&basic));
    // Comparing an object with itself shows that the refusals above come from the class, not from
    // the table contents.
    EXPECT_TRUE(basic.IsEqual(&basic));
}

TEST(TableStyleCalibration, AnswersTheTableInterfaceAndDescribesItself)
{
    CBasicCalTableStyleCalibration table;
    ICalibration* asked = &table;
    EXPECT_EQ(InterfaceOf<ICalTableStyleCalibration>(asked), static_cast<ICalTableStyleCalibration*>(&table));
    EXPECT_EQ(InterfaceOf<ILevelsStyleCalibration>(asked), nullptr);
    EXPECT_EQ(table.GetDescription(), "Calibrated");
}

} // namespace
