/*
 * Runs a bus connection and the object served on it in one dedicated thread. The constructor moves
 * the connection there and builds the object there; later requests are posted to that thread while
 * the caller blocks until they are done. A plain QObject living in the thread is the address for
 * this posting. Teardown runs in the thread too, before it is stopped.
 */
#include "service/dbus/discovery_bus_host.h"

#include "service/common/debug_trace.h"
#include "service/dbus/discovery_bus_object.h"
#include "service/dbus/interface_description.h"
#include "service/units/quantity_mgr.h"

namespace qrn::bus {

// The caller blocks until the work returns, so the lambdas may capture its locals by reference.
// Calling this from the serving thread itself would deadlock.
template <typename Work>
void CDiscoveryBusHost::OnServingThread(Work work)
{
    QMetaObject::invokeMethod(m_context, work, Qt::BlockingQueuedConnection);
}

CDiscoveryBusHost::CDiscoveryBusHost(std::unique_ptr<CBusConnection> connection, const CallerRule& rule,
                                     CQuantityMgr* units)
    : m_connection(std::move(connection))
{
    // No quantity is built in: whoever owns a model defines them.
    CQuantityMgr* made = units ? nullptr : CQuantityMgr::Create();
    CQuantityMgr& model = units ? *units : *made;
    m_thread.setObjectName(QStringLiteral("CDiscoveryBusHost"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    m_connection->moveToThread(&m_thread);
    m_thread.start();
    OnServingThread([this, &rule, &model] {
        m_object = new CDiscoveryBusObject(*m_connection, rule, model);
        // Before the object is served: a client that leaves after its first
        // call is always seen leaving.
        const bool watching =
            m_connection->WatchLeaving([object = m_object](const QString& name) { object->OnNameLeft(name); }) &&
            m_connection->FilterCalls([object = m_object](const CBusMessage& call) { return object->FilterCall(call); });
        m_serving = watching && m_connection->ServeTree(QLatin1String(kObjectPath), [object = m_object](
                                                                                        const CBusMessage& call) {
            return object->HandleCall(call);
        });
        m_connection->Attach();
    });
    // The blocking call above has returned, so the object was built from the model before this
    // reference goes.
    if (made)
        made->Release();
    if (!m_serving)
        DebugTrace("CDiscoveryBusHost: the connection refused %s\n", kObjectPath);
}

CDiscoveryBusHost::~CDiscoveryBusHost()
{
    OnServingThread([this] {
        // The object goes first: its destructor still sends replies through the connection it
        // refers to.
        delete m_object;
        m_object = nullptr;
        m_connection.reset();
    });
    m_thread.quit();
    m_thread.wait();
    // The thread has ended, so nothing can still be delivered to the context.
    delete m_context;
}

NameRequestResult CDiscoveryBusHost::RequestName(const QString& name)
{
    NameRequestResult result;
    OnServingThread([&] { result = m_connection->RequestName(name); });
    return result;
}

void CDiscoveryBusHost::OnBusEnded(std::function<void()> handler)
{
    OnServingThread([&] { m_connection->OnEnded(std::move(handler)); });
}

void CDiscoveryBusHost::ReleaseName(const QString& name)
{
    OnServingThread([&] { m_connection->ReleaseName(name); });
}

} // namespace qrn::bus
