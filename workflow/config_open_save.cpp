/*
 * Creates, loads and saves the current configuration document held in m_current. Loads by dialog,
 * history or template run through LoadReportingErrors into LoadConfiguration, which puts the new
 * document in place only after its filer has read the file; the callers then set the name and the
 * modified flag and refresh the main form. The dialog and history paths ask about unsaved work
 * before loading, while OpenConfigFile and NewBlankConfiguration ask nothing themselves. Save and
 * Save As meet in SaveToFile, which backs up the old file, writes the new one and then does the
 * follow-up work.
 */
#include "workflow/config_open_save.h"
#include "workflow/current_configuration.h"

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
#include "foundation/file_exceptions.h"
#include "foundation/file_utils.h"
#include "foundation/history_list.h"
#include "foundation/named_directories.h"
#include "foundation/prompt.h"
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
    // Reuses both strings, so the older versions' texts must already be converted and stored above
    // before this call overwrites them.
    filer.GetOtherFilesFilter(description, pattern);
    setup.CompatibleDescription = AnsiToUnicode(description);
    setup.CompatiblePattern = AnsiToUnicode(pattern);
    return setup;
}

} // namespace

// Settles unsaved work first, then lets the user pick a template. An accepted dialog with an empty
// file name means a blank configuration; a cancelled one changes nothing.
void CConfigOpenSave::NewConfiguration()
{
    if (!QueryNewConfiguration())
        return;
    // Serves twice: its filer gives the extension for the template pattern, and the object itself
    // later receives the chosen template.
    auto candidate = std::make_unique<KvrDocument>();
    const std::string pattern = AppendPathName(GetNamedDirectory(ConfigurationTemplatesDir, true),
                                               "*." + candidate->GetFiler()->GetVersionedName());
    std::string templateFile;
    if (!m_current.Shell.RunNewConfigDialog(m_current.MainForm.GetOwnerWidget(), pattern, templateFile))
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
    m_current.SetCurrentFileName(std::string());
    {
        // The inner block ends the write handle before the CRC is updated.
        CImageWriteHandle image = m_current.Document->WriteImage();
        image.Fill(config_image::kNameOffset, config_image::kNameBytes, 0);
        // The serial number lies in two separate 16-bit halves, so both must be cleared.
        image.Fill(config_image::kSerialHighOffset, 2, 0);
        image.Fill(config_image::kSerialLowOffset, 2, 0);
    }
    // Comes after the fills, so that the CRC is computed from the image with its name and serial
    // number already cleared. The blank test below also relies on it.
    m_current.Document->UpdateImageCrc();
    // A blank template holds nothing of the user's yet: nothing to save.
    m_current.Modified = !IsBlankConfiguration(*m_current.Document);
    m_current.MainForm.RefreshState();
}

// Compares with a freshly built document instead of testing single fields, so a change to what the
// constructor sets up changes what counts as blank. The document's own CRC should be current
// before the call.
bool CConfigOpenSave::IsBlankConfiguration(const CDeviceConfig& document)
{
    KvrDocument blank;
    // The image's CRC stamped as a loaded document's is.
    blank.UpdateImageCrc();
    return document.IsEqual(blank);
}

void CConfigOpenSave::NewBlankConfiguration()
{
    // Destroys the old document before the new one is built; the assignment alone would have both
    // alive for a moment.
    m_current.Document.reset();
    m_current.Document = std::make_unique<KvrDocument>();
    m_current.SetCurrentFileName(std::string());
    m_current.Modified = false;
    m_current.MainForm.RefreshState();
}

void CConfigOpenSave::OpenConfigurationDialog()
{
    if (!QueryOpenConfiguration())
        return;
    // Only lends its filer to the dialog setup; OpenConfigFile builds the document that receives
    // the file.
    KvrDocument filerSource;
    std::string fileName;
    if (m_current.Shell.RunOpenDialog(m_current.MainForm.GetOwnerWidget(), ConfigDialogSetup(*filerSource.GetFiler()), fileName))
        OpenConfigFile(fileName, nullptr, nullptr);
}

bool CConfigOpenSave::OpenConfigFile(const std::string& fileName, bool* converted,
                                                    std::string* newFileName)
{
    // Locals stand in for the caller's pointers, which may be null, because the steps below need
    // both values in either case.
    bool wasConverted = false;
    std::string convertedName;
    if (!LoadReportingErrors(std::make_unique<KvrDocument>(), fileName, &wasConverted, &convertedName))
        return false;
    if (converted)
        *converted = wasConverted;
    if (newFileName)
        *newFileName = convertedName;
    // An upgraded document differs from the file it came from, so it counts as unsaved; a file
    // already in the current version opens unmodified.
    m_current.Modified = wasConverted;
    // A converted file is kept under the current version's name, so the old
    // version's file leaves the history.
    m_current.SetCurrentFileName(wasConverted && !convertedName.empty() ? convertedName : fileName);
    // If old file A is converted and named B, B becomes current and A is dropped from the history.
    // If the conversion gives no new name, A stays current and keeps its entry.
    if (wasConverted && !convertedName.empty())
        m_current.RemoveFromHistory(fileName);
    m_current.MainForm.RefreshState();
    return true;
}

void CConfigOpenSave::OpenHistoryItem(int index)
{
    // With three entries, index 2 is the last one accepted; 3, a negative index or a history not
    // yet created is ignored.
    if (!m_current.ExistingHistory() || index < 0 || index >= m_current.ExistingHistory()->GetCount())
        return;
    // The prompt may save under a new name, which changes the list.
    const std::string fileName = m_current.ExistingHistory()->GetNames()[static_cast<std::size_t>(index)];
    if (QueryOpenConfiguration())
        OpenConfigFile(fileName, nullptr, nullptr);
}

void CConfigOpenSave::LoadConfiguration(std::unique_ptr<CDeviceConfig> document,
                                                       const std::string& fileName, bool* converted,
                                                       std::string* newFileName)
{
    // A null document, one without a filer and a Load that returns false all end in the same
    // EFileFormat. Exceptions from the filer itself pass through unchanged.
    CDeviceConfigFiler* filer = document ? document->GetFiler() : nullptr;
    if (!filer || !filer->Load(fileName, converted, newFileName))
        throw EFileFormat(fileName);
    m_current.Document = std::move(document);
    // Uses the member, since the parameter was emptied by the move above.
    m_current.SelectConfigurationVehicle(*m_current.Document);
}

bool CConfigOpenSave::LoadReportingErrors(std::unique_ptr<CDeviceConfig> document,
                                                         const std::string& fileName, bool* converted,
                                                         std::string* newFileName)
{
    // The program's own exceptions give their text through Message(); others have only what(),
    // which is read as local 8-bit text.
    try {
        LoadConfiguration(std::move(document), fileName, converted, newFileName);
        return true;
    } catch (const Exception& error) {
        m_current.Shell.ShowErrorMessage(error.Message(), kErrorOpening, MB_OK | MB_ICONERROR);
    } catch (const std::exception& error) {
        m_current.Shell.ShowErrorMessage(QString::fromLocal8Bit(error.what()), kErrorOpening, MB_OK | MB_ICONERROR);
    }
    return false;
}

bool CConfigOpenSave::Save()
{
    return SaveToFile(m_current.FileName);
}

bool CConfigOpenSave::SaveAs()
{
    if (!m_current.Document)
        return false;
    KvrDocument filerSource;
    ConfigFileDialogSetup setup = ConfigDialogSetup(*filerSource.GetFiler());
    // An unnamed configuration is offered under the name stored in its image.
    setup.InitialSelection = AnsiToUnicode(!m_current.FileName.empty() ? ExtractFileTitle(m_current.FileName) : m_current.ImageConfigName());
    std::string fileName;
    if (!m_current.Shell.RunSaveDialog(m_current.MainForm.GetOwnerWidget(), setup, fileName))
        return false;
    return SaveToFile(fileName);
}

// Works together with SaveAs: an empty name or a file in the shared folder leads there, and SaveAs
// returns here with the chosen name. Choosing the shared folder again therefore asks again, until
// another place is chosen or the user cancels.
bool CConfigOpenSave::SaveToFile(const std::string& fileName)
{
    if (!m_current.Document)
        return false;
    if (fileName.empty())
        return SaveAs();
    if (m_current.Shell.IsInSharedConfigFolder(fileName)) {
        const QString text = QStringLiteral("The currently loaded configuration is read-only.");
        // With quiet errors no question may be asked, so the text is only recorded and the save
        // fails.
        if (m_current.Shell.IsQuietErrors()) {
            m_current.Shell.AddQuietMessage(text);
            return false;
        }
        PromptRequest request;
        request.Text = text + QStringLiteral("\r\nYou must save the changes to a new file.");
        request.Caption = m_current.MainForm.GetCaption();
        request.Flags = MB_OKCANCEL | MB_ICONWARNING;
        request.ButtonTexts[0] = QStringLiteral("&Save");
        return GetPromptSeam().Ask(request) == IDOK ? SaveAs() : false;
    }

    CDeviceConfigFiler* filer = m_current.Document->GetFiler();
    bool saved = false;
    try {
        // Must precede the save, which replaces the contents this copy is to keep.
        KeepSaveBackup(fileName);
        filer->Save(fileName);
        if (m_current.Shell.MergeChannelsOnSave())
            MergeUserChannels();
        // Saved before the caption is set, which marks unsaved changes.
        m_current.Modified = false;
        m_current.SetCurrentFileName(fileName);
        // Set before the DBC file is written: if only that step fails, the error is shown but the
        // configuration still counts as saved.
        saved = true;
        filer->WriteDbcFile(fileName);
    } catch (const EFileCantWrite& error) {
        m_current.Shell.ShowErrorMessage(error.Message(), kErrorSaving, MB_OK | MB_ICONERROR);
    } catch (const EFileWrite& error) {
        // A short write (a full disk) is a failed save like any other.
        m_current.Shell.ShowErrorMessage(error.Message(), kErrorSaving, MB_OK | MB_ICONERROR);
    }
    return saved;
}

void CConfigOpenSave::KeepSaveBackup(const std::string& fileName)
{
    // The first save under a name has nothing to back up.
    if (!SystemConfigFileLayer().Exists(fileName))
        return;
    CDeviceConfigFiler* filer = m_current.Document->GetFiler();
    // A copy, not a move: the file stays whole under its name until the new
    // one has replaced it. A backup folder that cannot be made is a backup
    // that cannot be made, and said so, like any other.
    try {
        KeepConfigBackup(fileName, filer->GetSaveBackupName(fileName));
    } catch (const Exception& error) {
        // The save itself goes on; the user learns that no copy was kept.
        m_current.Shell.ShowErrorMessage(kNoBackup + error.Message(), kErrorSaving, MB_OK | MB_ICONWARNING);
        // Leaves without pruning, so older backups are not thinned out when no new one was added.
        return;
    }
    filer->PruneSaveBackups();
}

// Saves to the user's channel list only those channels that this configuration refers to. Without
// a channel list, references or a user filer it does nothing.
void CConfigOpenSave::MergeUserChannels()
{
    const ChannelList* list = m_current.Document->GetChannelList();
    CCfgChanDescList* references = m_current.Document->GetChanDescList();
    CLocaleChanListFiler* userFiler = ::GetChannelListFiler();
    if (!list || !references || !userFiler)
        return;
    IdentSet ids;
    references->CollectUsedIds(ids);
    // Lives only for this call; SaveUserChannels gets a pointer to it.
    ChanIdFilterIncludeSet filter(std::set<std::int16_t>(ids.begin(), ids.end()));
    userFiler->SaveUserChannels(*list, &filter);
}
