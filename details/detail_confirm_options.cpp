#include "details/detail_confirm_options.h"

#include "foundation/registry_keys.h"

#include <exception>

namespace {

const char* const kValueName = "DetailsConfirmOptions";

enum : int {
    kOnStartApp = 1 << 0,
    kOnSendCfg = 1 << 1,
    kOnLoggingRetrieve = 1 << 2,
    kOnGetConfig = 1 << 3,
    kBeforeLoggingRetrieve = 1 << 4,
};

} // namespace

DetailConfirmOptions& DetailConfirmOptions::Instance()
{
    static DetailConfirmOptions options = [] {
        DetailConfirmOptions loaded;
        loaded.Load();
        return loaded;
    }();
    return options;
}

bool DetailConfirmOptions::Load()
{
    int value = 0;
    try {
        TRegistry reg;
        OpenAppUserKey(reg);
        if (!reg.ValueExists(kValueName))
            return false;
        value = reg.ReadInteger(kValueName);
    } catch (const std::exception&) {
        return false;
    }
    OnStartApp = (value & kOnStartApp) != 0;
    OnSendCfg = (value & kOnSendCfg) != 0;
    OnLoggingRetrieve = (value & kOnLoggingRetrieve) != 0;
    OnGetConfig = (value & kOnGetConfig) != 0;
    BeforeLoggingRetrieve = (value & kBeforeLoggingRetrieve) != 0;
    return true;
}

void DetailConfirmOptions::Save() const
{
    int value = 0;
    if (OnStartApp)
        value |= kOnStartApp;
    if (OnSendCfg)
        value |= kOnSendCfg;
    if (OnLoggingRetrieve)
        value |= kOnLoggingRetrieve;
    if (OnGetConfig)
        value |= kOnGetConfig;
    if (BeforeLoggingRetrieve)
        value |= kBeforeLoggingRetrieve;
    TRegistry reg;
    OpenAppUserKey(reg);
    reg.WriteInteger(kValueName, value);
}
