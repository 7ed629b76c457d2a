/*
 * Checks that CSingleton makes its object on the first Instance call and returns the same one
 * afterwards, and that a throwing constructor leaves nothing behind, so the next call tries again.
 */
#include "device/singleton.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class CCounted : public CSingleton<CCounted>
{
public:
    CCounted() { ++constructed; }
    static inline int constructed = 0;
};

class CFailsFirst : public CSingleton<CFailsFirst>
{
public:
    CFailsFirst()
    {
        if (failNext) {
            // Cleared before the throw, so the second construction succeeds.
            failNext = false;
            throw std::runtime_error("construction failed");
        }
    }
    static inline bool failNext = true;
};

TEST(Singleton, CreatedOnceOnFirstUse)
{
    // Holds only while nothing has asked for this instance earlier in the process.
    EXPECT_EQ(CCounted::constructed, 0);
    CCounted* first = CSingleton<CCounted>::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CSingleton<CCounted>::Instance(), first);
    EXPECT_EQ(CCounted::Instance(), first);
    EXPECT_EQ(CCounted::constructed, 1);
}

TEST(Singleton, FailedConstructionLeavesNoInstanceAndRetries)
{
    EXPECT_THROW(CSingleton<CFailsFirst>::Instance(), std::runtime_error);
    CFailsFirst* made = CSingleton<CFailsFirst>::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CSingleton<CFailsFirst>::Instance(), made);
}

} // namespace
