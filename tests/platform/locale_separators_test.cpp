#include "platform/locale_separators.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Restores the process default locale a test changes.
class DefaultLocale : public ::testing::Test {
protected:
    ~DefaultLocale() override { QLocale::setDefault(m_saved); }
    QLocale m_saved;
};

} // namespace

TEST_F(DefaultLocale, FollowsTheLocaleAtEachCall)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(GetLocaleSeparators().Decimal, '.');
    EXPECT_EQ(GetLocaleSeparators().Time, ':');
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(GetLocaleSeparators().Decimal, ',');
    EXPECT_EQ(GetLocaleSeparators().Time, ':');
    QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
    EXPECT_EQ(GetLocaleSeparators().Decimal, ',');
    EXPECT_EQ(GetLocaleSeparators().Time, '.');
}

TEST_F(DefaultLocale, PinnedSeparatorsNestAndRestore)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        ScopedLocaleSeparators outer({'.', ':'});
        EXPECT_EQ(GetLocaleSeparators().Decimal, '.');
        {
            ScopedLocaleSeparators inner({'#', '/'});
            EXPECT_EQ(GetLocaleSeparators().Decimal, '#');
            EXPECT_EQ(GetLocaleSeparators().Time, '/');
        }
        EXPECT_EQ(GetLocaleSeparators().Decimal, '.');
        EXPECT_EQ(GetLocaleSeparators().Time, ':');
    }
    EXPECT_EQ(GetLocaleSeparators().Decimal, ',');
}
