/*
 * Keeps the main window's document, file name, modified flag, caption and recent-files list in
 * step. A change of file name goes through SetCurrentFileName, which moves names in and out of the
 * history and redraws the caption. The caption is worked out from the file name and the document,
 * so a new document has to be in place before the name is set.
 */
#include "workflow/current_configuration.h"

#include "config/document/config_image.h"
#include "config/document/device_config_helper.h"
#include "details/details_collection.h"
#include "device/device_config.h"
#include "foundation/file_utils.h"
#include "foundation/history_list.h"
#include "foundation/registry_keys.h"
#include "foundation/string_utils.h"
#include "platform/ansi_text.h"
#include "workflow/config_workflow_shell.h"
#include "workflow/main_form_view.h"


#include <cstring>
#include <exception>

CCurrentConfiguration::CCurrentConfiguration(IMainFormView& mainForm, IConfigWorkflowShell& shell)
    : MainForm(mainForm), Shell(shell)
{
}

CCurrentConfiguration::~CCurrentConfiguration()
{
    // The file in use when the program ends is the first of the files used
    // before at the next start; the list never names the current one.
    if (FileName.empty())
        return;
    // Settings may fail to be written, and an exception leaving a destructor would end the
    // program.
    try {
        GetHistory()->Add(FileName, true);
    } catch (const std::exception&) {
        // Settings that cannot be written cost only the recent-files entry.
    }
}

THistoryList* CCurrentConfiguration::GetHistory()
{
    if (!m_history)
        m_history = std::make_unique<THistoryList>(ConfigHistorySubKey, HKEY_CURRENT_USER, GetAppKeyPath(),
                                                   ConfigHistoryMaximum);
    return m_history.get();
}

void CCurrentConfiguration::SetCurrentFileName(const std::string& fileName)
{
    // The old name goes in before the new one comes out. From A to B, A is listed and B is not;
    // setting A again adds it and then removes it, so the current file stays off the list.
    if (!FileName.empty())
        AddToHistory(FileName);
    FileName = TrimString(fileName);
    UpdateCaption();
    if (!FileName.empty())
        RemoveFromHistory(FileName);
}

void CCurrentConfiguration::UpdateCaption()
{
    const QString title = MainForm.GetApplicationTitle();
    if (!FileName.empty()) {
        // A file in the configuration folders is shown by its title alone, one from elsewhere by
        // its full name.
        const std::string shown = Shell.IsInConfigFolders(FileName) ? ExtractFileTitle(FileName) : FileName;
        MainForm.SetCaption(title + QStringLiteral(" - ") + AnsiToUnicode(shown));
    } else if (Document) {
        MainForm.SetCaption(title + QStringLiteral(" - Untitled"));
    } else {
        MainForm.SetCaption(title);
    }
}

void CCurrentConfiguration::AddToHistory(const std::string& fileName)
{
    GetHistory()->Add(fileName, true);
    MainForm.RebuildHistoryMenu();
}

void CCurrentConfiguration::RemoveFromHistory(const std::string& fileName)
{
    GetHistory()->Remove(fileName, true);
    MainForm.RebuildHistoryMenu();
}

void CCurrentConfiguration::MarkModifiedIfChanged(const CDeviceConfig* snapshot)
{
    // The flag only ever goes up here: a document already modified stays so even if this snapshot
    // equals it. Without a snapshot or a document nothing is compared, but the displays below are
    // still refreshed.
    if (snapshot && Document)
        Modified = Modified || !snapshot->IsEqual(*Document);
    MainForm.RefreshChannelCheckStatus();
    // The title marks unsaved changes.
    UpdateCaption();
}

void CCurrentConfiguration::SelectConfigurationVehicle(CDeviceConfig& document)
{
    CDeviceConfigHelper* helper = document.GetHelper();
    CVehicle* vehicle = helper != nullptr ? helper->GetVehicle() : nullptr;
    // Without a helper or a vehicle the current vehicle stays, and one that is already current is
    // not set again.
    if (vehicle != nullptr && vehicle != GetCurrentVehicle())
        CVehicleVect::Instance().SetCurrent(vehicle);
}

std::string CCurrentConfiguration::ImageConfigName() const
{
    // Needs a document. The length is bounded because a name that fills the whole field has no
    // terminating zero.
    const auto* name = reinterpret_cast<const char*>(Document->GetConstImage() + config_image::kNameOffset);
    return std::string(name, strnlen(name, config_image::kNameBytes));
}
