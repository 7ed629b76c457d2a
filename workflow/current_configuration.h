#pragma once

#include <memory>
#include <string>

class CDeviceConfig;
class IConfigWorkflowShell;
class IMainFormView;
class THistoryList;

// The configuration the main window works on: the document, the file it came
// from, whether it holds unsaved changes, and the recent files. Each of the
// main window's configuration operations works on this one.
class CCurrentConfiguration {
public:
    // Neither argument is owned.
    CCurrentConfiguration(IMainFormView& mainForm, IConfigWorkflowShell& shell);
    ~CCurrentConfiguration();
    CCurrentConfiguration(const CCurrentConfiguration&) = delete;
    CCurrentConfiguration& operator=(const CCurrentConfiguration&) = delete;

    IMainFormView& MainForm;
    IConfigWorkflowShell& Shell;
    std::unique_ptr<CDeviceConfig> Document;
    std::string FileName;
    bool Modified = false;

    // Created on first use.
    THistoryList* GetHistory();
    // Null until first used.
    THistoryList* ExistingHistory() const { return m_history.get(); }
    // Records the previous file in the history, stores the name and sets the caption.
    void SetCurrentFileName(const std::string& fileName);
    void UpdateCaption();
    void AddToHistory(const std::string& fileName);
    void RemoveFromHistory(const std::string& fileName);
    bool HasUnnamedConfiguration() const { return Document && FileName.empty(); }
    // Unnamed and holding work: a blank configuration nobody changed loses
    // nothing when it goes, so replacing or closing it asks nothing.
    bool HasUnsavedUnnamedConfiguration() const { return HasUnnamedConfiguration() && Modified; }
    // Modified |= the document differs from the snapshot; then the channel
    // check status and the caption are refreshed.
    void MarkModifiedIfChanged(const CDeviceConfig* snapshot);
    // The vehicle fitted with the configuration's logger becomes the current one.
    static void SelectConfigurationVehicle(CDeviceConfig& document);
    // The name stored in the document's image.
    std::string ImageConfigName() const;

private:
    std::unique_ptr<THistoryList> m_history;
};
