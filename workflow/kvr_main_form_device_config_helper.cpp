#include "workflow/kvr_main_form_device_config_helper.h"

#include "channels/dictionary/chan_id_filter.h"
#include "channels/dictionary/channel_list_filers.h"
#include "channels/dictionary/locale_chan_list_filer.h"
#include "channels/references/cfg_chan_desc_list.h"
#include "config/config_backups.h"
#include "config/config_file_layer.h"
#include "config/document/config_image.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "config/file/device_config_filer.h"
#include "details/details_collection.h"
#include "foundation/file_exceptions.h"
#include "foundation/file_utils.h"
#include "foundation/history_list.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
#include "foundation/registry_keys.h"
#include "foundation/string_utils.h"
#include "platform/ansi_text.h"
#include "workflow/config_workflow_shell.h"
#include "workflow/main_form_view.h"

#include <QDialog>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

using KvrDocument = CDeviceConfigT<Dev_WFT>;

const QString kErrorOpening = QStringLiteral("Error Opening File");
const QString kErrorSaving = QStringLiteral("Error Saving File");
const QString kNoBackup = QStringLiteral("No backup copy of the previous file could be made.\r\n");

// Open and Save As offer the same files: the KVR configuration files of the
// shared and the personal configuration folders.
ConfigFileDialogSetup ConfigDialogSetup(CDeviceConfigFiler& filer)
{
    ConfigFileDialogSetup setup;
    setup.TypeTitle = AnsiToUnicode(CDeviceConfigFiler::GetTitle());
    setup.SharedFolder = QuarnKvrConfigFilesDir;
    setup.PersonalFolder = KvrConfigFilesDir;
    setup.Extension = filer.GetVersionedName();
    std::string description, pattern;
    filer.GetOlderVersionsFilter(description, pattern);
    setup.OldFormatDescription = AnsiToUnicode(description);
    setup.OldFormatPattern = AnsiToUnicode(pattern);
    filer.GetOtherFilesFilter(description, pattern);
    setup.CompatibleDescription = AnsiToUnicode(description);
    setup.CompatiblePattern = AnsiToUnicode(pattern);
    return setup;
}

void ClearImageBytes(std::uint8_t* image, std::int32_t offset, std::int32_t count)
{
    std::memset(image + offset, 0, static_cast<std::size_t>(count));
}

} // namespace

QString ConfigHistoryDisplayName(const std::string& path)
{
    return AnsiToUnicode(ExtractFileTitle(path));
}

CKVRMainFormDeviceConfigHelper::CKVRMainFormDeviceConfigHelper(IMainFormView& mainForm,
                                                               IMainFormFirmwareHelper* firmwareHelper,
                                                               IConfigWorkflowShell& shell)
    : m_mainForm(mainForm), m_firmwareHelper(firmwareHelper), m_shell(shell)
{
}

CKVRMainFormDeviceConfigHelper::~CKVRMainFormDeviceConfigHelper() = default;

THistoryList* CKVRMainFormDeviceConfigHelper::GetHistory()
{
    if (!m_history)
        m_history = std::make_unique<THistoryList>(ConfigHistorySubKey, HKEY_CURRENT_USER, GetAppKeyPath(),
                                                   ConfigHistoryMaximum);
    return m_history.get();
}

QString CKVRMainFormDeviceConfigHelper::HistoryDisplayName(const std::string& path)
{
    return ConfigHistoryDisplayName(path);
}

// ---- New and Open -------------------------------------------------------------

void CKVRMainFormDeviceConfigHelper::NewConfiguration()
{
    if (!QueryNewConfiguration())
        return;
    auto candidate = std::make_unique<KvrDocument>();
    const std::string pattern = AppendPathName(GetNamedDirectory(ConfigurationTemplatesDir, true),
                                               "*." + candidate->GetFiler()->GetVersionedName());
    std::string templateFile;
    if (!m_shell.RunNewConfigDialog(m_mainForm.GetOwnerWidget(), pattern, templateFile))
        return;
    if (templateFile.empty()) {
        NewBlankConfiguration();
        return;
    }
    // A template that cannot be read leaves the current configuration, as a
    // file that fails to open does.
    if (!LoadReportingErrors(std::move(candidate), templateFile, nullptr, nullptr))
        return;
    // The copy is a new configuration: no name and never sent to a logger.
    SetCurrentFileName(std::string());
    m_modified = true;
    std::uint8_t* image = m_document->GetImage();
    ClearImageBytes(image, config_image::kNameOffset, config_image::kNameBytes);
    ClearImageBytes(image, config_image::kSerialHighOffset, 2);
    ClearImageBytes(image, config_image::kSerialLowOffset, 2);
    m_document->UpdateImageCrc();
    m_mainForm.RefreshState();
}

void CKVRMainFormDeviceConfigHelper::NewBlankConfiguration()
{
    m_document.reset();
    m_document = std::make_unique<KvrDocument>();
    SetCurrentFileName(std::string());
    m_modified = false;
    m_mainForm.RefreshState();
}

void CKVRMainFormDeviceConfigHelper::OpenConfigurationDialog()
{
    if (!QueryOpenConfiguration())
        return;
    KvrDocument filerSource;
    std::string fileName;
    if (m_shell.RunOpenDialog(m_mainForm.GetOwnerWidget(), ConfigDialogSetup(*filerSource.GetFiler()), fileName))
        OpenConfigFile(fileName, nullptr, nullptr);
}

bool CKVRMainFormDeviceConfigHelper::OpenConfigFile(const std::string& fileName, bool* converted,
                                                    std::string* newFileName)
{
    bool wasConverted = false;
    std::string convertedName;
    if (!LoadReportingErrors(std::make_unique<KvrDocument>(), fileName, &wasConverted, &convertedName))
        return false;
    if (converted)
        *converted = wasConverted;
    if (newFileName)
        *newFileName = convertedName;
    m_modified = wasConverted;
    // A converted file is kept under the current version's name, so the old
    // version's file leaves the history.
    SetCurrentFileName(wasConverted && !convertedName.empty() ? convertedName : fileName);
    if (wasConverted && !convertedName.empty())
        RemoveFromHistory(fileName);
    m_mainForm.RefreshState();
    return true;
}

void CKVRMainFormDeviceConfigHelper::OpenHistoryItem(int index)
{
    if (!m_history || index < 0 || index >= m_history->GetCount())
        return;
    // The prompt may save under a new name, which changes the list.
    const std::string fileName = m_history->GetNames()[static_cast<std::size_t>(index)];
    if (QueryOpenConfiguration())
        OpenConfigFile(fileName, nullptr, nullptr);
}

void CKVRMainFormDeviceConfigHelper::LoadConfiguration(std::unique_ptr<CDeviceConfig> document,
                                                       const std::string& fileName, bool* converted,
                                                       std::string* newFileName)
{
    CDeviceConfigFiler* filer = document ? document->GetFiler() : nullptr;
    if (!filer || !filer->Load(fileName, converted, newFileName))
        throw EFileFormat(fileName);
    m_document = std::move(document);
    SelectConfigurationVehicle(*m_document);
}

bool CKVRMainFormDeviceConfigHelper::LoadReportingErrors(std::unique_ptr<CDeviceConfig> document,
                                                         const std::string& fileName, bool* converted,
                                                         std::string* newFileName)
{
    try {
        LoadConfiguration(std::move(document), fileName, converted, newFileName);
        return true;
    } catch (const Exception& error) {
        m_shell.ShowErrorMessage(error.Message(), kErrorOpening, MB_OK | MB_ICONERROR);
    } catch (const std::exception& error) {
        m_shell.ShowErrorMessage(QString::fromLocal8Bit(error.what()), kErrorOpening, MB_OK | MB_ICONERROR);
    }
    return false;
}

void CKVRMainFormDeviceConfigHelper::SelectConfigurationVehicle(CDeviceConfig& document)
{
    CDeviceConfigHelper* helper = document.GetHelper();
    CVehicle* vehicle = helper != nullptr ? helper->GetVehicle() : nullptr;
    if (vehicle != nullptr && vehicle != GetCurrentVehicle())
        CVehicleVect::Instance().SetCurrent(vehicle);
}

// ---- Save ---------------------------------------------------------------------

bool CKVRMainFormDeviceConfigHelper::Save(bool)
{
    return SaveToFile(m_fileName);
}

bool CKVRMainFormDeviceConfigHelper::SaveAs(bool)
{
    if (!m_document)
        return false;
    KvrDocument filerSource;
    ConfigFileDialogSetup setup = ConfigDialogSetup(*filerSource.GetFiler());
    setup.InitialSelection = AnsiToUnicode(!m_fileName.empty() ? ExtractFileTitle(m_fileName) : ImageConfigName());
    std::string fileName;
    if (!m_shell.RunSaveDialog(m_mainForm.GetOwnerWidget(), setup, fileName))
        return false;
    return SaveToFile(fileName);
}

bool CKVRMainFormDeviceConfigHelper::SaveToFile(const std::string& fileName)
{
    if (!m_document)
        return false;
    if (fileName.empty())
        return SaveAs(true);
    if (m_shell.IsInSharedConfigFolder(fileName)) {
        const QString text = QStringLiteral("The currently loaded configuration is read-only.");
        if (m_shell.IsQuietErrors()) {
            m_shell.AddQuietMessage(text);
            return false;
        }
        PromptRequest request;
        request.Text = text + QStringLiteral("\r\nYou must save the changes to a new file.");
        request.Caption = m_mainForm.GetCaption();
        request.Flags = MB_OKCANCEL | MB_ICONWARNING;
        request.ButtonTexts[0] = QStringLiteral("&Save");
        return GetPromptSeam().Ask(request) == IDOK ? SaveAs(true) : false;
    }

    CDeviceConfigFiler* filer = m_document->GetFiler();
    bool saved = false;
    try {
        KeepSaveBackup(fileName);
        filer->Save(fileName);
        if (m_shell.MergeChannelsOnSave())
            MergeUserChannels();
        SetCurrentFileName(fileName);
        m_modified = false;
        saved = true;
        filer->WriteDbcFile(fileName);
    } catch (const EFileCantWrite& error) {
        m_shell.ShowErrorMessage(error.Message(), kErrorSaving, MB_OK | MB_ICONERROR);
    } catch (const EFileWrite& error) {
        // A short write (a full disk) is a failed save like any other.
        m_shell.ShowErrorMessage(error.Message(), kErrorSaving, MB_OK | MB_ICONERROR);
    }
    return saved;
}

void CKVRMainFormDeviceConfigHelper::KeepSaveBackup(const std::string& fileName)
{
    if (!SystemConfigFileLayer().Exists(fileName))
        return;
    CDeviceConfigFiler* filer = m_document->GetFiler();
    const std::string backup = filer->GetSaveBackupName(fileName);
    if (backup.empty())
        return;
    // A copy, not a move: the file stays whole under its name until the new
    // one has replaced it.
    try {
        KeepConfigBackup(fileName, backup);
    } catch (const Exception& error) {
        // The save itself goes on; the user learns that no copy was kept.
        m_shell.ShowErrorMessage(kNoBackup + error.Message(), kErrorSaving, MB_OK | MB_ICONWARNING);
        return;
    }
    filer->PruneSaveBackups();
}

void CKVRMainFormDeviceConfigHelper::MergeUserChannels()
{
    const ChannelList* list = m_document->GetChannelList();
    CCfgChanDescList* references = m_document->GetChanDescList();
    CLocaleChanListFiler* userFiler = ::GetChannelListFiler();
    if (!list || !references || !userFiler)
        return;
    IdentSet ids;
    references->CollectUsedIds(ids);
    ChanIdFilterIncludeSet filter(std::set<std::int16_t>(ids.begin(), ids.end()));
    userFiler->SaveUserChannels(*list, &filter);
}

std::string CKVRMainFormDeviceConfigHelper::ImageConfigName()
{
    const auto* name = reinterpret_cast<const char*>(m_document->GetImage() + config_image::kNameOffset);
    return std::string(name, strnlen(name, config_image::kNameBytes));
}

// ---- File name, caption and history -------------------------------------------

void CKVRMainFormDeviceConfigHelper::SetCurrentFileName(const std::string& fileName)
{
    if (!m_fileName.empty())
        AddToHistory(m_fileName);
    m_fileName = TrimString(fileName);
    UpdateCaption();
    if (!m_fileName.empty())
        RemoveFromHistory(m_fileName);
}

void CKVRMainFormDeviceConfigHelper::UpdateCaption()
{
    const QString title = m_mainForm.GetApplicationTitle();
    if (!m_fileName.empty()) {
        const std::string shown = m_shell.IsInConfigFolders(m_fileName) ? ExtractFileTitle(m_fileName) : m_fileName;
        m_mainForm.SetCaption(title + QStringLiteral(" - ") + AnsiToUnicode(shown));
    } else if (m_document) {
        m_mainForm.SetCaption(title + QStringLiteral(" - Untitled"));
    } else {
        m_mainForm.SetCaption(title);
    }
}

void CKVRMainFormDeviceConfigHelper::AddToHistory(const std::string& fileName)
{
    GetHistory()->Add(fileName, true);
    m_mainForm.RebuildHistoryMenu();
}

void CKVRMainFormDeviceConfigHelper::RemoveFromHistory(const std::string& fileName)
{
    GetHistory()->Remove(fileName, true);
    m_mainForm.RebuildHistoryMenu();
}

// ---- Setup windows ------------------------------------------------------------

void CKVRMainFormDeviceConfigHelper::RunSetupForm(QDialog* form, bool force)
{
    std::unique_ptr<CDeviceConfig> snapshot = m_document ? m_document->Clone() : nullptr;
    if (form != nullptr && (snapshot || force))
        m_shell.ExecModal(*form);
    if (snapshot)
        MarkModifiedIfChanged(snapshot.get());
}

void CKVRMainFormDeviceConfigHelper::MarkModifiedIfChanged(const CDeviceConfig* snapshot)
{
    if (snapshot && m_document)
        m_modified = m_modified || !snapshot->IsEqual(*m_document);
    m_mainForm.RefreshChannelCheckStatus();
}
