/*
 * Rewords the inherited mismatch question for simulation and carries out the answer. Ignore
 * returns at once, while the other two choices first free the pane's connection and then run
 * ApplyChoiceWith on the helper.
 */
#include "online/simulate/form_simulate_config_mismatch.h"

#include "foundation/prompt.h"
#include "online/simulate/live_channels_pane.h"

#include <QLabel>
#include <QRadioButton>

TFormSimulateConfigMismatch::TFormSimulateConfigMismatch(TLiveChannelsPane* pane, QWidget* owner,
                                                         CMainFormDeviceConfigHelper* helper)
    : TFormConfigMismatch(owner), m_pane(pane), m_helper(helper)
{
    // In this constructor's body the object already has its final type, so virtual calls made
    // during FormCreate can reach the overrides below.
    FormCreate();
}

void TFormSimulateConfigMismatch::SetupTexts()
{
    LabelFunctionAlwaysUses1->setText(QStringLiteral("Simulation always uses the configuration that is in the KVR."));
    LabelFunctionAlwaysUses1->show();
    LabelFunctionAlwaysUses2->hide();
    IgnoreRadioButton->setText(
        QStringLiteral("Use the configuration in the KVR but do not load it as the current configuration file"));
    RetrieveRadioButton->setText(
        QStringLiteral("Get the configuration from the KVR and load it as the current configuration file"));
    SendRadioButton->setText(QStringLiteral("Send the current configuration file to the KVR"));
    ShowChoicePanel(0);
}

int TFormSimulateConfigMismatch::ApplyChoice()
{
    if (!m_helper || IgnoreRadioButton->isChecked())
        return IDIGNORE;
    const bool send = SendRadioButton->isChecked();
    // The send and the get open their own connection to the logger.
    if (m_pane)
        m_pane->ReleaseComms();
    const int result = ApplyChoiceWith(m_helper);
    // The pane is tested again because m_pane is a QPointer and turns null if the pane is
    // destroyed while the choice is being applied.
    if (send && m_pane)
        m_pane->RequestConfigurationReload();
    return result;
}
