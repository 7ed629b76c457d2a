#pragma once

#include "service/context/held_services.h"

#include <cstdint>
#include <string>

class QWidget;

namespace qrn {

// The process-wide container of shared services and values. Only the state
// is guarded: its changes reach the listeners on the setting thread, inside
// the lock. Everything else is set while the process starts, before the
// threads that read it run.
class IAppContext {
public:
    class IEvents {
    public:
        virtual void OnStateChanged(std::int32_t state) = 0;
    };

    virtual void AddEventSink(IEvents* sink) = 0;
    // Removes every registration of the sink.
    virtual void RemoveEventSink(IEvents* sink) = 0;
    virtual std::uint32_t GetLocaleId() = 0;
    // The getters add no reference; the setters hold one of the new object
    // and release the old one.
    virtual IRefCounted* GetComObject() = 0;
    virtual void SetComObject(IRefCounted* object) = 0;
    virtual IMessageSink* GetMessageSink() = 0;
    virtual void SetMessageSink(IMessageSink* sink) = 0;
    virtual ISettingsProvider* GetSettings() = 0;
    virtual void SetSettings(ISettingsProvider* settings) = 0;
    // Components are taken over without a reference and given up through
    // their Release when replaced; setting the one held changes nothing.
    virtual IAppComponentA* GetComponentA() = 0;
    virtual void SetComponentA(IAppComponentA* component) = 0;
    virtual IAppComponentB* GetComponentB() = 0;
    virtual void SetComponentB(IAppComponentB* component) = 0;
    virtual QWidget* GetMainWindow() = 0;
    virtual void SetMainWindow(QWidget* window) = 0; // not owned
    virtual std::int32_t GetValue1() = 0;
    virtual void SetValue1(std::int32_t value) = 0;
    virtual std::int32_t GetValue2() = 0;
    virtual void SetValue2(std::int32_t value) = 0;
    virtual std::int32_t GetValue3() = 0;
    virtual void SetValue3(std::int32_t value) = 0;
    virtual std::int32_t GetValue4() = 0;
    virtual void SetValue4(std::int32_t value) = 0;
    virtual IAppComponentC* GetComponentC() = 0;
    virtual void SetComponentC(IAppComponentC* component) = 0;
    // Valid until the text is next set.
    virtual const wchar_t* GetText() = 0;
    virtual void SetText(const wchar_t* text) = 0;
    virtual std::int32_t GetState() = 0;
    // A new value reaches every registration once, in registration order.
    virtual void SetState(std::int32_t state) = 0;
    // An empty text erases the entry.
    virtual void SetString(std::int32_t id, const std::wstring& text) = 0;
    // A copy, or an empty text.
    virtual std::wstring GetString(std::int32_t id) = 0;
    virtual bool GetFlag1() = 0;
    virtual void SetFlag1(bool flag) = 0;
    virtual bool GetFlag2() = 0;
    virtual void SetFlag2(bool flag) = 0;
};

// The one context, made on the first call; threads racing the first call
// still get one object.
IAppContext* GetAppContext();
// Destroys the context so the next GetAppContext makes a fresh one. Not safe
// beside other calls; the service never makes it.
void ReleaseAppContext();

} // namespace qrn
