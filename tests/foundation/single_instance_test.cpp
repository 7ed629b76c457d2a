/*
 * Checks that a name can be held by one copy of the program at a time, and that a later copy can
 * bring the first one's window forward. Other copies are played by a helper process, which gets a
 * mode and a value as arguments and answers with one printed line. Each test that takes a name
 * uses one of its own, so the tests do not get in each other's way.
 */
#include "foundation/single_instance_check.h"

#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QWidget>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kMainName = QStringLiteral("OneInstance-KvrmanagerExe");

// A copy of the helper process that asks for a name (and, with hold, keeps it).
class HelperProcess {
public:
    // Starts the helper without waiting for it; callers learn through Answer how far it has come.
    // Its error output goes straight to that of the test run.
    HelperProcess(const QString& mode, const QString& value)
    {
        m_process.setProgram(QString::fromLocal8Bit(KVR_FOUNDATION_TEST_HELPER));
        m_process.setArguments({mode, value});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    // Also runs when a failed ASSERT leaves the test early, so a helper that is still holding a
    // name does not live on into later tests.
    ~HelperProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // The first line it prints, or an empty text when none came in time.
    QString Answer()
    {
        // The second condition ends the wait for a helper that stopped without printing. A line
        // printed just before the process ended can still be read afterwards.
        kvrtest::WaitFor([this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; });
        return QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    bool Finished()
    {
        return kvrtest::WaitFor([this] { return m_process.state() == QProcess::NotRunning; });
    }
    // Waits for the process to be gone, so that a check made after this call does not meet a
    // holder that is still on its way out.
    void Kill()
    {
        m_process.kill();
        Finished();
    }

private:
    QProcess m_process;
};

TEST(SingleInstanceCheckTest, DefaultNameFollowsTheApplicationTitle)
{
    SingleInstanceCheck check;
    EXPECT_EQ(check.Name(), QStringLiteral("OneInstance-") + QGuiApplication::applicationDisplayName());
}

TEST(SingleInstanceCheckTest, SecondCheckInTheSameProcessIsRefusedUntilTheFirstCloses)
{
    // All three exist and carry the name before the first check runs: taking the name is the work
    // of Check, not of SetName.
    SingleInstanceCheck first, second, third;
    for (SingleInstanceCheck* check : {&first, &second, &third})
        check->SetName(QStringLiteral("OneInstance-SameProcess"));
    EXPECT_TRUE(first.Check(false, false));
    EXPECT_FALSE(second.Check(false, false));
    first.Close();
    EXPECT_TRUE(third.Check(false, false));
    // The refused check held nothing that keeps the name taken.
    second.Close();
    SingleInstanceCheck fourth;
    fourth.SetName(QStringLiteral("OneInstance-SameProcess"));
    // The third check still holds the name, so closing the refused second one must not have freed
    // it.
    EXPECT_FALSE(fourth.Check(false, false));
}

TEST(SingleInstanceCheckTest, OtherProcessesAreRefusedWhileTheHolderLivesEvenAfterAKill)
{
    HelperProcess holder(QStringLiteral("hold"), kMainName);
    // Waiting for this answer settles the order: the holder has the name before any other copy
    // asks for it.
    ASSERT_EQ(holder.Answer(), QStringLiteral("first"));

    HelperProcess secondCopy(QStringLiteral("ask"), kMainName);
    EXPECT_EQ(secondCopy.Answer(), QStringLiteral("second"));
    SingleInstanceCheck here;
    here.SetName(kMainName);
    EXPECT_FALSE(here.Check(false, false));

    holder.Kill(); // no chance to let go of the name itself
    HelperProcess thirdCopy(QStringLiteral("ask"), kMainName);
    EXPECT_EQ(thirdCopy.Answer(), QStringLiteral("first"));
    // The third copy was just given the name, so it must have ended before this process asks
    // again.
    EXPECT_TRUE(thirdCopy.Finished());
    // The object that was refused earlier is used again, so a refusal does not spoil later checks.
    EXPECT_TRUE(here.Check(false, false));
}

TEST(SingleInstanceCheckTest, RefusalTellsTheUserWhenAsked)
{
    const QString title = QGuiApplication::applicationDisplayName();
    kvrtest::ScriptedPrompts prompts;
    // Prepares the answer to the message before it is shown, so that no user is needed to dismiss
    // it.
    prompts.Then(IDOK);

    SingleInstanceCheck first, second;
    first.SetName(QStringLiteral("OneInstance-Tell"));
    second.SetName(QStringLiteral("OneInstance-Tell"));
    ASSERT_TRUE(first.Check(true, false)); // the first holder is told nothing
    EXPECT_TRUE(prompts.Asked().empty());
    // The first argument is what asks for the message; the second is false in all calls here.
    EXPECT_FALSE(second.Check(true, false));

    ASSERT_EQ(prompts.Asked().size(), 1u);
    EXPECT_EQ(prompts.Last().Text, title + " is already running.\n\nYou should close the other copy of " + title +
                                       " and try again.");
    EXPECT_EQ(prompts.Last().Caption, title);
    EXPECT_EQ(prompts.Last().Flags, MB_OK | MB_ICONINFORMATION);
}

TEST(SingleInstanceCheckTest, LaterCopyBringsTheFirstCopysWindowForward)
{
    SingleInstanceCheck check;
    check.SetName(QStringLiteral("OneInstance-Raise"));
    ASSERT_TRUE(check.Check(false, false)); // this process now answers for the program

    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QGuiApplication::applicationDisplayName());
    window->showMinimized();
    // The window system may minimise the window some time after the request, and without this wait
    // the later checks could see the old state.
    ASSERT_TRUE(kvrtest::WaitFor([&] { return window->isMinimized(); }));
    // The first copy does not raise itself.
    EXPECT_FALSE(BringOtherInstanceToFront());
    EXPECT_TRUE(window->isMinimized());

    // The helper is given the same title as the window above. It only asks; the window that must
    // change belongs to this process.
    HelperProcess laterCopy(QStringLiteral("raise"), QGuiApplication::applicationDisplayName());
    EXPECT_EQ(laterCopy.Answer(), QStringLiteral("raised"));
    EXPECT_FALSE(window->isMinimized());
}

TEST(SingleInstanceCheckTest, BringingForwardWithNoOtherCopyAnswersFalse)
{
    HelperProcess lonelyCopy(QStringLiteral("raise"), QStringLiteral("A Program Nobody Runs"));
    EXPECT_EQ(lonelyCopy.Answer(), QStringLiteral("not raised"));
    EXPECT_TRUE(lonelyCopy.Finished());
}

} // namespace
