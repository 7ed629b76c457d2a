/*
 * Checks DisplayUnits, which converts between stored integers and the texts or numbers shown in a
 * chosen unit. The constructor takes data type, unit, decimal exponent and precision. A raw value
 * counts steps of ten to the exponent in the type's base unit, so raw 235 at exponent -1 is 23.5
 * celsius; with a precision such as 3, ValueToText and TextToValue work on floating values in the
 * base unit instead. The tests go through entry, display, overflow, unit lookup and the locale's
 * separators, which are read on each call.
 */
#include "channels/units/display_units.h"
#include "platform/conversion_errors.h"

#include "units_test_support.h"

#include <cmath>
#include <limits>

namespace {

class DisplayUnitsTest : public UnitsTest {};

const DisplayUnits kCelsiusTenths(0, 0, -1, -1);

} // namespace

TEST_F(DisplayUnitsTest, ConstructionCopiesTheUnitRow)
{
    const DisplayUnits f(0, 1, -1, -1);
    EXPECT_EQ(f.GetDataType(), 0);
    EXPECT_EQ(f.GetUnits(), 1);
    EXPECT_EQ(f.GetDecimalExponent(), -1);
    // The shown value is base value * multiplier / divisor + offset, so 23.5 C gives 23.5 * 9 / 5
    // + 32 = 74.3 F.
    EXPECT_EQ(f.GetMultiplier(), 9.0);
    EXPECT_EQ(f.GetDivisor(), 5.0);
    EXPECT_EQ(f.GetOffset(), 32.0);
    EXPECT_EQ(f.GetUnitsExponent(), 0);
    EXPECT_EQ(f.GetAbbreviation(), "F");
    EXPECT_EQ(f.GetUnitsName(), "fahrenheit");
    EXPECT_FALSE(f.IsRelative());

    DisplayUnits relative = f;
    // A difference between two temperatures has no zero shift, so the offset is dropped; the
    // original of the copy keeps its 32.
    relative.MakeRelative();
    EXPECT_TRUE(relative.IsRelative());
    EXPECT_EQ(relative.GetOffset(), 0.0);
    EXPECT_EQ(f.GetOffset(), 32.0);
}

TEST_F(DisplayUnitsTest, EqualityIgnoresPrecisionAndRelativeFlag)
{
    DisplayUnits relative(0, 1, -1, 3);
    relative.MakeRelative();
    EXPECT_TRUE(relative == DisplayUnits(0, 1, -1, -1));
    EXPECT_FALSE(relative != DisplayUnits(0, 1, -1, -1));
    EXPECT_TRUE(DisplayUnits(0, 1, -1, -1) != DisplayUnits(0, 1, -2, -1));
    EXPECT_TRUE(DisplayUnits(0, 1, -1, -1) != DisplayUnits(0, 0, -1, -1));
    // Data types 22 and 23 both have unit 0 at exponent 0.
    EXPECT_TRUE(DisplayUnits(22, 0, 0, -1) != DisplayUnits(23, 0, 0, -1));
}

TEST_F(DisplayUnitsTest, SmallQueries)
{
    EXPECT_EQ(kCelsiusTenths.GetDisplayDecimals(), 1);
    EXPECT_EQ(kCelsiusTenths.GetDisplayDecimals(-3), 3);
    // Decimals are minus the sum of unit exponent and decimal exponent. Millivolt has unit
    // exponent 3, so exponent 0 gives -3 and exponent -1 gives -2.
    EXPECT_EQ(DisplayUnits(16, 0, 0, -1).GetDisplayDecimals(), -3);
    EXPECT_EQ(DisplayUnits(16, 0, 0, -1).GetDisplayDecimals(-1), -2);
    EXPECT_TRUE(DisplayUnits(22, 0, 0, -1).IsUnitless());
    EXPECT_FALSE(DisplayUnits(23, 0, 0, -1).IsUnitless());
}

TEST_F(DisplayUnitsTest, TextToRaw16)
{
    DisplayUnits relative = kCelsiusTenths;
    relative.MakeRelative();
    struct Case {
        const char* what;
        DisplayUnits units;
        const char* text;
        std::int16_t raw;
    };
    // Digits beyond the shown decimals are cut from the text, so 23.45 gives 234, but a converted
    // value is rounded: 75 F is (75 - 32) * 5 / 9 = 23.89 C and gives 239. The kelvin offset is a
    // whole 273, so 300 K is 27.0 C. A relative 10 F is 10 * 5 / 9 = 5.56 C, without the 32.
    const Case cases[] = {
        {"shown unit", kCelsiusTenths, "23.5", 235},
        {"extra digits truncated", kCelsiusTenths, "23.45", 234},
        {"negative, trimmed", kCelsiusTenths, "  -5  ", -50},
        {"own abbreviation", kCelsiusTenths, "23.5 C", 235},
        {"other unit of the type", kCelsiusTenths, "75 F", 239},
        {"abbreviation ignores case", kCelsiusTenths, "75 f", 239},
        {"abbreviation without a blank", kCelsiusTenths, "75F", 239},
        {"kelvin", kCelsiusTenths, "300 K", 270},
        {"difference has no offset", relative, "10 F", 56},
        {"psi into kilopascal", DisplayUnits(1, 1, 0, -1), "14.5 psi", 100},
        {"abbreviation with a blank inside", DisplayUnits(1, 1, 0, -1), "14.5 PSI A", 100},
        {"shown unit is not the base unit", DisplayUnits(0, 1, -1, -1), "74.3", 235},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.units.TextToRaw16(c.text), c.raw) << c.what;
}

TEST_F(DisplayUnitsTest, TextEntryFailures)
{
    EXPECT_EQ(MessageOf<EConvertError>([] { kCelsiusTenths.TextToRaw16("10 kPa"); }),
              "Abbreviation not valid for this data type");
    // An entry may use a unit's abbreviation but not its name.
    EXPECT_EQ(MessageOf<EConvertError>([] { kCelsiusTenths.TextToRaw16("75 fahrenheit"); }),
              "Abbreviation not valid for this data type");
    EXPECT_EQ(MessageOf<EConvertError>([] { kCelsiusTenths.TextToRaw16("abc"); }),
              "'abc' is not a valid entry");
    EXPECT_EQ(MessageOf<EConvertError>([] { kCelsiusTenths.TextToRaw16(" 1.2.3 "); }),
              "' 1.2.3 ' is not a valid entry");
    EXPECT_EQ(MessageOf<EConvertError>([] { kCelsiusTenths.TextToRaw16(""); }),
              "'' is not a valid entry");
    // For an unsigned value a minus sign makes the entry invalid; it isn't reported as an
    // overflow.
    EXPECT_EQ(MessageOf<EConvertError>([] { DisplayUnits(3, 2, 0, -1).TextToRawU32("-5"); }),
              "'-5' is not a valid entry");
    // 4000 C in tenths is 40000, above the 16-bit limit of 32767.
    EXPECT_EQ(MessageOf<EIntOverflow>([] { kCelsiusTenths.TextToRaw16("4000"); }),
              "Integer overflow");
    EXPECT_EQ(MessageOf<EIntOverflow>([] { DisplayUnits(3, 2, 0, -1).TextToRaw32("3000000000"); }),
              "Integer overflow");
    // This number doesn't fit in 64 bits either. The message has a capital O here, unlike the
    // other overflows, and the exact text is compared.
    EXPECT_EQ(MessageOf<EIntOverflow>(
                  [] { DisplayUnits(3, 2, 0, -1).TextToRaw32("99999999999999999999"); }),
              "Integer Overflow");
}

TEST_F(DisplayUnitsTest, TextToRaw32Widths)
{
    const DisplayUnits millimetres(3, 0, 0, -1);
    // 2.5 km is 2500 m, and at exponent -3 that is 2500000 steps; the abbreviation typed takes the
    // place of the unit's own metres.
    EXPECT_EQ(DisplayUnits(3, 2, -3, -1).TextToRaw32("2.5 km"), 2500000);
    EXPECT_EQ(DisplayUnits(3, 2, 0, -1).TextToRawU32("4294967295"), 4294967295u);
    EXPECT_EQ(DisplayUnits(3, 2, 0, -1).TextToRaw32("-2147483648"), std::numeric_limits<std::int32_t>::min());
    // The value is in the base unit whatever the shown unit: 1500 mm is 1.5 m.
    EXPECT_EQ(DisplayUnits(3, 0, -1, -1).TextToRaw32("1500"), 15);
    EXPECT_EQ(millimetres.TextToRaw32("1 m"), 1);
}

TEST_F(DisplayUnitsTest, RawToText)
{
    EXPECT_EQ(kCelsiusTenths.Raw16ToText(235, true), "23.5 C");
    EXPECT_EQ(kCelsiusTenths.Raw16ToText(235, false), "23.5");
    EXPECT_EQ(DisplayUnits(0, 1, -1, -1).Raw16ToText(235, true), "74.3 F");
    EXPECT_EQ(DisplayUnits(22, 0, 0, -1).Raw16ToText(5, true), "5");
    EXPECT_EQ(DisplayUnits(19, 2, 0, -1).Raw16ToText(1, true), "1");
    EXPECT_EQ(DisplayUnits(0, 1, -1, -1).Raw32ToText(-400, true), "-40.0 F");
    // The factor for psi is 0.145: 4294967295 * 0.145 = 622770257.8, which is rounded up. Read as
    // signed, the same bits would be -1.
    EXPECT_EQ(DisplayUnits(1, 5, 0, -1).RawU32ToText(4294967295u, true), "622770258 psi");
    EXPECT_EQ(DisplayUnits(3, 0, -3, -1).Raw32ToText(2500, true), "2500 mm");
    EXPECT_EQ(DisplayUnits(3, 3, -3, -1).Raw32ToText(2500, false), "0.002500");

    // At exponent -10 the kelvin offset alone is 273 * 10^10, too large for 32 bits, so even raw 1
    // overflows in the three widths.
    const DisplayUnits kelvinFine(0, 2, -10, -1);
    EXPECT_EQ(MessageOf<EIntOverflow>([&] { kelvinFine.Raw16ToText(1, true); }), "Integer overflow");
    EXPECT_EQ(MessageOf<EIntOverflow>([&] { kelvinFine.RawU32ToText(1, true); }), "Integer overflow");
    EXPECT_EQ(MessageOf<EIntOverflow>([&] { kelvinFine.Raw32ToText(1, true); }), "Integer overflow");
}

TEST_F(DisplayUnitsTest, DisplayPairsOfRaw16)
{
    const DisplayUnits f(0, 1, -1, -1);
    std::int16_t mantissa = 0;
    std::int16_t exponent = 0;
    f.Raw16ToDisplay(235, mantissa, exponent);
    EXPECT_EQ(mantissa, 743);
    EXPECT_EQ(exponent, -1);
    EXPECT_EQ(f.DisplayToRaw16(743, -1), 235);
    EXPECT_EQ(MessageOf<EIntOverflow>([&] { kCelsiusTenths.DisplayToRaw16(4000, 0); }), "Integer overflow");
    EXPECT_EQ(MessageOf<EIntOverflow>([&] {
                  DisplayUnits(0, 2, -10, -1).Raw16ToDisplay(1, mantissa, exponent);
              }),
              "Integer overflow");
}

TEST_F(DisplayUnitsTest, UnitTexts)
{
    EXPECT_EQ(kCelsiusTenths.GetResolutionText(), "0.1 C");
    // One raw step is 0.1 C or 0.18 F, shown with one decimal as 0.2. The offset stays out of it,
    // since a step is a difference.
    EXPECT_EQ(DisplayUnits(0, 1, -1, -1).GetResolutionText(), "0.2 F");
    EXPECT_EQ(DisplayUnits(0, 2, -1, -1).GetResolutionText(), "0.1 K");
    EXPECT_EQ(DisplayUnits(22, 0, 0, -1).GetResolutionText(), "1");
    EXPECT_EQ(DisplayUnits(3, 0, -3, -1).GetResolutionText(), "1 mm");

    EXPECT_EQ(kCelsiusTenths.GetUnitsDescription(), "celsius (C)");
    EXPECT_EQ(DisplayUnits(19, 0, 0, -1).GetUnitsDescription(), "Off/On");
    EXPECT_EQ(DisplayUnits(23, 0, 0, -1).GetUnitsDescription(), "");

    EXPECT_EQ(kCelsiusTenths.GetBracketedAbbreviation(false), "(C)");
    // True puts blanks inside the brackets; with no abbreviation there are no brackets at all.
    EXPECT_EQ(kCelsiusTenths.GetBracketedAbbreviation(true), "( C )");
    EXPECT_EQ(DisplayUnits(22, 0, 0, -1).GetBracketedAbbreviation(true), "");
}

TEST_F(DisplayUnitsTest, FloatingText)
{
    const DisplayUnits volts(16, 1, 0, 3);
    const DisplayUnits millivolts(16, 0, 0, 3);
    EXPECT_EQ(volts.ValueToText(12.3456, false), "12.346");
    EXPECT_EQ(volts.ValueToText(12.3456, true), "12.346 V");
    EXPECT_EQ(volts.ValueToText(-12.3456, false), "-12.346");
    // The precision is counted in the base unit, volts, so three decimals there leave none in
    // millivolts.
    EXPECT_EQ(millivolts.ValueToText(12.3456, false), "12346");
    // A value that rounds to zero loses its minus sign.
    EXPECT_EQ(DisplayUnits(16, 1, 0, 2).ValueToText(-0.001, false), "0.00");
    EXPECT_EQ(DisplayUnits(0, 1, 0, 1).ValueToText(100.0, true), "212.0 F");

    const DisplayUnits integer(22, 0, 0, -1);
    // With precision -1 halves round upwards, so 2.5 gives 3 but -2.5 gives -2; values beyond 32
    // bits stop at the limits.
    EXPECT_EQ(integer.ValueToText(2.5, false), "3");
    EXPECT_EQ(integer.ValueToText(-2.5, false), "-2");
    EXPECT_EQ(integer.ValueToText(1e12, false), "2147483647");
    EXPECT_EQ(integer.ValueToText(-1e12, false), "-2147483648");
    EXPECT_EQ(kCelsiusTenths.ValueToText(234.6, true), "23.5 C");
    EXPECT_EQ(MessageOf<EIntOverflow>([&] { integer.ValueToText(std::nan(""), false); }),
              "Integer overflow");

    ScopedLocaleSeparators comma({',', '.'});
    EXPECT_EQ(volts.ValueToText(12.3456, false), "12,346");
}

TEST_F(DisplayUnitsTest, FloatingEntry)
{
    EXPECT_DOUBLE_EQ(DisplayUnits(16, 1, 0, 3).TextToValue("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(DisplayUnits(16, 0, 0, 3).TextToValue("12346"), 12.346);
    EXPECT_DOUBLE_EQ(DisplayUnits(0, 1, 0, 1).TextToValue("212"), 100.0);
    // With precision -1 the result is the raw count, 235 tenths, and an abbreviation may follow
    // the number; with precision 3 it may not.
    EXPECT_DOUBLE_EQ(kCelsiusTenths.TextToValue("23.5 C"), 235.0);
    EXPECT_EQ(MessageOf<EConvertError>([] { DisplayUnits(16, 1, 0, 3).TextToValue("12.5 V"); }),
              "'12.5 V' is not a valid floating point value");

    ScopedLocaleSeparators comma({',', '.'});
    EXPECT_DOUBLE_EQ(DisplayUnits(16, 1, 0, 3).TextToValue("12,5"), 12.5);
}

TEST_F(DisplayUnitsTest, RoundToDecimals)
{
    struct Case {
        double x;
        std::int32_t n;
        double expected;
    };
    // Halves go away from zero, unlike the whole-number texts of ValueToText, and a negative count
    // rounds left of the decimal point: 1250 at -2 becomes 1300.
    const Case cases[] = {
        {-2.5, 0, -3.0}, {2.5, 0, 3.0}, {2.25, 1, 2.3}, {-2.25, 1, -2.3},
        {12.3456, 3, 12.346}, {1250.0, -2, 1300.0}, {-0.004, 2, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundToDecimals(c.x, c.n), c.expected) << c.x << " " << c.n;
}

TEST_F(DisplayUnitsTest, FindByAbbreviation)
{
    DisplayUnits units(22, 0, 0, -1);
    ASSERT_TRUE(DisplayUnits::FindByAbbreviation("rpm", units));
    EXPECT_EQ(units.GetDataType(), 9);
    EXPECT_EQ(units.GetUnits(), 2);
    EXPECT_EQ(units.GetDecimalExponent(), 2);
    EXPECT_EQ(units.GetPrecision(), -1);

    // A failed lookup must leave the caller's unit alone. Equality ignores precision, so that is
    // checked separately.
    const DisplayUnits before = units;
    EXPECT_FALSE(DisplayUnits::FindByAbbreviation("", units));
    // This lookup minds case and blanks, unlike UnitIdFromAbbreviation.
    EXPECT_FALSE(DisplayUnits::FindByAbbreviation("kpa", units));
    EXPECT_FALSE(DisplayUnits::FindByAbbreviation(" rpm", units));
    EXPECT_TRUE(units == before);
    EXPECT_EQ(units.GetPrecision(), -1);

    ASSERT_TRUE(DisplayUnits::FindByAbbreviation("G", units));
    EXPECT_EQ(units.GetDataType(), 5);
}

TEST_F(DisplayUnitsTest, UnitLists)
{
    // The list starts with an entry to show that the call replaces the contents instead of adding
    // to them.
    std::list<DisplayUnits> list = {kCelsiusTenths};
    DisplayUnits::GetDisplayUnitsList(16, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front().GetUnitsName(), "millivolt");
    EXPECT_EQ(list.front().GetDecimalExponent(), 3);
    EXPECT_EQ(list.back().GetUnitsName(), "volt");
    EXPECT_EQ(list.back().GetDecimalExponent(), 0);

    DisplayUnits::GetDisplayUnitsList(1, list);
    list.sort(DisplayUnits::LessByName);
    std::vector<std::string> names;
    for (const DisplayUnits& u : list)
        names.push_back(u.GetUnitsName());
    // Byte order: upper case sorts before lower case.
    EXPECT_EQ(names.front(), "PSI");
    EXPECT_EQ(names[3], "bar");
    EXPECT_EQ(names.back(), "pascal");
}

TEST_F(DisplayUnitsTest, BaseUnits)
{
    EXPECT_EQ(DisplayUnits::GetBaseUnits(1).GetUnits(), 1);
    EXPECT_EQ(DisplayUnits::GetBaseUnits(14).GetUnits(), 0);
    // More than one unit can count as base: GetBaseUnits answers 1 for pressure, yet unit 8 passes
    // too.
    EXPECT_TRUE(DisplayUnits::IsBaseUnits(DisplayUnits(1, 8, 0, -1)));
    EXPECT_TRUE(DisplayUnits::IsBaseUnits(DisplayUnits(14, 2, -1, 2)));
    EXPECT_FALSE(DisplayUnits::IsBaseUnits(DisplayUnits(1, 0, 0, -1)));
    EXPECT_FALSE(DisplayUnits::IsBaseUnits(DisplayUnits(0, 1, 0, -1)));
    DisplayUnits relative(0, 2, 0, -1);
    relative.MakeRelative();
    // A relative kelvin has factor one and no offset, just like celsius, but must not pass for the
    // base unit.
    EXPECT_FALSE(DisplayUnits::IsBaseUnits(relative));
}

TEST_F(DisplayUnitsTest, UnitIdFromAbbreviation)
{
    // Blank text gives back the default, which is the last argument.
    EXPECT_EQ(UnitIdFromAbbreviation("", 1, 4), 4);
    EXPECT_EQ(UnitIdFromAbbreviation(" \t ", 1, 4), 4);
    EXPECT_EQ(UnitIdFromAbbreviation(" psi ", 1, 4), 5);
    EXPECT_EQ(UnitIdFromAbbreviation("KPA A", 1, 4), 10);
    EXPECT_EQ(UnitIdFromAbbreviation("mmhg", 1, 4), 6);
    EXPECT_EQ(MessageOf<EConvertError>([] { UnitIdFromAbbreviation("kilopascal", 1, 4); }),
              "Abbreviation not valid for this data type");
    // The literal is split because C is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(MessageOf<EConvertError>([] { UnitIdFromAbbreviation("\xB0" "C", 0, 0); }),
              "Abbreviation not valid for this data type");
    EXPECT_EQ(MessageOf<EConvertError>([] { UnitIdFromAbbreviation("x", 19, 0); }),
              "Abbreviation not valid for this data type");
}

TEST_F(DisplayUnitsTest, SeparatorsAreReadAtEachCall)
{
    EXPECT_EQ(kCelsiusTenths.Raw16ToText(235, true), "23.5 C");
    {
        ScopedLocaleSeparators comma({',', '.'});
        EXPECT_EQ(kCelsiusTenths.Raw16ToText(235, true), "23,5 C");
        EXPECT_EQ(kCelsiusTenths.TextToRaw16("23,5"), 235);
        // The point is no decimal separator now, and the rejection is worded as a bad
        // abbreviation, not as a bad number.
        EXPECT_EQ(MessageOf<EConvertError>([] { kCelsiusTenths.TextToRaw16("23.5"); }),
                  "Abbreviation not valid for this data type");
    }
    EXPECT_EQ(kCelsiusTenths.Raw16ToText(235, true), "23.5 C");
}
