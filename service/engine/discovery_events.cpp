/*
 * Forwards each device event to the registered sinks on the raising thread, with the sink list's
 * lock held, and holds the process's log fan-out, which the two free functions add to and remove
 * from.
 */
#include "service/engine/discovery_events.h"

namespace qrn {

void CDiscoveryEvents::OnDevicesChanged()
{
    m_sinks.ForEach([](IDiscoveryEvents* sink) { sink->OnDevicesChanged(); });
}

void CDiscoveryEvents::OnDeviceAdded(const char* type, const char* name)
{
    // Capturing the texts by reference is enough, because ForEach has called the sinks before this
    // method returns.
    m_sinks.ForEach([&](IDiscoveryEvents* sink) { sink->OnDeviceAdded(type, name); });
}

void CDiscoveryEvents::OnDeviceRemoved(const char* type, const char* name)
{
    m_sinks.ForEach([&](IDiscoveryEvents* sink) { sink->OnDeviceRemoved(type, name); });
}

void CDiscoveryEvents::OnDeviceLocationAdded(const char* type, const char* name, const char* location)
{
    m_sinks.ForEach([&](IDiscoveryEvents* sink) { sink->OnDeviceLocationAdded(type, name, location); });
}

void CDiscoveryEvents::OnDeviceLocationResolved(const char* type, const char* name, const char* location)
{
    m_sinks.ForEach([&](IDiscoveryEvents* sink) { sink->OnDeviceLocationResolved(type, name, location); });
}

void CDiscoveryEvents::OnDeviceLocationRemoved(const char* type, const char* name, const char* location)
{
    m_sinks.ForEach([&](IDiscoveryEvents* sink) { sink->OnDeviceLocationRemoved(type, name, location); });
}

CDiscoveryLogEvents& GetDiscoveryLogEvents()
{
    // Built on the first call, which the language guards against racing threads, so a log line
    // from another static's constructor also finds it ready.
    static CDiscoveryLogEvents events;
    return events;
}

void AddDiscoveryLogSink(IDiscoveryLogEvent* sink)
{
    // A null entry would be stored and then called through by the next OnLog.
    if (sink)
        GetDiscoveryLogEvents().AddSink(sink);
}

void RemoveDiscoveryLogSink(IDiscoveryLogEvent* sink)
{
    if (sink)
        GetDiscoveryLogEvents().RemoveSink(sink);
}

} // namespace qrn
