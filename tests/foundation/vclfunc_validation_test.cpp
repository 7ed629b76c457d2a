#include "foundation/vclfunc.h"

#include "foundation/prompt.h"
#include "platform/conversion_errors.h"
#include "platform/locale_separators.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// Units counting tenths of a degree, abbreviation "C", with the failures of
// the real units: bad numbers, a wrong abbreviation, overflow.
struct TenthsUnits {
    static double Parse(std::string text)
    {
        if (text.size() > 2 && text.compare(text.size() - 2, 2, " C") == 0)
            text.resize(text.size() - 2);
        else if (text.find(' ') != std::string::npos)
            throw EConvertError("Abbreviation not valid for this data type");
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0')
            throw EConvertError("'" + text + "' is not a valid entry");
        return value;
    }
    static std::string Format(double tenths, bool withAbbreviation)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.1f", tenths / 10.0);
        return std::string(buffer) + (withAbbreviation ? " C" : "");
    }
    std::int16_t TextToRaw16(const std::string& text) const
    {
        const long raw = std::lround(Parse(text) * 10);
        if (raw < -32768 || raw > 32767)
            throw EIntOverflow("Integer overflow");
        return static_cast<std::int16_t>(raw);
    }
    std::int32_t TextToRaw32(const std::string& text) const
    {
        return static_cast<std::int32_t>(std::lround(Parse(text) * 10));
    }
    std::uint32_t TextToRawU32(const std::string& text) const
    {
        const double value = Parse(text);
        if (value < 0)
            throw EIntOverflow("Integer overflow");
        return static_cast<std::uint32_t>(std::lround(value * 10));
    }
    double TextToValue(const std::string& text) const { return Parse(text) * 10; }
    std::string Raw16ToText(std::int16_t raw, bool a) const { return Format(raw, a); }
    std::string Raw32ToText(std::int32_t raw, bool a) const { return Format(raw, a); }
    std::string RawU32ToText(std::uint32_t raw, bool a) const { return Format(raw, a); }
    std::string ValueToText(double value, bool a) const { return Format(value, a); }
};

// Units whose conversion fails with an error outside the program's family.
struct BrokenUnits : TenthsUnits {
    std::int16_t TextToRaw16(const std::string&) const { throw std::logic_error("bug"); }
};

class ValidationTest : public ::testing::Test {
protected:
    ValidationTest()
    {
        form.setWindowTitle("Pin Setup");
        auto* layout = new QVBoxLayout(&form);
        tabs = new QTabWidget(&form);
        layout->addWidget(tabs);
        auto* first = new QWidget;
        other = new QLineEdit(first);
        tabs->addTab(first, "General");
        auto* second = new QWidget;
        edit = new QLineEdit(second);
        tabs->addTab(second, "Timing");
        form.show();
        other->setFocus();
    }

    QWidget form;
    QTabWidget* tabs = nullptr;
    QLineEdit* other = nullptr;
    QLineEdit* edit = nullptr;
};

TEST(EntryTexts, SentencesAndRangeMessages)
{
    EXPECT_EQ(InvalidEntryText("length", "abc"), "'abc' is not a valid entry for length.");
    EXPECT_EQ(MissingEntryText("length"), "You should enter a value for length.");
    EXPECT_EQ(IntegerRangeMessage("length", "", 0, 32767),
              "You should enter a value for length.\nPlease enter a whole number between 0 and 32767.");
    EXPECT_EQ(IntegerRangeMessage("factor", "x", -32768, 32767),
              "'x' is not a valid entry for factor.\nPlease enter a whole number between -32768 and 32767.");
    EXPECT_EQ(RealRangeMessage("gain", "", 0.5, 2),
              "You should enter a value for gain.\nPlease enter a value between 0.5 and 2.");
    EXPECT_EQ(UnitsValueRangeMessage("Timeout", "9", 0, 3276, TenthsUnits()),
              "'9' is not a valid entry for Timeout.\nPlease enter a value between 0.0 C and 327.6 C.");
    EXPECT_EQ(UnitsUIntRangeMessage("Limit", "", 1u, 20u, TenthsUnits()),
              "You should enter a value for Limit.\nPlease enter a value between 0.1 C and 2.0 C.");
    EXPECT_EQ(UnitsIntRangeMessage("Offset", "", -5, 5, TenthsUnits()),
              "You should enter a value for Offset.\nPlease enter a value between -0.5 C and 0.5 C.");
}

TEST(EntryTexts, GeneralRealForm)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.5, "0.5"},        {2, "2"},
        {-3.25, "-3.25"},    {0, "0"},
        {0.1 + 0.2, "0.3"},  {1.0 / 3, "0.333333333333333"},
        {0.00001, "0.00001"}, {0.000001, "1E-6"},
        {123456789012345.0, "123456789012345"}, {1e15, "1E15"},
        {-2.5e20, "-2.5E20"}, {32767, "32767"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeneralRealText(c.value), c.text) << c.value;
    ScopedLocaleSeparators comma({',', ':'});
    EXPECT_EQ(GeneralRealText(0.5), "0,5");
}

TEST_F(ValidationTest, WholeNumberEditTellsWhatIsWrong)
{
    struct Case {
        const char* text;
        bool valid;
        const char* firstLine;
    };
    const Case cases[] = {
        {"", false, "You should enter a value for length."},
        {"abc", false, "'abc' is not a valid entry for length."},
        {"40000", false, "'40000' is not a valid entry for length."},
        {"-1", false, "'-1' is not a valid entry for length."},
        {"99999999999", false, "'99999999999' is not a valid entry for length."},
        {"0", true, nullptr},
        {"32767", true, nullptr},
        {"120", true, nullptr},
    };
    for (const Case& c : cases) {
        kvrtest::ScriptedPrompts prompts;
        if (!c.valid)
            prompts.Then(IDOK);
        edit->setText(c.text);
        EXPECT_EQ(ValidateIntegerEdit(edit, 0, 32767, "length", &form, false), c.valid) << c.text;
        EXPECT_EQ(edit->text(), c.text) << "never rewritten";
        if (c.valid)
            continue;
        ASSERT_EQ(prompts.Asked().size(), 1u) << c.text;
        EXPECT_EQ(prompts.Last().Text,
                  QString(c.firstLine) + "\nPlease enter a whole number between 0 and 32767.");
        EXPECT_EQ(prompts.Last().Caption, "Pin Setup");
        EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
    }
}

TEST_F(ValidationTest, FailedEditIsSelectedAndFocusedOnlyWhenAsked)
{
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK).Then(IDOK);
    edit->setText("abc");
    EXPECT_FALSE(ValidateIntegerEdit(edit, 0, 100, "percentage", &form, false));
    EXPECT_EQ(edit->selectedText(), "abc");
    EXPECT_EQ(form.focusWidget(), other);
    EXPECT_EQ(tabs->currentIndex(), 0);

    edit->deselect();
    EXPECT_FALSE(ValidateIntegerEdit(edit, 0, 100, "percentage", &form, true));
    EXPECT_EQ(edit->selectedText(), "abc");
    EXPECT_EQ(tabs->currentIndex(), 1) << "the page holding the edit comes forward";
    EXPECT_EQ(form.focusWidget(), edit);
}

TEST_F(ValidationTest, SpinEditUsesTheUpDownRange)
{
    QSpinBox upDown;
    upDown.setRange(1, 10);
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    edit->setText("1");
    EXPECT_TRUE(ValidateSpinEdit(edit, upDown, "track width", &form, true));
    edit->setText("10");
    EXPECT_TRUE(ValidateSpinEdit(edit, upDown, "track width", &form, true));
    edit->setText("11");
    EXPECT_FALSE(ValidateSpinEdit(edit, upDown, "track width", &form, true));
    EXPECT_EQ(prompts.Last().Text, "'11' is not a valid entry for track width.\n"
                                   "Please enter a whole number between 1 and 10.");
    EXPECT_EQ(form.focusWidget(), edit);
}

TEST_F(ValidationTest, RealEntryReadsTheUsersDecimalSeparator)
{
    kvrtest::ScriptedPrompts prompts;
    for (const char* text : {"0.5", "2", "1.25"})
        EXPECT_TRUE(ValidateReal(text, 0.5, 2, "gain", &form)) << text;
    prompts.Then(IDOK).Then(IDOK);
    EXPECT_FALSE(ValidateReal("2.01", 0.5, 2, "gain", &form));
    EXPECT_EQ(prompts.Last().Text,
              "'2.01' is not a valid entry for gain.\nPlease enter a value between 0.5 and 2.");

    ScopedLocaleSeparators comma({',', ':'});
    EXPECT_TRUE(ValidateReal("1,5", 0.5, 2, "gain", &form));
    EXPECT_FALSE(ValidateReal("x", 0.5, 2, "gain", &form));
    EXPECT_EQ(prompts.Last().Text,
              "'x' is not a valid entry for gain.\nPlease enter a value between 0,5 and 2.");
}

TEST(IntegerEntry, BothEndsOfTheRangePass)
{
    kvrtest::ScriptedPrompts prompts;
    const std::pair<int, int> ranges[] = {{0, 100}, {-32768, 32767}, {0, 65535},
                                          {INT32_MIN, INT32_MAX}, {7, 7}};
    for (auto [lo, hi] : ranges) {
        EXPECT_TRUE(ValidateInteger(QString::number(lo), lo, hi, "value", nullptr));
        EXPECT_TRUE(ValidateInteger(QString::number(hi), lo, hi, "value", nullptr));
    }
    prompts.Then(IDOK);
    EXPECT_FALSE(ValidateInteger("8", 7, 7, "value", nullptr));
    EXPECT_EQ(prompts.Last().Caption, "") << "no form, no caption";
}

TEST_F(ValidationTest, HexadecimalEntry)
{
    struct Case {
        const char* text;
        std::uint32_t lo, hi;
        int digits;
        const char* result; // null: refused
    };
    const Case cases[] = {
        {"a", 1, 0xFF, 2, "0A"},
        {"", 0, 0xFFFF, 4, "0000"},
        {"123456789", 1, 0xFFFFFFFF, 8, "FFFFFFFF"},
        {" 0x7e0 ", 0x20, 0x7E0, 3, "7E0"},
        {"0X1f", 1, 0xFF, 2, "1F"},
        {"20", 0x20, 0x7E0, 3, "020"},
        {"-1", 0, 0xFFFFFFFF, 8, "FFFFFFFF"},
        {"1FFFFFFF", 0, 0x1FFFFFFF, 8, "1FFFFFFF"},
        {"7E1", 0x20, 0x7E0, 3, nullptr},
        {"1F", 0x20, 0x7E0, 3, nullptr},
        {"12g", 0, 0xFFFF, 4, nullptr},
        {"0x", 0, 0xFFFF, 4, nullptr},
        {"-", 0, 0xFFFF, 4, nullptr},
    };
    for (const Case& c : cases) {
        kvrtest::ScriptedPrompts prompts;
        if (!c.result)
            prompts.Then(IDOK);
        edit->setText(c.text);
        EXPECT_EQ(ValidateHexEdit(edit, c.lo, c.hi, "CAN identifier", &form, c.digits),
                  c.result != nullptr)
            << c.text;
        if (c.result)
            EXPECT_EQ(edit->text(), c.result) << c.text;
        else
            EXPECT_EQ(edit->text(), c.text) << "left as typed";
    }
}

TEST_F(ValidationTest, HexadecimalRefusalQuotesTheTrimmedTextAndAlwaysFocuses)
{
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK).Then(IDOK);
    edit->setText("");
    EXPECT_FALSE(ValidateHexEdit(edit, 1, 0xFF, "mask", &form, 2));
    EXPECT_EQ(prompts.Last().Text,
              "'' is not a valid entry for mask.\nPlease enter a hexadecimal value between 01 and FF");
    EXPECT_EQ(prompts.Last().Caption, "Pin Setup");
    EXPECT_EQ(form.focusWidget(), edit);
    EXPECT_EQ(tabs->currentIndex(), 1);

    edit->setText("  zz\t");
    EXPECT_FALSE(ValidateHexEdit(edit, 0x20, 0x7E0, "base identifier", &form, 3));
    EXPECT_EQ(prompts.Last().Text, "'zz' is not a valid entry for base identifier.\n"
                                   "Please enter a hexadecimal value between 020 and 7E0");
    EXPECT_EQ(edit->selectedText(), "  zz\t");
}

TEST_F(ValidationTest, UnitsEditsRewriteInTheUnitsNormalForm)
{
    const TenthsUnits units;
    kvrtest::ScriptedPrompts prompts;
    edit->setText("25");
    EXPECT_TRUE(ValidateUnitsShortEdit(edit, 0, 3276, "Timeout", &form, units, true, false));
    EXPECT_EQ(edit->text(), "25.0");
    edit->setText("25");
    EXPECT_TRUE(ValidateUnitsShortEdit(edit, 0, 3276, "Timeout", &form, units, true, true));
    EXPECT_EQ(edit->text(), "25.0 C");
    edit->setText("327.6 C");
    EXPECT_TRUE(ValidateUnitsShortEdit(edit, 0, 3276, "Timeout", &form, units, true, false));
    EXPECT_EQ(edit->text(), "327.6");

    edit->setText("2.5");
    EXPECT_TRUE(ValidateUnitsValueEdit(edit, 0.0, 100.0, "Level", &form, units, true, true));
    EXPECT_EQ(edit->text(), "2.5 C");
    edit->setText("1");
    EXPECT_TRUE(ValidateUnitsUIntEdit(edit, 0u, 10u, "Limit", &form, units, true, false));
    EXPECT_EQ(edit->text(), "1.0");
    edit->setText("-1");
    EXPECT_TRUE(ValidateUnitsIntEdit(edit, -10, 10, "Offset", &form, units, true, true));
    EXPECT_EQ(edit->text(), "-1.0 C");
    EXPECT_TRUE(prompts.Asked().empty());
}

TEST_F(ValidationTest, UnitsEditsRefuseBadAndOutOfRangeValues)
{
    const TenthsUnits units;
    struct Case {
        const char* text;
        const char* firstLine;
    };
    const Case cases[] = {
        {"400", "'400' is not a valid entry for Timeout."},        // raw 4000, above the range
        {"-0.1", "'-0.1' is not a valid entry for Timeout."},      // below
        {"abc", "'abc' is not a valid entry for Timeout."},        // not a number
        {"5 psi", "'5 psi' is not a valid entry for Timeout."},    // wrong abbreviation
        {"99999", "'99999' is not a valid entry for Timeout."},    // beyond 16 bits
        {"", "You should enter a value for Timeout."},
    };
    for (const Case& c : cases) {
        kvrtest::ScriptedPrompts prompts;
        prompts.Then(IDOK);
        edit->setText(c.text);
        other->setFocus();
        EXPECT_FALSE(ValidateUnitsShortEdit(edit, 0, 3276, "Timeout", &form, units, false, true));
        EXPECT_EQ(edit->text(), c.text);
        EXPECT_EQ(prompts.Last().Text,
                  QString(c.firstLine) + "\nPlease enter a value between 0.0 C and 327.6 C.");
        EXPECT_EQ(form.focusWidget(), other) << "focus stays without the flag";
    }

    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK).Then(IDOK).Then(IDOK);
    edit->setText("11");
    EXPECT_FALSE(ValidateUnitsIntEdit(edit, -100, 100, "Offset", &form, units, true, true));
    EXPECT_EQ(prompts.Last().Text, "'11' is not a valid entry for Offset.\n"
                                   "Please enter a value between -10.0 C and 10.0 C.");
    EXPECT_EQ(form.focusWidget(), edit);
    edit->setText("-2");
    EXPECT_FALSE(ValidateUnitsUIntEdit(edit, 0u, 10u, "Limit", &form, units, true, false));
    EXPECT_FALSE(ValidateUnitsValueEdit(nullptr, 0.0, 10.0, "Level", &form, units, true, false));
    EXPECT_EQ(prompts.Last().Text, "You should enter a value for Level.\n"
                                   "Please enter a value between 0.0 C and 1.0 C.");
}

TEST_F(ValidationTest, ErrorsOutsideTheProgramsFamilyPassThrough)
{
    kvrtest::ScriptedPrompts prompts;
    edit->setText("1");
    EXPECT_THROW(ValidateUnitsShortEdit(edit, 0, 10, "Timeout", &form, BrokenUnits(), true, true),
                 std::logic_error);
}

} // namespace
