// Values, the enumerator every collection hands out, and property collections.
#include "service/common/module_lock.h"
#include "service/objects/enum_variant.h"
#include "service/objects/property_collection.h"

#include <gtest/gtest.h>

using namespace qrn;
using namespace qrn::com;

namespace {

// A member of a collection that counts its references.
class Member final : public IDispatchObject {
public:
    // With dispatch set to false the member answers IID_IObject alone, which makes it one that an
    // enumerator cannot hand out as VT_DISPATCH.
    explicit Member(int id, bool dispatch = true) : id(id), dispatch(dispatch) {}
    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        // Each branch casts to the requested interface before the pointer becomes void, because
        // the caller casts it straight back to that interface.
        if (iid == IID_IObject || (dispatch && iid == IID_IDispatch)) {
            *object = iid == IID_IObject ? static_cast<void*>(static_cast<IObject*>(this))
                                         : static_cast<void*>(static_cast<IDispatchObject*>(this));
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++references; }
    // Nothing is deleted at zero: the members live in the tests' vectors and locals, and the count
    // is there to be compared.
    std::uint32_t Release() override { return --references; }

    int id;
    bool dispatch;
    // Starts at 1 for the test's own hold, so a member that everyone else has let go of reads 1
    // again.
    std::uint32_t references = 1;
};

// The list holds the addresses of the vector's elements, so the vector must outlive the enumerator
// and must not grow meanwhile. The query adds a reference and the first one is released, which
// leaves the caller with one to release.
IEnumVariant* EnumeratorOf(std::vector<Member>& members)
{
    std::vector<IObject*> list;
    for (Member& member : members)
        list.push_back(&member);
    IObject* made = nullptr;
    EXPECT_EQ(NewEnum(list, &made), S_OK);
    void* asked = nullptr;
    EXPECT_EQ(made->QueryInterface(IID_IEnumVARIANT, &asked), S_OK);
    made->Release();
    return static_cast<IEnumVariant*>(asked);
}

// The pointer is borrowed from the item, which keeps its reference. The cast goes down through
// IDispatchObject to Member, so it holds just for items made from a Member.
int IdOf(const Variant& item)
{
    EXPECT_EQ(item.Type(), VT_DISPATCH);
    return static_cast<Member*>(static_cast<IDispatchObject*>(item.AsObject()))->id;
}

TEST(VariantTest, CopiesAreDeep)
{
    Member member(1);
    {
        Variant object = Variant::Object(&member, VT_DISPATCH);
        EXPECT_EQ(member.references, 2u);
        // One reference is the test's, one is held by object and one by copy, hence 3.
        Variant copy = object;
        EXPECT_EQ(member.references, 3u);
        EXPECT_EQ(copy.AsObject(), &member);
        // Assigning over a variant that holds an object has to release that object first, which
        // brings the count back to 2.
        copy = Variant(L"text");
        EXPECT_EQ(member.references, 2u);
        Variant text = copy;
        // Clearing the source must leave text intact, which would fail if the two shared one
        // string.
        copy.Clear();
        EXPECT_EQ(text.AsString(), L"text");
        EXPECT_EQ(copy.Type(), VT_EMPTY);
    }
    EXPECT_EQ(member.references, 1u);
    EXPECT_EQ(Variant(true).Type(), VT_BOOL);
    EXPECT_EQ(Variant(std::int32_t(7)).AsInt(), 7);
    EXPECT_EQ(Variant(2.5).AsDouble(), 2.5);
    EXPECT_EQ(Variant(1.5f).Type(), VT_R4);
    // AsString does not convert: a number gives an empty string, not "7".
    EXPECT_EQ(Variant(std::int32_t(7)).AsString(), L"");
}

TEST(EnumVariantTest, NextSkipResetOverThreeMembers)
{
    std::vector<Member> members = {Member(1), Member(2), Member(3)};
    IEnumVariant* enumerator = EnumeratorOf(members);
    // The enumerator holds each member once.
    for (const Member& member : members)
        EXPECT_EQ(member.references, 2u);
    Variant items[3];
    // Starts at a count that three members cannot give, so the check proves that Next wrote it.
    unsigned long fetched = 99;
    EXPECT_EQ(enumerator->Next(2, items, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(IdOf(items[0]), 1);
    EXPECT_EQ(IdOf(items[1]), 2);
    // Each handed out carries one reference of the caller's.
    EXPECT_EQ(members[0].references, 3u);
    items[0].Clear();
    items[1].Clear();
    // One member is left and two were asked for, so the call hands out that one and answers
    // S_FALSE. A caller has to read the count, as S_FALSE does not mean that nothing came.
    EXPECT_EQ(enumerator->Next(2, items, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(IdOf(items[0]), 3);
    EXPECT_EQ(enumerator->Reset(), S_OK);
    // items[0] still holds the third member here. Next must release what it overwrites, or that
    // member's count would not be back at 1 in the end.
    EXPECT_EQ(enumerator->Next(3, items, &fetched), S_OK);
    EXPECT_EQ(fetched, 3u);
    EXPECT_EQ(enumerator->Reset(), S_OK);
    // Skipping past the end still answers S_OK; the end shows at the following Next.
    EXPECT_EQ(enumerator->Skip(5), S_OK);
    EXPECT_EQ(enumerator->Next(1, items, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    // No bound, and no wrapping round either.
    EXPECT_EQ(enumerator->Skip(0xFFFFFFFFul), S_OK);
    // With the position at 3 and 32-bit sums that wrap, the first skip would give 2 and this one
    // 1, and Next would hand out the second member instead of ending.
    EXPECT_EQ(enumerator->Skip(0xFFFFFFFFul), S_OK);
    EXPECT_EQ(enumerator->Next(1, items, &fetched), S_FALSE);
    enumerator->Reset();
    // A null count still fills.
    Variant one;
    EXPECT_EQ(enumerator->Next(1, &one, nullptr), S_OK);
    EXPECT_EQ(IdOf(one), 1);
    // The variants filled so far have references of their own, so they stay valid without the
    // enumerator and are cleared separately.
    enumerator->Release();
    for (Variant& item : items)
        item.Clear();
    one.Clear();
    for (const Member& member : members)
        EXPECT_EQ(member.references, 1u);
}

TEST(EnumVariantTest, AnEmptyListAndMembersThatAreNotListed)
{
    std::vector<Member> none;
    IEnumVariant* empty = EnumeratorOf(none);
    Variant item;
    unsigned long fetched = 7;
    EXPECT_EQ(empty->Next(1, &item, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    // Zero asked for and zero given counts as fulfilled, so this is S_OK even on an empty list.
    EXPECT_EQ(empty->Next(0, &item, &fetched), S_OK);
    EXPECT_EQ(fetched, 0u);
    empty->Release();

    std::vector<Member> mixed = {Member(1), Member(2, false), Member(3)};
    IEnumVariant* enumerator = EnumeratorOf(mixed);
    // Declared after mixed and so destroyed before it, which lets the variants left filled here
    // release members that still exist.
    Variant items[3];
    // The second member has no dispatch interface and is left out, so two of the three asked for
    // come back, without a gap: the member with id 3 lands at index 1. The one left out is not
    // held either, as its count of 1 shows.
    EXPECT_EQ(enumerator->Next(3, items, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(IdOf(items[1]), 3);
    EXPECT_EQ(mixed[1].references, 1u);
    void* other = nullptr;
    EXPECT_EQ(enumerator->QueryInterface(IID_IDispatch, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    enumerator->Release();
}

TEST(EnumVariantTest, AClonePicksUpWhereItWasAndMovesOnItsOwn)
{
    std::vector<Member> members = {Member(1), Member(2), Member(3)};
    IEnumVariant* enumerator = EnumeratorOf(members);
    Variant item;
    enumerator->Next(1, &item, nullptr);
    IEnumVariant* clone = nullptr;
    // Both now stand after the first member. The clone then moves on to the third, and the
    // original must still give the second.
    ASSERT_EQ(enumerator->Clone(&clone), S_OK);
    clone->Next(1, &item, nullptr);
    EXPECT_EQ(IdOf(item), 2);
    clone->Next(1, &item, nullptr);
    EXPECT_EQ(IdOf(item), 3);
    enumerator->Next(1, &item, nullptr);
    EXPECT_EQ(IdOf(item), 2);
    // The item still holds the second member, which would otherwise read 2 in the final count.
    item.Clear();
    clone->Release();
    enumerator->Release();
    for (const Member& member : members)
        EXPECT_EQ(member.references, 1u);
}

TEST(EnumVariantTest, TheLiveObjectCountHoldsWhileAnEnumeratorLives)
{
    const long before = GetModuleLock().GetLockCount();
    std::vector<Member> members = {Member(1)};
    IEnumVariant* enumerator = EnumeratorOf(members);
    // The Member objects do not count as live, so the one added is the enumerator.
    EXPECT_EQ(GetModuleLock().GetLockCount(), before + 1);
    enumerator->Release();
    EXPECT_EQ(GetModuleLock().GetLockCount(), before);
}

// Gives each test an empty collection and checks afterwards that every object made in it has
// ended.
class PropertiesTest : public ::testing::Test {
protected:
    // Runs after the test body, when its local references are gone, so a leaked property or
    // enumerator shows up in the live count. A test that releases the collection itself must set
    // m_properties to null, or it would be released twice here.
    void TearDown() override
    {
        if (m_properties)
            m_properties->Release();
        EXPECT_EQ(GetModuleLock().GetLockCount(), m_before);
    }
    // The result is empty when the add is refused. A caller that ignores it drops that reference
    // at once, and the property lives on through the collection's own.
    CRef<IQrnProperty> Add(const wchar_t* name, const Variant& value, HRESULT expected = S_OK)
    {
        IQrnProperty* added = nullptr;
        EXPECT_EQ(m_properties->Add(name, value, &added), expected) << name;
        return CRef<IQrnProperty>::Adopt(added);
    }

    // Must stay declared before m_properties: members are initialized in this order, and the count
    // has to be taken before the collection exists.
    long m_before = GetModuleLock().GetLockCount();
    CComProperties* m_properties = CComProperties::Create();
};

TEST_F(PropertiesTest, NamesAreUniqueInAnyLetterCase)
{
    const auto mtu = Add(L"MTU", Variant(std::int32_t(1500)));
    // The refused add leaves the first property as it was: the lookup below still finds 1500 and
    // the spelling "MTU".
    EXPECT_FALSE(Add(L"mtu", Variant(std::int32_t(9000)), E_FAIL));
    IQrnProperty* found = nullptr;
    ASSERT_EQ(m_properties->get_Item(L"Mtu", &found), S_OK);
    EXPECT_EQ(found, mtu.Get());
    Variant value;
    found->get_Value(&value);
    EXPECT_EQ(value.AsInt(), 1500);
    std::wstring name;
    found->get_Name(&name);
    EXPECT_EQ(name, L"MTU");
    found->Release();
    EXPECT_EQ(m_properties->get_Item(L"none", &found), E_FAIL);
    EXPECT_EQ(found, nullptr);
    std::int32_t count = 0;
    m_properties->get_Count(&count);
    EXPECT_EQ(count, 1);
}

TEST_F(PropertiesTest, RemovingTheLastLeavesNothingAtAnyIndex)
{
    Add(L"loc", Variant(L"3:0"));
    EXPECT_EQ(m_properties->Remove(L"LOC"), S_OK);
    EXPECT_EQ(m_properties->Remove(L"loc"), E_FAIL);
    std::int32_t count = -1;
    m_properties->get_Count(&count);
    EXPECT_EQ(count, 0);
    // Not null at first, so the check below proves that a failed get_Index clears its output.
    IQrnProperty* at = reinterpret_cast<IQrnProperty*>(0x1);
    EXPECT_EQ(m_properties->get_Index(0, &at), E_FAIL);
    EXPECT_EQ(at, nullptr);
    Add(L"a", Variant(true));
    Add(L"b", Variant(false));
    // Indexes start at 0, so with two properties -1 and 2 are the nearest values outside the
    // range.
    EXPECT_EQ(m_properties->get_Index(-1, &at), E_FAIL);
    EXPECT_EQ(m_properties->get_Index(2, &at), E_FAIL);
    ASSERT_EQ(m_properties->get_Index(1, &at), S_OK);
    std::wstring name;
    at->get_Name(&name);
    EXPECT_EQ(name, L"b");
    at->Release();
}

TEST_F(PropertiesTest, ARemovedPropertyStillAnswersAndNotifiesNobody)
{
    int changes = 0;
    m_properties->SetChangeCallback([&](CComProperty*) { ++changes; });
    const auto kept = Add(L"name", Variant(L"vB"));
    kept->put_Value(Variant(L"vA"));
    // The callback was set before the add, so this single change covers Add and put_Value
    // together. It must still be 1 after the removal and the later put.
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(m_properties->Remove(L"name"), S_OK);
    Variant value;
    EXPECT_EQ(kept->get_Value(&value), S_OK);
    EXPECT_EQ(value.AsString(), L"vA");
    EXPECT_EQ(kept->put_Value(Variant(L"later")), S_OK);
    EXPECT_EQ(changes, 1);
    // Renaming is always refused.
    EXPECT_EQ(kept->put_Name(L"other"), E_FAIL);
    std::wstring name;
    kept->get_Name(&name);
    EXPECT_EQ(name, L"name");
}

TEST_F(PropertiesTest, PropertiesAClientHoldsOutliveTheCollection)
{
    const auto held = Add(L"MAC", Variant(L"00-1A-2B-3C-4D-5E"));
    m_properties->Release();
    m_properties = nullptr;
    Variant value;
    EXPECT_EQ(held->get_Value(&value), S_OK);
    EXPECT_EQ(value.AsString(), L"00-1A-2B-3C-4D-5E");
    // The property has to know that its collection is gone: the write succeeds and must not try to
    // notify it.
    EXPECT_EQ(held->put_Value(Variant(L"x")), S_OK);
}

TEST_F(PropertiesTest, AnEnumeratorKeepsItsMembersWhenTheCollectionGoes)
{
    Add(L"name", Variant(L"vB"));
    Add(L"MTU", Variant(L"1500"));
    IObject* made = nullptr;
    ASSERT_EQ(m_properties->_NewEnum(&made), S_OK);
    // The references from Add were dropped at once, so from here the enumerator alone keeps the
    // two properties alive.
    m_properties->Release();
    m_properties = nullptr;
    void* asked = nullptr;
    ASSERT_EQ(made->QueryInterface(IID_IEnumVARIANT, &asked), S_OK);
    made->Release();
    auto* enumerator = static_cast<IEnumVariant*>(asked);
    Variant items[2];
    unsigned long fetched = 0;
    ASSERT_EQ(enumerator->Next(2, items, &fetched), S_OK);
    std::wstring name;
    Variant value;
    auto* second = static_cast<IQrnProperty*>(static_cast<IDispatchObject*>(items[1].AsObject()));
    EXPECT_EQ(second->get_Name(&name), S_OK);
    EXPECT_EQ(name, L"MTU");
    EXPECT_EQ(second->get_Value(&value), S_OK);
    EXPECT_EQ(value.AsString(), L"1500");
    for (Variant& item : items)
        item.Clear();
    enumerator->Release();
}

TEST_F(PropertiesTest, EnumerationListsEachPropertyInOrder)
{
    IObject* made = nullptr;
    ASSERT_EQ(m_properties->_NewEnum(&made), S_OK);
    void* asked = nullptr;
    ASSERT_EQ(made->QueryInterface(IID_IEnumVARIANT, &asked), S_OK);
    auto* empty = static_cast<IEnumVariant*>(asked);
    Variant item;
    unsigned long fetched = 1;
    EXPECT_EQ(empty->Next(1, &item, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    empty->Release();
    // The query gave empty its own reference, so this first one has to be released as well.
    made->Release();

    Add(L"loc", Variant(L"3:0"));
    Add(L"family", Variant(L"2"));
    ASSERT_EQ(m_properties->_NewEnum(&made), S_OK);
    ASSERT_EQ(made->QueryInterface(IID_IEnumVARIANT, &asked), S_OK);
    auto* enumerator = static_cast<IEnumVariant*>(asked);
    made->Release();
    Variant items[2];
    ASSERT_EQ(enumerator->Next(2, items, &fetched), S_OK);
    std::wstring name;
    // Properties are listed in the order they were added, not by name: "family" comes second,
    // after "loc".
    static_cast<IQrnProperty*>(static_cast<IDispatchObject*>(items[1].AsObject()))->get_Name(&name);
    EXPECT_EQ(name, L"family");
    for (Variant& each : items)
        each.Clear();
    enumerator->Release();
    // The collection answers its own interfaces only.
    EXPECT_EQ(m_properties->QueryInterface(IID_IQrnCollection, &asked), E_NOINTERFACE);
    EXPECT_EQ(m_properties->QueryInterface(IID_IQrnProperties, &asked), S_OK);
    static_cast<IQrnProperties*>(asked)->Release();
}

} // namespace
