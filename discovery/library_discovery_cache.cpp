#include "discovery/library_discovery_cache.h"

#include "discovery/firewall/disc_win_fw_config.h"
#include "platform/exception.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <algorithm>

class CLibraryDiscoveryCache::CRequest final : public QEvent {
public:
    CRequest(int request, std::string text, std::string name, std::uint32_t serial)
        : QEvent(static_cast<QEvent::Type>(request)), Text(std::move(text)), Name(std::move(name)), Serial(serial)
    {
    }

    const std::string Text;
    const std::string Name;
    const std::uint32_t Serial;
};

// Lives in the worker thread, so the requests posted to it are handled there.
class CLibraryDiscoveryCache::CReceiver final : public QObject {
public:
    explicit CReceiver(CLibraryDiscoveryCache& cache) : m_cache(cache) {}

    bool event(QEvent* event) override
    {
        const int type = event->type();
        if (type < kAddType || type > kStop)
            return QObject::event(event);
        try {
            m_cache.Handle(static_cast<const CRequest&>(*event));
        } catch (...) {
            // One bad record or request must not end the worker.
        }
        return true;
    }

private:
    CLibraryDiscoveryCache& m_cache;
};

class CLibraryDiscoveryCache::CWorker final : public QThread {
public:
    explicit CWorker(CLibraryDiscoveryCache& cache) : m_cache(cache) {}

protected:
    void run() override
    {
        CWSAWrapper wsa;
        wsa.Startup();
        // Requests posted meanwhile wait in the queue until the loop runs.
        m_cache.CreateDiscovery();
        exec();
        m_cache.ReleaseDiscovery();
    }

private:
    CLibraryDiscoveryCache& m_cache;
};

CLibraryDiscoveryCache::CLibraryDiscoveryCache() : CLibraryDiscoveryCache(Options()) {}

CLibraryDiscoveryCache::CLibraryDiscoveryCache(Options options) : m_options(std::move(options))
{
    {
        const CDiscWinFWConfig firewall(m_options.applicationTitle);
    }
    m_worker = std::make_unique<CWorker>(*this);
    m_worker->setObjectName(QStringLiteral("discovery cache"));
    if (m_options.workerStackSize != 0)
        m_worker->setStackSize(static_cast<uint>(m_options.workerStackSize));
    m_worker->start();
    if (!m_worker->isRunning() && !m_worker->isFinished())
        throw Exception("The discovery cache's worker thread cannot be started.");
    m_receiver = std::make_unique<CReceiver>(*this);
    m_receiver->moveToThread(m_worker.get());
}

CLibraryDiscoveryCache::~CLibraryDiscoveryCache()
{
    // Each queued request is a call to the service of up to its timeout: a
    // busy paddock queues thousands, and a slow or stalled service would
    // keep the owner waiting here for each of them.
    m_stopping = true;
    for (const std::string& type : m_registeredServiceTypes)
        Post(kRemoveType, type);
    Post(kStop);
    m_worker->wait();
    ClearGenres();
}

void CLibraryDiscoveryCache::Post(int request, std::string text, std::string name, std::uint32_t serial)
{
    QCoreApplication::postEvent(m_receiver.get(), new CRequest(request, std::move(text), std::move(name), serial));
}

void CLibraryDiscoveryCache::AddServiceType(const std::string& serviceType)
{
    Post(kAddType, serviceType);
    m_registeredServiceTypes.push_back(serviceType);
}

void CLibraryDiscoveryCache::GetDevices(std::vector<CEthernetDevice>& devices)
{
    // Copies, so the worker may refresh or delete its records at any time.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (const auto& [type, genre] : m_genres) {
        for (const CEthernetDevice* device : genre->GetDevices())
            devices.push_back(*device);
    }
}

bool CLibraryDiscoveryCache::RequestResolve(const std::string& serialNumber)
{
    std::uint32_t serial = 0;
    if (!ReadDecimalSerialNumber(serialNumber, serial))
        return false;
    // One ask a serial number waits with at a time: a window asks at every
    // tick, and on a busy network the asks would outrun the answers.
    {
        std::lock_guard<std::mutex> hold(m_pendingLock);
        if (!m_pendingResolves.insert(serial).second)
            return true;
    }
    Post(kResolveSerial, {}, {}, serial);
    return true;
}

void CLibraryDiscoveryCache::OnDevicesChanged()
{
    // One refresh of all waiting is enough for any number of changes before
    // it starts: a network coming up changes for each device.
    if (!m_refreshAllPending.exchange(true))
        Post(kRefreshAll);
}

void CLibraryDiscoveryCache::OnDeviceChanged(const std::string& serviceType, const std::string& name)
{
    Post(kRefreshDevice, serviceType, name);
}

std::vector<std::string> CLibraryDiscoveryCache::GenreServiceTypes() const
{
    std::vector<std::string> types;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        for (const auto& entry : m_genres)
            types.push_back(entry.first);
    }
    std::sort(types.begin(), types.end());
    return types;
}

void CLibraryDiscoveryCache::CreateDiscovery()
{
    m_client = m_options.maker ? m_options.maker() : MakeDiscoveryClient();
    if (m_client) {
        QObject::connect(m_client.get(), &CDiscoveryClient::DevicesChanged, m_client.get(), [this] { OnDevicesChanged(); });
        QObject::connect(m_client.get(), &CDiscoveryClient::DeviceChanged, m_client.get(),
                         [this](const QString& type, const QString& name) {
                             OnDeviceChanged(type.toStdString(), name.toStdString());
                         });
    }
    CheckServiceReached(m_client.get());
}

void CLibraryDiscoveryCache::CheckServiceReached(CDiscoveryClient* client)
{
    const bool present = client && client->ServicePresent();
    m_reachable = present;
    if (present || m_saidUnreachable || !m_options.unreachable)
        return;
    m_saidUnreachable = true;
    m_options.unreachable();
}

void CLibraryDiscoveryCache::ReleaseDiscovery()
{
    if (m_client)
        m_client->End();
    m_client.reset();
}

void CLibraryDiscoveryCache::Handle(const CRequest& request)
{
    CDiscoveryClient* client = m_client.get();
    const int type = static_cast<int>(request.type());
    if (m_stopping && type != kRemoveType && type != kStop) {
        if (type == kRefreshAll)
            m_refreshAllPending = false;
        return;
    }
    switch (type) {
    case kAddType:
        OnAddServiceType(client, request.Text);
        break;
    case kRemoveType:
        OnRemoveServiceType(client, request.Text);
        break;
    case kRefreshAll:
        // A change from here on needs a refresh after this one.
        m_refreshAllPending = false;
        OnRefreshAll(client);
        break;
    case kRefreshDevice:
        OnRefreshDevice(client, request.Text, request.Name);
        break;
    case kResolveSerial: {
        std::lock_guard<std::mutex> hold(m_pendingLock);
        m_pendingResolves.erase(request.Serial);
    }
        OnResolveBySerial(client, request.Serial);
        break;
    case kStop:
        // Nothing more to refresh once the types are gone.
        if (client) {
            QObject::disconnect(client, &CDiscoveryClient::DevicesChanged, nullptr, nullptr);
            QObject::disconnect(client, &CDiscoveryClient::DeviceChanged, nullptr, nullptr);
        }
        m_worker->exit(0);
        break;
    }
}

void CLibraryDiscoveryCache::OnAddServiceType(CDiscoveryClient* client, const std::string& type)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!client || type.empty() || m_genres.count(type) != 0)
        return;
    CDeviceGenre& genre = *m_genres.emplace(type, std::make_unique<CDeviceGenre>(type)).first->second;
    client->Browse(type);
    // A type that another client of the service browses already brings no
    // change signal for the devices listed so far: they are taken now.
    for (const DiscoveredDevice& device : client->Devices(type)) {
        CEthernetDevice record;
        record.ReadFromServiceDevice(device);
        if (record.GetServiceType() == type)
            genre.AddDevice(record);
    }
}

void CLibraryDiscoveryCache::OnRemoveServiceType(CDiscoveryClient* client, const std::string& type)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!client || type.empty())
        return;
    const auto found = m_genres.find(type);
    if (found == m_genres.end())
        return;
    if (client->StopBrowse(type))
        m_genres.erase(found);
}

void CLibraryDiscoveryCache::OnRefreshAll(CDiscoveryClient* client)
{
    if (!client)
        return;
    // Read from the service outside the lock: a listing is a call to the
    // service, and the owner's copies need not wait for it.
    const std::vector<DiscoveredDevice> devices = client->Devices();
    if (devices.empty())
        CheckServiceReached(client);
    else
        m_reachable = true;
    std::vector<CEthernetDevice> records(devices.size());
    for (std::size_t i = 0; i < devices.size(); ++i)
        records[i].ReadFromServiceDevice(devices[i]); // kept even when an item was rejected
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    ClearGenres();
    for (const CEthernetDevice& record : records) {
        auto& genre = m_genres[record.GetServiceType()];
        if (!genre)
            genre = std::make_unique<CDeviceGenre>(record.GetServiceType());
        genre->AddDevice(record);
    }
}

void CLibraryDiscoveryCache::OnRefreshDevice(CDiscoveryClient* client, const std::string& type, const std::string& name)
{
    if (!client)
        return;
    const std::optional<DiscoveredDevice> device = client->Device(type, name);
    CEthernetDevice record;
    if (!device || !record.ReadFromServiceDevice(*device))
        return;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // A type without a genre stays without one until the next refresh of all.
    const auto genre = m_genres.find(record.GetServiceType());
    if (genre != m_genres.end())
        genre->second->AddDevice(record);
}

void CLibraryDiscoveryCache::OnResolveBySerial(CDiscoveryClient* client, std::uint32_t serial)
{
    const std::string text = std::to_string(serial);
    std::vector<CEthernetDevice> matching;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        for (const auto& [type, genre] : m_genres) {
            CEthernetDevice device;
            if (genre->FindDeviceBySerial(text, device))
                matching.push_back(device);
        }
    }
    // Outside the lock: the owner's reads need not wait for the service.
    if (!client)
        return;
    for (const CEthernetDevice& device : matching)
        client->Resolve(device.GetServiceType(), device.GetName());
}

void CLibraryDiscoveryCache::ClearGenres()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_genres.clear();
}
