#include "service/context/context_settings.h"

#include "service/context/app_context.h"

namespace qrn {

std::wstring ReadTextSetting(const char* name, const std::wstring& defaultValue)
{
    ISettingsProvider* settings = GetAppContext()->GetSettings();
    if (!settings)
        return defaultValue;
    ISettingText* value = settings->GetTextSetting(name, defaultValue);
    if (!value)
        return defaultValue;
    const wchar_t* characters = value->GetText();
    std::wstring text = characters ? characters : L"";
    value->Release();
    return text;
}

std::int32_t ReadIntegerSetting(const char* name, std::int32_t defaultValue)
{
    ISettingsProvider* settings = GetAppContext()->GetSettings();
    if (!settings)
        return defaultValue;
    const std::string key = settings->MakeSettingKey(name);
    return settings->GetIntegerSetting(key.c_str(), defaultValue);
}

} // namespace qrn
