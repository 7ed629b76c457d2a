/*
 * Checks when a telemetry warning fires and how a warning list keeps its statuses.
 * EvaluateWarningConditions looks up each comparison's channel among the slot ids, takes the value
 * of that slot and combines the results by rows. Delay timers, trigger offsets and reset timers
 * live in the warning itself, so successive calls on one warning depend on each other and their
 * order matters. The list tests cover the active, acknowledged and cleared marks, along with
 * copying, removal and clearing.
 */
#include "online/live_values.h"
#include "telemetry/telemetry_warning.h"
#include "telemetry/telemetry_warning_list.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr std::int16_t kSpeed = 5;
constexpr std::int16_t kRpm = 6;
constexpr std::int16_t kLapOnly = 7;
constexpr std::int16_t kNowhere = 8;

// A newRow of 1 starts another alternative; 0 joins the comparison to the row before it.
COMPARISON Compare(std::int16_t channel, eCOMPARE_TYPE op, std::int16_t value, std::int16_t newRow = 0)
{
    COMPARISON c;
    c.Channel = channel;
    c.Operator = op;
    c.Value = value;
    c.NewRow = newRow;
    return c;
}

// Slot 0 carries the speed, slot 1 the rpm; the lap-only channel sits in an
// end-of-lap slot, which the evaluation must not search.
class WarningEvaluation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests look for a channel that no slot carries, so unused slots hold 0, which is none of
        // the channels used here.
        Ids.fill(0);
        Ids[0] = kSpeed;
        Ids[1] = kRpm;
        Ids[kTelemetryRealTimeSlots + 3] = kLapOnly;
        Values = std::make_unique<TelemetryValueStore>();
    }

    void Set(int slot, std::int32_t value) { SetSlotValue(value, *Values, slot); }

    // The warning is passed as non-const because evaluation advances its timers and offsets. The
    // elapsed time is in hundredths of a second, the unit ElapsedHundredths returns.
    bool Evaluate(CTelemetryWarning& warning, std::int16_t elapsed)
    {
        return EvaluateWarningConditions(warning, &Ids, Values.get(), elapsed);
    }

    TelemetrySlotIds Ids{};
    std::unique_ptr<TelemetryValueStore> Values;
};

TEST_F(WarningEvaluation, NeverFiresWithoutComparisonsOrCarriedChannels)
{
    Set(0, 500);
    CTelemetryWarning none;
    EXPECT_FALSE(Evaluate(none, 0));

    for (std::int16_t channel : {kLapOnly, kNowhere}) {
        CTelemetryWarning warning;
        // A channel that is not found must not be read as 0: COMPARE_FALSE would then hold and the
        // warning would fire.
        warning.AddCondition(Compare(channel, COMPARE_FALSE, 0));
        EXPECT_FALSE(Evaluate(warning, 0)) << channel;
    }
    // Without slot data at all.
    CTelemetryWarning warning;
    warning.AddCondition(Compare(kSpeed, COMPARE_GREATER, 100));
    EXPECT_FALSE(EvaluateWarningConditions(warning, nullptr, Values.get(), 0));
    EXPECT_FALSE(EvaluateWarningConditions(warning, &Ids, nullptr, 0));
    // The same warning fires once both pointers are given, so the two results above come from the
    // missing data and not from the comparison.
    EXPECT_TRUE(Evaluate(warning, 0));
}

TEST_F(WarningEvaluation, ThirtyTwoBitSlotGivesItsWideValue)
{
    Set(0, 50);
    // The slot now holds 50 as its narrow value and 150 as its wide one, on either side of the
    // trigger of 100. The flag alone decides which is compared.
    Values->Values32[0] = 150;
    Values->Is32Bit[0] = 1;
    CTelemetryWarning warning;
    warning.AddCondition(Compare(kSpeed, COMPARE_GREATER, 100));
    EXPECT_TRUE(Evaluate(warning, 0));
    Values->Is32Bit[0] = 0;
    EXPECT_FALSE(Evaluate(warning, 0));
}

TEST_F(WarningEvaluation, OperatorsAgainstValueAndSecondChannel)
{
    struct Case {
        eCOMPARE_TYPE Op;
        std::int32_t A;
        std::int16_t B;
        bool Expected;
    };
    // Strict and inclusive operators are tried at the boundary of 100. The bit test gives 6 & 4 =
    // 4, which is true, and 6 & 1 = 0, which is false. COMPARE_UPDATED and COMPARE_CHANGED_BY give
    // false here even with a nonzero value.
    const std::vector<Case> cases = {
        {COMPARE_LESS, 99, 100, true},          {COMPARE_LESS, 100, 100, false},
        {COMPARE_GREATER, 101, 100, true},      {COMPARE_GREATER, 100, 100, false},
        {COMPARE_LESS_EQUAL, 100, 100, true},   {COMPARE_LESS_EQUAL, 101, 100, false},
        {COMPARE_GREATER_EQUAL, 100, 100, true}, {COMPARE_GREATER_EQUAL, 99, 100, false},
        {COMPARE_TRUE, 1, 0, true},             {COMPARE_TRUE, 0, 0, false},
        {COMPARE_FALSE, 0, 0, true},            {COMPARE_EQUAL, -3, -3, true},
        {COMPARE_BIT_AND, 6, 4, true},          {COMPARE_BIT_AND, 6, 1, false},
        {COMPARE_UPDATED, 1, 0, false},         {COMPARE_CHANGED_BY, 100, 0, false},
    };
    for (const Case& c : cases) {
        Set(0, c.A);
        CTelemetryWarning byValue;
        byValue.AddCondition(Compare(kSpeed, c.Op, c.B));
        EXPECT_EQ(Evaluate(byValue, 0), c.Expected) << c.Op << " " << c.A << " " << c.B;

        Set(1, c.B);
        // 12345 is a decoy. With a second channel set, its value must replace the fixed one: 101 >
        // 100 holds, while 101 > 12345 would not.
        COMPARISON second = Compare(kSpeed, c.Op, 12345);
        second.Channel2 = kRpm;
        CTelemetryWarning byChannel;
        byChannel.AddCondition(second);
        EXPECT_EQ(Evaluate(byChannel, 0), c.Expected) << "second channel " << c.Op;
    }
    // A second channel that no slot carries ends the evaluation false.
    COMPARISON missing = Compare(kSpeed, COMPARE_TRUE, 0);
    missing.Channel2 = kNowhere;
    CTelemetryWarning warning;
    warning.AddCondition(missing);
    // Speed 1 would satisfy COMPARE_TRUE, which needs no second operand, so the false result comes
    // from the second channel not being found.
    Set(0, 1);
    EXPECT_FALSE(Evaluate(warning, 0));
}

TEST_F(WarningEvaluation, DelayHoldsUntilReachedAndStaysThere)
{
    Set(0, 200);
    COMPARISON c = Compare(kSpeed, COMPARE_GREATER, 100);
    // The timer runs 0, 50, 100, 150 over the first four calls and the warning fires on reaching
    // 150, not after passing it. It then stays at 150 however long the condition holds.
    c.Delay = 150;
    CTelemetryWarning warning;
    warning.AddCondition(c);
    EXPECT_FALSE(Evaluate(warning, 0));
    EXPECT_FALSE(Evaluate(warning, 50));
    EXPECT_FALSE(Evaluate(warning, 50));
    EXPECT_TRUE(Evaluate(warning, 50));
    EXPECT_EQ(warning.DelayTimer[0], 150);
    EXPECT_TRUE(Evaluate(warning, 50));
    EXPECT_EQ(warning.DelayTimer[0], 150);
    // Falling false restarts the delay.
    Set(0, 50);
    EXPECT_FALSE(Evaluate(warning, 50));
    EXPECT_EQ(warning.DelayTimer[0], 0);
    Set(0, 200);
    // Only 50 of the 150 has built up again, since the timer was set to 0 when the comparison
    // failed.
    EXPECT_FALSE(Evaluate(warning, 50));
}

TEST_F(WarningEvaluation, InvertedDelayIsTrueAtOnceAndFalseAfterHolding)
{
    COMPARISON c = Compare(kSpeed, COMPARE_GREATER, 100);
    c.Delay = 100;
    // Inversion applies to the result after the delay, not to the comparison. At 200 the timer
    // reaches 50, then 90, and the inverted result stays true; at 100 the delay is met and the
    // result turns false.
    c.Invert = 1;
    CTelemetryWarning warning;
    warning.AddCondition(c);
    Set(0, 50);
    EXPECT_TRUE(Evaluate(warning, 0));
    Set(0, 200);
    EXPECT_TRUE(Evaluate(warning, 50));
    EXPECT_TRUE(Evaluate(warning, 40));
    EXPECT_FALSE(Evaluate(warning, 10));
}

TEST_F(WarningEvaluation, TriggerModifierRisesHoldsAndFallsBack)
{
    // The trigger starts at 100 and rises by 10 each time it fires, at most three times, so the
    // offset stops at 30. 105 passes 100, 115 passes 110 and 125 passes 120; after that the
    // trigger stays at 130, and both 135 and 145 fire.
    COMPARISON c = Compare(kSpeed, COMPARE_GREATER, 100);
    c.ModifyBy = 10;
    c.ModifyCount = 3;
    c.ResetDelay = 100;
    CTelemetryWarning warning;
    warning.AddCondition(c);

    // value, elapsed, fired, trigger offset and reset timer afterwards
    struct Step {
        // Speed to set before the evaluation. Offset and Reset are the values expected after it.
        std::int32_t Value;
        std::int16_t Elapsed;
        bool Fired;
        std::int16_t Offset;
        std::int16_t Reset;
    };
    const std::vector<Step> steps = {
        {105, 0, true, 10, 0},  {115, 50, true, 20, 0}, {125, 50, true, 30, 0},
        {135, 50, true, 30, 0}, {145, 50, true, 30, 0},
        // Above the previous level 120: held.
        {125, 50, false, 30, 0}, {125, 50, false, 30, 0},
        // Not above 120: one full reset delay brings the trigger to 120.
        {115, 60, false, 30, 60}, {115, 40, false, 20, 0},
        // Now 115 is above the previous level 110: held again.
        {115, 100, false, 20, 0},
        // 95 falls back one level per full reset delay, down to 100.
        {95, 100, false, 10, 0}, {95, 50, false, 10, 50}, {95, 50, false, 0, 0},
        {95, 100, false, 0, 0},
    };
    // One warning goes through the steps in sequence, each starting from the offset and timer the
    // last one left. Inserting or reordering a step changes what the later ones must expect.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        Set(0, steps[i].Value);
        EXPECT_EQ(Evaluate(warning, steps[i].Elapsed), steps[i].Fired) << "step " << i;
        EXPECT_EQ(warning.TriggerOffset[0], steps[i].Offset) << "step " << i;
        EXPECT_EQ(warning.ResetTimer[0], steps[i].Reset) << "step " << i;
    }
}

TEST_F(WarningEvaluation, LessThanModifierMovesDownwards)
{
    // For "less than" the offset is stored as a positive number and lowers the trigger. 95 is
    // below 100 and fires, moving the trigger to 90; 95 then no longer fires, but 89 does, and the
    // offset becomes 20.
    COMPARISON c = Compare(kSpeed, COMPARE_LESS, 100);
    c.ModifyBy = 10;
    c.ModifyCount = 2;
    CTelemetryWarning warning;
    warning.AddCondition(c);
    Set(0, 95);
    EXPECT_TRUE(Evaluate(warning, 0));
    EXPECT_FALSE(Evaluate(warning, 10));
    Set(0, 89);
    EXPECT_TRUE(Evaluate(warning, 10));
    EXPECT_EQ(warning.TriggerOffset[0], 20);
}

TEST_F(WarningEvaluation, RowsAreOrOfAnds)
{
    // A, B (new row), C: A OR (B AND C).
    CTelemetryWarning warning;
    // This first comparison leaves newRow at 0; the first row needs no mark.
    warning.AddCondition(Compare(kSpeed, COMPARE_GREATER, 100));
    warning.AddCondition(Compare(kRpm, COMPARE_GREATER, 100, 1));
    warning.AddCondition(Compare(kRpm, COMPARE_LESS, 200));
    struct Case {
        std::int32_t Speed;
        std::int32_t Rpm;
        bool Expected;
    };
    // Speed 150 fires whatever the rpm is. With speed 0, both rpm tests must hold: 150 lies
    // between 100 and 200, while 300 fails the upper test and 50 the lower one.
    for (const Case& c : std::vector<Case>{{150, 0, true}, {150, 300, true}, {0, 150, true},
                                           {0, 300, false}, {0, 50, false}}) {
        Set(0, c.Speed);
        Set(1, c.Rpm);
        EXPECT_EQ(Evaluate(warning, 0), c.Expected) << c.Speed << " " << c.Rpm;
    }
}

TEST(TelemetryWarning, AddConditionFillsSixAndResetsState)
{
    CTelemetryWarning warning;
    EXPECT_TRUE(warning.Enabled);
    for (int i = 0; i < CTelemetryWarning::kMaxConditions; ++i) {
        // Dirties the state before each call to show that adding a comparison resets it, even the
        // entries of comparisons added earlier.
        warning.TriggerOffset[0] = 7;
        warning.LastEvaluationTick = 99;
        EXPECT_EQ(warning.AddCondition(Compare(kSpeed, COMPARE_GREATER, static_cast<std::int16_t>(i))), i);
        EXPECT_EQ(warning.TriggerOffset[0], 0);
        EXPECT_EQ(warning.LastEvaluationTick, 0u);
    }
    warning.DelayTimer[2] = 33;
    const CTelemetryWarning before = warning;
    // A seventh comparison is refused with -1 and must leave the count, the timers and the stored
    // comparisons untouched.
    EXPECT_EQ(warning.AddCondition(Compare(kRpm, COMPARE_LESS, 1)), -1);
    EXPECT_EQ(warning.Count, 6);
    EXPECT_EQ(warning.DelayTimer[2], 33);
    EXPECT_EQ(warning.Conditions[5].Value, before.Conditions[5].Value);
    EXPECT_TRUE(warning.UsesChannel(kSpeed));
    // The refused comparison was the only one naming kRpm.
    EXPECT_FALSE(warning.UsesChannel(kRpm));
}

TEST(TelemetryWarning, UsesChannelLooksAtBothChannelsOfUsedComparisons)
{
    CTelemetryWarning warning;
    COMPARISON c = Compare(kSpeed, COMPARE_GREATER, 0);
    c.Channel2 = kRpm;
    warning.AddCondition(c);
    // Written straight into the array without raising Count, so the search must stop at Count and
    // not scan the whole array.
    warning.Conditions[1].Channel = kLapOnly; // beyond the count
    EXPECT_TRUE(warning.UsesChannel(kSpeed));
    EXPECT_TRUE(warning.UsesChannel(kRpm));
    EXPECT_FALSE(warning.UsesChannel(kLapOnly));
    EXPECT_FALSE(warning.UsesChannel(0));
}

TEST(TelemetryElapsed, ClampsToSixteenBits)
{
    // A last tick of 0, the value AddCondition resets to, means no earlier evaluation, so no time
    // has passed.
    EXPECT_EQ(ElapsedHundredths(5000, 0), 0);
    // Ticks are in milliseconds: 500 of them make 50 hundredths. The next line's 9 ms round down
    // to 0, and 400000 ms would be 40000, so the result is capped at 32767.
    EXPECT_EQ(ElapsedHundredths(1500, 1000), 50);
    EXPECT_EQ(ElapsedHundredths(1009, 1000), 0);
    EXPECT_EQ(ElapsedHundredths(1000 + 400000, 1000), 32767);
    // The tick counter wrapping between two evaluations.
    EXPECT_EQ(ElapsedHundredths(100, 0xFFFFFFFFu - 899), 100);
}

// Warning i carries the message "Wi" and watches channel kSpeed + i, so a test can tell after a
// copy or removal which warning it is looking at.
CTelemetryWarningList ListOf(int count)
{
    CTelemetryWarningList list;
    for (int i = 0; i < count; ++i) {
        CTelemetryWarning warning;
        warning.Message = "W" + std::to_string(i);
        warning.AddCondition(Compare(static_cast<std::int16_t>(kSpeed + i), COMPARE_TRUE, 0));
        list.Add(warning);
    }
    return list;
}

TEST(TelemetryWarningList, StatusesClearAndCount)
{
    CTelemetryWarningList list = ListOf(3);
    const auto fresh = list.GetStatus(2);
    EXPECT_FALSE(fresh.Active);
    EXPECT_TRUE(fresh.Acknowledged);
    EXPECT_TRUE(fresh.Cleared);

    list.SetActive(0, true);
    list.SetCleared(0, false);
    list.SetCleared(1, false); // inactive, not yet cleared
    // A warning is listed when it is active or not yet cleared. Warning 0 is both, warning 1 is
    // uncleared, and warning 2 is neither until it is made active below.
    EXPECT_EQ(list.GetListedCount(), 2);
    list.SetActive(2, true); // active but still marked cleared
    EXPECT_EQ(list.GetListedCount(), 3);

    // Passing true clears the inactive warnings and leaves active ones as they are: 1 becomes
    // cleared, 0 stays uncleared and 2 keeps its mark. Passing false further down acts on active
    // warnings, so 2 becomes uncleared and 1 does not. UnclearedCount is updated in both cases.
    list.SetAllCleared(true);
    EXPECT_FALSE(list.IsCleared(0));
    EXPECT_TRUE(list.IsCleared(1));
    EXPECT_TRUE(list.IsCleared(2));
    EXPECT_EQ(list.UnclearedCount, 1);
    list.SetAllCleared(false);
    EXPECT_FALSE(list.IsCleared(2));
    EXPECT_TRUE(list.IsCleared(1));
    EXPECT_EQ(list.UnclearedCount, 2);

    EXPECT_FALSE(list.HasUnacknowledged());
    // After this call the active warnings 0 and 2 count as unacknowledged, until SetAcknowledged
    // settles them one by one.
    list.SetAllAcknowledged(true);
    EXPECT_TRUE(list.HasUnacknowledged());
    list.SetAcknowledged(0, true);
    list.SetAcknowledged(2, true);
    EXPECT_FALSE(list.HasUnacknowledged()); // warning 1 is not active
    EXPECT_TRUE(list.IsChannelInActiveWarning(kSpeed));
    EXPECT_FALSE(list.IsChannelInActiveWarning(kSpeed + 1));
}

TEST(TelemetryWarningList, AssignResizesAndCopiesStatusesExactly)
{
    CTelemetryWarningList source = ListOf(2);
    source.SetActive(1, true);
    source.SetCleared(1, false);
    source.SetActiveTicks(1, 1);
    source.SetActiveTime(1, 0.25);
    source.GetWarning(1).TriggerOffset[0] = 40;
    // The two totals are set by hand so that the copy can be checked against known values.
    source.ActiveCount = 1;
    source.UnclearedCount = 1;
    source.Upgraded = true;

    // Starting from 0 the target must grow, and from 4 it must shrink, with nothing of its old
    // contents left.
    for (int start : {0, 4}) {
        CTelemetryWarningList target = ListOf(start);
        target.Assign(source);
        ASSERT_EQ(target.GetCount(), 2) << start;
        EXPECT_EQ(target.GetWarning(1).Message, "W1");
        EXPECT_EQ(target.GetWarning(1).TriggerOffset[0], 40);
        EXPECT_TRUE(target.IsActive(1));
        EXPECT_FALSE(target.IsCleared(1));
        EXPECT_EQ(target.GetActiveTicks(1), 1);
        // 0.25 has an exact binary form, so comparing the doubles for equality is reliable.
        EXPECT_EQ(target.GetActiveTime(1), 0.25);
        EXPECT_FALSE(target.IsActive(0));
        EXPECT_TRUE(target.IsCleared(0));
        EXPECT_EQ(target.ActiveCount, 1);
        EXPECT_EQ(target.UnclearedCount, 1);
        EXPECT_TRUE(target.Upgraded);
        EXPECT_EQ(target.GetListedCount(), 1);
    }
}

TEST(TelemetryWarningList, RemoveAtKeepsOrderAndClearKeepsCounts)
{
    CTelemetryWarningList list = ListOf(3);
    list.SetActive(2, true);
    // The valid indices are 0 to 2; one past the end and a negative index are both ignored.
    list.RemoveAt(3);
    list.RemoveAt(-1);
    EXPECT_EQ(list.GetCount(), 3);
    list.RemoveAt(1);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetWarning(1).Message, "W2");
    // The status moves down with its warning: "W2" was active at index 2 and is still active at
    // index 1.
    EXPECT_TRUE(list.IsActive(1));
    list.ActiveCount = 1;
    list.Upgraded = true;
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetListedCount(), 0);
    // Clear drops the warnings but leaves ActiveCount and Upgraded alone, so a caller that reuses
    // the list must reset them itself.
    EXPECT_EQ(list.ActiveCount, 1);
    EXPECT_TRUE(list.Upgraded);
}

} // namespace
