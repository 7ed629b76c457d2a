#pragma once

// The configuration helper an online window is given: it records the Send
// and Get runs and lets a test say what each does to the current document.

#include "device/device_config.h"
#include "workflow/main_form_device_config_helper.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace onlinetest {

class FakeConfigHelper : public CMainFormDeviceConfigHelper {
public:
    CDeviceConfig* GetDeviceConfig() override { return Current ? Current.get() : Borrowed; }
    THistoryList* GetHistory() override { return nullptr; }
    QString HistoryDisplayName(const std::string&) override { return {}; }
    void NewConfiguration() override {}
    void OpenConfigurationDialog() override {}
    bool Save() override { return true; }
    bool SaveAs() override { return true; }
    void GetConfiguration() override
    {
        Calls.push_back("get");
        if (OnGet)
            OnGet();
    }
    bool OpenConfigFile(const std::string&) override { return false; }
    void OpenHistoryItem(int) override {}
    bool QueryOpenHandedOverFile() override { return true; }
    bool QueryCloseConfiguration() override { return true; }
    void ResetPushButtonBeacons() override {}
    void RunSetupForm(QDialog*, bool) override {}
    void SetCurrentFileName(const std::string&) override {}
    void SetModified(bool) override {}
    bool SendConfiguration() override
    {
        Calls.push_back("send");
        if (OnSend)
            OnSend();
        return true;
    }

    std::unique_ptr<CDeviceConfig> Current;
    // The current document when Current is empty; not owned.
    CDeviceConfig* Borrowed = nullptr;
    std::vector<std::string> Calls;
    std::function<void()> OnGet;
    std::function<void()> OnSend;
};

} // namespace onlinetest
