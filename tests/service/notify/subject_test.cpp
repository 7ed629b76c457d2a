// A subject that tells its observers of its end, as the service object tells
// its device collections, and a collection that listens.
#include "tests/service/notify/notify_fixture.h"

#include "service/common/module_lock.h"

#include <atomic>

using namespace qrn;
using namespace qrntest;

namespace {

// Like the service object: kind 95, a hub made on first use, and bits 4 sent
// to its observers before anything of it is taken down.
class ServiceLikeSubject : public CSubject {
public:
    ~ServiceLikeSubject()
    {
        if (INotifier* hub = m_hub.Peek())
            hub->Notify(this, kNotifySubjectDestroyed);
        alive = false;
        m_hub.Release();
    }
    std::int32_t GetSubjectKind() override { return 95; }
    INotifier* GetNotifier() override { return m_hub.Get(); }
    INotifier* Hub() { return m_hub.Peek(); }

    bool alive = true;

private:
    CNotifierHolder m_hub;
};

// Like a device collection: bound to at most one subject, without a reference.
class CollectionLikeObserver : public IObserver {
public:
    ~CollectionLikeObserver()
    {
        if (m_subject)
            m_subject->Unsubscribe(this, 0);
    }
    void Bind(ServiceLikeSubject* subject)
    {
        if (m_subject)
            m_subject->Unsubscribe(this, 0);
        m_subject = subject;
        if (m_subject)
            m_subject->Subscribe(this, kNotifySubjectDestroyed, 0);
    }
    void OnNotify(ISubject* subject, std::uint32_t bits) override
    {
        if (!(bits & kNotifySubjectDestroyed))
            return;
        notifiedWhileAlive = static_cast<ServiceLikeSubject*>(subject)->alive;
        m_subject = nullptr;
    }
    ServiceLikeSubject* Subject() const { return m_subject; }

    bool notifiedWhileAlive = false;

private:
    ServiceLikeSubject* m_subject = nullptr; // not counted
};

TEST(SubjectTest, AnUnusedSubjectMakesNoHubAndSendsNothing)
{
    auto subject = std::make_unique<ServiceLikeSubject>();
    EXPECT_EQ(subject->GetSubjectKind(), 95);
    EXPECT_EQ(subject->QuerySubject(7), 0);
    EXPECT_EQ(subject->Hub(), nullptr);
    subject.reset();
}

TEST(SubjectTest, ItsEndReachesABoundCollectionFirstAndNothingAfter)
{
    auto subject = std::make_unique<ServiceLikeSubject>();
    auto collection = std::make_unique<CollectionLikeObserver>();
    collection->Bind(subject.get());
    EXPECT_TRUE(subject->IsSubscribed(collection.get(), kNotifySubjectDestroyed));
    subject.reset();
    EXPECT_TRUE(collection->notifiedWhileAlive);
    EXPECT_EQ(collection->Subject(), nullptr);
    // Its end calls nothing on the subject that has gone.
    collection.reset();
}

TEST(SubjectTest, BindingTwiceLeavesOneSubscriptionOfMaskFour)
{
    ServiceLikeSubject subject;
    {
        CollectionLikeObserver collection;
        collection.Bind(&subject);
        collection.Bind(&subject);
        EXPECT_TRUE(subject.IsSubscribed(&collection, 4));
        EXPECT_FALSE(subject.IsSubscribed(&collection, ~4u));
        // One subscription: one removal takes it.
        subject.Unsubscribe(&collection, 4);
        EXPECT_FALSE(subject.IsSubscribed(&collection, 0));
        collection.Bind(&subject);
        EXPECT_TRUE(subject.IsSubscribed(&collection, 4));
    }
    CollectionLikeObserver later;
    EXPECT_FALSE(subject.IsSubscribed(&later, 4));
}

TEST(SubjectTest, TheSubscriptionEndsWithTheCollection)
{
    ServiceLikeSubject subject;
    auto collection = std::make_unique<CollectionLikeObserver>();
    collection->Bind(&subject);
    IObserver* observer = collection.get();
    EXPECT_TRUE(subject.IsSubscribed(observer, 4));
    collection.reset();
    EXPECT_FALSE(subject.IsSubscribed(observer, 4));
}

TEST(SubjectTest, ThreadsAskingFirstTogetherGetOneHub)
{
    // Declared first: they hear of the subject's end.
    std::vector<CRecordingObserver> observers(8);
    ServiceLikeSubject subject;
    std::vector<INotifier*> hubs(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            hubs[i] = subject.GetNotifier();
            subject.Subscribe(&observers[i], 4, 1);
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(hubs[i], hubs[0]);
        EXPECT_TRUE(subject.IsSubscribed(&observers[i], 4)) << i;
    }
}

} // namespace
