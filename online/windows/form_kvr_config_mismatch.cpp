/*
 * Puts the KVR wording into the mismatch dialog and decides which answers are open, while the base
 * class does the layout and the sending or getting. SetupTexts runs inside FormCreate and reads
 * m_mismatch, so the flag must be set before that call.
 */
#include "online/windows/form_kvr_config_mismatch.h"

#include <QLabel>
#include <QRadioButton>

TFormKVRConfigMismatch::TFormKVRConfigMismatch(QWidget* owner, bool mismatch, CMainFormDeviceConfigHelper* helper)
    : TFormConfigMismatch(owner), m_mismatch(mismatch), m_helper(helper)
{
    // Called here and not in the base constructor, because SetupTexts is virtual and would not
    // reach this class while the base part is being built.
    FormCreate();
}

void TFormKVRConfigMismatch::SetupTexts()
{
    RetrieveRadioButton->setText(
        QStringLiteral("Get the configuration from the KVR and load it as the current configuration file."));
    SendRadioButton->setText(QStringLiteral("Send the current configuration file to the KVR."));
    IgnoreRadioButton->setText(QStringLiteral("Use the currently loaded configuration but do not send it to the KVR."));
    IgnoreRadioButton->hide();
    // With Ignore out of the way, the preselected answer is Get when m_mismatch is true, and Send
    // when it is false, since Get is then disabled below.
    IgnoreRadioButton->setEnabled(false);
    if (m_mismatch) {
        LabelWarning->setText(
            QStringLiteral("The currently loaded configuration does not match the configuration that is in the KVR."));
        LabelFunctionAlwaysUses1->setText(
            QStringLiteral("Zero sensors modifies the currently loaded configuration file which must later be sent"));
        LabelFunctionAlwaysUses2->setText(QStringLiteral("to the KVR for the changes to take effect."));
        LabelFunctionAlwaysUses1->show();
        LabelFunctionAlwaysUses2->show();
    } else {
        LabelWarning->setText(QStringLiteral("The configuration in the KVR is not valid."));
        LabelFunctionAlwaysUses1->setText(QStringLiteral("Please send a valid configuration to the KVR and try again."));
        LabelFunctionAlwaysUses1->show();
        LabelFunctionAlwaysUses2->hide();
        RetrieveRadioButton->setEnabled(false);
    }
}

int TFormKVRConfigMismatch::ApplyChoice()
{
    return ApplyChoiceWith(m_helper);
}
