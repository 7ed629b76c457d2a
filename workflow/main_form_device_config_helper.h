#pragma once

#include <QString>

#include <string>

class CDeviceConfig;
class QDialog;
class THistoryList;

// The main window's configuration helper: it owns the current configuration
// document and carries every file, send, get and setup operation. The main
// window reaches the configuration only through it.
class CMainFormDeviceConfigHelper {
public:
    virtual ~CMainFormDeviceConfigHelper() = default;

    // The current configuration document, null when none is loaded.
    virtual CDeviceConfig* GetDeviceConfig() = 0;
    // The recent configuration files.
    virtual THistoryList* GetHistory() = 0;
    // The short text shown for a history entry.
    virtual QString HistoryDisplayName(const std::string& path) = 0;

    // The File and Online operations; each reports its own failures and calls
    // the main window's RefreshState after a change of the loaded configuration.
    virtual void NewConfiguration() = 0;
    virtual void OpenConfigurationDialog() = 0;
    virtual bool Save() = 0;
    virtual bool SaveAs() = 0;
    virtual void GetConfiguration() = 0;
    // Loads the file and makes it current; reports its own errors.
    virtual bool OpenConfigFile(const std::string& fileName) = 0;
    virtual void OpenHistoryItem(int index) = 0;
    // The save-or-discard prompts before a file handed over by a second copy
    // is opened (File › Open's questions) and before the program exits; false
    // when the user cancels.
    virtual bool QueryOpenHandedOverFile() = 0;
    virtual bool QueryCloseConfiguration() = 0;
    virtual void ResetPushButtonBeacons() = 0;
    // Shows a setup window modally over a snapshot of the configuration and
    // marks the configuration modified when the window changed it; without a
    // configuration the window is shown only when allowed.
    virtual void RunSetupForm(QDialog* form, bool allowWithoutConfiguration) = 0;
    // Records the previous file in the history, stores the name and sets the
    // main window's caption.
    virtual void SetCurrentFileName(const std::string& fileName) = 0;
    // ORs the flag into the configuration's modified state.
    virtual void SetModified(bool modified) = 0;
    // Whether the configuration has changes not saved to its file.
    virtual bool IsModified() const { return false; }
    // The whole Send Configuration workflow; true when the configuration was sent.
    virtual bool SendConfiguration() = 0;
};

// The text the history menu shows for a file: its name without folder and extension.
QString ConfigHistoryDisplayName(const std::string& path);
