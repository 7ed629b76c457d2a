// The notifier window: drain requests, posted tasks, timers, and tracking.
#include "tests/service/notify/notify_fixture.h"

#include "service/notify/notifier_tracking.h"
#include "service/notify/notifier_window.h"
#include "tests/service/support/wait.h"

#include <atomic>
#include <stdexcept>

using namespace qrn;
using namespace qrntest;

namespace {

// A task that counts its runs and its end, and matches filters by tag.
class CountedTask : public INotifierTask {
public:
    // Kept apart from the task and taken by reference, so a test can read the numbers after the
    // window has destroyed the task. A Counts must therefore outlive the tasks that refer to it.
    struct Counts {
        std::atomic<int> runs{0};
        std::atomic<int> ended{0};
    };
    struct Filter : INotifierTaskFilter {
        explicit Filter(int tag, std::atomic<int>* ended) : tag(tag), ended(ended) {}
        // Counting in the destructor lets a test see that the window deleted the filter it was
        // handed.
        ~Filter() override { ++*ended; }
        int tag;
        std::atomic<int>* ended;
    };
    CountedTask(Counts& counts, int tag = 0, bool throws = false) : m_counts(counts), m_tag(tag), m_throws(throws) {}
    ~CountedTask() override { ++m_counts.ended; }
    void Run() override
    {
        // Counted before the throw, so a failing run still shows up as a run.
        ++m_counts.runs;
        if (m_throws)
            throw std::runtime_error("task failed");
    }
    // The cast is unchecked: a filter that reaches a CountedTask has to be a CountedTask::Filter.
    bool Matches(INotifierTaskFilter* filter) override { return static_cast<Filter*>(filter)->tag == m_tag; }

private:
    Counts& m_counts;
    int m_tag;
    bool m_throws;
};

TEST(NotifierWindowTest, OneWindowOnTheThreadThatAskedFirst)
{
    CNotifierWin* window = GetNotifierWindow();
    EXPECT_EQ(GetNotifierWindow(), window);
    EXPECT_EQ(ExistingNotifierWindow(), window);
    EXPECT_EQ(window->thread(), QThread::currentThread());
}

TEST(NotifierWindowTest, TimersTakeTheSmallestFreeIdAndRunOnce)
{
    CNotifierWin* window = GetNotifierWindow();
    CountedTask::Counts first, second, third;
    // Id 0 asks the window to choose an id. The long delay keeps the first two timers pending
    // while the third, with a delay of 1, comes due.
    EXPECT_EQ(window->SetTimer(0, 60000, new CountedTask(first)), 1u);
    EXPECT_EQ(window->SetTimer(0, 60000, new CountedTask(second)), 2u);
    EXPECT_EQ(window->SetTimer(0, 1, new CountedTask(third)), 3u);
    // Waits for the end of the task and not for its run, so the run count and the set of ids are
    // settled when they are checked.
    ASSERT_TRUE(WaitUntil([&] { return third.ended == 1; }));
    EXPECT_EQ(third.runs, 1);
    EXPECT_EQ(window->TimerIds(), (std::set<std::uint32_t>{1, 2}));
    // Set again: the old task ends, the new one runs instead.
    CountedTask::Counts replacement;
    // No events are processed between this call and the next check, so the old task has to end
    // inside SetTimer itself.
    window->SetTimer(2, 1, new CountedTask(replacement));
    EXPECT_EQ(second.ended, 1);
    ASSERT_TRUE(WaitUntil([&] { return replacement.runs == 1; }));
    EXPECT_EQ(second.runs, 0);
    // Killing a timer ends its task without running it. Timer 2 gave up its id when it ran, so
    // taking 1 away leaves the set empty.
    window->KillTimer(1);
    EXPECT_EQ(first.ended, 1);
    EXPECT_EQ(first.runs, 0);
    EXPECT_TRUE(window->TimerIds().empty());
}

TEST(NotifierWindowTest, ATimerTasksFailureIsCaught)
{
    CNotifierWin* window = GetNotifierWindow();
    CountedTask::Counts failing, after;
    window->SetTimer(0, 1, new CountedTask(failing, 0, true));
    // The task is destroyed even though Run threw. The timer set afterwards shows that the window
    // still runs tasks after the exception.
    ASSERT_TRUE(WaitUntil([&] { return failing.ended == 1; }));
    EXPECT_EQ(failing.runs, 1);
    window->SetTimer(0, 1, new CountedTask(after));
    EXPECT_TRUE(WaitUntil([&] { return after.runs == 1; }));
}

TEST(NotifierWindowTest, APostedTaskRunsOnceHoweverOftenPosted)
{
    CNotifierWin* window = GetNotifierWindow();
    CountedTask::Counts counts;
    // The bare pointer is good for a second post because the task runs from this thread's event
    // loop, which does not turn between the two calls. Once the wait begins, the task belongs to
    // the window and may be gone.
    auto* task = new CountedTask(counts);
    EXPECT_TRUE(window->PostTask(task));
    EXPECT_TRUE(window->PostTask(task));
    ASSERT_TRUE(WaitUntil([&] { return counts.ended == 1; }));
    // One more turn of the loop gives a second run the chance to happen before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(counts.runs, 1);
}

TEST(NotifierWindowTest, CancellationsEndWhatTheyChoseAndTheirFilter)
{
    CNotifierWin* window = GetNotifierWindow();
    CountedTask::Counts kept, cancelled, timerKept, timerCancelled;
    std::atomic<int> filters{0};
    window->PostTask(new CountedTask(kept, 1));
    window->PostTask(new CountedTask(cancelled, 2));
    window->PostTask(new CountedTask(cancelled, 2));
    // The return value is the number of tasks taken out: two with tag 2, while the one with tag 1
    // stays.
    EXPECT_EQ(window->CancelTasks(new CountedTask::Filter(2, &filters)), 2);
    const unsigned keptId = window->SetTimer(0, 60000, new CountedTask(timerKept, 1));
    window->SetTimer(0, 60000, new CountedTask(timerCancelled, 2));
    window->SetTimer(0, 60000, new CountedTask(timerCancelled, 2));
    EXPECT_EQ(window->CancelTimers(new CountedTask::Filter(2, &filters)), 2);
    EXPECT_EQ(filters, 2);
    EXPECT_EQ(cancelled.ended, 2);
    EXPECT_EQ(timerCancelled.ended, 2);
    EXPECT_EQ(window->TimerIds(), std::set<std::uint32_t>{keptId});
    // The kept task was posted first, so its run shows that the loop has turned. Only then does a
    // zero for the cancelled ones mean something.
    ASSERT_TRUE(WaitUntil([&] { return kept.runs == 1; }));
    EXPECT_EQ(cancelled.runs, 0);
    // The pending task refers to timerKept on this stack, so it has to end before the test
    // returns.
    window->KillTimer(keptId);
}

class TrackingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before any test starts a thread, because the window belongs to the thread that
        // first asks for it.
        MakeNotifierWindowHere();
        StartNotifierTracking();
    }
    void TearDown() override { StopNotifierTracking(); }
};

TEST_F(TrackingTest, AThreadKeepsTheTrackerItAttachedFirst)
{
    INotifier* hub = CreateNotifier();
    CTestSubject subject(hub);
    CRecordingObserver observer;
    notifier::ITrackNotifiers* first = CreateNotifierTracker();
    notifier::ITrackNotifiers* second = CreateNotifierTracker();
    std::uint32_t thread = 0;
    // The thread has ended when this returns, but the subscription it made stays filed under its
    // id. That is what ReassignThread has to move.
    thread = OnOtherThread([&] {
        first->Attach();
        second->Attach();
        subject.Subscribe(&observer, 4, 2);
        first->Detach();
    });
    // Only the first tracked the hub: the second moves nothing.
    WarningCounter warnings;
    // The subscription still belongs to the ended thread, so the next Notify gives a warning and
    // no delivery. After the first tracker moves it here, the same Notify delivers, which leaves
    // one warning in total.
    second->ReassignThread(thread, CurrentThreadId());
    hub->Notify(&subject, 4);
    EXPECT_TRUE(observer.Deliveries().empty());
    first->ReassignThread(thread, CurrentThreadId());
    hub->Notify(&subject, 4);
    EXPECT_EQ(observer.Deliveries().size(), 1u);
    EXPECT_EQ(warnings.Warnings().size(), 1u);
    first->Release();
    second->Release();
    hub->Release();
}

TEST_F(TrackingTest, ReassignMovesTheThreadsSubscriptionsInEveryHubItTracks)
{
    INotifier* hubs[2] = {CreateNotifier(), CreateNotifier()};
    CTestSubject subjects[2] = {CTestSubject(hubs[0]), CTestSubject(hubs[1])};
    CRecordingObserver observer;
    notifier::ITrackNotifiers* tracker = CreateNotifierTracker();
    const std::uint32_t thread = OnOtherThread([&] {
        tracker->Attach();
        for (CTestSubject& subject : subjects)
            subject.Subscribe(&observer, 4, 2);
        tracker->Detach();
    });
    // Each hub holds one subscription from that thread, so one call has to lead to two deliveries.
    tracker->ReassignThread(thread, CurrentThreadId());
    for (int i = 0; i < 2; ++i)
        hubs[i]->Notify(&subjects[i], 4);
    EXPECT_EQ(observer.Deliveries().size(), 2u);
    // A hub that ends is never reached again.
    hubs[0]->Release();
    // Moves the subscription back to the thread that has ended. The warning from the remaining hub
    // proves that the move took place there.
    tracker->ReassignThread(CurrentThreadId(), thread);
    WarningCounter warnings;
    hubs[1]->Notify(&subjects[1], 4);
    EXPECT_EQ(warnings.Warnings().size(), 1u);
    tracker->Release();
    hubs[1]->Release();
}

TEST_F(TrackingTest, WhileTrackingIsOffNothingAttaches)
{
    // SetUp has turned tracking on, so it is turned off again before the thread attaches. TearDown
    // then stops it a second time.
    StopNotifierTracking();
    INotifier* hub = CreateNotifier();
    CTestSubject subject(hub);
    CRecordingObserver observer;
    notifier::ITrackNotifiers* tracker = CreateNotifierTracker();
    const std::uint32_t thread = OnOtherThread([&] {
        tracker->Attach();
        subject.Subscribe(&observer, 4, 2);
    });
    WarningCounter warnings;
    // The hub was not tracked, so there is nothing to move and the subscription stays with the
    // ended thread.
    tracker->ReassignThread(thread, CurrentThreadId());
    hub->Notify(&subject, 4);
    EXPECT_TRUE(observer.Deliveries().empty());
    tracker->Release();
    hub->Release();
}

} // namespace
