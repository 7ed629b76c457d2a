/*
 * Converts a ratio between its stored pair of 16-bit numbers and the text a user reads and types.
 * TextToRatio splits on the colon: with one, both sides must be tooth counts; without one, the
 * text is range-checked as a real number and then turned into thousandths digit by digit. What it
 * accepts, RatioToText can show again, which is how an editor brings typed text into its standard
 * form.
 */
#include "details/ratio_text.h"

#include "foundation/prompt.h"
#include "foundation/string_utils.h"
#include "foundation/vclfunc.h"
#include "platform/ansi_text.h"
#include "platform/locale_float_text.h"
#include "platform/locale_separators.h"

#include <QWidget>

#include <charconv>
#include <cmath>
#include <optional>

namespace {

const char* const kFieldName = "ratio";

void Tell(QWidget* form, const QString& text)
{
    ShowMessageBox(text, form != nullptr ? form->windowTitle() : QString(), MB_OK | MB_ICONINFORMATION);
}

// A tooth count: a whole number of 1 to 65535, blanks around it aside.
std::optional<std::uint32_t> ToothCount(const std::string& text)
{
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // Asking that the parse ends at the last character turns down "12x". Blanks are not skipped
    // here, so the caller trims first.
    if (error != std::errc() || at != end || value < 1 || value > 65535)
        return std::nullopt;
    return value;
}

// The thousandths of a plain decimal text (digits and at most one of the
// user's separators, blanks around), rounded up when a later digit is not 0;
// none for a text of another form.
std::optional<std::uint64_t> PlainThousandths(const std::string& text)
{
    const char separator = GetLocaleSeparators().Decimal;
    std::size_t begin = text.find_first_not_of(' ');
    std::size_t end = text.find_last_not_of(' ');
    if (begin == std::string::npos)
        return std::nullopt;
    if (text[begin] == '+')
        ++begin;
    std::uint64_t whole = 0;
    std::uint64_t fraction = 0;
    int decimals = 0;
    bool later = false;
    bool separated = false;
    bool digits = false;
    for (std::size_t i = begin; i <= end; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (!separated) {
                // The cap keeps a long run of digits from overflowing and still leaves the result
                // far above 65535, so the caller turns it down.
                whole = std::min<std::uint64_t>(whole * 10 + std::uint64_t(c - '0'), 1000000);
            } else if (decimals < 3) {
                fraction = fraction * 10 + std::uint64_t(c - '0');
                ++decimals;
            } else {
                later = later || c != '0';
            }
        } else if (c == separator && !separated) {
            separated = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    // Pads short fractions: "3.7" has the fraction 7, which becomes 700 and gives 3700. "3.7271"
    // gives 3727 and, for the later 1, one more: 3728.
    for (; decimals < 3; ++decimals)
        fraction *= 10;
    return whole * 1000 + fraction + (later ? 1 : 0);
}

} // namespace

QString RatioToText(std::uint16_t first, std::uint16_t second)
{
    if (first == 0)
        return QString();
    if (second != 0)
        return QStringLiteral("%1 : %2").arg(first).arg(second);
    // The remainder is padded to three digits, so 3050 reads 3.050 and not 3.50.
    return QStringLiteral("%1%2%3")
        .arg(first / 1000)
        .arg(QLatin1Char(GetLocaleSeparators().Decimal))
        .arg(first % 1000, 3, 10, QLatin1Char('0'));
}

bool TextToRatio(const QString& text, std::uint16_t& first, std::uint16_t& second, QWidget* form)
{
    // The two outputs are written together on success and left alone on failure, so a caller that
    // goes on after false needs its own starting values.
    if (text.isEmpty()) {
        first = second = 0;
        return true;
    }
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const std::string teeth[2] = {TrimString(UnicodeToAnsi(text.left(colon))),
                                      TrimString(UnicodeToAnsi(text.mid(colon + 1)))};
        std::uint32_t counts[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const std::optional<std::uint32_t> count = ToothCount(teeth[i]);
            if (!count) {
                Tell(form, InvalidEntryText(QString::fromLatin1(kFieldName), AnsiToUnicode(teeth[i])));
                return false;
            }
            counts[i] = *count;
        }
        // Truncation sets the limits: 1 : 1000 gives 1 and passes, 1 : 1001 gives 0 and fails.
        const std::uint32_t thousandths = counts[0] * 1000 / counts[1];
        if (thousandths < 1 || thousandths > 65535) {
            Tell(form, QStringLiteral("The ratio entered is out of range.\nPlease enter a ratio between 1:1000 and 65:1"));
            return false;
        }
        first = std::uint16_t(counts[0]);
        second = std::uint16_t(counts[1]);
        return true;
    }
    if (!ValidateReal(text, 0.001, 65.535, QString::fromLatin1(kFieldName), form))
        return false;
    const std::string ansi = UnicodeToAnsi(text);
    // Digits are read directly because a product such as 1.001 * 1000 may land just above the
    // whole number and be rounded up by one too many.
    std::optional<std::uint64_t> thousandths = PlainThousandths(ansi);
    if (!thousandths) {
        // An exponent form: through the widest arithmetic at hand.
        const long double product = static_cast<long double>(LocaleTextToDouble(ansi)) * 1000.0L;
        thousandths = static_cast<std::uint64_t>(std::ceil(static_cast<double>(product)));
    }
    // Rounding up may step past 65535, which would not fit the 16-bit result.
    if (*thousandths < 1 || *thousandths > 65535) {
        Tell(form, QStringLiteral("The ratio entered is out of range."));
        return false;
    }
    first = std::uint16_t(*thousandths);
    second = 0;
    return true;
}
