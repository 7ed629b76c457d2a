#pragma once

#include "firmware/main_form_firmware_helper.h"
#include "firmware/memo_close.h"

#include <memory>
#include <string>

class QFileDialog;

// The remote command that installs an uploaded package: the chain the
// logger's shell runs, each part only after the one before succeeded.
std::string KvrInstallCommand();

// The KVR logger's firmware upgrade: picks and checks the package, then
// checks the logger and its card, uploads the package and installs it over an
// SSH session in an output window.
class CKVRMainFormFirmwareHelper : public CMainFormFirmwareHelper, public IFormMemoCloseCallbackOperation {
public:
    // The package is looked for in the folder given, else in the program's.
    explicit CKVRMainFormFirmwareHelper(const std::string& programFolder = std::string());
    ~CKVRMainFormFirmwareHelper() override;

    std::string GetUpgradeFileName() override;
    std::string GetPackageVersion() override;
    bool UpgradeFirmware(QWidget* owner) override;
    void Run(TFormMemoClose* window) override;

    // Seconds a step's tool may stay silent; the installing step has none.
    void SetSilenceLimit(int seconds) { m_silenceLimit = seconds; }

private:
    std::string PackagePathInFolder();

    std::unique_ptr<QFileDialog> m_fileDialog;
    std::string m_packagePath;
    bool m_upgraded = false; // the last Run installed the package
    std::string m_programFolder;
    int m_silenceLimit = TFormMemoClose::kDefaultChildTimeOut;
};
