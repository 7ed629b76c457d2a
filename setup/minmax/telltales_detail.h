/*
 * Declares the dialog that edits one tell-tale. It keeps the caller's pointer and its own
 * TELLTALE_ENTRY side by side, so edits can stay apart from the caller's data while the dialog is
 * open. The click handlers and the controls are public, while the helpers that refresh names, rows
 * and reset controls are private.
 */
#pragma once

#include "app/dialogs/setup_dialog.h"
#include "device/ident_change_scope.h"

#include "setup/minmax/min_max_section.h"

class CDeviceConfig;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFormConditionPanel;

// One tell-tale: its input, type and conditions, and the optional output
// channel with its reset. The caller's record is overwritten on OK only.
class TFormSetupTelltalesDetail : public TSetupDialog {
    Q_OBJECT
public:
    // The record and the config are held as plain pointers, so both must stay alive for as long as
    // the dialog uses them.
    TFormSetupTelltalesDetail(TELLTALE_ENTRY* record, QWidget* owner, CDeviceConfig* config);
    ~TFormSetupTelltalesDetail() override;

    void ButtonOkClick();
    void ButtonSelectSourceClick();
    void ButtonSelectOutputClick();
    void StdButtonSelectResetChannelClick();
    void OutPutCheckBoxClick();
    void RadioButtonNoResetClick();
    void RadioButtonResetOnLapClick();
    void RadioButtonOnChannelTrueClick();
    void RadioButtonResetTelemetryClick();
    void StdCheckBoxChannelStartClick();

    // Hands out the member itself by reference, so a caller that needs the entry after the dialog
    // is gone must copy it.
    const TELLTALE_ENTRY& Entry() const { return m_entry; }
    bool ChannelListChanged = false;

    // These pointers have no default value, so the constructor has to set them before a handler
    // can touch a control.
    QLineEdit* EditSource;
    QPushButton* ButtonSelectSource;
    QRadioButton* RadioButtonMinimum;
    QRadioButton* RadioButtonMaximum;
    QRadioButton* RadioButtonAverage;
    QWidget* PanelCondition;
    TFormConditionPanel* ConditionPanel;
    QCheckBox* OutPutCheckBox;
    QLineEdit* EditOutput;
    QPushButton* ButtonSelectOutput;
    QLabel* LabelReset;
    QRadioButton* RadioButtonNoReset;
    QRadioButton* RadioButtonResetOnLap;
    QRadioButton* RadioButtonOnChannelTrue;
    QRadioButton* RadioButtonResetTelemetry;
    QLabel* LabelResetChannel;
    QLineEdit* EditResetChannel;
    QPushButton* StdButtonSelectResetChannel;
    QCheckBox* StdCheckBoxChannelStart;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void FormClose(bool ok) override;

private:
    void ShowNames();
    void RefreshRows();
    void SetResetControls(bool enabled);
    void UpdateOutputControls();
    void SetResetMode(std::int16_t mode);
    void AskForChannel(const QString& what, QWidget* focus);

    TELLTALE_ENTRY* m_record; // the caller's
    TELLTALE_ENTRY m_entry;
    CDeviceConfig* m_config; // not owned
    bool m_refreshing = false;
    CIdentChangeScope m_identChanges;
};
