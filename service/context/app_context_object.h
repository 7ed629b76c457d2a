#pragma once

#include "service/context/app_context.h"

#include <list>
#include <map>
#include <mutex>

namespace qrn {

// The context behind GetAppContext.
class CAppContext : public IAppContext {
public:
    // The listeners in registration order, one entry per registration.
    class CEventList : public IAppContext::IEvents {
    public:
        void Add(IEvents* sink);
        void Remove(IEvents* sink);
        void Clear();
        void OnStateChanged(std::int32_t state) override;

    private:
        std::list<IEvents*> m_sinks; // not owned
    };

    CAppContext();
    virtual ~CAppContext();
    CAppContext(const CAppContext&) = delete;
    CAppContext& operator=(const CAppContext&) = delete;

    void AddEventSink(IEvents* sink) override;
    void RemoveEventSink(IEvents* sink) override;
    std::uint32_t GetLocaleId() override;
    IRefCounted* GetComObject() override;
    void SetComObject(IRefCounted* object) override;
    IMessageSink* GetMessageSink() override;
    void SetMessageSink(IMessageSink* sink) override;
    ISettingsProvider* GetSettings() override;
    void SetSettings(ISettingsProvider* settings) override;
    IAppComponentA* GetComponentA() override;
    void SetComponentA(IAppComponentA* component) override;
    IAppComponentB* GetComponentB() override;
    void SetComponentB(IAppComponentB* component) override;
    QWidget* GetMainWindow() override;
    void SetMainWindow(QWidget* window) override;
    std::int32_t GetValue1() override;
    void SetValue1(std::int32_t value) override;
    std::int32_t GetValue2() override;
    void SetValue2(std::int32_t value) override;
    std::int32_t GetValue3() override;
    void SetValue3(std::int32_t value) override;
    std::int32_t GetValue4() override;
    void SetValue4(std::int32_t value) override;
    IAppComponentC* GetComponentC() override;
    void SetComponentC(IAppComponentC* component) override;
    const wchar_t* GetText() override;
    void SetText(const wchar_t* text) override;
    std::int32_t GetState() override;
    void SetState(std::int32_t state) override;
    void SetString(std::int32_t id, const std::wstring& text) override;
    std::wstring GetString(std::int32_t id) override;
    bool GetFlag1() override;
    void SetFlag1(bool flag) override;
    bool GetFlag2() override;
    void SetFlag2(bool flag) override;

private:
    CEventList m_events;
    // Linux has no locale identifiers: the one meaning "the user's default".
    std::uint32_t m_localeId = 0x0400;
    IRefCounted* m_comObject = nullptr;
    IMessageSink* m_messageSink = nullptr;
    ISettingsProvider* m_settings = nullptr;
    IAppComponentA* m_componentA = nullptr;
    IAppComponentB* m_componentB = nullptr;
    QWidget* m_mainWindow = nullptr; // not owned
    std::int32_t m_values[4] = {};
    IAppComponentC* m_componentC = nullptr;
    std::wstring m_text;
    std::int32_t m_state = 0;
    std::map<std::int32_t, std::wstring> m_strings;
    bool m_flag1 = false;
    bool m_flag2 = false;
    // A listener may read the state again from inside its call.
    std::recursive_mutex m_lock;
};

} // namespace qrn
