#pragma once

#include "service/common/ref_counted.h"

#include <cstdint>
#include <string>

// The services the application context holds for others. Nothing in the
// service implements or installs them; callers test for null and fall back
// to their own defaults.
namespace qrn {

// A text setting's value; the caller copies the characters, then releases it.
class ISettingText {
public:
    virtual const wchar_t* GetText() = 0;
    virtual void Release() = 0;

protected:
    ~ISettingText() = default;
};

class ISettingsProvider : public IRefCounted {
public:
    virtual std::string MakeSettingKey(const char* name) = 0;
    // Null for "no value".
    virtual ISettingText* GetTextSetting(const char* name, const std::wstring& defaultValue) = 0;
    // `key` is the text MakeSettingKey returned.
    virtual std::int32_t GetIntegerSetting(const char* key, std::int32_t defaultValue) = 0;

protected:
    ~ISettingsProvider() = default;
};

class IMessageSink : public IRefCounted {
public:
    virtual void ReportMessage(std::int32_t level, const std::wstring& text) = 0;

protected:
    ~IMessageSink() = default;
};

// Three components of kinds the service never creates; the context gives up
// each pointer it holds through the kind's own Release, exactly once.
class IAppComponentA {
public:
    virtual void Release() = 0;

protected:
    ~IAppComponentA() = default;
};

class IAppComponentB {
public:
    virtual void Release() = 0;

protected:
    ~IAppComponentB() = default;
};

class IAppComponentC {
public:
    virtual void Release() = 0;

protected:
    ~IAppComponentC() = default;
};

} // namespace qrn
