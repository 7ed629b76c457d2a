// Quantities and the quantity manager: registration, lookups, the unit
// index, placeholders and the walk over quantities and units.
#include "tests/service/units/units_fixture.h"

#include "service/units/unit_converter.h"

#include <array>
#include <memory>

using namespace qrn;
using unitstest::UnitsFixture;

namespace {

using QuantityManagerTest = UnitsFixture;

std::weak_ptr<CUnit> Watch(IQuantity* quantity, const std::string& unit)
{
    CQuantity::UnitMap units;
    dynamic_cast<CQuantity*>(quantity)->CopyUnits(units);
    return units.at(unit);
}

std::array<std::int32_t, 7> ExponentsOf(IQuantity* quantity)
{
    std::array<std::int32_t, 7> e{};
    dynamic_cast<CQuantity*>(quantity)->GetExponents(&e[0], &e[1], &e[2], &e[3], &e[4], &e[5], &e[6]);
    return e;
}

TEST_F(QuantityManagerTest, AQuantityIsRegisteredOnceUnderItsName)
{
    IQuantity* speed = m_manager->AddQuantity("Speed", L"How fast", "m.s-1");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(m_manager->FindQuantity("Speed"), speed);
    EXPECT_EQ(m_manager->FindQuantity("speed"), nullptr);
    EXPECT_EQ(speed->GetDimensionText(), "m.s-1");
    EXPECT_EQ(speed->GetName(), "Speed");
    EXPECT_EQ(speed->GetNameW(), L"Speed");
    EXPECT_EQ(speed->GetDescription(), L"How fast");
    EXPECT_EQ(m_manager->GetQuantityCount(), 1u);

    EXPECT_EQ(m_manager->AddQuantity("Speed", L"Again", "m"), nullptr);
    EXPECT_EQ(m_manager->GetQuantityCount(), 1u);
    EXPECT_EQ(m_manager->FindQuantity("Speed")->GetDescription(), L"How fast");
}

TEST_F(QuantityManagerTest, DimensionTextsBuildOnRegisteredQuantities)
{
    ASSERT_NE(m_manager->AddQuantity("Speed", L"", "m.s-1"), nullptr);
    IQuantity* acceleration = m_manager->AddQuantity("Acceleration", L"", "Speed.s-1");
    ASSERT_NE(acceleration, nullptr);
    EXPECT_EQ(ExponentsOf(acceleration), (std::array<std::int32_t, 7>{1, 0, -2, 0, 0, 0, 0}));
    EXPECT_EQ(acceleration->GetDimensionText(), "Speed.s-1");

    EXPECT_EQ(m_manager->AddQuantity("Jerk", L"", "Foo"), nullptr);
    EXPECT_EQ(m_manager->AddQuantity("Jerk", L"", "m^3"), nullptr);
    EXPECT_EQ(m_manager->FindQuantity("Jerk"), nullptr);
    EXPECT_EQ(m_manager->GetQuantityCount(), 2u);
    // The name is free again.
    EXPECT_NE(m_manager->AddQuantity("Jerk", L"", "Acceleration.s-1"), nullptr);
}

TEST_F(QuantityManagerTest, FindQuantityByDescriptionIsExactInNameOrder)
{
    IQuantity* b = m_manager->AddQuantity("B", L"Length", "m");
    IQuantity* a = m_manager->AddQuantity("A", L"Length", "m");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(m_manager->FindQuantityByDescription(L"Length"), a);
    EXPECT_EQ(m_manager->FindQuantityByDescription(L"length"), nullptr);
    EXPECT_EQ(m_manager->FindQuantityByDescription(L""), nullptr);
}

TEST_F(QuantityManagerTest, UnitNamesReachTheManagerOnlyThroughOptimise)
{
    IQuantity* length = AddWithUnits("Length", {"m"});
    IUnit* km = length->CreateUnit(L"kilometre", "km", L"", false);
    ASSERT_NE(km, nullptr);
    EXPECT_EQ(km->GetQuantity(), length);
    EXPECT_EQ(length->FindUnit("km"), km);
    EXPECT_EQ(m_manager->FindQuantity("km"), nullptr);
    EXPECT_EQ(m_manager->FindUnit("km"), nullptr);

    m_manager->Optimise();
    EXPECT_EQ(m_manager->FindQuantity("km"), length);
    EXPECT_EQ(m_manager->FindUnit("km"), km);

    // A unit made afterwards waits for the next Optimise.
    IUnit* mm = length->CreateUnit(L"", "mm", L"", false);
    EXPECT_EQ(m_manager->FindUnit("mm"), nullptr);
    m_manager->Optimise();
    EXPECT_EQ(m_manager->FindUnit("mm"), mm);
}

TEST_F(QuantityManagerTest, AnUnknownUnitBecomesOnePlaceholderAndOneMessage)
{
    IQuantity* unnamed = m_manager->AddQuantity("", L"Unknown", "");
    ASSERT_NE(unnamed, nullptr);

    IUnit* furlong = m_manager->FindUnit("furlong");
    ASSERT_NE(furlong, nullptr);
    EXPECT_TRUE(furlong->IsMarked());
    EXPECT_EQ(furlong->GetName(), "furlong");
    EXPECT_EQ(furlong->GetSymbol(), L"?furlong?");
    EXPECT_EQ(furlong->GetDescription(), L"furlong");
    EXPECT_EQ(furlong->GetQuantity(), unnamed);
    const auto expected = std::make_pair(
        1, std::wstring(L"Failed to find the unit 'furlong' in 'Unknown'. "
                        L"Please ensure the software version is up to date."));
    EXPECT_EQ(m_sink->Messages(), (std::vector<std::pair<std::int32_t, std::wstring>>{expected}));

    EXPECT_EQ(m_manager->FindUnit("furlong"), furlong);
    EXPECT_EQ(unnamed->GetUnitCount(), 1u);
    EXPECT_EQ(m_sink->Messages().size(), 1u);
}

TEST_F(QuantityManagerTest, NoPlaceholderWithoutTheUnnamedQuantityOrInANamedOne)
{
    IQuantity* length = AddWithUnits("Length", {"m"});
    EXPECT_EQ(m_manager->FindUnit("furlong"), nullptr);
    EXPECT_EQ(length->FindUnitOrPlaceholder("furlong"), nullptr);
    EXPECT_EQ(length->FindUnitOrPlaceholder("m"), length->FindUnit("m"));
    EXPECT_EQ(length->GetUnitCount(), 1u);
    EXPECT_TRUE(m_sink->Messages().empty());

    // Without a sink the placeholder is made all the same.
    GetAppContext()->SetMessageSink(nullptr);
    ASSERT_NE(m_manager->AddQuantity("", L"Unknown", ""), nullptr);
    IUnit* placeholder = m_manager->FindUnit("furlong");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->IsMarked());
    EXPECT_TRUE(m_sink->Messages().empty());
}

TEST_F(QuantityManagerTest, AUnitNameTakenByANameOrAnAliasIsRefused)
{
    IQuantity* length = AddWithUnits("Length", {"metre"});
    auto* metre = static_cast<CUnit*>(length->FindUnit("metre"));
    metre->GetAliases().push_back("m");
    EXPECT_EQ(length->CreateUnit(L"", "metre", L"", false), nullptr);
    EXPECT_EQ(length->CreateUnit(L"", "m", L"", false), nullptr);
    EXPECT_EQ(length->GetUnitCount(), 1u);
    EXPECT_EQ(length->FindUnit("m"), metre);
    // Letter case makes another name.
    EXPECT_NE(length->CreateUnit(L"", "M", L"", false), nullptr);
}

TEST_F(QuantityManagerTest, AfterOptimiseTheLastUnitVisitedWins)
{
    IQuantity* b = AddWithUnits("B", {"x"});
    IQuantity* a = AddWithUnits("A", {"x", "a", "z"});
    // Within a quantity: "a" then its alias "z", then the unit "z" itself.
    static_cast<CUnit*>(a->FindUnit("a"))->GetAliases().push_back("z");
    static_cast<CUnit*>(a->FindUnit("a"))->GetAliases().push_back("alpha");
    m_manager->Optimise();
    EXPECT_EQ(m_manager->FindUnit("x"), b->FindUnit("x"));
    EXPECT_EQ(m_manager->FindUnit("z")->GetName(), "z");
    EXPECT_EQ(m_manager->FindUnit("alpha")->GetName(), "a");
    EXPECT_EQ(m_manager->FindQuantity("alpha"), a);
    // The quantity's own search takes the exact name before any alias.
    EXPECT_EQ(a->FindUnit("z")->GetName(), "z");
}

TEST_F(QuantityManagerTest, AWalkStopsAtTheFirstFalseAndStillEndsTheQuantity)
{
    AddWithUnits("A", {"a1", "a2", "a3"});
    AddWithUnits("B", {"b1"});

    struct Recorder final : IUnitsAction {
        bool BeginQuantity(IQuantity* quantity) override
        {
            calls.push_back("begin " + quantity->GetName());
            return quantity->GetName() != refuseBegin;
        }
        bool EndQuantity(IQuantity* quantity) override
        {
            calls.push_back("end " + quantity->GetName());
            return true;
        }
        bool VisitUnit(IUnit* unit) override
        {
            calls.push_back(unit->GetName());
            return unit->GetName() != refuseUnit;
        }
        std::string refuseBegin, refuseUnit;
        std::vector<std::string> calls;
    };

    Recorder all;
    m_manager->ForEachQuantity(&all);
    EXPECT_EQ(all.calls, (std::vector<std::string>{"begin A", "a1", "a2", "a3", "end A", "begin B", "b1", "end B"}));

    Recorder refused;
    refused.refuseBegin = "A";
    m_manager->ForEachQuantity(&refused);
    EXPECT_EQ(refused.calls, (std::vector<std::string>{"begin A", "end A"}));

    Recorder stopped;
    stopped.refuseUnit = "a2";
    EXPECT_FALSE(m_manager->FindQuantity("A")->Accept(&stopped));
    EXPECT_EQ(stopped.calls, (std::vector<std::string>{"begin A", "a1", "a2", "end A"}));
    Recorder whole;
    EXPECT_TRUE(m_manager->FindQuantity("B")->Accept(&whole));
}

TEST_F(QuantityManagerTest, RemoveUnitDestroysItAndTakesItOutOfTheIndex)
{
    IQuantity* length = AddWithUnits("Length", {"m", "km"});
    m_manager->Optimise();
    IUnit* km = length->FindUnit("km");
    std::weak_ptr<CUnit> watched = Watch(length, "km");

    length->RemoveUnit(km);
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(length->FindUnit("km"), nullptr);
    EXPECT_EQ(length->GetUnitCount(), 1u);
    EXPECT_EQ(m_manager->FindUnit("km"), nullptr);
    EXPECT_EQ(m_manager->FindQuantity("km"), nullptr);
    EXPECT_NE(m_manager->FindUnit("m"), nullptr);
    length->RemoveUnit(nullptr);
    EXPECT_EQ(length->GetUnitCount(), 1u);
}

TEST_F(QuantityManagerTest, RemoveUnitLeavesANamesakeOfTheUnitGiven)
{
    IQuantity* length = AddWithUnits("Length", {"x"});
    IQuantity* time = AddWithUnits("Time", {"x"});
    length->RemoveUnit(time->FindUnit("x"));
    EXPECT_EQ(length->GetUnitCount(), 1u);
    EXPECT_EQ(time->GetUnitCount(), 1u);
}

TEST_F(QuantityManagerTest, ARemovedQuantityStaysUsableAndLeavesTheIndex)
{
    IQuantity* length = AddWithUnits("Length", {"m", "km"});
    AddWithUnits("Time", {"s"});
    m_manager->Optimise();
    std::weak_ptr<CUnit> watched = Watch(length, "km");

    m_manager->RemoveQuantity(length);
    EXPECT_EQ(m_manager->GetQuantityCount(), 1u);
    EXPECT_EQ(m_manager->FindQuantity("Length"), nullptr);
    EXPECT_EQ(m_manager->FindQuantity("km"), nullptr);
    EXPECT_EQ(m_manager->FindUnit("km"), nullptr);
    EXPECT_NE(m_manager->FindUnit("s"), nullptr);
    // Still whole: the manager keeps it until it ends.
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(length->GetName(), "Length");
    EXPECT_EQ(length->FindUnit("km")->GetQuantity(), length);
    m_manager->Optimise();
    EXPECT_EQ(m_manager->FindUnit("km"), nullptr);
    // A quantity of that name may come again.
    IQuantity* again = m_manager->AddQuantity("Length", L"", "m");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, length);
    ReleaseManager();
    EXPECT_TRUE(watched.expired());
}

TEST_F(QuantityManagerTest, RemoveQuantityTakesOutOnlyTheQuantityGiven)
{
    IQuantity* length = AddWithUnits("Length", {"m"});
    CQuantityMgr* other = CQuantityMgr::Create();
    IQuantity* namesake = other->AddQuantity("Length", L"", "m");
    m_manager->RemoveQuantity(namesake);
    m_manager->RemoveQuantity(nullptr);
    EXPECT_EQ(m_manager->FindQuantity("Length"), length);
    other->Release();

    // The unnamed quantity takes its dimension text as its name, and is
    // still registered under the empty one.
    auto* unnamed = dynamic_cast<CQuantity*>(m_manager->AddQuantity("", L"Unknown", ""));
    ASSERT_NE(unnamed, nullptr);
    EXPECT_TRUE(unnamed->SetDimensions("m.s-1"));
    EXPECT_EQ(unnamed->GetName(), "m.s-1");
    EXPECT_EQ(unnamed->GetNameW(), L"");
    EXPECT_EQ(m_manager->FindQuantity(""), unnamed);
    m_manager->RemoveQuantity(unnamed);
    EXPECT_EQ(m_manager->FindQuantity(""), nullptr);
    EXPECT_EQ(m_manager->GetQuantityCount(), 1u);
}

TEST_F(QuantityManagerTest, ConvertersJoinTwoDifferentUnitsOfAQuantity)
{
    IQuantity* length = AddWithUnits("Length", {"m"});
    length->CreateUnit(L"", "km", L"", false)->SetScale(0.001, 0.0);
    static_cast<CUnit*>(length->FindUnit("km"))->GetAliases().push_back("kilometre");

    IUnitConverter* converter = nullptr;
    ASSERT_TRUE(length->CreateConverter("kilometre", "m", &converter));
    ASSERT_NE(converter, nullptr);
    EXPECT_DOUBLE_EQ(converter->Convert(2.5), 2500.0);

    IUnitConverter* out = converter;
    EXPECT_FALSE(length->CreateConverter("km", "km", &out));
    EXPECT_FALSE(length->CreateConverter("km", "kilometre", &out));
    EXPECT_FALSE(length->CreateConverter("km", "mile", &out));
    EXPECT_FALSE(length->CreateConverter("mile", "m", &out));
    EXPECT_EQ(out, converter);
    converter->Release();
}

TEST_F(QuantityManagerTest, TheNamesakeUnitIsNamedLikeItsQuantity)
{
    IQuantity* length = AddWithUnits("Length", {"m"});
    EXPECT_EQ(length->GetNamesakeUnit(), nullptr);
    IUnit* namesake = length->CreateUnit(L"", "Length", L"", false);
    EXPECT_EQ(length->GetNamesakeUnit(), namesake);
}

TEST_F(QuantityManagerTest, ReleasingTheManagerDestroysItsUnits)
{
    IQuantity* length = AddWithUnits("Length", {"m"});
    std::weak_ptr<CUnit> watched = Watch(length, "m");
    ReleaseManager();
    EXPECT_TRUE(watched.expired());
}

} // namespace
