// The service object per client: events to its sinks, the engine's options,
// what a client gives back when its object ends, and life without engine.
#include "tests/service/objects/discovery/discovery_objects_fixture.h"

#include "service/common/module_lock.h"
#include "service/objects/discovery/announce_object.h"

#include <functional>

using namespace qrn;
using namespace qrn::com;
using namespace qrntest;

namespace {

using Events = std::vector<std::string>;

// get_Announce hands out one reference, which Adopt takes over without adding another. In a call
// such as AnnounceOf(*owner)->Revoke(id) the returned CRef is a temporary, so the announce object
// is released at the end of that statement.
CRef<IQrnDiscoveryServiceAnnounce> AnnounceOf(CComDiscoveryService& service)
{
    IQrnDiscoveryServiceAnnounce* announce = nullptr;
    EXPECT_EQ(service.get_Announce(&announce), S_OK);
    return CRef<IQrnDiscoveryServiceAnnounce>::Adopt(announce);
}

TEST_F(DiscoveryObjectsTest, TwoClientsShareTheEngineAndEachGetsEveryEventInOrder)
{
    // Sinks first: the objects release them when they end.
    CRecordingSink firstSink;
    CRecordingSink secondSink;
    auto first = MakeService();
    auto second = MakeService();
    Advise(*first, firstSink);
    Advise(*second, secondSink);
    // Just the first client adds the type, yet both sinks must record the same events: they follow
    // what the engine finds, not which client asked for it.
    ASSERT_EQ(first->AddServiceType(kWideType), S_OK);
    Browse(mdns::kBrowseNew, "dev", 12, 0);
    const mdns::Address address = Ipv4(192, 0, 2, 7);
    // The browse gives the first four expected events and this answer the last two. The "12:0" in
    // them is made of the two numbers passed to Browse and Answer.
    ASSERT_TRUE(Answer("dev", 12, 0, &address, 5000, {"k=v"}));
    const Events expected = {"devices-changed",
                             "added _quarn-0E._udp dev",
                             "device-changed _quarn-0E._udp dev",
                             "location-added _quarn-0E._udp dev 12:0",
                             "device-changed _quarn-0E._udp dev",
                             "location-resolved _quarn-0E._udp dev 12:0"};
    // Take also empties the sink's record, which is why the later comparisons list new events
    // alone.
    EXPECT_EQ(firstSink.Take(), expected);
    EXPECT_EQ(secondSink.Take(), expected);

    // The second client's own browser keeps the engine's browser when the first goes.
    ASSERT_EQ(second->AddServiceType(kWideType), S_OK);
    // This drops the test's one reference, so the first object ends here and has to let go of its
    // sink. The engine still counts the type once for the second client, so the browser count
    // stays at 1 instead of falling to 0.
    first = {};
    EXPECT_EQ(firstSink.references, 0u);
    EXPECT_EQ(m_engine->GetBrowserCount(), 1);
    Browse(mdns::kBrowseRemove, "dev", 12, 0);
    // The device had a single location, so losing it removes the device too. The order matters:
    // the location goes while its device is still listed, then the list changes, then the device
    // is reported removed.
    EXPECT_EQ(secondSink.Take(), (Events{"device-changed _quarn-0E._udp dev",
                                         "location-removed _quarn-0E._udp dev 12:0", "devices-changed",
                                         "removed _quarn-0E._udp dev"}));
    EXPECT_EQ(firstSink.Take(), Events{});
}

TEST_F(DiscoveryObjectsTest, ASinkThatFailsAnEventGetsNoMoreWhileTheOthersDo)
{
    CRecordingSink failing;
    CRecordingSink working;
    auto service = MakeService();
    // The sink returns this result from its events but still records them, so its record shows
    // exactly how many calls reached it before it was dropped.
    failing.result = E_FAIL;
    Advise(*service, failing);
    Advise(*service, working);
    ASSERT_EQ(service->AddServiceType(kWideType), S_OK);
    Browse(mdns::kBrowseNew, "dev", 3, 0);
    // Each interface drops it after its own first failed event.
    EXPECT_EQ(failing.Take(), (Events{"devices-changed", "added _quarn-0E._udp dev"}));
    // This sink was advised after the failing one, so taking the failing entry out while an event
    // is being fired must not make the loop pass over the next sink.
    EXPECT_EQ(working.Take(), (Events{"devices-changed", "added _quarn-0E._udp dev",
                                      "device-changed _quarn-0E._udp dev", "location-added _quarn-0E._udp dev 3:0"}));
    // Advise connects a sink to both event interfaces, and each connection has its own reference.
    // Zero shows that both were given up.
    EXPECT_EQ(failing.references, 0u);
    EXPECT_EQ(service->SinkCount(IID__IQrnDiscoveryServiceEvents), 1u);
    EXPECT_EQ(service->SinkCount(IID__IQrnDiscoveryServiceEvents2), 1u);
}

TEST_F(DiscoveryObjectsTest, ConnectionPointsGiveOneBasedSlotsAndTakeFreedOnesFirst)
{
    CRecordingSink sinks[3];
    auto service = MakeService();
    IConnectionPoint* found = nullptr;
    // The object implements this interface but does not fire events through it, so there is no
    // connection point for it, and the out pointer stays null.
    EXPECT_EQ(service->FindConnectionPoint(IID_IQrnDiscoveryService, &found), E_FAIL);
    EXPECT_EQ(found, nullptr);
    ASSERT_EQ(service->FindConnectionPoint(IID__IQrnDiscoveryServiceEvents2, &found), S_OK);
    auto point = CRef<IConnectionPoint>::Adopt(found);
    IID iid;
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, IID__IQrnDiscoveryServiceEvents2);

    std::uint32_t cookies[3] = {};
    // The sink is handed over as its other event interface on purpose: the point serves
    // IID__IQrnDiscoveryServiceEvents2 and has to query the sink for that one itself.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(point->Advise(static_cast<IQrnDiscoveryServiceEvents*>(&sinks[i]), &cookies[i]), S_OK);
    EXPECT_EQ(cookies[0], 1u);
    EXPECT_EQ(cookies[1], 2u);
    // A cookie is the slot's index plus one, so cookie 1 frees slot 0 and leaves the sink with
    // cookie 2 where it is.
    EXPECT_EQ(point->Unadvise(1), S_OK);
    EXPECT_EQ(sinks[0].references, 0u);
    // Three cookies that name no sink: one already freed, zero, and 3, which lies past the two
    // slots in use.
    EXPECT_EQ(point->Unadvise(1), E_FAIL);
    EXPECT_EQ(point->Unadvise(0), E_FAIL);
    EXPECT_EQ(point->Unadvise(3), E_FAIL);
    // Slot 0 is free, so the third sink goes there and gets cookie 1 again, not 3. A cookie is
    // therefore unique among current connections, not over the life of the point.
    ASSERT_EQ(point->Advise(static_cast<IQrnDiscoveryServiceEvents*>(&sinks[2]), &cookies[2]), S_OK);
    EXPECT_EQ(cookies[2], 1u);

    // A sink must have the point's interface.
    CObjectBase* plain = new CObjectBase;
    plain->AddRef();
    std::uint32_t cookie = 0;
    EXPECT_EQ(point->Advise(plain, &cookie), E_NOINTERFACE);
    plain->Release();
    // The sinks still advised are released with the object, which the point kept.
    service = {};
    // The point still holds the object, so dropping the service reference releases no sink yet.
    // Letting go of the point below ends the object and with it both remaining connections.
    EXPECT_EQ(sinks[1].references, 1u);
    point = {};
    EXPECT_EQ(sinks[1].references, 0u);
    EXPECT_EQ(sinks[2].references, 0u);
}

TEST_F(DiscoveryObjectsTest, QueryInterfaceAnswersTheServiceInterfacesOnly)
{
    auto service = MakeService();
    for (const IID* iid : {&IID_IObject, &IID_IDispatch, &IID_IConnectionPointContainer, &IID_IQrnDiscoveryService,
                           &IID_IQrnDiscoveryService2, &IID_IQrnDiscoveryService3}) {
        void* asked = nullptr;
        EXPECT_EQ(service->QueryInterface(*iid, &asked), S_OK);
        // Each successful query added a reference, which has to be given back here or the object
        // would outlive the test. The cast from void pointer relies on each of these interfaces
        // starting with IObject.
        static_cast<IObject*>(asked)->Release();
    }
    // Starts as a non-null value, so the null check below proves that the failed query wrote to
    // it.
    void* asked = &asked;
    EXPECT_EQ(service->QueryInterface(IID_IQrnDiscoveryServiceDevice, &asked), E_NOINTERFACE);
    EXPECT_EQ(asked, nullptr);
    EXPECT_EQ(service->GetSubjectKind(), 95);
}

TEST_F(DiscoveryObjectsTest, QCBDiscoveryIsEnabledOnlyByOne)
{
    auto service = MakeService();
    struct Step {
        std::int32_t value;
        bool running;
    };
    // Only 1 enables; 0, 2 and -1 each stop the manager. The last -1 follows the 2 that already
    // stopped it, so disabling with nothing enabled must also return S_OK.
    for (const Step& step : {Step{1, true}, Step{-1, false}, Step{1, true}, Step{0, false}, Step{1, true},
                             Step{2, false}, Step{-1, false}}) {
        EXPECT_EQ(service->EnableQCBDiscovery(step.value), S_OK) << step.value;
        EXPECT_EQ(m_engine->IsQCBManagerRunning(), step.running) << step.value;
    }
}

TEST_F(DiscoveryObjectsTest, TheBitrateChangesWhileEnabledOnlyToTheSameCode)
{
    auto service = MakeService();
    ASSERT_EQ(service->put_QCBBitrate(2), S_OK);
    ASSERT_EQ(service->EnableQCBDiscovery(1), S_OK);
    // Code 2 is in use while discovery is enabled, so 3 is refused and 2 is accepted as no change.
    // The read below shows that the refused call left 2 in place.
    EXPECT_EQ(service->put_QCBBitrate(3), E_FAIL);
    EXPECT_EQ(service->put_QCBBitrate(2), S_OK);
    std::uint8_t bitrate = 0;
    EXPECT_EQ(service->get_QCBBitrate(&bitrate), S_OK);
    EXPECT_EQ(bitrate, 2);
    // Gives back the client's one enable; with discovery off, the code refused above is accepted.
    ASSERT_EQ(service->EnableQCBDiscovery(-1), S_OK);
    EXPECT_EQ(service->put_QCBBitrate(3), S_OK);
}

TEST_F(DiscoveryObjectsTest, AutoResolveOfATypeNeverAddedIsOnAndCannotBeChanged)
{
    auto service = MakeService();
    // Zero is VARIANT_FALSE, so the VARIANT_TRUE read below must come from the call.
    VARIANT_BOOL value = 0;
    EXPECT_EQ(service->get_AutoResolveDevices(L"_never._udp", &value), S_OK);
    EXPECT_EQ(value, VARIANT_TRUE);
    // Reading an unknown type gives the default, but writing fails until the type has been added;
    // the same call succeeds two lines on.
    EXPECT_EQ(service->put_AutoResolveDevices(L"_never._udp", VARIANT_FALSE), E_FAIL);
    ASSERT_EQ(service->AddServiceType(L"_never._udp"), S_OK);
    EXPECT_EQ(service->put_AutoResolveDevices(L"_never._udp", VARIANT_FALSE), S_OK);
    EXPECT_EQ(service->get_AutoResolveDevices(L"_never._udp", &value), S_OK);
    EXPECT_EQ(value, VARIANT_FALSE);
}

TEST_F(DiscoveryObjectsTest, AClientThatEndsGivesBackEverythingItHeldAndNothingElse)
{
    auto leaving = MakeService();
    auto staying = MakeService();
    ASSERT_EQ(leaving->AddServiceType(L"_x._udp"), S_OK);
    // Added twice on purpose: the object's end has to undo both adds, as giving back just one
    // would leave the browser for this type running.
    ASSERT_EQ(leaving->AddServiceType(L"_x._udp"), S_OK);
    ASSERT_EQ(leaving->AddServiceType(L"_shared._udp"), S_OK);
    ASSERT_EQ(leaving->EnableQCBDiscovery(1), S_OK);
    std::uint32_t id = 0;
    // The announce object is gone when this statement ends, yet the service stays published: the
    // announcement belongs to the client's service object, not to the announce object it was made
    // through.
    ASSERT_EQ(AnnounceOf(*leaving)->Announce(L"_quarn-gw._udp", L"mine", 4000, -1, &id), S_OK);
    ASSERT_NE(id, 0u);
    ASSERT_EQ(staying->AddServiceType(L"_shared._udp"), S_OK);
    ASSERT_EQ(staying->EnableQCBDiscovery(1), S_OK);
    std::uint32_t kept = 0;
    ASSERT_EQ(AnnounceOf(*staying)->Announce(L"_quarn-gw._udp", L"theirs", 4001, -1, &kept), S_OK);
    EXPECT_EQ(leaving->TypeAddCount("_x._udp"), 2);
    // A remove of what the client never added changes nothing.
    EXPECT_EQ(staying->RemoveServiceType(L"_x._udp"), S_OK);
    EXPECT_TRUE(m_engine->FindBrowser("_x._udp", nullptr));
    // Gives back this client's own enable while the other client's remains; the next line takes
    // one again, so each client holds one when the first leaves.
    EXPECT_EQ(staying->EnableQCBDiscovery(-1), S_OK);
    EXPECT_EQ(staying->EnableQCBDiscovery(1), S_OK);
    ASSERT_EQ(PublishedServices(), 2);

    // The two adds of "_x._udp" fall to none and its browser goes. "_shared._udp" was added once
    // by each client, so one add remains and keeps its browser; the manager and the other
    // publication stay for the same reason.
    leaving = {};
    EXPECT_FALSE(m_engine->FindBrowser("_x._udp", nullptr));
    EXPECT_TRUE(m_engine->FindBrowser("_shared._udp", nullptr));
    EXPECT_TRUE(m_engine->IsQCBManagerRunning());
    EXPECT_EQ(PublishedServices(), 1);
    EXPECT_EQ(staying->TypeAddCount("_shared._udp"), 1);
    EXPECT_EQ(staying->QCBEnableCount(), 1);

    staying = {};
    EXPECT_EQ(m_engine->GetBrowserCount(), 0);
    EXPECT_FALSE(m_engine->IsQCBManagerRunning());
    EXPECT_EQ(PublishedServices(), 0);
}

TEST_F(DiscoveryObjectsTest, OnlyTheClientThatAnnouncedCanRevoke)
{
    auto owner = MakeService();
    auto other = MakeService();
    std::uint32_t id = 0;
    ASSERT_EQ(AnnounceOf(*owner)->Announce(L"_quarn-gw._udp", L"mine", 4000, -1, &id), S_OK);
    ASSERT_EQ(PublishedServices(), 1);
    // Another client's live id, an id that was not handed out, and zero. Each answers S_OK and
    // withdraws nothing, so the result alone does not tell a caller whether anything was revoked.
    for (const std::uint32_t stranger : {id, id + 1000, 0u}) {
        EXPECT_EQ(AnnounceOf(*other)->Revoke(stranger), S_OK) << stranger;
        EXPECT_EQ(PublishedServices(), 1) << stranger;
    }
    // Any announce object of the owner's will do.
    EXPECT_EQ(AnnounceOf(*owner)->Revoke(id), S_OK);
    EXPECT_EQ(PublishedServices(), 0);
    EXPECT_EQ(AnnounceOf(*owner)->Revoke(id), S_OK);
}

TEST_F(DiscoveryObjectsTest, EveryMemberFailsOnceTheEngineHasGone)
{
    // An engine the test deletes outright: its end is announced to the object.
    auto* doomed = new CQrnDiscovery;
    doomed->AddRef();
    CComDiscoveryService* made = nullptr;
    ASSERT_EQ(CComDiscoveryService::CreateOn(doomed, &made), S_OK);
    const auto service = CRef<CComDiscoveryService>::Adopt(made);
    // Deleting ignores the reference count, so the service object has to drop its engine pointer
    // when told of the end; otherwise the calls below would reach freed memory.
    delete doomed;
    EXPECT_FALSE(service->Engine());

    IQrnDiscoveryServiceDevices* devices = nullptr;
    // A marker that must not be dereferenced. It tells an output left alone from one set to null,
    // which devices and announce, already null, cannot show.
    auto* untouched = reinterpret_cast<IQrnDiscoveryServiceDevice*>(0x1);
    IQrnDiscoveryServiceDevice* device = untouched;
    std::uint8_t bitrate = 7;
    VARIANT_BOOL value = 1;
    IQrnDiscoveryServiceAnnounce* announce = nullptr;
    // The lambdas capture the locals above by reference, so each call writes straight into the
    // variables that are compared after the loop.
    const std::pair<const char*, std::function<HRESULT()>> members[] = {
        {"get_Devices", [&] { return service->get_Devices(&devices); }},
        {"get_Device", [&] { return service->get_Device(kWideType, L"dev", &device); }},
        {"AddServiceType", [&] { return service->AddServiceType(kWideType); }},
        {"RemoveServiceType", [&] { return service->RemoveServiceType(kWideType); }},
        {"Resolve", [&] { return service->Resolve(kWideType, L"dev"); }},
        {"Ping", [&] { return service->Ping(kWideType, L"dev", 100); }},
        {"EnableQCBDiscovery", [&] { return service->EnableQCBDiscovery(1); }},
        {"get_QCBBitrate", [&] { return service->get_QCBBitrate(&bitrate); }},
        {"put_QCBBitrate", [&] { return service->put_QCBBitrate(1); }},
        {"get_AutoResolveDevices", [&] { return service->get_AutoResolveDevices(kWideType, &value); }},
        {"put_AutoResolveDevices", [&] { return service->put_AutoResolveDevices(kWideType, VARIANT_FALSE); }},
        {"ResolveDeviceLocation", [&] { return service->ResolveDeviceLocation(kWideType, L"dev", L"1:0"); }},
        {"get_Announce", [&] { return service->get_Announce(&announce); }},
    };
    for (const auto& [name, call] : members)
        EXPECT_EQ(call(), E_FAIL) << name;
    EXPECT_EQ(devices, nullptr);
    EXPECT_EQ(device, untouched);
    EXPECT_EQ(bitrate, 7);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(announce, nullptr);
}

TEST_F(DiscoveryObjectsTest, EveryObjectCountsAsLiveWhileItExists)
{
    // Counts are compared with this starting value, since other objects may already be live when
    // the test begins.
    const long before = GetModuleLock().GetLockCount();
    auto service = MakeService();
    EXPECT_EQ(GetModuleLock().GetLockCount(), before + 1);
    {
        const auto announce = AnnounceOf(*service);
        // The announce object and its properties.
        EXPECT_EQ(GetModuleLock().GetLockCount(), before + 3);
    }
    service = {};
    EXPECT_EQ(GetModuleLock().GetLockCount(), before);
}

} // namespace
