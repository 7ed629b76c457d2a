// The quantity and unit objects clients see: collections, lookups,
// conversions on values, and how long what they show lasts.
#include "tests/service/units/units_fixture.h"

#include "service/common/module_lock.h"
#include "service/units/com_qtys.h"
#include "service/units/com_units.h"
#include "tests/service/support/wait.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

using namespace qrn;
using namespace qrn::com;
using unitstest::UnitsFixture;

namespace {

class WrappersTest : public UnitsFixture {
protected:
    // The manager's quantities in a new collection.
    CRef<CComQtys> Quantities()
    {
        auto quantities = CRef<CComQtys>::Adopt(CComQtys::Create());
        quantities->AddQuantitiesOf(m_manager);
        return quantities;
    }

    static CRef<IQrnQty> QuantityAt(IQrnQtys* quantities, std::int32_t index)
    {
        IQrnQty* quantity = nullptr;
        EXPECT_EQ(quantities->get_Index(index, &quantity), S_OK);
        return CRef<IQrnQty>::Adopt(quantity);
    }

    static CRef<IQrnUnits> UnitsOf(IQrnQty* quantity)
    {
        IQrnUnits* units = nullptr;
        EXPECT_EQ(quantity->get_Units(&units), S_OK);
        return CRef<IQrnUnits>::Adopt(units);
    }

    static CRef<IQrnUnit> UnitNamed(IQrnUnits* units, const wchar_t* name)
    {
        IQrnUnit* unit = nullptr;
        EXPECT_EQ(units->get_Item(name, &unit), S_OK) << name;
        return CRef<IQrnUnit>::Adopt(unit);
    }

    // The unit `unit` of the quantity `quantity`, through a fresh collection
    // of which nothing else is kept.
    CRef<IQrnUnit> FindUnit(const wchar_t* quantity, const wchar_t* unit)
    {
        IQrnQty* found = nullptr;
        EXPECT_EQ(Quantities()->get_Item(quantity, &found), S_OK);
        auto held = CRef<IQrnQty>::Adopt(found);
        return held ? UnitNamed(UnitsOf(held.Get()).Get(), unit) : CRef<IQrnUnit>();
    }

    static std::wstring NameOf(IQrnQty* quantity)
    {
        std::wstring name;
        EXPECT_EQ(quantity->get_Name(&name), S_OK);
        return name;
    }

    static std::wstring NameOf(IQrnUnit* unit)
    {
        std::wstring name;
        EXPECT_EQ(unit->get_Name(&name), S_OK);
        return name;
    }

    // The names of the members as an enumerator hands them out.
    template <typename Collection, typename Member>
    static std::vector<std::wstring> EnumeratedNames(Collection* collection, const IID& memberIid)
    {
        IObject* made = nullptr;
        EXPECT_EQ(collection->_NewEnum(&made), S_OK);
        auto enumerator = CRef<IObject>::Adopt(made);
        IEnumVariant* items = nullptr;
        EXPECT_EQ(AskFor(enumerator.Get(), IID_IEnumVARIANT, &items), S_OK);
        auto held = CRef<IEnumVariant>::Adopt(items);
        std::vector<std::wstring> names;
        Variant item;
        while (held->Next(1, &item, nullptr) == S_OK) {
            EXPECT_EQ(item.Type(), VT_DISPATCH);
            Member* member = nullptr;
            EXPECT_EQ(AskFor(item.AsObject(), memberIid, &member), S_OK);
            names.push_back(NameOf(member));
            member->Release();
        }
        return names;
    }
};

TEST_F(WrappersTest, MembersComeInByteWiseNameOrder)
{
    for (const char* name : {"b", "\xC3\xA9", "B", "a", ""})
        AddWithUnits(name, {});
    AddWithUnits("Length", {"m", "Mm", "km", "\xC2\xB5m"});
    auto quantities = Quantities();
    std::int32_t count = 0;
    EXPECT_EQ(quantities->get_Count(&count), S_OK);
    ASSERT_EQ(count, 6);
    const std::vector<std::wstring> expected = {L"", L"B", L"Length", L"a", L"b", L"\u00E9"};
    std::vector<std::wstring> indexed;
    for (std::int32_t i = 0; i < count; ++i)
        indexed.push_back(NameOf(QuantityAt(quantities.Get(), i).Get()));
    EXPECT_EQ(indexed, expected);
    EXPECT_EQ((EnumeratedNames<IQrnQtys, IQrnQty>(quantities.Get(), IID_IQrnQty)), expected);

    IQrnQty* length = nullptr;
    ASSERT_EQ(quantities->get_Item(L"Length", &length), S_OK);
    auto units = UnitsOf(CRef<IQrnQty>::Adopt(length).Get());
    EXPECT_EQ((EnumeratedNames<IQrnUnits, IQrnUnit>(units.Get(), IID_IQrnUnit)),
              (std::vector<std::wstring>{L"Mm", L"km", L"m", L"\u00B5m"}));
}

TEST_F(WrappersTest, ItemIsExactAndAMissingMemberIsSFalseWithNull)
{
    AddWithUnits("Length", {"m", ""});
    AddWithUnits("", {});
    auto quantities = Quantities();

    IQrnQty* quantity = reinterpret_cast<IQrnQty*>(this);
    EXPECT_EQ(quantities->get_Item(L"length", &quantity), S_FALSE);
    EXPECT_EQ(quantity, nullptr);
    EXPECT_EQ(quantities->get_Item(L"Length ", &quantity), S_FALSE);
    EXPECT_EQ(quantities->get_Item(L"", &quantity), S_OK);
    ASSERT_NE(quantity, nullptr);
    EXPECT_EQ(NameOf(quantity), L"");
    quantity->Release();
    EXPECT_EQ(quantities->get_Item(nullptr, &quantity), S_OK);
    quantity->Release();
    EXPECT_EQ(quantities->get_Item(L"Length", nullptr), E_POINTER);

    auto units = UnitsOf(QuantityAt(quantities.Get(), 1).Get());
    IQrnUnit* unit = reinterpret_cast<IQrnUnit*>(this);
    EXPECT_EQ(units->get_Item(L"M", &unit), S_FALSE);
    EXPECT_EQ(unit, nullptr);
    EXPECT_EQ(NameOf(UnitNamed(units.Get(), L"m").Get()), L"m");
    EXPECT_EQ(NameOf(UnitNamed(units.Get(), L"").Get()), L"");
}

TEST_F(WrappersTest, IndexOutsideTheListIsSFalseWithNull)
{
    AddWithUnits("Length", {"m", "km"});
    auto quantities = Quantities();
    auto units = UnitsOf(QuantityAt(quantities.Get(), 0).Get());
    std::int32_t count = 0;
    ASSERT_EQ(units->get_Count(&count), S_OK);
    ASSERT_EQ(count, 2);
    for (std::int32_t index : {-1, count, INT32_MIN, INT32_MAX}) {
        IQrnUnit* unit = reinterpret_cast<IQrnUnit*>(this);
        EXPECT_EQ(units->get_Index(index, &unit), S_FALSE) << index;
        EXPECT_EQ(unit, nullptr);
        IQrnQty* quantity = reinterpret_cast<IQrnQty*>(this);
        EXPECT_EQ(quantities->get_Index(index, &quantity), S_FALSE) << index;
        EXPECT_EQ(quantity, nullptr);
    }

    auto empty = CRef<CComQtys>::Adopt(CComQtys::Create());
    IQrnQty* none = reinterpret_cast<IQrnQty*>(this);
    EXPECT_EQ(empty->get_Index(0, &none), S_FALSE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(empty->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(WrappersTest, ToBaseAndFromBaseConvertFloatsAndDoublesOnly)
{
    AddWithUnits("Length", {"u", "third"});
    m_manager->FindQuantity("Length")->FindUnit("u")->SetScale(2.0, 4.0);
    m_manager->FindQuantity("Length")->FindUnit("third")->SetScale(3.0, 0.1);
    CRef<IQrnUnit> unit = FindUnit(L"Length", L"u");
    ASSERT_TRUE(unit);

    Variant value(10.0);
    EXPECT_EQ(unit->ToBase(&value), S_OK);
    EXPECT_EQ(value.Type(), VT_R8);
    EXPECT_EQ(value.AsDouble(), 3.0);
    EXPECT_EQ(unit->FromBase(&value), S_OK);
    EXPECT_EQ(value.AsDouble(), 10.0);

    Variant single(10.0f);
    EXPECT_EQ(unit->ToBase(&single), S_OK);
    EXPECT_EQ(single.Type(), VT_R4);
    EXPECT_EQ(single.AsFloat(), 3.0f);

    const Variant untouched[] = {Variant(std::int32_t(10)), Variant(L"10"), Variant(), Variant(true)};
    for (const Variant& original : untouched) {
        Variant other = original;
        EXPECT_EQ(unit->ToBase(&other), S_FALSE);
        EXPECT_EQ(unit->FromBase(&other), S_FALSE);
        EXPECT_EQ(other.Type(), original.Type());
        EXPECT_EQ(other.AsInt(), original.AsInt());
        EXPECT_EQ(other.AsString(), original.AsString());
        EXPECT_EQ(other.AsBool(), original.AsBool());
    }
    EXPECT_EQ(unit->ToBase(nullptr), E_POINTER);

    // (1 - 0.1) / 3 worked in double is nearest to 0.3f; worked in float it
    // would be the float below.
    CRef<IQrnUnit> third = FindUnit(L"Length", L"third");
    Variant one(1.0f);
    EXPECT_EQ(third->ToBase(&one), S_OK);
    EXPECT_EQ(one.AsFloat(), 0.3f);
    EXPECT_NE(one.AsFloat(), (1.0f - 0.1f) / 3.0f);
}

TEST_F(WrappersTest, NamesTextsAndTheOwningQuantity)
{
    IQuantity* length = m_manager->AddQuantity("L\xC3\xA4nge", L"Distance", "m");
    length->CreateUnit(L"kilometre", "km", L"", false);
    length->CreateUnit(L"micrometre", "um", L"\u00B5m", false);
    auto quantities = Quantities();
    CRef<IQrnQty> quantity = QuantityAt(quantities.Get(), 0);
    EXPECT_EQ(NameOf(quantity.Get()), L"L\u00E4nge");
    std::wstring text;
    EXPECT_EQ(quantity->get_Description(&text), S_OK);
    EXPECT_EQ(text, L"Distance");

    auto units = UnitsOf(quantity.Get());
    CRef<IQrnUnit> um = UnitNamed(units.Get(), L"um");
    EXPECT_EQ(um->get_Description(&text), S_OK);
    EXPECT_EQ(text, L"micrometre");
    EXPECT_EQ(um->get_Symbol(&text), S_OK);
    EXPECT_EQ(text, L"\u00B5m");
    CRef<IQrnUnit> km = UnitNamed(units.Get(), L"km");
    EXPECT_EQ(km->get_Symbol(&text), S_OK);
    EXPECT_EQ(text, L"km");

    IQrnQty* owner = nullptr;
    EXPECT_EQ(um->get_Quantity(&owner), S_OK);
    EXPECT_EQ(owner, quantity.Get());
    owner->Release();
    EXPECT_EQ(quantity->get_Name(nullptr), E_POINTER);
}

TEST_F(WrappersTest, UnitsIsMadeOnceAsItWasAtTheFirstCall)
{
    IQuantity* length = AddWithUnits("Length", {"m"});
    auto quantities = Quantities();
    CRef<IQrnQty> quantity = QuantityAt(quantities.Get(), 0);
    auto first = UnitsOf(quantity.Get());
    length->CreateUnit(L"", "km", L"", false);
    auto second = UnitsOf(quantity.Get());
    EXPECT_EQ(first.Get(), second.Get());
    std::int32_t count = 0;
    EXPECT_EQ(second->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);
    IQrnUnit* km = nullptr;
    EXPECT_EQ(second->get_Item(L"km", &km), S_FALSE);
    // Another quantity object sees the units as they are now.
    auto fresh = UnitsOf(QuantityAt(Quantities().Get(), 0).Get());
    EXPECT_EQ(fresh->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
}

TEST_F(WrappersTest, CollectionsAddAfterTheirMembers)
{
    AddWithUnits("A", {"a1", "a2"});
    AddWithUnits("B", {"b1"});

    // A manager of another kind, or none, adds nothing.
    struct OtherManager final : IQuantityMgr {
        void Release() override {}
        IQuantity* AddQuantity(const std::string&, const std::wstring&, const std::string&) override { return nullptr; }
        void RemoveQuantity(IQuantity*) override {}
        IQuantity* FindQuantity(const std::string&) override { return nullptr; }
        IQuantity* FindQuantityByDescription(const std::wstring&) override { return nullptr; }
        std::uint32_t GetQuantityCount() override { return 3; }
        IUnit* FindUnit(const std::string&) override { return nullptr; }
        void ForEachQuantity(IUnitsAction*) override {}
        void Optimise() override {}
    } other;
    auto quantities = CRef<CComQtys>::Adopt(CComQtys::Create());
    quantities->AddQuantitiesOf(&other);
    quantities->AddQuantitiesOf(nullptr);
    std::int32_t count = -1;
    EXPECT_EQ(quantities->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);

    quantities->AddQuantitiesOf(m_manager);
    quantities->AddQuantitiesOf(m_manager);
    EXPECT_EQ((EnumeratedNames<IQrnQtys, IQrnQty>(quantities.Get(), IID_IQrnQty)),
              (std::vector<std::wstring>{L"A", L"B", L"A", L"B"}));

    auto a = CRef<CComQty>::Adopt(CComQty::Create());
    a->SetQuantity(m_manager, m_manager->FindQuantity("A"));
    auto b = CRef<CComQty>::Adopt(CComQty::Create());
    b->SetQuantity(m_manager, m_manager->FindQuantity("B"));
    auto units = CRef<CComUnits>::Adopt(CComUnits::Create());
    units->AddUnitsOfAll({b.Get(), nullptr, a.Get()});
    EXPECT_EQ((EnumeratedNames<IQrnUnits, IQrnUnit>(units.Get(), IID_IQrnUnit)),
              (std::vector<std::wstring>{L"b1", L"a1", L"a2"}));
    IQrnUnit* a1 = nullptr;
    ASSERT_EQ(units->get_Item(L"a1", &a1), S_OK);
    IQrnQty* owner = nullptr;
    EXPECT_EQ(a1->get_Quantity(&owner), S_OK);
    EXPECT_EQ(owner, static_cast<IQrnQty*>(a.Get()));
    owner->Release();
    a1->Release();
}

TEST_F(WrappersTest, InterfacesAnsweredAndNoTypeInformation)
{
    AddWithUnits("Length", {"m"});
    auto quantities = Quantities();
    CRef<IQrnQty> quantity = QuantityAt(quantities.Get(), 0);
    auto units = UnitsOf(quantity.Get());
    CRef<IQrnUnit> unit = UnitNamed(units.Get(), L"m");

    const struct {
        IObject* object;
        std::vector<IID> answered;
        std::vector<IID> refused;
    } cases[] = {
        {quantities.Get(),
         {IID_IObject, IID_IDispatch, IID_IQrnCollection, IID_IQrnQtys},
         {IID_IQrnUnits, IID_IQrnQty, IID_IEnumVARIANT}},
        {units.Get(),
         {IID_IObject, IID_IDispatch, IID_IQrnCollection, IID_IQrnUnits},
         {IID_IQrnQtys, IID_IQrnUnit}},
        {quantity.Get(), {IID_IObject, IID_IDispatch, IID_IQrnQty}, {IID_IQrnCollection, IID_IQrnUnit}},
        {unit.Get(), {IID_IObject, IID_IDispatch, IID_IQrnUnit}, {IID_IQrnCollection, IID_IQrnQty}},
    };
    for (const auto& c : cases) {
        for (const IID& iid : c.answered) {
            void* asked = nullptr;
            EXPECT_EQ(c.object->QueryInterface(iid, &asked), S_OK);
            ASSERT_NE(asked, nullptr);
            static_cast<IObject*>(asked)->Release();
        }
        for (const IID& iid : c.refused) {
            void* asked = this;
            EXPECT_EQ(c.object->QueryInterface(iid, &asked), E_NOINTERFACE);
            EXPECT_EQ(asked, nullptr);
        }
    }
    // Through the collection face, the same count.
    IQrnCollection* collection = nullptr;
    ASSERT_EQ(AskFor(quantities.Get(), IID_IQrnCollection, &collection), S_OK);
    std::int32_t count = 0;
    EXPECT_EQ(collection->get_Count(&count), S_OK);
    EXPECT_EQ(count, 1);
    collection->Release();

    std::uint32_t infos = 7;
    EXPECT_EQ(quantities->GetTypeInfoCount(&infos), S_OK);
    EXPECT_EQ(infos, 0u);
    infos = 7;
    EXPECT_EQ(unit->GetTypeInfoCount(&infos), S_OK);
    EXPECT_EQ(infos, 0u);
}

TEST_F(WrappersTest, AUnitObjectOutlivesEverythingElseSafely)
{
    IQuantity* length = AddWithUnits("Length", {"m", "km"});
    length->FindUnit("km")->SetScale(0.001, 0.0);
    std::weak_ptr<CUnit> watched;
    {
        CQuantity::UnitMap units;
        dynamic_cast<CQuantity*>(length)->CopyUnits(units);
        watched = units.at("km");
    }
    const long locksBefore = GetModuleLock().GetLockCount();
    CRef<IQrnUnit> km = FindUnit(L"Length", L"km");
    ASSERT_TRUE(km);
    // Only the unit object is left, and the owner lets go of the manager.
    EXPECT_EQ(GetModuleLock().GetLockCount(), locksBefore + 1);
    ReleaseManager();
    EXPECT_FALSE(watched.expired());

    EXPECT_EQ(NameOf(km.Get()), L"km");
    Variant value(2500.0);
    EXPECT_EQ(km->FromBase(&value), S_OK);
    EXPECT_EQ(value.AsDouble(), 2.5);
    IQrnQty* owner = nullptr;
    ASSERT_EQ(km->get_Quantity(&owner), S_OK);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(NameOf(owner), L"Length");
    auto units = UnitsOf(owner);
    owner->Release();
    std::int32_t count = 0;
    EXPECT_EQ(units->get_Count(&count), S_OK);
    EXPECT_EQ(count, 2);
    units = {};

    km = {};
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(GetModuleLock().GetLockCount(), locksBefore);
}

TEST_F(WrappersTest, ARemovedUnitLastsWhileAClientShowsIt)
{
    IQuantity* length = AddWithUnits("Length", {"m", "km"});
    std::weak_ptr<CUnit> watched;
    {
        CQuantity::UnitMap units;
        dynamic_cast<CQuantity*>(length)->CopyUnits(units);
        watched = units.at("km");
    }
    CRef<IQrnUnit> km = FindUnit(L"Length", L"km");
    length->RemoveUnit(length->FindUnit("km"));
    EXPECT_EQ(length->GetUnitCount(), 1u);
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(NameOf(km.Get()), L"km");
    IQrnQty* owner = nullptr;
    ASSERT_EQ(km->get_Quantity(&owner), S_OK);
    EXPECT_EQ(NameOf(owner), L"Length");
    owner->Release();
    km = {};
    EXPECT_TRUE(watched.expired());
}

TEST_F(WrappersTest, ObjectsEndWithTheirLastReference)
{
    AddWithUnits("Length", {"m", "km"});
    AddWithUnits("Time", {"s"});
    const long locksBefore = GetModuleLock().GetLockCount();
    {
        auto quantities = Quantities();
        for (std::int32_t i = 0; i < 2; ++i) {
            auto units = UnitsOf(QuantityAt(quantities.Get(), i).Get());
            IQrnUnit* unit = nullptr;
            ASSERT_EQ(units->get_Index(0, &unit), S_OK);
            IQrnQty* owner = nullptr;
            ASSERT_EQ(unit->get_Quantity(&owner), S_OK);
            owner->Release();
            unit->Release();
        }
        // Two quantities, their two unit collections and three units.
        EXPECT_EQ(GetModuleLock().GetLockCount(), locksBefore + 8);
    }
    EXPECT_EQ(GetModuleLock().GetLockCount(), locksBefore);
}

TEST_F(WrappersTest, ManyThreadsShareOneObjectSafely)
{
    AddWithUnits("Length", {"m", "km", "mm"});
    m_manager->FindQuantity("Length")->FindUnit("km")->SetScale(0.001, 0.0);
    AddWithUnits("Time", {"s", "min"});
    const auto quantities = Quantities();
    const CRef<IQrnQty> time = QuantityAt(quantities.Get(), 1);
    // The unit's own quantity object is held by the test alone.
    CRef<IQrnQty> length = QuantityAt(Quantities().Get(), 0);
    const CRef<IQrnUnit> km = UnitNamed(UnitsOf(length.Get()).Get(), L"km");

    constexpr int threadCount = 8;
    constexpr int rounds = 300;
    std::atomic<int> done{0};
    std::vector<int> failures(threadCount, 0);
    std::vector<IQrnUnits*> seen(threadCount, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < rounds; ++round, ++done) {
                Variant value(1000.0 * round);
                if (km->ToBase(&value) != S_OK || value.AsDouble() != 1e6 * round)
                    ++failures[t];
                IQrnQty* owner = nullptr;
                if (km->get_Quantity(&owner) != S_OK || NameOf(owner) != L"Length")
                    ++failures[t];
                if (owner)
                    owner->Release();
                IQrnUnits* units = nullptr;
                std::int32_t count = 0;
                if (time->get_Units(&units) != S_OK || units->get_Count(&count) != S_OK || count != 2)
                    ++failures[t];
                if (units) {
                    if (!seen[t])
                        seen[t] = units;
                    else if (seen[t] != units)
                        ++failures[t];
                    units->Release();
                }
                IQrnQty* found = nullptr;
                if (quantities->get_Item(L"Time", &found) != S_OK || found != time.Get())
                    ++failures[t];
                if (found)
                    found->Release();
                IObject* enumerator = nullptr;
                if (quantities->_NewEnum(&enumerator) != S_OK)
                    ++failures[t];
                else
                    enumerator->Release();
            }
        });
    }
    // The unit object's way back ends while the threads use it.
    EXPECT_TRUE(qrntest::WaitUntil([&] { return done.load() >= threadCount * rounds / 4; }));
    length = {};
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(threadCount, 0));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), seen[0]), threadCount);
}

} // namespace
