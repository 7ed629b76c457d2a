#include "device/owned_part.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

class CPart {
public:
    explicit CPart(int value) : Value(value) { ++s_live; }
    CPart(const CPart& other) : Value(other.Value) { ++s_live; }
    virtual ~CPart() { --s_live; }
    virtual CPart* Clone() { return new CPart(*this); }
    int Value;
    static inline int s_live = 0;
};

class CDerivedPart : public CPart {
public:
    explicit CDerivedPart(int value) : CPart(value) {}
    CPart* Clone() override { return new CDerivedPart(*this); }
};

class CUniquePart {
public:
    virtual ~CUniquePart() { --s_live; }
    CUniquePart() { ++s_live; }
    std::unique_ptr<CUniquePart> Clone() const { return std::make_unique<CUniquePart>(); }
    static inline int s_live = 0;
};

TEST(OwnedPartTest, DeletesItsObjectOnceThroughTheVirtualDestructor)
{
    {
        COwnedPart<CPart> part(new CDerivedPart(3));
        EXPECT_EQ(CPart::s_live, 1);
        EXPECT_EQ(part.Get()->Value, 3);
        COwnedPart<CPart> moved(std::move(part));
        EXPECT_EQ(part.Get(), nullptr);
        EXPECT_EQ(CPart::s_live, 1);
        COwnedPart<CPart> other(new CPart(1));
        other = std::move(moved);
        EXPECT_EQ(CPart::s_live, 1);
        EXPECT_EQ(other.Get()->Value, 3);
    }
    EXPECT_EQ(CPart::s_live, 0);
}

TEST(OwnedPartTest, CloneMakesAnIndependentCopyOfTheSameClass)
{
    COwnedPart<CPart> part(new CDerivedPart(5));
    COwnedPart<CPart> copy = part.Clone();
    ASSERT_NE(copy.Get(), nullptr);
    EXPECT_NE(copy.Get(), part.Get());
    EXPECT_NE(dynamic_cast<CDerivedPart*>(copy.Get()), nullptr);
    EXPECT_EQ(copy.Get()->Value, 5);
    EXPECT_EQ(CPart::s_live, 2);
    part.Reset();
    EXPECT_EQ(CPart::s_live, 1);
    COwnedPart<CPart> copyOfCopy = copy.Clone();
    EXPECT_EQ(CPart::s_live, 2);
}

TEST(OwnedPartTest, EmptyPartsCloneToEmptyParts)
{
    COwnedPart<CPart> empty(nullptr);
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.Clone().Get(), nullptr);
    CPart* none = nullptr;
    COwnedPart<CPart> fromNull(none);
    EXPECT_EQ(fromNull.Clone().Get(), nullptr);
}

TEST(OwnedPartTest, CloneMayAnswerWithAUniquePointer)
{
    {
        COwnedPart<CUniquePart> part(new CUniquePart());
        COwnedPart<CUniquePart> copy = part.Clone();
        EXPECT_NE(copy.Get(), nullptr);
        EXPECT_EQ(CUniquePart::s_live, 2);
    }
    EXPECT_EQ(CUniquePart::s_live, 0);
}

} // namespace
