/*
 * Checks how a baud rate typed into an editable combo box is read, corrected and reported, how the
 * list of standard rates is filled, and which rate the port really reaches. The tests share one
 * combo box per test and set its text directly, as a user would by typing.
 */
#include "commssetup/windows/baud_rate_entry.h"

#include "tests/support/scripted_prompts.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Corrected says whether the box must show the replaced rate afterwards or keep its text as typed.
struct EntryCase {
    const char* Text;
    std::uint32_t Rate;
    bool Corrected;
};

class BaudRateEntry : public ::testing::Test {
protected:
    BaudRateEntry() { Combo.setEditable(true); }
    QComboBox Combo;
};

TEST_F(BaudRateEntry, ReadsTheRateUpToTheFirstBlankAndCorrectsTheRest)
{
    // Text without a number and 0 give the lowest rate, 1200. Anything too high gives the highest,
    // 230400, and so does -5.
    const EntryCase cases[] = {
        {"9600 baud", 9600, false}, {"230400", 230400, false}, {"fast", 1200, true},
        {"0", 1200, true},          {"500000", 230400, true}, {"-5", 230400, true},
        {"", 1200, true},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.Text);
        Combo.setEditText(QString::fromLatin1(c.Text));
        std::uint32_t rate = 0;
        EXPECT_TRUE(ReadBaudRateEntry(Combo, rate, false));
        EXPECT_EQ(rate, c.Rate);
        // An accepted entry keeps its words, so "9600 baud" stays as it is.
        EXPECT_EQ(Combo.currentText(), c.Corrected ? QString::number(c.Rate) : QString::fromLatin1(c.Text));
    }
}

TEST_F(BaudRateEntry, TellsOfACorrectionOnlyWhenAsked)
{
    kvrtest::ScriptedPrompts prompts;
    prompts.Then(IDOK);
    Combo.setEditText(QStringLiteral("500000"));
    std::uint32_t rate = 0;
    ReadBaudRateEntry(Combo, rate, true);
    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, QStringLiteral("'500000' is not a valid entry for baud rate."));
    EXPECT_EQ(prompts.Last().Caption, QStringLiteral("Invalid Baud Rate"));
    EXPECT_EQ(prompts.Last().Flags & MB_ICONMASK, MB_ICONINFORMATION);

    // A valid entry asks nothing, report or not.
    Combo.setEditText(QStringLiteral("19200"));
    ReadBaudRateEntry(Combo, rate, true);
    Combo.setEditText(QStringLiteral("word"));
    ReadBaudRateEntry(Combo, rate, false);
    // The count is still 1 after a valid entry with reporting on and an invalid one with it off.
    EXPECT_EQ(prompts.Asked().size(), 1u);
}

TEST_F(BaudRateEntry, FillSelectsAStandardRateAndShowsAnyOtherAsText)
{
    FillBaudRateList(Combo, 115200);
    ASSERT_EQ(Combo.count(), kStandardBaudRateCount);
    EXPECT_EQ(Combo.itemText(3), QStringLiteral("8192"));
    EXPECT_EQ(Combo.currentIndex(), 10);
    EXPECT_EQ(Combo.currentText(), QStringLiteral("115200"));

    FillBaudRateList(Combo, 14400);
    // Filling again replaces the list instead of adding to it.
    EXPECT_EQ(Combo.count(), kStandardBaudRateCount);
    EXPECT_EQ(Combo.currentText(), QStringLiteral("14400"));

    // A rate of 0 falls back to the first entry.
    FillBaudRateList(Combo, 0);
    EXPECT_EQ(Combo.currentIndex(), 0);
    EXPECT_EQ(Combo.currentText(), QStringLiteral("1200"));
}

TEST_F(BaudRateEntry, ActualRateIsWhatThePortClockReaches)
{
    QLabel label(QStringLiteral("old"));
    FillBaudRateList(Combo, 115200);
    // 8,250,000 / 115200 is about 71.6, and 8,250,000 / 72 is 114583.
    ShowActualBaudRate(1, Combo, label);
    // 8,250,000 Hz: divisor 72.
    EXPECT_EQ(label.text(), QStringLiteral("Actual : 114583"));
    Combo.setEditText(QStringLiteral("9600"));
    ShowActualBaudRate(3, Combo, label);
    // 8,250,000 / 9600 is about 859.4; the divisor 859 gives 9604.
    EXPECT_EQ(label.text(), QStringLiteral("Actual : 9604"));
    // The logger has four serial ports.
    ShowActualBaudRate(4, Combo, label);
    // Ports count from 0, so 4 and -1 are both outside and clear the old text.
    EXPECT_TRUE(label.text().isEmpty());
    ShowActualBaudRate(-1, Combo, label);
    EXPECT_TRUE(label.text().isEmpty());
}

} // namespace
