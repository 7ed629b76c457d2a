/*
 * Joins the configuration operations to one shared current configuration and runs setup windows on
 * it, noting whether they changed it.
 */
#include "workflow/kvr_main_form_device_config_helper.h"

#include "device/device_config.h"
#include "foundation/file_utils.h"
#include "platform/ansi_text.h"
#include "workflow/config_workflow_shell.h"

#include <QDialog>

QString ConfigHistoryDisplayName(const std::string& path)
{
    return AnsiToUnicode(ExtractFileTitle(path));
}

// The operations keep working on m_current, so it is declared first: members are built in order of
// declaration and destroyed in reverse.
CKVRMainFormDeviceConfigHelper::CKVRMainFormDeviceConfigHelper(IMainFormView& mainForm,
                                                               IMainFormFirmwareHelper* firmwareHelper,
                                                               IConfigWorkflowShell& shell)
    : m_current(mainForm, shell)
    , m_openSave(m_current)
    , m_get(m_current, m_openSave)
    , m_send(m_current, m_openSave, firmwareHelper)
    , m_import(m_current, m_openSave)
{
}

CKVRMainFormDeviceConfigHelper::~CKVRMainFormDeviceConfigHelper() = default;

QString CKVRMainFormDeviceConfigHelper::HistoryDisplayName(const std::string& path)
{
    return ConfigHistoryDisplayName(path);
}

void CKVRMainFormDeviceConfigHelper::RunSetupForm(QDialog* form, bool force)
{
    // The copy has to be taken before the window runs, as it is what the edited document is
    // compared with. With force and no document the window still runs, but nothing is compared
    // afterwards.
    std::unique_ptr<CDeviceConfig> snapshot = m_current.Document ? m_current.Document->Clone() : nullptr;
    if (form != nullptr && (snapshot || force))
        m_current.Shell.ExecModal(*form);
    if (snapshot)
        m_current.MarkModifiedIfChanged(snapshot.get());
}
