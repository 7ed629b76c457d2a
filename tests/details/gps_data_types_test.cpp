#include "details/gps_data_types.h"

#include "details/details_collection.h"
#include "platform/locale_separators.h"
#include "foundation/prompt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

const CGpsDecimalDegreesView kDecimal;
const CGPSDegreesMinutesSecondsView kDms;
const CGPSDegreesDecimalMinutesView kDm;

const CGpsAbstractView& View(int notation)
{
    return notation == 0 ? static_cast<const CGpsAbstractView&>(kDecimal)
        : notation == 1  ? static_cast<const CGpsAbstractView&>(kDms)
                         : static_cast<const CGpsAbstractView&>(kDm);
}

const QString kLatitudeText = QStringLiteral("Please supply a valid value for the Latitude in the range of -90 to 90");
const QString kLongitudeText =
    QStringLiteral("Please supply a valid value for the Longitude in the range of -180 to 180");
const QString kCoordinatesText = QStringLiteral("Please supply valid values for the Latitude and Longitude.");

// Each check's outcome and the message boxes it showed, by caption.
struct Outcome {
    bool Passed;
    std::vector<QString> Captions;
};

// Answers every message box with OK and keeps what it was asked.
class CRecordedPrompts : public IPromptSeam {
public:
    CRecordedPrompts() : m_previous(SetPromptSeam(this)) {}
    ~CRecordedPrompts() override { SetPromptSeam(m_previous); }
    int Ask(const PromptRequest& request) override
    {
        Asked.push_back(request);
        return IDOK;
    }
    std::vector<PromptRequest> Asked;

private:
    IPromptSeam* m_previous;
};

Outcome Validate(const std::function<bool()>& check)
{
    CRecordedPrompts prompts;
    Outcome outcome{check(), {}};
    for (const PromptRequest& asked : prompts.Asked) {
        EXPECT_EQ(asked.Flags, MB_OK) << "OK only, no icon";
        outcome.Captions.push_back(asked.Caption);
        if (asked.Caption == "Invalid Latitude")
            EXPECT_EQ(asked.Text, kLatitudeText);
        else if (asked.Caption == "Invalid Longitude")
            EXPECT_EQ(asked.Text, kLongitudeText);
        else
            EXPECT_EQ(asked.Text, kCoordinatesText);
    }
    return outcome;
}

} // namespace

TEST(GpsNotations, ValuesFormatInEachNotation)
{
    struct Case {
        std::int32_t Value;
        char Separator;
        const char* Decimal;
        const char* DmsLatitude;
        const char* DmLatitude;
    };
    const Case cases[] = {
        {-375000000, '.', "-37.5000000", "37 30' 0.0\" S", "37 30' S"},
        {-375000000, ',', "-37,5000000", "37 30' 0,0\" S", "37 30' S"},
        {-373698526, '.', "-37.3698526", "37 22' 11.4694\" S", "37 22.19116' S"},
        {-5000000, '.', "-0.5000000", "0 30' 0.0\" S", "0 30' S"},
        {1, '.', "0.0000001", "0 0' 0.0004\" N", "0 0.00001' N"},
        {370000001, '.', "37.0000001", "37 0' 0.0004\" N", "37 0.00001' N"},
        {0, '.', "0.0000000", "0 0' 0.0\" S", "0 0.0' S"},
        {0, ',', "0,0000000", "0 0' 0,0\" S", "0 0,0' S"},
        {900000000, '.', "90.0000000", "90 0' 0.0\" N", "90 0.0' N"},
        {std::numeric_limits<std::int32_t>::min(), '.', "-214.7483648", "214 44' 54.1133\" S", "214 44.90189' S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        ScopedLocaleSeparators separators(LocaleSeparators{c.Separator, ':'});
        EXPECT_EQ(kDecimal.FormatLatitude(c.Value), c.Decimal);
        EXPECT_EQ(kDecimal.FormatLongitude(c.Value), c.Decimal);
        EXPECT_EQ(kDms.FormatLatitude(c.Value), c.DmsLatitude);
        std::string dm = c.DmLatitude;
        EXPECT_EQ(kDm.FormatLatitude(c.Value), dm);
        // As a longitude only the letter changes.
        std::string dmsLongitude = c.DmsLatitude;
        dmsLongitude.back() = c.Value < 0 ? 'W' : 'E';
        EXPECT_EQ(kDms.FormatLongitude(c.Value), dmsLongitude);
        dm.back() = c.Value < 0 ? 'W' : 'E';
        EXPECT_EQ(kDm.FormatLongitude(c.Value), dm);
        EXPECT_EQ(kDms.FormatValue(c.Value), std::string(c.DmsLatitude, std::strlen(c.DmsLatitude) - 1));
    }
}

TEST(GpsNotations, TextsParseBackTruncatedTowardZero)
{
    ScopedLocaleSeparators separators(LocaleSeparators{'.', ':'});
    EXPECT_EQ(kDms.ParseValue("37 22' 11.4694\" S", false), -373698526);
    EXPECT_EQ(kDm.ParseValue("37 22.19116' S", false), -373698526);
    EXPECT_EQ(kDms.ParseValue("37 60' 0.0\" N", false), 380000000);
    EXPECT_EQ(kDms.ParseValue("131 35' 23.4542\" e", true), 1315898483);
    EXPECT_EQ(kDm.ParseValue("75 34.57425' W", true), -755762375);
    EXPECT_EQ(kDecimal.ParseValue("-37.5", false), -375000000);
    EXPECT_EQ(kDecimal.ParseValue("12.345678987", false), 123456789);
    EXPECT_EQ(kDecimal.ParseValue("-0.00000019", false), -1);
    EXPECT_EQ(kDecimal.ParseValue("3.75E1", false), 375000000) << "other number forms go through a double";
    // What does not convert, or not within 32 bits, is 0.
    for (const char* text : {"", "-37,5", "abc", "1e300", "214.7483648", "99999999999999"})
        EXPECT_EQ(kDecimal.ParseValue(text, false), 0) << text;
    EXPECT_EQ(kDecimal.ParseValue("-214.7483648", false), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(kDms.ParseValue("37 30' S", false), 0);
    EXPECT_EQ(kDms.ParseValue("999 59' 59.9999\" E", true), 0) << "beyond 32 bits";
    EXPECT_EQ(kDm.ParseValue("37 30' S", false), 0);

    ScopedLocaleSeparators comma(LocaleSeparators{',', ':'});
    EXPECT_EQ(kDecimal.ParseValue("-37,5", false), -375000000);
    EXPECT_EQ(kDecimal.ParseValue("-37.5", false), 0);
    EXPECT_EQ(kDms.ParseValue("37 22' 11.4694\" S", false), -373698526) << "either separator is typed";
}

TEST(GpsNotations, DecimalDegreesRoundTripExactly)
{
    for (char separator : {'.', ','}) {
        ScopedLocaleSeparators separators(LocaleSeparators{separator, ':'});
        for (std::int64_t v = -1800000000; v <= 1800000000; v += 7919 * 1009) {
            for (std::int64_t near : {v, v + 1, v - 1}) {
                const auto value = static_cast<std::int32_t>(near);
                ASSERT_EQ(kDecimal.ParseValue(kDecimal.FormatLatitude(value), false), value) << value;
            }
        }
        for (std::int32_t value : {0, 1, -1, 900000000, -900000000, 1800000000, -1800000000, 123456789,
                                   std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()})
            ASSERT_EQ(kDecimal.ParseValue(kDecimal.FormatLongitude(value), true), value) << value;
    }
}

TEST(GpsNotations, ChecksPassOrShowTheRangeOfTheField)
{
    struct Case {
        int Notation;
        char Separator;
        const char* Text;
        bool Longitude;
        bool Passes;
    };
    const Case cases[] = {
        {0, '.', "90", false, true},
        {0, '.', "-90", false, true},
        {0, '.', "90.0000000", false, true},
        {0, '.', "90.0000001", false, false},
        {0, '.', "375", false, false},
        {0, '.', "+37.5", false, true},
        {0, '.', "-37,5", false, true},
        {0, ',', "90,5", false, false},
        {0, '.', "", false, false},
        {0, '.', " 37.5", false, false},
        {0, '.', "180", true, true},
        {0, '.', "180.000000000000001", true, false},
        {0, '.', "1800", true, false},
        {1, '.', "37 60' 0.0\" N", false, true},
        {1, '.', "90 0' 0.1\" N", false, false},
        {1, '.', "37 22' 11\" S", false, false},
        {1, '.', " 37  22'  11.4694\" s ", false, true},
        {1, '.', "37 61' 0.0\" N", false, false},
        {1, '.', "37 0' 60.0\" N", false, true},
        {1, '.', "37 0' 60.1\" N", false, false},
        {1, '.', "37 22' 11.4694\" E", false, false},
        {1, '.', "180 0' 0,0\" W", true, true},
        {1, '.', "37\t22' 11.4694\" S", false, false},
        {1, '.', "", false, false},
        {2, '.', "37 30' S", false, false},
        {2, '.', "37 30.0' S", false, true},
        {2, '.', "89 60.0' N", false, true},
        {2, '.', "90 0.1' N", false, false},
        {2, '.', " 37 22,19116 ' s ", false, true},
        {2, '.', "179 59.99999' E", true, true},
        {2, '.', "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " in notation " + std::to_string(c.Notation));
        ScopedLocaleSeparators separators(LocaleSeparators{c.Separator, ':'});
        const CGpsAbstractView& view = View(c.Notation);
        const Outcome outcome = Validate([&] {
            return c.Longitude ? view.ValidateLongitude(c.Text) : view.ValidateLatitude(c.Text);
        });
        EXPECT_EQ(outcome.Passed, c.Passes);
        if (c.Passes)
            EXPECT_TRUE(outcome.Captions.empty());
        else
            EXPECT_EQ(outcome.Captions,
                      std::vector<QString>{c.Longitude ? QStringLiteral("Invalid Longitude")
                                                       : QStringLiteral("Invalid Latitude")});
    }
}

TEST(GpsNotations, CoordinatesNeedBothChecksAndNoZero)
{
    ScopedLocaleSeparators separators(LocaleSeparators{'.', ':'});
    Outcome both = Validate([] { return kDecimal.ValidateCoordinates("95", "200"); });
    EXPECT_FALSE(both.Passed);
    EXPECT_EQ(both.Captions, (std::vector<QString>{"Invalid Latitude", "Invalid Longitude"}));

    Outcome comma = Validate([] { return kDecimal.ValidateCoordinates("-37,5", "145.5"); });
    EXPECT_FALSE(comma.Passed);
    EXPECT_EQ(comma.Captions, std::vector<QString>{"Invalid Coordinates"});

    Outcome zero = Validate([] { return kDms.ValidateCoordinates("0 0' 0.0\" N", "145 0' 0.0\" E"); });
    EXPECT_FALSE(zero.Passed);
    EXPECT_EQ(zero.Captions, std::vector<QString>{"Invalid Coordinates"});

    Outcome good = Validate([] { return kDm.ValidateCoordinates("37 22.19116' S", "145 0.5' E"); });
    EXPECT_TRUE(good.Passed);
    EXPECT_TRUE(good.Captions.empty());
}

TEST(GpsNotations, KeysLengthsSamplesAndNames)
{
    struct Case {
        char Key;
        bool Decimal, Dms, Dm;
    };
    const Case keys[] = {
        {'0', true, true, true},  {'9', true, true, true},   {'.', true, true, true},   {',', true, true, true},
        {'-', true, false, false}, {'+', false, false, false}, {' ', false, true, true}, {'\t', false, true, true},
        {'\'', false, true, true}, {'"', false, true, false},  {'N', false, true, true},  {'s', false, true, true},
        {'E', false, true, true},  {'w', false, true, true},   {'x', false, false, false}, {'\b', true, true, true},
        {'\0', false, false, false},
    };
    for (const Case& k : keys) {
        SCOPED_TRACE(int(k.Key));
        EXPECT_EQ(kDecimal.IsAllowedChar(k.Key), k.Decimal);
        EXPECT_EQ(kDms.IsAllowedChar(k.Key), k.Dms);
        EXPECT_EQ(kDm.IsAllowedChar(k.Key), k.Dm);
    }
    EXPECT_EQ(kDecimal.GetMaxLength(), 12);
    EXPECT_EQ(kDms.GetMaxLength(), 22);
    EXPECT_EQ(kDm.GetMaxLength(), 18);
    EXPECT_EQ(kDms.GetSampleLatitude(), "37 36' 45.2352\" N");
    EXPECT_EQ(kDm.GetSampleLongitude(), "75 34.57425' E");
    EXPECT_EQ(kDecimal.GetNotation(), 0);
    EXPECT_EQ(kDm.GetNotation(), 2);

    EXPECT_EQ(GetGpsNotationName(0), "Decimal Degrees");
    EXPECT_EQ(GetGpsNotationName(1), "Degrees Minutes Seconds");
    EXPECT_EQ(GetGpsNotationName(2), "Degrees Decimal Minutes");
    EXPECT_EQ(GetGpsNotationName(3), "");
    EXPECT_EQ(GetGpsNotationName(-1), "");

    EXPECT_EQ(LatitudeText(1, -375000000), "37 30' 0.0\" S");
    EXPECT_EQ(LongitudeText(2, -375000000), "37 30' W");
    EXPECT_EQ(LatitudeText(3, -375000000), "");
    EXPECT_EQ(LongitudeText(-1, 5), "");
}

TEST(GpsNotations, TheCurrentNotationChangesOnlyToAKnownOne)
{
    EXPECT_EQ(CurrentGpsView()->GetNotation(), 0);
    CGpsCoordinates point;
    point.Latitude = -375000000;
    point.Longitude = 1450000000;
    EXPECT_EQ(point.GetLatitudeText(), "-37.5000000");

    CReferenceCountedPointer<CGpsAbstractView> held = CurrentGpsView();
    SetCurrentGpsNotation(1);
    EXPECT_EQ(CurrentGpsView()->GetNotation(), 1);
    EXPECT_EQ(held->GetNotation(), 0) << "a view another pointer holds lives on";
    EXPECT_EQ(point.GetLongitudeText(), "145 0' 0.0\" E");
    SetCurrentGpsNotation(3);
    EXPECT_EQ(CurrentGpsView()->GetNotation(), 1);
    SetCurrentGpsNotation(0);
    EXPECT_EQ(CurrentGpsView()->GetNotation(), 0);
}

namespace {

// Counts its own destruction.
class CCounted : public CReferenceCountedBase {
public:
    explicit CCounted(int& destroyed) : m_destroyed(destroyed) {}
    ~CCounted() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

} // namespace

TEST(GpsNotations, CountedObjectsGoWithTheirLastPointer)
{
    int destroyed = 0;
    {
        CReferenceCountedPointer<CCounted> a(new CCounted(destroyed));
        CReferenceCountedPointer<CCounted> b = a;
        EXPECT_TRUE(a == b);
        a = a.get(); // the same target: nothing happens
        a = nullptr;
        EXPECT_EQ(destroyed, 0);
        b = new CCounted(destroyed);
        EXPECT_EQ(destroyed, 1);
        b = b;
    }
    EXPECT_EQ(destroyed, 2);
    {
        CCounted local(destroyed); // never counted
    }
    EXPECT_EQ(destroyed, 3);
}
