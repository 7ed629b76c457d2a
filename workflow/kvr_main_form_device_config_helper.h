#pragma once

#include "workflow/config_get.h"
#include "workflow/config_open_save.h"
#include "workflow/config_send.h"
#include "workflow/current_configuration.h"
#include "workflow/dash_config_import.h"
#include "workflow/main_form_device_config_helper.h"

#include <QString>

#include <string>

class IConfigWorkflowShell;
class IMainFormFirmwareHelper;
class IMainFormView;

// The KVR logger's configuration helper of the main window: it owns the
// current KVR configuration and hands each command to its operation: open
// and save, get, send, and the import of a dash logger's configuration.
class CKVRMainFormDeviceConfigHelper : public CMainFormDeviceConfigHelper {
public:
    // Neither argument is owned; the firmware helper may be null.
    CKVRMainFormDeviceConfigHelper(IMainFormView& mainForm, IMainFormFirmwareHelper* firmwareHelper,
                                   IConfigWorkflowShell& shell);
    ~CKVRMainFormDeviceConfigHelper() override;
    CKVRMainFormDeviceConfigHelper(const CKVRMainFormDeviceConfigHelper&) = delete;
    CKVRMainFormDeviceConfigHelper& operator=(const CKVRMainFormDeviceConfigHelper&) = delete;

    CDeviceConfig* GetDeviceConfig() override { return m_current.Document.get(); }
    THistoryList* GetHistory() override { return m_current.GetHistory(); }
    QString HistoryDisplayName(const std::string& path) override;

    void NewConfiguration() override { m_openSave.NewConfiguration(); }
    void OpenConfigurationDialog() override { m_openSave.OpenConfigurationDialog(); }
    bool OpenConfigFile(const std::string& fileName) override
    {
        return m_openSave.OpenConfigFile(fileName, nullptr, nullptr);
    }
    void OpenHistoryItem(int index) override { m_openSave.OpenHistoryItem(index); }
    // The argument is not used.
    bool Save() override { return m_openSave.Save(); }
    bool SaveAs() override { return m_openSave.SaveAs(); }
    bool QueryOpenHandedOverFile() override { return m_openSave.QueryOpenHandedOverFile(); }
    bool QueryCloseConfiguration() override { return m_openSave.QueryCloseConfiguration(); }

    void GetConfiguration() override { m_get.GetConfiguration(); }
    void ResetPushButtonBeacons() override { m_get.ResetPushButtonBeacons(); }
    bool SendConfiguration() override { return m_send.SendConfiguration(); }
    void ImportDashConfig() { m_import.ImportDashConfig(); }

    void RunSetupForm(QDialog* form, bool force) override;
    void SetCurrentFileName(const std::string& fileName) override { m_current.SetCurrentFileName(fileName); }
    void SetModified(bool modified) override
    {
        m_current.Modified = m_current.Modified || modified;
        m_current.UpdateCaption();
    }
    bool IsModified() const override { return m_current.Modified; }
    const std::string& GetCurrentFileName() const { return m_current.FileName; }
    bool HasUnnamedConfiguration() const { return m_current.HasUnnamedConfiguration(); }

    // The operations, for callers that take one step of them.
    CConfigOpenSave& OpenSave() { return m_openSave; }
    CConfigGet& Get() { return m_get; }
    CConfigSend& Send() { return m_send; }
    CDashConfigImport& Import() { return m_import; }

private:
    CCurrentConfiguration m_current;
    CConfigOpenSave m_openSave;
    CConfigGet m_get;
    CConfigSend m_send;
    CDashConfigImport m_import;
};
