/*
 * Serves the main form as its configuration helper while no configuration is ever loaded. Commands
 * that need one show a notice, return false or do nothing, so callers must cope with a null device
 * configuration. File names do have an effect: SetCurrentFileName passes the previous name to the
 * history list, which GetHistory creates on first use, and has the form rebuild its menu.
 */
#include "app/device_config_helper.h"

#include "app/dialog_seam.h"
#include "app/form_main.h"
#include "app/history_list.h"
#include "app/not_available.h"
#include "foundation/file_utils.h"
#include "foundation/registry_keys.h"
#include "foundation/string_utils.h"
#include "platform/ansi_text.h"

#include <QDialog>
#include <QGuiApplication>

namespace {

// Keeps the recent-file history and the caption as the product's helper does
// with no configuration loaded; it can load none.
class StandInDeviceConfigHelper : public CMainFormDeviceConfigHelper {
public:
    // Only a reference is kept, so the form must outlive the helper.
    explicit StandInDeviceConfigHelper(TFormMain& mainForm) : m_mainForm(mainForm) {}

    CDeviceConfig* GetDeviceConfig() override { return nullptr; }
    THistoryList* GetHistory() override
    {
        // Created on first request, so the application's key path is read then and not at
        // construction. The helper keeps ownership; callers must not delete the pointer.
        if (!m_history)
            m_history = std::make_unique<THistoryList>(ConfigHistorySubKey, HKEY_CURRENT_USER, GetAppKeyPath(),
                                                       ConfigHistoryMaximum);
        return m_history.get();
    }
    QString HistoryDisplayName(const std::string& path) override { return ConfigHistoryDisplayName(path); }

    void NewConfiguration() override { ShowNotAvailable(QStringLiteral("Creating a configuration")); }
    void OpenConfigurationDialog() override { ShowNotAvailable(QStringLiteral("Opening a configuration")); }
    // Reports failure without a notice, so a caller sees that nothing was written.
    bool Save(bool) override { return false; }
    bool SaveAs(bool) override { return false; }
    void GetConfiguration() override { ShowNotAvailable(QStringLiteral("Get Configuration")); }
    bool OpenConfigFile(const std::string&) override
    {
        ShowNotAvailable(QStringLiteral("Opening a configuration"));
        return false;
    }
    void OpenHistoryItem(int) override { ShowNotAvailable(QStringLiteral("Opening a configuration")); }
    // Nothing is loaded, so nothing can be lost.
    bool QueryCloseConfiguration() override { return true; }
    void ResetPushButtonBeacons() override { ShowNotAvailable(QStringLiteral("Reset Push-Button Beacons")); }
    void RunSetupForm(QDialog* form, bool allowWithoutConfiguration) override
    {
        // With no configuration loaded, only a form that can do without one is run; a null form is
        // ignored.
        if (form != nullptr && allowWithoutConfiguration)
            ExecDialog(*form);
    }
    void SetCurrentFileName(const std::string& fileName) override
    {
        // A name enters the history when it is replaced, not when it is set. Setting a.K16 and
        // then b.K16 adds a.K16; b.K16 follows at the next call, even one with an empty name. The
        // old name must be added before it is overwritten, and before the menu is rebuilt.
        if (!m_fileName.empty()) {
            GetHistory()->Add(m_fileName, true);
            m_mainForm.RebuildHistoryMenu();
        }
        m_fileName = TrimString(fileName);
        m_mainForm.setWindowTitle(QGuiApplication::applicationDisplayName());
    }
    void SetModified(bool) override {}
    bool SendConfiguration(void*) override
    {
        ShowNotAvailable(QStringLiteral("Send Configuration"));
        return false;
    }

private:
    TFormMain& m_mainForm;
    std::unique_ptr<THistoryList> m_history;
    std::string m_fileName;
};

} // namespace

std::unique_ptr<CMainFormDeviceConfigHelper> CreateStandInDeviceConfigHelper(TFormMain& mainForm)
{
    return std::make_unique<StandInDeviceConfigHelper>(mainForm);
}

QString ConfigHistoryDisplayName(const std::string& path)
{
    // The title is cut from the 8-bit path first and only then converted for display.
    return AnsiToUnicode(ExtractFileTitle(path));
}
