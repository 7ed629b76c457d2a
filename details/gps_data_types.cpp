/*
 * Turns coordinates held as whole units of 10^-7 degree into text, and typed text back into units,
 * in three notations. Formatting works in integers, so a double's rounding never enters it; plain
 * decimal degrees are read in integers too, while the other two notations are split by regular
 * expressions and summed as doubles. Checking is separate from reading: the Validate methods show
 * messages, whereas ParseValue quietly answers 0 for text it cannot read, so a 0 alone does not
 * tell bad text from a real zero. One shared current view serves the points' own texts.
 */
#include "details/gps_data_types.h"

#include "foundation/prompt.h"
#include "foundation/regex.h"
#include "platform/conversion_errors.h"
#include "platform/locale_float_text.h"
#include "platform/locale_separators.h"

#include <cmath>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>
#include <vector>

namespace {

constexpr std::int64_t kUnits = CoordinateUnitsPerDegree;
constexpr double kOneSixtieth = 1.0 / 60.0;

// Inclusive limits in whole degrees. Both pairs are symmetric about 0, and CheckDecimalText
// depends on that because it tests High alone.
struct Bounds {
    int Low;
    int High;
};
constexpr Bounds kLatitudeBounds{-90, 90};
constexpr Bounds kLongitudeBounds{-180, 180};

// The separator is optional and may be a full stop or a comma whatever the user's locale. A bare
// run such as 905 matches as well, so the range test has to turn it down.
const char* const kDecimalLatitude = R"(^([\-\+]?)(\d{1,2})[\.,]?(\d{0,15})$)";
const char* const kDecimalLongitude = R"(^([\-\+]?)(\d{1,3})[\.,]?(\d{0,15})$)";
// The captures are degrees, minutes, whole seconds, their decimals and the letter. ReadDms picks
// them by position, so another group added here would shift its indexes. The minutes patterns
// below are tied to ReadDm in the same way.
const char* const kDmsLatitude = R"(^\ *(\d{1,2})\ +(\d{1,2})\'\ *(\d{1,2})[\.,]{1}(\d{1,4})\"\ *(n|N|s|S)\ *$)";
const char* const kDmsLongitude = R"(^\ *(\d{1,3})\ +(\d{1,2})\'\ *(\d{1,2})[\.,]{1}(\d{1,4})\"\ *(e|E|w|W)\ *$)";
const char* const kDmLatitude = R"(^\ *(\d{1,2})\ +(\d{1,2})[\.,]{1}(\d{1,5})\ *\'\ *(n|N|s|S)\ *$)";
const char* const kDmLongitude = R"(^\ *(\d{1,3})\ +(\d{1,2})[\.,]{1}(\d{1,5})\ *\'\ *(e|E|w|W)\ *$)";

char Separator()
{
    return GetLocaleSeparators().Decimal;
}

// Written out because std::isdigit is undefined for negative char values, which 8-bit text can
// contain.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits with a separator before the last `decimals` of them; trailing
// zeros of the fraction dropped, and the separator with them when none is
// left, unless keepDecimals.
std::string FixedText(std::uint64_t scaled, int decimals, bool trimZeros)
{
    std::string digits = std::to_string(scaled);
    // Pads until at least one digit stands before the separator: 5 with 7 decimals becomes
    // 00000005, which splits into 0 and 0000005.
    if (digits.size() <= std::size_t(decimals))
        digits.insert(0, std::size_t(decimals) + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - std::size_t(decimals));
    std::string fraction = digits.substr(digits.size() - std::size_t(decimals));
    if (trimZeros) {
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
    }
    return fraction.empty() ? whole : whole + Separator() + fraction;
}

// The value's decimal text with exactly 7 decimals.
std::string FormatDegrees(std::int32_t value)
{
    // Widened first, since the lowest 32-bit value has no positive counterpart in 32 bits.
    const std::int64_t v = value;
    const std::string text = FixedText(std::uint64_t(v < 0 ? -v : v), 7, false);
    // The sign is added to the finished text because the whole part may be 0: -5 units give
    // -0.0000005, with the user's separator.
    return v < 0 ? "-" + text : text;
}

// A number that must show as "0" + separator + "0" when it is 0.
std::string ZeroOr(std::uint64_t scaled, int decimals)
{
    return scaled == 0 ? std::string("0") + Separator() + "0" : FixedText(scaled, decimals, true);
}

std::string NorthSouth(std::int32_t value)
{
    return value > 0 ? "N" : "S";
}

std::string EastWest(std::int32_t value)
{
    return value >= 0 ? "E" : "W";
}

double TextToDouble(const std::string& text)
{
    std::istringstream in(text);
    // The callers join their parts with a full stop, so the user's locale must not decide how the
    // text is read.
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    return in.fail() ? 0.0 : value;
}

bool MatchesPattern(const char* pattern, const std::string& text)
{
    return !text.empty() && CRegEx(pattern).IsMatch(text);
}

bool MatchGroups(const char* pattern, const std::string& text, std::vector<std::string>& groups)
{
    groups.clear();
    return !text.empty() && CRegEx(pattern).Match(text, groups);
}

// The product truncated toward zero; 0 when it does not fit 32 bits.
std::int32_t ToUnits(double degrees)
{
    const double units = std::trunc(degrees * double(kUnits));
    // Written as a negated comparison so that NaN, which fails every comparison, also ends as 0.
    // The limit applies to the magnitude, so the lowest 32-bit value gives 0 here too.
    if (!(std::fabs(units) <= double(std::numeric_limits<std::int32_t>::max())))
        return 0;
    return static_cast<std::int32_t>(units);
}

bool Within(double value, const Bounds& bounds)
{
    return value >= bounds.Low && value <= bounds.High;
}

void ShowMessage(const char* text, const char* caption)
{
    // The prompt only informs, and its answer is dropped.
    PromptRequest request;
    request.Text = QString::fromLatin1(text);
    request.Caption = QString::fromLatin1(caption);
    request.Flags = MB_OK;
    GetPromptSeam().Ask(request);
}

void ShowInvalidLatitude()
{
    ShowMessage("Please supply a valid value for the Latitude in the range of -90 to 90", "Invalid Latitude");
}

void ShowInvalidLongitude()
{
    ShowMessage("Please supply a valid value for the Longitude in the range of -180 to 180", "Invalid Longitude");
}

void ShowInvalidCoordinates()
{
    ShowMessage("Please supply valid values for the Latitude and Longitude.", "Invalid Coordinates");
}

// Decimal degrees: the whole text as a number (its digits up to the first
// full stop or comma are the degrees) lies within the bounds, compared
// exactly.
bool CheckDecimalText(const char* pattern, const std::string& text, const Bounds& bounds)
{
    if (!MatchesPattern(pattern, text))
        return false;
    // The sign is skipped because the limits are symmetric: -90 and 90 pass alike.
    std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    std::int64_t whole = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        whole = whole * 10 + (text[i] - '0'); // at most 18 digits: the pattern's
    bool fraction = false;
    // At the limit itself only zeros may follow: 90.000 passes and 90.001 does not. Below the
    // limit the fraction makes no difference.
    for (; i < text.size(); ++i)
        fraction = fraction || (IsDigit(text[i]) && text[i] != '0');
    return whole < bounds.High || (whole == bounds.High && !fraction);
}

// Degrees minutes seconds: degrees, minutes, seconds and their total.
struct DmsParts {
    double Degrees = 0;
    double Minutes = 0;
    double Seconds = 0;
    std::string Hemisphere;
    // For 37 36' 45.2352" the seconds add 0.75392 minutes, and 36.75392 minutes add about
    // 0.6125653 degrees, giving 37.6125653. The hemisphere is left out; ParseValue applies it as a
    // sign.
    double Total() const { return Degrees + (Minutes + Seconds * kOneSixtieth) * kOneSixtieth; }
};

bool ReadDms(const std::string& text, bool isLongitude, DmsParts& parts)
{
    std::vector<std::string> groups;
    // The first capture is expected at index 0, not the whole match, and the size test guards the
    // reads up to index 4.
    if (!MatchGroups(isLongitude ? kDmsLongitude : kDmsLatitude, text, groups) || groups.size() < 5)
        return false;
    parts.Degrees = TextToDouble(groups[0]);
    parts.Minutes = TextToDouble(groups[1]);
    // Joined with a full stop whichever separator was typed, so 45,2352 and 45.2352 read alike.
    parts.Seconds = TextToDouble(groups[2] + "." + groups[3]);
    parts.Hemisphere = groups[4];
    return true;
}

struct DmParts {
    double Degrees = 0;
    double Minutes = 0;
    std::string Hemisphere;
    double Total() const { return Degrees + Minutes * kOneSixtieth; }
};

bool ReadDm(const std::string& text, bool isLongitude, DmParts& parts, bool exactlyFour)
{
    std::vector<std::string> groups;
    if (!MatchGroups(isLongitude ? kDmLongitude : kDmLatitude, text, groups))
        return false;
    // ParseValue insists on exactly four captures, while CheckDm accepts four or more. The pattern
    // itself defines four.
    if (exactlyFour ? groups.size() != 4 : groups.size() < 4)
        return false;
    parts.Degrees = TextToDouble(groups[0]);
    parts.Minutes = TextToDouble(groups[1] + "." + groups[2]);
    parts.Hemisphere = groups[3];
    return true;
}

double HemisphereSign(const std::string& letter, bool isLongitude)
{
    const char c = letter.empty() ? '\0' : letter[0];
    const bool positive = isLongitude ? (c == 'E' || c == 'e') : (c == 'N' || c == 'n');
    // Only N and E, in either case, are positive; any other letter, or none, counts as south or
    // west.
    return positive ? 1.0 : -1.0;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A plain decimal text in the user's form read exactly into value (0 beyond
// 32 bits); false when the text has another form.
bool ReadPlainDecimal(const std::string& text, std::int32_t& value)
{
    // Collects the whole degrees and up to seven decimals as separate integers and joins them at
    // the end, so no double is involved. With a full stop as separator, -37.3698526 gives 37 and
    // 3698526, hence -373698526.
    const char separator = Separator();
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    std::size_t i = begin;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    bool digits = false;
    bool separated = false;
    bool tooBig = false;
    for (; i < end; ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            digits = true;
            if (!separated) {
                whole = whole * 10 + (c - '0');
                // The flag stays set once raised, and whole is reset with it, so a long run of
                // digits cannot overflow the 64-bit sum.
                tooBig = tooBig || whole > std::numeric_limits<std::int32_t>::max();
                if (tooBig)
                    whole = 0;
            } else if (fractionDigits < 7) {
                // Later decimals are still checked to be digits but not counted, which truncates
                // the value instead of rounding it.
                fraction = fraction * 10 + (c - '0');
                ++fractionDigits;
            }
        } else if (c == separator && !separated) {
            separated = true;
        } else {
            // A second separator, the other locale's separator, an inner space or an exponent ends
            // up here, and the caller then tries the general number reader.
            return false;
        }
    }
    // A lone sign, a lone separator or blank text is not a number.
    if (!digits)
        return false;
    // Scales a short fraction up to units: 1.5 collects 5 with one digit, which becomes 5000000,
    // and the result is 15000000.
    for (; fractionDigits < 7; ++fractionDigits)
        fraction *= 10;
    const std::int64_t units = negative ? -(whole * kUnits + fraction) : whole * kUnits + fraction;
    // Too large a value still counts as read, with 0 as its result, so the caller does not try it
    // again through a double. 214.7483647 is the largest that fits; the negative side reaches one
    // unit further.
    value = (tooBig || units > std::numeric_limits<std::int32_t>::max()
             || units < std::numeric_limits<std::int32_t>::min())
        ? 0
        : static_cast<std::int32_t>(units);
    return true;
}

} // namespace

// ---- Points and the shared check ------------------------------------------

std::string CGpsCoordinates::GetLatitudeText() const
{
    // Follows the notation in force at the moment of the call, so the same point can give
    // different text after a change of notation.
    return CurrentGpsView()->FormatLatitude(Latitude);
}

std::string CGpsCoordinates::GetLongitudeText() const
{
    return CurrentGpsView()->FormatLongitude(Longitude);
}

bool CGpsAbstractView::ValidateCoordinates(const std::string& latitudeText, const std::string& longitudeText) const
{
    // Both checks run before the results are combined, so two bad texts bring up two messages.
    const bool latitude = ValidateLatitude(latitudeText);
    const bool longitude = ValidateLongitude(longitudeText);
    // Tested only once both texts are valid, because ParseValue also gives 0 for unreadable text.
    // One zero is enough to refuse the pair, so a point on the equator or the prime meridian is
    // not accepted. A fraction below one unit, such as 0.00000001, reads as 0 as well.
    if (latitude && longitude
        && (ParseValue(latitudeText, false) == 0 || ParseValue(longitudeText, true) == 0)) {
        ShowInvalidCoordinates();
        return false;
    }
    return latitude && longitude;
}

// ---- Decimal degrees -------------------------------------------------------

std::string CGpsDecimalDegreesView::FormatValue(std::int32_t value) const
{
    return FormatDegrees(value);
}

std::string CGpsDecimalDegreesView::FormatLatitude(std::int32_t value) const
{
    // The sign carries the hemisphere in this notation, so no letter follows.
    return FormatDegrees(value);
}

std::string CGpsDecimalDegreesView::FormatLongitude(std::int32_t value) const
{
    return FormatDegrees(value);
}

std::int32_t CGpsDecimalDegreesView::ParseValue(const std::string& text, bool) const
{
    std::int32_t value = 0;
    // The exact reader goes first; a double is used only for text it does not recognise, such as a
    // number with an exponent.
    if (ReadPlainDecimal(text, value))
        return value;
    try {
        return ToUnits(LocaleTextToDouble(text));
    } catch (const EConvertError&) {
        return 0;
    }
}

bool CGpsDecimalDegreesView::IsAllowedChar(char key) const
{
    // 8 is the backspace character, which an edit field must let through for deleting.
    return key == 8 || IsDigit(key) || key == '.' || key == ',' || key == '-';
}

bool CGpsDecimalDegreesView::ValidateLatitude(const std::string& text) const
{
    if (CheckDecimalText(kDecimalLatitude, text, kLatitudeBounds))
        return true;
    ShowInvalidLatitude();
    return false;
}

bool CGpsDecimalDegreesView::ValidateLongitude(const std::string& text) const
{
    if (CheckDecimalText(kDecimalLongitude, text, kLongitudeBounds))
        return true;
    ShowInvalidLongitude();
    return false;
}

// ---- Degrees minutes seconds ----------------------------------------------

std::string CGPSDegreesMinutesSecondsView::FormatValue(std::int32_t value) const
{
    // Works on the magnitude, so the sign is lost here and only the letter added by FormatLatitude
    // or FormatLongitude keeps it. For 373698526 the rest is 3698526, giving 22 minutes and
    // 114693600 units of seconds, shown as 11.4694.
    const std::int64_t v = value < 0 ? -std::int64_t(value) : std::int64_t(value);
    const std::int64_t rest = v % kUnits;
    const std::int64_t minutes = 60 * rest / kUnits;
    // Seconds in units of 10^-7, rounded to 10^-4; never halfway.
    const std::int64_t seconds = (60 * rest % kUnits) * 60;
    // Rounding cannot carry into 60 seconds: the remainder is a multiple of 20, so seconds is at
    // most 599998800, which rounds to 599999, or 59.9999.
    const std::uint64_t rounded = std::uint64_t((seconds + 500) / 1000);
    return std::to_string(v / kUnits) + " " + std::to_string(minutes) + "' " + ZeroOr(rounded, 4) + "\" ";
}

std::string CGPSDegreesMinutesSecondsView::FormatLatitude(std::int32_t value) const
{
    return FormatValue(value) + NorthSouth(value);
}

std::string CGPSDegreesMinutesSecondsView::FormatLongitude(std::int32_t value) const
{
    return FormatValue(value) + EastWest(value);
}

std::int32_t CGPSDegreesMinutesSecondsView::ParseValue(const std::string& text, bool isLongitude) const
{
    DmsParts parts;
    if (!ReadDms(text, isLongitude, parts))
        return 0;
    // The sign is applied to the total, not to the degrees, so that 0 degrees 30 minutes south
    // still comes out negative. The format's own sample, 37 36' 45.2352" N, gives 376125653 after
    // truncation.
    return ToUnits(HemisphereSign(parts.Hemisphere, isLongitude) * parts.Total());
}

bool CGPSDegreesMinutesSecondsView::IsAllowedChar(char key) const
{
    static const std::string allowed = ".,'\"NnSsEeWw";
    // Blanks are allowed because the parts are separated by spaces, and both hemisphere pairs
    // because one filter serves latitude and longitude.
    return key == 8 || IsDigit(key) || IsBlank(key) || (key != '\0' && allowed.find(key) != std::string::npos);
}

namespace {

bool CheckDms(const std::string& text, bool isLongitude)
{
    const Bounds& bounds = isLongitude ? kLongitudeBounds : kLatitudeBounds;
    DmsParts parts;
    if (!MatchesPattern(isLongitude ? kDmsLongitude : kDmsLatitude, text) || !ReadDms(text, isLongitude, parts))
        return false;
    // The degrees alone are not enough: 90 0' 0.1" N has degrees within the limit, but its total
    // is beyond it. Minutes and seconds may be 60 themselves, so 37 60' 0.0" is accepted and
    // stands for 38 degrees.
    return Within(parts.Degrees, bounds) && parts.Minutes >= 0 && parts.Minutes <= 60 && parts.Seconds >= 0
        && parts.Seconds <= 60 && Within(parts.Total(), bounds);
}

bool CheckDm(const std::string& text, bool isLongitude)
{
    const Bounds& bounds = isLongitude ? kLongitudeBounds : kLatitudeBounds;
    DmParts parts;
    if (!MatchesPattern(isLongitude ? kDmLongitude : kDmLatitude, text) || !ReadDm(text, isLongitude, parts, false))
        return false;
    // The total is tested here too, so 180 0.1' E is turned down although its degrees are at the
    // limit.
    return Within(parts.Degrees, bounds) && parts.Minutes >= 0 && parts.Minutes <= 60 && Within(parts.Total(), bounds);
}

} // namespace

bool CGPSDegreesMinutesSecondsView::ValidateLatitude(const std::string& text) const
{
    if (CheckDms(text, false))
        return true;
    ShowInvalidLatitude();
    return false;
}

bool CGPSDegreesMinutesSecondsView::ValidateLongitude(const std::string& text) const
{
    if (CheckDms(text, true))
        return true;
    ShowInvalidLongitude();
    return false;
}

// ---- Degrees decimal minutes ----------------------------------------------

std::string CGPSDegreesDecimalMinutesView::FormatValue(std::int32_t value) const
{
    const std::int64_t v = value < 0 ? -std::int64_t(value) : std::int64_t(value);
    // Minutes in units of 10^-7, rounded to 10^-5; never halfway.
    const std::int64_t minutes = (v % kUnits) * 60;
    // At most 599999940 units come in, which round to 5999999, or 59.99999, so the minutes never
    // show as 60.
    const std::uint64_t rounded = std::uint64_t((minutes + 50) / 100);
    return std::to_string(v / kUnits) + " " + ZeroOr(rounded, 5) + "' ";
}

std::string CGPSDegreesDecimalMinutesView::FormatLatitude(std::int32_t value) const
{
    return FormatValue(value) + NorthSouth(value);
}

std::string CGPSDegreesDecimalMinutesView::FormatLongitude(std::int32_t value) const
{
    return FormatValue(value) + EastWest(value);
}

std::int32_t CGPSDegreesDecimalMinutesView::ParseValue(const std::string& text, bool isLongitude) const
{
    DmParts parts;
    if (!ReadDm(text, isLongitude, parts, true))
        return 0;
    // 31 45.23525' N adds about 0.7539208 degrees to 31 and gives 317539208.
    return ToUnits(HemisphereSign(parts.Hemisphere, isLongitude) * parts.Total());
}

bool CGPSDegreesDecimalMinutesView::IsAllowedChar(char key) const
{
    static const std::string allowed = ".,'NnSsEeWw";
    return key == 8 || IsDigit(key) || IsBlank(key) || (key != '\0' && allowed.find(key) != std::string::npos);
}

bool CGPSDegreesDecimalMinutesView::ValidateLatitude(const std::string& text) const
{
    if (CheckDm(text, false))
        return true;
    ShowInvalidLatitude();
    return false;
}

bool CGPSDegreesDecimalMinutesView::ValidateLongitude(const std::string& text) const
{
    if (CheckDm(text, true))
        return true;
    ShowInvalidLongitude();
    return false;
}

// ---- The current notation and names ---------------------------------------

namespace {

// The caller takes over the new object and puts it straight into a reference-counted pointer. Null
// marks a number without a view, and each caller tests for it.
CGpsAbstractView* NewView(int notation)
{
    switch (notation) {
    case GpsDecimalDegrees:
        return new CGpsDecimalDegreesView;
    case GpsDegreesMinutesSeconds:
        return new CGPSDegreesMinutesSecondsView;
    case GpsDegreesDecimalMinutes:
        return new CGPSDegreesDecimalMinutesView;
    default:
        return nullptr;
    }
}

} // namespace

CReferenceCountedPointer<CGpsAbstractView>& CurrentGpsView()
{
    // Created on first use, so it is ready even for calls made during static initialisation. The
    // reference gives access to the shared pointer itself: whatever is assigned to it applies to
    // the whole program, and it must not become null, since the points' texts use it unchecked.
    static CReferenceCountedPointer<CGpsAbstractView> current(new CGpsDecimalDegreesView);
    return current;
}

void SetCurrentGpsNotation(int notation)
{
    // An unknown number leaves the former view in place, which keeps the shared pointer from
    // becoming null.
    if (CGpsAbstractView* view = NewView(notation))
        CurrentGpsView() = view;
}

std::string GetGpsNotationName(int notation)
{
    switch (notation) {
    case GpsDecimalDegrees:
        return "Decimal Degrees";
    case GpsDegreesMinutesSeconds:
        return "Degrees Minutes Seconds";
    case GpsDegreesDecimalMinutes:
        return "Degrees Decimal Minutes";
    default:
        return std::string();
    }
}

std::string LatitudeText(std::int16_t notation, std::int32_t value)
{
    // A view of its own for this one call, so text in a venue's stored notation can be produced
    // without disturbing the current one.
    const CReferenceCountedPointer<CGpsAbstractView> view(NewView(notation));
    return view ? view->FormatLatitude(value) : std::string();
}

std::string LongitudeText(std::int16_t notation, std::int32_t value)
{
    const CReferenceCountedPointer<CGpsAbstractView> view(NewView(notation));
    return view ? view->FormatLongitude(value) : std::string();
}
