/*
 * Stands between one client and the discovery engine. On the way down, texts are narrowed, a
 * reference to the engine is held for the length of the call, and engine operations answer E_FAIL
 * once the engine has gone. Events come up through the adapter, which widens the texts and fires
 * them to the sinks of the two event interfaces. The object counts what the client added or
 * enabled, under m_stateLock, and its destructor returns that to the engine. The engine is called
 * with m_stateLock released, so a call back into this object does not block on it.
 */
#include "service/objects/discovery/discovery_service_object.h"

#include "service/common/debug_trace.h"
#include "service/common/text_conversion.h"
#include "service/notify/notifier.h"
#include "service/objects/discovery/announce_object.h"
#include "service/objects/discovery/devices_collection.h"

#include <algorithm>
#include <climits>
#include <new>

namespace qrn::com {

namespace {

// Null is replaced before the conversion, so callers can pass a client's pointer straight in. The
// result is often a temporary whose c_str() lasts only until the end of the calling statement.
std::string Narrow(const wchar_t* text)
{
    return ToAnsi(text ? text : L"");
}

} // namespace

// Nothing is fired to the sinks here: their event of the same name comes from the added and
// removed handlers.
void CDiscoveryEventsAdapter::OnDevicesChanged()
{
    // Raised only while the engine is being destroyed.
    m_service->DropEngine();
}

void CDiscoveryEventsAdapter::OnDeviceAdded(const char* type, const char* name)
{
    DebugTrace("Triggering OnDeviceAdded(%s, %s)\n", type, name);
    m_service->Fire_OnDevicesChanged();
    m_service->Fire_OnDeviceAdded(FromAnsi(type), FromAnsi(name));
}

void CDiscoveryEventsAdapter::OnDeviceRemoved(const char* type, const char* name)
{
    DebugTrace("Triggering OnDeviceRemoved(%s, %s)\n", type, name);
    m_service->Fire_OnDevicesChanged();
    m_service->Fire_OnDeviceRemoved(FromAnsi(type), FromAnsi(name));
}

// The first event interface has no location events, so its sinks get OnDeviceChanged for the
// device, while the second gets the location too. Type and name are widened once for both.
void CDiscoveryEventsAdapter::OnDeviceLocationAdded(const char* type, const char* name, const char* location)
{
    DebugTrace("Triggering OnDeviceLocationAdded(%s, %s, %s)\n", type, name, location);
    const std::wstring wideType = FromAnsi(type);
    const std::wstring wideName = FromAnsi(name);
    m_service->Fire_OnDeviceChanged(wideType, wideName);
    m_service->Fire_OnDeviceLocationAdded(wideType, wideName, FromAnsi(location));
}

void CDiscoveryEventsAdapter::OnDeviceLocationResolved(const char* type, const char* name, const char* location)
{
    DebugTrace("Triggering OnDeviceLocationResolved(%s, %s, %s)\n", type, name, location);
    const std::wstring wideType = FromAnsi(type);
    const std::wstring wideName = FromAnsi(name);
    m_service->Fire_OnDeviceChanged(wideType, wideName);
    m_service->Fire_OnDeviceLocationResolved(wideType, wideName, FromAnsi(location));
}

void CDiscoveryEventsAdapter::OnDeviceLocationRemoved(const char* type, const char* name, const char* location)
{
    DebugTrace("Triggering OnDeviceLocationRemoved(%s, %s, %s)\n", type, name, location);
    const std::wstring wideType = FromAnsi(type);
    const std::wstring wideName = FromAnsi(name);
    m_service->Fire_OnDeviceChanged(wideType, wideName);
    m_service->Fire_OnDeviceLocationRemoved(wideType, wideName, FromAnsi(location));
}

HRESULT CComDiscoveryService::Create(CComDiscoveryService** out)
{
    if (!out)
        return E_POINTER;
    const auto engine = CRef<CQrnDiscovery>::Adopt(GetDiscovery());
    return CreateOn(engine.Get(), out);
}

HRESULT CComDiscoveryService::CreateOn(CQrnDiscovery* engine, CComDiscoveryService** out)
{
    if (!out)
        return E_POINTER;
    return Created(new (std::nothrow) CComDiscoveryService(engine), out);
}

std::recursive_mutex& CComDiscoveryService::BindingLock()
{
    // Built on first use, which the language makes thread-safe, and shared by all service objects
    // in the process, so the destruction notice of one holds up link changes of the others.
    static std::recursive_mutex lock;
    return lock;
}

// Members are built in the order the class declares them, not the order written here; m_objectLock
// must stay declared above the two connection points, which receive it.
CComDiscoveryService::CComDiscoveryService(CQrnDiscovery* engine)
    : m_engine(engine),
      m_adapter(std::make_unique<CDiscoveryEventsAdapter>(this)),
      m_events(static_cast<IQrnDiscoveryService3&>(*this), IID__IQrnDiscoveryServiceEvents, m_objectLock),
      m_events2(static_cast<IQrnDiscoveryService3&>(*this), IID__IQrnDiscoveryServiceEvents2, m_objectLock),
      m_announcements(std::make_shared<CAnnouncementOwner>())
{
    if (engine) {
        engine->AddRef();
        // Comes last, when every member is built, because the engine thread can call the adapter
        // from here on.
        engine->AddSink(m_adapter.get());
    }
}

CComDiscoveryService::~CComDiscoveryService()
{
    // Device objects and collections let go of this object first.
    if (INotifier* notifier = m_notifier.Peek()) {
        std::lock_guard binding(BindingLock());
        notifier->Notify(this, kNotifySubjectDestroyed);
    }
    if (CQrnDiscovery* engine = m_engine.exchange(nullptr)) {
        // Detaching comes before the give-back, so events it causes are no longer fired from an
        // object being destroyed. Releasing comes last, as the give-back still uses the engine.
        engine->RemoveSink(m_adapter.get());
        GiveBackClientState(engine);
        engine->Release();
    }
    m_adapter.reset();
    m_notifier.Release();
    // The connection points release their sinks as members.
}

void CComDiscoveryService::GiveBackClientState(CQrnDiscovery* engine)
{
    std::map<std::string, int> adds;
    int enables = 0;
    {
        std::lock_guard guard(m_stateLock);
        // The records are moved out under the lock and worked through after it is released. They
        // are left empty, so a second run would find no adds or enables to return.
        adds.swap(m_typeAdds);
        enables = std::exchange(m_qcbEnables, 0);
    }
    for (const auto& [type, count] : adds) {
        for (int i = 0; i < count; ++i)
            engine->RemoveServiceType(type.c_str());
    }
    for (int i = 0; i < enables; ++i)
        engine->EnableQCBDiscovery(false);
    const std::vector<std::uint32_t> announced = m_announcements->Close();
    for (const std::uint32_t id : announced)
        engine->Revoke(id);
    // The first figure counts different types, not adds: one type still added three times is
    // traced as 1, though the loop above removes it three times.
    if (!adds.empty() || enables || !announced.empty())
        DebugTrace("CComDiscoveryService: gave back %zu service types, %d QCB enables and %zu announcements\n",
                   adds.size(), enables, announced.size());
}

HRESULT CComDiscoveryService::QueryInterface(const IID& iid, void** object)
{
    // Each entry is cast to its exact interface before it becomes a void pointer, because the
    // bases lie at different addresses within the object. IObject has more than one path here;
    // going through IQrnDiscoveryService3 gives the same pointer every time, which COM uses to
    // compare identity.
    return AnswerInterface(static_cast<IQrnDiscoveryService3*>(this), iid, object,
                           {{IID_IObject, static_cast<IQrnDiscoveryService3*>(this)},
                            {IID_IDispatch, static_cast<IDispatchObject*>(this)},
                            {IID_IConnectionPointContainer, static_cast<IConnectionPointContainer*>(this)},
                            {IID_IQrnDiscoveryService, static_cast<IQrnDiscoveryService*>(this)},
                            {IID_IQrnDiscoveryService2, static_cast<IQrnDiscoveryService2*>(this)},
                            {IID_IQrnDiscoveryService3, static_cast<IQrnDiscoveryService3*>(this)}});
}

// Callers keep the result in a local for their whole call, so the engine they tested for null is
// still there when they use it.
CRef<CQrnDiscovery> CComDiscoveryService::Engine() const
{
    return CRef<CQrnDiscovery>(m_engine.load());
}

bool CComDiscoveryService::FindEngineDevice(const std::string& type, const std::string& name,
                                            CQrnDiscoveryDevice** out)
{
    const CRef<CQrnDiscovery> engine = Engine();
    return engine && engine->FindDevice(type.c_str(), name.c_str(), out);
}

HRESULT CComDiscoveryService::get_Devices(IQrnDiscoveryServiceDevices** devices)
{
    // Here and in the getters below, a missing engine is reported before a null out pointer: with
    // both, the result is E_FAIL, not E_POINTER.
    const CRef<CQrnDiscovery> engine = Engine();
    if (!engine)
        return E_FAIL;
    if (!devices)
        return E_POINTER;
    CComDiscoveryServiceDevices* made = nullptr;
    if (!Succeeded(CComDiscoveryServiceDevices::Create(&made)))
        return E_FAIL;
    const auto collection = CRef<CComDiscoveryServiceDevices>::Adopt(made);
    collection->SetService(this);
    CQrnDiscoveryBrowser* browsers[kMaxBrowsers] = {};
    const unsigned count = engine->GetBrowsers(browsers, kMaxBrowsers);
    // Each browser pointer came with a reference, released as soon as its devices are in the
    // collection, so an early exit from this loop would leak the rest.
    for (unsigned i = 0; i < count; ++i) {
        collection->AddBrowserDevices(browsers[i]);
        browsers[i]->Release();
    }
    return HandOut(collection.Get(), IID_IQrnDiscoveryServiceDevices, devices);
}

HRESULT CComDiscoveryService::get_Device(const wchar_t* type, const wchar_t* name,
                                         IQrnDiscoveryServiceDevice** device)
{
    const CRef<CQrnDiscovery> engine = Engine();
    if (!engine)
        return E_FAIL;
    if (!device)
        return E_POINTER;
    CQrnDiscoveryDevice* found = nullptr;
    if (!engine->FindDevice(Narrow(type).c_str(), Narrow(name).c_str(), &found))
        return E_FAIL;
    const auto engineDevice = CRef<CQrnDiscoveryDevice>::Adopt(found);
    CComDiscoveryServiceDevice* made = nullptr;
    if (!Succeeded(CComDiscoveryServiceDevice::Create(&made)))
        return E_FAIL;
    const auto object = CRef<CComDiscoveryServiceDevice>::Adopt(made);
    object->Init(this, engineDevice.Get());
    return HandOut(object.Get(), IID_IQrnDiscoveryServiceDevice, device);
}

HRESULT CComDiscoveryService::AddServiceType(const wchar_t* type)
{
    const CRef<CQrnDiscovery> engine = Engine();
    if (!engine)
        return E_FAIL;
    const std::string narrow = Narrow(type);
    // Only an add the engine accepted is counted, so no remove is sent later for one it refused.
    // The client gets S_OK either way.
    if (engine->AddServiceType(narrow.c_str())) {
        std::lock_guard guard(m_stateLock);
        ++m_typeAdds[narrow];
    }
    return S_OK;
}

HRESULT CComDiscoveryService::RemoveServiceType(const wchar_t* type)
{
    const CRef<CQrnDiscovery> engine = Engine();
    if (!engine)
        return E_FAIL;
    const std::string narrow = Narrow(type);
    {
        // Only what this client added: another client's browser stays.
        std::lock_guard guard(m_stateLock);
        const auto found = m_typeAdds.find(narrow);
        if (found == m_typeAdds.end())
            return S_OK;
        // The entry goes at zero, so being in the map means at least one add is still held. After
        // two adds, the first remove leaves 1, the second erases the entry, and a third returns
        // S_OK above without reaching the engine.
        if (--found->second == 0)
            m_typeAdds.erase(found);
    }
    engine->RemoveServiceType(narrow.c_str());
    return S_OK;
}

HRESULT CComDiscoveryService::Resolve(const wchar_t* type, const wchar_t* name)
{
    const CRef<CQrnDiscovery> engine = Engine();
    if (!engine)
        return E_FAIL;
    engine->Resolve(Narrow(type).c_str(), Narrow(name).c_str(), nullptr);
    return S_OK;
}

HRESULT CComDiscoveryService::Ping(const wchar_t* type, const wchar_t* name, std::uint32_t timeoutMs)
{
    const CRef<CQrnDiscovery> engine = Engine();
    if (!engine)
        return E_FAIL;
    // The engine takes an int, so a longer wait is cut to INT_MAX: 3,000,000,000 becomes
    // 2,147,483,647 instead of turning negative in the cast.
    engine->Ping(Narrow(type).c_str(), Narrow(name).c_str(), int(std::min<std::uint32_t>(timeoutMs, INT_MAX)));
    return S_OK;
}

HRESULT CComDiscoveryService::EnableQCBDiscovery(std::int32_t enabled)
{
    const CRef<CQrnDiscovery> engine = Engine();
    if (!engine)
        return E_FAIL;
    // Exactly 1 enables; any other value gives back one of this client's enables.
    {
        std::lock_guard guard(m_stateLock);
        // From a count of zero, the calls 1, 1, 0, 0, 0 take it through 1, 2, 1, 0, and the last
        // one returns early, so the engine sees two enables and two disables.
        if (enabled == 1) {
            ++m_qcbEnables;
        } else if (m_qcbEnables > 0) {
            --m_qcbEnables;
        } else {
            return S_OK;
        }
    }
    engine->EnableQCBDiscovery(enabled == 1);
    return S_OK;
}

HRESULT CComDiscoveryService::get_QCBBitrate(std::uint8_t* bitrate)
{
    const CRef<CQrnDiscovery> engine = Engine();
    if (!engine)
        return E_FAIL;
    if (!bitrate)
        return E_POINTER;
    *bitrate = engine->GetQCBBitrate();
    return S_OK;
}

HRESULT CComDiscoveryService::put_QCBBitrate(std::uint8_t bitrate)
{
    const CRef<CQrnDiscovery> engine = Engine();
    if (!engine)
        return E_FAIL;
    // The engine decides which bitrates it takes; a refusal becomes E_FAIL. This object keeps no
    // record of the setting, so GiveBackClientState does not undo it.
    return engine->SetQCBBitrate(bitrate) ? S_OK : E_FAIL;
}

HRESULT CComDiscoveryService::get_AutoResolveDevices(const wchar_t* type, VARIANT_BOOL* autoResolve)
{
    const CRef<CQrnDiscovery> engine = Engine();
    if (!engine)
        return E_FAIL;
    if (!autoResolve)
        return E_POINTER;
    *autoResolve = engine->GetAutoResolve(Narrow(type).c_str()) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CComDiscoveryService::put_AutoResolveDevices(const wchar_t* type, VARIANT_BOOL autoResolve)
{
    const CRef<CQrnDiscovery> engine = Engine();
    if (!engine)
        return E_FAIL;
    // Any value but 0 turns it on, so 1 works as well as VARIANT_TRUE, unlike in
    // EnableQCBDiscovery.
    return engine->SetAutoResolve(Narrow(type).c_str(), autoResolve != VARIANT_FALSE) ? S_OK : E_FAIL;
}

HRESULT CComDiscoveryService::ResolveDeviceLocation(const wchar_t* type, const wchar_t* name,
                                                    const wchar_t* location)
{
    const CRef<CQrnDiscovery> engine = Engine();
    if (!engine)
        return E_FAIL;
    // A null location arrives at the engine as the empty text, not as the null pointer that
    // Resolve passes.
    engine->Resolve(Narrow(type).c_str(), Narrow(name).c_str(), Narrow(location).c_str());
    return S_OK;
}

HRESULT CComDiscoveryService::get_Announce(IQrnDiscoveryServiceAnnounce** announce)
{
    const CRef<CQrnDiscovery> engine = Engine();
    if (!engine)
        return E_FAIL;
    if (!announce)
        return E_POINTER;
    CComDiscoveryServiceAnnounce* made = nullptr;
    const HRESULT created = CComDiscoveryServiceAnnounce::Create(&made);
    if (!Succeeded(created))
        return created;
    const auto object = CRef<CComDiscoveryServiceAnnounce>::Adopt(made);
    object->Init(engine.Get(), m_announcements);
    return HandOut(object.Get(), IID_IQrnDiscoveryServiceAnnounce, announce);
}

// Does not need the engine, so a client can still reach its connection points after the engine has
// gone. The out pointer is cleared before the lookup, so an unknown interface leaves null behind
// along with E_FAIL.
HRESULT CComDiscoveryService::FindConnectionPoint(const IID& iid, IConnectionPoint** point)
{
    if (!point)
        return E_POINTER;
    *point = nullptr;
    if (iid == IID__IQrnDiscoveryServiceEvents)
        *point = &m_events;
    else if (iid == IID__IQrnDiscoveryServiceEvents2)
        *point = &m_events2;
    else
        return E_FAIL;
    (*point)->AddRef();
    return S_OK;
}

void CComDiscoveryService::Fire_OnDevicesChanged()
{
    m_events.Fire([](IQrnDiscoveryServiceEvents* sink) { return sink->OnDevicesChanged(); });
}

void CComDiscoveryService::Fire_OnDeviceChanged(const std::wstring& type, const std::wstring& name)
{
    // The lambdas here and below hold references to the caller's strings, so they are good only as
    // long as Fire runs them before it returns.
    m_events.Fire(
        [&](IQrnDiscoveryServiceEvents* sink) { return sink->OnDeviceChanged(type.c_str(), name.c_str()); });
}

void CComDiscoveryService::Fire_OnDeviceAdded(const std::wstring& type, const std::wstring& name)
{
    m_events2.Fire(
        [&](IQrnDiscoveryServiceEvents2* sink) { return sink->OnDeviceAdded(type.c_str(), name.c_str()); });
}

void CComDiscoveryService::Fire_OnDeviceRemoved(const std::wstring& type, const std::wstring& name)
{
    m_events2.Fire(
        [&](IQrnDiscoveryServiceEvents2* sink) { return sink->OnDeviceRemoved(type.c_str(), name.c_str()); });
}

void CComDiscoveryService::Fire_OnDeviceLocationAdded(const std::wstring& type, const std::wstring& name,
                                                      const std::wstring& location)
{
    m_events2.Fire([&](IQrnDiscoveryServiceEvents2* sink) {
        return sink->OnDeviceLocationAdded(type.c_str(), name.c_str(), location.c_str());
    });
}

void CComDiscoveryService::Fire_OnDeviceLocationResolved(const std::wstring& type, const std::wstring& name,
                                                         const std::wstring& location)
{
    m_events2.Fire([&](IQrnDiscoveryServiceEvents2* sink) {
        return sink->OnDeviceLocationResolved(type.c_str(), name.c_str(), location.c_str());
    });
}

void CComDiscoveryService::Fire_OnDeviceLocationRemoved(const std::wstring& type, const std::wstring& name,
                                                        const std::wstring& location)
{
    m_events2.Fire([&](IQrnDiscoveryServiceEvents2* sink) {
        return sink->OnDeviceLocationRemoved(type.c_str(), name.c_str(), location.c_str());
    });
}

int CComDiscoveryService::TypeAddCount(const std::string& type)
{
    std::lock_guard guard(m_stateLock);
    // Looks up with find, since operator[] would insert a zero entry and break the rule that an
    // entry means an add still held.
    const auto found = m_typeAdds.find(type);
    return found == m_typeAdds.end() ? 0 : found->second;
}

int CComDiscoveryService::QCBEnableCount()
{
    std::lock_guard guard(m_stateLock);
    return m_qcbEnables;
}

std::size_t CComDiscoveryService::SinkCount(const IID& events)
{
    if (events == IID__IQrnDiscoveryServiceEvents)
        return m_events.SinkCount();
    if (events == IID__IQrnDiscoveryServiceEvents2)
        return m_events2.SinkCount();
    return 0;
}

} // namespace qrn::com
