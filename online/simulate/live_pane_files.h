#pragma once

#include <QObject>

#include <cstdint>
#include <string>

class ILiveChannelsHost;
class TLiveChannelsPane;
class TLiveGaugeMaker;
class TRegistry;

// The gauge pages of a live channel pane and their layout files: a new page,
// a page opened from a file, saved, saved as or closed; the default page;
// the common pane's own file; and the pages' files kept in the settings.
class TLivePaneFiles : public QObject {
public:
    // None is owned; the pane owns the files.
    TLivePaneFiles(TLiveChannelsPane& pane, ILiveChannelsHost& host, TLiveGaugeMaker& gauges);
    TLivePaneFiles(const TLivePaneFiles&) = delete;
    TLivePaneFiles& operator=(const TLivePaneFiles&) = delete;

    // New pages are called "Untitled 1", "Untitled 2" and on from now.
    void BeginNaming();
    void NewPane();
    void DeletePane(int pageIndex);
    void OpenTab();
    void SaveTab();
    void SaveAsTab();
    void CloseTab();
    // What the View menu and the Add button offer on the page shown.
    void UpdatePaneMenus();
    // A page of its own unless pages came back from the settings.
    void AddDefaultPane();
    int DefaultPaneIndex() const { return m_defaultPaneIndex; }

    // The common pane's layout file: the layout folder and its name.
    std::string CommonLayoutPath() const;
    void LoadCommonPane();
    void SaveCommonPane();

    // The pages' files and the page shown, as the settings keep them.
    void RestorePanes(TRegistry& reg);
    void SavePanes(TRegistry& reg);
    // Asks each page to keep its changes; false when one was cancelled.
    bool QuerySaveLayouts();

private:
    TLiveChannelsPane& m_pane;
    ILiveChannelsHost& m_host;
    TLiveGaugeMaker& m_gauges;
    std::string m_tabBaseName;
    std::int32_t m_tabCounter = 0;
    std::int32_t m_defaultPaneIndex = -1;
    bool m_panesRestored = false;
};
