// Units and their converters: the linear map, names and aliases.
#include "service/units/unit.h"
#include "service/units/unit_converter.h"
#include "service/units/units_action.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace qrn;

namespace {

struct ReleaseConverter {
    void operator()(IUnitConverter* converter) const { converter->Release(); }
};
using Converter = std::unique_ptr<CUnitConverter, ReleaseConverter>;

Converter MakeConverter(const IUnit* source, const IUnit* target)
{
    return Converter(new CUnitConverter(source, target));
}

std::unique_ptr<CUnit> Scaled(double factor, double offset)
{
    auto unit = std::make_unique<CUnit>();
    unit->Init(L"", "u", L"", false);
    unit->SetScale(factor, offset);
    return unit;
}

TEST(UnitTest, ANewUnitIsTheIdentity)
{
    CUnit unit;
    EXPECT_EQ(unit.GetFactor(), 1.0);
    EXPECT_EQ(unit.GetOffset(), 0.0);
    EXPECT_EQ(unit.ToBase(12.5), 12.5);
    EXPECT_EQ(unit.FromBase(-3.25), -3.25);
    EXPECT_EQ(unit.GetQuantity(), nullptr);
    EXPECT_FALSE(unit.IsMarked());
}

TEST(UnitTest, ConvertsByFactorAndOffsetWithDeltasAndArrays)
{
    auto unit = Scaled(2.0, 4.0);
    double factor = 0.0;
    double offset = 0.0;
    unit->GetScale(&factor, &offset);
    EXPECT_EQ(factor, 2.0);
    EXPECT_EQ(offset, 4.0);
    EXPECT_EQ(unit->ToBase(10.0), 3.0);
    EXPECT_EQ(unit->FromBase(3.0), 10.0);
    EXPECT_EQ(unit->ToBaseDelta(10.0), 5.0);
    EXPECT_EQ(unit->FromBaseDelta(5.0), 10.0);

    std::vector<double> values = {10.0, 4.0, 0.0};
    unit->ToBaseArray(values.data(), std::uint32_t(values.size()));
    EXPECT_EQ(values, (std::vector<double>{3.0, 0.0, -2.0}));
    unit->FromBaseArray(values.data(), 2);
    EXPECT_EQ(values, (std::vector<double>{10.0, 4.0, -2.0}));
}

TEST(UnitTest, AnOffsetAloneShiftsTheZero)
{
    auto celsius = Scaled(1.0, -273.15);
    EXPECT_EQ(celsius->FromBase(273.15), 0.0);
    EXPECT_EQ(celsius->ToBase(0.0), 273.15);
}

TEST(UnitTest, AFactorOfZeroGivesTheIeeeResults)
{
    auto broken = Scaled(0.0, 1.0);
    EXPECT_TRUE(std::isinf(broken->ToBase(2.0)));
    EXPECT_TRUE(std::isnan(broken->ToBase(1.0)));
    EXPECT_TRUE(std::isinf(broken->ToBaseDelta(1.0)));
}

TEST(UnitTest, AnEmptySymbolIsTheName)
{
    CUnit km;
    EXPECT_TRUE(km.Init(L"kilometre", "km", L"", false));
    EXPECT_EQ(km.GetSymbol(), L"km");
    EXPECT_EQ(km.GetDescription(), L"kilometre");

    CUnit micro;
    micro.Init(L"", "\xC2\xB5m", L"", true);
    EXPECT_EQ(micro.GetSymbol(), L"\u00B5m");
    EXPECT_TRUE(micro.IsMarked());

    CUnit given;
    given.Init(L"", "degC", L"\u00B0C", false);
    EXPECT_EQ(given.GetSymbol(), L"\u00B0C");
    given.SetSymbol(L"");
    EXPECT_EQ(given.GetSymbol(), L"");
}

TEST(UnitTest, HasNameIsExactForTheNameAndEachAlias)
{
    CUnit metre;
    metre.Init(L"", "metre", L"", false);
    EXPECT_TRUE(metre.HasName("metre"));
    EXPECT_FALSE(metre.HasName("m"));
    metre.GetAliases().push_back("m");
    metre.GetAliases().push_back("meter");
    EXPECT_EQ(metre.GetAliases().size(), 2u);
    EXPECT_TRUE(metre.HasName("m"));
    EXPECT_TRUE(metre.HasName("meter"));
    EXPECT_FALSE(metre.HasName("Metre"));
    EXPECT_FALSE(metre.HasName("M"));
    EXPECT_FALSE(metre.HasName(""));
}

TEST(UnitTest, AcceptHandsTheUnitToTheAction)
{
    struct Visitor final : IUnitsAction {
        bool BeginQuantity(IQuantity*) override { return true; }
        bool EndQuantity(IQuantity*) override { return true; }
        bool VisitUnit(IUnit* unit) override
        {
            visited.push_back(unit);
            return answer;
        }
        std::vector<IUnit*> visited;
        bool answer = true;
    } visitor;
    CUnit unit;
    EXPECT_TRUE(unit.Accept(&visitor));
    visitor.answer = false;
    EXPECT_FALSE(unit.Accept(&visitor));
    EXPECT_EQ(visitor.visited, (std::vector<IUnit*>{&unit, &unit}));
}

TEST(UnitConverterTest, FoldsTwoUnitsIntoOneMap)
{
    const struct {
        double sourceFactor, sourceOffset, targetFactor, targetOffset;
        double factor, offset, value, converted;
    } cases[] = {
        {1000.0, 0.0, 1.0, 0.0, 0.001, 0.0, 2500.0, 2.5},
        {1.0, 0.0, 1.8, -459.67, 1.8, -459.67, 273.15, 32.0},
        {1.8, -459.67, 1.0, -273.15, 1.0 / 1.8, -273.15 + 459.67 / 1.8, 32.0, 0.0},
    };
    for (const auto& c : cases) {
        auto source = Scaled(c.sourceFactor, c.sourceOffset);
        auto target = Scaled(c.targetFactor, c.targetOffset);
        Converter converter = MakeConverter(source.get(), target.get());
        EXPECT_FALSE(converter->IsIdentity());
        EXPECT_DOUBLE_EQ(converter->GetFactor(), c.factor);
        EXPECT_NEAR(converter->GetOffset(), c.offset, 1e-9);
        EXPECT_NEAR(converter->Convert(c.value), c.converted, 1e-9);
        // The same as through the base.
        EXPECT_NEAR(converter->Convert(c.value), target->FromBase(source->ToBase(c.value)), 1e-9);
        std::vector<double> values = {c.value, 0.0};
        converter->ConvertArray(values.data(), 2);
        EXPECT_NEAR(values[0], c.converted, 1e-9);
        EXPECT_NEAR(values[1], c.offset, 1e-9);
    }
}

TEST(UnitConverterTest, KeepsTheScalesItWasMadeWith)
{
    auto source = Scaled(1000.0, 0.0);
    auto target = Scaled(1.0, 0.0);
    Converter converter = MakeConverter(source.get(), target.get());
    source->SetScale(1.0, 0.0);
    EXPECT_EQ(converter->Convert(2500.0), 2.5);
}

TEST(UnitConverterTest, OneUnitOrAMissingOneIsAnIdentity)
{
    auto unit = Scaled(2.0, 4.0);
    const std::vector<std::pair<const IUnit*, const IUnit*>> pairs = {
        {unit.get(), unit.get()}, {nullptr, unit.get()}, {unit.get(), nullptr}, {nullptr, nullptr}};
    for (const auto& [source, target] : pairs) {
        Converter converter = MakeConverter(source, target);
        EXPECT_TRUE(converter->IsIdentity());
        EXPECT_EQ(converter->Convert(7.5), 7.5);
        std::vector<double> values = {1.0, -2.0, 1e300};
        converter->ConvertArray(values.data(), std::uint32_t(values.size()));
        EXPECT_EQ(values, (std::vector<double>{1.0, -2.0, 1e300}));
    }
}

} // namespace
