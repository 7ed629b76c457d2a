/*
 * Checks that the collector sorts incoming messages by kind, counts errors and warnings, and lists
 * the kept ones in order of arrival, whether they are added directly or through the formatted
 * logging call.
 */
#include "foundation/feedback_collector.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int, std::string>> Listed(const CFeedbackCollector& collector)
{
    std::vector<std::pair<int, std::string>> listed;
    for (const auto& feed : collector.GetFeeds())
        listed.emplace_back(feed->GetType(), feed->GetText());
    return listed;
}

} // namespace

TEST(FeedbackCollector, EmptyCollectorHasNoCountsAndNoMessages)
{
    CFeedbackCollectorImpl collector;
    EXPECT_EQ(collector.ErrorCount(), 0);
    EXPECT_EQ(collector.WarningCount(), 0);
    EXPECT_TRUE(collector.GetFeeds().empty());
}

TEST(FeedbackCollector, KindsBecomeErrorsWarningsOrNothingInOrderOfAdding)
{
    CFeedbackCollectorImpl collector;
    collector.AddFeed(3, "first warning");
    collector.AddFeed(2, "progress");
    collector.AddFeed(1, "an error");
    // Kind 7 is kept as a warning and listed as type 3, while kind 2 is dropped: four direct calls
    // leave three entries.
    collector.AddFeed(7, "second warning");
    // The arguments are formatted before storing, so the list holds "pin 4".
    LogDiagnostic(&collector, 1, "pin %d", 4);
    LogDiagnostic(&collector, 2, "checking");
    EXPECT_EQ(collector.ErrorCount(), 2);
    EXPECT_EQ(collector.WarningCount(), 2);
    const std::vector<std::pair<int, std::string>> expected {
        {3, "first warning"}, {1, "an error"}, {3, "second warning"}, {1, "pin 4"}};
    EXPECT_EQ(Listed(collector), expected);
    EXPECT_TRUE(collector.GetFeeds().front()->GetTime().isValid());
}
