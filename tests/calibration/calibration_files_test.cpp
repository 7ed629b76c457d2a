/*
 * Exercises calibration table files at three levels: translating method codes and file names,
 * applying an in-memory table to a pin, and saving a pin's table to disk and loading it back. The
 * pin tests go through a fixture that installs the calibration model first, then builds pins with
 * a known two-row table. ApplyToPin reports through the fixture's two flags and warning text,
 * while the table it leaves is read back from the pin through the interface. Refusals are checked
 * by exception type or message, and in several cases also by the pin's unchanged state.
 */
#include "calibration_test_support.h"

#include "calibration/cal_table_file.h"
#include "calibration/calibration_model.h"
#include "calibration/editors/calibration_files.h"
#include "calibration/pin_helpers.h"
#include "calibration/table_style_calibration.h"
#include "device/calibration_interfaces.h"
#include "device/interface_id.h"
#include "platform/conversion_errors.h"
#include "tests/support/fifo_guard.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

using namespace caltest;

namespace {

// An analog pin measuring absolute volts with a two-row table, on a channel
// of the data type and decimal exponent.
class ApplyFixture : public ::testing::Test {
protected:
    void SetUp() override { InstallCalibrationModel(); }

    // Pins are held by pointer, so references returned earlier stay valid when a later call grows
    // the vector. The starting rows are 0 to 0 and 5000 to 100. With a channel exponent of -1 the
    // last output stands for 10.0.
    CCalPin& MakePin(int inputType, std::int16_t dataType, std::int16_t exponent)
    {
        auto& pin = *pins.emplace_back(std::make_unique<CCalPin>(inputType));
        pin.Method = 2;
        pin.WithChannel(dataType, 0, exponent);
        auto* table = new CBasicCalTableStyleCalibration(&pin);
        table->SetRowCount(2);
        table->SetDeviceValue(0, 0);
        table->SetChannelValue(0, 0);
        table->SetDeviceValue(1, 5000);
        table->SetChannelValue(1, 100);
        pin.SetCalibration(table);
        return pin;
    }

    // Points are in display units, not device counts: on a pin with method 2 an input of 0.5 ends
    // up as device value 500.
    static CKvrCalTable Table(std::int32_t method, std::int32_t outputType, std::vector<CalPoint> points)
    {
        CKvrCalTable table;
        table.MeasurementMethod = method;
        table.InputUnits = DisplayUnits(16, 0, 0, -1);
        table.OutputUnits = DisplayUnits(outputType, 0, 0, -1);
        table.Points = std::move(points);
        return table;
    }

    // The result is dereferenced unchecked, so the pin must already carry a table style
    // calibration.
    static ICalTableStyleCalibration& Rows(CCalPin& pin)
    {
        return *InterfaceOf<ICalTableStyleCalibration>(pin.GetCalibration());
    }

    std::vector<std::unique_ptr<CCalPin>> pins;
    bool clipped = false;
    bool truncated = false;
    std::string warnings;
};

// The mapping is not one to one: file codes 10 and 40 both give method 1, and 80 and 90 both give
// 5, so a file code cannot be recovered from the pin method.
TEST(CalibrationFileRecords, VersionOneMethodCodesTranslate)
{
    const std::pair<std::int16_t, std::int16_t> codes[] = {
        {0, 0},  {10, 1}, {20, 2},  {30, 3},  {40, 1},  {50, 7},   {70, 4},   {80, 5},
        {90, 5}, {100, 11}, {110, 11}, {120, 10}, {130, 9}, {140, 6}, {150, 12}, {160, 13}};
    for (const auto& [file, pinMethod] : codes) {
        // Starting at -1, which no row expects, exposes a translation that returns true without
        // writing its result.
        std::int16_t method = -1;
        EXPECT_TRUE(TranslateMeasurementMethod(file, method)) << file;
        EXPECT_EQ(method, pinMethod) << file;
    }
    // 60 is a gap among the multiples of ten, 5 falls between codes, and -1 and 170 lie outside
    // the range.
    for (const std::int16_t unsupported : {60, -1, 5, 170}) {
        std::int16_t method = -1;
        EXPECT_THROW(TranslateMeasurementMethod(unsupported, method), EConvertError) << unsupported;
    }
}

// The name runs from after the last slash to the last dot behind it. Dots in a directory therefore
// do not count, "sensor.v2.C2P" loses only its final part, and ".C2P" leaves an empty name.
TEST(CalibrationFileRecords, ExtensionAndCalibrationName)
{
    EXPECT_EQ(MakeCalFileExtension(0, '2'), "C2T");
    EXPECT_EQ(MakeCalFileExtension(1, '2'), "C2P");
    EXPECT_EQ(CalibrationNameFromFile("/home/me/Calibration Tables/Oil Pressure.C2P"), "Oil Pressure");
    EXPECT_EQ(CalibrationNameFromFile("Oil Pressure.C2P"), "Oil Pressure");
    EXPECT_EQ(CalibrationNameFromFile(".C2P"), "");
    EXPECT_EQ(CalibrationNameFromFile("/a.b/sensor.v2.C2P"), "sensor.v2");
    EXPECT_EQ(CalibrationNameFromFile("/a.b/sensor"), "sensor");
}

TEST_F(ApplyFixture, MethodAndDataTypeAreCheckedBeforeThePinChanges)
{
    CCalPin& pin = MakePin(0, 1, -1);
    EXPECT_THROW(Table(4, 1, {{0, 0}, {1, 1}}).ApplyToPin(&pin, clipped, truncated, warnings),
                 EInvalidTableMethod);
    EXPECT_THROW(Table(2, 0, {{0, 0}, {1, 1}}).ApplyToPin(&pin, clipped, truncated, warnings),
                 EInvalidTableDataType);
    // Both refusals must leave method, rows and custom flag as MakePin set them, so a failed apply
    // cannot leave a half-changed pin.
    EXPECT_EQ(pin.Method, 2);
    EXPECT_EQ(Rows(pin).GetDeviceValue(1), 5000);
    EXPECT_FALSE(pin.GetCalibration()->IsCustom());

    // Lambda is also taken on the lambda input type, which does not list it.
    CCalPin& lambda = MakePin(3, 1, -1);
    // Only a method refusal fails here. Other exceptions are tolerated because the check below
    // needs no more than the method having been stored as 7.
    try {
        Table(7, 1, {{0, 0}, {1, 1}}).ApplyToPin(&lambda, clipped, truncated, warnings);
    } catch (const EInvalidTableMethod&) {
        ADD_FAILURE() << "lambda refused on the lambda input";
    } catch (const Exception&) {
    }
    EXPECT_EQ(lambda.Method, 7);
}

// With exponent -2 a display value is multiplied by 100 to get the stored one. 327.67 gives 32767,
// exactly the int16 limit, while 400.0 would give 40000 and is held at 32767.
TEST_F(ApplyFixture, OutputsBeyondTheChannelResolutionAreTruncated)
{
    CCalPin& pin = MakePin(0, 1, -2);
    Table(2, 1, {{0.5, 100.0}, {1.0, 327.67}, {2.0, 400.0}}).ApplyToPin(&pin, clipped, truncated, warnings);
    EXPECT_TRUE(truncated);
    EXPECT_FALSE(clipped);
    ASSERT_EQ(Rows(pin).GetRowCount(), 3);
    EXPECT_EQ(Rows(pin).GetChannelValue(0), 10000);
    EXPECT_EQ(Rows(pin).GetChannelValue(1), 32767);
    EXPECT_EQ(Rows(pin).GetChannelValue(2), 32767);
    EXPECT_EQ(Rows(pin).GetDeviceValue(0), 500);
    EXPECT_EQ(Rows(pin).GetDeviceValue(2), 2000);
    EXPECT_TRUE(pin.GetCalibration()->IsCustom());

    // The row at the limit stays and only the one beyond it goes, which also shows that reaching
    // 32767 exactly does not count as truncation.
    Table(2, 1, {{0.5, 100.0}, {1.0, 327.67}}).ApplyToPin(&pin, clipped, truncated, warnings);
    EXPECT_FALSE(truncated) << "the flags start cleared";
}

TEST_F(ApplyFixture, InputsBeyondThePinRangeAreClipped)
{
    CCalPin& pin = MakePin(0, 1, 0);
    Table(2, 1, {{0.0, 0.0}, {20.0, 10.0}}).ApplyToPin(&pin, clipped, truncated, warnings);
    EXPECT_FALSE(clipped);
    // An open resistance input pulls up to almost 5 V, above input 32's 2.5 V.
    CCalPin& low = MakePin(32, 1, 0);
    Table(6, 1, {{100.0, 0.0}, {1e9, 10.0}}).ApplyToPin(&low, clipped, truncated, warnings);
    EXPECT_TRUE(clipped);
    // Clipping alters the value but does not refuse the table: the pin still moves from method 2
    // to 6.
    EXPECT_EQ(low.Method, 6);
    EXPECT_EQ(Rows(low).GetDeviceValue(1), 4095);
}

TEST_F(ApplyFixture, MoreRowsThanTheCalibrationHoldsAreRefused)
{
    CCalPin& pin = MakePin(0, 1, 0);
    std::vector<CalPoint> points;
    // Twenty-two rows, the last being 10.5 to 21, exceed the capacity. The pin must keep its
    // original two.
    for (int i = 0; i < 22; ++i)
        points.emplace_back(i * 0.5, i);
    try {
        Table(2, 1, points).ApplyToPin(&pin, clipped, truncated, warnings);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Calibration table contains too many rows.");
    }
    EXPECT_EQ(Rows(pin).GetRowCount(), 2);
}

TEST_F(ApplyFixture, InputRangeOfAnAdjustableTable)
{
    // range is the index the pin should end up with, not the factor: gain 2 is index 1 and gain 4
    // is index 2. Small deviations such as 4.0005 or 1.0009 still match, while 3.0 falls back to
    // index 0 with a warning.
    struct Case {
        int inputType;
        double gain;
        std::int16_t range;
        const char* warning;
    };
    const char* unsupported = "This calibration was designed with an input range not supported by this pin.";
    const char* notAdjustable = "This calibration was designed for a pin with an adjustable input range. "
                                "The selected pin does not support input range adjustment.";
    // Input type 8 offers the ranges 1, 2, 4 ... 64; type 0 none.
    for (const Case c : {Case{8, 2.0, 1, ""}, Case{8, 4.0005, 2, ""}, Case{8, 3.0, 0, unsupported},
                         Case{0, 1.0, 0, ""}, Case{0, 1.0009, 0, ""}, Case{0, 2.0, 0, notAdjustable}}) {
        CCalPin& pin = MakePin(c.inputType, 1, 0);
        // No case expects 5, so a range that was never written shows up, even where index 0 is the
        // answer.
        pin.Gain = 5;
        CKvrCalTable table = Table(2, 1, {{0.0, 0.0}, {0.5, 10.0}});
        table.HasGain = true;
        table.Gain = c.gain;
        warnings.clear();
        table.ApplyToPin(&pin, clipped, truncated, warnings);
        EXPECT_EQ(pin.Gain, c.range) << c.inputType << " " << c.gain;
        EXPECT_EQ(warnings, c.warning) << c.inputType << " " << c.gain;
    }
}

TEST_F(ApplyFixture, SavedTemperatureLoadsBackWithinDeviceRounding)
{
    CCalPin& pin = MakePin(0, 0, -1);
    Rows(pin).SetRowCount(3);
    const std::int32_t devices[] = {123, 4567, 15000};
    // Stored temperatures in tenths: with exponent -1, -400 means -40.0. The negative row checks
    // that the sign survives the file.
    const std::int32_t channels[] = {-400, 250, 1500};
    for (int i = 0; i < 3; ++i) {
        Rows(pin).SetDeviceValue(i, devices[i]);
        Rows(pin).SetChannelValue(i, channels[i]);
    }
    std::int32_t dataType = -1;
    // Also fills in data type 0, from which the extension below becomes C2T.
    ASSERT_TRUE(CanLoadCalibrationFile({&pin}, &dataType));
    QTemporaryDir dir;
    const std::string path = dir.filePath("Oil Temp." + QString::fromStdString(MakeCalFileExtension(dataType, '2')))
                                 .toStdString();
    SaveCalibrationFileFromPin(&pin, path);
    // The file has a fixed part of 400 bytes plus 16 for each row, so three rows make 448.
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).size(), 400 + 16 * 3);
    // Saving renames the pin's calibration after the file.
    EXPECT_EQ(pin.GetCalibration()->GetName(), "Oil Temp");

    // Values, row count and name are all spoiled so that the load has to restore each of them. The
    // cells are zeroed before the count shrinks, while all three rows still exist.
    for (int i = 0; i < 3; ++i) {
        Rows(pin).SetDeviceValue(i, 0);
        Rows(pin).SetChannelValue(i, 0);
    }
    Rows(pin).SetRowCount(1);
    pin.GetCalibration()->SetName("other");
    CalFileApplyResult result;
    ApplyCalibrationFileToPin(path, &pin, result);
    EXPECT_FALSE(result.Version1);
    EXPECT_FALSE(result.InputsClipped);
    EXPECT_FALSE(result.OutputsTruncated);
    ASSERT_EQ(Rows(pin).GetRowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // Device values may return one count off after conversion to file units and back; channel
        // values must match exactly.
        EXPECT_NEAR(Rows(pin).GetDeviceValue(i), devices[i], 1) << i;
        EXPECT_EQ(Rows(pin).GetChannelValue(i), channels[i]) << i;
    }
    EXPECT_EQ(pin.GetCalibration()->GetName(), "Oil Temp");
}

// Loading and saving must give the same message. The directory itself is absent, so saving cannot
// simply create the file.
TEST_F(ApplyFixture, MissingFilesAreReportedByPath)
{
    CCalPin& pin = MakePin(0, 0, -1);
    CalFileApplyResult result;
    try {
        ApplyCalibrationFileToPin("/nonexistent/x.C2T", &pin, result);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Could not open file \"/nonexistent/x.C2T\"");
    }
    try {
        SaveCalibrationFileFromPin(&pin, "/nonexistent/x.C2T");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Could not open file \"/nonexistent/x.C2T\"");
    }
    // A pipe is refused without waiting on it.
    kvrtest::FifoGuard pipe(QStringLiteral("x.C2T"));
    ASSERT_TRUE(pipe.Made());
    EXPECT_THROW(ApplyCalibrationFileToPin(pipe.Path(), &pin, result), Exception);
    EXPECT_FALSE(pipe.Blocked());
}

// Pins can share a file when input type and channel data type agree. The exponent may differ, as
// it does between a and b. An empty list, a null pin or a pin without a channel gives false.
TEST_F(ApplyFixture, PinsThatCanShareOneFile)
{
    CCalPin& a = MakePin(0, 1, 0);
    CCalPin& b = MakePin(0, 1, -1);
    CCalPin& otherType = MakePin(0, 0, 0);
    CCalPin& otherInput = MakePin(2, 1, 0);
    CCalPin& noChannel = MakePin(0, 1, 0);
    noChannel.Channel.reset();
    std::int32_t dataType = -1;
    EXPECT_FALSE(CanLoadCalibrationFile({}, &dataType));
    EXPECT_TRUE(CanLoadCalibrationFile({&a, &b}, &dataType));
    EXPECT_EQ(dataType, 1);
    EXPECT_FALSE(CanLoadCalibrationFile({&a, &otherType}));
    EXPECT_FALSE(CanLoadCalibrationFile({&a, &otherInput}));
    EXPECT_FALSE(CanLoadCalibrationFile({&a, &noChannel}));
    EXPECT_FALSE(CanLoadCalibrationFile({&a, nullptr}));
    // a and b were accepted above, so this flag on one pin alone is what turns the answer around.
    b.GetCalibration()->SetFileLoadable(false);
    EXPECT_FALSE(CanLoadCalibrationFile({&a, &b}));
}

} // namespace
