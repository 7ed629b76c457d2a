#include "tests/support/forked_child.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

// The retrieval tests talk to copies of themselves through these pipes: a
// line waited for, an answer written, the copy's end and exit code.
TEST(ForkedChild, TalksThroughItsPipesAndTellsHowItEnded)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    kvrtest::CForkedChild child(QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"),
                                 QStringLiteral("echo ready now; read line; echo \"got $line\"; exit 3")},
                                environment);
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.WaitForLine("ready ", std::chrono::seconds(30)), QStringLiteral("now"));
    EXPECT_TRUE(child.Write("go\n"));
    child.CloseInput();
    ASSERT_TRUE(child.WaitForExit(std::chrono::seconds(30)));
    EXPECT_EQ(child.ExitCode(), 3);
    EXPECT_EQ(child.Output(), QByteArray("ready now\ngot go\n"));

    // Output that ends without the line gives nothing; a program that is
    // not there ends the child at once.
    kvrtest::CForkedChild quiet(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo other")},
                                environment);
    EXPECT_EQ(quiet.WaitForLine("ready ", std::chrono::seconds(30)), QString());
    ASSERT_TRUE(quiet.WaitForExit(std::chrono::seconds(30)));
    EXPECT_EQ(quiet.ExitCode(), 0);
    kvrtest::CForkedChild missing(QStringLiteral("/nonexistent/program"), {}, environment);
    ASSERT_TRUE(missing.WaitForExit(std::chrono::seconds(30)));
    EXPECT_EQ(missing.ExitCode(), 127);
}
