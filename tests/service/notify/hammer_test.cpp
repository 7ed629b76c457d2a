// Eight threads at once on one hub, one property collection and one
// enumerator: clean under the thread and address sanitizers, and every
// object's count back at zero afterwards.
#include "tests/service/notify/notify_fixture.h"

#include "service/common/module_lock.h"
#include "service/objects/enum_variant.h"
#include "service/objects/property_collection.h"
#include "service/notify/notifier_window.h"
#include "tests/service/support/wait.h"

#include <atomic>
#include <string>

using namespace qrn;
using namespace qrntest;

namespace {

TEST(HammerTest, EightThreadsOnOneHubCollectionAndEnumerator)
{
    MakeNotifierWindowHere();
    WarningCounter warnings;
    const long objectsBefore = GetModuleLock().GetLockCount();
    INotifier* hub = CreateNotifier();
    CTestSubject subjects[2] = {CTestSubject(hub), CTestSubject(hub)};
    std::vector<CRecordingObserver> observers(8);
    com::CComProperties* properties = com::CComProperties::Create();
    com::IObject* enumerated = nullptr;
    for (int i = 0; i < 16; ++i) {
        com::IQrnProperty* added = nullptr;
        ASSERT_EQ(properties->Add((L"p" + std::to_wstring(i)).c_str(), com::Variant(std::int32_t(i)), &added),
                  com::S_OK);
        added->Release();
    }
    ASSERT_EQ(properties->_NewEnum(&enumerated), com::S_OK);
    void* asked = nullptr;
    ASSERT_EQ(enumerated->QueryInterface(com::IID_IEnumVARIANT, &asked), com::S_OK);
    auto* enumerator = static_cast<com::IEnumVariant*>(asked);
    enumerated->Release();

    std::atomic<int> handedOut{0};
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

                const std::wstring name = L"t" + std::to_wstring(t) + L"-" + std::to_wstring(i % 4);
                com::IQrnProperty* property = nullptr;
                if (properties->Add(name.c_str(), com::Variant(std::int32_t(i)), &property) == com::S_OK) {
                    property->put_Value(com::Variant(L"changed"));
                    property->Release();
                }
                if (properties->get_Item(L"P3", &property) == com::S_OK) {
                    com::Variant value;
                    property->get_Value(&value);
                    property->Release();
                }
                if (i % 5 == 0)
                    properties->Remove(name.c_str());

                com::Variant items[3];
                unsigned long fetched = 0;
                enumerator->Next(3, items, &fetched);
                handedOut += int(fetched);
                if (i % 11 == 0)
                    enumerator->Reset();
                if (i % 13 == 0) {
                    com::IEnumVariant* clone = nullptr;
                    if (enumerator->Clone(&clone) == com::S_OK)
                        clone->Release();
                }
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
    EXPECT_GT(handedOut, 0);
    EXPECT_TRUE(warnings.Warnings().empty());

    enumerator->Release();
    std::int32_t count = -1;
    properties->get_Count(&count);
    EXPECT_GE(count, 16);
    properties->Release();
    hub->Release();
    EXPECT_EQ(GetModuleLock().GetLockCount(), objectsBefore);
}

} // namespace
