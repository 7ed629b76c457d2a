// Dimensions over the SI base units: the text, the tokenizer and the exponents.
#include "service/units/si_quantity.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

using namespace qrn;

namespace {

using Exponents = std::array<std::int32_t, 7>; // m, kg, s, A, K, mol, cd

// A dimension that finds others by name in a table the test fills.
class Dimension final : public CSIQuantity {
public:
    explicit Dimension(std::map<std::string, Dimension*>* known = nullptr) : m_known(known) {}

    CSIQuantity* FindQuantity(const std::string& name) override
    {
        if (!m_known)
            return nullptr;
        const auto found = m_known->find(name);
        return found == m_known->end() ? nullptr : found->second;
    }

    Exponents Get() const
    {
        Exponents e;
        GetExponents(&e[0], &e[1], &e[2], &e[3], &e[4], &e[5], &e[6]);
        return e;
    }

private:
    std::map<std::string, Dimension*>* m_known;
};

struct ParseCase {
    const char* text;
    bool parsed;
    Exponents exponents;
};

class DimensionParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DimensionParseTest, GivesTheExponentsOnANewObject)
{
    const ParseCase& c = GetParam();
    Dimension dimension;
    EXPECT_EQ(dimension.ParseDimensions(c.text), c.parsed);
    EXPECT_EQ(dimension.Get(), c.exponents);
    // Kept as given, parsed or not, until the exponents change.
    EXPECT_EQ(dimension.GetDimensionText(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DimensionParseTest,
    ::testing::Values(ParseCase{"m.s-2", true, {1, 0, -2, 0, 0, 0, 0}}, ParseCase{"m.m", true, {2, 0, 0, 0, 0, 0, 0}},
                      ParseCase{"kg.m2.s-2", true, {2, 1, -2, 0, 0, 0, 0}},
                      ParseCase{"s-1", true, {0, 0, -1, 0, 0, 0, 0}}, ParseCase{"m+2", true, {2, 0, 0, 0, 0, 0, 0}},
                      ParseCase{"m0x10", true, {16, 0, 0, 0, 0, 0, 0}},
                      ParseCase{"m010", true, {8, 0, 0, 0, 0, 0, 0}}, ParseCase{"m2x", true, {2, 0, 0, 0, 0, 0, 0}},
                      // "%i" skips white space before the number.
                      ParseCase{"m 2", true, {2, 0, 0, 0, 0, 0, 0}},
                      ParseCase{"mol", true, {0, 0, 0, 0, 0, 1, 0}},
                      ParseCase{"A.K.cd-3", true, {0, 0, 0, 1, 1, 0, -3}},
                      ParseCase{"m2.m-2", true, {0, 0, 0, 0, 0, 0, 0}},
                      // After the last separator an empty token does not count.
                      ParseCase{"m.", true, {1, 0, 0, 0, 0, 0, 0}},
                      ParseCase{"m^2", false, {0, 0, 0, 0, 0, 0, 0}},
                      // Base symbols are case-sensitive; M would be a quantity.
                      ParseCase{"M", false, {0, 0, 0, 0, 0, 0, 0}},
                      // The tokens before the failing one have taken effect.
                      ParseCase{"m.s-1.kgx.K", false, {1, 0, -1, 0, 0, 0, 0}},
                      // An empty token is the empty name, which nothing has here.
                      ParseCase{".m", false, {0, 0, 0, 0, 0, 0, 0}},
                      ParseCase{"m..s", false, {1, 0, 0, 0, 0, 0, 0}},
                      // A byte of 0x80 and above is no letter and no number.
                      ParseCase{"m\xC2\xB5", false, {0, 0, 0, 0, 0, 0, 0}},
                      ParseCase{"m99999999999", false, {0, 0, 0, 0, 0, 0, 0}}));

TEST(DimensionTest, ANewObjectIsDimensionlessWithAnEmptyText)
{
    Dimension dimension;
    EXPECT_TRUE(dimension.IsDimensionless());
    EXPECT_EQ(dimension.GetDimensionText(), "");
    EXPECT_TRUE(dimension.ParseDimensions(""));
    EXPECT_TRUE(dimension.IsDimensionless());
    EXPECT_EQ(dimension.GetDimensionText(), "");
}

TEST(DimensionTest, TheTextIsRebuiltInTheFixedOrderOnlyAfterTheExponentsChange)
{
    Dimension dimension;
    ASSERT_TRUE(dimension.ParseDimensions("kg.m2.s-2"));
    EXPECT_EQ(dimension.GetDimensionText(), "kg.m2.s-2");
    dimension.SetExponents(2, 1, -2, 0, 0, 0, 0);
    EXPECT_EQ(dimension.GetDimensionText(), "m2.kg.s-2");
    EXPECT_FALSE(dimension.IsDimensionless());

    dimension.SetExponents(1, -1, 2, 3, -4, 5, 1);
    EXPECT_EQ(dimension.GetDimensionText(), "m.kg-1.s2.A3.K-4.mol5.cd");
    dimension.SetExponents(0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(dimension.GetDimensionText(), "");
    EXPECT_TRUE(dimension.IsDimensionless());
}

TEST(DimensionTest, ATextEqualToTheStoredOneChangesNothingEvenWhenStale)
{
    Dimension dimension;
    ASSERT_TRUE(dimension.ParseDimensions("m"));
    dimension.SetExponents(0, 0, 3, 0, 0, 0, 0);
    EXPECT_TRUE(dimension.ParseDimensions("m"));
    EXPECT_EQ(dimension.Get(), (Exponents{0, 0, 3, 0, 0, 0, 0}));
    EXPECT_EQ(dimension.GetDimensionText(), "s3");
}

TEST(DimensionTest, ABaseSymbolFirstSetsOnlyItsEntryAndAQuantityFirstReplacesAll)
{
    std::map<std::string, Dimension*> known;
    Dimension force(&known);
    force.SetExponents(1, 1, -2, 0, 0, 0, 0);
    known["N"] = &force;

    Dimension dimension(&known);
    dimension.SetExponents(5, 0, 7, 0, 0, 0, 0);
    ASSERT_TRUE(dimension.ParseDimensions("m.m"));
    EXPECT_EQ(dimension.Get(), (Exponents{2, 0, 7, 0, 0, 0, 0}));
    ASSERT_TRUE(dimension.ParseDimensions("N"));
    EXPECT_EQ(dimension.Get(), (Exponents{1, 1, -2, 0, 0, 0, 0}));
}

TEST(DimensionTest, QuantityNamesMultiplyIntoTheExponents)
{
    std::map<std::string, Dimension*> known;
    Dimension force(&known);
    ASSERT_TRUE(force.ParseDimensions("m.kg.s-2"));
    known["N"] = &force;
    Dimension unnamed(&known);
    unnamed.SetExponents(0, 0, 0, 0, 1, 0, 0);
    known[""] = &unnamed;
    Dimension mass(&known);
    mass.SetExponents(0, 1, 0, 0, 0, 0, 0);
    known["M"] = &mass;

    const struct {
        const char* text;
        Exponents exponents;
    } cases[] = {
        {"N.m", {2, 1, -2, 0, 0, 0, 0}},  {"N2", {2, 2, -4, 0, 0, 0, 0}},
        {"m.N", {2, 1, -2, 0, 0, 0, 0}},  {"N.N-1", {0, 0, 0, 0, 0, 0, 0}},
        {"N-1.s", {-1, -1, 3, 0, 0, 0, 0}}, {"M", {0, 1, 0, 0, 0, 0, 0}},
        // The empty token finds the unnamed quantity, with or without an exponent.
        {".m", {1, 0, 0, 0, 1, 0, 0}}, {"2.N", {1, 1, -2, 0, 2, 0, 0}},
    };
    for (const auto& c : cases) {
        Dimension dimension(&known);
        EXPECT_TRUE(dimension.ParseDimensions(c.text)) << c.text;
        EXPECT_EQ(dimension.Get(), c.exponents) << c.text;
    }
    Dimension unknown(&known);
    EXPECT_FALSE(unknown.ParseDimensions("N.Foo"));
    EXPECT_EQ(unknown.Get(), (Exponents{1, 1, -2, 0, 0, 0, 0}));
}

TEST(DimensionTest, GetExponentsWritesOnlyTheDestinationsGiven)
{
    Dimension dimension;
    dimension.SetExponents(1, 2, 3, 4, 5, 6, 7);
    std::int32_t s = -99;
    std::int32_t cd = -99;
    dimension.GetExponents(nullptr, nullptr, &s, nullptr, nullptr, nullptr, &cd);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(cd, 7);
}

TEST(DimensionTest, SetPowerAndAddPowerScaleTheOther)
{
    Dimension speed;
    speed.SetExponents(1, 0, -1, 0, 0, 0, 0);
    Dimension dimension;
    dimension.SetPower(speed, 2);
    EXPECT_EQ(dimension.Get(), (Exponents{2, 0, -2, 0, 0, 0, 0}));
    dimension.AddPower(speed, -3);
    EXPECT_EQ(dimension.Get(), (Exponents{-1, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(dimension.GetDimensionText(), "m-1.s");
}

} // namespace
