#include "service/context/app_context_object.h"

#include <optional>

namespace qrn {

namespace {

// Holds one reference of the new object before the old one is released, so
// setting the object already held keeps its count.
template <typename Interface>
void ReplaceReferenced(Interface*& held, Interface* replacement)
{
    if (replacement)
        replacement->AddRef();
    if (held)
        held->Release();
    held = replacement;
}

template <typename Component>
void ReplaceOwned(Component*& held, Component* replacement)
{
    if (held == replacement)
        return;
    if (held)
        held->Release();
    held = replacement;
}

} // namespace

void CAppContext::CEventList::Add(IEvents* sink)
{
    m_sinks.push_back(sink);
}

void CAppContext::CEventList::Remove(IEvents* sink)
{
    m_sinks.remove(sink);
}

void CAppContext::CEventList::Clear()
{
    m_sinks.clear();
}

void CAppContext::CEventList::OnStateChanged(std::int32_t state)
{
    for (IEvents* sink : m_sinks)
        sink->OnStateChanged(state);
}

CAppContext::CAppContext() = default;

CAppContext::~CAppContext()
{
    if (m_comObject)
        m_comObject->Release();
    if (m_messageSink)
        m_messageSink->Release();
    if (m_settings)
        m_settings->Release();
    if (m_componentA)
        m_componentA->Release();
    if (m_componentB)
        m_componentB->Release();
    if (m_componentC)
        m_componentC->Release();
    m_strings.clear();
    m_text.clear();
    m_events.Clear();
}

void CAppContext::AddEventSink(IEvents* sink)
{
    m_events.Add(sink);
}

void CAppContext::RemoveEventSink(IEvents* sink)
{
    m_events.Remove(sink);
}

std::uint32_t CAppContext::GetLocaleId()
{
    return m_localeId;
}

IRefCounted* CAppContext::GetComObject()
{
    return m_comObject;
}

void CAppContext::SetComObject(IRefCounted* object)
{
    ReplaceReferenced(m_comObject, object);
}

IMessageSink* CAppContext::GetMessageSink()
{
    return m_messageSink;
}

void CAppContext::SetMessageSink(IMessageSink* sink)
{
    ReplaceReferenced(m_messageSink, sink);
}

ISettingsProvider* CAppContext::GetSettings()
{
    return m_settings;
}

void CAppContext::SetSettings(ISettingsProvider* settings)
{
    ReplaceReferenced(m_settings, settings);
}

IAppComponentA* CAppContext::GetComponentA()
{
    return m_componentA;
}

void CAppContext::SetComponentA(IAppComponentA* component)
{
    ReplaceOwned(m_componentA, component);
}

IAppComponentB* CAppContext::GetComponentB()
{
    return m_componentB;
}

void CAppContext::SetComponentB(IAppComponentB* component)
{
    ReplaceOwned(m_componentB, component);
}

QWidget* CAppContext::GetMainWindow()
{
    return m_mainWindow;
}

void CAppContext::SetMainWindow(QWidget* window)
{
    m_mainWindow = window;
}

std::int32_t CAppContext::GetValue1()
{
    return m_values[0];
}

void CAppContext::SetValue1(std::int32_t value)
{
    m_values[0] = value;
}

std::int32_t CAppContext::GetValue2()
{
    return m_values[1];
}

void CAppContext::SetValue2(std::int32_t value)
{
    m_values[1] = value;
}

std::int32_t CAppContext::GetValue3()
{
    return m_values[2];
}

void CAppContext::SetValue3(std::int32_t value)
{
    m_values[2] = value;
}

std::int32_t CAppContext::GetValue4()
{
    return m_values[3];
}

void CAppContext::SetValue4(std::int32_t value)
{
    m_values[3] = value;
}

IAppComponentC* CAppContext::GetComponentC()
{
    return m_componentC;
}

void CAppContext::SetComponentC(IAppComponentC* component)
{
    ReplaceOwned(m_componentC, component);
}

const wchar_t* CAppContext::GetText()
{
    return m_text.c_str();
}

void CAppContext::SetText(const wchar_t* text)
{
    m_text = text ? text : L"";
}

std::int32_t CAppContext::GetState()
{
    std::lock_guard lock(m_lock);
    return m_state;
}

void CAppContext::SetState(std::int32_t state)
{
    std::lock_guard lock(m_lock);
    if (state == m_state)
        return;
    m_state = state;
    m_events.OnStateChanged(state);
}

void CAppContext::SetString(std::int32_t id, const std::wstring& text)
{
    if (text.empty())
        m_strings.erase(id);
    else
        m_strings[id] = text;
}

std::wstring CAppContext::GetString(std::int32_t id)
{
    const auto found = m_strings.find(id);
    return found == m_strings.end() ? std::wstring() : found->second;
}

bool CAppContext::GetFlag1()
{
    return m_flag1;
}

void CAppContext::SetFlag1(bool flag)
{
    m_flag1 = flag;
}

bool CAppContext::GetFlag2()
{
    return m_flag2;
}

void CAppContext::SetFlag2(bool flag)
{
    m_flag2 = flag;
}

// The once flag is made anew by ReleaseAppContext, so a later first call
// makes a fresh context.
namespace {

std::optional<std::once_flag> g_contextOnce{std::in_place};
CAppContext* g_context = nullptr;

} // namespace

IAppContext* GetAppContext()
{
    std::call_once(*g_contextOnce, [] { g_context = new CAppContext; });
    return g_context;
}

void ReleaseAppContext()
{
    delete g_context;
    g_context = nullptr;
    g_contextOnce.reset();
    g_contextOnce.emplace();
}

} // namespace qrn
