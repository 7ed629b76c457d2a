#include "foundation/live_objects.h"
#include "foundation/persistent.h"
#include "foundation/serialization_exception.h"
#include "foundation/string_utils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

class CPlain : public qrn::CPersistent<std::string> {
public:
    explicit CPlain(const std::string& id = NewGuidString()) : qrn::CPersistent<std::string>(id) {}
    CPlain(const CPlain&) : qrn::CPersistent<std::string>(NewGuidString()) {}
    void Load(std::istream&, int) override {}
    void Save(std::ostream&, int) override {}
    int GetVersion() override { return 1; }
    std::string GetClassName() const override { return "CPlain"; }
};

using Entries = std::vector<qrn::CPersistent<std::string>*>;

class PersistentRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { PersistentRegistry().Clear(); }
    void TearDown() override { PersistentRegistry().Clear(); }
    static Entries Registered() { return PersistentRegistry().Entries(); }
};

TEST_F(PersistentRegistryTest, ObjectsRegisterInConstructionOrderAndLeaveWhenDestroyed)
{
    auto older = std::make_unique<CPlain>();
    auto newer = std::make_unique<CPlain>();
    EXPECT_NE(older->GetId(), newer->GetId());
    EXPECT_EQ(Registered(), (Entries{older.get(), newer.get()}));
    EXPECT_EQ(PersistentRegistry().Find(newer->GetId()), newer.get());

    const std::string olderId = older->GetId();
    older.reset();
    EXPECT_EQ(Registered(), (Entries{newer.get()}));
    EXPECT_EQ(PersistentRegistry().Find(olderId), nullptr);
}

TEST_F(PersistentRegistryTest, EmptyIdIsNotRegistered)
{
    CPlain kept("kept");
    {
        CPlain anonymous("");
        EXPECT_EQ(Registered(), (Entries{&kept}));
    }
    EXPECT_EQ(Registered(), (Entries{&kept}));
}

TEST_F(PersistentRegistryTest, IdInUseRaisesAndLeavesRegistryAsItWas)
{
    CPlain first("same");
    std::unique_ptr<CPlain> second;
    try {
        second = std::make_unique<CPlain>("same");
        FAIL() << "a second object with a registered id was created";
    } catch (const qrn::CSerializationException& e) {
        EXPECT_STREQ(e.what(), "Name already used");
        EXPECT_EQ(e.Message(), "Name already used");
    }
    EXPECT_EQ(Registered(), (Entries{&first}));
}

TEST_F(PersistentRegistryTest, IdsAreReadAtEachLookup)
{
    CPlain a("a");
    CPlain b("b");
    b.SetId("loaded");
    EXPECT_EQ(PersistentRegistry().Find("loaded"), &b);
    EXPECT_EQ(PersistentRegistry().Find("b"), nullptr);

    // Two objects come to hold one id: the front one is found until it moves on,
    // and renaming keeps each object's place in the order.
    a.SetId("loaded");
    EXPECT_EQ(PersistentRegistry().Find("loaded"), &a);
    a.SetId("other");
    EXPECT_EQ(PersistentRegistry().Find("loaded"), &b);
    EXPECT_EQ(Registered(), (Entries{&a, &b}));
}

TEST_F(PersistentRegistryTest, RenamedObjectLeavesRegistryWhenDestroyed)
{
    CPlain stays("stays");
    {
        CPlain renamed;
        renamed.SetId("from-archive");
        EXPECT_EQ(Registered().size(), 2u);
    }
    EXPECT_EQ(Registered(), (Entries{&stays}));
}

TEST_F(PersistentRegistryTest, EmptyingKeepsObjectsAliveAndTheirDestructionFindsNoEntry)
{
    auto a = std::make_unique<CPlain>("a");
    auto b = std::make_unique<CPlain>("b");
    PersistentRegistry().Clear();
    EXPECT_EQ(PersistentRegistry().Count(), 0u);
    EXPECT_EQ(a->GetId(), "a"); // still a live object

    CPlain later("later");
    a.reset();
    EXPECT_EQ(Registered(), (Entries{&later}));

    // Unregistered objects can be registered again under their id.
    PersistentRegistry().Append(b.get());
    EXPECT_EQ(PersistentRegistry().Find("b"), b.get());
}

TEST_F(PersistentRegistryTest, DestructionRemovesFirstEqualIdAndNeverLeavesItsOwnEntry)
{
    auto older = std::make_unique<CPlain>("shared");
    {
        CPlain loaded;
        loaded.SetId("shared");
        EXPECT_EQ(Registered(), (Entries{older.get(), &loaded}));
    }
    // The older object held the id first, so its entry went; the destroyed
    // object's own entry went with it.
    EXPECT_EQ(Registered(), Entries{});
    EXPECT_EQ(PersistentRegistry().Find("shared"), nullptr);

    // An object appended under an empty id leaves no entry behind either.
    {
        CPlain unnamed("");
        PersistentRegistry().Append(&unnamed);
        EXPECT_EQ(PersistentRegistry().Find(""), &unnamed);
    }
    EXPECT_EQ(PersistentRegistry().Count(), 0u);
}

// Enough objects for the lookup table to grow several times, then holes
// made all over it: every object left is still found under its own id, and
// the order is still the order of registration.
TEST_F(PersistentRegistryTest, ManyObjectsStayFoundThroughGrowthRemovalAndRenaming)
{
    std::vector<std::unique_ptr<CPlain>> objects;
    for (int i = 0; i < 5000; ++i)
        objects.push_back(std::make_unique<CPlain>("id" + std::to_string(i)));
    for (std::size_t i = 0; i < objects.size(); i += 3)
        objects[i].reset();
    for (std::size_t i = 1; i < objects.size(); i += 3)
        objects[i]->SetId("renamed" + std::to_string(i));

    Entries expected;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i])
            continue;
        expected.push_back(objects[i].get());
        EXPECT_EQ(PersistentRegistry().Find(objects[i]->GetId()), objects[i].get()) << i;
    }
    EXPECT_EQ(Registered(), expected);
    EXPECT_EQ(PersistentRegistry().Find("id0"), nullptr);
    EXPECT_EQ(PersistentRegistry().Find("id1"), nullptr);
    EXPECT_EQ(PersistentRegistry().Find("id2"), objects[2].get());

    // Emptied, the registry keeps its storage for the next save but none of
    // the old entries; the objects can register again.
    PersistentRegistry().Clear();
    EXPECT_EQ(PersistentRegistry().Find("id2"), nullptr);
    EXPECT_TRUE(Registered().empty());
    PersistentRegistry().Append(objects[2].get());
    EXPECT_EQ(PersistentRegistry().Find("id2"), objects[2].get());
    EXPECT_EQ(Registered(), (Entries{objects[2].get()}));
    objects[2].reset();
    EXPECT_EQ(PersistentRegistry().Count(), 0u);
}

TEST_F(PersistentRegistryTest, AGivenIdGoesToTheNextNewObjectOnly)
{
    std::unique_ptr<CPlain> first;
    std::unique_ptr<CPlain> second;
    {
        qrn::CNextObjectId given("from-archive");
        first = std::make_unique<CPlain>(qrn::NewObjectId());
        second = std::make_unique<CPlain>(qrn::NewObjectId());
    }
    EXPECT_EQ(first->GetId(), "from-archive");
    EXPECT_NE(second->GetId(), "from-archive");
    EXPECT_FALSE(second->GetId().empty());
    EXPECT_EQ(PersistentRegistry().Find("from-archive"), first.get());

    // Unused when its scope ends: later objects get new ids again.
    { qrn::CNextObjectId unused("never"); }
    EXPECT_NE(qrn::NewObjectId(), "never");
}

TEST_F(PersistentRegistryTest, CopiesGetTheirOwnId)
{
    static_assert(!std::is_copy_constructible_v<qrn::CPersistent<std::string>>);
    static_assert(!std::is_copy_assignable_v<qrn::CPersistent<std::string>>);
    CPlain original;
    CPlain copy(original);
    EXPECT_NE(copy.GetId(), original.GetId());
    EXPECT_EQ(Registered(), (Entries{&original, &copy}));
}

} // namespace
