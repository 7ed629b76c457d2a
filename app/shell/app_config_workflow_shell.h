#pragma once

#include "workflow/config_workflow_shell.h"

// The shell's side of the configuration workflow: the program's own open and
// save dialogs, the new-configuration window, the dialog seam's modal loop,
// the error reporter and the channel file options.
class CAppConfigWorkflowShell : public IConfigWorkflowShell {
public:
    bool RunOpenDialog(QWidget* owner, const ConfigFileDialogSetup& setup, std::string& fileName) override;
    bool RunSaveDialog(QWidget* owner, const ConfigFileDialogSetup& setup, std::string& fileName) override;
    bool RunNewConfigDialog(QWidget* owner, const std::string& templatePattern,
                            std::string& templateFileName) override;
    int ExecModal(QDialog& form) override;

    void ShowErrorMessage(const QString& text, const QString& caption, unsigned flags) override;
    bool IsQuietErrors() override;
    void AddQuietMessage(const QString& text) override;
    bool WarnSurplusDevices() override;

    bool IsInSharedConfigFolder(const std::string& path) override;
    bool IsInConfigFolders(const std::string& path) override;
    bool MergeChannelsOnSave() override;

    bool CheckReadConfigPassword(const std::uint8_t* table, CDeviceComms& comms) override;
    bool ConfirmDetailsOnGetConfig() override;
    // The event details window over the venue and vehicle.
    bool RunDetailsForm(QWidget* owner) override;
    void RunWithProgressWindow(QWidget* owner, const std::string& operation,
                               const std::function<void(IProgress* progress)>& work) override;
    bool CheckFunctionPassword(int function, const std::uint8_t* table, CDeviceComms& comms) override;
    // Asks for the event details when the user wants them confirmed on each send.
    bool CheckSendDetails(QWidget* owner, std::uint32_t serialNumber) override;
    std::unique_ptr<ISendProgressWindow> CreateSendProgressWindow(QWidget* owner) override;
};

// The process's one shell of the workflow.
CAppConfigWorkflowShell& GetAppConfigWorkflowShell();
