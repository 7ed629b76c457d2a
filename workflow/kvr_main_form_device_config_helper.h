#pragma once

#include "workflow/main_form_device_config_helper.h"

#include "foundation/device_family.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class CDashComms;
class CDeviceConfigSender;
class CDeviceDiscoveryMessage;
class CGEXNETConfigSender;
class IConfigWorkflowShell;
class IProgress;
class IMainFormFirmwareHelper;
class IMainFormView;
class IQuarnDevice;
class ISlaveDevicesMgr;

// The KVR logger's configuration helper of the main window: it owns the
// current KVR configuration document and its file name, and carries New
// (blank or from a template), Open, the recent files, Save and Save As, the
// save-or-discard prompts, the caption and the modified state, and the
// snapshot compare around setup windows, Get Configuration and the
// push-button beacon reset, and Send Configuration with its checks of the
// configuration and of the connected logger, and the import of a dash
// logger's configuration as a new KVR configuration.
class CKVRMainFormDeviceConfigHelper : public CMainFormDeviceConfigHelper {
public:
    // Neither argument is owned; the firmware helper may be null.
    CKVRMainFormDeviceConfigHelper(IMainFormView& mainForm, IMainFormFirmwareHelper* firmwareHelper,
                                   IConfigWorkflowShell& shell);
    ~CKVRMainFormDeviceConfigHelper() override;
    CKVRMainFormDeviceConfigHelper(const CKVRMainFormDeviceConfigHelper&) = delete;
    CKVRMainFormDeviceConfigHelper& operator=(const CKVRMainFormDeviceConfigHelper&) = delete;

    CDeviceConfig* GetDeviceConfig() override { return m_document.get(); }
    // Created on first use.
    THistoryList* GetHistory() override;
    QString HistoryDisplayName(const std::string& path) override;

    void NewConfiguration() override;
    // Replaces the document by an empty one, unnamed and not modified.
    void NewBlankConfiguration();
    void OpenConfigurationDialog() override;
    bool OpenConfigFile(const std::string& fileName) override { return OpenConfigFile(fileName, nullptr, nullptr); }
    // converted tells whether the file was upgraded from an older version and
    // newFileName then gives the name in the current version.
    bool OpenConfigFile(const std::string& fileName, bool* converted, std::string* newFileName);
    void OpenHistoryItem(int index) override;
    // Reads the file into the new document through its filer; only a file
    // read whole replaces the current document, else the filer's exception
    // leaves everything as it was.
    void LoadConfiguration(std::unique_ptr<CDeviceConfig> document, const std::string& fileName,
                           bool* converted = nullptr, std::string* newFileName = nullptr);

    // The argument is not used.
    bool Save(bool interactive) override;
    bool SaveAs(bool interactive) override;
    bool SaveToFile(const std::string& fileName);

    // A dash logger's or display module's configuration file, chosen by the
    // user, becomes the current configuration, unsaved, once its peripheral
    // is described in the connection properties window.
    void ImportDashConfig();
    // The device's slave-devices manager, else its nearest ancestor's; null
    // for none or a null device.
    static ISlaveDevicesMgr* FindSlaveDevicesMgr(IQuarnDevice* device);

    // The save-or-discard prompts; false cancels the operation.
    bool QueryNewConfiguration();
    bool QueryOpenConfiguration();
    bool QueryCloseConfiguration() override;

    void RunSetupForm(QDialog* form, bool force) override;
    // modified |= the document differs from the snapshot; then the channel
    // check status is refreshed.
    void MarkModifiedIfChanged(const CDeviceConfig* snapshot);

    void SetCurrentFileName(const std::string& fileName) override;
    void SetModified(bool modified) override { m_modified = m_modified || modified; }
    bool IsModified() const { return m_modified; }
    const std::string& GetCurrentFileName() const { return m_fileName; }
    bool HasUnnamedConfiguration() const { return m_document && m_fileName.empty(); }
    // The vehicle fitted with the configuration's logger becomes the current one.
    void SelectConfigurationVehicle(CDeviceConfig& document);

    void GetConfiguration() override;
    void ResetPushButtonBeacons() override;
    // Refuses a call while a send runs (false, no message).
    bool SendConfiguration(void* unused) override;
    // The send's device stages. HaltSystem answers whether the logger was
    // halted; the progress may be null.
    bool HaltSystem(CDeviceConfigSender& logger, CGEXNETConfigSender** senders, int count, IProgress* progress);
    void SendSlaveConfigurations(CGEXNETConfigSender** senders, int count);
    void RestartSystem(CDeviceConfigSender& logger, bool loggerHalted, CGEXNETConfigSender** senders, int count,
                       IProgress* progress);

    // The gates before a send: the configuration lies in a file, and the
    // connected logger may take it. Each answers whether to go on.
    bool EnsureSavedBeforeSend();
    bool CheckConnectedDevice(IProgress* stage, CDeviceConfigSender& sender);
    bool CheckFirmwareFile(IProgress* section, CDeviceConfigSender& sender, const DeviceFamilyInfo& family,
                           CDashComms& comms);
    bool CheckDetails(IProgress* section, std::uint32_t serial);
    bool ConfirmSendChanges(IProgress* section, const DeviceFamilyInfo& family, std::uint32_t serial,
                            CDeviceConfigSender& sender, CDashComms& comms);
    // The rules the configuration must meet as a whole: the user conditions
    // of every device, then the KVR logger's peripherals.
    bool CheckUserConditions(IProgress* section);
    virtual bool CheckBeforeSend(IProgress* section, CDashComms* comms);
    // Buses in ascending order: at the limit refuses, near it asks.
    bool CheckCanBusLoads(const std::map<int, std::int64_t>& loads);
    // Connects to the current connection and proves the logger is of the
    // configuration's family; 0 when no attempt succeeded.
    std::uint32_t ReadLoggerSerialNumber();

    // Before a send: finds the listed slaves, tells of missing and surplus
    // devices and checks their firmware; false stops the send.
    bool DiscoverPeripherals(CGEXNETConfigSender** senders, int count, IProgress* progress);
    // The number of senders that count as found.
    int SearchPeripherals(CGEXNETConfigSender** senders, int count, IProgress* progress, std::string* surplus);
    bool DoActiveRQV2Discovery(CDeviceDiscoveryMessage** chain);
    int MatchDiscoveredToSenders(const CDeviceDiscoveryMessage* chain, CGEXNETConfigSender** senders, int count,
                                 std::string* surplus);
    // IDYES update now, IDNO go on without, IDCANCEL stop the send.
    int QueryUpgradeDeviceFirmware(CGEXNETConfigSender* sender);
    bool HasCanAddressConflict(CGEXNETConfigSender** senders, int count, int first,
                               const CDeviceDiscoveryMessage* message);
    bool VerifyUpdatedFirmware(CGEXNETConfigSender* sender);

private:
    enum class QueryKind { New, Open, Close };
    // A file the user has no write permission bit for, which the program
    // treats as read-only even where the system would let it write.
    static bool IsProtectedFile(const std::string& fileName);
    // Get Configuration's first step; false cancels it.
    bool SettleUnsavedWorkBeforeGet();
    // Get Configuration's second step: the logger's read-configuration password.
    bool CheckReadPassword();
    // Tells where the configuration read came from; false when it is to be
    // kept unnamed.
    bool ReportGetResult(std::uint16_t result, const std::string& fileName);
    bool QuerySaveConfiguration(QueryKind kind);
    // The Save/Discard/Cancel box; IDYES for Save, IDNO for Discard.
    int AskSaveOrDiscard(const QString& text);
    // LoadConfiguration with its failure shown as "Error Opening File"; false then.
    bool LoadReportingErrors(std::unique_ptr<CDeviceConfig> document, const std::string& fileName, bool* converted,
                             std::string* newFileName);
    void AddToHistory(const std::string& fileName);
    void RemoveFromHistory(const std::string& fileName);
    void UpdateCaption();
    void KeepSaveBackup(const std::string& fileName);
    void MergeUserChannels();
    std::string ImageConfigName();
    // "Do you want to ..." on the main window's caption; true for Yes.
    bool AskSendAnyway(const QString& text, const QString& detail);
    // The logger's configuration kept read-only before it is replaced.
    bool BackUpDeviceConfiguration(CDeviceConfig& deviceDoc);

    IMainFormView& m_mainForm;
    IMainFormFirmwareHelper* m_firmwareHelper;
    IConfigWorkflowShell& m_shell;
    std::unique_ptr<THistoryList> m_history;
    std::unique_ptr<CDeviceConfig> m_document;
    std::string m_fileName;
    bool m_modified = false;
};
