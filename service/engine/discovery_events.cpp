#include "service/engine/discovery_events.h"

namespace qrn {

void CDiscoveryEvents::AddSink(IDiscoveryEvents* sink)
{
    std::lock_guard guard(m_lock);
    m_sinks.push_back(sink);
}

void CDiscoveryEvents::RemoveSink(IDiscoveryEvents* sink)
{
    std::lock_guard guard(m_lock);
    m_sinks.remove(sink);
}

template <typename Call>
void CDiscoveryEvents::ForEach(Call call)
{
    std::lock_guard guard(m_lock);
    for (IDiscoveryEvents* sink : m_sinks)
        call(sink);
}

void CDiscoveryEvents::OnDevicesChanged()
{
    ForEach([](IDiscoveryEvents* sink) { sink->OnDevicesChanged(); });
}

void CDiscoveryEvents::OnDeviceAdded(const char* type, const char* name)
{
    ForEach([&](IDiscoveryEvents* sink) { sink->OnDeviceAdded(type, name); });
}

void CDiscoveryEvents::OnDeviceRemoved(const char* type, const char* name)
{
    ForEach([&](IDiscoveryEvents* sink) { sink->OnDeviceRemoved(type, name); });
}

void CDiscoveryEvents::OnDeviceLocationAdded(const char* type, const char* name, const char* location)
{
    ForEach([&](IDiscoveryEvents* sink) { sink->OnDeviceLocationAdded(type, name, location); });
}

void CDiscoveryEvents::OnDeviceLocationResolved(const char* type, const char* name, const char* location)
{
    ForEach([&](IDiscoveryEvents* sink) { sink->OnDeviceLocationResolved(type, name, location); });
}

void CDiscoveryEvents::OnDeviceLocationRemoved(const char* type, const char* name, const char* location)
{
    ForEach([&](IDiscoveryEvents* sink) { sink->OnDeviceLocationRemoved(type, name, location); });
}

void CDiscoveryLogEvents::AddSink(IDiscoveryLogEvent* sink)
{
    std::lock_guard guard(m_lock);
    m_sinks.push_back(sink);
}

void CDiscoveryLogEvents::RemoveSink(IDiscoveryLogEvent* sink)
{
    std::lock_guard guard(m_lock);
    m_sinks.remove(sink);
}

void CDiscoveryLogEvents::OnLog(std::int32_t level, const char* text)
{
    std::lock_guard guard(m_lock);
    for (IDiscoveryLogEvent* sink : m_sinks)
        sink->OnLog(level, text);
}

CDiscoveryLogEvents& GetDiscoveryLogEvents()
{
    static CDiscoveryLogEvents events;
    return events;
}

void AddDiscoveryLogSink(IDiscoveryLogEvent* sink)
{
    if (sink)
        GetDiscoveryLogEvents().AddSink(sink);
}

void RemoveDiscoveryLogSink(IDiscoveryLogEvent* sink)
{
    if (sink)
        GetDiscoveryLogEvents().RemoveSink(sink);
}

} // namespace qrn
