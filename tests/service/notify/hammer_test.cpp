// Eight threads at once on one hub: clean under the thread and address
// sanitizers, and every object's count back at zero afterwards.
#include "tests/service/notify/notify_fixture.h"

#include "service/common/module_lock.h"
#include "service/notify/notifier_window.h"
#include "tests/service/support/wait.h"

#include <atomic>
#include <string>

using namespace qrn;
using namespace qrntest;

namespace {

TEST(HammerTest, EightThreadsOnOneHub)
{
    MakeNotifierWindowHere();
    WarningCounter warnings;
    const long objectsBefore = GetModuleLock().GetLockCount();
    INotifier* hub = CreateNotifier();
    CTestSubject subjects[2] = {CTestSubject(hub), CTestSubject(hub)};
    std::vector<CRecordingObserver> observers(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            CRecordingObserver& observer = observers[t];
            for (int i = 0; i < 200; ++i) {
                CTestSubject& subject = subjects[i % 2];
                subject.Subscribe(&observer, 4 | 8, 3);
                hub->Notify(&subject, (i % 3 == 0) ? 5 : 4);
                subject.IsSubscribed(&observer, 8);
                if (i % 7 == 0)
                    subject.Unsubscribe(&observer, 0);
            }
            for (CTestSubject& subject : subjects)
                subject.Unsubscribe(&observer, 0);
        });
    }
    for (auto& thread : threads)
        thread.join();
    // What was posted is delivered, or dropped with its subscription.
    WaitUntil([] { return GetNotifierWindow()->PendingDrains() == 0; });
    QCoreApplication::processEvents();
    EXPECT_TRUE(warnings.Warnings().empty());

    hub->Release();
    EXPECT_EQ(GetModuleLock().GetLockCount(), objectsBefore);
}

} // namespace
