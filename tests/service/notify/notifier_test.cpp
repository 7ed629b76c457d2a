// The notification hub's rules, case by case.
#include "tests/service/notify/notify_fixture.h"

#include "service/notify/notifier_window.h"
#include "tests/service/support/wait.h"

#include <atomic>

using namespace qrn;
using namespace qrntest;

namespace {

// Every test gets a fresh hub with two subjects on it and one observer. In the masks passed to
// Notify, the bit of value 1 asks for posting: 4 is delivered inside the call, while 5 waits until
// the window runs.
class NotifierTest : public ::testing::Test {
protected:
    NotifierTest() { MakeNotifierWindowHere(); }
    void TearDown() override
    {
        ReleaseNotifier(m_hub);
        // The default mode is shared by all hubs, so a test that changed it must not pass it on to
        // the next.
        SetDefaultDeliveryMode(1);
    }
    // Lets the notifier window run what was posted to it.
    static void RunWindow()
    {
        WaitUntil([] { return GetNotifierWindow()->PendingDrains() == 0; });
        QCoreApplication::processEvents();
    }

    // Declared before the subjects, because members are initialised in this order and both
    // subjects take the hub.
    INotifier* m_hub = CreateNotifier();
    CTestSubject m_subject{m_hub};
    CTestSubject m_other{m_hub};
    CRecordingObserver m_observer;
    WarningCounter m_warnings;
};

TEST_F(NotifierTest, AnEmptyMaskSubscribesButMatchesNothing)
{
    m_subject.Subscribe(&m_observer, 0, 1);
    // Asking with mask 0 means whether there is a subscription at all, whatever its bits.
    EXPECT_TRUE(m_subject.IsSubscribed(&m_observer, 0));
    EXPECT_FALSE(m_subject.IsSubscribed(&m_observer, 4));
    m_hub->Notify(&m_subject, 4);
    m_hub->Notify(&m_subject, 5);
    RunWindow();
    EXPECT_TRUE(m_observer.Deliveries().empty());
    EXPECT_EQ(GetNotifierWindow()->PendingDrains(), 0u);
}

TEST_F(NotifierTest, MasksJoinAndTheFirstSubscribeKeepsModeAndOwner)
{
    // Owned by another thread in mode 2: that thread's later masks join.
    const std::uint32_t owner = OnOtherThread([&] {
        m_subject.Subscribe(&m_observer, 2, 2);
        // Joins to a mask of 2 | 4 = 6. The mode 1 given here is ignored, as the refusals below
        // show.
        m_subject.Subscribe(&m_observer, 4, 1);
    });
    EXPECT_TRUE(m_subject.IsSubscribed(&m_observer, 2));
    EXPECT_TRUE(m_subject.IsSubscribed(&m_observer, 4));
    EXPECT_FALSE(m_subject.IsSubscribed(&m_observer, 8));
    // Still mode 2: from here a mask is refused, with the warning.
    m_subject.Subscribe(&m_observer, 8, 1);
    EXPECT_FALSE(m_subject.IsSubscribed(&m_observer, 8));
    ASSERT_EQ(m_warnings.Warnings().size(), 1u);
    EXPECT_EQ(m_warnings.Warnings()[0], L"Program Warning: Internal Warning - Notification delivery blocked.");
    // And notifying from here is refused too.
    m_hub->Notify(&m_subject, 4);
    EXPECT_TRUE(m_observer.Deliveries().empty());
    // With this thread as the owner, the same Notify that was refused above is delivered, still in
    // mode 2.
    m_subject.SetObserverThread(&m_observer, CurrentThreadId());
    m_hub->Notify(&m_subject, 4);
    EXPECT_EQ(m_observer.Bits(), std::vector<std::uint32_t>{4});
    EXPECT_NE(owner, CurrentThreadId());
}

TEST_F(NotifierTest, UnsubscribeRemovesOnTheWholeMaskAndOtherwiseClearsBits)
{
    struct Case {
        std::uint32_t subscribed;
        std::uint32_t removed;
        bool stays;
        std::uint32_t left;
    };
    // Mask 0 removes the subscription outright, and so does naming exactly its bits. Removing 6
    // from a mask of 2 clears every bit, but 6 is not the mask, so the subscription stays with an
    // empty one; removing 2 from 6 leaves 4.
    for (const Case& c : {Case{6, 0, false, 0}, Case{6, 6, false, 0}, Case{2, 6, true, 0}, Case{6, 2, true, 4}}) {
        m_subject.Subscribe(&m_observer, c.subscribed, 1);
        m_subject.Unsubscribe(&m_observer, c.removed);
        EXPECT_EQ(m_subject.IsSubscribed(&m_observer, 0), c.stays) << c.subscribed << " " << c.removed;
        if (c.left) {
            EXPECT_TRUE(m_subject.IsSubscribed(&m_observer, c.left));
        }
        // Covers the low byte without the posting bit and without what should be left: 0xFA when 4
        // is left, 0xFE when nothing is.
        EXPECT_FALSE(m_subject.IsSubscribed(&m_observer, ~c.left & 0xFE)) << c.subscribed << " " << c.removed;
        // Ends the case with no subscription; a remaining one would join its mask with the next
        // case's.
        m_subject.Unsubscribe(&m_observer, 0);
    }
    // Unknown subjects and observers change nothing.
    CRecordingObserver stranger;
    m_other.Unsubscribe(&stranger, 0);
    m_other.SuspendObserver(&stranger);
    EXPECT_FALSE(m_other.IsSubscribed(&stranger, 0));
}

TEST_F(NotifierTest, RemovalDropsThePendingRecordsOfEverySubject)
{
    m_subject.Subscribe(&m_observer, 4, 1);
    m_other.Subscribe(&m_observer, 4, 1);
    m_hub->Notify(&m_subject, 5);
    m_hub->Notify(&m_other, 5);
    // Drops both records waiting for this observer, including the one m_other posted, although
    // only the subscription to m_subject ends.
    m_subject.Unsubscribe(&m_observer, 0);
    RunWindow();
    EXPECT_TRUE(m_observer.Deliveries().empty());
    // Its subscription to the other subject stays.
    EXPECT_TRUE(m_other.IsSubscribed(&m_observer, 4));
}

TEST_F(NotifierTest, PostedBitsMergeIntoOneDrainAndOneDelivery)
{
    CRecordingObserver second;
    m_subject.Subscribe(&m_observer, 4 | 8, 1);
    m_subject.Subscribe(&second, 8, 1);
    m_hub->Notify(&m_subject, 5);
    m_hub->Notify(&m_subject, 9);
    EXPECT_EQ(GetNotifierWindow()->PendingDrains(), 1u);
    EXPECT_TRUE(m_observer.Deliveries().empty());
    RunWindow();
    // The union of what was notified, not masked by the subscription.
    EXPECT_EQ(m_observer.Bits(), std::vector<std::uint32_t>{13});
    // The first notification, 5, has no bit in common with this observer's mask 8, so only 9 was
    // recorded for it. The other observer matched both and got 5 | 9 = 13.
    EXPECT_EQ(second.Bits(), std::vector<std::uint32_t>{9});
    EXPECT_EQ(m_observer.Deliveries()[0].thread, CurrentThreadId());
}

TEST_F(NotifierTest, DirectDeliveriesRunOnTheNotifyingThreadUnlessModeTwoForbidsIt)
{
    struct Case {
        std::uint32_t mode;
        std::uint32_t defaultMode;
        bool delivered;
    };
    // Mode 0 takes the default, so it is delivered under default 1 and refused under default 2.
    // Any other mode stands on its own: 3 is delivered although the default is 2.
    for (const Case& c : {Case{1, 1, true}, Case{2, 1, false}, Case{0, 1, true}, Case{0, 2, false},
                          Case{3, 2, true}}) {
        SetDefaultDeliveryMode(c.defaultMode);
        CRecordingObserver observer;
        m_subject.Subscribe(&observer, 4, c.mode);
        // Warnings add up over the cases, so each case counts only its own.
        const std::size_t warned = m_warnings.Warnings().size();
        const std::uint32_t notifier = OnOtherThread([&] { m_hub->Notify(&m_subject, 4); });
        const auto deliveries = observer.Deliveries();
        ASSERT_EQ(deliveries.size(), c.delivered ? 1u : 0u) << c.mode << " " << c.defaultMode;
        if (c.delivered) {
            EXPECT_EQ(deliveries[0].thread, notifier);
        }
        EXPECT_EQ(m_warnings.Warnings().size() - warned, c.delivered ? 0u : 1u) << c.mode << " " << c.defaultMode;
        // The observer ends with this pass of the loop, so the subject must let go of it first.
        m_subject.Unsubscribe(&observer, 0);
    }
    // 0 is no mode.
    SetDefaultDeliveryMode(2);
    SetDefaultDeliveryMode(0);
    EXPECT_EQ(GetDefaultDeliveryMode(), 2u);
}

TEST_F(NotifierTest, ADisabledHubLosesNotificationsAndASuspendedOneIsSkipped)
{
    m_subject.Subscribe(&m_observer, 4, 1);
    m_hub->Enable(false);
    EXPECT_FALSE(m_hub->IsEnabled());
    m_hub->Notify(&m_subject, 4);
    m_hub->Notify(&m_subject, 5);
    m_hub->Enable(true);
    // Shows that the posted 5 was lost while the hub was disabled, not held back until it was
    // enabled.
    RunWindow();
    EXPECT_TRUE(m_observer.Deliveries().empty());
    m_hub->Notify(&m_subject, 4);
    EXPECT_EQ(m_observer.Bits(), std::vector<std::uint32_t>{4});

    m_subject.SuspendObserver(&m_observer);
    m_hub->Notify(&m_subject, 4);
    EXPECT_EQ(m_observer.Deliveries().size(), 1u);
    m_subject.ResumeObserver(&m_observer);
    // The count goes from 1 to 2 and not to 3: what was missed during the suspension is not made
    // up for.
    m_hub->Notify(&m_subject, 4);
    EXPECT_EQ(m_observer.Deliveries().size(), 2u);
}

TEST_F(NotifierTest, ReassignMovesSubscriptionsAndPendingRecordsSetObserverThreadOnlyTheSubscription)
{
    // Owned by a thread that has gone; mode 2, so its owner counts.
    std::uint32_t gone = 0;
    gone = OnOtherThread([&] { m_subject.Subscribe(&m_observer, 4, 2); });
    // The pending record takes down the owner of this moment, the finished thread. The next call
    // changes the subscription only.
    m_hub->Notify(&m_subject, 5);
    m_subject.SetObserverThread(&m_observer, CurrentThreadId());
    RunWindow();
    // The pending record kept the old owner: refused on this thread.
    EXPECT_TRUE(m_observer.Deliveries().empty());
    EXPECT_EQ(m_warnings.Warnings().size(), 1u);
    m_hub->Notify(&m_subject, 4);
    EXPECT_EQ(m_observer.Bits(), std::vector<std::uint32_t>{4});

    m_subject.SetObserverThread(&m_observer, gone);
    m_hub->Notify(&m_subject, 5);
    // Moves the pending record along with the subscription, so this time the posted 5 is delivered
    // here and no second warning comes.
    m_hub->ReassignThread(gone, CurrentThreadId());
    RunWindow();
    m_hub->Notify(&m_subject, 4);
    EXPECT_EQ(m_observer.Bits(), (std::vector<std::uint32_t>{4, 5, 4}));
    EXPECT_EQ(m_warnings.Warnings().size(), 1u);
}

TEST_F(NotifierTest, AReleasedHubDropsWhatWasPendingAndIsNeverDrained)
{
    INotifier* hub = CreateNotifier();
    CTestSubject subject(hub);
    subject.Subscribe(&m_observer, 4, 1);
    hub->Notify(&subject, 5);
    hub->Notify(&subject, 5);
    EXPECT_EQ(GetNotifierWindow()->PendingDrains(), 1u);
    hub->Release();
    EXPECT_EQ(GetNotifierWindow()->PendingDrains(), 0u);
    // Gives any event still queued for the released hub its chance to run; nothing may be
    // delivered from it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_observer.Deliveries().empty());
}

TEST_F(NotifierTest, ObserversMayChangeSubscriptionsFromInsideADelivery)
{
    // An array, so that observers[0] has the lower address and is called first, in time to remove
    // the other.
    CRecordingObserver observers[2];
    // Deliveries go in the order of the observers' addresses.
    observers[0].onNotify = [&](ISubject*, std::uint32_t) {
        m_subject.Unsubscribe(&observers[1], 0);
        m_subject.Unsubscribe(&observers[0], 0);
        m_subject.Subscribe(&m_observer, 4, 1);
    };
    for (CRecordingObserver& observer : observers)
        m_subject.Subscribe(&observer, 4, 1);
    m_hub->Notify(&m_subject, 4);
    EXPECT_EQ(observers[0].Deliveries().size(), 1u);
    // It matched when Notify was called, yet a removal made during the same round already counts.
    EXPECT_TRUE(observers[1].Deliveries().empty());
    EXPECT_FALSE(m_subject.IsSubscribed(&observers[0], 0));
    EXPECT_TRUE(m_subject.IsSubscribed(&m_observer, 4));

    // The same inside a drain: the one unsubscribed meanwhile is not called.
    for (CRecordingObserver& observer : observers)
        m_subject.Subscribe(&observer, 4, 1);
    m_hub->Notify(&m_subject, 5);
    RunWindow();
    EXPECT_EQ(observers[0].Deliveries().size(), 2u);
    EXPECT_TRUE(observers[1].Deliveries().empty());
}

TEST_F(NotifierTest, ReleaseWaitsForARunningDrainOfTheHub)
{
    INotifier* hub = CreateNotifier();
    CTestSubject subject(hub);
    std::atomic<bool> releasing{false};
    std::atomic<bool> released{false};
    // Starts as true, so the test also fails if the delivery never gets as far as the look below.
    bool releasedDuringDelivery = true;
    std::thread releaser;
    m_observer.onNotify = [&](ISubject*, std::uint32_t) {
        releaser = std::thread([&] {
            releasing = true;
            hub->Release();
            released = true;
        });
        // Without this wait, a releaser thread that had not started yet would look the same as one
        // held up in Release.
        ASSERT_TRUE(WaitUntil([&] { return releasing.load(); }));
        // It must wait for this delivery to end: a bounded look that it has not.
        releasedDuringDelivery = WaitUntil([&] { return released.load(); }, std::chrono::milliseconds(300));
    };
    subject.Subscribe(&m_observer, 4, 1);
    hub->Notify(&subject, 5);
    RunWindow();
    // If nothing was delivered the thread was never started, and joining it would throw.
    ASSERT_TRUE(releaser.joinable());
    releaser.join();
    EXPECT_FALSE(releasedDuringDelivery);
    EXPECT_TRUE(released);
}

} // namespace
