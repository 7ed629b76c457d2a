#pragma once

#include "conversion/cfg_convert_runner.h"

#include <memory>
#include <string>
#include <vector>

class CDeviceConfig;
class TFormUpgradeStatus;

// A one-time batch upgrade of the user's stored files of one kind. The
// document supplies the file type; the comms setup runner is the RQV chain
// that the comms setup filer upgrades its files with (not used by the
// configuration upgrade).
class CUpgradeRoutine {
public:
    // flagName: the registry value that records the upgrade has run ("" for
    // none); folder: the folder to scan, "" to look it up.
    CUpgradeRoutine(std::string flagName, std::string folder);
    virtual ~CUpgradeRoutine();
    CUpgradeRoutine(const CUpgradeRoutine&) = delete;
    CUpgradeRoutine& operator=(const CUpgradeRoutine&) = delete;

    virtual void Run() = 0;

    const std::string& GetFolder() const { return m_folder; }

protected:
    std::unique_ptr<CDeviceConfig> m_document;
    CCfgConvertRunner m_commsSetupRunner;
    std::string m_flagName;
    std::string m_folder;
};

// Upgrades every KVR configuration file of the folder whose version is older
// than the current one and that has no later file of the same base name: each
// is opened, which converts it, and saved beside it under the current
// version's extension. The old files stay as they are.
class CConfigUpgradeRoutine : public CUpgradeRoutine {
public:
    CConfigUpgradeRoutine(std::string flagName, std::string folder);

    // Once per user (the flag); a status window shows while files are
    // upgraded and stays open when any failed.
    void Run() override;

    // The folder from the stored choice of the configuration folder, an
    // older installation's, else the default, made the configuration folder;
    // only when no folder was given.
    void ResolveFolder();
    // True when the flag is set for the machine or the user; else sets it for
    // the user. The user key's exception passes out.
    static bool HasRun(const std::string& flagName);
    // Fills the file list; false when it stays empty.
    bool CollectFiles();
    const std::vector<std::string>& GetFiles() const { return m_files; }
    // The start handler of the status window.
    void UpgradeAll(TFormUpgradeStatus& window);
    // Raises Exception when the file is not upgraded.
    void UpgradeFile(const std::string& name);

private:
    std::vector<std::string> m_files;
};
